#pragma once
// Parser of the DB2 DDL statements the server accepts: CREATE/DROP/RENAME TABLE,
// ALTER TABLE with its ADD/ALTER/DROP clauses, CREATE/DROP INDEX, CREATE/DROP SCHEMA.

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "standins/db2/SqlTokenizer.h"
#include "standins/db2/TableDef.h"

namespace db2::ddl {

struct QualifiedName {
  std::u16string schema;  // empty: the connection's current schema
  std::u16string name;
};

// A DEFAULT clause as written: kind and literal; type defaults and specials are
// resolved against the column's type by the executor.
struct DefaultSpec {
  enum class Kind { None, Null, Literal, TypeDefault, CurrentTimestamp, CurrentDate, CurrentTime, User };
  Kind kind = Kind::None;
  Value literal;
};

struct ColumnSpec {
  ColumnDef column;
  DefaultSpec defaultSpec;
  bool notNullGiven = false;
};

struct KeySpec {
  std::u16string constraintName;  // empty: the system names it
  IndexKind kind = IndexKind::Primary;
  std::vector<std::u16string> columns;
};

struct ForeignKeySpec {
  std::u16string constraintName;
  std::vector<std::u16string> columns;
  QualifiedName refTable;
  std::vector<std::u16string> refColumns;  // empty: the parent's primary key
  RefAction onDelete = RefAction::NoAction;
  RefAction onUpdate = RefAction::NoAction;
};

struct CreateTable {
  QualifiedName table;
  std::vector<ColumnSpec> columns;
  std::vector<KeySpec> keys;
  std::vector<ForeignKeySpec> foreignKeys;
};

struct AlterAction {
  enum class Kind {
    AddColumn, SetDataType, SetNotNull, DropNotNull, SetDefault, DropDefault, DropColumn,
    AddKey, AddForeignKey, DropPrimaryKey, DropConstraint, DropForeignKey, DropUnique, RestartIdentity
  };
  Kind kind = Kind::AddColumn;
  ColumnSpec column;  // AddColumn
  std::u16string name;  // the column or constraint named by the clause
  Db2Type type;         // SetDataType
  DefaultSpec defaultSpec;
  KeySpec key;
  ForeignKeySpec foreignKey;
  std::optional<std::int64_t> restartWith;  // RestartIdentity: RESTART WITH n; none: the start value
};

struct AlterTable {
  QualifiedName table;
  std::vector<AlterAction> actions;
};

struct DropTable { QualifiedName table; };
struct RenameTable { QualifiedName table; std::u16string newName; };
struct CreateIndex {
  QualifiedName index;
  QualifiedName table;
  bool unique = false;
  std::vector<IndexColumn> columns;
};
struct DropIndex { QualifiedName index; };
struct CreateSchema { std::u16string name; };
struct DropSchema { std::u16string name; };

using Command = std::variant<CreateTable, AlterTable, DropTable, RenameTable, CreateIndex, DropIndex, CreateSchema, DropSchema>;

// Whether the statement is one this parser handles (decided by its first words).
bool IsDdl(const std::vector<Token>& significant);
Command Parse(const std::vector<Token>& significant);

// Reads a DEFAULT literal back from its catalog text.
DefaultSpec ParseDefaultText(std::u16string_view text);

}  // namespace db2::ddl
