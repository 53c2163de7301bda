#include "app/customize/HLVPageLayout.h"

namespace {

constexpr int kTreeRight = 385;    // also the pane's left edge
constexpr int kNormalRight = 690;  // the pane's and the warnings line's right edge at the normal font
constexpr int kTop = 5;
constexpr int kBottomMargin = 35;  // between the tree or pane and the page's bottom
constexpr int kWarningTop = 27;    // the warnings line's top, above the page's bottom
constexpr int kWarningBelow = 15;  // how far the warnings line reaches below the page

}  // namespace

int HLVPaneRight(int fontHeight) {
  if (fontHeight <= -14) return 1100;
  if (fontHeight <= -12) return 780;
  return kNormalRight;
}

HLVPageLayout HLVCustomizationLayout(int clientHeight, int fontHeight) {
  const int bottom = clientHeight - kBottomMargin;
  HLVPageLayout layout;
  layout.warning = {0, clientHeight - kWarningTop, kNormalRight, clientHeight + kWarningBelow};
  layout.pane = {kTreeRight, kTop, HLVPaneRight(fontHeight), bottom};
  layout.tree = {0, kTop, kTreeRight, bottom};
  return layout;
}
