#include "standins/mssql/store/MsHistory.h"

#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "standins/mssql/store/MsSession.h"
#include "standins/mssql/api/MsTokens.h"
#include "standins/mssql/api/MsTypes.h"

namespace nr::mssql {

namespace {
constexpr std::u16string_view kNow = u"strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime')";
// The millisecond after a record's time (null for a time the clock functions cannot read).
constexpr std::u16string_view kNextTick = u"strftime('%Y-%m-%d %H:%M:%f', timemark, '+0.001 seconds')";

MsValue Text(std::u16string_view s) { return MsValue::Text(std::u16string(s)); }

std::u16string IdentityColumn(MsSession& s, std::u16string_view schema, std::u16string_view table) {
  auto cols = s.Sql(u"SELECT name, type FROM pragma_table_xinfo(?, ?)", {Text(table), Text(schema)});
  for (const auto& row : cols.rows) {
    auto type = ParseMsType(row[1].text);
    if (type && type->identity) return row[0].text;
  }
  return {};
}

// The statements that keep the change log of one table. A record ties the row the other
// database knows by the key "pk_date_dest" to the row's current key "pk_date_src" here; the
// log holds at most one record per link and per current key, and a delete record carries its
// link in both columns. A key change never leaves a record that moves the other database's
// row onto a key that another record still links: such a row is recorded as written afresh
// under its new key, and its old link as deleted, so that every record can be carried out on
// its own, in any order. `guard` is a condition all of them take.
class ChangeLog {
 public:
  ChangeLog(std::u16string_view table, std::u16string_view guard)
      : table_(QuoteString(table)), guard_(guard.empty() ? std::u16string() : u" AND (" + std::u16string(guard) + u")") {}

  std::u16string Insert(const std::u16string& key) const {
    // A key deleted and used again is an update of the row the other database knows by it.
    return Update(u"record_state = CASE WHEN record_state = 3 THEN 2 ELSE record_state END", Src(key)) +
           // A row that the other database knows by this key and that has moved on is new there now.
           TakeOver(key, u"1") + Add(key, key, 1, u"NOT " + Exists(Src(key)));
  }

  std::u16string Delete(const std::u16string& key) const {
    return Add(key, key, 3, u"NOT " + Exists(Src(key))) +
           Update(u"pk_date_src = pk_date_dest, record_state = 3", Src(key));
  }

  std::u16string Change(const std::u16string& now, const std::u16string& before) const {
    // The new key is linked by another record: the other database's row of that link takes
    // this row's values, and the row known before by this row's link is deleted there.
    const std::u16string taken = u"(" + before + u" <> " + now + u" AND " +
                                 Exists(Dest(now) + u" AND pk_date_src <> " + before) + u")";
    return Add(before, before, 3, taken + u" AND NOT " + Exists(Src(before))) + TakeOver(now, taken) +
           Update(u"pk_date_src = pk_date_dest, record_state = 3", Src(before) + u" AND " + taken) +
           Update(u"pk_date_src = " + now + u", " + std::u16string(kKept), Src(before) + u" AND NOT " + taken) +
           Add(now, before, 2, u"NOT " + Exists(Src(now)) + u" AND NOT " + taken);
  }

 private:
  static constexpr std::u16string_view kKept = u"record_state = CASE WHEN record_state = 1 THEN 1 ELSE 2 END";

  std::u16string Src(const std::u16string& key) const { return u"table_name = " + table_ + u" AND pk_date_src = " + key; }
  std::u16string Dest(const std::u16string& key) const {
    return u"table_name = " + table_ + u" AND pk_date_dest = " + key;
  }
  static std::u16string Exists(const std::u16string& where) {
    return u"EXISTS (SELECT 1 FROM history_store WHERE " + where + u")";
  }
  // A rewritten record's time moves on by at least a millisecond, so that a replay that read
  // it before can tell it from the record it carried out even when both changes fall within
  // one tick of the clock.
  std::u16string Update(const std::u16string& set, const std::u16string& where) const {
    return u"UPDATE history_store SET timemark = max(" + std::u16string(kNow) + u", coalesce(" + std::u16string(kNextTick) +
           u", " + std::u16string(kNow) + u")), " + set + u" WHERE " + where + guard_ + u"; ";
  }
  std::u16string Add(const std::u16string& src, const std::u16string& dest, int state, const std::u16string& when) const {
    return nr::Format(u"INSERT OR IGNORE INTO history_store (timemark, table_name, pk_date_src, pk_date_dest, record_state) "
                      u"SELECT %s, %s, %s, %s, %d WHERE %s%s; ",
                      std::u16string(kNow), table_, src, dest, state, when, guard_);
  }
  // The record linked by `key` is taken over by the row that now has `key`; the row it linked
  // before, when it lives on under another key, is recorded as new under that key.
  std::u16string TakeOver(const std::u16string& key, const std::u16string& when) const {
    return nr::Format(u"INSERT OR IGNORE INTO history_store (timemark, table_name, pk_date_src, pk_date_dest, record_state) "
                      u"SELECT %s, table_name, pk_date_src, pk_date_src, 1 FROM history_store WHERE %s AND pk_date_src <> %s "
                      u"AND record_state <> 3 AND %s%s; ",
                      std::u16string(kNow), Dest(key), key, when, guard_) +
           Update(u"pk_date_src = " + key + u", " + std::u16string(kKept), Dest(key) + u" AND " + when);
  }

  std::u16string table_, guard_;
};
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
      body = ChangeLog(table, {}).Insert(now);
      if (!identity.empty()) when += u" AND NEW." + QuoteName(identity) + u" IS NOT NULL";
      break;
    case MsTriggerKind::Update:
      if (identity.empty()) {
        body = ChangeLog(table, {}).Change(now, old);
      } else {
        std::u16string filled = u"OLD." + QuoteName(identity) + u" IS NULL";
        body = ChangeLog(table, filled).Insert(now) + ChangeLog(table, u"NOT (" + filled + u")").Change(now, old);
      }
      break;
    case MsTriggerKind::Delete: body = ChangeLog(table, {}).Delete(old); break;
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
