#pragma once
// The pane of the database node: options of the whole run that the copy engine reads, the
// name-character replacement, the letter case of every name, and the remapping of every field
// of one destination type to another in one step.

#include <memory>
#include <string>

#include "app/customize/ui/CHLVConfigDialog.h"

class CNRCoreFieldTypeMapping;

class CHLVConfigDialogDatabase : public CHLVConfigDialog {
  Q_OBJECT

 public:
  CHLVConfigDialogDatabase();
  ~CHLVConfigDialogDatabase() override;

  int Apply(int interactive) override;
  void SetObjects(CHLVStepConfigTreeElement* element, CNRDatabaseInfo* source, CNRDatabaseInfo* destination) override;
  void Save() override;

 protected:
  bool OnInitDialog() override;
  bool OnCommand(int id, int code) override;

 private:
  CNRDatabaseInfo* Database() const;
  void ShowState();
  void FillTypeList();
  void OnCaseClicked(int id);
  void OnReplaceNames();
  void OnTypeFromChosen();
  void OnTypeToChosen();

  std::unique_ptr<CNRCoreFieldTypeMapping> m_pTypeMapping;
  int m_nTypeMappingKind = 0;
  int m_bQuantOffered = 0;
  bool m_bRemapOffered = false;
};
