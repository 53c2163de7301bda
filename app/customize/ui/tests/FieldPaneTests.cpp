// The field pane on the converted demo database: names, types from the type map, lengths and scales.
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "app/customize/ui/CHLVConfigDialogField.h"
#include "app/customize/ui/tests/PaneTestSupport.h"
#include "app/resources/HLVResourceLibrary.h"
#include "app/ui/CHLVCommonControls.h"
#include "model/NRFieldInfo.h"

using pane_test::DemoPage;

namespace {

// An unknown name that gives null stays null through the cast, so callers need a name that exists
// in the demo table.
CNRFieldInfo* FieldOf(CNRTableInfo* table, const std::u16string& name) {
  return static_cast<CNRFieldInfo*>(table->GetFieldByName(name));
}

// The whole text is set in one step because the pane reacts to each change: typing 40 key by key
// would first present a 4, which is handled differently.
void Type(CHLVConfigDialogField* pane, int id, const QString& text) {
  auto* edit = pane->Item<QLineEdit>(id);
  ASSERT_NE(edit, nullptr);
  edit->setText(text);  // one change notification, as the last keystroke gives
}

// "city " differs from the sibling City only in case and a trailing space, and still counts as the
// same name. The refusal must restore both the model's name and the text in the box.
TEST(FieldPane, RenameToASiblingsNameIsRefusedAndTheOldNameComesBack) {
  DemoPage demo;
  CNRTableInfo* customers = demo.Table(u"Customers");
  CNRFieldInfo* name = FieldOf(customers, u"Name");
  auto* pane = demo.Show<CHLVConfigDialogField>(name);
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(pane->ItemText(CHLVConfigDialogField::kSourceName), QStringLiteral("Name"));
  auto* box = pane->Item<QComboBox>(CHLVConfigDialogField::kName);
  box->setEditText(QStringLiteral("city "));
  EXPECT_EQ(demo.TakeBoxes(), std::vector<std::u16string>{HLVLoadString(4150)});
  EXPECT_EQ(name->GetName(), u"Name");
  EXPECT_EQ(box->currentText(), QStringLiteral("Name"));

  box->setEditText(QStringLiteral("FullName"));
  EXPECT_TRUE(demo.TakeBoxes().empty());
  EXPECT_EQ(name->GetName(), u"FullName");
  // rfind from position 0 can match only at the start, so this checks that the tree text begins
  // with the new name.
  EXPECT_EQ(demo.Element(name)->m_strText.rfind(u"FullName (", 0), 0u);
}

// One choice has to reach four places: the mapped type, the resulting SQL type, the pane's own
// type and length items, and the field's text in the tree.
TEST(FieldPane, ATypeFromTheMapBecomesTheFieldsMappedType) {
  DemoPage demo;
  CNRFieldInfo* city = FieldOf(demo.Table(u"Customers"), u"City");
  auto* pane = demo.Show<CHLVConfigDialogField>(city);
  ASSERT_NE(pane, nullptr);
  CSeparatorComboBox* types = pane->Types();
  ASSERT_NE(types, nullptr);
  EXPECT_TRUE(types->isEnabled());
  ASSERT_EQ(city->GetSQLType(), u"VARGRAPHIC");  // nvarchar
  pane_test::Choose(types, QStringLiteral("VARCHAR"));
  EXPECT_EQ(city->GetTypeMapped(), u"VARCHAR");
  EXPECT_EQ(city->GetSQLType(), u"VARCHAR");
  // isVisibleTo asks about the item relative to its pane, so the answer doesn't depend on whether
  // the window around it is on screen.
  EXPECT_TRUE(pane->GetDlgItem(CHLVConfigDialogField::kLength)->isVisibleTo(pane));
  EXPECT_EQ(pane->ItemText(CHLVConfigDialogField::kLength), QString::number(city->GetLengthMapped()));
  EXPECT_TRUE(pane->ItemText(CHLVConfigDialogField::kType).startsWith(QStringLiteral("VARCHAR")));
  EXPECT_NE(demo.Element(city)->m_strText.find(u"VARCHAR"), std::u16string::npos);
}

// Two fields are edited in turn through the same pane object. The first is left with scale 3, so a
// pane that restored a remembered value after a refusal would show 3 where the second field needs
// its own 4.
TEST(FieldPane, ARefusedScaleShowsThisFieldsOwnScale) {
  DemoPage demo;
  CNRTableInfo* lines = demo.Table(u"OrderLines");
  CNRFieldInfo* price = FieldOf(lines, u"UnitPrice");  // DECIMAL(10,2)
  CNRFieldInfo* discount = FieldOf(lines, u"Discount");  // DECIMAL(5,4)
  auto* pane = demo.Show<CHLVConfigDialogField>(price);
  ASSERT_NE(pane, nullptr);
  pane_test::Choose(pane->Types(), QStringLiteral("NUMERIC"));
  ASSERT_TRUE(pane->GetDlgItem(CHLVConfigDialogField::kScale)->isVisibleTo(pane));
  Type(pane, CHLVConfigDialogField::kScale, QStringLiteral("3"));  // accepted for this field
  EXPECT_EQ(price->GetScaleMapped(), 3);

  // The same pointer comes back, which proves that the pane is reused and could carry state over
  // from the price field.
  ASSERT_EQ(demo.Show<CHLVConfigDialogField>(discount), pane);
  pane_test::Choose(pane->Types(), QStringLiteral("NUMERIC"));
  EXPECT_EQ(pane->ItemText(CHLVConfigDialogField::kLength), QStringLiteral("5"));
  EXPECT_EQ(pane->ItemText(CHLVConfigDialogField::kScale), QStringLiteral("4"));
  Type(pane, CHLVConfigDialogField::kScale, QStringLiteral("5"));  // not below the length 5
  // A scale of 5 with length 5 is refused at once, and the text and the mapped scale both go back
  // to 4.
  EXPECT_EQ(demo.TakeBoxes(), std::vector<std::u16string>{HLVLoadString(4157)});
  EXPECT_EQ(pane->ItemText(CHLVConfigDialogField::kScale), QStringLiteral("4"));  // never the other field's 3
  EXPECT_EQ(discount->GetScaleMapped(), 4);
}

// Lengths are judged at two moments. 0 and 40 are refused as soon as they are entered, each with
// its own message, while 4 is only held back, since it could be the start of a longer number; it
// is judged when the user leaves the field.
TEST(FieldPane, ALengthNotAboveTheScaleKeepsTheUserOnTheField) {
  DemoPage demo;
  CNRTableInfo* lines = demo.Table(u"OrderLines");
  CNRFieldInfo* discount = FieldOf(lines, u"Discount");
  auto* pane = demo.Show<CHLVConfigDialogField>(discount);
  ASSERT_NE(pane, nullptr);
  pane_test::Choose(pane->Types(), QStringLiteral("NUMERIC"));
  Type(pane, CHLVConfigDialogField::kLength, QStringLiteral("0"));
  EXPECT_EQ(demo.TakeBoxes(), std::vector<std::u16string>{HLVLoadString(4158)});
  EXPECT_EQ(pane->ItemText(CHLVConfigDialogField::kLength), QStringLiteral("5"));
  Type(pane, CHLVConfigDialogField::kLength, QStringLiteral("40"));
  EXPECT_EQ(demo.TakeBoxes(), std::vector<std::u16string>{HLVLoadString(4162)});  // NUMERIC stops at 31
  // Length 4 doesn't exceed scale 4, so it cannot stand, yet no message may appear before the
  // field is left.
  Type(pane, CHLVConfigDialogField::kLength, QStringLiteral("4"));  // pending: scale is 4
  EXPECT_TRUE(demo.TakeBoxes().empty());

  // Leaving for another field validates the length first, and stays.
  CNRFieldInfo* price = FieldOf(lines, u"UnitPrice");
  // The refused length cancels the move: discount stays the current element and its mapped length
  // is 5, not the pending 4.
  demo.ShowElement(demo.Element(price));
  EXPECT_EQ(demo.TakeBoxes(), std::vector<std::u16string>{HLVLoadString(4157)});
  EXPECT_EQ(demo.page->CurrentElement(), demo.Element(discount));
  EXPECT_EQ(discount->GetLengthMapped(), 5);

  // 9 is above the scale of 4, so the same move now goes through without a message and the new
  // length is in the model afterwards.
  Type(pane, CHLVConfigDialogField::kLength, QStringLiteral("9"));
  demo.ShowElement(demo.Element(price));
  EXPECT_EQ(demo.page->CurrentElement(), demo.Element(price));
  EXPECT_EQ(discount->GetLengthMapped(), 9);
  EXPECT_TRUE(demo.TakeBoxes().empty());
}

}  // namespace
