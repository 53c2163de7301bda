/*
 * Gives SQLite tables SQL Server's identity columns by means of triggers and one counter table per
 * schema. InstallIdentity writes the triggers: on insert they advance the counter and fill the
 * column, and on update they refuse to change a value already set. SET IDENTITY_INSERT is handled
 * by RunIdentityInsert, which keeps the one table it is on for in the caller's state, while the
 * triggers ask for the setting through the SQL function nr_identity_insert. Refusals leave the
 * triggers as plain text, which IdentityErrorNumber turns back into the server's number.
 */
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
  // One row per table holds the last value given out, and a null last_value means none yet. The
  // key ignores case, so different spellings of a table name share one counter.
  s.Script(u"CREATE TABLE IF NOT EXISTS " + QuoteName(schema) + u"." + QuoteName(kCounter) +
           u" (table_name TEXT PRIMARY KEY COLLATE NOCASE, last_value INTEGER)");
}

std::u16string UpdateTriggerName(std::u16string_view table) { return u"__nr_identity_update_" + std::u16string(table); }

void DropIdentityTriggers(MsSession& s, std::u16string_view schema, std::u16string_view table) {
  const std::u16string qs = QuoteName(schema);
  s.Script(u"DROP TRIGGER IF EXISTS " + qs + u"." + QuoteName(IdentityTriggerName(table)) + u"; DROP TRIGGER IF EXISTS " +
           qs + u"." + QuoteName(UpdateTriggerName(table)));
}

// The server's texts of the refusals the triggers raise.
constexpr std::u16string_view kExplicitValue = u"Cannot insert explicit value for identity column in table '";
constexpr std::u16string_view kExplicitValueEnd = u"' when IDENTITY_INSERT is set to OFF.";
constexpr std::u16string_view kValueRequired = u"Explicit value must be specified for identity column in table '";
constexpr std::u16string_view kValueRequiredEnd =
    u"' either when IDENTITY_INSERT is set to ON or when a replication user is inserting into a NOT FOR REPLICATION "
    u"identity column.";
// The opening texts serve twice, to build the message a trigger raises and to recognise it in
// IdentityErrorNumber, so both uses depend on the same constant.
constexpr std::u16string_view kNoUpdate = u"Cannot update identity column '";

bool StartsWith(std::u16string_view text, std::u16string_view prefix) {
  return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}
}  // namespace

std::u16string IdentityTriggerName(std::u16string_view table) { return u"__nr_identity_" + std::u16string(table); }

// Dropping the old triggers first lets this be called again after a table has changed. A table
// with no identity column simply ends up without triggers.
void InstallIdentity(MsSession& s, std::u16string_view schema, std::u16string_view table) {
  const std::u16string qs = QuoteName(schema);
  DropIdentityTriggers(s, schema, table);
  auto cols = s.Sql(u"SELECT name, type FROM pragma_table_xinfo(?, ?)", {MsValue::Text(std::u16string(table)), MsValue::Text(std::u16string(schema))});
  for (const auto& row : cols.rows) {
    auto type = ParseMsType(row[1].text);
    if (!type || !type->identity) continue;
    // The trigger body writes to the counter table, so it must exist before the first insert.
    EnsureCounter(s, schema);
    const std::u16string c = QuoteName(row[0].text);
    const std::u16string name = QuoteString(table);
    const std::u16string seed = nr::ToText(type->seed), step = nr::ToText(type->step);
    // nr_identity_insert: whether this connection has IDENTITY_INSERT on for the table.
    const std::u16string insertOn =
        u"nr_identity_insert(" + QuoteString(schema) + u", " + QuoteString(table) + u")";
    const std::u16string explicitValue =
        QuoteString(std::u16string(kExplicitValue) + std::u16string(table) + std::u16string(kExplicitValueEnd));
    const std::u16string valueRequired =
        QuoteString(std::u16string(kValueRequired) + std::u16string(table) + std::u16string(kValueRequiredEnd));
    // The condition on OLD lets the insert trigger fill the column, since that update starts from
    // null. Any later update that sets the column is aborted, even with an equal value.
    s.Script(nr::Format(u"CREATE TRIGGER %s.%s BEFORE UPDATE OF %s ON %s WHEN OLD.%s IS NOT NULL BEGIN "
                        u"SELECT RAISE(ABORT, %s); END",
                        qs, QuoteName(UpdateTriggerName(table)), c, QuoteName(table), c,
                        QuoteString(std::u16string(kNoUpdate) + row[0].text + u"'.")));
    // With seed 10 and step 5 the first rows get 10 and 15. An explicit 100 then moves the counter
    // to 100 and the next row gets 105, while an explicit 12 leaves it alone; a negative step
    // compares the other way round. The row is first stored with null and filled by rowid
    // afterwards, so the column must admit null and the table must have a rowid.
    s.Script(nr::Format(
        u"CREATE TRIGGER %s.%s AFTER INSERT ON %s BEGIN "
        u"SELECT RAISE(ABORT, %s) WHERE NEW.%s IS NOT NULL AND %s = 0; "
        u"SELECT RAISE(ABORT, %s) WHERE NEW.%s IS NULL AND %s = 1; "
        u"INSERT OR IGNORE INTO %s (table_name, last_value) VALUES (%s, NULL); "
        u"UPDATE %s SET last_value = CASE WHEN NEW.%s IS NULL THEN COALESCE(last_value + (%s), %s) "
        u"WHEN last_value IS NULL OR ((%s) > 0 AND NEW.%s > last_value) OR ((%s) < 0 AND NEW.%s < last_value) "
        u"THEN NEW.%s ELSE last_value END WHERE table_name = %s; "
        u"UPDATE %s SET %s = (SELECT last_value FROM %s WHERE table_name = %s) WHERE rowid = NEW.rowid AND %s IS NULL; "
        u"END",
        qs, QuoteName(IdentityTriggerName(table)), QuoteName(table), explicitValue, c, insertOn, valueRequired, c,
        insertOn, QuoteName(kCounter), name, QuoteName(kCounter), c,
        step, seed, step, c, step, c, c, name, QuoteName(table), c, QuoteName(kCounter), name, c));
    return;  // one identity column per table
  }
}

// With its counter row gone, the next insert adds a new one with a null value and so starts again
// from the seed.
void ResetIdentity(MsSession& s, std::u16string_view schema, std::u16string_view table) {
  EnsureCounter(s, schema);
  s.Sql(u"DELETE FROM " + QuoteName(schema) + u"." + QuoteName(kCounter) + u" WHERE table_name = ?",
        {MsValue::Text(std::u16string(table))});
}

// The table must already bear the new name, because InstallIdentity reads its columns by it.
// Moving the counter row keeps the numbering going, and the triggers are rebuilt because their
// names, messages and counter key contain the table name.
void RenameIdentity(MsSession& s, std::u16string_view schema, std::u16string_view from, std::u16string_view to) {
  EnsureCounter(s, schema);
  DropIdentityTriggers(s, schema, from);
  s.Sql(u"UPDATE " + QuoteName(schema) + u"." + QuoteName(kCounter) + u" SET table_name = ? WHERE table_name = ?",
        {MsValue::Text(std::u16string(to)), MsValue::Text(std::u16string(from))});
  InstallIdentity(s, schema, to);
}

std::u16string IdentityColumnOf(MsSession& s, std::u16string_view schema, std::u16string_view table) {
  auto cols = s.Sql(u"SELECT name, type FROM pragma_table_xinfo(?, ?)",
                    {MsValue::Text(std::u16string(table)), MsValue::Text(std::u16string(schema))});
  for (const auto& row : cols.rows)
    if (auto type = ParseMsType(row[1].text); type && type->identity) return row[0].text;
  return std::u16string();
}

// Returns false when the statement is not SET IDENTITY_INSERT, leaving it to the caller; true
// means it was carried out. Faults in it are thrown with the server's numbers.
bool RunIdentityInsert(MsSession& s, const std::vector<MsToken>& t, IdentityInsert& state) {
  if (t.size() < 4 || !t[0].Is(u"SET") || !t[1].Is(u"IDENTITY_INSERT")) return false;
  // [database.][schema.]table, then ON or OFF.
  std::vector<std::u16string> parts;
  std::size_t k = 2;
  while (k < t.size() && t[k].IsName()) {
    parts.push_back(t[k].text);
    if (k + 1 < t.size() && t[k + 1].Is(u".")) k += 2;
    else break;
  }
  // The loop stops on the last name, so this moves to ON or OFF. In "SET IDENTITY_INSERT dbo.T ON"
  // k goes from 2 to 4 and then to 5, the last of six tokens.
  ++k;
  const bool on = k < t.size() && t[k].Is(u"ON");
  // The length test comes before t[k] is read for OFF, which keeps that read inside the list when
  // the statement ends early.
  if (parts.empty() || k + 1 != t.size() || !(on || t[k].Is(u"OFF")))
    throw MsStoreError(nr::Format(u"Incorrect syntax near '%s'.", k < t.size() ? t[k].text : t.back().text), 102);
  std::u16string written;
  for (const auto& part : parts) written += (written.empty() ? u"" : u".") + part;
  const std::u16string schema = s.ResolveSchema(parts.size() > 1 ? parts[parts.size() - 2] : std::u16string());
  std::u16string table;
  // Takes the name as the schema spells it, so the state does not depend on how the statement was
  // typed.
  for (const auto& name : s.TableNames(schema))
    if (nr::EqualsNoCase(name, parts.back())) table = name;
  if (table.empty())
    throw MsStoreError(nr::Format(u"Cannot find the object \"%s\" because it does not exist or you do not have permissions.",
                                  written),
                       1088);
  if (IdentityColumnOf(s, schema, table).empty())
    throw MsStoreError(
        nr::Format(u"Table '%s' does not have the identity property. Cannot perform SET operation.", written), 8106);
  const bool same = nr::EqualsNoCase(state.schema, schema) && nr::EqualsNoCase(state.table, table);
  if (!on) {
    // OFF for a table that is not the current one succeeds and changes nothing.
    if (same) state = IdentityInsert();
    return true;
  }
  // Only one table can be on at a time; repeating ON for that same table is accepted.
  if (!state.table.empty() && !same)
    throw MsStoreError(nr::Format(u"IDENTITY_INSERT is already ON for table '%s.%s.%s'. Cannot perform SET operation for "
                                  u"table '%s'.",
                                  s.Database(), state.schema, state.table, written),
                       8107);
  state = {schema, table};
  return true;
}

// Zero means the text is not one of the identity refusals.
int IdentityErrorNumber(std::u16string_view m) {
  if (StartsWith(m, kExplicitValue)) return 544;
  if (StartsWith(m, kValueRequired)) return 545;
  if (StartsWith(m, kNoUpdate)) return 8102;
  return 0;
}

}  // namespace nr::mssql
