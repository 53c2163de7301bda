/*
 * Opens a session on the embedded store, runs statements on it, reads the database description and
 * keeps query results in memory. Create must succeed before anything that goes through Session(),
 * which throws 50003 without a session. Store calls are wrapped in Guard, so callers get a store
 * failure as CNRMSSQLException. The connection owns its copy of the parameters, its session and
 * the last description read. A recordset copies its whole result, so moving through it sends
 * nothing to the server.
 */
#include "engines/mssql/live/NRMSSQLEngine.h"

#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageBox.h"
#include "engines/mssql/live/NRMSSQLCatalog.h"
#include "engines/mssql/live/NRMSSQLRecordset.h"
#include "standins/mssql/api/MsServer.h"

using nr::mssql::MsConnection;
using nr::mssql::MsStoreError;
using nr::mssql::MsValue;

namespace {
std::u16string g_ResourceFolder;

// Store failures become engine errors; every other failure passes unchanged.
template <typename F>
auto Guard(F&& f) -> decltype(f()) {
  try {
    // Returning the call's result directly also works when f returns void, so one template serves
    // statements with and without a result.
    return f();
  } catch (const MsStoreError& e) {
    throw CNRMSSQLException(e);
  }
}

CNRVariant ToVariant(const MsValue& v) {
  switch (v.kind) {
    case MsValue::Kind::Null: return CNRVariant();
    case MsValue::Kind::Int:
    // Integers and reals both travel as text typed dtNumber, so the two cannot be told apart
    // afterwards.
    case MsValue::Kind::Real: return CNRVariant(v.AsText(), dtNumber);
    case MsValue::Kind::Text: return CNRVariant(v.text, dtText);
    case MsValue::Kind::Blob: return CNRVariant(v.BlobData(), static_cast<std::uint32_t>(v.blob.size()), dtBinary);
  }
  // A kind not listed above comes out as an empty variant, the same as null.
  return CNRVariant();
}
}  // namespace

int NRMSSQLInit(const std::u16string& resourceFolder) {
  g_ResourceFolder = resourceFolder;
  return 1;
}
void NRMSSQLDestroy() { g_ResourceFolder.clear(); }

// Zero is replaced by 50000, the number SQL Server gives to user errors raised without one, which
// keeps m_nNumber from ever being 0.
CNRMSSQLException::CNRMSSQLException(std::u16string message, int number)
    : m_strMessage(std::move(message)), m_nNumber(number == 0 ? 50000 : number) {}
// Delegates to the other constructor, so a store error numbered 0 also becomes 50000.
CNRMSSQLException::CNRMSSQLException(const MsStoreError& error) : CNRMSSQLException(error.Message(), error.Number()) {}
CNRMSSQLException::~CNRMSSQLException() = default;
void CNRMSSQLException::DoMessageBox(NRWindowHandle) { nr::ShowMessageBox(m_strMessage, u"MS SQL Server", nr::kMbOk); }

// Defined here because the header only forward-declares MsConnection, and the unique_ptr to it
// needs the complete type to delete it.
CNRMSSQLDatabaseConnection::CNRMSSQLDatabaseConnection() = default;
CNRMSSQLDatabaseConnection::~CNRMSSQLDatabaseConnection() = default;

void CNRMSSQLDatabaseConnection::Create(CNRDatabaseConnectionInfo* info) {
  auto* ms = dynamic_cast<CNRMSSQLDatabaseConnectionInfo*>(info);
  if (!ms) throw CNRMSSQLException(u"The connection parameters are not those of MS SQL Server.", 50002);
  // The connection keeps its own copy, so later changes to the caller's object do not reach it.
  // The cast back is sound because the clone is taken from an object of this very kind.
  m_pInfo.reset(static_cast<CNRMSSQLDatabaseConnectionInfo*>(ms->Clone()));
  std::u16string database = m_pInfo->GetOpenDatabaseName();
  // The one place a connection to the server is made.
  Guard([&] { m_pSession = MsConnection::Open(m_pInfo->GetHostName(), database); });
}

MsConnection& CNRMSSQLDatabaseConnection::Session() {
  if (!m_pSession) throw CNRMSSQLException(u"The connection is not open.", 50003);
  return *m_pSession;
}

// Usable before the connection is open: it then returns the schema of the parameters as it stands,
// or an empty one without parameters. With a session, the session resolves the name.
std::u16string CNRMSSQLDatabaseConnection::Schema() const {
  std::u16string schema = m_pInfo ? m_pInfo->GetSchema() : std::u16string();
  return m_pSession ? m_pSession->ResolveSchema(schema) : schema;
}

std::int32_t CNRMSSQLDatabaseConnection::GetRecordsCountTable(CNRTableInfo* table, DBRoles role, CNRFilterInfo* filter) {
  if (!table) return 0;
  std::u16string schema = Schema();
  // A schema set on the table itself comes before the connection's.
  if (auto* ms = dynamic_cast<CNRMSSQLTableInfo*>(table); ms && !ms->GetTableSchema().empty()) schema = ms->GetTableSchema();
  // The source role counts the table under its source name, any other role under its own name.
  std::u16string name = role == drSource ? table->GetSrcName() : table->GetName();
  auto source = nr::mssql::RowSourceOf(nr::mssql::BracketName(schema) + u"." + nr::mssql::BracketName(name), filter);
  std::u16string sql = u"SELECT COUNT(*) FROM " + source.from + (source.where.empty() ? u"" : u" WHERE " + source.where);
  // COUNT(*) gives one row with one column. at() throws if the result is shorter, and Guard lets
  // that exception through unchanged.
  return Guard([&] { return static_cast<std::int32_t>(Session().Run(sql).rows.at(0).at(0).integer); });
}

// Session() is called inside the guarded lambda, but its own 50003 error is already an engine
// error and passes through as it is.
void CNRMSSQLDatabaseConnection::SelectDB(std::u16string name) { Guard([&] { Session().UseDatabase(name); }); }
void CNRMSSQLDatabaseConnection::NewDB(std::u16string name) { Guard([&] { Session().CreateDatabase(name); }); }
void CNRMSSQLDatabaseConnection::DeleteDB(std::u16string name, int) { Guard([&] { Session().DropDatabase(name); }); }
int CNRMSSQLDatabaseConnection::ExistDB(std::u16string name) {
  return Guard([&] { return Session().ExistDatabase(name) ? 1 : 0; });
}

// Built from the parameters, not the session, so a later SelectDB does not change the database
// shown here. Empty before Create.
std::u16string CNRMSSQLDatabaseConnection::GetConnectionString() {
  if (!m_pInfo) return {};
  return nr::Format(u"Server=%s;Database=%s;User ID=%s", m_pInfo->GetHostName(), m_pInfo->GetDatabaseName(),
                    m_pInfo->GetUserName());
}

// The variable is read on each call, and an empty value counts as unset.
std::u16string CNRMSSQLDatabaseConnection::GetDBMSVersion() {
  // The settings may pretend an older server: NR_MSSQL_VERSION.
  if (const char* v = std::getenv("NR_MSSQL_VERSION"); v && *v) return nr::FromUtf8(v);
  return u"Microsoft SQL Server 2019 (stand-in) - 15.0";
}

// Any rows are dropped; use Execute to get them. The result is always 1, since a failure arrives
// as an exception.
int CNRMSSQLDatabaseConnection::RunSQL(std::u16string sql) {
  Guard([&] { Session().Run(sql); });
  return 1;
}

// Name and source name are the same, as these columns belong to the history table itself.
// NewFieldInfo is virtual, so a derived connection gets its own kind of description; the caller
// owns it.
CNRFieldInfo* CNRMSSQLDatabaseConnection::HistoryField(const char16_t* name, const char16_t* type, int nullable) {
  CNRMSSQLFieldInfo* f = NewFieldInfo();
  f->SetName(name);
  f->SetSrcName(name);
  f->SetSQLType(type);
  f->SetNULLable(nullable);
  return f;
}

CNRTableInfo* CNRMSSQLDatabaseConnection::CreateHistoryStoreTableInfo() {
  CNRMSSQLTableInfo* t = NewTableInfo();
  t->SetName(std::u16string(nr::mssql::kHistoryStore));
  t->SetSrcName(std::u16string(nr::mssql::kHistoryStore));
  t->SetTableSchema(Schema());
  return t;
}
CNRFieldInfo* CNRMSSQLDatabaseConnection::CreateRecordStateFieldInfo() { return HistoryField(u"record_state", u"int", 0); }
CNRFieldInfo* CNRMSSQLDatabaseConnection::CreateTimeMarkFieldInfo() { return HistoryField(u"timemark", u"datetime2(3)", 0); }
CNRFieldInfo* CNRMSSQLDatabaseConnection::CreateTableNameFieldInfo() { return HistoryField(u"table_name", u"nvarchar(128)", 0); }
// The source key may be null, unlike the destination key in the next method.
CNRFieldInfo* CNRMSSQLDatabaseConnection::CreatePrimaryKeySrcDataFieldInfo() {
  return HistoryField(u"pk_date_src", u"nvarchar(2000)", 1);
}
CNRFieldInfo* CNRMSSQLDatabaseConnection::CreatePrimaryKeyDestDataFieldInfo() {
  return HistoryField(u"pk_date_dest", u"nvarchar(2000)", 0);
}
// Describes the key without columns. The caller has to add them, because IndexColumns refuses an
// index that has none.
CNRIndexInfo* CNRMSSQLDatabaseConnection::CreatePrimaryKeyIndexInfo() {
  CNRMSSQLIndexInfo* i = NewIndexInfo();
  i->SetName(u"PK_history_store");
  i->SetSrcName(u"PK_history_store");
  i->SetPrimaryKey(1);
  i->SetUnique(1);
  i->SetClustered(1);
  return i;
}
CNRIndexFieldInfo* CNRMSSQLDatabaseConnection::CreateIndexFieldInfo() { return NewIndexFieldInfo(); }

// Reads the tables, links their foreign keys, adds the views unless only tables are wanted, and
// keeps the result. The returned pointer belongs to the connection and is valid until the next
// successful call replaces the description.
CNRDatabaseInfo* CNRMSSQLDatabaseConnection::GetDatabaseInfo(int, int onlyTables) {
  return Guard([&]() -> CNRDatabaseInfo* {
    MsConnection& s = Session();
    // Held locally until complete, so a failure on the way frees it and leaves the earlier
    // description in place.
    std::unique_ptr<CNRMSSQLDatabaseInfo> db(NewDatabaseInfo());
    db->SetName(s.Database());
    db->SetSrcName(s.Database());
    const std::u16string schema = Schema();
    db->SetSchemaName(schema);
    for (const auto& tableName : s.TableNames(schema)) {
      // The history table is the engine's own and is kept out of the description, whatever the
      // case of its name.
      if (nr::EqualsNoCase(tableName, nr::mssql::kHistoryStore)) continue;
      CNRMSSQLTableInfo* table = nr::mssql::ReadTableInfo(*this, schema, tableName);
      // This link is what later lets AddForeignKeySql find a referenced table by its ID.
      table->SetDatabase(db.get());
      db->m_Tables.Add(table);
    }
    // Foreign keys name their tables by ID once every table is read.
    for (CNRTableInfo* table : db->m_Tables)
      for (CNRForeignKeyInfo* key : table->m_ForeignKeys)
        if (auto* ms = dynamic_cast<CNRMSSQLForeignKeyInfo*>(key))
          if (CNRTableInfo* ref = db->GetTableByName(ms->GetRefTableName())) {
            // Needs a second pass because a key may point to a table read after its own: Orders
            // may refer to Products. A key whose table is not in the list keeps only the name,
            // which AddForeignKeySql falls back on.
            ms->SetRefTableID(ref->GetID());
            ms->RetrieveFieldIDs();
          }
    if (!onlyTables) nr::mssql::ReadViews(*this, schema, db.get());
    m_pDatabaseInfo = std::move(db);
    return m_pDatabaseInfo.get();
  });
}

nr::mssql::MsResult CNRMSSQLDatabaseConnection::Execute(std::u16string_view tsql) {
  return Guard([&] { return Session().Run(tsql); });
}

void CNRMSSQLDatabaseConnection::SetIdentityInsert(const std::u16string& table) {
  // Repeated calls for the same table cost no statement. The comparison is exact, so callers must
  // spell the qualified name the same way each time.
  if (table == m_strIdentityInsert) return;
  if (!m_strIdentityInsert.empty()) {
    // OFF has to come first, since the server refuses a second table while one is on. Going from
    // [dbo].[A] to [dbo].[B] sends OFF for A, then ON for B.
    Execute(u"SET IDENTITY_INSERT " + m_strIdentityInsert + u" OFF");
    // Cleared at once, so that if the ON below fails the member rightly says that no table is on.
    m_strIdentityInsert.clear();
  }
  if (table.empty()) return;
  Execute(u"SET IDENTITY_INSERT " + table + u" ON");
  // Recorded only after the server has accepted the statement.
  m_strIdentityInsert = table;
}

CNRMSSQLRecordsetQuery::~CNRMSSQLRecordsetQuery() = default;

void CNRMSSQLRecordsetQuery::Create(CNRDatabaseConnection* connection, std::u16string query, int) {
  auto* ms = dynamic_cast<CNRMSSQLDatabaseConnection*>(connection);
  if (!ms) throw CNRMSSQLException(u"The connection is not an MS SQL Server connection.", 50004);
  m_pConnection = connection;
  // Runs before the old rows are cleared, so a failing query leaves them and the position as they
  // were.
  auto result = Guard([&] { return ms->Session().Run(query); });
  m_Rows.clear();
  m_nColumns = result.columns.size();
  for (const auto& row : result.rows) {
    std::vector<CNRVariant> values;
    for (const auto& v : row) values.push_back(ToVariant(v));
    m_Rows.push_back(std::move(values));
  }
  m_nPosition = 0;
}

// Columns count from 0. The pointer leads into m_Rows and holds only until the next Create, so a
// caller that needs the value longer must copy it.
CNRVariant* CNRMSSQLRecordsetQuery::GetFieldValue(int position) {
  if (m_nPosition >= m_Rows.size() || position < 0 || static_cast<std::size_t>(position) >= m_nColumns)
    throw CNRMSSQLException(u"No current row or column.", 50005);
  return &m_Rows[m_nPosition][static_cast<std::size_t>(position)];
}

// The target is held between 0 and the row count, where the row count itself means the end. With 3
// rows and position 1, an offset of 5 gives 3 and an offset of -5 gives 0. The sum is made in
// signed 64 bits, so a negative offset cannot wrap around. The result is always 1; callers detect
// the end with GetEOF.
int CNRMSSQLRecordsetQuery::MoveOffset(std::int32_t offset) {
  std::int64_t target = static_cast<std::int64_t>(m_nPosition) + offset;
  if (target < 0) target = 0;
  m_nPosition = static_cast<std::size_t>(std::min<std::int64_t>(target, static_cast<std::int64_t>(m_Rows.size())));
  return 1;
}
int CNRMSSQLRecordsetQuery::MoveNext() { return MoveOffset(1); }
// On the first row this stays put; from the end it returns to the last row.
int CNRMSSQLRecordsetQuery::MovePrev() { return MoveOffset(-1); }
int CNRMSSQLRecordsetQuery::MoveFirst() {
  m_nPosition = 0;
  return 1;
}
