#pragma once
// The panes of the fields, indexes and foreign-keys folders: the selected objects of the folder,
// errors first, then warnings, then the correct ones; a double click opens an object's own pane.

#include <array>
#include <cstdint>
#include <string>

#include "app/customize/ui/CHLVConfigDialog.h"

class QTreeWidget;
class QTreeWidgetItem;

class CHLVConfigDialogObjectList : public CHLVConfigDialog {
  Q_OBJECT

 public:
  // The list control's id, the resource text of its column and the icons of its rows (correct,
  // warning, error, then the primary-key variants where there are any).
  CHLVConfigDialogObjectList(unsigned templateId, int listId, std::uint32_t titleId, std::array<int, 6> icons);

  void SetObjects(CHLVStepConfigTreeElement* element, CNRDatabaseInfo* source, CNRDatabaseInfo* destination) override;
  QTreeWidget* List() const;

 protected:
  bool OnInitDialog() override;
  // The row's text; the image rises by 3 for a primary-key index.
  virtual std::u16string RowText(CNRObjectInfo& object) = 0;
  virtual bool IsPrimaryKey(CNRObjectInfo& object) {
    (void)object;
    return false;
  }

 private:
  void Refill();
  void OnDoubleClick(QTreeWidgetItem* item);

  int m_nListId;
  std::uint32_t m_nTitleId;
  std::array<int, 6> m_icons;
};

class CHLVConfigDialogFields : public CHLVConfigDialogObjectList {
  Q_OBJECT
 public:
  CHLVConfigDialogFields();

 protected:
  std::u16string RowText(CNRObjectInfo& object) override;
};

class CHLVConfigDialogIndexes : public CHLVConfigDialogObjectList {
  Q_OBJECT
 public:
  CHLVConfigDialogIndexes();

 protected:
  std::u16string RowText(CNRObjectInfo& object) override;
  bool IsPrimaryKey(CNRObjectInfo& object) override;
};

class CHLVConfigDialogFKS : public CHLVConfigDialogObjectList {
  Q_OBJECT
 public:
  CHLVConfigDialogFKS();

 protected:
  std::u16string RowText(CNRObjectInfo& object) override;
};
