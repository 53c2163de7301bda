#pragma once
// The embedded MS SQL Server as its clients reach it: a connection to a server (named by
// host) and one of its databases, which runs T-SQL, and the store's own statements where a
// client needs them, and hands back rows; every failure is an MsStoreError in the server's
// words and numbers. The engines know the server through this folder only: this header, the
// values of MsValue.h, the T-SQL names, tokens and types of MsTokens.h and MsTypes.h, and the
// history store's key fragments of KeyFragment.h.
// A provider of another server would implement MsConnection and MsRows and answer
// MsConnection::Open.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "standins/mssql/api/MsTokens.h"
#include "standins/mssql/api/MsTypes.h"
#include "standins/mssql/api/MsValue.h"

namespace nr::mssql {

// A failure of the server, in the style of the server's own messages.
class MsStoreError : public std::runtime_error {
 public:
  MsStoreError(std::u16string message, int number);
  const std::u16string& Message() const { return message_; }
  int Number() const { return number_; }

 private:
  std::u16string message_;
  int number_;
};

// One cell of a statement's current row where the statement holds it, valid until the
// statement steps, resets or goes.
struct MsCell {
  MsValue::Kind kind = MsValue::Kind::Null;
  std::int64_t integer = 0;  // Int
  double real = 0;           // Real
  std::string_view bytes;    // Text: as stored, UTF-8; Blob: the bytes
  void* handle = nullptr;    // the statement's own view of the cell
};

// A prepared statement: values bound by 1-based position, rows read one by one.
class MsRows {
 public:
  virtual ~MsRows() = default;
  virtual void Bind(int position, const MsValue& value) = 0;
  virtual void BindText(int position, std::u16string_view text) = 0;
  virtual void BindInt(int position, std::int64_t value) = 0;
  virtual void BindReal(int position, double value) = 0;
  virtual void BindNull(int position) = 0;
  virtual bool Step() = 0;  // true while a row is available
  virtual void Reset() = 0;
  virtual int ColumnCount() const = 0;
  virtual MsValue Column(int index) const = 0;
  // The cells of the current row without a copy: one call per cell.
  virtual MsCell Cell(int index) const = 0;
  // A cell as UTF-8 text: a stored text as it is, a number in the store's text form.
  virtual std::string_view CellUtf8(const MsCell& cell) const = 0;
  // A cell as text in `out`, which keeps its allocation: a stored text unit for unit as it was
  // written, a number in the store's text form.
  virtual void CellText(const MsCell& cell, std::u16string& out) const = 0;
};

// A query a reader keeps open between two reads. Before the connection runs any other
// statement it calls letGo, which reads what must still be read and closes the query: an
// open query would keep that statement from seeing other connections' commits.
struct ParkedReader {
  std::function<void()> letGo;  // cleared by an owner that goes away first
};

// The table of the history store and the change triggers that fill it.
constexpr std::u16string_view kHistoryStore = u"history_store";
enum class MsTriggerKind { Insert, Update, Delete };

// A stored table as its definition holds it: columns and named constraints.
struct MsTableItem {
  enum class Kind { Column, PrimaryKey, Unique, ForeignKey, Check };
  Kind kind = Kind::Column;
  std::u16string name;                  // column name, or constraint name (may be empty)
  std::u16string sql;                   // the item as the store reads it
  // Column
  std::u16string type;                  // declared type as stored
  bool notNull = false;
  std::optional<std::u16string> defaultText;  // the default expression as written
  std::u16string defaultName;                 // the name of its default constraint, if it has one
  // Constraints (a column's own PRIMARY KEY, UNIQUE or REFERENCES also give one)
  std::vector<std::u16string> columns;
  std::vector<bool> descending;
  std::u16string refTable;
  std::vector<std::u16string> refColumns;
  std::u16string onDelete, onUpdate;    // upper case action; empty for NO ACTION
  bool clustered = false;     // marked CLUSTERED
  bool nonclustered = false;  // marked NONCLUSTERED
  // A foreign key or check switched off by NOCHECK CONSTRAINT: kept in the definition, inside a
  // comment that the store passes over.
  bool disabled = false;
};

struct MsTableDef {
  std::u16string schema, name;
  std::vector<MsTableItem> items;  // columns and constraints in written order
  std::u16string head, tail;       // the stored text before the items' "(" and after their ")"

  const MsTableItem* Column(std::u16string_view name) const;
  // Constraints, with those a column declares on itself made explicit.
  std::vector<MsTableItem> Constraints() const;
};

// One connection to a server and, when one is named, one of its databases.
class MsConnection {
 public:
  // `database` may be empty: the connection is then on the server only.
  static std::unique_ptr<MsConnection> Open(std::u16string_view host, std::u16string_view database);
  virtual ~MsConnection() = default;

  virtual const std::u16string& Database() const = 0;
  virtual bool ExistDatabase(std::u16string_view name) const = 0;
  virtual void CreateDatabase(std::u16string_view name) = 0;
  virtual void DropDatabase(std::u16string_view name) = 0;
  virtual void UseDatabase(std::u16string_view name) = 0;
  // Stored spelling of a schema name, or the default schema for an empty one.
  virtual std::u16string ResolveSchema(std::u16string_view name) const = 0;
  virtual std::vector<std::u16string> TableNames(std::u16string_view schema, bool views = false) const = 0;

  // Runs a T-SQL script; the result is that of the last statement that returned columns.
  virtual MsResult Run(std::u16string_view tsql) = 0;
  // Runs one statement of the store's own SQL with bound values.
  virtual MsResult Sql(std::u16string_view sql, const std::vector<MsValue>& params = {}) = 0;
  // Statements of the store's own SQL without results.
  virtual void Script(std::u16string_view sql) = 0;
  // One T-SQL query, prepared, for a reader that steps it itself.
  virtual std::unique_ptr<MsRows> PrepareQuery(std::u16string_view tsql) = 0;
  // The same, letting no parked reader go: a query that reads within the snapshot of a
  // parked reader's open query.
  virtual std::unique_ptr<MsRows> PrepareQueryInSnapshot(std::u16string_view tsql) = 0;
  // A statement of the store's own SQL, prepared once to be run many times within WriteGrouped.
  virtual std::unique_ptr<MsRows> PrepareWrite(std::u16string_view sql) = 0;
  // Runs `write` as one write of the connection's group of writes, which commits with the writes
  // after it (see CommitGroup); a write that throws ends the group with what came before it.
  virtual void WriteGrouped(const std::function<void()>& write) = 0;

  // Commits to any database of this server by any connection of the process.
  virtual std::uint64_t CommitStamp() const = 0;
  // Keeps the reader's query open until the connection runs another statement.
  virtual void Park(const std::shared_ptr<ParkedReader>& reader) = 0;
  // While off, the history triggers of this connection's changes record nothing.
  virtual void SetHistoryRecording(bool on) = 0;

  // Reads a stored table's definition; throws when it does not exist.
  virtual MsTableDef ReadTableDef(std::u16string_view schema, std::u16string_view table) = 0;
  // Replaces column `column` by the T-SQL column definition `definition` (name, type,
  // identity, nullability, default), keeping the values under the new name.
  virtual void ReplaceColumn(std::u16string_view schema, std::u16string_view table, std::u16string_view column,
                             std::u16string_view definition) = 0;
  virtual bool TriggerExists(std::u16string_view schema, std::u16string_view name) = 0;
  // Creates a history trigger; with modify set an existing trigger of that name is replaced.
  virtual void CreateHistoryTrigger(std::u16string_view schema, std::u16string_view table, MsTriggerKind kind,
                                    std::u16string_view name, bool modify) = 0;
  virtual void DropTrigger(std::u16string_view schema, std::u16string_view name) = 0;
};

// Index names belong to their table on the server; the store, whose index names share one
// space with the schema's tables, keeps them as "<index>" U+001F "<table>".
std::u16string StoredIndexName(std::u16string_view index, std::u16string_view table);
std::u16string IndexNameOf(std::u16string_view stored);  // the name the server shows

// The forms the server keeps values in.
// An exact number with exactly `scale` fraction digits, rounded half away from zero; nothing
// when the text is not a number. "-0" becomes "0".
std::optional<std::string> CanonicalDecimal(std::string_view text, int scale);
// A value of a float or real column as the column holds it: a real rounded to single
// precision. Throws the server's error for what the type cannot hold: NaN, an infinity, or a
// number beyond the type's range.
double StoredFloat(double value, const MsType& type);
// "6F9619FF-8B86-D011-B42D-00C04FC964FF" for any spelling of a uniqueidentifier the server
// reads; nothing for a text that is none.
std::optional<std::u16string> CanonicalGuid(std::u16string_view text);
// The length char(n) and nchar(n) pad their values to; 0 for other types.
int PaddedLength(const MsType& type);
// Pads a text to `length` UTF-16 units with blanks, as char(n) keeps it.
std::u16string PadText(std::u16string text, int length);

}  // namespace nr::mssql
