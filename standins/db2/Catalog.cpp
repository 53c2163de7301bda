/*
 * Keeps table definitions as rows in SQLite tables shaped like the DB2 catalog and reads them
 * back. SaveTable clears a table's rows and inserts the definition anew, and LoadTable rebuilds
 * the same definition from them, so the two must agree on column order, rule letters and list
 * format. Lists are written twice, in a DB2-looking form for display and in the NR_ columns, which
 * are the ones LoadTable reads. Statements run through the small Query wrapper. Nothing here opens
 * a transaction, so a caller that wants several changes to stand or fall together must hold one.
 */
#include "standins/db2/Catalog.h"

#include "platform/text/Text.h"
#include "standins/db2/Sqlite.h"

namespace db2::catalog {
namespace {

// A control character, so that names with blanks, commas, plus or minus signs split back exactly.
// Lists already stored use it, so another value would make them unreadable to SplitList.
constexpr char16_t kSeparator = 0x1F;

const char16_t* const kSystemSchemas[] = {u"NULLID", u"SQLJ", u"SYSCAT", u"SYSFUN", u"SYSIBM", u"SYSIBMADM",
                                          u"SYSIBMINTERNAL", u"SYSIBMTS", u"SYSPROC", u"SYSPUBLIC", u"SYSSTAT", u"SYSTOOLS"};

std::u16string JoinList(const std::vector<std::u16string>& names, char16_t separator) {
  std::u16string out;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i) out.push_back(separator);
    out += names[i];
  }
  return out;
}

// Takes apart what JoinList wrote with kSeparator. Empty text means no names and is answered
// before Split is asked.
std::vector<std::u16string> SplitList(const std::u16string& text) {
  if (text.empty()) return {};
  return nr::Split(text, kSeparator);
}

// Puts a blank before each name, the first included: A and B give " A B". A name that holds a
// blank cannot be told apart here, which is why LoadTable reads the NR_ lists instead.
std::u16string BlankSeparated(const std::vector<std::u16string>& names) {
  std::u16string out;
  for (const auto& n : names) out += u" " + n;
  return out;
}

// RuleFromLetter is the inverse and must be changed together with this. NoAction is the fallback
// on both sides, written as A.
char16_t RuleLetter(RefAction a) {
  switch (a) {
    case RefAction::Cascade: return u'C';
    case RefAction::SetNull: return u'N';
    case RefAction::Restrict: return u'R';
    default: return u'A';
  }
}

// A letter other than C, N or R reads as NoAction, so unexpected catalog text does not fail the
// load.
RefAction RuleFromLetter(const std::u16string& t) {
  if (t == u"C") return RefAction::Cascade;
  if (t == u"N") return RefAction::SetNull;
  if (t == u"R") return RefAction::Restrict;
  return RefAction::NoAction;
}

// Wraps one prepared statement on a connection it does not own. Values are bound in the order of
// the question marks, and Bind returns the object so that calls chain. Bind them before the first
// Next, since SQLite refuses bindings on a statement that is being stepped; the column readers
// refer to the row Next has just reached.
class Query {
 public:
  Query(sqlite3* db, std::u16string_view sql) : db_(db), stmt_(PrepareSqlite(db, sql)) {}
  Query& Bind(const Value& v) {
    // SQLite numbers parameters from 1, so the counter is raised before use: the first Bind fills
    // parameter 1.
    BindSqlite(db_, stmt_.get(), ++bound_, v);
    return *this;
  }
  Query& Bind(const std::u16string& text) { return Bind(Value::Text(text)); }
  Query& Bind(std::int64_t n) { return Bind(Value::Integer(n)); }
  bool Next() {
    int rc = StepSqlite(stmt_.get());
    if (rc == SQLITE_ROW) return true;
    // Errors leave as exceptions, so false from Next means just that the rows have come to an end.
    if (rc != SQLITE_DONE) ThrowSqliteError(db_, rc);
    return false;
  }
  // Steps the statement to its end and ignores rows. An INSERT or DELETE does nothing until it is
  // stepped, so a chain of Bind calls without Run changes no data.
  void Run() {
    while (Next()) {
    }
  }
  // An integer comes back as its digits; NULL and the remaining kinds come back as empty text.
  // Where NULL has a meaning of its own, ask IsNull first.
  std::u16string Text(int col) const {
    Value v = ReadSqlite(stmt_.get(), col);
    if (v.kind() == Value::Kind::Text) return v.AsText();
    if (v.kind() == Value::Kind::Integer) return nr::ToText(v.AsInteger());
    return u"";
  }
  bool IsNull(int col) const { return sqlite3_column_type(stmt_.get(), col) == SQLITE_NULL; }
  std::int64_t Int(int col) const { return sqlite3_column_int64(stmt_.get(), col); }

 private:
  sqlite3* db_;
  SqliteStatement stmt_;
  int bound_ = 0;
};

}  // namespace

// Can run again on an existing catalog, since tables and schema rows that are already there are
// kept. SYSCAT and SYSIBM must be attached beforehand. The key of SYSINDEXES is (CREATOR, NAME),
// so an index name is unique within its own schema, whichever table the index belongs to.
void CreateTables(sqlite3* db) {
  ExecSqlite(db, u"CREATE TABLE IF NOT EXISTS SYSCAT.TABLES(TABSCHEMA TEXT NOT NULL, TABNAME TEXT NOT NULL, TYPE TEXT NOT NULL, "
                 u"COLCOUNT INTEGER, PRIMARY KEY(TABSCHEMA, TABNAME))");
  ExecSqlite(db, u"CREATE TABLE IF NOT EXISTS SYSCAT.COLUMNS(TABSCHEMA TEXT NOT NULL, TABNAME TEXT NOT NULL, COLNAME TEXT NOT NULL, "
                 u"COLNO INTEGER NOT NULL, TYPESCHEMA TEXT, TYPENAME TEXT NOT NULL, LENGTH INTEGER NOT NULL, SCALE INTEGER NOT NULL, "
                 u"\"DEFAULT\" TEXT, NULLS TEXT NOT NULL, IDENTITY TEXT NOT NULL, PRIMARY KEY(TABSCHEMA, TABNAME, COLNO))");
  ExecSqlite(db, u"CREATE TABLE IF NOT EXISTS SYSCAT.\"REFERENCES\"(CONSTNAME TEXT NOT NULL, TABSCHEMA TEXT NOT NULL, TABNAME TEXT NOT NULL, "
                 u"REFKEYNAME TEXT, REFTABSCHEMA TEXT NOT NULL, REFTABNAME TEXT NOT NULL, COLCOUNT INTEGER NOT NULL, "
                 u"DELETERULE TEXT NOT NULL, UPDATERULE TEXT NOT NULL, FK_COLNAMES TEXT NOT NULL, PK_COLNAMES TEXT NOT NULL, "
                 u"NR_FK_COLUMNS TEXT NOT NULL, NR_PK_COLUMNS TEXT NOT NULL, PRIMARY KEY(TABSCHEMA, TABNAME, CONSTNAME))");
  ExecSqlite(db, u"CREATE TABLE IF NOT EXISTS SYSIBM.SYSINDEXES(NAME TEXT NOT NULL, CREATOR TEXT NOT NULL, TBNAME TEXT NOT NULL, "
                 u"TBCREATOR TEXT NOT NULL, COLNAMES TEXT NOT NULL, COLCOUNT INTEGER NOT NULL, UNIQUERULE TEXT NOT NULL, "
                 u"INDEXTYPE TEXT NOT NULL, SYSTEM_REQUIRED INTEGER NOT NULL, NR_CONSTNAME TEXT, NR_COLUMNS TEXT NOT NULL, "
                 u"NR_ORDER TEXT NOT NULL, PRIMARY KEY(CREATOR, NAME))");
  ExecSqlite(db, u"CREATE TABLE IF NOT EXISTS SYSIBM.SQLSCHEMAS(TABLE_CAT TEXT, TABLE_SCHEM TEXT NOT NULL PRIMARY KEY)");
  for (const char16_t* s : kSystemSchemas) AddSchema(db, s);
}

// Whether a table exists is judged by its column rows, not by SYSCAT.TABLES: no columns gives
// nullopt. Indexes and foreign keys are read only after that.
std::optional<TableDef> LoadTable(sqlite3* db, const std::u16string& schema, const std::u16string& table) {
  TableDef def;
  def.schema = schema;
  def.name = table;
  // COLNO restores the declared order. Positions in def.columns carry meaning for callers that map
  // old columns to new ones by index.
  Query columns(db, u"SELECT COLNAME, TYPENAME, LENGTH, SCALE, \"DEFAULT\", NULLS, IDENTITY FROM SYSCAT.COLUMNS "
                    u"WHERE TABSCHEMA = ? AND TABNAME = ? ORDER BY COLNO");
  columns.Bind(schema).Bind(table);
  while (columns.Next()) {
    ColumnDef c;
    c.name = columns.Text(0);
    c.type = TypeFromCatalog(columns.Text(1), columns.Int(2), static_cast<int>(columns.Int(3)));
    // A NULL here means that no default was declared, while an explicit DEFAULT NULL is stored as
    // the word NULL, so the two must stay distinct.
    if (!columns.IsNull(4)) c.defaultText = columns.Text(4);
    c.nullable = columns.Text(5) == u"Y";
    // Just the flag is stored. The catalog has no column for the start value or step, so a loaded
    // definition does not bring them back.
    c.identity = columns.Text(6) == u"Y";
    def.columns.push_back(std::move(c));
  }
  if (def.columns.empty()) return std::nullopt;

  // SaveTable inserts indexes in list order, and sorting by rowid returns them in that order.
  Query indexes(db, u"SELECT CREATOR, NAME, UNIQUERULE, NR_CONSTNAME, NR_COLUMNS, NR_ORDER FROM SYSIBM.SYSINDEXES "
                    u"WHERE TBCREATOR = ? AND TBNAME = ? ORDER BY rowid");
  indexes.Bind(schema).Bind(table);
  while (indexes.Next()) {
    IndexDef ix;
    ix.schema = indexes.Text(0);
    ix.name = indexes.Text(1);
    std::u16string rule = indexes.Text(2);
    bool constraint = !indexes.IsNull(3);
    if (constraint) ix.constraintName = indexes.Text(3);
    // P is the primary key. U covers two kinds, told apart by the constraint name: present means a
    // unique constraint, NULL means a plain unique index. Other letters give an ordinary index.
    ix.kind = rule == u"P" ? IndexKind::Primary
                           : rule == u"U" ? (constraint ? IndexKind::UniqueConstraint : IndexKind::UniqueIndex) : IndexKind::Index;
    std::vector<std::u16string> names = SplitList(indexes.Text(4));
    std::u16string order = indexes.Text(5);
    // NR_ORDER holds one letter per column. Names A and B with "AD" give A ascending and B
    // descending; a missing letter counts as ascending.
    for (std::size_t i = 0; i < names.size(); ++i) ix.columns.push_back({names[i], i < order.size() && order[i] == u'D'});
    def.indexes.push_back(std::move(ix));
  }

  Query refs(db, u"SELECT CONSTNAME, REFTABSCHEMA, REFTABNAME, DELETERULE, UPDATERULE, NR_FK_COLUMNS, NR_PK_COLUMNS "
                 u"FROM SYSCAT.\"REFERENCES\" WHERE TABSCHEMA = ? AND TABNAME = ? ORDER BY rowid");
  refs.Bind(schema).Bind(table);
  while (refs.Next()) {
    ForeignKeyDef fk;
    fk.name = refs.Text(0);
    fk.refSchema = refs.Text(1);
    fk.refTable = refs.Text(2);
    fk.onDelete = RuleFromLetter(refs.Text(3));
    fk.onUpdate = RuleFromLetter(refs.Text(4));
    fk.columns = SplitList(refs.Text(5));
    fk.refColumns = SplitList(refs.Text(6));
    def.foreignKeys.push_back(std::move(fk));
  }
  return def;
}

// Deletes the rows that describe this table. Foreign keys of other tables that point at it stay,
// and so does its schema row. Indexes are matched by TBCREATOR, the table's schema, because
// CREATOR is the index's own schema and may differ.
void RemoveTable(sqlite3* db, const std::u16string& schema, const std::u16string& table) {
  Query(db, u"DELETE FROM SYSCAT.TABLES WHERE TABSCHEMA = ? AND TABNAME = ?").Bind(schema).Bind(table).Run();
  Query(db, u"DELETE FROM SYSCAT.COLUMNS WHERE TABSCHEMA = ? AND TABNAME = ?").Bind(schema).Bind(table).Run();
  Query(db, u"DELETE FROM SYSCAT.\"REFERENCES\" WHERE TABSCHEMA = ? AND TABNAME = ?").Bind(schema).Bind(table).Run();
  Query(db, u"DELETE FROM SYSIBM.SYSINDEXES WHERE TBCREATOR = ? AND TBNAME = ?").Bind(schema).Bind(table).Run();
}

// Old rows go first, so columns, indexes and keys that are no longer in the definition disappear
// as well. A failure halfway leaves the table partly described unless the caller rolls back.
void SaveTable(sqlite3* db, const TableDef& t) {
  RemoveTable(db, t.schema, t.name);
  Query(db, u"INSERT INTO SYSCAT.TABLES(TABSCHEMA, TABNAME, TYPE, COLCOUNT) VALUES (?, ?, 'T', ?)")
      .Bind(t.schema).Bind(t.name).Bind(static_cast<std::int64_t>(t.columns.size())).Run();
  for (std::size_t i = 0; i < t.columns.size(); ++i) {
    const ColumnDef& c = t.columns[i];
    Query q(db, u"INSERT INTO SYSCAT.COLUMNS(TABSCHEMA, TABNAME, COLNAME, COLNO, TYPESCHEMA, TYPENAME, LENGTH, SCALE, "
                u"\"DEFAULT\", NULLS, IDENTITY) VALUES (?, ?, ?, ?, 'SYSIBM', ?, ?, ?, ?, ?, ?)");
    // The chain must follow the order of the question marks. TYPESCHEMA is written into the SQL as
    // a literal and takes no binding. COLNO counts from 0.
    q.Bind(t.schema).Bind(t.name).Bind(c.name).Bind(static_cast<std::int64_t>(i)).Bind(c.type.CatalogName())
        .Bind(c.type.CatalogLength()).Bind(static_cast<std::int64_t>(c.type.CatalogScale()))
        .Bind(c.defaultText ? Value::Text(*c.defaultText) : Value::Null())
        .Bind(std::u16string(c.nullable ? u"Y" : u"N")).Bind(std::u16string(c.identity ? u"Y" : u"N")).Run();
  }
  for (const IndexDef& ix : t.indexes) {
    std::u16string colnames, order;
    std::vector<std::u16string> names;
    for (const IndexColumn& c : ix.columns) {
      // Builds the display form, in which A ascending and B descending become "+A-B". The names
      // and the order letters are gathered separately for the exact NR_ columns.
      colnames += (c.descending ? u"-" : u"+") + c.name;
      order.push_back(c.descending ? u'D' : u'A');
      names.push_back(c.name);
    }
    std::u16string rule = ix.kind == IndexKind::Primary ? u"P" : ix.IsUnique() ? u"U" : u"D";
    // For an index behind a constraint SYSTEM_REQUIRED is 1 and NR_CONSTNAME is set. Otherwise
    // they are 0 and NULL, and LoadTable relies on that NULL.
    Query(db, u"INSERT INTO SYSIBM.SYSINDEXES(NAME, CREATOR, TBNAME, TBCREATOR, COLNAMES, COLCOUNT, UNIQUERULE, INDEXTYPE, "
              u"SYSTEM_REQUIRED, NR_CONSTNAME, NR_COLUMNS, NR_ORDER) VALUES (?, ?, ?, ?, ?, ?, ?, 'REG', ?, ?, ?, ?)")
        .Bind(ix.name).Bind(ix.schema).Bind(t.name).Bind(t.schema).Bind(colnames)
        .Bind(static_cast<std::int64_t>(ix.columns.size())).Bind(rule).Bind(std::int64_t{ix.IsConstraint() ? 1 : 0})
        .Bind(ix.IsConstraint() ? Value::Text(ix.constraintName) : Value::Null()).Bind(JoinList(names, kSeparator)).Bind(order)
        .Run();
  }
  for (const ForeignKeyDef& fk : t.foreignKeys) {
    // REFKEYNAME stays NULL: the parent key is recorded by its column names, not by the name of
    // its constraint.
    Query(db, u"INSERT INTO SYSCAT.\"REFERENCES\"(CONSTNAME, TABSCHEMA, TABNAME, REFKEYNAME, REFTABSCHEMA, REFTABNAME, COLCOUNT, "
              u"DELETERULE, UPDATERULE, FK_COLNAMES, PK_COLNAMES, NR_FK_COLUMNS, NR_PK_COLUMNS) "
              u"VALUES (?, ?, ?, NULL, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .Bind(fk.name).Bind(t.schema).Bind(t.name).Bind(fk.refSchema).Bind(fk.refTable)
        .Bind(static_cast<std::int64_t>(fk.columns.size())).Bind(std::u16string(1, RuleLetter(fk.onDelete)))
        .Bind(std::u16string(1, RuleLetter(fk.onUpdate))).Bind(BlankSeparated(fk.columns)).Bind(BlankSeparated(fk.refColumns))
        .Bind(JoinList(fk.columns, kSeparator)).Bind(JoinList(fk.refColumns, kSeparator)).Run();
  }
}

std::vector<TableName> AllTables(sqlite3* db) {
  std::vector<TableName> out;
  Query q(db, u"SELECT TABSCHEMA, TABNAME FROM SYSCAT.TABLES ORDER BY TABSCHEMA, TABNAME");
  while (q.Next()) out.emplace_back(q.Text(0), q.Text(1));
  return out;
}

// DISTINCT makes a child that has two foreign keys to the same parent appear once. The order of
// the result is not fixed.
std::vector<TableName> ChildTables(sqlite3* db, const std::u16string& schema, const std::u16string& table) {
  std::vector<TableName> out;
  Query q(db, u"SELECT DISTINCT TABSCHEMA, TABNAME FROM SYSCAT.\"REFERENCES\" WHERE REFTABSCHEMA = ? AND REFTABNAME = ?");
  q.Bind(schema).Bind(table);
  while (q.Next()) out.emplace_back(q.Text(0), q.Text(1));
  return out;
}

// The key (CREATOR, NAME) allows at most one matching row, so reading the first is enough. The
// owner's schema can differ from the index's.
std::optional<TableName> IndexOwner(sqlite3* db, const std::u16string& indexSchema, const std::u16string& indexName) {
  Query q(db, u"SELECT TBCREATOR, TBNAME FROM SYSIBM.SYSINDEXES WHERE CREATOR = ? AND NAME = ?");
  q.Bind(indexSchema).Bind(indexName);
  if (!q.Next()) return std::nullopt;
  return TableName{q.Text(0), q.Text(1)};
}

bool SchemaExists(sqlite3* db, const std::u16string& schema) {
  Query q(db, u"SELECT 1 FROM SYSIBM.SQLSCHEMAS WHERE TABLE_SCHEM = ?");
  q.Bind(schema);
  return q.Next();
}

// A schema that is already listed is left as it is, so callers need not test for it first.
void AddSchema(sqlite3* db, const std::u16string& schema) {
  Query(db, u"INSERT OR IGNORE INTO SYSIBM.SQLSCHEMAS(TABLE_CAT, TABLE_SCHEM) VALUES (NULL, ?)").Bind(schema).Run();
}

// Derived from the tables, so a schema that holds no table yet is not in the result, though
// SchemaExists finds it.
std::vector<std::u16string> UserSchemas(sqlite3* db) {
  std::vector<std::u16string> out;
  Query q(db, u"SELECT DISTINCT TABSCHEMA FROM SYSCAT.TABLES ORDER BY TABSCHEMA");
  while (q.Next()) out.push_back(q.Text(0));
  return out;
}

}  // namespace db2::catalog
