#pragma once
// The panes of one index and of one foreign key: the columns, the referential actions of a key,
// and the destination name, which is the only value they change (checked against the other
// indexes or keys of the table).

#include "app/customize/ui/CHLVConfigDialog.h"

class CNRDatabaseInfo;
class CNRTableInfo;

// What the index and foreign-key panes share: the name combo, checked on apply, saved trimmed.
class CHLVConfigDialogNamed : public CHLVConfigDialog {
  Q_OBJECT

 public:
  CHLVConfigDialogNamed(unsigned templateId, int nameId, int columnsId);

  int Apply(int interactive) override;
  void Save() override { SaveName(m_nNameId); }

 protected:
  bool OnInitDialog() override;
  bool OnCommand(int id, int code) override;
  void OnItemKillFocus(int id) override;
  // Fills the name combo's list with the names of the destination table of the same name.
  template <class Names>
  void FillNameList(const Names& names);
  void AddColumnRow(const std::u16string& text);  // at the top, so the list reads from the last column

  int m_nNameId;
  int m_nColumnsId;
};

class CHLVConfigDialogIndex : public CHLVConfigDialogNamed {
  Q_OBJECT

 public:
  enum : int { kName = 1901, kColumns = 1902 };
  CHLVConfigDialogIndex();
  void SetObjects(CHLVStepConfigTreeElement* element, CNRDatabaseInfo* source, CNRDatabaseInfo* destination) override;
};

class CHLVConfigDialogFK : public CHLVConfigDialogNamed {
  Q_OBJECT

 public:
  enum : int { kName = 2001, kColumns = 2002, kOnDelete = 2003, kOnUpdate = 2004 };
  CHLVConfigDialogFK();
  void SetObjects(CHLVStepConfigTreeElement* element, CNRDatabaseInfo* source, CNRDatabaseInfo* destination) override;
};
