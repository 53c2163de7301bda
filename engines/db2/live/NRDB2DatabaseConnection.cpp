/*
 * Runs a database connection over a link: it opens the link from connection settings, executes
 * SQL, counts rows, lists schemas and loads table descriptions. Create comes first, because it
 * stores the link and the settings from which the schema and the table selection are read later.
 * The loaded description belongs to the connection and goes away with Close. Calls into the link
 * run inside LinkCall, except in Close, which swallows errors instead.
 */
#include "engines/db2/live/NRDB2DatabaseConnection.h"

#include "engines/db2/NRDB2Exception.h"
#include "engines/db2/NRDB2Sql.h"
#include "engines/db2/live/NRDB2DatabaseInfo.h"
#include "engines/db2/live/NRDB2TableSet.h"
#include "engines/db2/live/NRDB2Values.h"
#include "engines/db2/model/NRDB2DatabaseConnectionInfo.h"
#include "model/NRFilterInfo.h"
#include "model/NRTableInfo.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"

using nrdb2::LinkCall;

namespace {

// The 0 is only the error code. The error number stays at kDefaultNumber (-1), so callers do not
// take this for "no error".
[[noreturn]] void Unsupported() { throw CNRDB2Exception(u"Unsuported operation.", 0); }

// The filter's own SELECT with its first "*" before FROM counted instead; the rest stays as
// the user wrote it.
std::u16string CountingText(const std::u16string& sql) {
  // "SELECT * FROM T" becomes "SELECT COUNT(*) FROM T". A text that already has COUNT before FROM
  // is returned as it is, so its star is not wrapped a second time.
  const auto from = nr::FindNoCase(sql, u"FROM");
  const auto star = sql.find(u'*');
  const auto count = nr::FindNoCase(sql, u"COUNT");
  std::u16string text = sql;
  if (from != std::u16string::npos && star != std::u16string::npos && star < from &&
      (count == std::u16string::npos || count > from))
    text.replace(star, 1, u"COUNT(*)");
  return text;
}

}  // namespace

CNRDB2DatabaseConnection::CNRDB2DatabaseConnection() = default;

// The source is not const because copying changes it: both objects then share the link, but the
// settings and the loaded description move here. The source can still execute SQL, while its
// GetDatabaseSchema throws.
CNRDB2DatabaseConnection::CNRDB2DatabaseConnection(CNRDB2DatabaseConnection& other)
    : m_pLink(other.m_pLink),
      m_pDatabaseInfo(std::move(other.m_pDatabaseInfo)),
      m_pSettings(std::move(other.m_pSettings)) {}

CNRDB2DatabaseConnection& CNRDB2DatabaseConnection::operator=(CNRDB2DatabaseConnection& other) {
  if (this == &other) return *this;
  m_pLink = other.m_pLink;
  m_pDatabaseInfo = std::move(other.m_pDatabaseInfo);
  m_pSettings = std::move(other.m_pSettings);
  return *this;
}

CNRDB2DatabaseConnection::~CNRDB2DatabaseConnection() { Close(); }

void CNRDB2DatabaseConnection::SelectDB(std::u16string) { Unsupported(); }
void CNRDB2DatabaseConnection::NewDB(std::u16string) { Unsupported(); }
void CNRDB2DatabaseConnection::DeleteDB(std::u16string, int) { Unsupported(); }

// Compares with the database name in the stored settings, ignoring case, and does not ask the
// server. Without settings the answer is 0.
int CNRDB2DatabaseConnection::ExistDB(std::u16string name) {
  return m_pSettings && nr::EqualsNoCase(m_pSettings->GetDatabaseName(), name) ? 1 : 0;
}

CNRDatabaseConnectionInfo* CNRDB2DatabaseConnection::GetDatabaseConnectionInfo() { return m_pSettings.get(); }

CNRDB2DatabaseConnection* CNRDB2DatabaseConnection::Create(CNRDB2DatabaseConnectionInfo& info) {
  Close();
  const std::u16string connectionString = info.GetConnectionString();
  LinkCall([&] {
    m_pLink = nrdb2::MakeLink();
    // MakeLink passes on whatever an installed factory returns, and that may be null.
    if (!m_pLink) throw CNRDB2Exception(u"MDAC is not installed.", 0);
    m_pLink->Open(connectionString, info.GetUserName(), info.GetUserPass());
  });
  // Stored only after Open has succeeded, so a failed Create leaves no settings behind. The clone
  // keeps the connection independent of the caller's object.
  m_pSettings.reset(static_cast<CNRDB2DatabaseConnectionInfo*>(info.Clone()));
  return this;
}

void CNRDB2DatabaseConnection::Close() {
  m_pDatabaseInfo.reset();
  m_pSettings.reset();
  if (!m_pLink) return;
  // Another copy may still use a shared link: only the last owner closes it.
  if (m_pLink.use_count() == 1) {
    // The destructor comes through here too, so a failure to close must not escape; the link is
    // released below in either case.
    try {
      if (m_pLink->IsOpen()) m_pLink->Close();
    } catch (...) {
    }
  }
  m_pLink.reset();
}

std::u16string CNRDB2DatabaseConnection::GetDatabaseSchema() {
  if (!m_pSettings) throw CNRDB2Exception(u"Connection is not established.", 0);
  // Refused here because the schema is quoted into SQL, where an empty one would give a table name
  // that starts with "".
  if (m_pSettings->GetSchema(0).empty()) throw CNRDB2Exception(u"Name of schema cannot be empty.", 0);
  return m_pSettings->GetSchema(0);
}

std::unique_ptr<nrdb2::LinkRows> CNRDB2DatabaseConnection::Execute(const std::u16string& sql) {
  if (!m_pLink) throw CNRDB2Exception(u"Can`t execute query. Connection is not established.", 0);
  return LinkCall([&] { return m_pLink->Execute(sql); });
}

std::int32_t CNRDB2DatabaseConnection::GetRecordsCountTable(CNRTableInfo* table, DBRoles role, CNRFilterInfo* filter) {
  if (!table) throw CNRDB2Exception(u"Invalid argument.", 0);
  // The same table can have one name in the source and another in the target; only the drSource
  // role takes the source name.
  const std::u16string name = role == drSource ? table->GetSrcName() : table->GetName();
  std::u16string sql = nr::Format(u"SELECT count(*) FROM %s.%s", nrdb2::QuoteName(GetDatabaseSchema()),
                                  nrdb2::QuoteName(name));
  // Filter items take precedence and become a WHERE clause. Only without items does the user's own
  // SELECT replace the whole text; the schema must be set even then, since the default text is
  // built first.
  if (filter) {
    if (!filter->m_Items.empty()) {
      sql += nr::Format(u" WHERE %s", filter->BuildQuery());
    } else if (filter->GetUseSQLQuery() && !filter->GetSQLQuery().empty()) {
      sql = CountingText(filter->GetSQLQuery());
    }
  }
  if (!m_pLink) throw CNRDB2Exception(u"Can`t execute query. Connection is not established.", 0);
  return LinkCall([&] {
    auto rows = m_pLink->OpenRows(sql);
    std::int32_t count = 0;
    // A counting query gives one row with the count in its first field. For any other number of
    // rows the count stays 0.
    if (rows->RecordCount() == 1) count = static_cast<std::int32_t>(nrdb2::ValueInteger(rows->Value(0)));
    rows->Close();
    return count;
  });
}

void CNRDB2DatabaseConnection::GetSchemasList(std::list<std::u16string>& schemas) {
  auto rows = Execute(u"SELECT TABLE_SCHEM FROM SYSIBM.SQLSCHEMAS");
  LinkCall([&] {
    // Names are appended, so whatever the caller's list already holds stays in it.
    for (; !rows->IsEOF(); rows->MoveNext()) schemas.push_back(nrdb2::ValueText(rows->Value(u"TABLE_SCHEM")));
    rows->Close();
  });
}

CNRDatabaseInfo* CNRDB2DatabaseConnection::GetDatabaseInfo(int, int onlyTables) {
  // The description is owned by this connection, so a pointer returned by an earlier call ends
  // here, even if the loading below fails.
  m_pDatabaseInfo.reset();
  CNRDB2TableSet tables;
  tables.Create(*this);
  auto database = std::make_unique<CNRDB2DatabaseInfo>();
  const auto* selected = m_pSettings ? m_pSettings->GetSelectedTables() : nullptr;
  for (tables.MoveFirst(); !tables.GetEOF(); tables.MoveNext()) {
    std::u16string name = tables.GetTableName();
    // A missing or empty selection means that all tables are loaded; otherwise a table outside it
    // is skipped before its details are read.
    if (selected && !selected->empty() && !selected->count(name)) continue;
    auto table = std::make_unique<CNRDB2TableInfo>();
    table->Create(tables, name, onlyTables);
    table->SetDatabase(database.get());
    database->m_Tables.Add(std::move(table));
  }
  database->RetrieveIDs();
  // Stored only when complete, so an exception above leaves no half-loaded description. Moving the
  // pointer does not move the object, and the address given to SetDatabase stays valid.
  m_pDatabaseInfo = std::move(database);
  return m_pDatabaseInfo.get();
}
