// The writing side of the DB2 recordset: edits, deletes and the prepared INSERTs.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>

#include "engines/db2/NRDB2Exception.h"
#include "engines/db2/live/NRDB2DatabaseConnection.h"
#include "engines/db2/live/NRDB2Recordset.h"
#include "engines/db2/live/NRDB2Table.h"
#include "engines/db2/live/NRDB2Values.h"
#include "engines/db2/model/NRDB2FieldInfo.h"
#include "engines/db2/NRDB2Sql.h"
#include "model/NRBinaryText.h"
#include "model/NRFieldInfo.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"

using nrdb2::LinkCall;
using nrdb2::LinkParameter;
using nrdb2::LinkValue;

namespace {

std::u16string TextOf(const CNRVariant& value) {
  const char16_t* text = value.GetWideString();
  return text ? std::u16string(text) : std::u16string();
}

std::vector<std::uint8_t> BytesOf(const CNRVariant& value) {
  std::uint32_t length = 0;
  const std::uint8_t* data = value.GetRawData(length);
  return data ? std::vector<std::uint8_t>(data, data + length) : std::vector<std::uint8_t>();
}

// The clock time of a date-time with a zone offset ("... +02:00", "...Z"), as a cast to a
// type without zone keeps it; other texts as they are.
std::u16string ClockTime(std::u16string text) {
  while (!text.empty() && text.back() == u' ') text.pop_back();
  auto digit = [&](std::size_t i) { return text[i] >= u'0' && text[i] <= u'9'; };
  const std::size_t n = text.size();
  if (n >= 7 && (text[n - 6] == u'+' || text[n - 6] == u'-') && digit(n - 5) && digit(n - 4) && text[n - 3] == u':' &&
      digit(n - 2) && digit(n - 1) && (text[n - 7] == u' ' || digit(n - 7)))
    text.resize(n - 6);
  else if (n >= 2 && text[n - 1] == u'Z' && digit(n - 2))
    text.resize(n - 1);
  while (!text.empty() && text.back() == u' ') text.pop_back();
  return text;
}

// A failure while inserting: the code is the provider's error number when it has one.
CNRDB2Exception InsertError(const nrdb2::LinkError& error) {
  const auto result = static_cast<std::uint32_t>(error.result);
  const unsigned code = result >= 0x80040200u && result <= 0x8004FFFFu ? result - 0x80040200u : 0;
  return CNRDB2Exception(error.description, code);
}

bool IsSpecialRegister(const CNRVariant& value) {
  const char16_t* text = value.GetWideString();
  if (!text) return false;
  const std::u16string name = nr::ToUpper(nr::Trim(text));
  for (const char16_t* special : {u"CURRENT DATE", u"CURRENT TIME", u"CURRENT TIMESTAMP", u"CURRENT_DATE",
                                  u"CURRENT_TIME", u"CURRENT_TIMESTAMP"})
    if (name == special) return true;
  return false;
}

}  // namespace

int CNRDB2Recordset::Edit() {
  for (std::size_t i = 0; i < m_RowBuffer.size(); ++i) {
    CNRVariant* value = GetFieldValue(static_cast<int>(i));
    m_RowBuffer[i] = value ? *value : CNRVariant();
  }
  m_nMode = kEdit;
  return 1;
}

CNRDB2Recordset::ColumnPlan CNRDB2Recordset::PlanOf(CNRField* field) {
  ColumnPlan plan;
  if (!field) return plan;
  plan.present = true;
  nrdb2::LinkParameter probe;
  plan.parameterType = SetParameterType(probe, field);
  CNRFieldInfo* info = field->GetFieldInfo();
  plan.selected = info && info->GetSelected();
  plan.dataType = info ? info->GetDataType() : dtNone;
  plan.numberDescription = plan.dataType == dtNumber;
  plan.autoIncrement = field->GetAutoIncrement() != 0;
  plan.nullable = field->GetNullable() != 0;
  plan.isTime = nr::EqualsNoCase(field->GetSQLType(), u"TIME");
  plan.length = field->GetSQLLength();
  plan.scale = field->GetSQLScale();
  if (CNRVariant* value = field->GetDefault()) plan.defaultValue = *value;
  plan.serverDefault = !plan.defaultValue.IsNULL() && IsSpecialRegister(plan.defaultValue);
  return plan;
}

const std::vector<CNRDB2Recordset::ColumnPlan>& CNRDB2Recordset::Columns() {
  if (m_Columns.empty() && m_pTable) {
    m_Columns.reserve(static_cast<std::size_t>(m_nFieldCount));
    for (int i = 0; i < m_nFieldCount; ++i) m_Columns.push_back(PlanOf(m_pTable->GetField(i)));
  }
  return m_Columns;
}

int CNRDB2Recordset::AddNew() {
  const auto& columns = Columns();
  for (std::size_t i = 0; i < m_RowBuffer.size(); ++i)
    m_RowBuffer[i] = i < columns.size() ? columns[i].defaultValue : CNRVariant();
  m_nMode = kAddNew;
  return 1;
}

int CNRDB2Recordset::AddBulk(CNRVariant* row) {
  const auto& columns = Columns();
  static const CNRVariant none;  // assigned, so that a refilled row keeps its values' allocations
  for (int i = 0; row && i < m_nFieldCount; ++i)
    row[i] = static_cast<std::size_t>(i) < columns.size() ? columns[static_cast<std::size_t>(i)].defaultValue : none;
  m_nMode = kBulk;
  return 1;
}

int CNRDB2Recordset::SetFieldValue(int position, CNRVariant* value) {
  if (m_RowBuffer.empty() || !value || position < 0 || position >= static_cast<int>(m_RowBuffer.size())) return 0;
  // A bulk row is sent from the caller's own row array (the copy puts each value there too);
  // the one-row buffer is not read again before AddNew or Edit refill it, so it is left alone.
  if (m_nMode == kBulk) return 1;
  m_RowBuffer[static_cast<std::size_t>(position)] = *value;
  return 1;
}

int CNRDB2Recordset::DeleteRecord() {
  m_nMode = kDelete;
  return Update(1);
}

int CNRDB2Recordset::Update(int) {
  switch (m_nMode) {
    case kEdit: return UpdateEdit();
    case kAddNew: UpdateAddNewParam(); return 1;
    case kDelete: return UpdateDelete();
    case kBulk: UpdateAddBulkParam(); return 1;
    default: throw CNRDB2Exception(u"Can`t update recordset. Unknown current recordset mode.", 0);
  }
}

LinkValue CNRDB2Recordset::ConvertVariants(CNRVariant& value) {
  if (value.IsNULL() || value.GetType() == dtNone) return LinkValue::Null();
  switch (value.GetType()) {
    // An empty value stays an empty byte array: left without a value it would be written as NULL.
    case dtBinary: return LinkValue::Bytes(BytesOf(value));
    case dtText: return LinkValue::Text(TextOf(value));  // an empty text stays empty, never a blank
    case dtNumber:
    case dtBoolean: return LinkValue::Decimal(nrdb2::DecimalText(TextOf(value)));
    case dtDateTime: return LinkValue::Date(ClockTime(TextOf(value)));
    default: throw CNRDB2Exception(u"Unknown value type.", 0);
  }
}

int CNRDB2Recordset::UpdateEdit() {
  m_nMode = kNone;
  if (!m_pRows) throw CNRDB2Exception(u"Connection is not established.", 0);
  try {
    for (std::size_t i = 0; i < m_RowBuffer.size(); ++i)
      m_pRows->SetValue(static_cast<int>(i), ConvertVariants(m_RowBuffer[i]));
    m_pRows->Update();
  } catch (const nrdb2::LinkError& error) {
    try {
      m_pRows->CancelUpdate();
    } catch (...) {
    }
    throw CNRDB2Exception(error.description, 0);
  }
  return 1;
}

int CNRDB2Recordset::UpdateDelete() {
  if (!m_pTable || !m_pRows) return 0;
  m_nMode = kNone;
  LinkCall([&] { m_pRows->DeleteCurrent(); });
  return 1;
}

int CNRDB2Recordset::SetParameterType(LinkParameter& parameter, CNRField* field) {
  static const std::pair<std::u16string_view, int> kTypes[] = {
      {u"BIT", nrdb2::lpBoolean},       {u"TINYINT", nrdb2::lpTinyInt},     {u"SMALLINT", nrdb2::lpSmallInt},
      {u"INT", nrdb2::lpInteger},       {u"INTEGER", nrdb2::lpInteger},     {u"BIGINT", nrdb2::lpBigInt},
      {u"NUMERIC", nrdb2::lpNumeric},   {u"DECIMAL", nrdb2::lpDecimal},     {u"FLOAT", nrdb2::lpDouble},
      {u"REAL", nrdb2::lpDouble},       {u"DOUBLE", nrdb2::lpDouble},       {u"DECFLOAT", nrdb2::lpDecimal},
      {u"DATE", nrdb2::lpVarChar},      {u"TIME", nrdb2::lpDBTime},         {u"TIMESTAMP", nrdb2::lpVarChar},
      {u"CHAR", nrdb2::lpChar},         {u"VARCHAR", nrdb2::lpVarChar},     {u"CHARACTER", nrdb2::lpChar},
      {u"GRAPHIC", nrdb2::lpWChar},     {u"VARGRAPHIC", nrdb2::lpVarWChar}, {u"LONG VARCHAR", nrdb2::lpLongVarChar},
      {u"LONG VARGRAPHIC", nrdb2::lpLongVarWChar}, {u"CLOB", nrdb2::lpLongVarWChar},
      {u"DATALINK", nrdb2::lpVarChar},  {u"DBCLOB", nrdb2::lpLongVarChar},  {u"BLOB", nrdb2::lpLongVarBinary},
      {u"XML", nrdb2::lpLongVarChar},   {u"UNIQUEIDENTIFIER", nrdb2::lpChar},
      // Bytes in character columns, and DB2's own binary strings.
      {kCharForBitData, nrdb2::lpBinary}, {kVarcharForBitData, nrdb2::lpVarBinary}, {u"BINARY", nrdb2::lpBinary},
      {u"VARBINARY", nrdb2::lpVarBinary},
  };
  parameter.type = nrdb2::lpEmpty;
  const std::u16string type = field ? field->GetSQLType() : std::u16string();
  for (const auto& [name, ado] : kTypes)
    if (nr::EqualsNoCase(type, name)) parameter.type = ado;
  return parameter.type;
}

LinkParameter CNRDB2Recordset::CreateParametr(CNRVariant& value, CNRField* field) { return Bind(value, PlanOf(field)); }

LinkParameter CNRDB2Recordset::Bind(CNRVariant& value, const ColumnPlan& column) {
  LinkParameter parameter;
  Bind(value, column, parameter);
  return parameter;
}

void CNRDB2Recordset::Bind(CNRVariant& value, const ColumnPlan& column, LinkParameter& parameter) {
  const int type = column.parameterType;
  parameter.type = type;
  parameter.size = 10;
  parameter.precision = 0;
  parameter.scale = 0;
  parameter.chunk = false;
  LinkValue& out = parameter.value;
  // Refilled: the text and the bytes keep their allocation, every other field starts anew.
  auto byteOf = [](std::int32_t n) { return static_cast<std::uint8_t>(n); };
  if (value.IsNULL()) {
    if (column.numberDescription && type != nrdb2::lpInteger) {
      parameter.scale = byteOf(column.scale);
      parameter.precision = byteOf(column.length);
    }
    // Documented: a null for a NOT NULL column is sent as 0 (as an empty value for a BLOB). A
    // null for a nullable BLOB stays a null: an empty value would differ from its source.
    const bool bytes = type == nrdb2::lpLongVarBinary || type == nrdb2::lpBinary || type == nrdb2::lpVarBinary;
    if (column.nullable) {
      out.Refill(LinkValue::Kind::Null);
    } else if (bytes) {
      out.Refill(LinkValue::Kind::Text);
    } else {
      out.Refill(LinkValue::Kind::Int);
    }
    return;
  }
  const std::u16string_view text = value.GetWideText();
  const DataTypes kind = value.GetType();
  // Binary data is empty by its length: read as text it ends at its first zero byte.
  const bool empty = kind == dtBinary ? value.GetLength() == 0 : text.empty();
  if (empty && (kind == dtText || kind == dtBinary)) {
    out.Refill(LinkValue::Kind::Text);
    return;
  }
  switch (kind) {
    case dtBinary: {
      out.Refill(LinkValue::Kind::Bytes);
      std::uint32_t length = 0;
      const std::uint8_t* data = value.GetRawData(length);
      if (data) out.bytes.assign(data, data + length);
      parameter.size = static_cast<std::int32_t>(out.bytes.size());
      parameter.chunk = true;
      break;
    }
    case dtText:
    case dtDateTime: {
      out.Refill(LinkValue::Kind::Text);
      out.text.assign(text);
      if (column.dataType == dtDateTime) out.text = ClockTime(std::move(out.text));  // moved through, not copied
      if (column.isTime) out.text.resize(std::min(out.text.size(), out.text.find(u'.')));
      parameter.size = std::max<std::int32_t>(parameter.size, static_cast<std::int32_t>(out.text.size()));
      break;
    }
    case dtNumber: {
      // A value outside the column's range fails as the variant conversion does, never wrapped.
      auto integer = [&](std::u16string_view number, std::int64_t low, std::int64_t high) -> std::int64_t {
        std::optional<std::int64_t> n = nr::ParseInt(number);
        if (!n) {
          const auto d = nr::ParseDouble(number);
          if (!d) throw CNRDB2Exception(nr::Format(u"Value %s is not a number.", text), 0);
          if (std::isfinite(*d) && *d > -9223372036854775808.0 && *d < 9223372036854775808.0) n = std::llround(*d);
        }
        if (!n || *n < low || *n > high) throw CNRDB2Exception(nr::Format(u"Value %s is out of range.", text), 0);
        return *n;
      };
      const bool comma = text.find(u',') != std::u16string_view::npos;
      std::u16string decimal;
      if (comma) decimal = nrdb2::DecimalText(std::u16string(text));
      const std::u16string_view number = comma ? std::u16string_view(decimal) : text;
      if (type == nrdb2::lpInteger) {
        parameter.size = 4;
        out.Refill(LinkValue::Kind::Int);
        out.integer = integer(number, INT32_MIN, INT32_MAX);
      } else if (type == nrdb2::lpBigInt) {
        parameter.size = 8;
        out.Refill(LinkValue::Kind::Int);
        out.integer = integer(number, INT64_MIN, INT64_MAX);
      } else if (type == nrdb2::lpDecimal || type == nrdb2::lpNumeric) {
        // Exact decimal text: a double would lose digits beyond its precision.
        parameter.size = byteOf(column.length);
        parameter.scale = byteOf(column.scale);
        parameter.precision = byteOf(column.length);
        out.Refill(LinkValue::Kind::Decimal);
        out.text.assign(number);
      } else {
        parameter.size = 20;
        parameter.scale = byteOf(column.scale);
        parameter.precision = byteOf(column.length);
        out.Refill(LinkValue::Kind::Double);
        out.real = value.GetDouble();
      }
      break;
    }
    case dtBoolean:
      parameter.size = 1;
      out.Refill(LinkValue::Kind::Bool);
      out.boolean = text != u"0" && text != u"";
      break;
    default:
      throw CNRDB2Exception(u"Unknown value type.", 0);
  }
}

std::vector<std::size_t> CNRDB2Recordset::RowColumns(const CNRVariant* row) {
  std::vector<std::size_t> columns;
  RowColumns(row, columns);
  return columns;
}

void CNRDB2Recordset::RowColumns(const CNRVariant* row, std::vector<std::size_t>& columns) {
  columns.clear();
  const auto& plans = Columns();
  for (std::size_t i = 0; i < static_cast<std::size_t>(std::max(m_nFieldCount, 0)) && i < plans.size(); ++i) {
    const ColumnPlan& column = plans[i];
    if (!column.present || !column.selected) continue;
    if (column.autoIncrement && row[i].IsNULL()) continue;  // DB2 generates the values of an identity column left out
    // A default the server computes, copied in by AddNew and never replaced: the server writes it.
    if (column.serverDefault && row[i].GetWideString() &&
        std::u16string_view(row[i].GetWideString()) == column.defaultValue.GetWideString())
      continue;
    columns.push_back(i);
  }
}

// Builds the statement for `rows` rows (0: the one-row form) over the given columns.
void CNRDB2Recordset::PrepareInsert(PreparedInsert& insert, std::vector<std::size_t> columnList, int rows) {
  insert.Release();
  std::u16string columns, markers;
  for (std::size_t i : columnList) {
    if (!columns.empty()) columns += u",", markers += u",";
    columns += nrdb2::QuoteName(m_pTable->GetFieldName(static_cast<int>(i)));
    markers += u"?";
  }
  insert.columns = std::move(columnList);
  std::u16string sql;
  if (rows == 0) {
    sql = nr::Format(u"INSERT INTO %s (%s) VALUES (%s)", m_pTable->GetDB2TableName(), columns, markers);
  } else {
    std::u16string values;
    for (int k = 0; k < rows; ++k) values += (k ? u" ), ( " : u"") + markers;
    sql = nr::Format(u"INSERT INTO %s (%s) VALUES ( %s )", m_pTable->GetDB2TableName(), columns, values);
  }
  insert.command = m_pConnection->GetDB2()->NewCommand();
  insert.command->Prepare(sql);
  insert.rows = rows;
}

void CNRDB2Recordset::UpdateAddNewParam() {
  if (!m_pTable || !m_pConnection) throw CNRDB2Exception(u"Connection is not established.", 0);
  try {
    // Each row writes the columns it sets: a row that differs from the prepared one prepares anew.
    std::vector<std::size_t> columns = RowColumns(m_RowBuffer.data());
    if (!m_RowInsert.prepared || columns != m_RowInsert.columns) PrepareInsert(m_RowInsert, std::move(columns), 0);
    const auto& plans = Columns();
    std::vector<LinkParameter> parameters;
    parameters.reserve(m_RowInsert.columns.size());
    for (std::size_t i : m_RowInsert.columns) {
      NRTakeValueClass(m_RowBuffer[i], plans[i].dataType);
      parameters.push_back(Bind(m_RowBuffer[i], plans[i]));
    }
    m_RowInsert.command->Bind(parameters);
    m_RowInsert.command->Execute();
    m_RowInsert.prepared = true;
    NoteIdentityValues(m_RowInsert.columns);
  } catch (const nrdb2::LinkError& error) {
    m_RowInsert.Release();
    throw InsertError(error);
  }
}

void CNRDB2Recordset::UpdateAddBulkParam() {
  if (!m_pTable || !m_pConnection) throw CNRDB2Exception(u"Connection is not established.", 0);
  // Larger bulks go in statements of at most 100 rows; an empty bulk sends nothing.
  for (std::size_t start = 0; start < m_BulkRows.size(); start += kMaxBulkRows) {
    const int count = static_cast<int>(std::min<std::size_t>(kMaxBulkRows, m_BulkRows.size() - start));
    InsertBulk(m_BulkRows.data() + start, count);
  }
}

void CNRDB2Recordset::InsertBulk(const CNRVariant* const* rows, int count) {
  try {
    // One statement for the bulk: a column any of its rows writes.
    std::vector<bool> used(Columns().size(), false);
    std::vector<std::size_t>& written = m_RowColumns;
    for (int k = 0; k < count; ++k) {
      RowColumns(rows[k], written);
      for (std::size_t j : written) used[j] = true;
    }
    std::vector<std::size_t> columns;
    for (std::size_t j = 0; j < used.size(); ++j)
      if (used[j]) columns.push_back(j);
    if (!m_BulkInsert.prepared || m_BulkInsert.rows != count || columns != m_BulkInsert.columns)
      PrepareInsert(m_BulkInsert, std::move(columns), count);
    const auto& plans = Columns();
    std::vector<LinkParameter>& parameters = m_BulkParameters;
    parameters.resize(static_cast<std::size_t>(count) * m_BulkInsert.columns.size());
    std::size_t at = 0;
    for (int k = 0; k < count; ++k) {
      for (std::size_t j : m_BulkInsert.columns) {
        CNRVariant& value = const_cast<CNRVariant*>(rows[k])[j];
        NRTakeValueClass(value, plans[j].dataType);
        Bind(value, plans[j], parameters[at++]);
      }
    }
    m_BulkInsert.command->Bind(parameters);
    m_BulkInsert.prepared = true;
    m_BulkInsert.command->Execute();
    NoteIdentityValues(m_BulkInsert.columns);
  } catch (const nrdb2::LinkError& error) {
    m_BulkInsert.Release();
    throw InsertError(error);
  } catch (const CNRDB2Exception&) {
    m_BulkInsert.Release();
    throw;
  }
}

void CNRDB2Recordset::NoteIdentityValues(const std::vector<std::size_t>& columns) {
  if (m_IdentityWritten.connection || !m_pTable || !m_pConnection) return;
  const auto& plans = Columns();
  for (std::size_t i : columns)
    if (i < plans.size() && plans[i].autoIncrement) {
      m_IdentityWritten = {m_pConnection, m_pTable->GetDB2TableName(),
                           nrdb2::QuoteName(m_pTable->GetFieldName(static_cast<int>(i))), plans[i].parameterType,
                           plans[i].length};
      return;
    }
}

namespace {
// The largest value an identity column of the type holds.
std::int64_t IdentityLimit(int parameterType, std::int32_t length) {
  switch (parameterType) {
    case nrdb2::lpSmallInt: return INT16_MAX;
    case nrdb2::lpInteger: return INT32_MAX;
    case nrdb2::lpDecimal:
    case nrdb2::lpNumeric:
      if (length > 0 && length < 19) {
        std::int64_t limit = 1;
        for (std::int32_t digit = 0; digit < length; ++digit) limit *= 10;
        return limit - 1;
      }
      return INT64_MAX;
    default: return INT64_MAX;
  }
}
}  // namespace

void CNRDB2Recordset::RestartIdentity() noexcept {
  const IdentityWritten written = std::exchange(m_IdentityWritten, IdentityWritten());
  if (!written.connection) return;
  try {
    std::u16string largest;
    auto rows = written.connection->Execute(nr::Format(u"SELECT MAX(%s) FROM %s", written.column, written.table));
    LinkCall([&] {
      if (!rows->IsEOF()) largest = ValueText(rows->Value(0));
      rows->Close();
    });
    const std::optional<std::int64_t> high = nr::ParseInt(nr::Trim(largest));
    // At the type's largest value no value is left for DB2 to number a row with.
    if (!high || *high >= IdentityLimit(written.parameterType, written.length)) return;
    written.connection
        ->Execute(nr::Format(u"ALTER TABLE %s ALTER COLUMN %s RESTART WITH %s", written.table, written.column,
                             nr::ToText(*high + 1)))
        .reset();
  } catch (...) {
    // Leaving the table, nothing is left to report to; the rows written stand.
  }
}

void CNRDB2Recordset::RefreshRecordset() {
  m_Columns.clear();  // a cached recordset may be reused after the description changed
  if (m_BulkInsert.prepared) m_BulkInsert.Release();
}
