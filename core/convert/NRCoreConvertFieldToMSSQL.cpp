// Field conversion from DB2 to MS SQL Server.

#include <algorithm>
#include <cstdint>
#include <memory>

#include "core/convert/NRCoreConvert.h"
#include "core/convert/NRCoreConvertFieldRules.h"
#include "platform/text/Text.h"
#include "engines/mssql/model/NRMSSQLModel.h"

namespace {

enum class LengthRule {
  Needed,  // the source length where the DB2 type needs one, else 0
  Max,     // a DB2 type without a declared length whose values exceed any fixed MS SQL length
  Source,  // the source length: the DB2 description does not count it as needed, MS SQL does
};

struct TypeRow {
  const char16_t* source;
  const char16_t* target;
  LengthRule length = LengthRule::Needed;
};

constexpr std::int32_t kMaxLength = -1;  // (max)
constexpr std::int32_t kMaxFixedVarchar = 8000;  // longer VARCHARs are VARCHAR(MAX)
constexpr std::int32_t kDB2DefaultTimestampDigits = 6;
constexpr std::int32_t kMaxDatetime2Digits = 7;

// Compared in this order with the upper-cased source type; the first equal row wins. The
// graphic (double-byte) types land on the non-Unicode types, and character large objects on
// IMAGE: what the copy engine writes into them is the source's bytes.
constexpr TypeRow kTypeRows[] = {
    {u"CHARACTER", u"CHAR"},
    {u"VARCHAR", u"VARCHAR"},
    {u"CLOB", u"IMAGE"},
    {u"CHARACTER LARGE OBJECT", u"TEXT"},
    {u"GRAPHIC", u"CHAR"},
    {u"LONG VARGRAPHIC", u"VARCHAR", LengthRule::Max},
    {u"LONG VARCHAR", u"VARCHAR", LengthRule::Max},
    {u"VARGRAPHIC", u"VARCHAR"},
    {u"DBCLOB", u"IMAGE"},
    {u"BINARY", u"BINARY", LengthRule::Source},
    {u"VARBINARY", u"VARBINARY", LengthRule::Source},
    {u"BLOB", u"IMAGE"},
    {u"BINARY LARGE OBJECT", u"IMAGE"},
    {u"SMALLINT", u"INT"},
    {u"INTEGER", u"BIGINT"},
    {u"INT", u"INT"},
    {u"BIGINT", u"BIGINT"},
    {u"DECIMAL", u"DECIMAL"},
    {u"NUMERIC", u"DECIMAL"},
    {u"DECFLOAT", u"FLOAT"},
    {u"DOUBLE PRECISION", u"FLOAT"},
    {u"REAL", u"REAL"},
    {u"DOUBLE", u"FLOAT"},
    {u"DATE", u"DATETIME"},
    {u"TIME", u"TIME"},
    // DATETIME keeps only 3.33 ms: DATETIME2 keeps the digits of the TIMESTAMP (scale below).
    {u"TIMESTAMP", u"DATETIME2"},
    {u"XML", u"XML"},
};

}  // namespace

CNRFieldInfo* CNRCoreConvertField::ConvertDB2ToMSSQL(CNRFieldInfo* field) {
  const std::u16string type = nr::ToUpper(field->GetSQLType());
  const auto row = std::find_if(std::begin(kTypeRows), std::end(kTypeRows),
                                [&](const TypeRow& r) { return type == r.source; });
  const bool known = row != std::end(kTypeRows);
  const std::u16string newType = known ? row->target : type;
  std::int32_t length = field->NeedLength() ? field->GetSQLLength() : 0;
  // MS SQL Server rejects these types with a length of 0, and the table would not be made.
  if (known && row->length == LengthRule::Max) length = kMaxLength;
  if (known && row->length == LengthRule::Source && field->GetSQLLength() > 0) length = field->GetSQLLength();
  // The server refuses a VARCHAR above 8000 characters; (MAX) holds every DB2 length.
  if (newType == u"VARCHAR" && length > kMaxFixedVarchar) length = kMaxLength;
  std::int32_t scale = field->GetSQLScale();
  if (type == u"TIMESTAMP")  // fractional digits: DB2's default 6 when none is given, at most 7
    scale = std::min(scale > 0 ? scale : kDB2DefaultTimestampDigits, kMaxDatetime2Digits);
  auto result = std::make_unique<CNRMSSQLFieldInfo>();
  nr_convert::FillConvertedField(result.get(), field, newType, length, scale);
  return result.release();
}
