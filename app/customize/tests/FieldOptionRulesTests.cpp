// The field pane's rules: type maps per destination kind, the length and scale boxes and the
// checks of typed lengths and scales; and the order and texts of the list panes.

#include <gtest/gtest.h>

#include <typeinfo>

#include "app/customize/FieldOptionRules.h"
#include "app/customize/ObjectListRules.h"
#include "core/typemap/NRCoreFieldTypeMappingDB2.h"
#include "core/typemap/NRCoreFieldTypeMappingMSSQL.h"
#include "core/typemap/NRCoreFieldTypeMappingMySQL.h"
#include "core/typemap/NRCoreFieldTypeMappingPostgreSQL.h"

using namespace field_option_rules;

namespace {

// Calls the rule functions behind the field pane and the list panes directly with plain values and
// compares what they return. The constexpr type map rows declared midway are shared by the length
// control and typed length tests, and they differ in the bounds that make a rule switch. Inputs
// are otherwise built inside each test, so the tests can run in any order.
TEST(TypeMapChoice, ByDestinationKind) {
  const struct {
    int kind;
    const std::type_info* type;
  } cases[] = {{8, &typeid(CNRCoreFieldTypeMappingMSSQL)},  {20, &typeid(CNRCoreFieldTypeMappingMSSQL)},
               {23, &typeid(CNRCoreFieldTypeMappingMSSQL)}, {9, &typeid(CNRCoreFieldTypeMappingMSSQL)},
               {18, &typeid(CNRCoreFieldTypeMappingDB2)},   {19, &typeid(CNRCoreFieldTypeMappingDB2)},
               {1, &typeid(CNRCoreFieldTypeMappingMySQL)},  {4, &typeid(CNRCoreFieldTypeMappingMySQL)},
               {6, &typeid(CNRCoreFieldTypeMappingPostgreSQL)}};
  for (const auto& c : cases) {
    auto mapping = NewTypeMapping(static_cast<DBTypes>(c.kind), u"12.0");
    ASSERT_NE(nullptr, mapping) << c.kind;
    // typeid looks through the base to the dynamic type, so the exact class is compared and a
    // subclass of the expected mapping would fail. The null assertion has to come first, since
    // this line dereferences the result.
    EXPECT_EQ(*c.type, typeid(*mapping)) << c.kind;
  }
  // Null is the answer for a kind without a mapping, so a caller must test the result before using
  // it. Kind 22 is a gap and not the end of a range: 21 and 23 both have mappings.
  for (int kind : {0, 12, 22, 24, -1}) EXPECT_EQ(nullptr, NewTypeMapping(static_cast<DBTypes>(kind), u"")) << kind;
  for (int kind : {2, 10, 11, 13, 14, 15, 16, 17, 21}) EXPECT_NE(nullptr, NewTypeMapping(static_cast<DBTypes>(kind), u"")) << kind;
}

// Leading blanks are skipped, one sign is allowed and reading stops at the first character that is
// no digit, so "  7x" gives 7. Text without a leading number gives 0, and 99999999999 is clamped
// to the largest 32-bit int instead of wrapping.
TEST(LeadingInt, ReadsAsTheCLibraryDoes) {
  const struct {
    std::u16string text;
    int value;
  } cases[] = {{u"12", 12}, {u"  7x", 7}, {u"-3", -3}, {u"+4", 4}, {u"", 0}, {u"x1", 0}, {u"99999999999", 2147483647}};
  for (const auto& c : cases) EXPECT_EQ(c.value, LeadingInt(c.text));
}

// 8000 is the last length that passes the typed check; 8001 is already above the maximum.
constexpr _FIELDTYPESMAP kVarchar{u"VARCHAR", dtText, 1, 50, 1, 8000, 0, 1, 1};
constexpr _FIELDTYPESMAP kDecimal{u"DECIMAL", dtNumber, 1, 18, 1, 38, 0, 1, 1};
constexpr _FIELDTYPESMAP kInteger{u"INTEGER", dtNumber, 1, -1, -1, -1, 1, 1, 1};
// With 36 in all three length positions there is nothing to choose, so the length box is shown but
// disabled.
constexpr _FIELDTYPESMAP kFixed{u"UNIQUEIDENTIFIER", dtText, 1, 36, 36, 36, 0, 1, 1};
// The -1 where the other rows hold their maximum means no upper bound, so it must not be compared
// as a number: 1000000 still passes.
constexpr _FIELDTYPESMAP kUnbounded{u"TEXTISH", dtText, 1, 10, 1, -1, 0, 1, 0};

TEST(LengthControls, OnBindingAndOnTypeChoice) {
  LengthControls c = ControlsOnBinding(true, &kDecimal, true);
  EXPECT_TRUE(c.showLength);
  EXPECT_TRUE(c.showScale);
  EXPECT_TRUE(c.lengthEnabled);
  c = ControlsOnBinding(false, &kDecimal, true);  // the field's own type: nothing to edit yet
  EXPECT_FALSE(c.showLength);
  EXPECT_FALSE(c.showScale);
  c = ControlsOnBinding(true, &kInteger, false);
  EXPECT_FALSE(c.showLength);
  c = ControlsOnBinding(true, nullptr, false);  // a type the map lacks keeps its length box
  EXPECT_TRUE(c.showLength);
  EXPECT_FALSE(c.showScale);
  c = ControlsOnBinding(true, &kFixed, false);
  EXPECT_TRUE(c.showLength);
  EXPECT_FALSE(c.lengthEnabled);

  // The type choice takes the row itself and not a pointer, so unlike the binding it has no case
  // for a type the map lacks.
  c = ControlsOnTypeChoice(kInteger, false);
  EXPECT_FALSE(c.showLength);
  EXPECT_FALSE(c.showScale);
  c = ControlsOnTypeChoice(kVarchar, false);
  EXPECT_TRUE(c.showLength);
  EXPECT_FALSE(c.showScale);
  c = ControlsOnTypeChoice(kFixed, false);
  EXPECT_FALSE(c.lengthEnabled);
}

// Blank text is Nothing, but "abc" counts as the number 0 and is Zero. A usable length is only
// Pending here, because this check is not given the scale; ValidateLength compares the two.
TEST(TypedLength, RefusesZeroAndAboveTheMaximum) {
  EXPECT_EQ(TypedLength::Nothing, CheckTypedLength(u"  ", &kVarchar));
  EXPECT_EQ(TypedLength::Zero, CheckTypedLength(u"0", &kVarchar));
  EXPECT_EQ(TypedLength::Zero, CheckTypedLength(u"abc", &kVarchar));
  EXPECT_EQ(TypedLength::Pending, CheckTypedLength(u"8000", &kVarchar));
  EXPECT_EQ(TypedLength::AboveMaximum, CheckTypedLength(u"8001", &kVarchar));
  EXPECT_EQ(TypedLength::Pending, CheckTypedLength(u"1000000", &kUnbounded));
  EXPECT_EQ(TypedLength::Pending, CheckTypedLength(u"1000000", nullptr));
}

// The comparison is strict: length 10 with scale 10 is refused and 11 passes. A hidden scale box
// is ignored even when it still holds text, and an empty length is reported as Empty before the
// scale matters.
TEST(LengthAndScale, LengthMustExceedAShownScale) {
  const struct {
    std::u16string length, scale;
    bool scaleShown;
    LengthVerdict verdict;
  } cases[] = {{u"10", u"10", true, LengthVerdict::NotAboveScale},
               {u"11", u"10", true, LengthVerdict::Accepted},
               {u"10", u"10", false, LengthVerdict::Accepted},
               {u"", u"2", true, LengthVerdict::Empty},
               {u"5", u"", true, LengthVerdict::Accepted}};
  for (const auto& c : cases) EXPECT_EQ(c.verdict, ValidateLength(c.length, c.scale, c.scaleShown));

  EXPECT_EQ(TypedScale::Refused, CheckTypedScale(u"10", u"10"));
  EXPECT_EQ(TypedScale::Accepted, CheckTypedScale(u"11", u"10"));
  EXPECT_EQ(TypedScale::Accepted, CheckTypedScale(u"", u"10"));  // no length to compare with
  // 0 is not above 0, yet the scale is accepted, just as it is with an empty length.
  EXPECT_EQ(TypedScale::Accepted, CheckTypedScale(u"0", u"0"));
  EXPECT_EQ(TypedScale::Nothing, CheckTypedScale(u"10", u" "));
}

TEST(ObjectList, ErrorsFirstThenWarningsThenCorrectOnlySelected) {
  using namespace object_list_rules;
  // Rows 3 and 5 are not selected and drop out, although row 5 carries a non-zero code. Code 4
  // gets image 2 and comes first, then 107 and 109 with image 1, then the zeros. Rows with the
  // same image keep their input order, and the index still points into the input vectors.
  const std::vector<std::int32_t> codes{0, 107, 4, 0, 109, 53, 0};
  const std::vector<bool> selected{true, true, true, false, true, false, true};
  std::vector<std::pair<std::size_t, int>> got;
  for (const ListRow& row : OrderForList(codes, selected)) got.emplace_back(row.index, row.image);
  EXPECT_EQ((std::vector<std::pair<std::size_t, int>>{{2, 2}, {1, 1}, {4, 1}, {0, 0}, {6, 0}}), got);
}

TEST(ObjectList, ActionTextsAndKeyPairs) {
  using namespace object_list_rules;
  // The text ids follow the action numbers without a gap, from 5090 for action 0 to 5094 for
  // action 4. An action outside that range gives 0, which stands for no text.
  for (int action = 0; action <= 4; ++action) EXPECT_EQ(5090u + action, ActionTextId(action));
  EXPECT_EQ(0u, ActionTextId(5));
  EXPECT_EQ(0u, ActionTextId(-1));
  EXPECT_EQ(u"LINES.ORDER_ID -> ORDERS.ID", KeyPairText(u"LINES", u"ORDER_ID", u"ORDERS", u"ID"));
}

}  // namespace
