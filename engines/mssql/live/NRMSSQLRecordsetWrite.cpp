#include <charconv>
#include <string_view>
#include <utility>

#include "model/NRBinaryText.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "engines/mssql/live/NRMSSQLEngine.h"
#include "engines/mssql/live/NRMSSQLRecordset.h"
#include "engines/mssql/live/NRMSSQLTable.h"
#include "standins/mssql/api/MsServer.h"

using nr::mssql::BracketName;
using nr::mssql::MsValue;
using nr::mssql::QuoteName;

namespace {
// SQLite allows this many bound values in one statement.
constexpr std::size_t kMaxParams = 30000;

MsValue StoreValue(const CNRVariant* value, const nr::mssql::MsType& type);

// A value's literal in a change text as its column stores it: a text in a binary column as the
// binary form of the text.
std::u16string ColumnLiteral(const CNRVariant& value, const nr::mssql::MsType& type) {
  if (value.IsNULL() || value.GetType() == dtBinary || nr::mssql::ValueClassOf(type) != nr::mssql::MsValueClass::Binary)
    return MsSqlLiteral(&value);
  CNRVariant binary = value;
  NRTakeValueClass(binary, dtBinary);
  return MsSqlLiteral(&binary);
}
}  // namespace

// Writes run with the history triggers silenced when the recordset flag is 1.
template <typename F>
auto CNRMSSQLRecordset::Write(F&& f) -> decltype(f()) {
  nr::mssql::MsConnection& s = Table().Connection().Session();
  struct Recording {
    nr::mssql::MsConnection& s;
    ~Recording() { s.SetHistoryRecording(true); }
  } restore{s};
  s.SetHistoryRecording(GetRecordsetFlag() != 1);
  try {
    return f();
  } catch (const nr::mssql::MsStoreError& e) {
    throw CNRMSSQLException(e);
  }
}

int CNRMSSQLRecordset::AddNew() {
  Table();
  m_nMode = kAddNew;
  m_Pending.assign(static_cast<std::size_t>(GetFieldCount()), CNRVariant());
  m_Touched.assign(m_Pending.size(), false);
  return 1;
}

int CNRMSSQLRecordset::AddBulk(CNRVariant* row) {
  Table();
  const auto fields = static_cast<std::size_t>(GetFieldCount());
  static const CNRVariant none;  // assigned, so that a refilled row keeps its values' allocations
  if (m_nMode != kBulk || m_BulkColumns.size() != fields) m_BulkColumns.assign(fields, false);
  m_nMode = kBulk;
  m_Touched.assign(fields, false);
  m_pBulkRow = row;
  if (row) {
    // The caller's row is the pending row (the caller copies each value it sets into it, and
    // the send reads it); columns not given a value take the server's default.
    for (std::size_t k = 0; k < fields; ++k) row[k] = none;
    m_Pending.clear();
  } else if (m_Pending.size() != fields) {
    m_Pending.assign(fields, CNRVariant());
  } else {
    for (CNRVariant& value : m_Pending) value = none;  // the last bulk row's values go
  }
  m_LastChange = {};
  return 1;
}

int CNRMSSQLRecordset::Edit() {
  if (m_nPosition >= m_Rows.size()) throw CNRMSSQLException(u"No current row.", 50031);
  m_nMode = kEdit;
  m_Pending = m_Rows[m_nPosition];
  m_Touched.assign(m_Pending.size(), false);
  return 1;
}

std::u16string CNRMSSQLRecordset::KeyCondition(const Row& row, bool sqlite, std::vector<MsValue>* params) {
  return RowCondition(row, KeyPositions(), sqlite, params);
}

std::u16string CNRMSSQLRecordset::RowCondition(const Row& row, const std::vector<int>& positions, bool sqlite,
                                               std::vector<MsValue>* params) {
  std::u16string where;
  for (int k : positions) {
    auto p = static_cast<std::size_t>(k);
    CNRMSSQLFieldInfo* f = FieldInfo(k);
    if (!where.empty()) where += u" AND ";
    const CNRVariant& v = row[p];
    std::u16string column = sqlite ? QuoteName(f->GetName()) : BracketName(f->GetName());
    if (v.IsNULL()) {
      where += column + u" IS NULL";
    } else if (sqlite) {
      where += column + u" = ?";
      params->push_back(StoreValue(&v, ColumnType(k)));
    } else {
      where += column + u" = " + ColumnLiteral(v, ColumnType(k));
    }
  }
  return where;
}

CNRMSSQLRecordset::Row CNRMSSQLRecordset::ReadBack(std::int64_t rowid) {
  auto& t = Table();
  std::u16string sql = u"SELECT " + SelectList() + u" FROM " + t.GetQualifiedName() + u" WHERE rowid = " + nr::ToText(rowid);
  auto r = t.Connection().Session().Run(sql);
  Row row;
  if (r.rows.empty()) return row;
  for (std::size_t k = 0; k < r.rows[0].size(); ++k) {
    const MsValue& v = r.rows[0][k];
    DataTypes type = FieldInfo(static_cast<int>(k))->GetDataType();
    if (v.IsNull()) row.emplace_back();
    else if (v.kind == MsValue::Kind::Blob) row.emplace_back(v.BlobData(), static_cast<std::uint32_t>(v.blob.size()), dtBinary);
    else row.emplace_back(v.AsText(), type == dtBinary ? dtText : type);
  }
  return row;
}

void CNRMSSQLRecordset::InsertRows(const std::vector<const CNRVariant*>& rows) {
  auto& t = Table();
  const std::vector<bool>& columns = m_nMode == kBulk ? m_BulkColumns : m_Touched;
  std::u16string names;
  std::vector<int> positions;
  for (std::size_t k = 0; k < columns.size(); ++k)
    if (columns[k]) {
      names += (names.empty() ? u"" : u", ") + QuoteName(FieldInfo(static_cast<int>(k))->GetName());
      positions.push_back(static_cast<int>(k));
    }
  const std::u16string target = QuoteName(t.GetSchema()) + u"." + QuoteName(t.GetTableName());
  nr::mssql::MsConnection& s = t.Connection().Session();
  if (positions.empty()) {
    for (std::size_t r = 0; r < rows.size(); ++r) s.Sql(u"INSERT INTO " + target + u" DEFAULT VALUES");
    return;
  }
  const std::u16string head = u"INSERT INTO " + target + u" (" + names + u") VALUES ";
  const std::size_t perStatement = std::max<std::size_t>(1, kMaxParams / positions.size());
  for (std::size_t first = 0; first < rows.size(); first += perStatement) {
    std::size_t last = std::min(rows.size(), first + perStatement);
    // Sends of equal size repeat one text: prepare it once and rebind it.
    if (!m_pInsert || last - first != m_nInsertRows || head != m_strInsert) {
      std::u16string one = u"(";
      for (std::size_t k = 0; k < positions.size(); ++k) one += k ? u", ?" : u"?";
      one += u")";
      std::u16string sql = head;
      for (std::size_t r = first; r < last; ++r) sql += (r == first ? u"" : u", ") + one;
      m_pInsert.reset();
      m_pInsert = s.PrepareWrite(sql);
      m_strInsert = head;
      m_nInsertRows = last - first;
    }
    nr::mssql::MsRows& insert = *m_pInsert;
    try {
      int index = 0;
      for (std::size_t r = first; r < last; ++r)
        for (int p : positions) BindValue(insert, ++index, rows[r][p], p);
      while (insert.Step()) {
      }
      insert.Reset();
    } catch (...) {
      m_pInsert.reset();  // a failed statement is not kept
      m_strInsert.clear();
      throw;
    }
  }
}

bool CNRMSSQLRecordset::IsIdentity(int position) {
  ColumnType(position);  // fills the columns' descriptions
  return m_Identities.at(static_cast<std::size_t>(position));
}

void CNRMSSQLRecordset::IdentityInsertFor(const std::vector<bool>& columns) {
  auto& t = Table();
  bool identityGiven = false;
  for (std::size_t k = 0; k < columns.size() && !identityGiven; ++k)
    identityGiven = columns[k] && IsIdentity(static_cast<int>(k));
  CNRMSSQLDatabaseConnection& connection = t.Connection();
  const std::u16string self = t.GetQualifiedName();
  if (identityGiven) {
    connection.SetIdentityInsert(self);
    m_pIdentityInsertConnection = &connection;
    m_strIdentityInsertTable = self;
  } else if (connection.IdentityInsertTable() == self) {
    connection.SetIdentityInsert(std::u16string());  // on, the server would ask for a value
  }
}

void CNRMSSQLRecordset::EndIdentityInsert() noexcept {
  // The table object may be gone by now (a recordset outlives the tables it was moved over);
  // the connection outlives its recordsets.
  CNRMSSQLDatabaseConnection* connection = std::exchange(m_pIdentityInsertConnection, nullptr);
  if (!connection) return;
  try {
    if (connection->IdentityInsertTable() == m_strIdentityInsertTable) connection->SetIdentityInsert(std::u16string());
  } catch (...) {
    // The setting ends with the connection; a failure to turn it off earlier changes no row.
  }
}

int CNRMSSQLRecordset::Update(int) {
  auto& t = Table();
  nr::mssql::MsConnection& s = t.Connection().Session();
  switch (m_nMode) {
    case kAddNew:
      IdentityInsertFor(m_Touched);
      Write([&] {
        InsertRows({m_Pending.data()});
        std::int64_t rowid = s.Sql(u"SELECT last_insert_rowid()").rows.at(0).at(0).integer;
        m_LastChange = {Change::kInsert, {}, ReadBack(rowid), m_Touched};
        if (m_LastChange.after.empty()) m_LastChange.after = m_Pending;
        return 0;
      });
      break;
    case kBulk: {
      std::vector<const CNRVariant*> rows(m_BulkRows.begin(), m_BulkRows.end());
      if (rows.empty() && m_pBulkRow) rows.push_back(m_pBulkRow);
      IdentityInsertFor(m_BulkColumns);  // before the send's group of writes begins
      // The savepoint statements are prepared once: a send of 100 rows is short enough for
      // their parsing to show.
      auto run = [&](std::unique_ptr<nr::mssql::MsRows>& statement, std::u16string_view sql) {
        try {
          if (!statement) statement = s.PrepareWrite(sql);
          statement->Step();
          statement->Reset();
        } catch (...) {
          statement.reset();
          throw;
        }
      };
      Write([&] {
        // The send joins the session's group of writes: it commits with the sends after it.
        s.WriteGrouped([&] {
          run(m_pSavepoint, u"SAVEPOINT nr_bulk");
          try {
            InsertRows(rows);
            run(m_pRelease, u"RELEASE nr_bulk");
          } catch (...) {
            s.Script(u"ROLLBACK TO nr_bulk; RELEASE nr_bulk");
            throw;
          }
        });
        return 0;
      });
      m_BulkRows.clear();
      m_BulkColumns.assign(m_BulkColumns.size(), false);
      break;
    }
    case kEdit: {
      Row before = m_Rows.at(m_nPosition);
      std::u16string set;
      std::vector<MsValue> params;
      // The values are read inside the write: one the column cannot hold is refused as the
      // server refuses it.
      Write([&] {
        for (std::size_t k = 0; k < m_Touched.size(); ++k) {
          if (!m_Touched[k]) continue;
          const auto& type = ColumnType(static_cast<int>(k));
          // The server never updates an identity column, not even to its own value: one that
          // keeps its value is left out, a changed one is sent and refused.
          if (IsIdentity(static_cast<int>(k))) {
            const MsValue now = StoreValue(&m_Pending[k], type), was = StoreValue(&before[k], type);
            if (now.kind == was.kind && now.AsText() == was.AsText()) {
              m_Touched[k] = false;
              continue;
            }
          }
          set += (set.empty() ? u"" : u", ") + QuoteName(FieldInfo(static_cast<int>(k))->GetName()) + u" = ?";
          params.push_back(StoreValue(&m_Pending[k], type));
        }
        if (set.empty()) return 0;
        const std::u16string where = KeyCondition(before, true, &params);
        s.Sql(u"UPDATE " + QuoteName(t.GetSchema()) + u"." + QuoteName(t.GetTableName()) + u" SET " + set + u" WHERE " + where,
              params);
        return 0;
      });
      m_LastChange = {Change::kUpdate, before, m_Pending, m_Touched};
      m_Rows[m_nPosition] = m_Pending;
      break;
    }
    default: return 0;
  }
  m_nMode = kNone;
  return 1;
}

int CNRMSSQLRecordset::DeleteRecord() {
  if (m_nPosition >= m_Rows.size()) throw CNRMSSQLException(u"No current row.", 50031);
  auto& t = Table();
  Row row = m_Rows[m_nPosition];
  std::vector<MsValue> params;
  // A change-log record goes only as it was read: a trigger that rewrote it since recorded a
  // later change of its row, which the next replay still has to carry.
  std::u16string where;
  if (nr::EqualsNoCase(t.GetTableName(), nr::mssql::kHistoryStore)) {
    std::vector<int> every(row.size());
    for (std::size_t k = 0; k < every.size(); ++k) every[k] = static_cast<int>(k);
    where = RowCondition(row, every, true, &params);
  } else {
    where = KeyCondition(row, true, &params);
  }
  Write([&] {
    t.Connection().Session().Sql(
        u"DELETE FROM " + QuoteName(t.GetSchema()) + u"." + QuoteName(t.GetTableName()) + u" WHERE " + where, params);
    return 0;
  });
  m_LastChange = {Change::kDelete, row, {}, std::vector<bool>(row.size(), true)};
  m_Rows.erase(m_Rows.begin() + static_cast<std::ptrdiff_t>(m_nPosition));
  m_bCurrentDeleted = true;
  m_nMode = kNone;
  return 1;
}

std::u16string CNRMSSQLRecordset::InsertText(const Row& row, const std::vector<bool>& columns) {
  std::u16string names, values;
  bool identityGiven = false;
  for (std::size_t k = 0; k < row.size(); ++k) {
    if (k < columns.size() && !columns[k]) continue;
    names += (names.empty() ? u"" : u", ") + BracketName(FieldInfo(static_cast<int>(k))->GetName());
    values += (values.empty() ? u"" : u", ") + ColumnLiteral(row[k], ColumnType(static_cast<int>(k)));
    identityGiven = identityGiven || IsIdentity(static_cast<int>(k));
  }
  const std::u16string table = Table().GetQualifiedName();
  const std::u16string insert = u"INSERT INTO " + table + u" (" + names + u") VALUES (" + values + u")";
  // A script run on its own connection needs the setting around the explicit identity value.
  if (!identityGiven) return insert;
  return u"SET IDENTITY_INSERT " + table + u" ON; " + insert + u"; SET IDENTITY_INSERT " + table + u" OFF";
}

std::u16string CNRMSSQLRecordset::UpdateText(const Row& values, const Row& keyRow, const std::vector<bool>& columns) {
  std::u16string set;
  for (std::size_t k = 0; k < values.size(); ++k) {
    if (k < columns.size() && !columns[k]) continue;
    set += (set.empty() ? u"" : u", ") + BracketName(FieldInfo(static_cast<int>(k))->GetName()) + u" = " +
           ColumnLiteral(values[k], ColumnType(static_cast<int>(k)));
  }
  return u"UPDATE " + Table().GetQualifiedName() + u" SET " + set + u" WHERE " + KeyCondition(keyRow, false, nullptr);
}

std::u16string CNRMSSQLRecordset::DeleteText(const Row& row) {
  return u"DELETE FROM " + Table().GetQualifiedName() + u" WHERE " + KeyCondition(row, false, nullptr);
}

std::u16string CNRMSSQLRecordset::getDiffQuery(QUERY_TYPE type) {
  Change c = m_LastChange;
  if (m_nMode == kBulk) {  // a buffered row: the texts of its insert
    const CNRVariant* row = PendingRow();
    c = {Change::kInsert, {}, Row(row, row + m_Touched.size()), m_Touched};
  }
  switch (c.kind) {
    case Change::kInsert: {
      std::vector<bool> all(c.after.size(), true);
      if (type == qtInsert) return InsertText(c.after, m_nMode == kBulk ? c.changed : all);
      if (type == qtDelete) return DeleteText(c.after);
      break;
    }
    case Change::kDelete:
      if (type == qtDelete) return DeleteText(c.before);
      if (type == qtInsert) return InsertText(c.before, c.changed);
      break;
    case Change::kUpdate:
      if (type == qtUpdate) return UpdateText(c.after, c.before, c.changed);
      if (type == qtUndoUpdate) return UpdateText(c.before, c.after, c.changed);
      if (type == qtInsert) return InsertText(c.after, std::vector<bool>(c.after.size(), true));
      if (type == qtDelete) return DeleteText(c.after);
      break;
    default: break;
  }
  throw CNRMSSQLException(u"No change has been written.", 50032);
}

namespace nr::mssql {
StoreWay StoreWayOf(const MsType& type) {
  switch (ValueClassOf(type)) {
    case MsValueClass::Number:
      if (type.name == u"float" || type.name == u"real") return StoreWay::Float;
      return IsExactNumber(type) ? StoreWay::Exact : StoreWay::Number;
    case MsValueClass::Text:
    case MsValueClass::DateTime:
      return type.name == u"uniqueidentifier" || PaddedLength(type) ? StoreWay::Other : StoreWay::Text;
    default: return StoreWay::Other;
  }
}
}  // namespace nr::mssql

namespace {
bool IsAsciiBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The ASCII text StoreValue reads a number from ("," as the point, blanks trimmed, one
// leading "+" dropped), into `out`; false for other text, which takes StoreValue's way.
bool NumberAscii(std::u16string_view text, char* out, std::size_t room, std::string_view& ascii) {
  if (text.size() >= room) return false;
  std::size_t n = 0;
  for (char16_t unit : text) {
    if (unit >= 0x80) return false;
    out[n++] = unit == u',' ? '.' : static_cast<char>(unit);
  }
  std::size_t begin = 0;
  while (begin < n && IsAsciiBlank(out[begin])) ++begin;
  while (n > begin && IsAsciiBlank(out[n - 1])) --n;
  if (begin < n && out[begin] == '+') ++begin;
  if (begin == n) return false;
  ascii = std::string_view(out + begin, n - begin);
  return true;
}

// An exact decimal text StoreValue would keep as it is: no "," and nothing to trim.
bool KeptAsIs(std::u16string_view text) {
  return !text.empty() && !nr::IsSpace(text.front()) && !nr::IsSpace(text.back()) &&
         text.find(u',') == std::u16string_view::npos;
}
}  // namespace

// The value bound as StoreValue gives it, without the copies: texts encoded once, straight into the statement,
// numbers read without allocating. Whatever the fast ways do not cover takes StoreValue.
void CNRMSSQLRecordset::BindValue(nr::mssql::MsRows& stmt, int index, const CNRVariant& value, int position) {
  using nr::mssql::StoreWay;
  const nr::mssql::MsType& type = ColumnType(position);
  const StoreWay way = m_StoreWays[static_cast<std::size_t>(position)];
  if (value.IsNULL() || value.GetType() == dtNone) return stmt.BindNull(index);
  if (way == StoreWay::Text && value.GetType() == dtBinary) return stmt.BindText(index, NRBinaryText(value));
  if (way != StoreWay::Other) {
    const std::u16string_view text = value.GetWideText();
    if (way == StoreWay::Text || (way == StoreWay::Exact && KeptAsIs(text))) return stmt.BindText(index, text);
    if (way == StoreWay::Number || way == StoreWay::Float) {
      char buffer[64];
      std::string_view ascii;
      if (NumberAscii(text, buffer, sizeof buffer, ascii)) {
        std::int64_t integer = 0;
        auto read = std::from_chars(ascii.data(), ascii.data() + ascii.size(), integer);
        if (way == StoreWay::Number && read.ec == std::errc() && read.ptr == ascii.data() + ascii.size())
          return stmt.BindInt(index, integer);
        double real = 0;
        auto readReal = std::from_chars(ascii.data(), ascii.data() + ascii.size(), real);
        if (readReal.ec == std::errc() && readReal.ptr == ascii.data() + ascii.size())
          return stmt.BindReal(index, way == StoreWay::Float ? nr::mssql::StoredFloat(real, type) : real);
      }
    }
  }
  stmt.Bind(index, StoreValue(&value, type));
}

namespace {
MsValue StoreValue(const CNRVariant* value, const nr::mssql::MsType& type) {
  if (!value || value->IsNULL() || value->GetType() == dtNone) return MsValue::Null();
  auto cls = nr::mssql::ValueClassOf(type);
  if (cls == nr::mssql::MsValueClass::Binary) return MsValue::Blob(MsBinaryBytes(*value));
  std::u16string text = NRBinaryText(*value);  // a binary value's bytes are its text's units
  if (cls == nr::mssql::MsValueClass::Boolean) {
    std::u16string t = nr::ToLower(nr::Trim(text));
    if (t == u"true") return MsValue::Int(1);
    if (t == u"false") return MsValue::Int(0);
  }
  if (cls == nr::mssql::MsValueClass::Number || cls == nr::mssql::MsValueClass::Boolean) {
    nr::ReplaceAll(text, u",", u".");
    text = nr::Trim(text);
    if (nr::mssql::IsExactNumber(type)) return MsValue::Text(text);
    const bool floating = type.name == u"float" || type.name == u"real";
    if (floating) {
      if (auto d = nr::ParseDouble(text)) return MsValue::Real(nr::mssql::StoredFloat(*d, type));
    }
    if (auto i = nr::ParseInt(text)) return MsValue::Int(*i);
    if (auto d = nr::ParseDouble(text)) return MsValue::Real(*d);
  }
  if (type.name == u"uniqueidentifier") {
    if (auto guid = nr::mssql::CanonicalGuid(nr::Trim(text))) return MsValue::Text(std::move(*guid));
    return MsValue::Text(nr::ToUpper(nr::Trim(text)));
  }
  if (const int length = nr::mssql::PaddedLength(type)) return MsValue::Text(nr::mssql::PadText(std::move(text), length));
  return MsValue::Text(text);
}
}  // namespace
