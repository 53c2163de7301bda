#pragma once
// DB2 column types: their catalog spelling and sizes, their limits, how SQLite stores
// them, and the assignment rules that turn a value into a column's stored form.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "standins/db2/Value.h"

namespace db2 {

enum class TypeKind {
  SmallInt, Integer, BigInt, Decimal, Real, Double, DecFloat,
  Char, VarChar, LongVarChar, Clob, Graphic, VarGraphic, LongVarGraphic, DbClob,
  Binary, VarBinary, Blob, Date, Time, Timestamp, Xml, Boolean
};

enum class TypeFamily { Integer, Exact, Float, Character, Graphic, Binary, Date, Time, Timestamp, Xml, Boolean };

struct Db2Type {
  TypeKind kind = TypeKind::Integer;
  std::int64_t length = 0;  // characters, bytes or precision, as DB2's catalog LENGTH
  int scale = 0;            // DECIMAL scale, TIMESTAMP fraction digits

  std::u16string CatalogName() const;   // SYSCAT.COLUMNS.TYPENAME
  std::int64_t CatalogLength() const;   // SYSCAT.COLUMNS.LENGTH
  int CatalogScale() const;             // SYSCAT.COLUMNS.SCALE
  std::u16string Text() const;          // as written in DDL: VARCHAR(20), DECIMAL(10,2)
  std::u16string SqliteDeclaration() const;
  TypeFamily Family() const;
  bool IsIntegerKind() const;
  bool operator==(const Db2Type&) const = default;
};

// Type from a DB2 type name as the DDL spells it (synonyms included) and its optional
// arguments; the sizes are checked against DB2's limits. Unknown names fail with SQL0204N.
// `multiplied`: the length was written with K, M or G, so that a large object of 2G (a DBCLOB
// of 1G) is the largest there is, one below that product, as DB2 reads it.
Db2Type MakeType(std::u16string_view upperName, std::optional<std::int64_t> length, std::optional<int> scale,
                 bool multiplied = false);
// Type back from its catalog row.
Db2Type TypeFromCatalog(std::u16string_view typeName, std::int64_t length, int scale);

// The stored form of a value assigned to a column of this type, or a DB2 error
// (overflow, too long, not a datetime, incompatible kind).
Value AssignToColumn(const Db2Type& type, const Value& value, std::u16string_view columnName);

// True when AssignToColumn would give back `value` itself: a value already in the column's
// stored form, which a write may bind as it is, without the assignment's copy.
bool AssignsAsIs(const Db2Type& type, const Value& value);

// Character length as DB2 counts it for the type: UTF-8 bytes for CHAR/VARCHAR/CLOB,
// UTF-16 units for GRAPHIC/VARGRAPHIC/DBCLOB.
std::int64_t TextLength(const Db2Type& type, std::u16string_view text);

// Whether values of `from` may be changed to `to` by ALTER ... SET DATA TYPE.
bool IsCompatibleChange(const Db2Type& from, const Db2Type& to);

}  // namespace db2
