#include "standins/mssql/store/MsHistory.h"

#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "standins/mssql/store/MsSession.h"
#include "standins/mssql/store/MsTokens.h"
#include "standins/mssql/store/MsTypes.h"

namespace nr::mssql {

namespace {
constexpr std::u16string_view kNow = u"strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime')";

MsValue Text(std::u16string_view s) { return MsValue::Text(std::u16string(s)); }

std::u16string IdentityColumn(MsSession& s, std::u16string_view schema, std::u16string_view table) {
  auto cols = s.Sql(u"SELECT name, type FROM pragma_table_xinfo(?, ?)", {Text(table), Text(schema)});
  for (const auto& row : cols.rows) {
    auto type = ParseMsType(row[1].text);
    if (type && type->identity) return row[0].text;
  }
  return {};
}

// The statements that record a change whose current key is `now` and whose key before
// the change is `before` (the same for inserts and deletes).
std::u16string RecordChange(std::u16string_view table, const std::u16string& current, const std::u16string& before,
                            int state, std::u16string_view guard) {
  const std::u16string t = QuoteString(table);
  const std::u16string g = guard.empty() ? std::u16string() : u" AND (" + std::u16string(guard) + u")";
  std::u16string newState = state == 1   ? u"CASE WHEN record_state = 3 THEN 2 ELSE record_state END"
                            : state == 2 ? u"CASE WHEN record_state = 1 THEN 1 ELSE 2 END"
                                         : u"3";
  return nr::Format(
      u"UPDATE history_store SET timemark = %s, pk_date_src = %s, record_state = %s WHERE table_name = %s AND pk_date_src = %s%s; "
      u"INSERT OR IGNORE INTO history_store (timemark, table_name, pk_date_src, pk_date_dest, record_state) "
      u"SELECT %s, %s, %s, %s, %d WHERE NOT EXISTS (SELECT 1 FROM history_store WHERE table_name = %s AND pk_date_src = %s)%s; ",
      std::u16string(kNow), current, newState, t, state == 2 ? before : current, g, std::u16string(kNow), t, current,
      before, state, t, current, g);
}
}  // namespace

std::vector<KeyColumnSql> KeyColumnsOf(MsSession& s, std::u16string_view schema, std::u16string_view table) {
  std::vector<KeyColumnSql> out;
  auto types = s.Sql(u"SELECT name, type FROM pragma_table_xinfo(?, ?)", {Text(table), Text(schema)});
  auto typeOf = [&](const std::u16string& name) {
    for (const auto& row : types.rows)
      if (nr::EqualsNoCase(row[0].text, name)) return row[1].text;
    return std::u16string(u"nvarchar");
  };
  const std::u16string qs = QuoteName(schema);
  auto indexes = s.Sql(u"SELECT name, origin, \"unique\" FROM " + qs + u".pragma_index_list(?) ORDER BY seq DESC", {Text(table)});
  std::u16string chosen;
  for (const auto& row : indexes.rows)
    if (row[1].text == u"pk") chosen = row[0].text;
  if (chosen.empty()) {
    // The primary key of a rowid table has no index: read it from the column list.
    std::vector<std::pair<std::int64_t, std::u16string>> pk;
    auto cols = s.Sql(u"SELECT name, pk FROM pragma_table_xinfo(?, ?) WHERE pk > 0 ORDER BY pk", {Text(table), Text(schema)});
    for (const auto& row : cols.rows) out.push_back({row[0].text, typeOf(row[0].text)});
    if (!out.empty()) return out;
    for (const auto& row : indexes.rows)
      if (row[2].integer) {
        chosen = row[0].text;
        break;
      }
  }
  if (chosen.empty()) return out;
  auto cols = s.Sql(u"SELECT name FROM " + qs + u".pragma_index_info(?) ORDER BY seqno", {Text(chosen)});
  for (const auto& row : cols.rows) out.push_back({row[0].text, typeOf(row[0].text)});
  return out;
}

bool TriggerExists(MsSession& s, std::u16string_view schema, std::u16string_view name) {
  return !s.Sql(u"SELECT 1 FROM " + QuoteName(schema) + u".sqlite_master WHERE type = 'trigger' AND name = ? COLLATE NOCASE",
                {Text(name)})
              .rows.empty();
}

void DropTrigger(MsSession& s, std::u16string_view schema, std::u16string_view name) {
  s.Script(u"DROP TRIGGER IF EXISTS " + QuoteName(schema) + u"." + QuoteName(name));
}

void CreateHistoryTrigger(MsSession& s, std::u16string_view schema, std::u16string_view table, MsTriggerKind kind,
                          std::u16string_view name, bool modify) {
  CheckObjectName(name);
  if (!modify && TriggerExists(s, schema, name))
    throw MsStoreError(nr::Format(u"There is already an object named '%s' in the database.", name), 2714);
  auto key = KeyColumnsOf(s, schema, table);
  if (key.empty())
    throw MsStoreError(nr::Format(u"Table '%s' has no primary key or unique index for change tracking.", table), 50001);
  const std::u16string now = KeyFragmentSql(key, u"NEW"), old = KeyFragmentSql(key, u"OLD");
  // A row whose identity the store has not filled yet is recorded when it is filled,
  // which the store does with an update.
  std::u16string identity = IdentityColumn(s, schema, table);
  std::u16string body, when = u" WHEN nr_history_on()";
  switch (kind) {
    case MsTriggerKind::Insert:
      body = RecordChange(table, now, now, 1, {});
      if (!identity.empty()) when += u" AND NEW." + QuoteName(identity) + u" IS NOT NULL";
      break;
    case MsTriggerKind::Update:
      if (identity.empty()) {
        body = RecordChange(table, now, old, 2, {});
      } else {
        std::u16string filled = u"OLD." + QuoteName(identity) + u" IS NULL";
        body = RecordChange(table, now, now, 1, filled) + RecordChange(table, now, old, 2, u"NOT (" + filled + u")");
      }
      break;
    case MsTriggerKind::Delete: body = RecordChange(table, old, old, 3, {}); break;
  }
  const char16_t* event = kind == MsTriggerKind::Insert ? u"INSERT" : kind == MsTriggerKind::Update ? u"UPDATE" : u"DELETE";
  std::u16string create = nr::Format(u"CREATE TRIGGER %s.%s AFTER %s ON %s%s BEGIN %sEND", QuoteName(schema),
                                     QuoteName(name), std::u16string(event), QuoteName(table), when, body);
  s.Script(u"SAVEPOINT nr_trigger");
  try {
    if (modify) DropTrigger(s, schema, name);
    s.Script(create);
    s.Script(u"RELEASE nr_trigger");
  } catch (...) {
    s.Script(u"ROLLBACK TO nr_trigger; RELEASE nr_trigger");
    throw;
  }
}

}  // namespace nr::mssql
