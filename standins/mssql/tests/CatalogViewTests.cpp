// The catalog views as the server fills them: INFORMATION_SCHEMA.COLUMNS for tables and
// views, and constraints declared without a name under the names the server makes, read the
// same every time and dropped by them.

#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "platform/text/Text.h"
#include "standins/mssql/store/MsSession.h"
#include "standins/mssql/tests/DatabaseTest.h"

namespace nr::mssql {
namespace {

using CatalogViews = test::DatabaseTest;

// One table with a column for each of many types, and a view over it, pin down which metadata
// columns are filled and which stay NULL. Rows joins the 16 selected values with "|", so a shifted
// or missing value changes the line.
TEST_F(CatalogViews, ColumnsOfTablesAndViewsAsTheServerListsThem) {
  // The defaults are written with different parentheses on purpose: 'x' reads back as ('x'), (0)
  // as ((0)), ((1)) unchanged and getdate() as (getdate()). A number ends up in two pairs, the
  // others in one.
  s.Run(u"CREATE TABLE kinds (id int IDENTITY(1,1) NOT NULL PRIMARY KEY, code char(5) NOT NULL DEFAULT 'x',"
        u" name nvarchar(40) NULL, note nvarchar(max) NULL, memo text NULL, bytes varbinary(16) NULL,"
        u" price decimal(9,2) NULL DEFAULT (0), cash money NULL, ratio float NULL, small real NULL, flag bit NOT NULL DEFAULT ((1)),"
        u" at datetime NULL DEFAULT getdate(), day date NULL, stamp datetime2(3) NULL, tick time NULL, guid uniqueidentifier NULL,"
        u" tiny tinyint NULL, big bigint NULL)\n"
        u"CREATE VIEW named AS SELECT id, name + code AS label FROM kinds");
  // Character length counts characters and octet length counts bytes, so nvarchar(40) gives 40 and
  // 80 while char(5) gives 5 and 5. A (max) type gives -1 for both, and text gives 2147483647.
  // Precision is in decimal digits with radix 10, but in bits with radix 2 for float (53) and real
  // (24).
  EXPECT_EQ(Rows(u"SELECT TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, COLUMN_NAME, ORDINAL_POSITION, COLUMN_DEFAULT, IS_NULLABLE,"
                 u" DATA_TYPE, CHARACTER_MAXIMUM_LENGTH, CHARACTER_OCTET_LENGTH, NUMERIC_PRECISION, NUMERIC_PRECISION_RADIX,"
                 u" NUMERIC_SCALE, DATETIME_PRECISION, CHARACTER_SET_NAME, COLLATION_NAME"
                 u" FROM INFORMATION_SCHEMA.COLUMNS ORDER BY TABLE_NAME, ORDINAL_POSITION"),
            (std::vector<std::string>{
                "D|dbo|kinds|id|1|NULL|NO|int|NULL|NULL|10|10|0|NULL|NULL|NULL",
                "D|dbo|kinds|code|2|('x')|NO|char|5|5|NULL|NULL|NULL|NULL|iso_1|SQL_Latin1_General_CP1_CI_AS",
                "D|dbo|kinds|name|3|NULL|YES|nvarchar|40|80|NULL|NULL|NULL|NULL|UNICODE|SQL_Latin1_General_CP1_CI_AS",
                "D|dbo|kinds|note|4|NULL|YES|nvarchar|-1|-1|NULL|NULL|NULL|NULL|UNICODE|SQL_Latin1_General_CP1_CI_AS",
                "D|dbo|kinds|memo|5|NULL|YES|text|2147483647|2147483647|NULL|NULL|NULL|NULL|iso_1|SQL_Latin1_General_CP1_CI_AS",
                "D|dbo|kinds|bytes|6|NULL|YES|varbinary|16|16|NULL|NULL|NULL|NULL|NULL|NULL",
                "D|dbo|kinds|price|7|((0))|YES|decimal|NULL|NULL|9|10|2|NULL|NULL|NULL",
                "D|dbo|kinds|cash|8|NULL|YES|money|NULL|NULL|19|10|4|NULL|NULL|NULL",
                "D|dbo|kinds|ratio|9|NULL|YES|float|NULL|NULL|53|2|NULL|NULL|NULL|NULL",
                "D|dbo|kinds|small|10|NULL|YES|real|NULL|NULL|24|2|NULL|NULL|NULL|NULL",
                "D|dbo|kinds|flag|11|((1))|NO|bit|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL",
                "D|dbo|kinds|at|12|(getdate())|YES|datetime|NULL|NULL|NULL|NULL|NULL|3|NULL|NULL",
                "D|dbo|kinds|day|13|NULL|YES|date|NULL|NULL|NULL|NULL|NULL|0|NULL|NULL",
                "D|dbo|kinds|stamp|14|NULL|YES|datetime2|NULL|NULL|NULL|NULL|NULL|3|NULL|NULL",
                "D|dbo|kinds|tick|15|NULL|YES|time|NULL|NULL|NULL|NULL|NULL|7|NULL|NULL",
                "D|dbo|kinds|guid|16|NULL|YES|uniqueidentifier|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL",
                "D|dbo|kinds|tiny|17|NULL|YES|tinyint|NULL|NULL|3|10|0|NULL|NULL|NULL",
                "D|dbo|kinds|big|18|NULL|YES|bigint|NULL|NULL|19|10|0|NULL|NULL|NULL",
                "D|dbo|named|id|1|NULL|NO|int|NULL|NULL|10|10|0|NULL|NULL|NULL",
                "D|dbo|named|label|2|NULL|YES|nvarchar|-1|-1|NULL|NULL|NULL|NULL|UNICODE|SQL_Latin1_General_CP1_CI_AS",
            }));
}

// Follows the made names through their life: their form, their stability between reads, their use
// in an error message and finally their use in DROP CONSTRAINT.
TEST_F(CatalogViews, UnnamedConstraintsGetTheServersNamesOnceAndDropByThem) {
  // Declares nine constraints without names: two primary keys, one unique, two foreign keys, two
  // checks and two defaults. They come from columns, from the table level and from ALTER TABLE, so
  // each of these routes has to make a name.
  s.Run(u"CREATE TABLE Customers (Id int NOT NULL PRIMARY KEY, Code char(3) NOT NULL UNIQUE)\n"
        u"CREATE TABLE OrderLines (Id int NOT NULL, CustomerId int NULL REFERENCES Customers (Id),"
        u" Quantity int NOT NULL DEFAULT 1 CHECK (Quantity > 0), PRIMARY KEY (Id), CHECK (Id < 1000000))\n"
        u"ALTER TABLE OrderLines ADD Placed datetime NULL DEFAULT getdate()\n"
        u"ALTER TABLE OrderLines ADD FOREIGN KEY (Id) REFERENCES Customers (Id)");
  // Leaving out tables and views leaves just the constraints. The fixed order lets two reads be
  // compared line by line.
  const std::u16string kQuery = u"SELECT o.name, o.type FROM sys.objects o WHERE o.type NOT IN ('U', 'V') ORDER BY o.type, o.name";
  const auto names = Rows(kQuery);
  // A multiset also makes the comparison independent of the query's order, in which the two check
  // names may change places depending on their numbers.
  std::multiset<std::string> forms;  // the number differs from load to load; the form does not
  // The closing bar ties the digits to the end of the name, so the pattern for 8 digits cannot
  // match part of a 16-digit number. A primary key of Customers thus becomes
  // "PK__Customer__<16>|PK".
  for (const auto& row : names)
    forms.insert(std::regex_replace(std::regex_replace(row, std::regex("__[0-9A-F]{16}\\|"), "__<16>|"),
                                    std::regex("__[0-9A-F]{8}\\|"), "__<8>|"));
  // Key names keep 8 characters of the table and 16 digits; the other kinds keep 9 characters and
  // 8 digits. A column part is cut to 5, so Quantity gives "Quant", and the check declared at
  // table level has no column part.
  EXPECT_EQ(forms, (std::multiset<std::string>{"PK__Customer__<16>|PK", "UQ__Customer__<16>|UQ", "PK__OrderLin__<16>|PK",
                                                "FK__OrderLine__Custo__<8>|F", "FK__OrderLine__Id__<8>|F",
                                                "CK__OrderLine__Quant__<8>|C", "CK__OrderLine__<8>|C",
                                                "DF__OrderLine__Quant__<8>|D", "DF__OrderLine__Place__<8>|D"}))
      << ::testing::PrintToString(names);
  // Read again, every name is the same; each number is its own.
  EXPECT_EQ(Rows(kQuery), names);
  std::set<std::string> numbers;
  for (const auto& row : names) numbers.insert(row.substr(row.rfind("__") + 2));
  EXPECT_EQ(numbers.size(), names.size());
  // Two primary keys and one unique constraint; the same three must also appear as indexes.
  EXPECT_EQ(Rows(u"SELECT COUNT(*) FROM sys.key_constraints"), std::vector<std::string>{"3"});
  EXPECT_EQ(Rows(u"SELECT COUNT(*) FROM sys.indexes WHERE is_primary_key = 1 OR is_unique_constraint = 1"),
            std::vector<std::string>{"3"});
  // The made names are the ones errors give, and DROP CONSTRAINT takes each of them.
  std::string check;
  // The prefix with "Quant" picks the check on Quantity and passes over the table-level one.
  // Cutting at the bar removes the type and leaves the bare name.
  for (const auto& row : names)
    if (row.rfind("CK__OrderLine__Quant__", 0) == 0) check = row.substr(0, row.find('|'));
  // The first insert supplies customer 1, which satisfies both foreign keys of the second row.
  // Quantity 0 is then the one broken rule, so the error must name this check.
  EXPECT_NE(ErrorOf(u"INSERT INTO Customers VALUES (1, 'A')\nINSERT INTO OrderLines (Id, CustomerId, Quantity) VALUES (1, 1, 0)")
                .find("CHECK constraint \"" + check + "\""),
            std::string::npos);
  for (const auto& row : names) {
    const std::u16string name = nr::FromUtf8(row.substr(0, row.find('|')));
    // The table is worked out from the name. "Customer__" occurs in the key names of Customers but
    // not in "FK__OrderLine__Custo__", so that foreign key is rightly dropped from OrderLines.
    const std::u16string table = row.find("Customer__") != std::string::npos ? u"Customers" : u"OrderLines";
    if (table == u"Customers" && row.find("|PK") != std::string::npos) continue;  // still referenced
    EXPECT_EQ(ErrorOf(u"ALTER TABLE " + table + u" DROP CONSTRAINT " + BracketName(name)), "") << nr::ToUtf8(name);
  }
  // What remains is the primary key of Customers, which the loop skipped.
  EXPECT_EQ(Rows(kQuery).size(), 1u);
  // Customer 99 does not exist and Quantity is 0, so this row would have broken a foreign key and
  // a check before the drops. It goes through Run and not ErrorOf, so an error would be thrown and
  // fail the test.
  s.Run(u"INSERT INTO OrderLines (Id, CustomerId, Quantity) VALUES (1, 99, 0)");
}

}  // namespace
}  // namespace nr::mssql
