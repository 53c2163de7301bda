#pragma once
// The data-access layer under the engine: a connection that runs SQL text, fully
// fetched updatable results with a current row, and prepared parameterised commands.
// The production link goes through the ADO layer to the embedded DB2 server; tests
// install a recording double through SetLinkFactory.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace nrdb2 {

// A value as the layer carries it, in the variant kinds the engine reads and writes.
struct LinkValue {
  enum class Kind { Empty, Null, Int, UInt, Double, Decimal, Date, Text, Bool, Bytes };
  Kind kind = Kind::Empty;
  std::int64_t integer = 0;       // Int
  std::uint64_t unsignedInt = 0;  // UInt
  double real = 0;                // Double
  std::u16string text;            // Decimal (exact digits, "." point), Date ("YYYY-MM-DD HH:MM:SS"), Text
  bool boolean = false;           // Bool
  std::vector<std::uint8_t> bytes;  // Bytes

  static LinkValue Null() { return Make(Kind::Null); }
  static LinkValue Int(std::int64_t v) { auto r = Make(Kind::Int); r.integer = v; return r; }
  static LinkValue UInt(std::uint64_t v) { auto r = Make(Kind::UInt); r.unsignedInt = v; return r; }
  static LinkValue Double(double v) { auto r = Make(Kind::Double); r.real = v; return r; }
  static LinkValue Decimal(std::u16string v) { auto r = Make(Kind::Decimal); r.text = std::move(v); return r; }
  static LinkValue Date(std::u16string v) { auto r = Make(Kind::Date); r.text = std::move(v); return r; }
  static LinkValue Text(std::u16string v) { auto r = Make(Kind::Text); r.text = std::move(v); return r; }
  static LinkValue Bool(bool v) { auto r = Make(Kind::Bool); r.boolean = v; return r; }
  static LinkValue Bytes(std::vector<std::uint8_t> v) { auto r = Make(Kind::Bytes); r.bytes = std::move(v); return r; }

  // Starts the value anew as `kind`, keeping the allocations of its text and bytes (for a
  // value refilled row after row).
  void Refill(Kind newKind) {
    kind = newKind;
    integer = 0;
    unsignedInt = 0;
    real = 0;
    boolean = false;
    text.clear();
    bytes.clear();
  }

  bool operator==(const LinkValue&) const = default;

 private:
  static LinkValue Make(Kind kind) { LinkValue v; v.kind = kind; return v; }
};

// A value seen where the layer holds it, its text and bytes borrowed (valid until the rows
// move or change); a LinkValue is seen the same way through View.
struct LinkView {
  LinkValue::Kind kind = LinkValue::Kind::Empty;
  std::int64_t integer = 0;
  std::uint64_t unsignedInt = 0;
  double real = 0;
  std::u16string_view text;
  bool boolean = false;
  std::span<const std::uint8_t> bytes;

  static LinkView Of(const LinkValue& v) { return {v.kind, v.integer, v.unsignedInt, v.real, v.text, v.boolean, v.bytes}; }
};

// A failure the layer reports: its description and result code.
struct LinkError {
  std::u16string description;
  std::int32_t result = 0;
};

// ADO DataTypeEnum numbers used for parameters.
enum LinkParamType : int {
  lpEmpty = 0, lpSmallInt = 2, lpInteger = 3, lpDouble = 5, lpBoolean = 11, lpDecimal = 14, lpTinyInt = 16,
  lpBigInt = 20, lpChar = 129, lpWChar = 130, lpNumeric = 131, lpDBTime = 134, lpVarChar = 200,
  lpLongVarChar = 201, lpVarWChar = 202, lpLongVarWChar = 203, lpLongVarBinary = 205, lpBinary = 128,
  lpVarBinary = 204,
};

// One input parameter of a prepared command.
struct LinkParameter {
  int type = lpEmpty;
  std::int32_t size = 0;
  std::uint8_t precision = 0;
  std::uint8_t scale = 0;
  LinkValue value;
  bool chunk = false;  // long binary data passed in chunks instead of as the value

  bool operator==(const LinkParameter&) const = default;
};

// A fully fetched result with a current row; its rows can be changed in place.
class LinkRows {
 public:
  virtual ~LinkRows() = default;
  virtual bool IsOpen() = 0;
  virtual void Close() = 0;
  virtual bool IsEOF() = 0;
  virtual void MoveFirst() = 0;
  virtual void MoveNext() = 0;
  virtual void MovePrevious() = 0;
  virtual void Move(std::int32_t rows) = 0;
  virtual std::int32_t RecordCount() = 0;
  virtual int FieldCount() = 0;
  virtual LinkValue Value(int position) = 0;
  // The same value written into one the caller keeps, reusing its allocation row after row.
  virtual void ReadValue(int position, LinkValue& out) { out = Value(position); }
  // The value seen where the layer holds it, without a copy, when the layer can show it so;
  // false otherwise (ReadValue gives it then).
  virtual bool ViewValue(int, LinkView&) { return false; }
  virtual LinkValue Value(const std::u16string& name) = 0;
  virtual void SetFilter(const std::u16string& filter) = 0;
  virtual void SetValue(int position, const LinkValue& value) = 0;
  virtual void Update() = 0;        // writes the changed values of the current row
  virtual void CancelUpdate() = 0;
  virtual void DeleteCurrent() = 0;
};

// A prepared statement, rebound and executed as often as needed.
class LinkCommand {
 public:
  virtual ~LinkCommand() = default;
  virtual void Prepare(const std::u16string& sql) = 0;
  virtual void Bind(const std::vector<LinkParameter>& parameters) = 0;
  virtual void Execute() = 0;
};

class Link {
 public:
  virtual ~Link() = default;
  virtual void Open(const std::u16string& connectionString, const std::u16string& user,
                    const std::u16string& password) = 0;
  virtual bool IsOpen() = 0;
  virtual void Close() = 0;
  // Runs one statement; statements without rows give a closed result.
  virtual std::unique_ptr<LinkRows> Execute(const std::u16string& sql) = 0;
  // A result over SELECT text that can change its rows (keyset cursor, optimistic locks).
  virtual std::unique_ptr<LinkRows> OpenRows(const std::u16string& sql) = 0;
  // The tables rowset of the provider (TABLE_SCHEMA, TABLE_NAME, TABLE_TYPE ...).
  virtual std::unique_ptr<LinkRows> OpenTablesSchema() = 0;
  virtual std::unique_ptr<LinkCommand> NewCommand() = 0;
};

using LinkFactory = std::function<std::unique_ptr<Link>()>;
// Replaces how links are made (null restores the ADO link); returns the previous factory.
LinkFactory SetLinkFactory(LinkFactory factory);
std::unique_ptr<Link> MakeLink();

}  // namespace nrdb2
