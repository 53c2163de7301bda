/*
 * Keeps one page maker per slot in an array indexed by the slot's enum value, so a further slot
 * needs a larger array.
 */
#include "app/ui/HLVPageSlots.h"

#include <array>

namespace {
std::array<HLVPageMaker, 2>& Makers() {
  static std::array<HLVPageMaker, 2> makers;
  return makers;
}
}  // namespace

void HLVSetPageMaker(HLVPageSlot slot, HLVPageMaker maker) { Makers()[static_cast<int>(slot)] = std::move(maker); }

CHLVWizardStep* HLVMakePage(HLVPageSlot slot, CHLVSettings* settings, QWidget* wizard) {
  const HLVPageMaker& maker = Makers()[static_cast<int>(slot)];
  return maker ? maker(settings, wizard) : nullptr;
}
