#include "standins/mssql/store/MsIdentity.h"

#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "standins/mssql/store/MsSession.h"
#include "standins/mssql/api/MsTokens.h"
#include "standins/mssql/api/MsTypes.h"

namespace nr::mssql {

namespace {
constexpr std::u16string_view kCounter = u"__nr_identity";

void EnsureCounter(MsSession& s, std::u16string_view schema) {
  s.Script(u"CREATE TABLE IF NOT EXISTS " + QuoteName(schema) + u"." + QuoteName(kCounter) +
           u" (table_name TEXT PRIMARY KEY COLLATE NOCASE, last_value INTEGER)");
}
}  // namespace

std::u16string IdentityTriggerName(std::u16string_view table) { return u"__nr_identity_" + std::u16string(table); }

void InstallIdentity(MsSession& s, std::u16string_view schema, std::u16string_view table) {
  const std::u16string qs = QuoteName(schema);
  s.Script(u"DROP TRIGGER IF EXISTS " + qs + u"." + QuoteName(IdentityTriggerName(table)));
  auto cols = s.Sql(u"SELECT name, type FROM pragma_table_xinfo(?, ?)", {MsValue::Text(std::u16string(table)), MsValue::Text(std::u16string(schema))});
  for (const auto& row : cols.rows) {
    auto type = ParseMsType(row[1].text);
    if (!type || !type->identity) continue;
    EnsureCounter(s, schema);
    const std::u16string c = QuoteName(row[0].text);
    const std::u16string name = QuoteString(table);
    const std::u16string seed = nr::ToText(type->seed), step = nr::ToText(type->step);
    s.Script(nr::Format(
        u"CREATE TRIGGER %s.%s AFTER INSERT ON %s BEGIN "
        u"INSERT OR IGNORE INTO %s (table_name, last_value) VALUES (%s, NULL); "
        u"UPDATE %s SET last_value = CASE WHEN NEW.%s IS NULL THEN COALESCE(last_value + (%s), %s) "
        u"WHEN last_value IS NULL OR ((%s) > 0 AND NEW.%s > last_value) OR ((%s) < 0 AND NEW.%s < last_value) "
        u"THEN NEW.%s ELSE last_value END WHERE table_name = %s; "
        u"UPDATE %s SET %s = (SELECT last_value FROM %s WHERE table_name = %s) WHERE rowid = NEW.rowid AND %s IS NULL; "
        u"END",
        qs, QuoteName(IdentityTriggerName(table)), QuoteName(table), QuoteName(kCounter), name, QuoteName(kCounter), c,
        step, seed, step, c, step, c, c, name, QuoteName(table), c, QuoteName(kCounter), name, c));
    return;  // one identity column per table
  }
}

void ResetIdentity(MsSession& s, std::u16string_view schema, std::u16string_view table) {
  EnsureCounter(s, schema);
  s.Sql(u"DELETE FROM " + QuoteName(schema) + u"." + QuoteName(kCounter) + u" WHERE table_name = ?",
        {MsValue::Text(std::u16string(table))});
}

void RenameIdentity(MsSession& s, std::u16string_view schema, std::u16string_view from, std::u16string_view to) {
  EnsureCounter(s, schema);
  s.Script(u"DROP TRIGGER IF EXISTS " + QuoteName(schema) + u"." + QuoteName(IdentityTriggerName(from)));
  s.Sql(u"UPDATE " + QuoteName(schema) + u"." + QuoteName(kCounter) + u" SET table_name = ? WHERE table_name = ?",
        {MsValue::Text(std::u16string(to)), MsValue::Text(std::u16string(from))});
  InstallIdentity(s, schema, to);
}

}  // namespace nr::mssql
