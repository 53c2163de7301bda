// Key fragments: every name and value comes back exactly, a NULL has a form of its own, and
// the filters built from fragments find the one row the triggers recorded.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <ostream>
#include <string>
#include <vector>

#include "core/copy/NRCoreKeyFragment.h"
#include "core/copy/tests/CopyTestSupport.h"
#include "engines/NRRecordset.h"
#include "engines/NRTable.h"
#include "engines/NRTableSet.h"
#include "platform/text/Text.h"

using namespace copytest;
namespace kf = nr::keyfragment;

namespace {

// For a NULL element the value stays empty and isNull is set, and Read has to give back exactly
// that pair.
struct RoundTripCase {
  const char* name;
  std::vector<kf::Element> elements;
};

std::ostream& operator<<(std::ostream& out, const RoundTripCase& c) { return out << c.name; }

class FragmentRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

// The elements are joined without a separator, so Read must find each boundary from the tags
// alone.
TEST_P(FragmentRoundTrip, ReadsBackWhatWasWritten) {
  std::u16string fragment;
  for (const auto& element : GetParam().elements)
    fragment += kf::WriteElement(element.name, element.isNull ? nullptr : &element.value);
  const auto read = kf::Read(fragment);
  // Both ASSERTs guard the loop: the first keeps an empty result from being dereferenced, the
  // second keeps the index inside both lists.
  ASSERT_TRUE(read) << nr::ToUtf8(fragment);
  ASSERT_EQ(read->size(), GetParam().elements.size());
  for (std::size_t i = 0; i < read->size(); ++i) {
    EXPECT_EQ((*read)[i].name, GetParam().elements[i].name) << i;
    EXPECT_EQ((*read)[i].value, GetParam().elements[i].value) << i;
    // An empty text and a NULL have the same empty value, so this flag alone tells them apart.
    EXPECT_EQ((*read)[i].isNull, GetParam().elements[i].isNull) << i;
  }
}

// A value that already looks escaped must be escaped once more: the five characters of an escaped
// ampersand have to come back as five and not as one. Names ending in a slash matter because the
// NULL form of a column ends its tag with a slash too. That case also repeats one name three
// times, so Read may neither merge nor drop elements of the same name.
INSTANTIATE_TEST_SUITE_P(
    Cases, FragmentRoundTrip,
    ::testing::Values(
        RoundTripCase{"TwoColumnsKeepOrderAndBlank", {{u"a", u"7"}, {u"b", u"a b"}}},
        RoundTripCase{"BlanksInNameAndValue", {{u"first name", u"  two  blanks "}}},
        RoundTripCase{"ProtectionMarkerItself", {{u"x_5_5_5_y", u"_5_5_5_"}, {u"k", u"a_5_5_5_b"}}},
        RoundTripCase{"MarkupCharacters", {{u"a&b", u"&<>&amp;&lt;"}, {u"<c>", u"</c>"}}},
        RoundTripCase{"NameStartingWithDigit", {{u"1st", u"one"}, {u"2", u"2"}}},
        RoundTripCase{"EmptyTextAndNullDiffer", {{u"a", u""}, {u"b", u"", true}}},
        RoundTripCase{"NameEndingInSlash", {{u"a/", u"v"}, {u"a/", u""}, {u"a/", u"", true}, {u"/b", u"w"}}},
        RoundTripCase{"UnicodeAndQuotes", {{u"\u00e9t\u00e9", u"\u4e2d'\"\U0001F600"}}}),
    [](const ::testing::TestParamInfo<RoundTripCase>& info) { return std::string(info.param.name); });

// The exact text matters and not only that it reads back: history rows are looked up by comparing
// whole fragments, and a different spelling of the same key would find none. A markup character in
// a name is escaped in the opening and in the closing tag alike.
TEST(KeyFragment, NullAndEmptyTextGiveDifferentFragments) {
  const std::u16string empty;
  EXPECT_EQ(kf::WriteElement(u"a", &empty), u"<a></a>");
  EXPECT_EQ(kf::WriteElement(u"a", nullptr), u"<a/>");
  EXPECT_EQ(kf::WriteElement(u"a<b", &empty), u"<a&lt;b></a&lt;b>");
}

// A key value's text: an empty binary value is a value (the empty text), a NULL is none,
// whatever type it carries.
TEST(KeyFragment, EmptyBinaryKeyIsAValueAndNullIsNone) {
  // The first byte is zero to show that the given length counts and not a terminator. With length
  // 2 the text is 00AB, two upper-case digits per byte; with length 0 the same pointer gives an
  // empty value, while a null pointer gives a NULL.
  const std::uint8_t bytes[] = {0x00, 0xAB};
  struct Case {
    const char* name;
    CNRVariant value;
    std::optional<std::u16string> text;
  };
  const Case cases[] = {
      {"empty binary", CNRVariant(bytes, 0, dtBinary), u""},
      {"binary with a zero byte", CNRVariant(bytes, 2, dtBinary), u"00AB"},
      {"binary NULL", CNRVariant(nullptr, 0, dtBinary), std::nullopt},
      {"untyped NULL", CNRVariant(), std::nullopt},
      {"empty text", CNRVariant(std::u16string(), dtText), u""},
  };
  // The comparison is between optionals, so no text and an empty text are different results.
  for (const Case& c : cases) EXPECT_EQ(kf::ValueText(&c.value), c.text) << c.name;
}

TEST(KeyFragment, MalformedTextsReadAsNothing) {
  // A text is refused as a whole: the last one holds a complete element, yet the x after it makes
  // Read return nothing instead of that element. The empty text is refused too and is not read as
  // a list of no elements. Others have tags that do not match or are not closed, an empty name, a
  // bare markup character, or an entity that is unknown or lacks its semicolon.
  for (const char16_t* text : {u"", u"a", u"<a>1</b>", u"<a>1", u"<a>1<</a>", u"<a>&quot;</a>", u"<a>&amp</a>",
                               u"<>1</>", u"</>", u"<a>1</a>x"})
    EXPECT_FALSE(kf::Read(text)) << nr::ToUtf8(text);
}

// Tables whose key columns have awkward names and values, in the MS SQL Server stand-in.
class HistoryFilters : public CopyFixture {
 protected:
  // The using-declarations make these four members of CNRCoreCopy public here, so the tests can
  // call them one at a time without a whole run.
  class FilterCopy : public TestCopy {
   public:
    using CNRCoreCopy::CreateHistoryStoreEx;
    using CNRCoreCopy::CreateTableTriggers;
    using CNRCoreCopy::GetFilterForHistoryTable;
    using CNRCoreCopy::GetFilterFromHistoryTable;
  };

  // Table k has a primary key of two columns, one name with a blank and one starting with a digit.
  // Table u has no primary key, only a unique code that may be NULL, so a key value can be missing
  // there. The structure is read last because it has to describe the tables just created.
  void SetUp() override {
    CopyFixture::SetUp();
    params_ = MakeDemo(u"fraghost", u"Frag",
                       u"CREATE TABLE k ([first name] nvarchar(40) NOT NULL, [1st] int NOT NULL, v int, "
                       u"PRIMARY KEY ([first name], [1st]));"
                       u"CREATE TABLE u (id int NOT NULL, code nvarchar(20) NULL UNIQUE, v int)");
    structure_ = ReadStructure(params_.get());
  }

  std::unique_ptr<CNRMSSQLDatabaseConnectionInfo> params_;
  // The table and field pointers used in the tests are borrowed from this object and must not
  // outlive it.
  std::unique_ptr<CNRDatabaseInfo> structure_;
};

// Re-keying a source-named fragment for the other database's change log.
TEST_F(HistoryFilters, ReKeyedFragmentUsesTheOtherNamesAndKeepsValues) {
  CNRTableInfo* table = structure_->GetTableByName(u"k");
  ASSERT_NE(table, nullptr);
  auto* field = dynamic_cast<CNRFieldInfo*>(table->GetFieldBySrcName(u"first name"));
  ASSERT_NE(field, nullptr);
  // Only the structure in memory changes: the source name stays first name, the other side's name
  // becomes given name, and the database itself is not altered.
  field->SetName(u"given name");
  FilterCopy copy;
  CNRVariant name(u"k", dtText);
  // The value carries an escaped ampersand and underscores that look like a marker. It names just
  // one of the two key columns, which is enough here, since each element is renamed by itself.
  CNRVariant fragment(u"<first name>a_5_5_5_ &amp;b</first name>", dtText);
  std::unique_ptr<CNRFilterInfo> filter(
      copy.GetFilterForHistoryTable(&name, &fragment, dbMSSQL, drDestination, drSource, table, drDestination));
  ASSERT_NE(filter, nullptr);
  // The items are read by position below: first the table's name, then the fragment in the column
  // of the destination's change log.
  ASSERT_EQ(filter->m_Items.GetSize(), 2);
  EXPECT_EQ(filter->m_Items[0]->GetFieldID(), u"table_name");
  EXPECT_EQ(filter->m_Items[1]->GetFieldID(), u"pk_date_dest");
  EXPECT_EQ(std::u16string(filter->m_Items[1]->GetValue()->GetWideString()),
            u"<given name>a_5_5_5_ &amp;b</given name>");
  // A column the table does not have gives no filter at all, rather than one that leaves the
  // column out and could match other rows.
  CNRVariant unknown(u"<nobody>1</nobody>", dtText);
  EXPECT_EQ(copy.GetFilterForHistoryTable(&name, &unknown, dbMSSQL, drDestination, drSource, table, drDestination),
            nullptr);
}

// What the triggers record finds exactly its own row again, whatever its key holds, and the
// fragment built from the recordset is the one the triggers wrote.
TEST_F(HistoryFilters, TriggerFragmentsFindTheirRowAndMatchTheBuiltOnes) {
  std::unique_ptr<CNRDatabaseInfo> database(g_ClassFactory.CreateDatabaseInfo(dbMSSQL));
  database->SetCleanHistoryAfterUse(1);
  auto other = MakeDemo(u"fragother", u"Frag");
  FilterCopy copy;
  // The order counts: the connections are set before the history store and the triggers are made
  // through them, and the triggers must exist before the INSERTs below, because they record only
  // what happens after their creation.
  copy.Prepare(params_.get(), other.get(), database.get(), database.get());
  copy.m_pConnectionSrc.reset(g_ClassFactory.CreateDatabaseConnection(params_.get()));
  copy.m_pConnectionDst.reset(g_ClassFactory.CreateDatabaseConnection(other.get()));
  ASSERT_EQ(copy.CreateHistoryStoreEx(), orSuccess);
  int created = 0;
  for (const char16_t* name : {u"k", u"u"})
    ASSERT_EQ(copy.CreateTableTriggers(name, copy.m_pConnectionSrc.get(), params_.get(), &created), orSuccess);

  nr::mssql::MsSession session(u"fraghost", u"");
  session.UseDatabase(u"Frag");
  // The keys are chosen to collide if anything is lost: one blank against two between a and b, and
  // an empty text against a NULL in u.
  session.Run(u"INSERT INTO k VALUES ('a b', 1, 1), ('a_5_5_5_b', 1, 2), ('x&<y>', 1, 3), ('', 1, 4), "
              u"('a  b', 1, 5);"
              u"INSERT INTO u VALUES (1, NULL, 6), (2, '', 7), (3, 'c', 8)");
  const auto records = session.Run(u"SELECT table_name, pk_date_src FROM history_store ORDER BY table_name");
  // Five rows in k and three in u, each recorded once, make eight.
  ASSERT_EQ(records.rows.size(), 8u);

  std::unique_ptr<CNRTableSet> tables(g_ClassFactory.CreateTableSet(copy.m_pConnectionSrc.get(), dbMSSQL));
  // One set serves both tables. Their fragments cannot clash, since those of k name two columns
  // and those of u name code.
  std::set<std::u16string> fragments;
  for (const auto& record : records.rows) {
    const std::u16string tableName = record[0].text;
    CNRTableInfo* table = structure_->GetTableByName(tableName);
    ASSERT_NE(table, nullptr);
    CNRVariant fragment(record[1].text, dtText);
    EXPECT_TRUE(fragments.insert(record[1].text).second) << "two rows share " << nr::ToUtf8(record[1].text);
    // This goes from the recorded text to a filter on the table's own columns. For the NULL in
    // code that filter has to ask for NULL, because in SQL an equality with NULL is true for no
    // row.
    std::unique_ptr<CNRFilterInfo> filter(
        copy.GetFilterFromHistoryTable(&fragment, dbMSSQL, drSource, drSource, table));
    ASSERT_NE(filter, nullptr) << nr::ToUtf8(record[1].text);
    std::unique_ptr<CNRTable> live(g_ClassFactory.CreateTable(tableName, tables.get(), dbMSSQL));
    std::unique_ptr<CNRRecordset> rows(g_ClassFactory.CreateRecordset(live.get(), dbMSSQL, filter.get(), 0, 0, 0, u""));
    // Zero would mean that the key was not read back exactly, more than one that the filter is too
    // wide.
    ASSERT_EQ(rows->GetRecordCount(), 1) << nr::ToUtf8(record[1].text);

    // The same fragment again from the row the filter found.
    std::vector<int> positions;
    // k is identified by its primary key and u, which has none, by its unique index. The columns
    // must be those the triggers used, in the same order, or the rebuilt fragment would differ.
    CNRIndexInfo* key = table->GetPrimaryKeyIndex() ? table->GetPrimaryKeyIndex() : table->GetUniqueIndex();
    for (CNRIndexFieldInfo* column : key->m_IndexFields) {
      auto* field = dynamic_cast<CNRFieldInfo*>(table->GetFieldByID(column->GetFieldID()));
      // These are positions in the live table, listed in key order, so the fragment does not
      // depend on where the columns stand in the table.
      positions.push_back(live->GetFieldIndexByName(field->GetSrcName()));
    }
    rows->GetNextRecordset(live.get(), filter.get(), 0);
    rows->MoveFirst();
    // This overload takes the key from the recordset's current row, which is why the row is
    // fetched and MoveFirst called before it.
    std::unique_ptr<CNRFilterInfo> own(copy.GetFilterForHistoryTable(rows.get(), table, dbMSSQL, drSource,
                                                                     positions.data(),
                                                                     static_cast<int>(positions.size())));
    ASSERT_NE(own, nullptr);
    ASSERT_EQ(own->m_Items.GetSize(), 2);
    // The texts must agree character for character: one is written in SQL by the triggers, the
    // other by the program, and one is used to search for the other.
    EXPECT_EQ(std::u16string(own->m_Items[1]->GetValue()->GetWideString()), record[1].text);
  }
  // A NULL in a unique key and an empty text are two rows, two fragments.
  EXPECT_EQ(fragments.count(u"<code/>"), 1u);
  EXPECT_EQ(fragments.count(u"<code></code>"), 1u);
  EXPECT_TRUE(Recorder::errors.empty()) << Recorder::Dump();
}

}  // namespace
