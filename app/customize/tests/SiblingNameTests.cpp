// The rename check shared by the table, index and foreign-key panes: trimmed first, never
// empty, and unique among the folder's objects without regard to case.
#include <gtest/gtest.h>

#include "app/customize/CHLVStepConfigTreeElement.h"
#include "app/customize/HLVSiblingNames.h"
#include "app/customize/tests/CustomizeTestModel.h"
#include "core/factory/NRCoreClassFactory.h"
#include "model/NRFilterInfo.h"

using namespace customize_test;
using Result = HLVNameCheck::Result;

namespace {

// Checks a typed name against the objects beside the renamed one in the tree. The database and its
// elements must exist before the check, which starts from the element being renamed and returns a
// verdict together with the trimmed name to store. The parameterized suite varies the typed text
// against one fixed set of tables, and the last test covers how far the comparison reaches.
struct NameCase {
  const char* name;
  std::u16string typed;
  Result expected;
  std::u16string stored;
};

class SiblingNameCheck : public ::testing::TestWithParam<NameCase> {};

TEST_P(SiblingNameCheck, RenamingOrdersBesideCustomersAndFilteredItems) {
  auto db = MakeDatabase({{u"Orders", {u"id"}, u"", u""}, {u"Customers", {u"id"}, u"", u""}, {u"Items", {u"id"}, u"", u""}});
  std::unique_ptr<CNRFilterInfo> filter(g_ClassFactory.CreateFilterInfo(dbDB2));
  filter->SetSQLQuery(u"SELECT * FROM Items");
  Table(*db, u"Items")->SetFilter(filter.get());
  CHLVStepConfigTreeElement root(0);
  BuildElements(root, *db);
  // Makes sure that the caption really differs from the name. Only then does the clash of a typed
  // "items" show that the check compares object names and not the text shown in the tree.
  ASSERT_EQ(ElementOf(root, Table(*db, u"Items"))->m_strText, u"Items (filtered)");

  const HLVNameCheck check = HLVCheckSiblingName(*ElementOf(root, Table(*db, u"Orders")), GetParam().typed);
  EXPECT_EQ(check.result, GetParam().expected);
  // The name is compared only when accepted; the rows with a clash or an empty name leave it open.
  if (GetParam().expected == Result::Accepted) {
    EXPECT_EQ(check.name, GetParam().stored);
  }
}

// The renamed element is left out of the comparison, so "ORDERS" may replace "Orders". Trimming
// comes before both other checks: " Customers " clashes, and blanks alone count as empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, SiblingNameCheck,
    ::testing::Values(NameCase{"NewName", u"Sales", Result::Accepted, u"Sales"},
                      NameCase{"OwnName", u"Orders", Result::Accepted, u"Orders"},
                      NameCase{"OwnNameOtherCase", u"ORDERS", Result::Accepted, u"ORDERS"},
                      NameCase{"TrimmedBothSides", u"  Sales\t", Result::Accepted, u"Sales"},
                      NameCase{"SiblingName", u"Customers", Result::Clash, u""},
                      NameCase{"SiblingOtherCase", u"cUSTOMERS", Result::Clash, u""},
                      NameCase{"SiblingAfterTrim", u" Customers ", Result::Clash, u""},
                      NameCase{"FilteredSiblingPlainName", u"items", Result::Clash, u""},
                      NameCase{"Empty", u"", Result::Empty, u""},
                      NameCase{"OnlyBlanks", u"   ", Result::Empty, u""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SiblingNames, IndexesCompareWithinTheirTableOnly) {
  auto db = MakeDatabase({{u"A", {u"id"}, u"id", u""}, {u"B", {u"id"}, u"id", u""}});
  CHLVStepConfigTreeElement root(0);
  BuildElements(root, *db);
  CHLVStepConfigTreeElement* pkA = ElementOf(root, Table(*db, u"A")->m_Indexes[0]);
  // The two indexes sit under different tables, so a name used under B does not stand in the way
  // under A.
  EXPECT_EQ(HLVCheckSiblingName(*pkA, u"PK_B").result, Result::Accepted);
}

}  // namespace
