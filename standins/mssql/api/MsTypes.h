#pragma once
// Declared MS SQL column types: parsing of the declared text as the store keeps it,
// the server's limits, and how a value of the type is read back as text.

#include <cstdint>
#include <optional>
#include <string>

namespace nr::mssql {

struct MsType {
  std::u16string name;      // lower case base name: "nvarchar", "decimal", "datetime2" ...
  std::int32_t length = 0;  // characters or bytes; -1 for (max); precision for decimal/numeric
  std::int32_t scale = 0;   // decimal/numeric scale, fractional digits of time types
  bool hasLength = false;   // the declaration carried a length or precision
  bool identity = false;
  std::int64_t seed = 1;
  std::int64_t step = 1;

  // Declared type as the server shows it: "nvarchar(max)", "decimal(10,2)", "int".
  std::u16string Declared() const;
  // Declared type as the store keeps it in SQLite: (max) as (-1), identity appended.
  std::u16string StoredDeclaration() const;
};

// Parses a declared type, in server form or as the store keeps it. Nothing when the
// text is not a type.
std::optional<MsType> ParseMsType(std::u16string_view declared);

// Checks the server's limits; returns an error text, empty when the type is valid.
std::u16string CheckMsType(const MsType& type);

enum class MsValueClass { Binary = 1, Text = 2, Number = 3, Boolean = 4, DateTime = 5 };
MsValueClass ValueClassOf(const MsType& type);
bool IsKnownMsType(std::u16string_view name);
bool IsLargeObject(const MsType& type);  // types that cannot be index keys
bool TakesLength(std::u16string_view name);     // char/binary families
bool TakesPrecision(std::u16string_view name);  // decimal, numeric
// real, and float(n) up to 24 bits, which the server makes real: single precision.
bool IsSingleFloat(const MsType& type);
// decimal, numeric, money, smallmoney: kept as exact decimal text.
bool IsExactNumber(const MsType& type);
int ExactScale(const MsType& type);
int ExactPrecision(const MsType& type);

// SQL expression that reads column `column` (already quoted, may be qualified) of this
// type as the text the engine hands out. The history triggers use the same expression,
// so the key texts they store equal those the engine reads.
std::u16string ValueTextSql(const MsType& type, std::u16string_view column);

// Largest name the server takes.
constexpr std::size_t kMaxNameLength = 128;

}  // namespace nr::mssql
