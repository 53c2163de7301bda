#pragma once
// One node of the customization tree and of the table-selection tree: a model object of the
// target structure (database, table, field, index, foreign key, view) or a folder of them.
// The element computes what its tree item shows (text, check state, correctness code, icon);
// the tree control only copies those values into its items while the element is marked
// changed. Elements hold no widgets: the item handle is opaque here.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CNRObjectInfo;

// Element kinds; the numbers are the tree's own and index the image table.
enum HLVElementKind : int {
  kElementRoot = 0,
  kElementDatabase = 1,
  kElementTablesFolder = 2,
  kElementTable = 3,
  kElementFieldsFolder = 4,
  kElementField = 5,
  kElementIndexesFolder = 6,
  kElementIndex = 7,
  kElementForeignKeysFolder = 8,
  kElementForeignKey = 9,
  kElementViewsFolder = 10,
  kElementView = 11,
};

// Check states of an element's selection box.
enum HLVCheckState : int { kCheckNone = 0, kCheckUnselected = 1, kCheckMixed = 2, kCheckSelected = 3 };

class CHLVStepConfigTreeElement {
 public:
  explicit CHLVStepConfigTreeElement(int selectionNode);
  ~CHLVStepConfigTreeElement();
  CHLVStepConfigTreeElement(const CHLVStepConfigTreeElement&) = delete;
  CHLVStepConfigTreeElement& operator=(const CHLVStepConfigTreeElement&) = delete;

  // Appends a child element; the element owns it.
  CHLVStepConfigTreeElement* AddChild(std::unique_ptr<CHLVStepConfigTreeElement> child);

  CHLVStepConfigTreeElement* FindByItem(const void* item);
  CHLVStepConfigTreeElement* FindByObject(const CNRObjectInfo* object);
  void DeleteChildren();

  std::u16string GetText();
  int GetCheckState();
  int GetErrorCode(int recursive);
  int GetImageIndex();
  // Recomputes the shown values (children first) and marks the element changed when any differs.
  void Refresh(int recursive);

  int m_bSelectionNode;
  CHLVStepConfigTreeElement* m_pParent = nullptr;
  std::vector<std::unique_ptr<CHLVStepConfigTreeElement>> m_Children;
  CNRObjectInfo* m_pObject = nullptr;  // not owned
  void* m_hItem = nullptr;             // the tree control's item, null until inserted
  std::u16string m_strText;
  int m_nKind = kElementRoot;
  int m_nCheckState = kCheckNone;
  int m_nImage = 0;
  int m_nErrorCode = 0;
  int m_nSourceDBType = 0;  // field elements: the source structure's kind when made
  int m_bChildrenInserted = 0;
  int m_bChanged = 1;

 private:
  std::u16string RefreshFieldText();
};

// Resource texts of the folders and of the filter mark.
enum : std::uint32_t {
  kTextTablesFolder = 5051,
  kTextFieldsFolder = 5052,
  kTextIndexesFolder = 5053,
  kTextForeignKeysFolder = 5054,
  kTextFilterMark = 5055,
  kTextViewsFolder = 5056,
};
