/*
 * Carries out DDL commands on SQLite while keeping the DB2-shaped catalog in step. Executor::Run
 * attaches the schema files, opens a transaction and hands the command to its Do overload, which
 * loads the table definition, edits a copy, applies it to SQLite and saves it. Most ALTER TABLE
 * actions build the table anew and copy its rows. Child tables that lose a foreign key are
 * collected on the way and rebuilt before the commit, and new foreign keys are checked against the
 * rows last. An error rolls back both the SQLite tables and the catalog.
 */
#include "standins/db2/DdlExecutor.h"

#include <algorithm>
#include <atomic>
#include <set>

#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "standins/db2/Catalog.h"
#include "platform/text/Db2DateTime.h"
#include "standins/db2/Db2Error.h"
#include "standins/db2/Session.h"
#include "standins/db2/Sqlite.h"

namespace db2 {
namespace {

using namespace ddl;

std::u16string Qualified(const std::u16string& schema, const std::u16string& name) { return schema + u"." + name; }

// This builder and those below return the error without throwing it; the throw stands at the
// caller.
Db2Error Undefined(const std::u16string& name) { return MakeError(-204, "42704", Quoted(name) + u" is an undefined name."); }

Db2Error AlreadyExists(const std::u16string& name, const char16_t* type) {
  return MakeError(-601, "42710", u"The name of the object to be created is identical to the existing name " + Quoted(name) +
                                      u" of type " + Quoted(type) + u".");
}

Db2Error NotAColumn(const std::u16string& column, const TableDef& t) {
  return MakeError(-205, "42703", Quoted(column) + u" is not a column of table or view " + Quoted(Qualified(t.schema, t.name)) + u".");
}

Db2Error DuplicateColumn(const std::u16string& column) { return MakeError(-612, "42711", Quoted(column) + u" is a duplicate name."); }

Db2Error NullableKeyColumn(const std::u16string& column) {
  return MakeError(-542, "42831", Quoted(column) + u" cannot be a column of a primary key or unique key because it can contain null values.");
}

Db2Error NoUniqueParent(const std::u16string& constraint, const std::u16string& parent) {
  return MakeError(-573, "42890", u"A column list specified in the references clause of constraint " + Quoted(constraint) +
                                      u" does not identify a unique constraint of the parent table or nickname " + Quoted(parent) + u".");
}

Db2Error InvalidDefault(const std::u16string& column, const TableDef& t) {
  return MakeError(-574, "42894", u"DEFAULT value or IDENTITY attribute value is not valid for column " + Quoted(column) +
                                      u" in table " + Quoted(Qualified(t.schema, t.name)) + u".  Reason code: \"1\".");
}

// Writes a value as SQL source for SQLite. A decimal is quoted because SQLite would read a bare
// 1.50 as a floating-point number.
std::u16string SqlLiteral(const Value& v) {
  switch (v.kind()) {
    case Value::Kind::Null: return u"NULL";
    case Value::Kind::Integer: return nr::ToText(v.AsInteger());
    case Value::Kind::Double: return nr::ToText(v.AsDouble());
    case Value::Kind::Text: return QuoteString(v.AsText());
    case Value::Kind::Decimal: return QuoteString(v.AsDecimal());
    case Value::Kind::Blob: {
      std::u16string hex = u"X'";
      // Two digits per byte, with the leading zero kept: bytes 10 and 255 give X'0AFF'.
      for (std::uint8_t b : v.AsBlob()) hex += nr::Format(u"%02X", static_cast<unsigned>(b));
      return hex + u"'";
    }
  }
  return u"NULL";
}

// The catalog's text of a column's default.
std::optional<std::u16string> CatalogDefault(const ColumnDef& c, const DefaultSpec& decl, const TableDef& t) {
  TypeFamily family = c.type.Family();
  switch (decl.kind) {
    // No text at all, so the catalog column stays NULL and SqliteDefault writes no clause.
    case DefaultSpec::Kind::None: return std::nullopt;
    case DefaultSpec::Kind::Null: return u"NULL";  // the catalog shows an explicit DEFAULT NULL as the keyword
    case DefaultSpec::Kind::TypeDefault:
      // DEFAULT without a value takes one from the type's family: empty for strings and binary,
      // the current moment for date and time types, and 0 for the families not named here. XML has
      // no such value and is refused.
      switch (family) {
        case TypeFamily::Character:
        case TypeFamily::Graphic: return u"''";
        case TypeFamily::Binary: return u"X''";
        case TypeFamily::Date: return u"CURRENT DATE";
        case TypeFamily::Time: return u"CURRENT TIME";
        case TypeFamily::Timestamp: return u"CURRENT TIMESTAMP";
        case TypeFamily::Xml: throw InvalidDefault(c.name, t);
        default: return u"0";
      }
    case DefaultSpec::Kind::CurrentTimestamp:
      // The special registers must match the family exactly. CURRENT TIMESTAMP on a DATE column,
      // for example, is refused with -574 rather than converted.
      if (family != TypeFamily::Timestamp) throw InvalidDefault(c.name, t);
      return u"CURRENT TIMESTAMP";
    case DefaultSpec::Kind::CurrentDate:
      if (family != TypeFamily::Date) throw InvalidDefault(c.name, t);
      return u"CURRENT DATE";
    case DefaultSpec::Kind::CurrentTime:
      if (family != TypeFamily::Time) throw InvalidDefault(c.name, t);
      return u"CURRENT TIME";
    case DefaultSpec::Kind::User:
      if (family != TypeFamily::Character && family != TypeFamily::Graphic) throw InvalidDefault(c.name, t);
      return u"USER";
    case DefaultSpec::Kind::Literal: break;
  }
  Value v;
  try {
    // The literal goes through the same assignment as a stored value. Whatever error that raises
    // is reported as a bad default for the column.
    v = AssignToColumn(c.type, decl.literal, c.name);
  } catch (const Db2Error&) {
    throw InvalidDefault(c.name, t);
  }
  // The padding of a fixed-length column is not part of the constant the catalog shows.
  if (v.kind() == Value::Kind::Text && (c.type.kind == TypeKind::Char || c.type.kind == TypeKind::Graphic)) {
    std::u16string text = v.AsText();
    // For text of blanks alone find_last_not_of returns npos, and npos + 1 wraps to 0, so the
    // whole text is erased and the default becomes ''. With "AB   " the last other character is at
    // 1, so erasing starts at 2 and leaves AB.
    text.erase(text.find_last_not_of(u' ') + 1);
    return QuoteString(text);
  }
  if (v.kind() == Value::Kind::Text || v.kind() == Value::Kind::Blob) return SqlLiteral(v);
  // SqlLiteral would put quotes round a decimal; the catalog shows the bare digits.
  if (v.kind() == Value::Kind::Decimal) return v.AsDecimal();
  return SqlLiteral(v);
}

// The DEFAULT clause of the SQLite column for the catalog's default text.
std::u16string SqliteDefault(const ColumnDef& c) {
  // The identity trigger fires when a new row holds NULL in the column. A default would fill the
  // column first and keep the trigger from numbering the row.
  if (c.identity || !c.defaultText) return u"";
  DefaultSpec decl = ParseDefaultText(*c.defaultText);
  switch (decl.kind) {
    // The catalog text is converted to the column's type again, which also covers fixed-length
    // text whose trailing blanks CatalogDefault took off.
    case DefaultSpec::Kind::Literal: return u" DEFAULT " + SqlLiteral(AssignToColumn(c.type, decl.literal, c.name));
    // SQLite wants an expression default in parentheses. %f yields seconds with three decimals,
    // and the zeros that follow extend them to six: 07.123 becomes 07.123000.
    case DefaultSpec::Kind::CurrentTimestamp: return u" DEFAULT (strftime('%Y-%m-%d %H:%M:%f000', 'now', 'localtime'))";
    case DefaultSpec::Kind::CurrentDate: return u" DEFAULT (date('now', 'localtime'))";
    case DefaultSpec::Kind::CurrentTime: return u" DEFAULT (time('now', 'localtime'))";
    case DefaultSpec::Kind::User: return u" DEFAULT ''";
    // The remaining kinds, DEFAULT NULL among them, need no clause, as SQLite fills an omitted
    // column with NULL by itself.
    default: return u"";
  }
}

const char16_t* ActionSql(RefAction a) {
  switch (a) {
    case RefAction::Cascade: return u"CASCADE";
    case RefAction::SetNull: return u"SET NULL";
    case RefAction::Restrict: return u"RESTRICT";
    default: return u"NO ACTION";
  }
}

std::u16string NameList(const std::vector<std::u16string>& names) {
  std::u16string out;
  for (std::size_t i = 0; i < names.size(); ++i) out += (i ? u", " : u"") + QuoteName(names[i]);
  return out;
}

// Creates the table under sqliteName, which is a working name during a rebuild, while foreign keys
// are written with the real table names. A key that refers to its own table therefore fits once
// the working table has been renamed.
std::u16string SqliteTableSql(const TableDef& t, const std::u16string& sqliteName) {
  std::u16string sql = u"CREATE TABLE " + QuoteName(t.schema) + u"." + QuoteName(sqliteName) + u" (";
  for (std::size_t i = 0; i < t.columns.size(); ++i) {
    const ColumnDef& c = t.columns[i];
    sql += (i ? u", " : u"") + QuoteName(c.name) + u" " + c.type.SqliteDeclaration();
    // An identity column is NOT NULL as well; it holds NULL only until its trigger numbers the row.
    if (!c.nullable && !c.identity) sql += u" NOT NULL";
    sql += SqliteDefault(c);
    // Passes the value with its declared type, length, scale and column name to DB2_VALID, a
    // function that must be registered on the connection before rows are written.
    sql += nr::Format(u" CHECK (DB2_VALID(%s, %s, %s, %d, %s))", QuoteName(c.name), QuoteString(c.type.CatalogName()),
                      nr::ToText(c.type.CatalogLength()), c.type.CatalogScale(), QuoteString(c.name));
  }
  for (const ForeignKeyDef& fk : t.foreignKeys) {
    // SQLite accepts no schema in REFERENCES and looks for the parent in the child's own file.
    // AddForeignKey refuses parents of other schemas for that reason.
    sql += u", CONSTRAINT " + QuoteName(fk.name) + u" FOREIGN KEY (" + NameList(fk.columns) + u") REFERENCES " +
           QuoteName(fk.refTable) + u" (" + NameList(fk.refColumns) + u") ON DELETE " + ActionSql(fk.onDelete) +
           u" ON UPDATE " + ActionSql(fk.onUpdate);
  }
  return sql + u")";
}

// The index lives in the table's file, though its DB2 schema may be another one, so that schema
// becomes part of the name: index X.I on a table of S is "S"."ix.X.I". The table's name is not
// included, so a renamed table keeps its index names.
std::u16string SqliteIndexName(const IndexDef& ix) { return u"ix." + ix.schema + u"." + ix.name; }

// Identity columns: DB2 numbers a row that leaves the column out from the identity's own
// counter (its start value, then on by its step), whatever values were written into the column
// explicitly; a number that a key already holds is refused as any duplicate is (SQL0803N).
// ALTER COLUMN ... RESTART sets the counter. The counters of a schema's tables live in its
// file, beside the tables their triggers write.
constexpr std::u16string_view kIdentityCounters = u"nr$identity";

std::u16string IdentityTriggerName(const std::u16string& table) { return u"nr$identity$" + table; }

// Returns null when there is no identity column. The pointer goes into t.columns and is valid
// until that vector changes.
const ColumnDef* IdentityColumnOf(const TableDef& t) {
  for (const ColumnDef& c : t.columns)
    if (c.identity) return &c;
  return nullptr;
}

// Runs one command. children_ and checkTables_ gather work while the Do overload runs, and Run
// finishes it before the commit.
class Executor {
 public:
  explicit Executor(Session& s) : s_(s), db_(s.Db()) {}

  void Run(const Command& command) {
    std::visit([&](const auto& c) { Attach(c); }, command);
    ExecSqlite(db_, u"PRAGMA foreign_keys = OFF");
    try {
      // Takes the write lock at once, so that the catalog read by the command cannot be changed by
      // another connection before the command writes.
      ExecSqlite(db_, u"BEGIN IMMEDIATE");
    } catch (...) {
      // No transaction is open at this point, so enforcement is all there is to restore.
      sqlite3_exec(db_, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
      throw;
    }
    try {
      std::visit([&](const auto& c) { Do(c); }, command);
      // Children come after the command itself, which decides the keys they lose. The foreign key
      // check follows, so that it sees the final tables.
      RebuildChildren();
      CheckForeignKeys();
      ExecSqlite(db_, u"COMMIT");
    } catch (...) {
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      sqlite3_exec(db_, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
      throw;
    }
    ExecSqlite(db_, u"PRAGMA foreign_keys = ON");
  }

 private:
  // An unqualified name belongs to the session's current schema.
  std::u16string Schema(const QualifiedName& q) const { return q.schema.empty() ? s_.CurrentSchema() : q.schema; }

  // Refuses an empty schema name and names that begin with SYS in either case, so "Sysdata" is
  // refused too. Called for CREATE TABLE and CREATE SCHEMA.
  static void CheckCreatable(const std::u16string& schema) {
    if (schema.empty()) throw MakeError(-567, "42501", u"\"\" is not a valid authorization ID.");
    if (nr::StartsWithNoCase(schema, u"SYS")) {
      throw MakeError(-553, "42939", u"An object cannot be created with the schema name " + Quoted(schema) + u".");
    }
  }

  // Schema files must be attached before the transaction starts.
  void Attach(const CreateTable& c) {
    CheckCreatable(Schema(c.table));
    s_.EnsureSchemaFile(Schema(c.table));
  }
  void Attach(const AlterTable& c) { s_.UseSchemas({Schema(c.table)}); }
  void Attach(const DropTable& c) { s_.UseSchemas({Schema(c.table)}); }
  void Attach(const RenameTable& c) { s_.UseSchemas({Schema(c.table)}); }
  void Attach(const CreateIndex& c) { s_.UseSchemas({Schema(c.table)}); }
  // The index's own schema does not tell which file holds it, so the owning table is looked up. If
  // there is none, nothing is attached and the Do overload reports the unknown index.
  void Attach(const DropIndex& c) {
    if (auto owner = catalog::IndexOwner(db_, Schema(c.index), c.index.name)) s_.UseSchemas({owner->first});
  }
  void Attach(const CreateSchema& c) {
    CheckCreatable(c.name);
    s_.EnsureSchemaFile(c.name);
  }
  // Dropping a schema touches catalog rows alone, so no schema file is needed.
  void Attach(const DropSchema&) {}

  // Returns a copy that callers may edit freely. The stored definition changes only through
  // SaveTable. An unknown table gives -204.
  TableDef Load(const std::u16string& schema, const std::u16string& name) {
    auto def = catalog::LoadTable(db_, schema, name);
    if (!def) throw Undefined(Qualified(schema, name));
    return *def;
  }

  // The result is a valid position, which is why callers cast it to size_t and index with it
  // directly.
  int Column(const TableDef& t, const std::u16string& name) {
    int i = t.FindColumn(name);
    if (i < 0) throw NotAColumn(name, t);
    return i;
  }

  // The name is SQL, twelve digits of date and time and three of a counter, 18 characters in all.
  // The counter is shared by the executors of the process and goes from 999 back to 000, so a
  // thousand names can be drawn within one second before one repeats.
  std::u16string NewName() {
    static std::atomic<unsigned> counter{0};
    DateTimeParts now = Now();
    return nr::Format(u"SQL%02d%02d%02d%02d%02d%02d%03u", now.year % 100, now.month, now.day, now.hour, now.minute,
                      now.second, counter.fetch_add(1) % 1000);
  }

  // Constraint names need to be unique within one table, across its keys and foreign keys, so the
  // definition being edited is enough to search.
  bool ConstraintNameUsed(const TableDef& t, const std::u16string& name) {
    for (const IndexDef& ix : t.indexes) {
      if (ix.IsConstraint() && ix.constraintName == name) return true;
    }
    for (const ForeignKeyDef& fk : t.foreignKeys) {
      if (fk.name == name) return true;
    }
    return false;
  }

  // Index names are unique per schema. The definition covers indexes added by this statement, and
  // the catalog covers those of other tables. An index this statement has already removed is still
  // in the catalog, so its name counts as taken.
  bool IndexNameUsed(const TableDef& t, const std::u16string& schema, const std::u16string& name) {
    for (const IndexDef& ix : t.indexes) {
      if (ix.schema == schema && ix.name == name) return true;
    }
    return catalog::IndexOwner(db_, schema, name).has_value();
  }

  void AddColumn(TableDef& t, const ColumnSpec& decl) {
    for (const ColumnDef& c : t.columns) {
      // SQLite compares column names without regard to case, so "Name" beside "NAME" is refused
      // here even though DB2 could tell quoted names apart.
      if (nr::EqualsNoCase(c.name, decl.column.name)) throw DuplicateColumn(decl.column.name);
      if (c.identity && decl.column.identity) {
        throw MakeError(-372, "428C1", u"Only one ROWID, IDENTITY, ROW CHANGE TIMESTAMP, or security label column is allowed in a table.");
      }
    }
    ColumnDef c = decl.column;
    if (c.identity) {
      // An identity column takes no default and is made NOT NULL whatever the declaration said,
      // which also lets it serve as a key column.
      c.nullable = false;
    } else {
      c.defaultText = CatalogDefault(c, decl.defaultSpec, t);
    }
    t.columns.push_back(std::move(c));
  }

  void AddKey(TableDef& t, const KeySpec& key) {
    IndexDef ix;
    ix.kind = key.kind;
    ix.schema = t.schema;
    for (const std::u16string& name : key.columns) {
      // The name goes into the key as the column definition spells it, so later comparisons
      // against t.columns can be exact.
      const ColumnDef& c = t.columns[static_cast<std::size_t>(Column(t, name))];
      for (const IndexColumn& existing : ix.columns) {
        if (existing.name == c.name) throw DuplicateColumn(c.name);
      }
      // Nullability is judged at this point of the statement: in an ALTER TABLE, a SET NOT NULL
      // that stands earlier in the list already counts.
      if (c.nullable) throw NullableKeyColumn(c.name);
      ix.columns.push_back({c.name, false});
    }
    if (key.kind == IndexKind::Primary && t.PrimaryKey()) {
      throw MakeError(-624, "42889", u"Table " + Quoted(Qualified(t.schema, t.name)) + u" already has a \"PRIMARY KEY\".");
    }
    ix.constraintName = key.constraintName.empty() ? NewName() : key.constraintName;
    if (ConstraintNameUsed(t, ix.constraintName)) throw AlreadyExists(ix.constraintName, u"CONSTRAINT");
    // The index takes the constraint's name if it can. A constraint PK1 on two tables of one
    // schema keeps its name on both, but the second table's index gets a generated one.
    ix.name = ix.constraintName;
    while (IndexNameUsed(t, ix.schema, ix.name)) ix.name = NewName();
    t.indexes.push_back(std::move(ix));
  }

  // Checks a foreign key against the parent and adds it to t. Nothing is written to SQLite here;
  // the caller creates or rebuilds the table afterwards.
  void AddForeignKey(TableDef& t, const ForeignKeySpec& decl) {
    ForeignKeyDef fk;
    fk.name = decl.constraintName.empty() ? NewName() : decl.constraintName;
    if (ConstraintNameUsed(t, fk.name)) throw AlreadyExists(fk.name, u"CONSTRAINT");
    fk.refSchema = Schema(decl.refTable);
    fk.refTable = decl.refTable.name;
    fk.onDelete = decl.onDelete;
    fk.onUpdate = decl.onUpdate;
    bool self = fk.refSchema == t.schema && fk.refTable == t.name;
    // A key that refers to its own table is checked against the definition being edited, because
    // the catalog may not have the table yet or may lack a key added by this same statement.
    TableDef parent = self ? t : Load(fk.refSchema, fk.refTable);
    if (fk.refSchema != t.schema) {
      throw MakeError(-270, "42997", u"Function not supported (Reason code = \"" + fk.name +
                                         u"\": a foreign key must refer to a table of its own schema).");
    }
    for (const std::u16string& name : decl.columns) {
      const ColumnDef& c = t.columns[static_cast<std::size_t>(Column(t, name))];
      // Each column of the key has to accept NULL, since SQLite sets them all when the parent row
      // goes.
      if (fk.onDelete == RefAction::SetNull && !c.nullable) {
        throw MakeError(-629, "42834", u"SET NULL cannot be specified because FOREIGN KEY " + Quoted(fk.name) + u" cannot contain null values.");
      }
      fk.columns.push_back(c.name);
    }
    std::u16string parentName = Qualified(parent.schema, parent.name);
    // Without a column list the key refers to the parent's primary key, in that key's column
    // order, and fails if the parent has none.
    if (decl.refColumns.empty()) {
      const IndexDef* pk = parent.PrimaryKey();
      if (!pk) throw NoUniqueParent(fk.name, parentName);
      for (const IndexColumn& c : pk->columns) fk.refColumns.push_back(c.name);
    } else {
      for (const std::u16string& name : decl.refColumns) {
        int i = parent.FindColumn(name);
        if (i < 0) throw NotAColumn(name, parent);
        fk.refColumns.push_back(parent.columns[static_cast<std::size_t>(i)].name);
      }
    }
    if (fk.refColumns.size() != fk.columns.size()) throw NoUniqueParent(fk.name, parentName);
    // Compared as sets, so REFERENCES P (B, A) matches a key on (A, B). Primary keys and unique
    // constraints qualify; a plain unique index does not.
    std::set<std::u16string> wanted(fk.refColumns.begin(), fk.refColumns.end());
    bool unique = false;
    for (const IndexDef& ix : parent.indexes) {
      if (!ix.IsConstraint()) continue;
      std::set<std::u16string> have;
      for (const IndexColumn& c : ix.columns) have.insert(c.name);
      unique = unique || have == wanted;
    }
    // The size test catches a repeated column: (A, A) shrinks to a set of one while the list holds
    // two.
    if (!unique || wanted.size() != fk.refColumns.size()) throw NoUniqueParent(fk.name, parentName);
    for (std::size_t i = 0; i < fk.columns.size(); ++i) {
      const Db2Type& a = t.columns[static_cast<std::size_t>(t.FindColumn(fk.columns[i]))].type;
      const Db2Type& b = parent.columns[static_cast<std::size_t>(parent.FindColumn(fk.refColumns[i]))].type;
      // Columns are compared in pairs by position. Both the family and the SQLite declaration must
      // agree, so that equal values are stored alike on both sides.
      if (a.Family() != b.Family() || a.SqliteDeclaration() != b.SqliteDeclaration()) {
        throw MakeError(-538, "42830", u"FOREIGN KEY " + Quoted(fk.name) + u" does not conform to the description of the parent key of table " +
                                           Quoted(parentName) + u".");
      }
    }
    t.foreignKeys.push_back(std::move(fk));
    // Several new keys on one table lead to a single check, since foreign_key_check goes through
    // all the table's keys at once.
    if (std::find(checkTables_.begin(), checkTables_.end(), std::make_pair(t.schema, t.name)) == checkTables_.end()) {
      checkTables_.emplace_back(t.schema, t.name);
    }
  }

  // Expects the table to exist in SQLite under t.name, so a rebuild calls it after the final
  // rename.
  void CreateSqliteIndex(const TableDef& t, const IndexDef& ix) {
    std::u16string sql = u"CREATE " + std::u16string(ix.IsUnique() ? u"UNIQUE " : u"") + u"INDEX " + QuoteName(t.schema) + u"." +
                         QuoteName(SqliteIndexName(ix)) + u" ON " + QuoteName(t.name) + u" (";
    for (std::size_t i = 0; i < ix.columns.size(); ++i) {
      sql += (i ? u", " : u"") + QuoteName(ix.columns[i].name) + (ix.columns[i].descending ? u" DESC" : u"");
    }
    try {
      ExecSqlite(db_, sql + u")");
    } catch (const Db2Error& e) {
      // Duplicate rows show up as -803, the error of an insert. For CREATE INDEX that becomes
      // -603; other errors pass unchanged.
      if (e.SqlCode() != -803) throw;
      throw MakeError(-603, "23515", u"A unique index cannot be created because the table contains data that would result in duplicate index entries.");
    }
  }

  // SQLite keeps what SQL text computes as a double: the triggers "nr$real_i.<table>" and
  // "nr$real_u.<table>" round what a row's REAL columns receive to single precision, as DB2
  // keeps a REAL. Made again whenever the table is made or renamed.
  void InstallRealRounding(const TableDef& t, const std::u16string& formerName = {}) {
    const std::u16string schema = QuoteName(t.schema);
    // After a rename the triggers still bear the former name, so both names are cleared. An empty
    // former name means there was no rename.
    for (const std::u16string& name : {formerName, t.name})
      if (!name.empty())
        for (const char16_t* kind : {u"nr$real_i.", u"nr$real_u."})
          ExecSqlite(db_, u"DROP TRIGGER IF EXISTS " + schema + u"." + QuoteName(std::u16string(kind) + name));
    std::u16string columns, changed, rounded;
    for (const ColumnDef& c : t.columns) {
      if (c.type.kind != TypeKind::Real) continue;
      const std::u16string column = QuoteName(c.name);
      columns += (columns.empty() ? u"" : u", ") + column;
      // IS NOT treats two NULLs as equal, so a NULL does not fire the trigger. A value such as 0.1
      // does, because its double differs from its single-precision form; once rounded it no longer
      // differs, and the trigger's own update has nothing left to correct.
      changed += std::u16string(changed.empty() ? u"" : u" OR ") + u"NEW." + column + u" IS NOT DB2_REAL(NEW." + column + u")";
      rounded += (rounded.empty() ? u"" : u", ") + column + u" = DB2_REAL(" + column + u")";
    }
    // Stops after the drops above, so a table that has lost its last REAL column is left without
    // these triggers.
    if (columns.empty()) return;
    const std::u16string body = u" FOR EACH ROW WHEN " + changed + u" BEGIN UPDATE " + QuoteName(t.name) + u" SET " +
                                rounded + u" WHERE rowid = NEW.rowid; END";
    ExecSqlite(db_, u"CREATE TRIGGER " + schema + u"." + QuoteName(u"nr$real_i." + t.name) + u" AFTER INSERT ON " +
                        QuoteName(t.name) + body);
    ExecSqlite(db_, u"CREATE TRIGGER " + schema + u"." + QuoteName(u"nr$real_u." + t.name) + u" AFTER UPDATE OF " +
                        columns + u" ON " + QuoteName(t.name) + body);
  }

  // The schema's table of identity counters, made when first needed.
  std::u16string Counters(const std::u16string& schema) {
    // The name is qualified for use outside triggers. SQLite allows no schema name on the tables a
    // trigger body changes, so the trigger uses the bare name and finds the table in its own file.
    const std::u16string counters = QuoteName(schema) + u"." + QuoteName(kIdentityCounters);
    ExecSqlite(db_, u"CREATE TABLE IF NOT EXISTS " + counters +
                        u" (TABNAME TEXT NOT NULL PRIMARY KEY, START INTEGER NOT NULL, INCREMENT INTEGER NOT NULL, "
                        u"NEXTVALUE INTEGER NOT NULL)");
    return counters;
  }

  // (Re)makes the identity trigger of a table from its definition. `fresh`: its identity
  // column is new, and its counter starts at the declared start value; otherwise the counter
  // keeps where it stands.
  void InstallIdentity(const TableDef& t, bool fresh) {
    const std::u16string qs = QuoteName(t.schema);
    ExecSqlite(db_, u"DROP TRIGGER IF EXISTS " + qs + u"." + QuoteName(IdentityTriggerName(t.name)));
    const ColumnDef* c = IdentityColumnOf(t);
    const std::u16string name = QuoteString(t.name);
    if (!c) {
      // The identity column is gone, so its counter goes too. For a newly created table without an
      // identity this is skipped, and no counter table is made for it.
      if (!fresh) ExecSqlite(db_, u"DELETE FROM " + Counters(t.schema) + u" WHERE TABNAME = " + name);
      return;
    }
    // A fresh identity replaces whatever row is stored under that table name. Otherwise an
    // existing row wins, which matters because a definition loaded from the catalog carries no
    // start value or step of its own.
    ExecSqlite(db_, nr::Format(u"INSERT %s INTO %s (TABNAME, START, INCREMENT, NEXTVALUE) VALUES (%s, %s, %s, %s)",
                               std::u16string(fresh ? u"OR REPLACE" : u"OR IGNORE"), Counters(t.schema), name,
                               nr::ToText(c->identityStart), nr::ToText(c->identityIncrement),
                               nr::ToText(c->identityStart)));
    const std::u16string column = QuoteName(c->name), counters = QuoteName(kIdentityCounters);
    // The first update gives the row the current number, and the second moves the counter on. With
    // start 10 and step 5 the first row gets 10 and leaves 15 for the next. A row inserted with an
    // explicit value does not fire the trigger, so the counter stays where it is.
    ExecSqlite(db_, nr::Format(u"CREATE TRIGGER %s.%s AFTER INSERT ON %s WHEN NEW.%s IS NULL BEGIN "
                               u"UPDATE %s SET %s = (SELECT NEXTVALUE FROM %s WHERE TABNAME = %s) WHERE rowid = NEW.rowid; "
                               u"UPDATE %s SET NEXTVALUE = NEXTVALUE + INCREMENT WHERE TABNAME = %s; END",
                               qs, QuoteName(IdentityTriggerName(t.name)), QuoteName(t.name), column, QuoteName(t.name),
                               column, counters, name, counters, name));
  }

  void RestartIdentity(const TableDef& t, const AlterAction& a) {
    const ColumnDef& col = t.columns[static_cast<std::size_t>(Column(t, a.name))];
    if (!col.identity) {
      throw MakeError(-190, "42837", u"ALTER TABLE " + Quoted(Qualified(t.schema, t.name)) + u" specified attributes for column " +
                                         Quoted(col.name) + u" that are not compatible with the existing column.");
    }
    const std::u16string name = QuoteString(t.name);
    // Without a given value the counter returns to the START kept in its row. The row must exist
    // already, since an UPDATE that matches nothing changes nothing.
    ExecSqlite(db_, u"UPDATE " + Counters(t.schema) + u" SET NEXTVALUE = " +
                        (a.restartWith ? nr::ToText(*a.restartWith) : std::u16string(u"START")) + u" WHERE TABNAME = " + name);
  }

  // Builds the table anew from its definition and copies the rows over; `source` gives
  // for each new column the old column it takes its values from, or -1.
  void Rebuild(const TableDef& from, const TableDef& to, const std::vector<int>& source) {
    const std::u16string work = u"nr$rebuild";
    std::u16string schema = QuoteName(to.schema);
    // Built under a working name because the old table still holds the real one until its rows are
    // copied.
    ExecSqlite(db_, SqliteTableSql(to, work));
    std::u16string targets, values;
    for (std::size_t i = 0; i < to.columns.size(); ++i) {
      // A new column is left out of the INSERT, so the copied rows receive the default declared in
      // the new table.
      if (source[i] < 0) continue;
      const ColumnDef& oldColumn = from.columns[static_cast<std::size_t>(source[i])];
      const ColumnDef& newColumn = to.columns[i];
      targets += (targets.empty() ? u"" : u", ") + QuoteName(newColumn.name);
      std::u16string value = QuoteName(oldColumn.name);
      // Values of an unchanged type are copied as they stand. Otherwise DB2_ASSIGN receives the
      // value with both types, plus the table and column names.
      if (!(oldColumn.type == newColumn.type)) {
        value = nr::Format(u"DB2_ASSIGN(%s, %s, %s, %d, %s, %s, %d, %s, %s)", value, QuoteString(newColumn.type.CatalogName()),
                           nr::ToText(newColumn.type.CatalogLength()), newColumn.type.CatalogScale(),
                           QuoteString(oldColumn.type.CatalogName()), nr::ToText(oldColumn.type.CatalogLength()),
                           oldColumn.type.CatalogScale(), QuoteString(Qualified(to.schema, to.name)), QuoteString(newColumn.name));
      }
      values += (values.empty() ? u"" : u", ") + value;
    }
    if (!targets.empty()) {
      try {
        ExecSqlite(db_, u"INSERT INTO " + schema + u"." + QuoteName(work) + u" (" + targets + u") SELECT " + values + u" FROM " +
                            schema + u"." + QuoteName(from.name));
      } catch (const Db2Error& e) {
        std::u16string message = e.Message();
        // The error would otherwise name the working table, which the user does not know.
        nr::ReplaceAll(message, work, Qualified(to.schema, to.name));
        throw Db2Error(e.SqlCode(), e.SqlState(), message);
      }
    }
    // Dropping the old table also removes its indexes and triggers. Their names are then free, so
    // the indexes and triggers are made after the rename.
    ExecSqlite(db_, u"DROP TABLE " + schema + u"." + QuoteName(from.name));
    ExecSqlite(db_, u"ALTER TABLE " + schema + u"." + QuoteName(work) + u" RENAME TO " + QuoteName(to.name));
    for (const IndexDef& ix : to.indexes) CreateSqliteIndex(to, ix);
    InstallRealRounding(to);
    const ColumnDef* identity = IdentityColumnOf(to);
    const ColumnDef* had = IdentityColumnOf(from);
    // The counter starts anew when the table had no identity column or one of another name. If it
    // is the same column, the counter keeps its place across the rebuild.
    InstallIdentity(to, identity && !(had && had->name == identity->name));
  }

  // The starting map, in which each column takes its own old values: three columns give 0, 1, 2.
  static std::vector<int> SameColumns(const TableDef& t) {
    std::vector<int> source(t.columns.size());
    for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<int>(i);
    return source;
  }

  // Foreign keys of other tables that refer to `parent` and match `keep` = false are
  // dropped; their tables are rebuilt at the end of the statement.
  template <typename Predicate>
  void DropReferencingKeys(TableDef& parent, Predicate drop) {
    // The list comes from the catalog, so it shows the children as they were before this
    // statement.
    for (auto& [schema, name] : catalog::ChildTables(db_, parent.schema, parent.name)) {
      if (schema == parent.schema && name == parent.name) continue;
      auto found = std::find_if(children_.begin(), children_.end(), [&](const auto& c) { return c.second.schema == schema && c.second.name == name; });
      // A child is loaded once and its pending copy is used from then on, so a second dropped key
      // adds to the first instead of undoing it. The pair begins with two equal copies: the first
      // stays as the source for Rebuild, and the second loses keys.
      if (found == children_.end()) {
        TableDef child = Load(schema, name);
        children_.emplace_back(child, child);
        found = std::prev(children_.end());
      }
      auto& fks = found->second.foreignKeys;
      fks.erase(std::remove_if(fks.begin(), fks.end(), [&](const ForeignKeyDef& fk) {
                  return fk.refSchema == parent.schema && fk.refTable == parent.name && drop(fk);
                }), fks.end());
    }
    // The table's own references to itself are edited in place, as the caller rebuilds or drops
    // that table anyway.
    auto& own = parent.foreignKeys;
    own.erase(std::remove_if(own.begin(), own.end(), [&](const ForeignKeyDef& fk) {
                return fk.refSchema == parent.schema && fk.refTable == parent.name && drop(fk);
              }), own.end());
  }

  // Also removes the foreign keys that rest on this key, found by comparing column sets, so the
  // order of the columns does not matter. Must run before the index is erased, as the columns are
  // read from it.
  void DropKey(TableDef& t, std::size_t index) {
    std::set<std::u16string> columns;
    for (const IndexColumn& c : t.indexes[index].columns) columns.insert(c.name);
    DropReferencingKeys(t, [&](const ForeignKeyDef& fk) { return std::set<std::u16string>(fk.refColumns.begin(), fk.refColumns.end()) == columns; });
    t.indexes.erase(t.indexes.begin() + static_cast<std::ptrdiff_t>(index));
  }

  // Only foreign keys differ between the two definitions, so each column is copied from the same
  // position. SQLite cannot drop a constraint from an existing table, hence the rebuild.
  void RebuildChildren() {
    for (auto& [before, after] : children_) {
      Rebuild(before, after, SameColumns(after));
      catalog::SaveTable(db_, after);
    }
  }

  // Without a schema the pragma looks at "main" only, where no user table lives.
  void CheckForeignKeys() {
    for (const auto& [schema, table] : checkTables_) {
      SqliteStatement stmt = PrepareSqlite(db_, u"PRAGMA " + QuoteName(schema) + u".foreign_key_check(" + QuoteName(table) + u")");
      int rc = StepSqlite(stmt.get());
      if (rc == SQLITE_DONE) continue;
      if (rc != SQLITE_ROW) ThrowSqliteError(db_, rc);
      throw MakeError(-667, "23520", u"The FOREIGN KEY cannot be created because the table contains rows with foreign key values "
                                     u"that cannot be found in the parent key of the parent table.");
    }
  }

  void Do(const CreateTable& c) {
    TableDef t;
    t.schema = Schema(c.table);
    t.name = c.table.name;
    // Creates the schema implicitly. If a later step fails, the rollback takes this row away
    // again.
    catalog::AddSchema(db_, t.schema);
    if (catalog::LoadTable(db_, t.schema, t.name)) throw AlreadyExists(Qualified(t.schema, t.name), u"TABLE");
    // Columns come before keys, and keys before foreign keys, because each step looks up what the
    // earlier ones added. A foreign key to the same table needs its primary key in t already.
    for (const ColumnSpec& decl : c.columns) AddColumn(t, decl);
    for (const KeySpec& key : c.keys) AddKey(t, key);
    for (const ForeignKeySpec& fk : c.foreignKeys) AddForeignKey(t, fk);
    ExecSqlite(db_, SqliteTableSql(t, t.name));
    for (const IndexDef& ix : t.indexes) CreateSqliteIndex(t, ix);
    InstallRealRounding(t);
    InstallIdentity(t, true);
    catalog::SaveTable(db_, t);
  }

  void Do(const AlterTable& c) {
    const TableDef before = Load(Schema(c.table), c.table.name);
    TableDef t = before;
    // Runs parallel to t.columns from here on. Starting with A, B, C it is 0, 1, 2; dropping B
    // leaves 0, 2 and adding D gives 0, 2, -1. An action that adds or removes a column must change
    // both.
    std::vector<int> source = SameColumns(t);
    // Restarting an identity changes its counter only; the table need not be built anew.
    std::vector<const AlterAction*> restarts;
    for (const AlterAction& a : c.actions)
      if (a.kind == AlterAction::Kind::RestartIdentity) restarts.push_back(&a);
    // The catalog stores no counters, so nothing is saved either. An empty action list also ends
    // here, with the table untouched.
    if (restarts.size() == c.actions.size()) {
      for (const AlterAction* a : restarts) RestartIdentity(t, *a);
      return;
    }
    // Actions are applied to t in the order written, so a later one sees the effect of an earlier
    // one. SQLite is changed once, by the single rebuild after the loop.
    for (const AlterAction& a : c.actions) {
      switch (a.kind) {
        case AlterAction::Kind::RestartIdentity: break;  // once the table is rebuilt
        case AlterAction::Kind::AddColumn:
          // Existing rows would need a value for the new column, and these two kinds of default
          // provide none.
          if (!a.column.column.identity && !a.column.column.nullable &&
              (a.column.defaultSpec.kind == DefaultSpec::Kind::None || a.column.defaultSpec.kind == DefaultSpec::Kind::Null)) {
            throw MakeError(-193, "42601", u"In an ALTER TABLE statement, the column " + Quoted(a.column.column.name) +
                                               u" has been specified as NOT NULL and either the DEFAULT clause was not specified "
                                               u"or was specified as DEFAULT NULL.");
          }
          AddColumn(t, a.column);
          source.push_back(-1);
          break;
        case AlterAction::Kind::SetDataType: {
          ColumnDef& col = t.columns[static_cast<std::size_t>(Column(t, a.name))];
          // On top of the general rule, an identity column has to stay an integer, as its trigger
          // writes counter values into it.
          if (!IsCompatibleChange(col.type, a.type) || (col.identity && !a.type.IsIntegerKind())) {
            throw MakeError(-190, "42837", u"ALTER TABLE " + Quoted(Qualified(t.schema, t.name)) + u" specified attributes for column " +
                                               Quoted(col.name) + u" that are not compatible with the existing column.");
          }
          col.type = a.type;
          // The default is written anew for the new type, and one that does not fit it stops the
          // statement with -574.
          if (col.defaultText) col.defaultText = CatalogDefault(col, ParseDefaultText(*col.defaultText), t);
          break;
        }
        // Rows that hold NULL are not looked for here; they make the copy in Rebuild fail on the
        // new table's NOT NULL.
        case AlterAction::Kind::SetNotNull: t.columns[static_cast<std::size_t>(Column(t, a.name))].nullable = false; break;
        case AlterAction::Kind::DropNotNull: {
          ColumnDef& col = t.columns[static_cast<std::size_t>(Column(t, a.name))];
          for (const IndexDef& ix : t.indexes) {
            for (const IndexColumn& ic : ix.columns) {
              // Key columns must stay NOT NULL, as AddKey demands. Columns that are just in a
              // plain or unique index may become nullable.
              if (ix.IsConstraint() && ic.name == col.name) throw NullableKeyColumn(col.name);
            }
          }
          // An identity column stays NOT NULL, and the action passes without an error.
          if (!col.identity) col.nullable = true;
          break;
        }
        case AlterAction::Kind::SetDefault: {
          ColumnDef& col = t.columns[static_cast<std::size_t>(Column(t, a.name))];
          col.defaultText = col.identity ? std::nullopt : CatalogDefault(col, a.defaultSpec, t);
          break;
        }
        case AlterAction::Kind::DropDefault: t.columns[static_cast<std::size_t>(Column(t, a.name))].defaultText.reset(); break;
        case AlterAction::Kind::DropColumn: DropColumn(t, source, a.name); break;
        case AlterAction::Kind::AddKey: AddKey(t, a.key); break;
        case AlterAction::Kind::AddForeignKey: AddForeignKey(t, a.foreignKey); break;
        case AlterAction::Kind::DropPrimaryKey: {
          auto pk = std::find_if(t.indexes.begin(), t.indexes.end(), [](const IndexDef& ix) { return ix.kind == IndexKind::Primary; });
          if (pk == t.indexes.end()) {
            throw MakeError(-539, "42888", u"Table " + Quoted(Qualified(t.schema, t.name)) + u" does not have a \"PRIMARY\" key.");
          }
          DropKey(t, static_cast<std::size_t>(pk - t.indexes.begin()));
          break;
        }
        case AlterAction::Kind::DropConstraint:
        case AlterAction::Kind::DropForeignKey:
        case AlterAction::Kind::DropUnique: DropConstraint(t, a); break;
      }
    }
    Rebuild(before, t, source);
    // Comes after the rebuild, which creates the counter row of a new identity column and would
    // otherwise overwrite the restarted value.
    for (const AlterAction* a : restarts) RestartIdentity(t, *a);
    catalog::SaveTable(db_, t);
  }

  // Removes the column along with the indexes, keys and foreign keys of this table that use it. A
  // foreign key that refers to the column stops the drop.
  void DropColumn(TableDef& t, std::vector<int>& source, const std::u16string& name) {
    std::size_t index = static_cast<std::size_t>(Column(t, name));
    std::u16string column = t.columns[index].name;
    if (t.columns.size() == 1) {
      throw MakeError(-195, "42814", u"The last column of " + Quoted(Qualified(t.schema, t.name)) + u" cannot be dropped.");
    }
    for (auto& [schema, table] : catalog::ChildTables(db_, t.schema, t.name)) {
      // For references within the same table the edited definition counts, so a foreign key
      // dropped earlier in the statement no longer blocks the column.
      TableDef child = (schema == t.schema && table == t.name) ? t : Load(schema, table);
      for (const ForeignKeyDef& fk : child.foreignKeys) {
        if (fk.refSchema == t.schema && fk.refTable == t.name &&
            std::find(fk.refColumns.begin(), fk.refColumns.end(), column) != fk.refColumns.end()) {
          throw MakeError(-478, "42893", u"DROP, ALTER, TRANSFER OWNERSHIP or REVOKE on object type \"COLUMN\" cannot be processed "
                                         u"because there is an object " + Quoted(fk.name) + u", of type \"FOREIGN KEY\", which depends on it.");
        }
      }
    }
    auto uses = [&](const auto& list) { return std::find(list.begin(), list.end(), column) != list.end(); };
    // An index goes as a whole even if the column is just one of several in it.
    t.indexes.erase(std::remove_if(t.indexes.begin(), t.indexes.end(), [&](const IndexDef& ix) {
                      return std::any_of(ix.columns.begin(), ix.columns.end(), [&](const IndexColumn& c) { return c.name == column; });
                    }), t.indexes.end());
    t.foreignKeys.erase(std::remove_if(t.foreignKeys.begin(), t.foreignKeys.end(), [&](const ForeignKeyDef& fk) { return uses(fk.columns); }),
                        t.foreignKeys.end());
    t.columns.erase(t.columns.begin() + static_cast<std::ptrdiff_t>(index));
    // Keeps the map in step with the columns, otherwise the columns after this one would receive
    // their neighbours' values.
    source.erase(source.begin() + static_cast<std::ptrdiff_t>(index));
  }

  // Looks first among keys, then among foreign keys. DROP CONSTRAINT accepts both, DROP UNIQUE
  // only unique constraints, DROP FOREIGN KEY only foreign keys. A name that fits none gives -204.
  void DropConstraint(TableDef& t, const AlterAction& a) {
    if (a.kind != AlterAction::Kind::DropForeignKey) {
      for (std::size_t i = 0; i < t.indexes.size(); ++i) {
        const IndexDef& ix = t.indexes[i];
        bool kindFits = a.kind == AlterAction::Kind::DropConstraint || ix.kind == IndexKind::UniqueConstraint;
        if (ix.IsConstraint() && ix.constraintName == a.name && kindFits) {
          DropKey(t, i);
          // Leaves at once, since DropKey has erased an element of the vector being walked and ix
          // no longer refers to it.
          return;
        }
      }
    }
    if (a.kind != AlterAction::Kind::DropUnique) {
      auto fk = std::find_if(t.foreignKeys.begin(), t.foreignKeys.end(), [&](const ForeignKeyDef& f) { return f.name == a.name; });
      if (fk != t.foreignKeys.end()) {
        t.foreignKeys.erase(fk);
        return;
      }
    }
    throw Undefined(a.name);
  }

  void Do(const DropTable& c) {
    TableDef t = Load(Schema(c.table), c.table.name);
    // The predicate accepts each key, so every foreign key that refers to this table is removed,
    // and the child tables themselves stay.
    DropReferencingKeys(t, [](const ForeignKeyDef&) { return true; });
    RebuildChildren();
    // The children have been rebuilt already; without this Run would rebuild them a second time.
    children_.clear();
    ExecSqlite(db_, u"DROP TABLE " + QuoteName(t.schema) + u"." + QuoteName(t.name));
    // SQLite drops the table's triggers with it, but the counter is a row of another table and
    // would remain.
    if (IdentityColumnOf(t)) ExecSqlite(db_, u"DELETE FROM " + Counters(t.schema) + u" WHERE TABNAME = " + QuoteString(t.name));
    catalog::RemoveTable(db_, t.schema, t.name);
  }

  void Do(const RenameTable& c) {
    TableDef t = Load(Schema(c.table), c.table.name);
    if (catalog::LoadTable(db_, t.schema, c.newName)) throw AlreadyExists(Qualified(t.schema, c.newName), u"TABLE");
    // A foreign key in either direction prevents the rename, so no stored reference to the old
    // name has to be changed.
    if (!t.foreignKeys.empty() || !catalog::ChildTables(db_, t.schema, t.name).empty()) {
      throw MakeError(-750, "42986", u"The source table cannot be renamed because it is referenced in a view, materialized query "
                                     u"table, trigger, SQL function, SQL method, check constraint, or referential constraint.");
    }
    ExecSqlite(db_, u"ALTER TABLE " + QuoteName(t.schema) + u"." + QuoteName(t.name) + u" RENAME TO " + QuoteName(c.newName));
    // SaveTable clears the rows under the new name only, so those under the old one are removed
    // here.
    catalog::RemoveTable(db_, t.schema, t.name);
    const std::u16string former = t.name;
    if (IdentityColumnOf(t)) {
      // The counter goes with the table under its new name.
      ExecSqlite(db_, u"DROP TRIGGER IF EXISTS " + QuoteName(t.schema) + u"." + QuoteName(IdentityTriggerName(t.name)));
      // Must happen before InstallIdentity, which keeps an existing row. Without it a second row
      // would be created under the new name and the numbering would begin again.
      ExecSqlite(db_, u"UPDATE " + Counters(t.schema) + u" SET TABNAME = " + QuoteString(c.newName) + u" WHERE TABNAME = " +
                          QuoteString(t.name));
    }
    t.name = c.newName;
    InstallRealRounding(t, former);
    // The counter is not fresh: just the trigger is made again, with the new table name in its own
    // name and its text.
    if (IdentityColumnOf(t)) InstallIdentity(t, false);
    catalog::SaveTable(db_, t);
  }

  void Do(const CreateIndex& c) {
    TableDef t = Load(Schema(c.table), c.table.name);
    IndexDef ix;
    ix.schema = Schema(c.index);
    ix.name = c.index.name;
    // Unlike a key, a unique index accepts nullable columns, so nullability is not tested.
    ix.kind = c.unique ? IndexKind::UniqueIndex : IndexKind::Index;
    if (IndexNameUsed(t, ix.schema, ix.name)) throw AlreadyExists(Qualified(ix.schema, ix.name), u"INDEX");
    for (const IndexColumn& column : c.columns) {
      std::u16string name = t.columns[static_cast<std::size_t>(Column(t, column.name))].name;
      for (const IndexColumn& existing : ix.columns) {
        if (existing.name == name) throw DuplicateColumn(name);
      }
      ix.columns.push_back({name, column.descending});
    }
    // Built in SQLite straight away, without a rebuild, so duplicate rows are found before the
    // catalog is changed.
    CreateSqliteIndex(t, ix);
    t.indexes.push_back(std::move(ix));
    catalog::SaveTable(db_, t);
  }

  void Do(const DropIndex& c) {
    std::u16string schema = Schema(c.index);
    auto owner = catalog::IndexOwner(db_, schema, c.index.name);
    if (!owner) throw Undefined(Qualified(schema, c.index.name));
    TableDef t = Load(owner->first, owner->second);
    // Finds the index without a test for failure, because the owner was looked up by the same
    // schema and name and Load reads that row back.
    auto ix = std::find_if(t.indexes.begin(), t.indexes.end(), [&](const IndexDef& i) { return i.schema == schema && i.name == c.index.name; });
    // An index that carries a primary key or unique constraint can go only with its constraint,
    // through ALTER TABLE.
    if (ix->IsConstraint()) throw MakeError(-669, "42917", u"A system required index cannot be dropped explicitly.");
    ExecSqlite(db_, u"DROP INDEX " + QuoteName(t.schema) + u"." + QuoteName(SqliteIndexName(*ix)));
    t.indexes.erase(ix);
    catalog::SaveTable(db_, t);
  }

  void Do(const CreateSchema& c) {
    // An explicit CREATE SCHEMA fails on an existing name, while CREATE TABLE accepts one quietly.
    // AddSchema alone would not report it.
    if (catalog::SchemaExists(db_, c.name)) throw AlreadyExists(c.name, u"SCHEMA");
    catalog::AddSchema(db_, c.name);
  }

  void Do(const DropSchema& c) {
    if (!catalog::SchemaExists(db_, c.name)) throw Undefined(c.name);
    // The schema must be empty. One table in it is enough to refuse, and the error names the first
    // one found.
    for (const auto& [schema, table] : catalog::AllTables(db_)) {
      if (schema == c.name) {
        throw MakeError(-478, "42893", u"DROP, ALTER, TRANSFER OWNERSHIP or REVOKE on object type \"SCHEMA\" cannot be processed "
                                       u"because there is an object " + Quoted(Qualified(schema, table)) + u", of type \"TABLE\", which depends on it.");
      }
    }
    SqliteStatement stmt = PrepareSqlite(db_, u"DELETE FROM SYSIBM.SQLSCHEMAS WHERE TABLE_SCHEM = ?");
    BindSqlite(db_, stmt.get(), 1, Value::Text(c.name));
    // The DELETE takes effect with this step, and DONE is its one good outcome, since it returns
    // no rows.
    if (int rc = StepSqlite(stmt.get()); rc != SQLITE_DONE) ThrowSqliteError(db_, rc);
  }

  Session& s_;
  sqlite3* db_;
  std::vector<std::pair<TableDef, TableDef>> children_;  // before, after
  std::vector<std::pair<std::u16string, std::u16string>> checkTables_;  // tables that gained a foreign key
};

}  // namespace

// A new Executor per command, so that pending children and checks start out empty.
void ExecuteDdl(Session& session, const ddl::Command& command) { Executor(session).Run(command); }

}  // namespace db2
