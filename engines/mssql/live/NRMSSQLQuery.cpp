/*
 * Turns a view description into one CREATE VIEW statement on the connected server, and checks
 * function names against a fixed list without sending anything. Both writers need SetDBConnection
 * called before Write, and report failures by throwing.
 */
#include "engines/mssql/live/NRMSSQLQuery.h"

#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "engines/mssql/live/NRMSSQLDdl.h"
#include "engines/mssql/live/NRMSSQLEngine.h"

CNRMSSQLQuery::CNRMSSQLQuery(CNRMSSQLQueryInfo* query) : m_pQueryInfo(query) {}
CNRMSSQLQuery::~CNRMSSQLQuery() = default;

void CNRMSSQLQuery::Write() {
  // The cast yields null both for an unset connection and for another engine's, so one check
  // covers both.
  auto* connection = dynamic_cast<CNRMSSQLDatabaseConnection*>(m_pConnection);
  if (!connection) throw CNRMSSQLException(u"The view writer has no MS SQL Server connection.", 50040);
  if (!m_pQueryInfo) throw CNRMSSQLException(u"The view writer has no view.", 50041);
  // The built statement wins; the stored SQL is used only when the built one is blank after
  // trimming.
  std::u16string select = nr::Trim(m_pQueryInfo->BuildQuerySQL());
  if (select.empty()) select = nr::Trim(m_pQueryInfo->GetSQL());
  if (select.empty()) throw CNRMSSQLException(nr::Format(u"View '%s' has no statement.", m_pQueryInfo->GetName()), 50042);
  connection->Execute(u"CREATE VIEW " + nr::mssql::TableRef(connection->Schema(), m_pQueryInfo->GetName()) + u" AS " +
                      select);
}

CNRMSSQLFunction::~CNRMSSQLFunction() = default;

void CNRMSSQLFunction::Write() {
  auto* connection = dynamic_cast<CNRMSSQLDatabaseConnection*>(m_pConnection);
  if (!connection) throw CNRMSSQLException(u"The function writer has no MS SQL Server connection.", 50043);
  // Entries must be lower case, because the lowered name is compared with them exactly.
  static const char16_t* const kBuiltIn[] = {u"getdate", u"getutcdate", u"sysdatetime", u"sysutcdatetime", u"newid",
                                             u"len",     u"isnull",     u"datalength",  u"upper",          u"lower",
                                             u"abs",     u"round",      u"coalesce",    u"substring",      u"replace"};
  std::u16string name = nr::ToLower(nr::Trim(m_strName));
  // Only the part after the last dot counts: " dbo.GetDate " becomes "getdate", which matches, so
  // Write returns quietly.
  if (auto dot = name.rfind(u'.'); dot != std::u16string::npos) name = name.substr(dot + 1);
  for (const char16_t* builtIn : kBuiltIn)
    if (name == builtIn) return;
  throw CNRMSSQLException(nr::Format(u"Cannot create function '%s': user functions are not supported.", m_strName), 50044);
}
