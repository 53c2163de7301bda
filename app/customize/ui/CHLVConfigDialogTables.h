#pragma once
// The pane of the tables folder: each table option for every table of the folder at once,
// through tri-state boxes that show where the tables differ.

#include <vector>

#include "app/customize/TableOptionRules.h"
#include "app/customize/ui/CHLVConfigDialog.h"

class CNRTableInfo;

class CHLVConfigDialogTables : public CHLVConfigDialog {
  Q_OBJECT

 public:
  CHLVConfigDialogTables();

  int Apply(int interactive) override;
  void SetObjects(CHLVStepConfigTreeElement* element, CNRDatabaseInfo* source, CNRDatabaseInfo* destination) override;
  void Save() override { m_bModified = 0; }

 protected:
  bool OnInitDialog() override;
  bool OnCommand(int id, int code) override;

 private:
  std::vector<CNRTableInfo*> Tables() const;
  void Refresh();

  QString m_strCopyDataCaption;
};
