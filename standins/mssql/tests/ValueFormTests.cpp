// Values as the server keeps and compares them: one form of a uniqueidentifier whatever its
// spelling, texts equal without their trailing blanks, char(n) padded to n, and every value
// held to its column's declared size or range, whichever way it is written.

#include <gtest/gtest.h>

#include "platform/text/Text.h"
#include "standins/mssql/store/MsSession.h"
#include "standins/mssql/tests/DatabaseTest.h"

namespace nr::mssql {
namespace {

class ValueForms : public test::DatabaseTest {
 protected:
  // The first column of a query; `sqlite` runs it as the store's own statement.
  std::vector<std::u16string> Column(std::u16string_view query, bool sqlite = false) {
    std::vector<std::u16string> out;
    for (const auto& row : (sqlite ? s.Sql(query) : s.Run(query)).rows) out.push_back(row.at(0).IsNull() ? u"NULL" : row[0].AsText());
    return out;
  }
  std::string BoundErrorOf(std::u16string_view sql, const std::vector<MsValue>& values) {
    try {
      s.Sql(sql, values);
    } catch (const MsStoreError& e) {
      return std::to_string(e.Number()) + ": " + nr::ToUtf8(e.Message());
    }
    return {};
  }
};

TEST_F(ValueForms, UniqueidentifiersKeepOneFormAndCompareByValue) {
  s.Run(u"CREATE TABLE g (id uniqueidentifier NOT NULL PRIMARY KEY, other uniqueidentifier NULL)\n"
        u"INSERT INTO g VALUES ('{6f9619ff-8b86-d011-b42d-00c04fc964ff}', 'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11')\n"
        u"INSERT INTO g (id) SELECT '{A0EEBC99-9C0B-4EF8-BB6D-6BB9BD380A11}'\n"
        u"UPDATE g SET other = '{00000000-0000-0000-0000-00000000000a}' WHERE id = 'A0EEBC99-9C0B-4EF8-BB6D-6BB9BD380A11'");
  EXPECT_EQ(Column(u"SELECT id FROM g ORDER BY id"),
            (std::vector<std::u16string>{u"6F9619FF-8B86-D011-B42D-00C04FC964FF", u"A0EEBC99-9C0B-4EF8-BB6D-6BB9BD380A11"}));
  EXPECT_EQ(Column(u"SELECT other FROM g ORDER BY id"),
            (std::vector<std::u16string>{u"A0EEBC99-9C0B-4EF8-BB6D-6BB9BD380A11", u"00000000-0000-0000-0000-00000000000A"}));
  // Found in any spelling, and a second spelling of a key is the same key.
  EXPECT_EQ(Column(u"SELECT COUNT(*) FROM g WHERE id = '{6F9619FF-8b86-d011-b42d-00c04fc964ff}'"),
            std::vector<std::u16string>{u"1"});
  EXPECT_EQ(ErrorOf(u"INSERT INTO g (id) VALUES ('6F9619FF-8B86-D011-B42D-00C04FC964FF')").substr(0, 6), "2627: ");
  // Bound values take the same form.
  s.Sql(u"INSERT INTO dbo.g (id) VALUES (nr_guid(?))", {MsValue::Text(u"{12345678-9abc-def0-1234-56789abcdef0}")});
  EXPECT_EQ(Column(u"SELECT COUNT(*) FROM g WHERE id = '12345678-9ABC-DEF0-1234-56789ABCDEF0'"),
            std::vector<std::u16string>{u"1"});
  for (const char16_t* bad : {u"'6F9619FF-8B86-D011-B42D'", u"'{6F9619FF-8B86-D011-B42D-00C04FC964FF'", u"'xyz'"})
    EXPECT_EQ(ErrorOf(u"INSERT INTO g (id) VALUES (" + std::u16string(bad) + u")"),
              "8169: Conversion failed when converting from a character string to uniqueidentifier.")
        << nr::ToUtf8(bad);
}

TEST_F(ValueForms, TrailingBlanksDoNotCountAndFixedTextsArePadded) {
  s.Run(u"CREATE TABLE p (code varchar(10) NOT NULL PRIMARY KEY, fixed char(5) NULL, wide nchar(3) NULL,"
        u" name nvarchar(10) COLLATE Latin1_General_CI_AS NULL)\n"
        u"INSERT INTO p VALUES ('c ', 'ab', N'x', N'n  ')\n"
        u"INSERT INTO p (code, fixed) SELECT 'd', 'e'\n"
        u"UPDATE p SET wide = N'' WHERE code = 'd   '");
  EXPECT_EQ(ErrorOf(u"INSERT INTO p (code) VALUES ('c')").substr(0, 6), "2627: ");
  EXPECT_EQ(Column(u"SELECT code || '|' FROM dbo.p WHERE code = 'c'", true), std::vector<std::u16string>{u"c |"});
  EXPECT_EQ(Column(u"SELECT COUNT(*) FROM p WHERE name = N'n'"), std::vector<std::u16string>{u"1"});
  EXPECT_EQ(Column(u"SELECT fixed || '|' || wide || '|' FROM dbo.p ORDER BY code", true),
            (std::vector<std::u16string>{u"ab   |x  |", u"e    |   |"}));
  s.Sql(u"INSERT INTO dbo.p (code, fixed) VALUES (?, nr_pad(?, 5))", {MsValue::Text(u"f"), MsValue::Text(u"z")});
  EXPECT_EQ(Column(u"SELECT fixed || '|' FROM dbo.p WHERE code = 'f'", true), std::vector<std::u16string>{u"z    |"});
}

// The server counts characters of the n-types (a character outside the Basic Multilingual
// Plane is two), bytes of the others, and refuses a value beyond its column's size or range.
TEST_F(ValueForms, DeclaredSizesAndRangesAreEnforced) {
  s.Run(u"CREATE TABLE v (n3 nvarchar(3) NULL, v3 varchar(3) NULL, c3 char(3) NULL, nc2 nchar(2) NULL, b2 varbinary(2) NULL,"
        u" fb2 binary(2) NULL, t tinyint NULL, sm smallint NULL, i int NULL, bi bigint NULL, vm nvarchar(max) NULL)");
  const std::string truncated = "8152: String or binary data would be truncated.";
  auto overflow = [](const char* type) {
    return std::string("8115: Arithmetic overflow error converting expression to data type ") + type + ".";
  };
  struct Case {
    const char16_t* column;
    const char16_t* value;
    std::string error;
  } cases[] = {
      {u"n3", u"N'abc'", ""},
      {u"n3", u"N'abcd'", truncated},
      {u"n3", u"N'\u65e5\u672c\u8a9e'", ""},
      {u"n3", u"N'a\U0001F600'", ""},
      {u"n3", u"N'ab\U0001F600'", truncated},
      {u"v3", u"'abc'", ""},
      {u"v3", u"'abc '", truncated},
      {u"c3", u"'abcd'", truncated},
      {u"nc2", u"N'abc'", truncated},
      {u"b2", u"0x0102", ""},
      {u"b2", u"0x010203", truncated},
      {u"fb2", u"0x010203", truncated},
      {u"t", u"255", ""},
      {u"t", u"256", overflow("tinyint")},
      {u"t", u"-1", overflow("tinyint")},
      {u"sm", u"-32768", ""},
      {u"sm", u"32768", overflow("smallint")},
      {u"i", u"2147483647", ""},
      {u"i", u"-2147483648", ""},
      {u"i", u"2147483648", overflow("int")},
      {u"i", u"-2147483649", overflow("int")},
      {u"bi", u"9223372036854775807", ""},
      {u"bi", u"-9223372036854775808", ""},
      {u"bi", u"9223372036854775808", overflow("bigint")},
      {u"vm", u"N'longer than any other column'", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(nr::ToUtf8(std::u16string(c.column) + u" = " + c.value));
    EXPECT_EQ(ErrorOf(u"INSERT INTO v (" + std::u16string(c.column) + u") VALUES (" + c.value + u")"), c.error);
    s.Run(u"DELETE FROM v");
    EXPECT_EQ(ErrorOf(u"INSERT INTO v (i) VALUES (1)\nUPDATE v SET " + std::u16string(c.column) + u" = " + c.value), c.error);
    s.Run(u"DELETE FROM v");
  }
  // Bound values, as the engine writes them, meet the same refusal.
  EXPECT_EQ(BoundErrorOf(u"INSERT INTO dbo.v (n3) VALUES (?)", {MsValue::Text(std::u16string(1000000, u'x'))}), truncated);
  EXPECT_EQ(BoundErrorOf(u"INSERT INTO dbo.v (b2) VALUES (?)", {MsValue::Blob({1, 2, 3})}), truncated);
  EXPECT_EQ(BoundErrorOf(u"INSERT INTO dbo.v (i) VALUES (?)", {MsValue::Int(std::int64_t{1} << 40)}), overflow("int"));
  EXPECT_EQ(Column(u"SELECT COUNT(*) FROM v"), std::vector<std::u16string>{u"0"});
}

}  // namespace
}  // namespace nr::mssql
