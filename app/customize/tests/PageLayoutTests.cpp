// Where the customization page puts its tree, its option pane and its warnings line.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/customize/HLVPageLayout.h"

namespace {

TEST(PageLayout, ThePaneReachesFurtherRightWithALargerFont) {
  struct Case {
    int fontHeight, right;
  } cases[] = {{-8, 690}, {-11, 690}, {-12, 780}, {-13, 780}, {-14, 1100}, {-20, 1100},
               {0, 690},  {11, 690},  {14, 690}};  // positive heights are cell heights: not the large fonts
  for (const Case& c : cases) EXPECT_EQ(HLVPaneRight(c.fontHeight), c.right) << "font height " << c.fontHeight;
}

TEST(PageLayout, TreeAndPaneShareAnEdgeAboveTheWarningsLine) {
  const HLVPageLayout layout = HLVCustomizationLayout(770, 400, -13, 15);
  EXPECT_EQ(layout.warning, (HLVPageRect{0, 364, 770, 400}));
  EXPECT_EQ(layout.tree, (HLVPageRect{0, 5, 385, 356}));
  EXPECT_EQ(layout.pane, (HLVPageRect{385, 5, 770, 356}));  // 780 wanted, the page ends at 770
  EXPECT_EQ(HLVCustomizationLayout(770, 400, -11, 15).pane.right, 690);
  EXPECT_EQ(HLVCustomizationLayout(1200, 500, -16, 19).pane, (HLVPageRect{385, 5, 1100, 448}));
  EXPECT_EQ(HLVWarningHeight(10), 27);  // never lower than the line has always been
}

// The warnings line used to reach below the page, which cut its lower edge off. Whatever the
// page's size and font, every window lies whole inside the page and none lies over another.
TEST(PageLayout, EveryWindowLiesWholeInsideThePage) {
  struct Case {
    int width, height, fontHeight, lineHeight;
  } cases[] = {{770, 403, -12, 15}, {770, 403, -13, 17}, {1540, 806, -24, 29}, {400, 120, -13, 17},
               {388, 60, -16, 19},  {1200, 500, -16, 19}};
  for (const Case& c : cases) {
    const HLVPageLayout layout = HLVCustomizationLayout(c.width, c.height, c.fontHeight, c.lineHeight);
    const std::string where = std::to_string(c.width) + "x" + std::to_string(c.height);
    for (const HLVPageRect& r : {layout.warning, layout.pane, layout.tree}) {
      EXPECT_GE(r.left, 0) << where;
      EXPECT_GE(r.top, 0) << where;
      EXPECT_LE(r.right, c.width) << where;
      EXPECT_LE(r.bottom, c.height) << where;
    }
    EXPECT_EQ(layout.warning.bottom, c.height) << where;
    EXPECT_GE(layout.warning.Height(), std::min(c.height - 5, 2 * c.lineHeight)) << where << ": two lines of text";
    EXPECT_LE(layout.tree.bottom, layout.warning.top) << where;
    EXPECT_LE(layout.tree.right, layout.pane.left) << where;
  }
}

}  // namespace
