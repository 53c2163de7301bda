#pragma once
// The pane of one field: its destination name, its destination type chosen from the type map of
// the destination's kind, and the length and scale the type allows. The choice is kept in the
// field's mapped values; the tree's refresh writes them into the field.

#include <memory>

#include "app/customize/ui/CHLVConfigDialog.h"

class CHLVSettings;
class CNRCoreFieldTypeMapping;
class CNRFieldInfo;
class CSeparatorComboBox;

class CHLVConfigDialogField : public CHLVConfigDialog {
  Q_OBJECT

 public:
  enum : int {
    kSourceName = 1801,
    kName = 1802,
    kSourceType = 1803,
    kType = 1804,
    kDefault = 1805,
    kTypes = 1806,
    kLength = 1808,
    kScale = 1809,
    kLengthLabel = 2805,
    kScaleLabel = 2807,
    kSafeTypes = 2842,
    kAutoIncrement = 2904,
  };

  CHLVConfigDialogField();
  ~CHLVConfigDialogField() override;

  void SetObjects(CHLVStepConfigTreeElement* element, CNRDatabaseInfo* source, CNRDatabaseInfo* destination) override;
  CSeparatorComboBox* Types() const;

 protected:
  bool OnInitDialog() override;
  bool OnCommand(int id, int code) override;
  void OnItemKillFocus(int id) override;

 private:
  CNRFieldInfo* Field() const;
  CHLVSettings* Settings() const;
  void UseMappingFor(CNRDatabaseInfo* destination);
  void FillTypes(CNRFieldInfo* field);
  void ChooseType();
  bool CheckIndexes(CNRFieldInfo* field);
  void LengthTyped();
  bool ValidateLength(CNRFieldInfo* field);
  void ScaleTyped();
  void Rename(bool leaving);
  void ToggleSafeTypes();
  void Commit(CNRFieldInfo* field);
  void ShowLength(bool show);
  void ShowScale(bool show);
  void ShowMappedTexts(CNRFieldInfo* field);

  std::unique_ptr<CNRCoreFieldTypeMapping> m_pTypeMapping;
  CHLVStepConfigTreeElement* m_pLastElement = nullptr;
  CNRDatabaseInfo* m_pLastSourceStructure = nullptr;
  CNRDatabaseInfo* m_pLastDestinationStructure = nullptr;
  int m_nSourceDBType = 0;
  int m_nTypeMappingKind = 0;
  int m_bNameEdited = 0;
  int m_bLengthMessage = 0;
  int m_bInitialized = 0;
  int m_bLengthPending = 0;
  int m_bCheckIndexes = 1;
  int m_bScaleShown = 0;
  int m_bSafeTypes = 0;
  int m_bValidating = 0;
};
