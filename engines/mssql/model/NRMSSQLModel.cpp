/*
 * Turns the descriptions of fields, indexes and filters into Transact-SQL text and compares them
 * with each other. A field splits its declared type into base type, length and scale in
 * SetSQLType; the type string, the data type and the comparison all work from those parts. A
 * filter joins the texts of its items, and each item picks its operator and writes its value
 * either as a checked bare number or through MsSqlLiteral. Filter input that cannot be written is
 * refused with a CNRMSSQLException.
 */
#include "engines/mssql/model/NRMSSQLModel.h"

#include "engines/mssql/live/NRMSSQLEngine.h"
#include "model/NRBinaryText.h"
#include "model/NRFilterValue.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "standins/mssql/api/MsTokens.h"
#include "standins/mssql/api/MsTypes.h"

using nr::mssql::MsType;
using nr::mssql::ParseMsType;

CNRMSSQLDatabaseInfo::~CNRMSSQLDatabaseInfo() = default;
CNRMSSQLTableInfo::~CNRMSSQLTableInfo() = default;
CNRMSSQLQueryInfo::~CNRMSSQLQueryInfo() = default;
CNRMSSQLFieldInfo::~CNRMSSQLFieldInfo() = default;
CNRMSSQLIndexInfo::~CNRMSSQLIndexInfo() = default;
CNRMSSQLForeignKeyInfo::~CNRMSSQLForeignKeyInfo() = default;

namespace {
// hasLength starts out true whatever the type; GetSQLTypeString clears it for types that are
// declared without a length.
MsType TypeOf(const std::u16string& name, std::int32_t length, std::int32_t scale) {
  MsType t;
  t.name = nr::ToLower(name);
  t.hasLength = true;
  t.length = length;
  t.scale = scale;
  return t;
}
}  // namespace

int CNRMSSQLFieldInfo::HaveLength() {
  // Types with a precision count too, since their precision is kept in the length: decimal(10,2)
  // has length 10 and scale 2.
  return nr::mssql::TakesLength(m_strBaseType) || nr::mssql::TakesPrecision(m_strBaseType);
}
int CNRMSSQLFieldInfo::HaveScale() { return nr::mssql::TakesPrecision(m_strBaseType); }

std::u16string CNRMSSQLFieldInfo::GetSQLTypeString() {
  MsType t = TypeOf(m_strBaseType, m_nSQLLength, m_nSQLScale);
  // A stored length may belong to a type that cannot show it: an int with length 4 must be written
  // as int, not int(4). The three time types are let through because their fractional digits are
  // part of the declaration.
  if (!HaveLength() && m_strBaseType != u"datetime2" && m_strBaseType != u"time" && m_strBaseType != u"datetimeoffset")
    t.hasLength = false;
  // For these types the digits are in the scale, so any stored length is dropped.
  if (m_strBaseType == u"datetime2" || m_strBaseType == u"time" || m_strBaseType == u"datetimeoffset") t.length = 0;
  return t.Declared();
}

DataTypes CNRMSSQLFieldInfo::GetDataType() {
  // The cast goes by number alone, so the classes ValueClassOf returns must keep the same values
  // as DataTypes.
  return static_cast<DataTypes>(nr::mssql::ValueClassOf(TypeOf(m_strBaseType, m_nSQLLength, m_nSQLScale)));
}

void CNRMSSQLFieldInfo::SetSQLType(std::u16string type) {
  // The name stays as given (the type maps offer "VARCHAR(MAX)" as a type of its own); the
  // declaration is read for the base type and, when it carries them, its length and scale.
  m_strSQLType = type;
  // Only a declaration with a parenthesis replaces length and scale. A bare varchar keeps the
  // values set before, so the order of SetSQLType and SetSQLLength does not matter for it, while
  // varchar(20) overwrites an earlier length.
  if (auto parsed = ParseMsType(type); parsed && type.find(u'(') != std::u16string::npos) {
    m_strBaseType = parsed->name;
    m_nSQLLength = parsed->length;
    m_nSQLScale = parsed->scale;
    return;
  }
  m_strBaseType = nr::ToLower(nr::Trim(type));
  // A bare time type has the server's default fractional digits.
  if (m_strBaseType == u"datetime2" || m_strBaseType == u"time" || m_strBaseType == u"datetimeoffset") m_nSQLScale = 7;
}

void CNRMSSQLFieldInfo::SetDefault(std::u16string value, std::u16string text) {
  // The text is converted by the field's data type at this moment, so SetSQLType has to be called
  // before it.
  m_Default.SetWideString(value, GetDataType());
  m_strDefaultText = std::move(text);
}

void CNRMSSQLFieldInfo::SetDefault(CNRVariant* value, std::u16string text) {
  // A null pointer clears the typed value, but the server text is still stored and can be a
  // default by itself.
  if (value) m_Default = *value; else m_Default = CNRVariant();
  m_strDefaultText = std::move(text);
}

bool CNRMSSQLFieldInfo::operator==(CNRObjectInfo& other) {
  auto* o = dynamic_cast<CNRMSSQLFieldInfo*>(&other);
  // Names match regardless of case. Defaults, the source type and the identity's start and step
  // are not compared, so fields that differ only there count as equal.
  return o && nr::EqualsNoCase(GetName(), o->GetName()) && m_strBaseType == o->m_strBaseType &&
         m_nSQLLength == o->m_nSQLLength && m_nSQLScale == o->m_nSQLScale && m_nNullable == o->m_nNullable &&
         m_nIdentity == o->m_nIdentity;
}

bool CNRMSSQLIndexFieldInfo::operator==(CNRIndexFieldInfo& other) {
  auto* o = dynamic_cast<CNRMSSQLIndexFieldInfo*>(&other);
  // A field description of another engine has no order to read here and is taken as ascending.
  int otherOrder = o ? o->m_nOrder : 1;
  return m_nOrder == otherOrder && nr::EqualsNoCase(GetFieldName(), other.GetFieldName());
}

bool CNRMSSQLIndexInfo::operator==(CNRObjectInfo& other) {
  auto* o = dynamic_cast<CNRMSSQLIndexInfo*>(&other);
  // The index names and the clustered flag are left out: two indexes of different names are equal
  // if their keys are.
  if (!o || GetPrimaryKey() != o->GetPrimaryKey() || GetUnique() != o->GetUnique() ||
      m_IndexFields.GetSize() != o->m_IndexFields.GetSize())
    return false;
  // Compared by position, so an index on (a, b) differs from one on (b, a). The size check above
  // keeps the second list from being read past its end.
  for (int i = 0; i < m_IndexFields.GetSize(); ++i)
    if (*m_IndexFields[i] != *o->m_IndexFields[i]) return false;
  return true;
}

std::vector<std::uint8_t> MsBinaryBytes(const CNRVariant& value) { return NRBinaryBytes(value); }

std::u16string MsSqlLiteral(const CNRVariant* value) {
  if (!value || value->IsNULL()) return u"NULL";
  switch (value->GetType()) {
    case dtNumber:
    case dtBoolean: {
      std::u16string text = value->GetWideString();
      // A decimal comma would separate two values in a statement: 1,5 has to go out as 1.5.
      nr::ReplaceAll(text, u",", u".");
      return text.empty() ? u"NULL" : text;
    }
    case dtBinary: {
      static const char16_t* hex = u"0123456789ABCDEF";
      std::u16string out = u"0x";
      for (std::uint8_t b : MsBinaryBytes(*value)) {
        // High half first: byte 0xAF gives 10 and 15, written as AF. No bytes at all give just 0x.
        out += hex[b >> 4];
        out += hex[b & 15];
      }
      return out;
    }
    default: return u"N" + nr::mssql::QuoteString(value->GetWideString());
  }
}

namespace {
// A filter's number or boolean as the statement holds it. The value goes in without quotes, so
// only a plain number may (a bit also takes true and false); anything else is refused.
std::u16string FilterNumberText(const CNRVariant& value) {
  const char16_t* wide = value.GetWideString();
  // A string cannot be built from a null pointer, so null becomes empty text. The untouched text
  // is kept for the error message, which shows 1,5x and not 1.5x.
  const std::u16string given = wide ? wide : u"";
  std::u16string text = given;
  nr::ReplaceAll(text, u",", u".");
  // Only a boolean may be a word: " True " becomes 1, while the same text in a number value is
  // refused below.
  if (value.GetType() == dtBoolean) {
    const std::u16string word = nr::ToLower(nr::Trim(text));
    if (word == u"true") return u"1";
    if (word == u"false") return u"0";
  }
  if (!NRIsPlainNumber(text))
    throw CNRMSSQLException(nr::Format(value.GetType() == dtBoolean ? u"Value %s is not a boolean." : u"Value %s is not a number.",
                                       given),
                            50012);
  return text;
}
}  // namespace

std::u16string CNRMSSQLFilterItemInfo::BuildQuery() const {
  static const char16_t* const kOperators[] = {u" = ", u" <> ", u" < ", u" <= ", u" > ", u" >= "};
  // The condition is used as an index into kOperators, whose entries must stay in the order of
  // FilterConditions, so an unknown one has to be stopped first.
  if (!NRIsFilterCondition(m_nCondition))
    throw CNRMSSQLException(nr::Format(u"Comparison %d of the condition on %s is unknown.", static_cast<int>(m_nCondition),
                                       m_strFieldID),
                            50012);
  const CNRVariant* value = GetValue();
  std::u16string column = nr::mssql::BracketName(m_strFieldID);
  // In SQL a comparison with NULL is never true, so a missing value needs its own form. Equality
  // asks for IS NULL; each other condition becomes IS NOT NULL.
  if (!value || value->IsNULL() || value->GetType() == dtNone)
    return column + (m_nCondition == fcEqual ? u" IS NULL" : u" IS NOT NULL");
  const bool number = value->GetType() == dtNumber || value->GetType() == dtBoolean;
  return column + kOperators[m_nCondition] + (number ? FilterNumberText(*value) : MsSqlLiteral(value));
}

std::u16string CNRMSSQLFilterInfo::BuildQuery() const {
  std::u16string query;
  for (CNRFilterItemInfo* item : m_Items) {
    if (!item) continue;
    // An item's join stands before it, so that of the first item written is not used. No
    // parentheses are added and AND binds tighter than OR: a OR b AND c means a OR (b AND c). An
    // id of at least 2 joined by OR with an empty note gives [id] >= 2 OR [note] IS NULL.
    if (!query.empty()) query += item->GetConditionAdd() == fjAnd ? u" AND " : u" OR ";
    query += item->BuildQuery();
  }
  return query;
}
