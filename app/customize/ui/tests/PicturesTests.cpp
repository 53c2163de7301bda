// The pictures the customization page shows: each item's node picture and selection box, the
// warnings line's severity picture, and the resources behind them; and where the page puts its
// tree and panes.
#include <QFontInfo>
#include <QFontMetrics>
#include <algorithm>
#include <gtest/gtest.h>

#include "app/customize/HLVPageLayout.h"
#include "app/customize/HLVTreePictures.h"
#include "app/customize/HLVWarningRules.h"
#include "app/customize/ui/CHLVConfigDialog.h"
#include "app/customize/ui/tests/CustomizeUiSupport.h"
#include "app/ui/HLVResources.h"

using customize_ui_test::PageFixture;

namespace {

// Notes has no key, which makes it the source of the warning. The other two tables start without
// errors or warnings.
const std::vector<customize_test::TableShape> kShop = {
    {u"Customers", {u"id", u"name"}, u"id", u""},
    {u"Orders", {u"id", u"customer_id"}, u"id", u"Customers"},
    {u"Notes", {u"text"}, u"", u""},
};

std::uint32_t ItemPicture(CHLVStepConfigTreeElement* element) {
  return CHLVElementTree::ItemPictureId(CHLVElementTree::ItemOf(element));
}
std::uint32_t BoxPicture(CHLVStepConfigTreeElement* element) {
  return CHLVElementTree::StatePictureId(CHLVElementTree::ItemOf(element));
}

TEST(CustomizationPictures, ItemsShowTheirNodesErrorsWarningsAndBoxes) {
  PageFixture page(kShop);
  CHLVStepConfigTreeElement* database = page.page->RootElement().m_Children[0].get();
  CHLVStepConfigTreeElement* customers = page.TableElement(u"Customers");
  CHLVStepConfigTreeElement* notes = page.TableElement(u"Notes");
  // Items of a folded folder are made only when needed. Selecting the field and then the index
  // makes both, so their pictures can be read below.
  page.Tree().SelectElement(customers->m_Children[0]->m_Children[1].get());  // makes the field items
  page.Tree().SelectElement(page.page->RootElement().FindByObject(page.Target().GetTableByName(u"Orders")->m_Indexes[0]));
  CHLVStepConfigTreeElement* name = customers->m_Children[0]->m_Children[1].get();

  // The warning on Notes climbs to the database node, while Customers beside it keeps its plain
  // picture.
  EXPECT_EQ(ItemPicture(database), 6055u) << "a table without a key warns";
  EXPECT_EQ(ItemPicture(database->m_Children[0].get()), 6058u);
  EXPECT_EQ(ItemPicture(customers), 6059u);
  EXPECT_EQ(ItemPicture(notes), 6061u);
  EXPECT_EQ(ItemPicture(name), 6065u);
  EXPECT_EQ(ItemPicture(page.page->RootElement().FindByObject(page.Target().GetTableByName(u"Orders")->m_Indexes[0])),
            6074u)
      << "a primary key";
  EXPECT_EQ(BoxPicture(customers), 6052u);
  EXPECT_FALSE(CHLVElementTree::ItemOf(customers)->icon(0).isNull());

  // A name too long for the destination: the field, its folder and table show the error.
  page.Target().GetTableByName(u"Customers")->m_Fields[1]->SetName(std::u16string(70, u'x'));
  // Reruns the checks after the direct rename; the pictures change only through this call.
  page.page->OnObjectChanged(nullptr);
  EXPECT_EQ(ItemPicture(name), 6066u);
  EXPECT_EQ(ItemPicture(customers->m_Children[0].get()), 6063u);
  EXPECT_EQ(ItemPicture(customers), 6060u);
  // The error climbs from the field through its folder and table to the database. There it
  // outranks the warning from Notes, so the picture goes from 6055 to 6054.
  EXPECT_EQ(ItemPicture(database), 6054u);

  // Unselecting the field: the table's box shows the mixed state, the field's the empty one.
  page.ClickBox(name);
  // The field id is still selected, so Customers becomes mixed (6051) and not empty (6050).
  EXPECT_EQ(BoxPicture(name), 6050u);
  EXPECT_EQ(BoxPicture(customers), 6051u);
  EXPECT_FALSE(page.Tree().StatePicture(kCheckMixed).isNull());
}

TEST(CustomizationPictures, TheWarningsLineShowsTheSeverityPicture) {
  PageFixture page(kShop);
  CHLVWarning& warning = page.page->Warning();
  page.ClickText(page.TableElement(u"Customers"));
  EXPECT_EQ(warning.Severity(), kSeverityNone);
  EXPECT_EQ(warning.PictureId(), 6253u);
  page.ClickText(page.TableElement(u"Notes"));
  EXPECT_EQ(warning.Severity(), kSeverityWarning);
  EXPECT_EQ(warning.PictureId(), 6252u);
  page.Target().GetTableByName(u"Notes")->m_Fields[0]->SetName(std::u16string(70, u'x'));
  page.page->OnObjectChanged(nullptr);
  // Notes is still the current node, so the line has to move from warning to error by itself,
  // without another click in the tree.
  EXPECT_EQ(warning.Severity(), kSeverityError);
  EXPECT_EQ(warning.PictureId(), 6254u);
}

// The line lies whole inside the page (its lower edge used to be cut off), and every message it
// can show, the longest included, fits beside the picture in the page's font.
TEST(CustomizationPictures, TheWarningsLineIsWholeAndHoldsEveryMessage) {
  PageFixture page(kShop);
  CHLVWarning& warning = page.page->Warning();
  EXPECT_TRUE(page.page->rect().contains(warning.geometry()))
      << "line " << warning.geometry().bottom() << " below the page's " << page.page->rect().bottom();
  const QFontMetrics metrics(warning.font());
  // Relies on the kinds being numbered without a gap from database to view. The element is a bare
  // one outside the tree, since only its kind and error code are set for the message.
  for (int kind = kElementDatabase; kind <= kElementView; ++kind) {
    CHLVStepConfigTreeElement element(0);
    element.m_nKind = kind;
    // Codes are tried one by one, whether or not a message exists for them. A message given a code
    // of 200 or more would go unmeasured until this limit is raised.
    for (int code = 0; code < 200; ++code) {
      element.m_nErrorCode = code;
      warning.SetError(&element);
      // Measures the text with the same flags the line uses, so wrapping counts: a message that
      // needs more lines than fit gives a rectangle reaching outside the text area.
      const QRect needed = metrics.boundingRect(warning.TextRect(), CHLVWarning::kTextFlags, warning.Message());
      EXPECT_TRUE(warning.TextRect().contains(needed))
          << "kind " << kind << " code " << code << ": " << warning.Message().toStdString();
    }
  }
}

TEST(CustomizationPictures, EveryPictureLoadsAtItsSize) {
  for (std::uint32_t id : HLVTreePictureIds()) {
    // A picture that failed to load has the size 0 by 0, so comparing sizes also proves that the
    // resource was found.
    EXPECT_EQ(hlv::LoadPicture(id).size(), QSize(kTreePictureSize, kTreePictureSize)) << "picture " << id;
  }
  for (std::uint32_t id : HLVSeverityPictureIds()) {
    EXPECT_EQ(hlv::LoadPicture(id).size(), QSize(kSeverityPictureSize, kSeverityPictureSize)) << "picture " << id;
  }
}

TEST(CustomizationPictures, TreeAndPanesFollowThePageFont) {
  PageFixture page(kShop);
  // The layout takes the font height as a negative number, the Windows way of giving a character
  // height in pixels: a 13-pixel font is passed as -13.
  const int fontHeight = -QFontInfo(page.page->font()).pixelSize();
  const HLVPageLayout layout = HLVCustomizationLayout(page.page->width(), page.page->height(), fontHeight,
                                                      QFontMetrics(page.page->font()).lineSpacing());
  const QRect tree = page.Tree().geometry();
  // The tree begins 5 pixels down and is 385 wide, so it ends exactly where the pane's left edge
  // is expected below.
  EXPECT_EQ(tree, QRect(0, 5, 385, layout.tree.Height()));
  ASSERT_NE(page.page->CurrentPane(), nullptr);
  const QRect pane = page.page->CurrentPane()->geometry();
  EXPECT_EQ(pane.left(), 385);
  // QRect::right() and bottom() name the last pixel inside, so 1 is added to get the edge the
  // layout uses: a pane at 385 that is 100 wide has right() 484 and its edge at 485. On a narrow
  // page the pane stops at the page's width.
  EXPECT_EQ(pane.right() + 1, std::min(HLVPaneRight(fontHeight), page.page->width()));
  EXPECT_EQ(pane.bottom() + 1, layout.pane.bottom);
}

}  // namespace
