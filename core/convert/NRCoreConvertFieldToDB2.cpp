// Field conversion from the MS SQL Server family to DB2.

#include <algorithm>
#include <cstdint>
#include <memory>

#include "core/convert/NRCoreConvert.h"
#include "core/convert/NRCoreConvertFieldRules.h"
#include "engines/db2/model/NRDB2FieldInfo.h"
#include "platform/text/Text.h"

namespace {

enum class LengthRule {
  Source,     // the source length
  Fixed,      // the row's own length
  DB2Digits,  // the source length, at most DB2's 31 decimal digits
};

struct TypeRow {
  const char16_t* source;
  const char16_t* target;
  const char16_t* targetWhenMax;  // the type of a (max) column (negative length); null: target
  LengthRule length;
  std::int32_t fixedLength;
  std::int32_t lengthWhenMax = 0;  // the length of that type
};

constexpr std::int32_t kDB2MaxDigits = 31;
// Large objects are as large as DB2 makes them (2 GB; a DBCLOB counts two-byte units): the
// MS SQL Server types they come from hold up to 2 GB, and DB2's default of 1 MB would refuse
// any larger value.
constexpr std::int32_t kLargestLob = 2147483647;
constexpr std::int32_t kLargestDbclob = 1073741823;

// Compared in this order with the upper-cased source type; the first equal row wins.
constexpr TypeRow kTypeRows[] = {
    {u"TINYINT", u"SMALLINT", nullptr, LengthRule::Source, 0},
    {u"BIT", u"SMALLINT", nullptr, LengthRule::Fixed, 1},
    {u"SMALLINT", u"SMALLINT", nullptr, LengthRule::Source, 0},
    {u"MEDIUMINT", u"INT", nullptr, LengthRule::Source, 0},
    // INT widens: its values all fit, and an identity keeps room to grow.
    {u"INT", u"BIGINT", nullptr, LengthRule::Source, 0},
    {u"BIGINT", u"BIGINT", nullptr, LengthRule::Source, 0},
    {u"FLOAT", u"DOUBLE", nullptr, LengthRule::Source, 0},
    {u"REAL", u"REAL", nullptr, LengthRule::Source, 0},
    {u"DEC", u"DECIMAL", nullptr, LengthRule::DB2Digits, 0},
    {u"DECIMAL", u"DECIMAL", nullptr, LengthRule::DB2Digits, 0},
    {u"SMALLMONEY", u"DECIMAL", nullptr, LengthRule::Source, 0},
    {u"MONEY", u"DECIMAL", nullptr, LengthRule::Source, 0},
    {u"NUMERIC", u"NUMERIC", nullptr, LengthRule::DB2Digits, 0},
    {u"DATE", u"DATE", nullptr, LengthRule::Source, 0},
    {u"DATETIME", u"TIMESTAMP", nullptr, LengthRule::Source, 0},
    {u"DATETIMEOFFSET", u"TIMESTAMP", nullptr, LengthRule::Source, 0},
    {u"DATETIME2", u"TIMESTAMP", nullptr, LengthRule::Source, 0},
    {u"SMALLDATETIME", u"TIMESTAMP", nullptr, LengthRule::Source, 0},
    // An MS SQL TIMESTAMP is a row version, not a point in time.
    {u"TIMESTAMP", u"CLOB", nullptr, LengthRule::Source, 0},
    {u"TIME", u"TIME", nullptr, LengthRule::Source, 0},
    {u"NCHAR", u"VARGRAPHIC", nullptr, LengthRule::Source, 0},
    {u"CHAR", u"VARCHAR", nullptr, LengthRule::Source, 0},
    {u"NVARCHAR", u"VARGRAPHIC", u"DBCLOB", LengthRule::Source, 0, kLargestDbclob},
    {u"VARCHAR", u"VARCHAR", u"CLOB", LengthRule::Source, 0, kLargestLob},
    {u"TEXT", u"CLOB", nullptr, LengthRule::Fixed, kLargestLob},
    {u"XML", u"CLOB", nullptr, LengthRule::Fixed, kLargestLob},
    {u"IMAGE", u"BLOB", nullptr, LengthRule::Fixed, kLargestLob},
    {u"GEOMETRY", u"CLOB", nullptr, LengthRule::Fixed, kLargestLob},
    {u"GEOGRAPHY", u"CLOB", nullptr, LengthRule::Fixed, kLargestLob},
    {u"UNIQUEIDENTIFIER", u"VARCHAR", nullptr, LengthRule::Fixed, 38},
    {u"HIERARCHYID", u"VARCHAR", nullptr, LengthRule::Fixed, 100},
    // Binary columns of a bounded length travel as character columns that hold bytes: as text
    // the bytes would not survive.
    {u"BINARY", kCharForBitData, nullptr, LengthRule::Source, 0},
    {u"VARBINARY", kVarcharForBitData, u"BLOB", LengthRule::Source, 0, kLargestLob},
    {u"SQL_VARIANT", u"BLOB", nullptr, LengthRule::Source, 0},
    // Unicode large objects as DBCLOB: its length counts the UTF-16 units that NTEXT and
    // NVARCHAR(MAX) count, while a CLOB of UTF-8 could take up to three bytes for each.
    {u"NTEXT", u"DBCLOB", nullptr, LengthRule::Fixed, kLargestDbclob},
};

}  // namespace

CNRFieldInfo* CNRCoreConvertField::ConvertMSSQLToDB2(CNRFieldInfo* field) {
  const std::u16string type = nr::ToUpper(field->GetSQLType());
  std::u16string newType = type;
  std::int32_t length = field->GetSQLLength();
  std::int32_t scale = field->GetSQLScale();

  const auto row = std::find_if(std::begin(kTypeRows), std::end(kTypeRows),
                                [&](const TypeRow& r) { return type == r.source; });
  if (row != std::end(kTypeRows)) {
    const bool max = row->targetWhenMax && length < 0;
    newType = max ? row->targetWhenMax : row->target;
    if (max) {
      length = row->lengthWhenMax;
    } else if (row->length == LengthRule::Fixed) {
      length = row->fixedLength;
    } else if (row->length == LengthRule::DB2Digits && length > kDB2MaxDigits) {
      // DB2 rejects a precision above 31 and a scale above the precision.
      length = kDB2MaxDigits;
      scale = std::min(scale, kDB2MaxDigits);
    }
  }
  auto result = std::make_unique<CNRDB2FieldInfo>();
  nr_convert::FillConvertedField(result.get(), field, newType, length, scale);
  return result.release();
}
