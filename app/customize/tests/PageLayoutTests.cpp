// Where the customization page puts its tree, its option pane and its warnings line.
#include <gtest/gtest.h>

#include "app/customize/HLVPageLayout.h"

namespace {

TEST(PageLayout, ThePaneReachesFurtherRightWithALargerFont) {
  struct Case {
    int fontHeight, right;
  } cases[] = {{-8, 690}, {-11, 690}, {-12, 780}, {-13, 780}, {-14, 1100}, {-20, 1100},
               {0, 690},  {11, 690},  {14, 690}};  // positive heights are cell heights: not the large fonts
  for (const Case& c : cases) EXPECT_EQ(HLVPaneRight(c.fontHeight), c.right) << "font height " << c.fontHeight;
}

TEST(PageLayout, TreeAndPaneShareAnEdgeAndTheWarningsLineReachesBelowThePage) {
  const HLVPageLayout layout = HLVCustomizationLayout(400, -13);
  EXPECT_EQ(layout.tree, (HLVPageRect{0, 5, 385, 365}));
  EXPECT_EQ(layout.pane, (HLVPageRect{385, 5, 780, 365}));
  EXPECT_EQ(layout.warning, (HLVPageRect{0, 373, 690, 415}));
  EXPECT_EQ(HLVCustomizationLayout(400, -11).pane.right, 690);
  EXPECT_EQ(HLVCustomizationLayout(500, -16).pane, (HLVPageRect{385, 5, 1100, 465}));
}

}  // namespace
