/*
 * Maps each element kind to the function that makes its pane; registering a kind again replaces
 * its earlier maker.
 */
#include "app/customize/ui/CHLVConfigPanes.h"

#include <map>

#include "app/customize/ui/CHLVConfigDialog.h"

namespace {
// The function-local static is constructed on first use, so registrations made during static
// initialisation of other files find a live map.
std::map<int, HLVConfigPaneMaker>& Makers() {
  static std::map<int, HLVConfigPaneMaker> makers;
  return makers;
}
}  // namespace

bool HLVRegisterConfigPane(int elementKind, HLVConfigPaneMaker maker) {
  Makers()[elementKind] = std::move(maker);
  return true;
}

std::unique_ptr<CHLVConfigDialog> HLVMakeConfigPane(int elementKind) {
  const auto found = Makers().find(elementKind);
  return found == Makers().end() ? nullptr : found->second();
}
