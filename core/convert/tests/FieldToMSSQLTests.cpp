// DB2 columns as MS SQL Server receives them.

#include <gtest/gtest.h>

#include <memory>

#include "core/convert/NRCoreConvert.h"
#include "core/convert/tests/ConvertTestSupport.h"
#include "platform/text/Text.h"

using namespace convert_test;

namespace {

// Runs the field conversion the other way, from DB2 columns to MS SQL Server ones. One list of
// rows sets types in the usual way, and a second one covers long type names that the DB2 setter
// would shorten, which StoredTypeDB2Field keeps as written. Both go through ConvertToMSSQL, which
// converts, checks the class and kind of the result and hands it to the test. The last test places
// its columns in a table, so that key membership takes part too.
struct TypeCase {
  const char16_t* db2Type;
  std::int32_t db2Length;
  std::int32_t db2Scale;
  const char16_t* msType;  // as MS SQL Server names it (lower case)
  std::int32_t msLength;
  std::int32_t msScale;
};

// Shown by GoogleTest when a row fails, for example TIMESTAMP(0,12), which tells apart the rows
// that share a type.
void PrintTo(const TypeCase& c, std::ostream* out) {
  *out << Utf8(c.db2Type) << "(" << c.db2Length << "," << c.db2Scale << ")";
}

// The caller keeps the source and becomes owner of the new field. The checks are EXPECT because
// GoogleTest's ASSERT macros work only in functions that return void.
std::unique_ptr<CNRFieldInfo> ConvertToMSSQL(CNRFieldInfo& source) {
  std::unique_ptr<CNRFieldInfo> converted(CNRCoreConvertField::Convert(&source, dbMSSQL));
  EXPECT_NE(nullptr, dynamic_cast<CNRMSSQLFieldInfo*>(converted.get()));
  EXPECT_EQ(dbMSSQL, converted->GetDBType());
  return converted;
}

class FieldToMSSQLTypes : public testing::TestWithParam<TypeCase> {};

TEST_P(FieldToMSSQLTypes, TypeLengthAndScale) {
  const TypeCase& c = GetParam();
  auto source = MakeField<CNRDB2FieldInfo>({u"COL", c.db2Type, c.db2Length, c.db2Scale});
  auto converted = ConvertToMSSQL(*source);
  EXPECT_EQ(Utf8(c.msType), Utf8(converted->GetSQLType()));
  EXPECT_EQ(c.msLength, converted->GetSQLLength());
  EXPECT_EQ(c.msScale, converted->GetSQLScale());
}

// The 8000 limit applies to rows that end as VARCHAR: 8000 stays, 8001 becomes -1, while a CLOB of
// 1048576 keeps its length on IMAGE. A TIMESTAMP scale of 3 is kept and 12 is cut to 7, but 0
// comes out as 6, DB2's default, so zero counts as not given. INTEGER and INT are separate rows
// with different results, BIGINT and INT. BOOLEAN loses its length of 5 and keeps its scale of 1.
INSTANTIATE_TEST_SUITE_P(
    EveryRow, FieldToMSSQLTypes,
    testing::Values(
        TypeCase{u"CHARACTER", 10, 0, u"CHAR", 10, 0},
        TypeCase{u"VARCHAR", 40, 0, u"VARCHAR", 40, 0},
        TypeCase{u"VARCHAR", 0, 0, u"VARCHAR", 0, 0},
        TypeCase{u"varchar", 40, 0, u"VARCHAR", 40, 0},
        // Kept: character large objects land on IMAGE, graphic types on non-Unicode types.
        TypeCase{u"CLOB", 1048576, 0, u"IMAGE", 1048576, 0},
        TypeCase{u"GRAPHIC", 12, 0, u"CHAR", 12, 0},
        TypeCase{u"VARGRAPHIC", 50, 0, u"VARCHAR", 50, 0},
        // Longer than the server's 8000: the (MAX) form, which the server takes.
        TypeCase{u"VARCHAR", 8000, 0, u"VARCHAR", 8000, 0},
        TypeCase{u"VARCHAR", 8001, 0, u"VARCHAR", -1, 0},
        TypeCase{u"VARGRAPHIC", 16336, 0, u"VARCHAR", -1, 0},
        TypeCase{u"DBCLOB", 4096, 0, u"IMAGE", 4096, 0},
        // Without a declared length these would give DDL that MS SQL Server rejects.
        TypeCase{u"LONG VARGRAPHIC", 16350, 0, u"VARCHAR", -1, 0},
        TypeCase{u"LONG VARCHAR", 32700, 0, u"VARCHAR", -1, 0},
        TypeCase{u"BINARY", 16, 0, u"BINARY", 16, 0},
        TypeCase{u"VARBINARY", 200, 0, u"VARBINARY", 200, 0},
        TypeCase{u"BLOB", 2048, 0, u"IMAGE", 2048, 0},
        TypeCase{u"SMALLINT", 0, 0, u"INT", 0, 0},
        TypeCase{u"INTEGER", 0, 0, u"BIGINT", 0, 0},
        TypeCase{u"INT", 0, 0, u"INT", 0, 0},
        TypeCase{u"BIGINT", 0, 0, u"BIGINT", 0, 0},
        TypeCase{u"DECIMAL", 10, 2, u"DECIMAL", 10, 2},
        TypeCase{u"NUMERIC", 12, 2, u"DECIMAL", 12, 2},
        TypeCase{u"DECFLOAT", 34, 0, u"FLOAT", 34, 0},
        TypeCase{u"REAL", 0, 0, u"REAL", 0, 0},
        TypeCase{u"DOUBLE", 0, 0, u"FLOAT", 0, 0},
        TypeCase{u"DOUBLE PRECISION", 0, 0, u"FLOAT", 0, 0},  // stored as DOUBLE
        TypeCase{u"DATE", 0, 0, u"DATETIME", 0, 0},
        TypeCase{u"TIME", 0, 0, u"TIME", 0, 0},
        // DATETIME2 keeps the TIMESTAMP's fractional digits, up to the server's 7.
        TypeCase{u"TIMESTAMP", 0, 6, u"DATETIME2", 0, 6},
        TypeCase{u"TIMESTAMP", 0, 0, u"DATETIME2", 0, 6},
        TypeCase{u"TIMESTAMP", 0, 3, u"DATETIME2", 0, 3},
        TypeCase{u"TIMESTAMP", 0, 12, u"DATETIME2", 0, 7},
        TypeCase{u"XML", 0, 0, u"XML", 0, 0},
        TypeCase{u"BOOLEAN", 5, 1, u"BOOLEAN", 0, 1}));  // no row: passed on, length not needed

// The long forms of CLOB, BLOB and DOUBLE match only a type stored in that form.
struct LongFormCase {
  // Reaches the conversion in exactly this form, without the setter's shortening.
  const char16_t* storedType;
  const char16_t* msType;
};

class FieldToMSSQLLongForms : public testing::TestWithParam<LongFormCase> {};

TEST_P(FieldToMSSQLLongForms, MatchTheirOwnRow) {
  StoredTypeDB2Field source;
  // Starts as a plain VARCHAR(30). If the stored type set on the next line were not what the
  // conversion reads, the result would be VARCHAR and the row would fail.
  Fill(source, {u"COL", u"VARCHAR", 30});
  source.storedType = GetParam().storedType;
  auto converted = ConvertToMSSQL(source);
  EXPECT_EQ(Utf8(GetParam().msType), Utf8(converted->GetSQLType()));
}

// The last row repeats the first in mixed case, which shows that the long names are matched
// without regard to case.
INSTANTIATE_TEST_SUITE_P(Rows, FieldToMSSQLLongForms,
                         testing::Values(LongFormCase{u"CHARACTER LARGE OBJECT", u"TEXT"},
                                         LongFormCase{u"BINARY LARGE OBJECT", u"IMAGE"},
                                         LongFormCase{u"DOUBLE PRECISION", u"FLOAT"},
                                         LongFormCase{u"Character Large Object", u"TEXT"}));

TEST(FieldToMSSQL, CharacterLargeObjectSetTheUsualWayBecomesImage) {
  // The setter turns the long name into CLOB, so the row of CLOB applies and gives IMAGE, where
  // the same name left unshortened gives TEXT in the rows above.
  auto source = MakeField<CNRDB2FieldInfo>({u"COL", u"CHARACTER LARGE OBJECT", 100});
  EXPECT_EQ(u"IMAGE", ConvertToMSSQL(*source)->GetSQLType());
}

TEST(FieldToMSSQL, SelectedPrimaryKeyColumnBecomesNotNullAndTheRestTravels) {
  CNRDB2TableInfo table;
  // The trailing values are nullable 1 and auto-increment 1. The key column is made nullable so
  // that the 0 below proves the key rule at work.
  CNRFieldInfo* id = AddField(table, MakeField<CNRDB2FieldInfo>({u"ID", u"INTEGER", 0, 0, 1, 1}));
  CNRFieldInfo* note = AddField(table, MakeField<CNRDB2FieldInfo>({u"NOTE", u"VARCHAR", 20, 0, 1}));
  note->SetDefault(u"none", std::u16string());
  AddIndex<CNRDB2IndexInfo>(table, u"PK", {u"ID"}, 1, 1, DB2Column);

  auto convertedId = ConvertToMSSQL(*id);
  // Nothing in this test has selected PK so far, so an index counts as selected from the start.
  EXPECT_EQ(0, convertedId->GetNULLable());
  EXPECT_EQ(1, convertedId->GetAutoIncrement());
  EXPECT_EQ(id->GetID(), convertedId->GetID());
  EXPECT_EQ(u"ID", convertedId->GetName());

  auto convertedNote = ConvertToMSSQL(*note);
  EXPECT_EQ(1, convertedNote->GetNULLable());
  EXPECT_EQ(0, convertedNote->GetAutoIncrement());
  ASSERT_FALSE(convertedNote->GetDefault()->IsNULL());
  EXPECT_EQ(u"none", std::u16string(convertedNote->GetDefault()->GetWideString()));

  // The same source column is converted a second time. The 1 shows that the selection is read at
  // each call, and that the first conversion left the source column nullable.
  table.m_Indexes[0]->SetSelected(0);
  EXPECT_EQ(1, ConvertToMSSQL(*id)->GetNULLable());
}

}  // namespace
