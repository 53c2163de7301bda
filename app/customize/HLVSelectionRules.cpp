/*
 * Turns a click on a selection box into model changes and a tree refresh, and decides which source
 * tables get a node and how they are counted. The new selection is derived from the check state
 * the element shows, so that state has to be current when a click arrives. A click leaves a
 * changed mark on the element, and HLVTakeItemRefresh later consumes it.
 */
#include "app/customize/HLVSelectionRules.h"

#include <stdexcept>

#include "app/customize/CHLVStepConfigTreeElement.h"
#include "model/NRDatabaseInfo.h"
#include "model/NRTableInfo.h"
#include "platform/text/Text.h"

int HLVSelectionAfterClick(int checkState) { return checkState == kCheckUnselected ? 1 : 0; }

bool HLVClickSelection(CHLVStepConfigTreeElement& element, CHLVStepConfigTreeElement& root) {
  // An index-off object is refused only while unselected; one that is still selected goes on, so
  // that the click can take it out.
  if (CNRObjectInfo* object = element.m_pObject; object && object->GetIndexOff() && !object->GetSelected()) {
    return false;
  }
  const int selected = HLVSelectionAfterClick(element.m_nCheckState);
  if (element.m_pObject) {
    element.m_pObject->SetSelected(selected);  // the model carries it to the object's parts
  } else {
    // A folder has no object of its own, so the selection goes to its children's objects, and each
    // changed child is marked for its own item refresh.
    for (auto& child : element.m_Children) {
      if (!child->m_pObject) continue;
      child->m_pObject->SetSelected(selected);
      child->m_bChanged = 1;
    }
  }
  element.m_bChanged = 1;
  if (element.m_nKind == kElementViewsFolder) {
    element.Refresh(1);
    root.Refresh(0);
  } else if (element.m_nKind == kElementView && element.m_pParent) {
    element.m_pParent->Refresh(1);
    root.Refresh(0);
  } else {
    root.Refresh(1);
  }
  return true;
}

bool HLVTakeItemRefresh(CHLVStepConfigTreeElement& element) {
  // The mark is used up here: a second call returns false until something marks the element again.
  if (!element.m_bChanged) return false;
  element.m_bChanged = 0;
  // Model and shown state are both set here, so they agree without another tree refresh.
  if (element.m_pObject && element.m_pObject->GetIndexOff() && element.m_nCheckState == kCheckSelected) {
    element.m_pObject->SetSelected(0);
    element.m_nCheckState = kCheckUnselected;
  }
  return true;
}

bool HLVIsHistoryStore(const std::u16string& sourceName) { return nr::EqualsNoCase(sourceName, u"history_store"); }

bool HLVListTableForSelection(CNRTableInfo& table, int sourceKind, CNRDatabaseInfo* target) {
  const std::u16string name = table.GetSrcName();
  if (HLVIsHistoryStore(name) || (sourceKind == dbPostgreSQL && nr::EqualsNoCase(name, u"spatial_ref_sys"))) {
    table.SetSelected(0);
    return false;
  }
  if (target) {
    // The target's own choice wins for a table it knows; the automatic structure update decides
    // only for tables it does not have.
    CNRTableInfo* known = target->GetTableBySrcName(name);
    const bool selected = known ? known->GetSelected() != 0 : target->GetAutoStructureUpdate() != 0;
    table.SetSelected(selected ? 1 : 0);
  }
  return true;
}

namespace {
// The tables folder: the root's first child's first child. Fill always makes both.
CHLVStepConfigTreeElement& TablesFolder(CHLVStepConfigTreeElement& root) {
  // Both levels are tested before front() is used, since front() on an empty vector is undefined.
  if (root.m_Children.empty() || root.m_Children.front()->m_Children.empty()) {
    throw std::invalid_argument("the table selection has no tables folder");
  }
  return *root.m_Children.front()->m_Children.front();
}
}  // namespace

int HLVSelectionTableCount(CHLVStepConfigTreeElement& root) {
  return static_cast<int>(TablesFolder(root).m_Children.size());
}

int HLVSelectionSelectedCount(CHLVStepConfigTreeElement& root) {
  CHLVStepConfigTreeElement& folder = TablesFolder(root);
  if (folder.m_nCheckState == kCheckUnselected) return 0;
  int count = 0;
  // Anything but unselected counts, so a partly selected table is one table: selected, mixed and
  // unselected together give 2.
  for (auto& table : folder.m_Children) count += table->m_nCheckState != kCheckUnselected;
  return count;
}
