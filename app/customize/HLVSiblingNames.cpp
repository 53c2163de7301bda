/*
 * Trims a typed name and searches the other children of the element's parent for the same name; an
 * element without a parent has no siblings and so no clash.
 */
#include "app/customize/HLVSiblingNames.h"

#include "app/customize/CHLVStepConfigTreeElement.h"
#include "model/NRObjectInfo.h"
#include "platform/text/Text.h"

CHLVStepConfigTreeElement* HLVFindSiblingByName(CHLVStepConfigTreeElement& element, const std::u16string& name) {
  if (!element.m_pParent) return nullptr;
  for (auto& sibling : element.m_pParent->m_Children) {
    // Skipped by address, so an object may keep its name or change only its letter case.
    if (sibling.get() == &element) continue;
    const std::u16string other = sibling->m_pObject ? sibling->m_pObject->GetName() : sibling->GetText();
    if (nr::EqualsNoCase(other, name)) return sibling.get();
  }
  return nullptr;
}

HLVNameCheck HLVCheckSiblingName(CHLVStepConfigTreeElement& element, const std::u16string& typed) {
  HLVNameCheck check;
  check.name = nr::Trim(typed);
  if (check.name.empty()) {
    check.result = HLVNameCheck::Result::Empty;
  } else if (HLVFindSiblingByName(element, check.name)) {
    check.result = HLVNameCheck::Result::Clash;
  }
  return check;
}
