// MS SQL Server columns as DB2 receives them.

#include <gtest/gtest.h>

#include <memory>

#include "core/convert/NRCoreConvert.h"
#include "core/convert/tests/ConvertTestSupport.h"

using namespace convert_test;

namespace {

// Checks how one MS SQL Server column, built in memory by MakeField, comes out of
// CNRCoreConvertField::Convert when the target is dbDB2. A list of rows drives the mapping of
// type, length and scale, and separate tests follow the ID, names, identity flag, default and case
// mode. Nullability is tested with a column that stands in a table, because the outcome depends on
// that table's indexes. Convert returns a plain pointer that the caller must free, so the tests
// put it straight into a unique_ptr.
struct TypeCase {
  const char16_t* sourceType;
  std::int32_t sourceLength;
  std::int32_t sourceScale;
  const char16_t* db2Type;
  std::int32_t db2Length;
  std::int32_t db2Scale;
};

// GoogleTest finds this overload by the argument's namespace and uses it to show the failing row.
// The rows have no names of their own, so the text gives the source side, such as nvarchar(-1,0),
// instead of raw bytes and pointer values.
void PrintTo(const TypeCase& c, std::ostream* out) {
  *out << Utf8(c.sourceType) << "(" << c.sourceLength << "," << c.sourceScale << ")";
}

class FieldToDB2Types : public testing::TestWithParam<TypeCase> {};

TEST_P(FieldToDB2Types, TypeLengthAndScale) {
  const TypeCase& c = GetParam();
  auto source = MakeField<CNRMSSQLFieldInfo>({u"col", c.sourceType, c.sourceLength, c.sourceScale});
  std::unique_ptr<CNRFieldInfo> converted(CNRCoreConvertField::Convert(source.get(), dbDB2));
  ASSERT_NE(nullptr, converted);
  // The ASSERT above stops on a null result before it is dereferenced. This one pins the class as
  // well, since dynamic_cast gives null when the field is not a DB2 field.
  ASSERT_NE(nullptr, dynamic_cast<CNRDB2FieldInfo*>(converted.get()));
  // Letter case counts in this comparison, so the rows also fix that the DB2 type names come out
  // in capitals, however the source type is written.
  EXPECT_EQ(Utf8(c.db2Type), Utf8(converted->GetSQLType()));
  EXPECT_EQ(c.db2Length, converted->GetSQLLength());
  EXPECT_EQ(c.db2Scale, converted->GetSQLScale());
}

// Each row gives type, length and scale before and after. INT and iNt find the row of int, so
// matching ignores case. A source length of -1 is the (MAX) form and changes the type: varbinary
// 16 stays a bounded column, varbinary -1 becomes a BLOB. Some lengths are replaced outright, as
// text 16 by 2147483647 and uniqueidentifier 16 by 38. For numeric 38,10 the precision is cut to
// 31 and the scale stays 10, while decimal 38,38 has both cut to 31.
INSTANTIATE_TEST_SUITE_P(
    EveryRow, FieldToDB2Types,
    testing::Values(
        TypeCase{u"tinyint", 3, 0, u"SMALLINT", 3, 0},
        TypeCase{u"bit", 0, 0, u"SMALLINT", 1, 0},
        TypeCase{u"smallint", 5, 0, u"SMALLINT", 5, 0},
        TypeCase{u"mediumint", 7, 0, u"INT", 7, 0},
        TypeCase{u"int", 10, 0, u"BIGINT", 10, 0},
        TypeCase{u"INT", 10, 0, u"BIGINT", 10, 0},
        TypeCase{u"iNt", 4, 0, u"BIGINT", 4, 0},
        TypeCase{u"integer", 10, 0, u"INTEGER", 10, 0},  // no row: passed on upper-cased
        TypeCase{u"bigint", 19, 0, u"BIGINT", 19, 0},
        TypeCase{u"float", 53, 0, u"DOUBLE", 53, 0},
        TypeCase{u"real", 24, 0, u"REAL", 24, 0},
        TypeCase{u"dec", 12, 3, u"DECIMAL", 12, 3},
        TypeCase{u"decimal", 10, 2, u"DECIMAL", 10, 2},
        TypeCase{u"smallmoney", 10, 4, u"DECIMAL", 10, 4},
        TypeCase{u"money", 19, 4, u"DECIMAL", 19, 4},
        TypeCase{u"numeric", 12, 2, u"NUMERIC", 12, 2},
        TypeCase{u"numeric", 31, 5, u"NUMERIC", 31, 5},
        TypeCase{u"numeric", 32, 5, u"NUMERIC", 31, 5},
        TypeCase{u"numeric", 38, 10, u"NUMERIC", 31, 10},
        // DB2 takes at most 31 digits: DECIMAL and DEC are held to it as NUMERIC is.
        TypeCase{u"decimal", 38, 10, u"DECIMAL", 31, 10},
        TypeCase{u"decimal", 32, 0, u"DECIMAL", 31, 0},
        TypeCase{u"dec", 38, 4, u"DECIMAL", 31, 4},
        TypeCase{u"decimal", 38, 38, u"DECIMAL", 31, 31},  // the scale may not pass the precision
        TypeCase{u"date", 0, 0, u"DATE", 0, 0},
        TypeCase{u"datetime", 23, 3, u"TIMESTAMP", 23, 3},
        TypeCase{u"datetimeoffset", 34, 7, u"TIMESTAMP", 34, 7},
        TypeCase{u"datetime2", 27, 7, u"TIMESTAMP", 27, 7},
        TypeCase{u"smalldatetime", 16, 0, u"TIMESTAMP", 16, 0},
        TypeCase{u"timestamp", 8, 0, u"CLOB", 8, 0},  // a row version, not a time
        TypeCase{u"time", 16, 7, u"TIME", 16, 7},
        TypeCase{u"nchar", 10, 0, u"VARGRAPHIC", 10, 0},
        TypeCase{u"char", 8, 0, u"VARCHAR", 8, 0},
        TypeCase{u"nvarchar", 50, 0, u"VARGRAPHIC", 50, 0},
        // Large objects as large as DB2 makes them, so that every value of the source fits:
        // 2 GB, and for Unicode text 1 G two-byte units.
        TypeCase{u"nvarchar", -1, 0, u"DBCLOB", 1073741823, 0},
        TypeCase{u"varchar", 120, 0, u"VARCHAR", 120, 0},
        TypeCase{u"varchar", -1, 0, u"CLOB", 2147483647, 0},
        TypeCase{u"text", 16, 0, u"CLOB", 2147483647, 0},
        TypeCase{u"xml", -1, 0, u"CLOB", 2147483647, 0},
        TypeCase{u"image", 16, 0, u"BLOB", 2147483647, 0},
        TypeCase{u"geometry", -1, 0, u"CLOB", 2147483647, 0},
        TypeCase{u"geography", -1, 0, u"CLOB", 2147483647, 0},
        TypeCase{u"uniqueidentifier", 16, 0, u"VARCHAR", 38, 0},
        TypeCase{u"hierarchyid", 892, 0, u"VARCHAR", 100, 0},
        // Bounded binary columns become DB2 character columns that hold bytes.
        TypeCase{u"binary", 16, 0, u"CHAR FOR BIT DATA", 16, 0},
        TypeCase{u"varbinary", 16, 0, u"VARCHAR FOR BIT DATA", 16, 0},
        TypeCase{u"varbinary", -1, 0, u"BLOB", 2147483647, 0},
        TypeCase{u"sql_variant", 8016, 0, u"BLOB", 8016, 0},
        TypeCase{u"ntext", 16, 0, u"DBCLOB", 1073741823, 0},
        TypeCase{u"sysname", 128, 3, u"SYSNAME", 128, 3}));

// The DB2 setter stores the long synonyms in their short form, even where the chain gave none.
TEST(FieldToDB2, UnknownLongFormArrivesShortened) {
  auto source = MakeField<CNRMSSQLFieldInfo>({u"col", u"character varying", 20});
  std::unique_ptr<CNRFieldInfo> converted(CNRCoreConvertField::Convert(source.get(), dbDB2));
  EXPECT_EQ("VARCHAR", Utf8(converted->GetSQLType()));
  // Shortening the type name must leave the length alone: 20 goes in and 20 comes out.
  EXPECT_EQ(20, converted->GetSQLLength());
}

TEST(FieldToDB2, IdentityNamesAndSourceTypeTravel) {
  // The last two values are nullable 0 and auto-increment 1, which the checks below expect to find
  // again.
  auto source = MakeField<CNRMSSQLFieldInfo>({u"Qty", u"int", 10, 0, 0, 1});
  // Differs from the name Qty on purpose, so that a conversion that filled one name from the other
  // would fail.
  source->SetSrcName(u"Quantity");
  source->SetSrcTypeString(u"int identity");
  std::unique_ptr<CNRFieldInfo> converted(CNRCoreConvertField::Convert(source.get(), dbDB2));
  // Index columns find their field by this ID, so a new one would cut them off from the converted
  // column.
  EXPECT_EQ(source->GetID(), converted->GetID());
  EXPECT_EQ(u"Qty", converted->GetName());
  EXPECT_EQ(u"Quantity", converted->GetSrcName());
  EXPECT_EQ(u"int identity", converted->GetSrcTypeString());
  EXPECT_EQ(1, converted->GetAutoIncrement());
  EXPECT_EQ(0, converted->GetNULLable());
  // The result comes back attached to no table; putting it into one is left to the caller.
  EXPECT_EQ(nullptr, converted->GetTable());
}

TEST(FieldToDB2, DefaultTravelsAndAMissingOneStaysMissing) {
  auto withDefault = MakeField<CNRMSSQLFieldInfo>({u"City", u"nvarchar", 60});
  // The apostrophe must arrive single. O'Hare in and O'Hare out shows that the conversion carries
  // the plain value and does no quoting for SQL.
  withDefault->SetDefault(u"O'Hare", std::u16string());
  std::unique_ptr<CNRFieldInfo> converted(CNRCoreConvertField::Convert(withDefault.get(), dbDB2));
  ASSERT_FALSE(converted->GetDefault()->IsNULL());
  EXPECT_EQ(u"O'Hare", std::u16string(converted->GetDefault()->GetWideString()));

  // No default is set here. The converted field still has a default object to ask, and it must
  // report IsNULL instead of holding an empty text.
  auto without = MakeField<CNRMSSQLFieldInfo>({u"City", u"nvarchar", 60});
  std::unique_ptr<CNRFieldInfo> plain(CNRCoreConvertField::Convert(without.get(), dbDB2));
  EXPECT_TRUE(plain->GetDefault()->IsNULL());
}

TEST(FieldToDB2, NameTakesTheSourceCaseMode) {
  auto source = MakeField<CNRMSSQLFieldInfo>({u"OrderDate", u"date"});
  source->SetCaseMode(1);
  std::unique_ptr<CNRFieldInfo> converted(CNRCoreConvertField::Convert(source.get(), dbDB2));
  EXPECT_EQ(u"ORDERDATE", converted->GetName());
  // The mode is used up by the conversion: it turns OrderDate into ORDERDATE, and the new field
  // itself starts at mode 0.
  EXPECT_EQ(0, converted->GetCaseMode());
}

// Nullability: a column of the selected first primary key becomes NOT NULL, nothing else does.
struct KeyCase {
  const char* what;
  bool hasPrimaryKey;
  bool keySelected;
  // When this is set the test builds two primary keys and does not look at hasPrimaryKey or
  // keySelected.
  bool inSecondKeyOnly;
  int expectedNullable;
};

class PrimaryKeyNullability : public testing::TestWithParam<KeyCase> {};

TEST_P(PrimaryKeyNullability, OfAKeyColumn) {
  const KeyCase& c = GetParam();
  CNRMSSQLTableInfo table;
  // The column starts nullable (the last 1), so a 0 after the conversion can only come from the
  // key rule.
  CNRFieldInfo* id = AddField(table, MakeField<CNRMSSQLFieldInfo>({u"ID", u"int", 10, 0, 1}));
  AddField(table, MakeField<CNRMSSQLFieldInfo>({u"Other", u"int", 10, 0, 1}));
  if (c.inSecondKeyOnly) {
    // PK1 is added first and so is the first primary key. ID is only in PK2, which the rule passes
    // over, and stays nullable.
    AddIndex<CNRMSSQLIndexInfo>(table, u"PK1", {u"Other"}, 1, 1, MSSQLColumn);
    AddIndex<CNRMSSQLIndexInfo>(table, u"PK2", {u"ID"}, 1, 1, MSSQLColumn);
  } else if (c.hasPrimaryKey) {
    // Placed ahead of the primary key, so the rule has to search for a primary index and cannot
    // just take the first one. Of the two numbers, the first is the primary flag and the second
    // the unique flag.
    AddIndex<CNRMSSQLIndexInfo>(table, u"IX", {u"ID"}, 0, 1, MSSQLColumn);  // unique, not primary
    CNRIndexInfo* key = AddIndex<CNRMSSQLIndexInfo>(table, u"PK", {u"ID"}, 1, 1, MSSQLColumn);
    key->SetSelected(c.keySelected ? 1 : 0);
  }
  // Only the field is passed in, so the conversion has to reach the indexes through the table the
  // field belongs to.
  std::unique_ptr<CNRFieldInfo> toDB2(CNRCoreConvertField::Convert(id, dbDB2));
  EXPECT_EQ(c.expectedNullable, toDB2->GetNULLable()) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, PrimaryKeyNullability,
                         testing::Values(KeyCase{"selected primary key", true, true, false, 0},
                                         KeyCase{"unselected primary key", true, false, false, 1},
                                         KeyCase{"no primary key", false, false, false, 1},
                                         KeyCase{"only in a second primary key", false, false, true, 1}));

TEST(FieldToDB2, FieldWithoutTableKeepsItsNullability) {
  // With no table there are no indexes to look through. The conversion must accept that and copy
  // the nullable flag as it stands.
  auto source = MakeField<CNRMSSQLFieldInfo>({u"c", u"int", 10, 0, 1});
  std::unique_ptr<CNRFieldInfo> converted(CNRCoreConvertField::Convert(source.get(), dbDB2));
  EXPECT_EQ(1, converted->GetNULLable());
}

}  // namespace
