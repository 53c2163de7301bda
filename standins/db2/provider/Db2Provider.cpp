// The "IBMDADB2" provider: ADO over the embedded DB2 server. It lives with the server, as a
// vendor's provider comes with its database, and makes itself known to the ADO layer.

#include <algorithm>
#include <deque>
#include <iterator>

#include "platform/ado/AdoError.h"
#include "platform/ado/Provider.h"
#include "platform/settings/DataRoot.h"
#include "platform/text/Decimal.h"
#include "platform/text/Text.h"
#include "platform/text/Db2DateTime.h"
#include "standins/db2/Db2Error.h"
#include "standins/db2/Server.h"

namespace ado::provider {
namespace {

template <typename F>
auto Translated(F&& f) -> decltype(f()) {
  try {
    return f();
  } catch (const db2::Db2Error& e) {
    throw Error(kErrInCommand, e.Message());
  }
}

std::u16string DateText(double oleDate, DataTypeEnum type) {
  OleDateParts p = SplitOleDate(oleDate);
  db2::DateTimeParts d;
  d.year = p.year;
  d.month = p.month;
  d.day = p.day;
  d.hour = p.hour;
  d.minute = p.minute;
  d.second = p.second;
  d.picos = static_cast<std::int64_t>(p.micros) * 1000000;
  if (type == adDBDate) return db2::FormatDate(d);
  if (type == adDBTime) return db2::FormatTime(d);
  return db2::FormatTimestamp(d);
}

// A value as the parameter's type sends it.
db2::Value ToValue(const ParameterValue& p) {
  const Variant& v = *p.value;
  if (v.IsNull() || (v.IsEmpty() && p.type != adLongVarBinary && p.type != adVarBinary && p.type != adBinary)) return db2::Value::Null();
  switch (p.type) {
    case adTinyInt: case adSmallInt: case adInteger: case adBigInt:
    case adUnsignedTinyInt: case adUnsignedSmallInt: case adUnsignedInt: case adUnsignedBigInt:
      return db2::Value::Integer(v.ToInt64());
    case adBoolean: return db2::Value::Integer(v.ToBool() ? 1 : 0);
    case adSingle: case adDouble: return db2::Value::Double(v.ToDouble());
    case adCurrency: case adDecimal: case adNumeric: return db2::Value::Decimal(v.ToDecimalText());
    case adDate: case adDBDate: case adDBTime: case adDBTimeStamp:
      if (v.Type() == VT_DATE) return db2::Value::Text(DateText(v.RawDouble(), p.type));
      return db2::Value::Text(v.ToText());
    case adBinary: case adVarBinary: case adLongVarBinary:
      if (v.Type() == VT_BSTR || v.Type() == VT_EMPTY) return db2::Value::Text(v.RawText());
      return db2::Value::Blob(v.ToBytes());
    case adEmpty: case adVariant: break;
    default:
      if (v.Type() == VT_DATE) return db2::Value::Text(DateText(v.RawDouble(), adDBTimeStamp));
      return db2::Value::Text(v.ToText());
  }
  // No type given: the variant's own kind decides.
  switch (v.Type()) {
    case VT_R4: case VT_R8: return db2::Value::Double(v.RawDouble());
    case VT_CY: case VT_DECIMAL: return db2::Value::Decimal(v.ToDecimalText());
    case VT_DATE: return db2::Value::Text(DateText(v.RawDouble(), adDBTimeStamp));
    case VT_BSTR: return db2::Value::Text(v.RawText());
    case VT_BOOL: return db2::Value::Integer(v.RawInteger() ? 1 : 0);
    case VT_BYTES: return db2::Value::Blob(v.RawBytes());
    default: return db2::Value::Integer(v.ToInt64());
  }
}

// ToValue into `out`: a text or an exact decimal goes into the text `out` already holds, so a
// statement run again and again does not allocate for it.
void RefillValue(const ParameterValue& p, db2::Value& out) {
  const Variant& v = *p.value;
  bool typedNumber = false, typedDecimal = false;
  switch (p.type) {
    case adTinyInt: case adSmallInt: case adInteger: case adBigInt:
    case adUnsignedTinyInt: case adUnsignedSmallInt: case adUnsignedInt: case adUnsignedBigInt:
    case adBoolean: case adSingle: case adDouble: typedNumber = true; break;
    case adCurrency: case adDecimal: case adNumeric: typedNumber = typedDecimal = true; break;
    default: break;
  }
  if (v.Type() == VT_BSTR && !typedNumber) {
    out.RefillText().assign(v.RawText());
  } else if (v.Type() == VT_DECIMAL && (typedDecimal || p.type == adEmpty || p.type == adVariant)) {
    out.RefillText().assign(v.RawText());
    out.TextToDecimal();
  } else {
    out = ToValue(p);
  }
}

ColumnInfo InfoOf(const db2::ResultColumn& c) {
  ColumnInfo info;
  info.name = c.name;
  if (!c.type) {
    info.type = adVarWChar;
    return info;
  }
  const db2::Db2Type& t = *c.type;
  info.definedSize = static_cast<std::int32_t>(std::min<std::int64_t>(t.CatalogLength(), INT32_MAX));
  switch (t.kind) {
    case db2::TypeKind::SmallInt: info.type = adSmallInt; break;
    case db2::TypeKind::Integer: info.type = adInteger; break;
    case db2::TypeKind::BigInt: info.type = adBigInt; break;
    case db2::TypeKind::Decimal:
    case db2::TypeKind::DecFloat:
      info.type = adDecimal;
      info.precision = static_cast<std::uint8_t>(t.length);
      info.scale = static_cast<std::uint8_t>(t.scale);
      break;
    case db2::TypeKind::Real: info.type = adSingle; break;
    case db2::TypeKind::Double: info.type = adDouble; break;
    case db2::TypeKind::Char: info.type = adChar; break;
    case db2::TypeKind::VarChar: case db2::TypeKind::LongVarChar: info.type = adVarChar; break;
    case db2::TypeKind::Clob: info.type = adLongVarChar; break;
    case db2::TypeKind::Graphic: info.type = adWChar; break;
    case db2::TypeKind::VarGraphic: info.type = adVarWChar; break;
    case db2::TypeKind::LongVarGraphic: case db2::TypeKind::DbClob: case db2::TypeKind::Xml: info.type = adLongVarWChar; break;
    case db2::TypeKind::Binary: info.type = adBinary; break;
    case db2::TypeKind::VarBinary: info.type = adVarBinary; break;
    case db2::TypeKind::Blob: info.type = adLongVarBinary; break;
    case db2::TypeKind::Date: info.type = adDBDate; break;
    case db2::TypeKind::Time: info.type = adDBTime; break;
    case db2::TypeKind::Timestamp: info.type = adDBTimeStamp; break;
    case db2::TypeKind::Boolean: info.type = adBoolean; break;
  }
  return info;
}

bool IsDateTime(const std::optional<db2::Db2Type>& type) {
  return type && (type->kind == db2::TypeKind::Date || type->kind == db2::TypeKind::Time || type->kind == db2::TypeKind::Timestamp);
}

// A result value that is a plain variant, seen where the row holds it; false for the others
// (binary values, booleans, reals, datetimes, integers of decimal columns), which
// ReadVariant converts.
bool ViewVariant(const std::optional<db2::Db2Type>& type, const db2::Value& v, VariantView& out) {
  switch (v.kind()) {
    case db2::Value::Kind::Null: out = VariantView{VT_NULL, 0, 0, {}}; return true;
    case db2::Value::Kind::Double:
      if (type && type->kind == db2::TypeKind::Real) return false;
      out = VariantView{VT_R8, 0, v.AsDouble(), {}};
      return true;
    case db2::Value::Kind::Decimal:
      // A DECIMAL or DECFLOAT column's values were put in their plain output form by the
      // server's query or by the assignment of an update; another column's are checked.
      if (!(type && (type->kind == db2::TypeKind::Decimal || type->kind == db2::TypeKind::DecFloat)) &&
          !nr::IsPlainDecimal(v.AsDecimal(), -1)) {
        return false;
      }
      out = VariantView{VT_DECIMAL, 0, 0, v.AsDecimal()};
      return true;
    case db2::Value::Kind::Integer: {
      std::uint16_t vt = v.AsInteger() >= INT32_MIN && v.AsInteger() <= INT32_MAX ? VT_I4 : VT_I8;
      if (type) {
        switch (type->kind) {
          case db2::TypeKind::SmallInt: vt = VT_I2; break;
          case db2::TypeKind::Integer: vt = VT_I4; break;
          case db2::TypeKind::Boolean: case db2::TypeKind::Decimal: case db2::TypeKind::DecFloat: return false;
          default: vt = VT_I8; break;
        }
      }
      out = VariantView{vt, v.AsInteger(), 0, {}};
      return true;
    }
    case db2::Value::Kind::Text:
      if (IsDateTime(type)) return false;
      out = VariantView{VT_BSTR, 0, 0, v.AsText()};
      return true;
    case db2::Value::Kind::Blob: return false;
  }
  return false;
}

// A result value as the variant the provider hands out, written in place.
void ReadVariant(const std::optional<db2::Db2Type>& type, const db2::Value& v, Variant& out) {
  VariantView view;
  if (ViewVariant(type, v, view)) {
    out.Assign(view);
    return;
  }
  switch (v.kind()) {
    case db2::Value::Kind::Double: out.SetNumber(VT_R4, 0, static_cast<float>(v.AsDouble())); return;
    case db2::Value::Kind::Decimal: out = Variant::Decimal(v.AsDecimal()); return;
    case db2::Value::Kind::Blob: out = Variant(v.AsBlob()); return;
    case db2::Value::Kind::Integer:
      if (type->kind == db2::TypeKind::Boolean) out = Variant(v.AsInteger() != 0);
      else out = Variant::Decimal(nr::ToText(v.AsInteger()));
      return;
    case db2::Value::Kind::Text:
      if (auto p = db2::ParseDateTime(v.AsText())) {
        if (!p->hasDate) out = Variant::Date(OleDate(1899, 12, 30, p->hour, p->minute, p->second, static_cast<int>(p->picos / 1000000)));
        else out = Variant::Date(OleDate(p->year, p->month, p->day, p->hour, p->minute, p->second, static_cast<int>(p->picos / 1000000)));
        return;
      }
      out.SetText(v.AsText());
      return;
    default: break;
  }
  out = Variant();
}

// Rows the results of one connection let go of, refilled by its next fetches: a long read,
// or one page after another, does not allocate per row. It keeps as many cells as a window
// of a narrow table holds (so pages of any size reuse their rows), fewer rows of a wide one;
// large values are not kept.
class RowPool {
 public:
  static constexpr std::size_t kCells = 32768;
  static constexpr std::size_t kSmallText = 256;  // UTF-16 units

  bool Full() const { return cells_ >= kCells; }
  void Give(std::vector<db2::Value>&& row) {
    if (Full() || row.empty()) return;
    for (db2::Value& value : row)
      if (IsLarge(value)) value = db2::Value::Null();
    cells_ += row.size();
    rows_.push_back(std::move(row));
  }
  void Take(std::vector<db2::Value>& row) {
    if (rows_.empty()) return;
    row = std::move(rows_.back());
    rows_.pop_back();
    cells_ -= row.size();
  }

 private:
  static bool IsLarge(const db2::Value& value) {
    switch (value.kind()) {
      case db2::Value::Kind::Text: return value.AsText().capacity() > kSmallText;
      case db2::Value::Kind::Decimal: return value.AsDecimal().capacity() > kSmallText;
      case db2::Value::Kind::Blob: return true;
      default: return false;
    }
  }
  std::vector<std::vector<db2::Value>> rows_;
  std::size_t cells_ = 0;  // values in rows_
};

// Rows from a cursor, held in a window: a result of up to kKeepWhole rows stays whole;
// past that, the rows before the reader are let go of. Rows let go of, and those of a
// result that is closed, go to the connection's pool for the rows fetched next.
class Db2Rows : public Rows {
 public:
  static constexpr std::size_t kKeepWhole = 4096;

  Db2Rows(std::shared_ptr<db2::Session> session, std::shared_ptr<RowPool> pool, db2::ResultSet rows)
      : session_(std::move(session)), pool_(std::move(pool)), columns_(std::move(rows.columns)) {
    done_ = true;
    Describe();
    const std::size_t width = columns_.size();
    for (std::size_t at = 0; width && at + width <= rows.cells.size(); at += width) {
      held_.emplace_back(std::make_move_iterator(rows.cells.begin() + static_cast<std::ptrdiff_t>(at)),
                         std::make_move_iterator(rows.cells.begin() + static_cast<std::ptrdiff_t>(at + width)));
    }
  }
  Db2Rows(std::shared_ptr<db2::Session> session, std::shared_ptr<RowPool> pool, std::unique_ptr<db2::Cursor> cursor)
      : session_(std::move(session)), pool_(std::move(pool)), cursor_(std::move(cursor)), columns_(cursor_->Columns()) {
    Describe();
  }
  ~Db2Rows() override {
    cursor_.reset();  // before the session it reads
    for (auto& row : held_) {
      if (pool_->Full()) break;
      pool_->Give(std::move(row));
    }
  }

  std::size_t ColumnCount() const override { return columns_.size(); }
  const ColumnInfo& Column(std::size_t column) const override { return infos_.at(column); }
  bool Has(std::size_t row) override {
    while (row >= first_ + held_.size() && Fetch()) {
    }
    return row < first_ + held_.size();
  }
  std::size_t FetchAll() override {
    while (Fetch()) {
    }
    return first_ + held_.size();
  }
  std::size_t FirstHeld() const override { return first_; }
  void Release(std::size_t row) override {
    if (first_ + held_.size() <= kKeepWhole || columns_.empty()) return;
    while (first_ < row && held_.size() > 1) {
      lastRow_ = nullptr;
      pool_->Give(std::move(held_.front()));
      held_.pop_front();
      ++first_;
    }
  }
  Variant Get(std::size_t row, std::size_t column) const override {
    Variant value;
    Read(row, column, value);
    return value;
  }
  void Read(std::size_t row, std::size_t column, Variant& out) const override {
    ReadVariant(columns_[column].type, At(row, column), out);
  }
  bool View(std::size_t row, std::size_t column, VariantView& out) const override {
    return ViewVariant(columns_[column].type, At(row, column), out);
  }

  void UpdateRow(std::size_t row, const std::vector<std::pair<std::size_t, Variant>>& changes) override {
    Translated([&] {
      const db2::TableDef& table = BaseTable();
      std::vector<std::pair<std::u16string, db2::Value>> sets;
      std::vector<db2::Value> stored;
      for (const auto& [column, value] : changes) {
        const db2::ResultColumn& c = columns_.at(column);
        if (c.baseColumn.empty()) throw Error(kErrFail, u"Insufficient base table information for updating or refreshing.");
        const db2::ColumnDef& def = table.columns[static_cast<std::size_t>(table.FindColumn(c.baseColumn))];
        db2::Value v = db2::AssignToColumn(def.type, ToValue(ParameterValue{adEmpty, 0, 0, 0, &value}), def.name);
        sets.emplace_back(def.name, v);
        stored.push_back(std::move(v));
      }
      std::int64_t found = session_->UpdateRow(table.schema, table.name, sets, Keys(table, row));
      if (found > 1) throw Error(kErrFail, u"Key column information is insufficient or incorrect. Too many rows were affected by update.");
      if (found != 1) {
        throw Error(kErrRowNotFound, u"Row cannot be located for updating. Some values may have been changed since it was last read.");
      }
      for (std::size_t i = 0; i < changes.size(); ++i) At(row, changes[i].first) = std::move(stored[i]);
      return 0;
    });
  }

  void DeleteRow(std::size_t row) override {
    Translated([&] {
      const db2::TableDef& table = BaseTable();
      std::int64_t found = session_->DeleteRow(table.schema, table.name, Keys(table, row));
      if (found > 1) throw Error(kErrFail, u"Key column information is insufficient or incorrect. Too many rows were affected by update.");
      if (found != 1) {
        throw Error(kErrRowNotFound, u"Row cannot be located for deletion. Some values may have been changed since it was last read.");
      }
      return 0;
    });
  }

 private:
  const db2::Value& At(std::size_t row, std::size_t column) const {
    // A reader asks for the fields of one row after another: that row is found in the window
    // once. Rows added at the end leave it where it is; letting rows go forgets it.
    if (!lastRow_ || lastIndex_ != row) {
      lastRow_ = &held_[row - first_];
      lastIndex_ = row;
    }
    return (*lastRow_)[column];
  }
  db2::Value& At(std::size_t row, std::size_t column) { return held_[row - first_][column]; }

  const db2::TableDef& BaseTable() {
    if (!table_) {
      for (const db2::ResultColumn& c : columns_) {
        if (c.baseTable.empty()) continue;
        if (!table_) table_ = session_->Table(c.baseSchema, c.baseTable);
        if (table_ && (table_->schema != c.baseSchema || table_->name != c.baseTable)) table_.reset();
        if (!table_) break;
      }
      if (!table_) throw Error(kErrFail, u"Insufficient base table information for updating or refreshing.");
    }
    return *table_;
  }

  // The row's primary key values, or all its original values when the key is not in the result.
  std::vector<std::pair<std::u16string, db2::Value>> Keys(const db2::TableDef& table, std::size_t row) const {
    auto find = [&](const std::u16string& name) -> int {
      for (std::size_t i = 0; i < columns_.size(); ++i) {
        if (columns_[i].baseColumn == name) return static_cast<int>(i);
      }
      return -1;
    };
    std::vector<std::pair<std::u16string, db2::Value>> keys;
    if (const db2::IndexDef* pk = table.PrimaryKey()) {
      for (const db2::IndexColumn& c : pk->columns) {
        int i = find(c.name);
        if (i < 0) {
          keys.clear();
          break;
        }
        keys.emplace_back(c.name, At(row, static_cast<std::size_t>(i)));
      }
      if (!keys.empty()) return keys;
    }
    for (std::size_t i = 0; i < columns_.size(); ++i) {
      const std::u16string& name = columns_[i].baseColumn;
      if (name.empty() || std::any_of(keys.begin(), keys.end(), [&](const auto& k) { return k.first == name; })) continue;
      keys.emplace_back(name, At(row, i));
    }
    return keys;
  }

  void Describe() {
    for (const db2::ResultColumn& c : columns_) infos_.push_back(InfoOf(c));
  }

  bool Fetch() {
    if (done_) return false;
    // A streamed query meets its errors while it is read: they reach the caller as ADO errors.
    std::vector<db2::Value> row;
    pool_->Take(row);
    if (!Translated([&] { return cursor_->Next(row); })) {
      done_ = true;
      cursor_.reset();  // ends its read of the store
      return false;
    }
    held_.push_back(std::move(row));
    return true;
  }

  std::shared_ptr<db2::Session> session_;
  std::shared_ptr<RowPool> pool_;
  std::unique_ptr<db2::Cursor> cursor_;
  std::vector<db2::ResultColumn> columns_;
  std::deque<std::vector<db2::Value>> held_;  // the rows held, from row first_ on
  mutable const std::vector<db2::Value>* lastRow_ = nullptr;  // the row At found last, row lastIndex_
  mutable std::size_t lastIndex_ = 0;
  std::size_t first_ = 0;
  bool done_ = false;
  std::vector<ColumnInfo> infos_;
  std::optional<db2::TableDef> table_;
};

class Db2Statement : public Statement {
 public:
  Db2Statement(std::shared_ptr<db2::Session> session, std::shared_ptr<RowPool> pool, std::unique_ptr<db2::Statement> statement)
      : session_(std::move(session)), pool_(std::move(pool)), statement_(std::move(statement)) {}

  std::size_t ParameterCount() const override { return static_cast<std::size_t>(statement_->ParameterCount()); }

  Outcome Execute(const std::vector<ParameterValue>& parameters) override {
    if (parameters.size() != ParameterCount()) {
      throw Error(kErrFail, u"Parameter object is improperly defined. Inconsistent or incomplete information was provided.");
    }
    return Translated([&] {
      for (std::size_t i = 0; i < parameters.size(); ++i) RefillValue(parameters[i], statement_->BoundValue(static_cast<int>(i)));
      db2::Result result = statement_->Execute(true);
      Outcome outcome;
      outcome.rowsAffected = result.rowsAffected;
      if (result.cursor) outcome.rows = std::make_unique<Db2Rows>(session_, pool_, std::move(result.cursor));
      else if (result.hasRows) outcome.rows = std::make_unique<Db2Rows>(session_, pool_, std::move(result.rows));
      return outcome;
    });
  }

 private:
  std::shared_ptr<db2::Session> session_;
  std::shared_ptr<RowPool> pool_;
  std::unique_ptr<db2::Statement> statement_;
};

class Db2Connection : public Connection {
 public:
  explicit Db2Connection(std::shared_ptr<db2::Session> session) : session_(std::move(session)) {}

  std::unique_ptr<Statement> Prepare(const std::u16string& text) override {
    return Translated([&] { return std::make_unique<Db2Statement>(session_, pool_, session_->Prepare(text)); });
  }

  std::unique_ptr<Rows> TablesRowset() override {
    return Translated([&] { return std::make_unique<Db2Rows>(session_, pool_, session_->TablesRowset()); });
  }

 private:
  std::shared_ptr<db2::Session> session_;
  std::shared_ptr<RowPool> pool_ = std::make_shared<RowPool>();
};

std::unique_ptr<Connection> OpenDb2(const Properties& properties, const std::u16string& user) {
  std::u16string database, schema;
  for (const auto& [key, value] : properties) {
    if (nr::EqualsNoCase(key, u"Data Source") || nr::EqualsNoCase(key, u"Database")) database = value;
    if (nr::EqualsNoCase(key, u"CurrentSchema")) schema = value;
  }
  if (schema.empty()) schema = nr::ToUpper(user);
  try {
    return std::make_unique<Db2Connection>(std::shared_ptr<db2::Session>(db2::Connect(nr::StandinDataRoot(), database, schema)));
  } catch (const db2::Db2Error& e) {
    throw Error(kErrFail, e.Message());
  }
}

// The provider is known to the ADO layer as soon as this library is loaded.
struct Registration {
  Registration() { RegisterProvider(u"IBMDADB2", &OpenDb2); }
} const kRegistration;

}  // namespace

}  // namespace ado::provider
