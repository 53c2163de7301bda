#pragma once
// One cell of a result as the embedded store holds it, and a fully fetched result.

#include <cstdint>
#include <string>
#include <vector>

namespace nr::mssql {

struct MsValue {
  enum class Kind { Null, Int, Real, Text, Blob };
  Kind kind = Kind::Null;
  std::int64_t integer = 0;
  double real = 0;
  std::u16string text;
  std::vector<std::uint8_t> blob;

  static MsValue Null() { return {}; }
  static MsValue Int(std::int64_t v) { MsValue r; r.kind = Kind::Int; r.integer = v; return r; }
  static MsValue Real(double v) { MsValue r; r.kind = Kind::Real; r.real = v; return r; }
  static MsValue Text(std::u16string v) { MsValue r; r.kind = Kind::Text; r.text = std::move(v); return r; }
  static MsValue Blob(std::vector<std::uint8_t> v) { MsValue r; r.kind = Kind::Blob; r.blob = std::move(v); return r; }
  bool IsNull() const { return kind == Kind::Null; }
  // The blob's bytes, never a null pointer: an empty blob is a value, not a null.
  const std::uint8_t* BlobData() const {
    static const std::uint8_t kNone = 0;
    return blob.empty() ? &kNone : blob.data();
  }
  // Text form of a scalar (numbers as SQLite prints them); empty for null and blobs.
  std::u16string AsText() const;
};

struct MsResult {
  std::vector<std::u16string> columns;
  std::vector<std::vector<MsValue>> rows;
  std::int64_t changes = 0;  // rows changed by the last statement that changed any
  int ColumnIndex(std::u16string_view name) const;  // -1 when missing, case-insensitive
};

}  // namespace nr::mssql
