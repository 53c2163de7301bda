// Field conversion from DB2 to MS SQL Server.

#include <algorithm>
#include <cstdint>
#include <memory>

#include "core/convert/NRCoreConvert.h"
#include "core/convert/NRCoreConvertFieldRules.h"
#include "platform/text/Text.h"
#include "standins/mssql/model/NRMSSQLModel.h"

namespace {

struct TypeRow {
  const char16_t* source;
  const char16_t* target;
};

// Compared in this order with the upper-cased source type; the first equal row wins. The
// graphic (double-byte) types land on the non-Unicode types, and character large objects on
// IMAGE: what the copy engine writes into them is the source's bytes.
constexpr TypeRow kTypeRows[] = {
    {u"CHARACTER", u"CHAR"},
    {u"VARCHAR", u"VARCHAR"},
    {u"CLOB", u"IMAGE"},
    {u"CHARACTER LARGE OBJECT", u"TEXT"},
    {u"GRAPHIC", u"CHAR"},
    {u"LONG VARGRAPHIC", u"VARCHAR"},
    {u"LONG VARCHAR", u"VARCHAR"},
    {u"VARGRAPHIC", u"VARCHAR"},
    {u"DBCLOB", u"IMAGE"},
    {u"BINARY", u"BINARY"},
    {u"VARBINARY", u"VARBINARY"},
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
    {u"TIMESTAMP", u"DATETIME"},
    {u"XML", u"XML"},
};

}  // namespace

CNRFieldInfo* CNRCoreConvertField::ConvertDB2ToMSSQL(CNRFieldInfo* field) {
  const std::u16string type = nr::ToUpper(field->GetSQLType());
  const auto row = std::find_if(std::begin(kTypeRows), std::end(kTypeRows),
                                [&](const TypeRow& r) { return type == r.source; });
  const std::u16string newType = row != std::end(kTypeRows) ? row->target : type;
  const std::int32_t length = field->NeedLength() ? field->GetSQLLength() : 0;
  const int nullable = nr_convert::IsInSelectedPrimaryKey(field) ? 0 : field->GetNULLable();

  auto result = std::make_unique<CNRMSSQLFieldInfo>();
  result->SetAutoIncrement(field->GetAutoIncrement());
  result->SetName(field->GetName());
  result->SetID(field->GetID());
  result->SetSrcName(field->GetSrcName());
  result->SetSrcTypeString(field->GetSrcTypeString());
  result->SetSQLType(newType);
  result->SetSQLLength(length);
  result->SetSQLScale(field->GetSQLScale());
  result->SetNULLable(nullable);
  result->SetDefault(field->GetDefault(), std::u16string());
  return result.release();
}
