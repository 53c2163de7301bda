#include "app/customize/HLVPageLayout.h"

#include <algorithm>

namespace {

constexpr int kTreeRight = 385;    // also the pane's left edge
constexpr int kNormalRight = 690;  // the pane's right edge at the normal font
constexpr int kTop = 5;
constexpr int kWarningGap = 8;        // between the tree or pane and the warnings line
constexpr int kWarningMinHeight = 27;  // the line's height at the normal font
constexpr int kWarningLines = 2;       // the longest message needs two lines beside the picture
constexpr int kWarningPadding = 3;     // above and below the text

}  // namespace

int HLVPaneRight(int fontHeight) {
  if (fontHeight <= -14) return 1100;
  if (fontHeight <= -12) return 780;
  return kNormalRight;
}

int HLVWarningHeight(int textLineHeight) {
  return std::max(kWarningMinHeight, kWarningLines * textLineHeight + 2 * kWarningPadding);
}

HLVPageLayout HLVCustomizationLayout(int clientWidth, int clientHeight, int fontHeight, int textLineHeight) {
  HLVPageLayout layout;
  const int warningTop = std::max(kTop, clientHeight - HLVWarningHeight(textLineHeight));
  layout.warning = {0, warningTop, clientWidth, clientHeight};
  const int bottom = std::max(kTop, warningTop - kWarningGap);
  const int right = std::max(kTreeRight, std::min(HLVPaneRight(fontHeight), clientWidth));
  layout.pane = {kTreeRight, kTop, right, bottom};
  layout.tree = {0, kTop, kTreeRight, bottom};
  return layout;
}
