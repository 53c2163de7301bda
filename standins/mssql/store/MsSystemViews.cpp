// The system views and functions scripts and callers ask about: sys.databases, sys.schemas,
// sys.objects with its kinds (tables, views, keys, checks, defaults), sys.indexes, sys.types,
// the older sysobjects, sysindexes, systypes and sysdatabases, INFORMATION_SCHEMA, and
// OBJECT_ID and OBJECTPROPERTY. They are in-memory tables filled from the store before a
// statement that names them.

#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <filesystem>

#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "standins/mssql/store/MsAliasTypes.h"
#include "standins/mssql/store/MsColumnsView.h"
#include "standins/mssql/store/MsSession.h"
#include "standins/mssql/store/MsTableDef.h"
#include "standins/mssql/store/MsTranslate.h"
#include "standins/mssql/api/MsTypes.h"

namespace nr::mssql {

namespace {
MsValue Text(std::u16string s) { return MsValue::Text(std::move(s)); }
MsValue Int(std::int64_t v) { return MsValue::Int(v); }

// The last line stands for D, so a type code added later needs its own test above it, or it is
// described as a default constraint.
std::u16string TypeDescription(std::u16string_view type) {
  if (type == u"U") return u"USER_TABLE";
  if (type == u"V") return u"VIEW";
  if (type == u"PK") return u"PRIMARY_KEY_CONSTRAINT";
  if (type == u"UQ") return u"UNIQUE_CONSTRAINT";
  if (type == u"F") return u"FOREIGN_KEY_CONSTRAINT";
  if (type == u"C") return u"CHECK_CONSTRAINT";
  return u"DEFAULT_CONSTRAINT";
}

// The low four bits of sysstat: the kind of object, as the older scripts test it
// ("sysstat & 0xf = 3" for a table, 2 a view, 4 a procedure).
int ObjectClass(std::u16string_view type) {
  // Codes are compared bare, without the blank CharCode adds: a table gives 3, a primary or unique
  // key 9. A code that is not listed gives 0.
  if (type == u"S") return 1;
  if (type == u"V") return 2;
  if (type == u"U") return 3;
  if (type == u"P") return 4;
  if (type == u"D") return 6;
  if (type == u"TR") return 8;
  if (type == u"PK" || type == u"UQ") return 9;
  if (type == u"C") return 10;
  if (type == u"F") return 11;
  return 0;
}

// A char(2) code of the older views: padded with a blank, as the server gives it.
std::u16string CharCode(std::u16string_view type) { return type.size() < 2 ? std::u16string(type) + u" " : std::u16string(type); }

// The catalog's codes compare as the server's default collation compares them: case and
// trailing blanks do not count.
int CatalogCollate(void*, int aBytes, const void* a, int bBytes, const void* b) {
  // Only the ASCII letters fold; every other byte compares by its value, so the order does not
  // depend on the locale.
  auto fold = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c; };
  auto pa = static_cast<const unsigned char*>(a), pb = static_cast<const unsigned char*>(b);
  while (aBytes > 0 && pa[aBytes - 1] == ' ') --aBytes;
  while (bBytes > 0 && pb[bBytes - 1] == ' ') --bBytes;
  // The lengths are those left after the trailing blanks are off: 'U ' against 'u' compares one
  // byte with one byte and gives 0. When one text is the beginning of the other, the shorter sorts
  // first.
  for (int i = 0; i < aBytes && i < bBytes; ++i)
    if (fold(pa[i]) != fold(pb[i])) return fold(pa[i]) < fold(pb[i]) ? -1 : 1;
  return aBytes == bBytes ? 0 : aBytes < bBytes ? -1 : 1;
}

// When a file was last written, as a datetime text: the store keeps no creation time of its
// objects, and the older views' crdate and refdate give this one for all of them.
std::u16string FileTimeText(const std::filesystem::path& file) {
  struct stat info {};
  // A file that cannot be looked up gives a fixed date instead of an error, so the refresh of the
  // views goes on without it.
  if (::stat(file.c_str(), &info) != 0) return u"1900-01-01 00:00:00.000";
  std::tm tm{};
  // Local time, not UTC. The nanoseconds are cut to milliseconds, not rounded: 987654321 gives
  // .987.
  localtime_r(&info.st_mtim.tv_sec, &tm);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d.%03d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(info.st_mtim.tv_nsec / 1000000));
  return nr::FromUtf8(buffer);
}

// An argument of an SQL function as UTF-16. The text is fetched before its size, because fetching
// may convert the value and the size must be that of the converted text; half the bytes is the
// number of units. NULL gives an empty string, so a function that must tell the two apart tests
// for NULL first.
std::u16string ArgText(sqlite3_value* v) {
  auto p = static_cast<const char16_t*>(sqlite3_value_text16(v));
  return p ? std::u16string(p, static_cast<std::size_t>(sqlite3_value_bytes16(v)) / 2) : std::u16string();
}

// The built-in types as sys.types lists them: name, system type id and the most bytes a value
// takes (systypes.length).
struct BuiltInType {
  // AliasBase compares this exactly, case included, with the name ParseMsType gives.
  const char16_t* name;
  // Not unique in the table: sysname shares 231 with nvarchar.
  int id;
  int length;
};
constexpr BuiltInType kBuiltInTypes[] = {
    {u"image", 34, 16},        {u"text", 35, 16},          {u"uniqueidentifier", 36, 16}, {u"date", 40, 3},
    {u"time", 41, 5},          {u"datetime2", 42, 8},      {u"datetimeoffset", 43, 10},   {u"tinyint", 48, 1},
    {u"smallint", 52, 2},      {u"int", 56, 4},            {u"smalldatetime", 58, 4},     {u"real", 59, 4},
    {u"money", 60, 8},         {u"datetime", 61, 8},       {u"float", 62, 8},             {u"sql_variant", 98, 8016},
    {u"ntext", 99, 16},        {u"bit", 104, 1},           {u"decimal", 106, 17},         {u"numeric", 108, 17},
    {u"smallmoney", 122, 4},   {u"bigint", 127, 8},        {u"varbinary", 165, 8000},     {u"varchar", 167, 8000},
    {u"binary", 173, 8000},    {u"char", 175, 8000},       {u"timestamp", 189, 8},        {u"nvarchar", 231, 8000},
    {u"nchar", 239, 8000},     {u"xml", 241, -1},          {u"sysname", 231, 256},
};

// Gives systypes.variable. The test goes by name, so for an alias type the caller passes the name
// of its base.
bool IsVariableLength(std::u16string_view type) {
  return type == u"varchar" || type == u"nvarchar" || type == u"varbinary" || type == u"sysname";
}

// An alias type's base as systypes gives it: its system type id and length in bytes.
std::pair<int, int> AliasBase(std::u16string_view declared) {
  // A text that does not parse, or a base outside the table, gives 0 for both id and length.
  const auto type = ParseMsType(declared);
  if (!type) return {0, 0};
  for (const auto& t : kBuiltInTypes) {
    if (type->name != t.name) continue;
    // Only the character and binary types take their length from the declaration. The others keep
    // the table's, so decimal(10,2) gives 17, and so does a type declared without a length: plain
    // varchar gives 8000.
    if (!type->hasLength || (type->name != u"char" && type->name != u"varchar" && type->name != u"nchar" &&
                             type->name != u"nvarchar" && type->name != u"binary" && type->name != u"varbinary"))
      return {t.id, t.length};
    // National characters take two bytes each: nvarchar(50) gives 231 and 100, varchar(50) gives
    // 167 and 50. A negative length becomes -1 and is not doubled.
    const bool wide = type->name == u"nchar" || type->name == u"nvarchar";
    return {t.id, type->length < 0 ? -1 : type->length * (wide ? 2 : 1)};
  }
  return {0, 0};
}
}  // namespace

// Puts the functions and the nr_catalog collation on the session's connection. The functions read
// objects_ and not the sys tables, so they answer from the last RefreshSystemViews. Each one
// receives the session as its user data, so the session must live as long as they can be called.
// The lambdas capture nothing, because SQLite takes plain function pointers.
void MsSession::RegisterCatalogFunctions() {
  // OBJECT_ID(name [, type]): the id sys.objects gives the object, or NULL.
  auto objectId = [](sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    auto* self = static_cast<MsSession*>(sqlite3_user_data(ctx));
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    const MsObject* found = self->FindObject(ArgText(argv[0]));
    // A type given as NULL counts as not given. Otherwise it must match after trimming and without
    // regard to case: 'u ' finds a table, while 'V' with a table's name gives NULL although the
    // name exists.
    if (found && argc > 1 && sqlite3_value_type(argv[1]) != SQLITE_NULL &&
        !nr::EqualsNoCase(nr::Trim(ArgText(argv[1])), found->type))
      found = nullptr;
    if (!found) return sqlite3_result_null(ctx);
    sqlite3_result_int64(ctx, found->id);
  };
  // OBJECTPROPERTY(id, property) for the properties existence guards ask.
  auto objectProperty = [](sqlite3_context* ctx, int, sqlite3_value** argv) {
    auto* self = static_cast<MsSession*>(sqlite3_user_data(ctx));
    const std::int64_t id = sqlite3_value_int64(argv[0]);
    const MsObject* found = nullptr;
    // A NULL argument reads as 0, which matches nothing because the ids start at 1000.
    for (const auto& o : self->objects_)
      if (o.id == id) found = &o;
    if (!found || sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    const std::u16string property = nr::ToLower(ArgText(argv[1]));
    const std::u16string& t = found->type;
    // A property that is known but does not hold gives 0, an unknown one gives NULL, so the caller
    // can tell the two apart. Procedures, triggers and functions give 0 for each object, as
    // RefreshSystemViews enters none of them in objects_.
    int value = 0;
    if (property == u"isusertable" || property == u"istable") value = t == u"U";
    else if (property == u"isview") value = t == u"V";
    else if (property == u"isprimarykey") value = t == u"PK";
    else if (property == u"isforeignkey") value = t == u"F";
    else if (property == u"ischeckcnst") value = t == u"C";
    else if (property == u"isdefaultcnst") value = t == u"D";
    else if (property == u"isconstraint") value = t == u"PK" || t == u"UQ" || t == u"F" || t == u"C" || t == u"D";
    else if (property == u"isuniquecnst") value = t == u"UQ";
    else if (property == u"isprocedure" || property == u"istrigger" || property == u"isscalarfunction" ||
             property == u"istablefunction" || property == u"isinlinefunction")
      value = 0;
    else return sqlite3_result_null(ctx);
    sqlite3_result_int(ctx, value);
  };
  // Has to be on the connection before RefreshSystemViews creates sysobjects, whose xtype and type
  // columns name it. With it, both xtype = 'U' and xtype = 'u ' find the stored 'U '.
  sqlite3_create_collation_v2(db_.get(), "nr_catalog", SQLITE_UTF8, nullptr, CatalogCollate, nullptr);
  // OBJECT_NAME(id): the name of the object with that id, or NULL.
  auto objectName = [](sqlite3_context* ctx, int, sqlite3_value** argv) {
    auto* self = static_cast<MsSession*>(sqlite3_user_data(ctx));
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    const std::int64_t id = sqlite3_value_int64(argv[0]);
    // SQLITE_TRANSIENT makes SQLite take its own copy of the name, since objects_ is cleared by
    // the next refresh. The length is in bytes, two for each unit.
    for (const auto& o : self->objects_)
      if (o.id == id)
        return sqlite3_result_text16(ctx, o.name.data(), static_cast<int>(o.name.size() * 2), SQLITE_TRANSIENT);
    sqlite3_result_null(ctx);
  };
  sqlite3_create_function_v2(db_.get(), "object_name", 1, SQLITE_UTF8, this, objectName, nullptr, nullptr, nullptr);
  // SQLite tells functions apart by name and number of arguments, so the optional type needs a
  // second registration.
  for (int args : {1, 2})
    sqlite3_create_function_v2(db_.get(), "object_id", args, SQLITE_UTF8, this, objectId, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db_.get(), "objectproperty", 2, SQLITE_UTF8, this, objectProperty, nullptr, nullptr,
                             nullptr);
}

// Looks up a name of one to three parts in objects_, without regard to case. The database of a
// three-part name must be the session's own; another one, a fourth part or an unknown object gives
// null. The result points into objects_ and holds only until that list grows or is cleared.
const MsSession::MsObject* MsSession::FindObject(std::u16string_view name) const {
  // Without brackets or quotes a part may hold blanks: 'dbo.Order Lines'.
  std::vector<std::u16string> parts;
  if (name.find_first_of(u"[\"") == std::u16string_view::npos) {
    for (auto& part : nr::Split(name, u'.')) parts.push_back(nr::Trim(part));
    if (parts.size() == 3 && parts[1].empty()) parts[1] = u"dbo";  // db..name
  } else {
    parts = SplitQualifiedName(name);
  }
  if (parts.empty() || parts.size() > 3) return nullptr;
  if (parts.size() == 3 && !nr::EqualsNoCase(parts[0], database_)) return nullptr;
  // The schema is the last part but one: 'db.sales.Orders' gives sales. A single part passes an
  // empty schema, and ResolveSchema settles what that means.
  const std::u16string schema = ResolveSchema(parts.size() > 1 ? parts[parts.size() - 2] : std::u16string());
  for (const auto& o : objects_)
    if (nr::EqualsNoCase(o.schema, schema) && nr::EqualsNoCase(o.name, parts.back())) return &o;
  return nullptr;
}

// Adds a row to INFORMATION_SCHEMA.COLUMNS for each column SQLite lists for the table or view.
// ParseMsType reads the declared type and ColumnTypeValues turns it into the type's share of the
// row. An error of the listing itself goes to the caller.
void MsSession::AddColumnsOf(const std::u16string& schema, const std::u16string& table) {
  const std::u16string qs = QuoteName(schema);
  auto columns = Sql(u"SELECT name, type, \"notnull\", dflt_value, pk FROM " + qs +
                         u".pragma_table_xinfo(?) WHERE hidden = 0 ORDER BY cid",
                     {Text(table)});
  // Counted here because cid starts at 0 and would leave gaps where the query passes a column
  // over.
  std::int64_t position = 1;
  for (const auto& row : columns.rows) {
    auto type = ParseMsType(row[1].text);
    if (!type) {
      // A view's column of an expression: the type of what it gives.
      std::u16string stored = u"text";
      try {
        // Asks the first value that is not NULL for its storage class, as a NULL would say nothing
        // about the type. With no such row the column stays text and becomes nvarchar(max); an
        // integer makes it int, a real float, a blob varbinary(max).
        auto kind = Sql(u"SELECT typeof(" + QuoteName(row[0].text) + u") FROM " + qs + u"." + QuoteName(table) + u" WHERE " +
                        QuoteName(row[0].text) + u" IS NOT NULL LIMIT 1");
        if (!kind.rows.empty()) stored = kind.rows[0][0].text;
      } catch (const MsStoreError&) {  // a row the expression fails on: the view's readers get that error
      }
      type = ParseMsType(stored == u"integer" ? u"int" : stored == u"real" ? u"float" : stored == u"blob" ? u"varbinary(max)"
                                                                                                          : u"nvarchar(max)");
    }
    // pk is above 0 for each column of the primary key, so key and identity columns count as not
    // nullable even where the definition does not say NOT NULL.
    const bool nullable = row[2].integer == 0 && row[4].integer == 0 && !type->identity;
    std::vector<MsValue> values = {Text(database_),
                                   Text(schema),
                                   Text(table),
                                   Text(row[0].text),
                                   Int(position++),
                                   row[3].IsNull() ? MsValue::Null() : Text(ServerDefaultText(row[3].AsText())),
                                   Text(nullable ? u"YES" : u"NO")};
    // The INSERT names no columns, so the seven values above and those added here must come in the
    // order of kColumnsViewDefinition. The marks are counted from the values and follow by
    // themselves.
    for (auto& v : ColumnTypeValues(*type)) values.push_back(std::move(v));
    std::u16string marks;
    for (std::size_t k = 0; k < values.size(); ++k) marks += k ? u", ?" : u"?";
    Sql(u"INSERT INTO INFORMATION_SCHEMA.COLUMNS VALUES (" + marks + u")", values);
  }
}

// Fills the catalog in passes that build on each other: databases, then each schema's tables and
// views with their columns, then constraints and indexes, then types, and last the tables copied
// from sys.all_objects. objects_ grows along the way, and the constraint pass already reads it
// through FindObject. Ids are given by position, so an id kept from before a refresh may name
// another object after it.
void MsSession::RefreshSystemViews() {
  // The older views live in temp, where SQLite looks first for a name without a schema, so a bare
  // sysobjects finds them. They are kept and emptied, while those of sys and INFORMATION_SCHEMA
  // are dropped and created again.
  Script(
      u"CREATE TABLE IF NOT EXISTS temp.sysdatabases (name TEXT COLLATE NOCASE, dbid INTEGER, mode INTEGER, status INTEGER,"
      u" crdate TEXT, category INTEGER, cmptlevel INTEGER, filename TEXT, version INTEGER);"
      u"CREATE TABLE IF NOT EXISTS temp.sysobjects (name TEXT COLLATE NOCASE, id INTEGER, xtype TEXT COLLATE nr_catalog,"
      u" uid INTEGER, info INTEGER, status INTEGER, base_schema_ver INTEGER, replinfo INTEGER, parent_obj INTEGER,"
      u" crdate TEXT, ftcatid INTEGER, schema_ver INTEGER, stats_schema_ver INTEGER, type TEXT COLLATE nr_catalog,"
      u" userstat INTEGER, sysstat INTEGER, indexdel INTEGER, refdate TEXT, version INTEGER, deltrig INTEGER,"
      u" instrig INTEGER, updtrig INTEGER, seltrig INTEGER, category INTEGER, cache INTEGER);"
      u"CREATE TABLE IF NOT EXISTS temp.sysindexes (id INTEGER, status INTEGER, indid INTEGER, keycnt INTEGER,"
      u" groupid INTEGER, OrigFillFactor INTEGER, name TEXT COLLATE NOCASE);"
      u"CREATE TABLE IF NOT EXISTS temp.systypes (name TEXT COLLATE NOCASE, xtype INTEGER, status INTEGER, xusertype INTEGER,"
      u" length INTEGER, uid INTEGER, variable INTEGER, allownulls INTEGER);"
      u"DELETE FROM temp.sysdatabases; DELETE FROM temp.sysobjects; DELETE FROM temp.sysindexes; DELETE FROM temp.systypes;");
  // ATTACH fails on a name already in use, so the two in-memory databases are attached once and
  // found again by later refreshes.
  auto hasDb = [&](std::u16string_view n) {
    return RunStatement(db_.get(), u"SELECT 1 FROM pragma_database_list WHERE name = ? COLLATE NOCASE",
                        {MsValue::Text(std::u16string(n))})
        .rows.size() > 0;
  };
  if (!hasDb(u"sys")) Script(u"ATTACH DATABASE ':memory:' AS sys");
  if (!hasDb(u"INFORMATION_SCHEMA")) Script(u"ATTACH DATABASE ':memory:' AS INFORMATION_SCHEMA");
  // sys.objects and the tables of check, default and key constraints are dropped here but created
  // only at the end. sys.procedures and sys.triggers get no rows in this method; a statement that
  // reads them finds them empty instead of failing.
  Script(
      u"DROP TABLE IF EXISTS sys.databases; DROP TABLE IF EXISTS sys.schemas; DROP TABLE IF EXISTS sys.all_objects;"
      u"DROP TABLE IF EXISTS sys.objects; DROP TABLE IF EXISTS sys.tables; DROP TABLE IF EXISTS sys.views;"
      u"DROP TABLE IF EXISTS sys.foreign_keys; DROP TABLE IF EXISTS sys.check_constraints;"
      u"DROP TABLE IF EXISTS sys.default_constraints; DROP TABLE IF EXISTS sys.key_constraints;"
      u"DROP TABLE IF EXISTS sys.indexes; DROP TABLE IF EXISTS sys.types; DROP TABLE IF EXISTS sys.procedures;"
      u"DROP TABLE IF EXISTS sys.triggers;"
      u"DROP TABLE IF EXISTS INFORMATION_SCHEMA.TABLES; DROP TABLE IF EXISTS INFORMATION_SCHEMA.SCHEMATA;"
      u"DROP TABLE IF EXISTS INFORMATION_SCHEMA.COLUMNS;"
      u"CREATE TABLE sys.databases (name TEXT COLLATE NOCASE, database_id INTEGER, state INTEGER, user_access INTEGER, is_read_only INTEGER,"
      u" state_desc TEXT, compatibility_level INTEGER);"
      u"CREATE TABLE sys.schemas (name TEXT COLLATE NOCASE, schema_id INTEGER, principal_id INTEGER);"
      u"CREATE TABLE sys.all_objects (name TEXT COLLATE NOCASE, object_id INTEGER, schema_id INTEGER, type TEXT COLLATE NOCASE,"
      u" type_desc TEXT, parent_object_id INTEGER);"
      u"CREATE TABLE sys.tables (name TEXT COLLATE NOCASE, object_id INTEGER, schema_id INTEGER, type TEXT COLLATE NOCASE);"
      u"CREATE TABLE sys.views (name TEXT COLLATE NOCASE, object_id INTEGER, schema_id INTEGER, type TEXT COLLATE NOCASE);"
      u"CREATE TABLE sys.foreign_keys (name TEXT COLLATE NOCASE, object_id INTEGER, schema_id INTEGER, parent_object_id INTEGER,"
      u" referenced_object_id INTEGER, is_disabled INTEGER);"
      u"CREATE TABLE sys.indexes (name TEXT COLLATE NOCASE, object_id INTEGER, index_id INTEGER, type INTEGER,"
      u" is_unique INTEGER, is_primary_key INTEGER, is_unique_constraint INTEGER);"
      u"CREATE TABLE sys.types (name TEXT COLLATE NOCASE, system_type_id INTEGER, user_type_id INTEGER, schema_id INTEGER,"
      u" is_user_defined INTEGER, is_nullable INTEGER);"
      u"CREATE TABLE sys.procedures (name TEXT COLLATE NOCASE, object_id INTEGER, schema_id INTEGER, type TEXT);"
      u"CREATE TABLE sys.triggers (name TEXT COLLATE NOCASE, object_id INTEGER, parent_id INTEGER, type TEXT);"
      u"CREATE TABLE INFORMATION_SCHEMA.TABLES (TABLE_CATALOG TEXT COLLATE NOCASE, TABLE_SCHEMA TEXT COLLATE NOCASE, TABLE_NAME TEXT COLLATE NOCASE, TABLE_TYPE TEXT);"
      u"CREATE TABLE INFORMATION_SCHEMA.SCHEMATA (CATALOG_NAME TEXT COLLATE NOCASE, SCHEMA_NAME TEXT COLLATE NOCASE, SCHEMA_OWNER TEXT);" +
      std::u16string(kColumnsViewDefinition));
  // Follows the order of Databases(), and both views of a database get the same number.
  int dbid = 5;
  for (const auto& name : Databases()) {
    const bool offline = IsOffline(name);
    Sql(u"INSERT INTO sys.databases VALUES (?, ?, ?, 0, 0, ?, 160)",
        {Text(name), Int(dbid), Int(offline ? 6 : 0), Text(offline ? u"OFFLINE" : u"ONLINE")});
    // status 512: offline; cmptlevel and version those of the server's release.
    Sql(u"INSERT INTO temp.sysdatabases VALUES (?, ?, 0, ?, ?, 0, 160, ?, 957)",
        {Text(name), Int(dbid), Int(offline ? 512 : 0), Text(FileTimeText(DatabaseFile(name))),
         Text(nr::FromUtf8(std::filesystem::absolute(DatabaseFile(name)).string()))});
    ++dbid;
  }
  // Pointers that FindObject returned earlier end here.
  objects_.clear();
  const std::u16string changed = FileTimeText(DatabaseFile(database_));
  std::int64_t schemaId = 1, objectId = 1000;
  // Enters one object under one id in three places: objects_, sys.all_objects and temp.sysobjects.
  // It reads schemaId from the loop around it, so that must already be the id of the schema being
  // walked. It returns the id it gave and moves the counter on.
  auto addObject = [&](const std::u16string& schema, const std::u16string& name, std::u16string type, std::int64_t parent) {
    objects_.push_back({schema, name, type, objectId, parent});
    Sql(u"INSERT INTO sys.all_objects VALUES (?, ?, ?, ?, ?, ?)",
        {Text(name), Int(objectId), Int(schemaId), Text(type), Text(TypeDescription(type)), Int(parent)});
    // xtype tells a primary key from a unique one; the older type calls both K.
    const std::u16string code = CharCode(type);
    // A primary key thus has xtype 'PK', type 'K ' and sysstat 9; a table has 'U ' in both and
    // sysstat 3.
    const std::u16string older = type == u"PK" || type == u"UQ" ? std::u16string(u"K ") : code;
    Sql(u"INSERT INTO temp.sysobjects VALUES (?, ?, ?, ?, 0, 0, 0, 0, ?, ?, 0, 0, 0, ?, 0, ?, 0, ?, 0, 0, 0, 0, 0, 0, 0)",
        {Text(name), Int(objectId), Text(code), Int(schemaId), Int(parent), Text(changed), Text(older), Int(ObjectClass(type)),
         Text(changed)});
    return objectId++;
  };
  for (const auto& schema : attached_) {
    Sql(u"INSERT INTO sys.schemas VALUES (?, ?, 1)", {Text(schema), Int(schemaId)});
    Sql(u"INSERT INTO INFORMATION_SCHEMA.SCHEMATA VALUES (?, ?, 'dbo')", {Text(database_), Text(schema)});
    // Tables in the first round, views in the second; the same flag picks the type code, the sys
    // table and TABLE_TYPE.
    for (int view = 0; view < 2; ++view) {
      for (const auto& table : TableNames(schema, view == 1)) {
        const std::int64_t id = addObject(schema, table, view ? u"V" : u"U", 0);
        Sql(view ? u"INSERT INTO sys.views VALUES (?, ?, ?, 'V')" : u"INSERT INTO sys.tables VALUES (?, ?, ?, 'U')",
            {Text(table), Int(id), Int(schemaId)});
        Sql(u"INSERT INTO INFORMATION_SCHEMA.TABLES VALUES (?, ?, ?, ?)",
            {Text(database_), Text(schema), Text(table), Text(view ? u"VIEW" : u"BASE TABLE")});
        try {
          AddColumnsOf(schema, table);
        } catch (const MsStoreError&) {
          // A view whose table was dropped or renamed since: it stays listed, without columns,
          // and fails only where it is read.
        }
      }
    }
    ++schemaId;
  }
  // Constraints and indexes, once every table has its id for the references.
  schemaId = 1;
  // Begins with 0, which is no object's id, so each id can be added with a comma before it: one
  // disabled check with id 1012 gives "0, 1012".
  std::u16string disabledChecks = u"0";  // object ids of the checks switched off
  // Walks attached_ in the same order as the first pass and counts schemaId alike; otherwise
  // constraints would be listed under another schema than their tables.
  for (const auto& schema : attached_) {
    for (const auto& table : TableNames(schema)) {
      // The brackets keep a dot inside a name from splitting it. The id is copied at once, because
      // addObject appends to objects_ and may move the element owner points to.
      const MsObject* owner = FindObject(BracketName(schema) + u"." + BracketName(table));
      const std::int64_t parent = owner ? owner->id : 0;
      MsTableDef def = nr::mssql::ReadTableDef(*this, schema, table);
      // Runs on from the key constraints to the other indexes of the table, so no two of them
      // share an index_id. sys.indexes and sysindexes get the same number.
      int indexId = 1;
      for (const auto& c : def.Constraints()) {
        // A constraint without a name is not listed and uses up neither an object id nor an index
        // id.
        if (c.name.empty()) continue;
        // Indexed by the number of the kind, so the order must stay that of MsTableItem::Kind; a
        // kind added or moved there needs the same change here.
        static const char16_t* const kKinds[] = {u"", u"PK", u"UQ", u"F", u"C"};
        const std::int64_t id = addObject(schema, c.name, kKinds[static_cast<int>(c.kind)], parent);
        if (c.kind == MsTableItem::Kind::ForeignKey) {
          // An SQLite foreign key cannot leave its own database, so only the table's schema is
          // searched. A referenced table that does not exist gives NULL.
          const MsObject* referenced = FindObject(BracketName(schema) + u"." + BracketName(c.refTable));
          Sql(u"INSERT INTO sys.foreign_keys VALUES (?, ?, ?, ?, ?, ?)",
              {Text(c.name), Int(id), Int(schemaId), Int(parent), referenced ? Int(referenced->id) : MsValue::Null(),
               Int(c.disabled)});
        }
        if (c.kind == MsTableItem::Kind::Check && c.disabled) disabledChecks += u", " + nr::ToText(id);
        if (c.kind == MsTableItem::Kind::PrimaryKey || c.kind == MsTableItem::Kind::Unique) {
          const bool primary = c.kind == MsTableItem::Kind::PrimaryKey;
          // A primary key is clustered unless marked nonclustered, a unique constraint only if
          // marked clustered. Without marks the status below is 2 + 16 + 2048 = 2066 for a primary
          // key and 2 + 4096 = 4098 for a unique one.
          const bool clustered = !(c.nonclustered || (!primary && !c.clustered));
          Sql(u"INSERT INTO sys.indexes VALUES (?, ?, ?, ?, 1, ?, ?)",
              {Text(c.name), Int(parent), Int(indexId), Int(clustered ? 1 : 2), Int(primary), Int(!primary)});
          // status: 2 unique, 16 clustered, 2048 primary key, 4096 unique constraint.
          const int status = 2 | (clustered ? 16 : 0) | (primary ? 2048 : 4096);
          Sql(u"INSERT INTO temp.sysindexes VALUES (?, ?, ?, ?, 1, 0, ?)",
              {Int(parent), Int(status), Int(indexId), Int(static_cast<std::int64_t>(c.columns.size())), Text(c.name)});
          ++indexId;
        }
      }
      // A default becomes an object only when it was given a name; its parent is the table, not
      // the column.
      for (const auto& item : def.items)
        if (item.kind == MsTableItem::Kind::Column && !item.defaultName.empty())
          addObject(schema, item.defaultName, u"D", parent);
      // Origin 'c' is an index made by CREATE INDEX. Those SQLite makes for keys and unique
      // constraints have other origins and would repeat what the loop over the constraints has
      // listed. The join brings the index's text, which holds the clustered mark.
      auto indexes = Sql(u"SELECT l.name, l.\"unique\", m.sql FROM " + QuoteName(schema) + u".pragma_index_list(?) l JOIN " +
                             QuoteName(schema) + u".sqlite_master m ON m.name = l.name AND m.type = 'index' WHERE l.origin = 'c'",
                         {Text(table)});
      for (const auto& row : indexes.rows) {
        const std::u16string name = IndexNameOf(row[0].text);
        const bool clustered = row[2].text.find(u"nr:clustered") != std::u16string::npos;
        Sql(u"INSERT INTO sys.indexes VALUES (?, ?, ?, ?, ?, 0, 0)",
            {Text(name), Int(parent), Int(indexId), Int(clustered ? 1 : 2), Int(row[1].integer)});
        const auto keys = Sql(u"SELECT COUNT(*) FROM " + QuoteName(schema) + u".pragma_index_info(?)", {Text(row[0].text)});
        Sql(u"INSERT INTO temp.sysindexes VALUES (?, ?, ?, ?, 1, 0, ?)",
            {Int(parent), Int((row[1].integer ? 2 : 0) | (clustered ? 16 : 0)), Int(indexId),
             Int(keys.rows.empty() ? 0 : keys.rows[0][0].integer), Text(name)});
        ++indexId;
      }
    }
    ++schemaId;
  }
  for (const auto& t : kBuiltInTypes) {
    Sql(u"INSERT INTO sys.types VALUES (?, ?, ?, 4, 0, 1)", {Text(t.name), Int(t.id), Int(t.id)});
    Sql(u"INSERT INTO temp.systypes VALUES (?, ?, 0, ?, ?, 4, ?, 1)",
        {Text(t.name), Int(t.id), Int(t.id), Int(t.length), Int(IsVariableLength(t.name))});
  }
  // Alias types count from 257, above the highest built-in id in the table, 241.
  std::int64_t userType = 257;
  for (const auto& alias : ReadAliasTypes(*this)) {
    Sql(u"INSERT INTO sys.types VALUES (?, 0, ?, 1, 1, ?)", {Text(alias.name), Int(userType), Int(!alias.notNull)});
    // systypes gives an alias the id of its base and its own length: a base of nvarchar(20) gives
    // 231 and 40.
    const auto [baseId, length] = AliasBase(alias.base);
    const auto base = ParseMsType(alias.base);
    Sql(u"INSERT INTO temp.systypes VALUES (?, ?, 0, ?, ?, 1, ?, ?)",
        {Text(alias.name), Int(baseId), Int(userType), Int(length), Int(base && IsVariableLength(base->name)),
         Int(!alias.notNull)});
    ++userType;
  }
  // Comes last because CREATE TABLE AS copies the rows present at that moment; an object added
  // afterwards would be missing from the copies. The collected ids turn into is_disabled, 1 for a
  // check in the list and 0 for the others.
  Script(
      u"CREATE TABLE sys.objects AS SELECT * FROM sys.all_objects;"
      u"CREATE TABLE sys.check_constraints AS SELECT *, object_id IN (" + disabledChecks +
      u") AS is_disabled FROM sys.all_objects WHERE type = 'C';"
      u"CREATE TABLE sys.default_constraints AS SELECT * FROM sys.all_objects WHERE type = 'D';"
      u"CREATE TABLE sys.key_constraints AS SELECT * FROM sys.all_objects WHERE type IN ('PK', 'UQ');");
}

}  // namespace nr::mssql
