// Index names converted for DB2, which keeps them in one space per schema: every name is
// unique in the converted database and within DB2's length, a repeated one gets its table's
// name in front, and the same source gives the same names on every conversion.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/convert/NRCoreConvert.h"
#include "core/convert/tests/ConvertTestSupport.h"
#include "platform/text/Text.h"

using namespace convert_test;

namespace {

struct SourceTable {
  std::u16string name;
  std::vector<std::u16string> indexes;
};

struct NamingCase {
  const char* name;
  std::vector<SourceTable> tables;
  std::vector<std::vector<std::u16string>> expected;  // per table, per index
};

void PrintTo(const NamingCase& c, std::ostream* out) { *out << c.name; }

const std::u16string kLong(130, u'x');             // beyond DB2's 128 bytes
const std::u16string kLongWide(60, u'\u00E9');     // 120 bytes in UTF-8
const std::u16string kAstral = u"\U0001F600";      // a surrogate pair, 4 bytes in UTF-8

// The cut of a text to at most n bytes of UTF-8 (all test texts here are one-byte or é).
std::u16string Cut(const std::u16string& text, std::size_t bytes) {
  std::u16string out;
  std::size_t used = 0;
  for (char16_t c : text) {
    const std::size_t size = c < 0x80 ? 1 : 2;
    if (used + size > bytes) break;
    out += c;
    used += size;
  }
  return out;
}

class IndexNames : public testing::TestWithParam<NamingCase> {
 protected:
  static std::unique_ptr<CNRDatabaseInfo> Convert(const std::vector<SourceTable>& tables) {
    CNRMSSQLDatabaseInfo source;
    for (const SourceTable& t : tables) {
      auto* table = AddTable<CNRMSSQLTableInfo>(source, t.name);
      AddField(*table, MakeField<CNRMSSQLFieldInfo>({u"Code", u"varchar", 10}));
      for (const std::u16string& index : t.indexes) AddIndex<CNRMSSQLIndexInfo>(*table, index, {u"Code"}, 0, 0, &MSSQLColumn);
    }
    CNRDB2DatabaseInfo destination;
    return std::unique_ptr<CNRDatabaseInfo>(CNRCoreConvertDatabase::Convert(&source, &destination));
  }
};

TEST_P(IndexNames, UniqueInTheSchemaShortEnoughAndTheSameOnEveryConversion) {
  const NamingCase& c = GetParam();
  std::unique_ptr<CNRDatabaseInfo> converted = Convert(c.tables);
  ASSERT_NE(converted, nullptr);
  std::set<std::u16string> seen;
  for (std::size_t t = 0; t < c.tables.size(); ++t) {
    CNRTableInfo* table = converted->m_Tables[t];
    ASSERT_EQ(table->m_Indexes.size(), c.expected[t].size());
    for (std::size_t i = 0; i < c.expected[t].size(); ++i) {
      CNRIndexInfo* index = table->m_Indexes[i];
      EXPECT_EQ(Utf8(index->GetName()), Utf8(c.expected[t][i]));
      EXPECT_LE(nr::ToUtf8(index->GetName()).size(), 128u);
      EXPECT_TRUE(seen.insert(nr::ToUpper(index->GetName())).second) << Utf8(index->GetName());
      // The source's name stays what the index is matched by.
      EXPECT_EQ(Utf8(index->GetSrcName()), Utf8(c.tables[t].indexes[i]));
    }
  }
  // Converted again: the same names.
  std::unique_ptr<CNRDatabaseInfo> again = Convert(c.tables);
  for (std::size_t t = 0; t < c.tables.size(); ++t)
    for (std::size_t i = 0; i < c.expected[t].size(); ++i)
      EXPECT_EQ(again->m_Tables[t]->m_Indexes[i]->GetName(), converted->m_Tables[t]->m_Indexes[i]->GetName());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IndexNames,
    testing::Values(
        NamingCase{"UniqueNamesStay",
                   {{u"Customers", {u"PK_Customers", u"City"}}, {u"Suppliers", {u"PK_Suppliers", u"Region"}}},
                   {{u"PK_Customers", u"City"}, {u"PK_Suppliers", u"Region"}}},
        NamingCase{"RepeatedNameGetsItsTable",
                   {{u"Suppliers", {u"PostalCode", u"CompanyName"}},
                    {u"Customers", {u"CompanyName", u"PostalCode"}},
                    {u"Employees", {u"PostalCode"}}},
                   {{u"PostalCode", u"CompanyName"},
                    {u"Customers_CompanyName", u"Customers_PostalCode"},
                    {u"Employees_PostalCode"}}},
        NamingCase{"LetterCaseDoesNotMakeANameNew",
                   {{u"A", {u"Ix"}}, {u"B", {u"IX"}}},
                   {{u"Ix"}, {u"B_IX"}}},
        NamingCase{"TakenPrefixedNameGetsANumber",
                   {{u"A", {u"B_IX", u"IX"}}, {u"B", {u"IX"}}, {u"C", {u"B_IX"}}},
                   {{u"B_IX", u"IX"}, {u"B_IX_2"}, {u"C_B_IX"}}},
        NamingCase{"RepeatedInOneTable",
                   {{u"A", {u"IX", u"IX"}}},
                   {{u"IX", u"A_IX"}}},
        NamingCase{"LongNameIsCutToDB2sLength",
                   {{u"T", {kLong}}, {u"U", {kLong}}},
                   {{u"T_" + Cut(kLong, 126)}, {u"U_" + Cut(kLong, 126)}}},
        NamingCase{"CutNameThatRepeatsGetsANumber",
                   {{kLong, {u"A"}}, {kLong + u"2", {u"A"}}, {kLong + u"3", {u"A"}}},
                   {{u"A"}, {Cut(kLong, 128)}, {Cut(kLong, 126) + u"_2"}}},
        NamingCase{"CutCountsBytesAndKeepsCharactersWhole",
                   {{u"A", {kLongWide}}, {kLongWide, {kLongWide}}, {u"B", {kAstral + kLong}}},
                   {{kLongWide}, {Cut(kLongWide + u"_" + kLongWide, 128)}, {u"B_" + kAstral + Cut(kLong, 122)}}}),
    [](const testing::TestParamInfo<NamingCase>& info) { return info.param.name; });

}  // namespace
