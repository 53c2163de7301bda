/*
 * Checks the select item classes on their own, without a database: how they print themselves as
 * text and how they are cloned. Printing uses the names, quotes and operator set on an item and
 * descends into its children. Cloning has to produce an independent tree, including a query
 * description nested in a sub-query or union item.
 */
#include <gtest/gtest.h>

#include <memory>

#include "model/NRQueryInfo.h"
#include "model/NRSelectItem.h"

namespace {

std::unique_ptr<SelectItem> Plain(const std::u16string& text) {
  auto item = std::make_unique<SelectItem>();
  item->SetDisplayText(text);
  return item;
}

}  // namespace

// Parts are quoted one by one and joined by a dot. A closing quote inside a name is doubled, so
// "c]]d" becomes "[c]]]]d]", while an opening bracket stays single. Without quote marks nothing is
// doubled.
TEST(SelectItem, FieldTextQuotesAndEscapesNames) {
  struct Case {
    const char* what;
    std::u16string open, close, source, column, firstChild;
    bool hasChild;
    std::u16string text;
  } cases[] = {
      {"source and column", u"[", u"]", u"Orders", u"Total", u"", false, u"[Orders].[Total]"},
      {"no quotes", u"", u"", u"Orders", u"Total", u"", false, u"Orders.Total"},
      {"double quotes", u"\"", u"\"", u"Orders", u"Total", u"", false, u"\"Orders\".\"Total\""},
      {"only column", u"[", u"]", u"", u"Total", u"", false, u"[Total]"},
      {"only source", u"[", u"]", u"Orders", u"", u"", false, u"[Orders]"},
      {"source with star child", u"[", u"]", u"Orders", u"", u"*", true, u"[Orders].*"},
      {"source with other child", u"[", u"]", u"Orders", u"", u"x", true, u""},
      {"nothing with star child", u"[", u"]", u"", u"", u"*", true, u"*"},
      {"nothing", u"[", u"]", u"", u"", u"", false, u""},
      {"closing bracket in names", u"[", u"]", u"a]b", u"c]]d", u"", false, u"[a]]b].[c]]]]d]"},
      {"opening bracket kept", u"[", u"]", u"a[b", u"c", u"", false, u"[a[b].[c]"},
      {"double quote in names", u"\"", u"\"", u"say \"hi\"", u"q\"", u"", false,
       u"\"say \"\"hi\"\"\".\"q\"\"\""},
      {"quote in name without quotes", u"", u"", u"a]b", u"c", u"", false, u"a]b.c"},
  };
  for (const auto& c : cases) {
    SelectItemField item;
    item.SetQuoteOpen(c.open);
    item.SetQuoteClose(c.close);
    item.SetSourceName(c.source);
    item.SetColumnName(c.column);
    // A child matters only when the column is empty: "*" is printed after the source, while any
    // other child in that place empties the whole text.
    if (c.hasChild) item.AddChild(Plain(c.firstChild));
    EXPECT_EQ(item.GetText(), c.text) << c.what;
  }
}

TEST(SelectItem, ExpressionOfOperationsAndFunctions) {
  SelectItem sum;
  sum.SetOperator(u"+");
  // Operation 1 prints the operator between the first and third child; the second is left out, so
  // a, ignored, b gives "a + b".
  sum.SetOperation(1);
  sum.AddChild(Plain(u"a"));
  sum.AddChild(Plain(u"ignored"));
  sum.AddChild(Plain(u"b"));
  EXPECT_EQ(sum.GetExpression(), u"a + b");

  SelectItem call;
  // Without an operation the operator is printed as a function name, with its children joined by
  // commas without blanks.
  call.SetOperator(u"COALESCE");
  call.AddChild(Plain(u"a"));
  auto field = std::make_unique<SelectItemField>();
  field->SetSourceName(u"t");
  field->SetColumnName(u"c");
  call.AddChild(std::move(field));
  EXPECT_EQ(call.GetExpression(), u"COALESCE(a,t.c)");

  SelectItem bare;
  bare.SetOperator(u"GETDATE");
  EXPECT_EQ(bare.GetExpression(), u"GETDATE()");
  // The blanks around the operator remain although there is nothing on either side.
  bare.SetOperation(1);  // an operation without operands prints its operator alone
  EXPECT_EQ(bare.GetExpression(), u" GETDATE ");
}

TEST(SelectItem, CopiesKeepMembersKindAndOwnChildren) {
  struct Case {
    int kind, copiedKind;
  } cases[] = {{sikField, sikField}, {sikKnownField, sikKnownField}, {7, sikField}};
  // Cloning keeps the kinds sikField and sikKnownField; another kind, here 7, comes out as
  // sikField.
  for (const auto& c : cases) {
    SelectItemField item;
    item.SetKind(c.kind);
    item.SetWrittenQualifier(u"o");
    item.SetWrittenColumn(u"Total");
    item.SetOutputAlias(u"Amount");
    item.SetLookupName(u"L");
    item.SetFallbackSourceName(u"F");
    item.SetSchemaName(u"dbo");
    item.SetEngineNumber2(9);
    item.AddChild(Plain(u"child"));
    std::unique_ptr<SelectItem> copy(item.Clone());
    auto* field = dynamic_cast<SelectItemField*>(copy.get());
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->GetKind(), c.copiedKind) << c.kind;
    EXPECT_EQ(field->GetWrittenQualifier(), u"o");
    EXPECT_EQ(field->GetOutputAlias(), u"Amount");
    EXPECT_EQ(field->GetLookupName(), u"L");
    EXPECT_EQ(field->GetFallbackSourceName(), u"F");
    EXPECT_EQ(field->GetSchemaName(), u"dbo");
    EXPECT_EQ(field->GetEngineNumber2(), 9);
    ASSERT_EQ(field->GetChildren().size(), 1u);
    EXPECT_NE(field->GetChildren()[0].get(), item.GetChildren()[0].get());
    // Changing the original child after cloning shows that the copy has its own child and not a
    // shared one.
    item.GetChildren()[0]->SetDisplayText(u"changed");
    EXPECT_EQ(field->GetChildren()[0]->GetDisplayText(), u"child");
  }

  SelectItem withGap;
  withGap.AddChild(Plain(u"a"));
  // The gap makes three entries in the original, of which two arrive in the copy.
  withGap.GetChildren().push_back(nullptr);
  withGap.AddChild(Plain(u"b"));
  std::unique_ptr<SelectItem> copy(withGap.Clone());
  EXPECT_EQ(copy->GetChildren().size(), 2u);  // null children are skipped
}

TEST(SelectItem, NestedDescriptionsAreClonedAndOwned) {
  // A generic lambda runs the same checks on both item types, which each offer SetQuery.
  auto check = [](auto& item) {
    auto nested = std::make_unique<CNRQueryInfo>();
    nested->SetName(u"Inner");
    // The item owns the description after the move, so this pointer stays valid while the item
    // keeps it.
    CNRQueryInfo* original = nested.get();
    item.SetQuery(std::move(nested));
    {
      // The copy dies at the end of this inner block, so the check after it would touch freed
      // memory if both items shared one description.
      std::unique_ptr<SelectItem> copy(item.Clone());
      EXPECT_EQ(copy->GetKind(), item.GetKind());
      CNRQueryInfo* copied = GetNestedQuery(copy.get());
      ASSERT_NE(copied, nullptr);
      EXPECT_NE(copied, original);
      EXPECT_EQ(copied->GetName(), u"Inner");
      EXPECT_EQ(copied->GetID(), original->GetID());
    }
    EXPECT_EQ(GetNestedQuery(&item)->GetName(), u"Inner");  // the copy's deletion left it alone
  };
  SelectItemSubQuery subQuery;
  EXPECT_EQ(subQuery.GetKind(), sikSubQuery);
  check(subQuery);
  SelectItemUnion unionPart;
  EXPECT_EQ(unionPart.GetKind(), sikUnion);
  check(unionPart);
  SelectItem plain;
  // An item of the base class carries no description, so the result is null.
  EXPECT_EQ(GetNestedQuery(&plain), nullptr);
}
