#pragma once
// The pane of one table: its options, its destination name (checked against the other tables of
// the folder) and the row filter editor, whose filter is then offered to the folder's other tables.

#include "app/customize/ui/CHLVConfigDialog.h"

class CNRDatabaseConnectionInfo;
class CNRTableInfo;

class CHLVConfigDialogTable : public CHLVConfigDialog {
  Q_OBJECT

 public:
  enum : int { kSourceName = 1713, kName = 1714, kRowFilter = 2769 };

  CHLVConfigDialogTable();

  int Apply(int interactive) override;
  void SetObjects(CHLVStepConfigTreeElement* element, CNRDatabaseInfo* source, CNRDatabaseInfo* destination) override;
  void Save() override;

 protected:
  bool OnInitDialog() override;
  bool OnCommand(int id, int code) override;
  void OnItemKillFocus(int id) override;

 private:
  CNRTableInfo* Table() const;
  void Refresh();
  void OnRowFilter();
  void PassFilterToOtherTables(CNRTableInfo* table);

  QString m_strCopyDataCaption;
};
