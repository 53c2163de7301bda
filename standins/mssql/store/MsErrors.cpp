/*
 * Rewrites SQLite failures as the numbered messages SQL Server would give. ServerError takes the
 * statement's verb and target table from its tokens, then compares the message text with known
 * openings and endings, and builds a new error from the pieces it cuts out. For broken unique and
 * foreign keys the message alone does not name the constraint, so those paths query the session's
 * schema for it and fall back to a vaguer text when the lookup fails or finds nothing. Nothing is
 * kept between calls, and a message that matches no pattern comes back unchanged.
 */
#include "standins/mssql/store/MsErrors.h"

#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "standins/mssql/store/MsSession.h"
#include "standins/mssql/store/MsTableDef.h"

namespace nr::mssql {

namespace {
bool StartsWith(std::u16string_view text, std::u16string_view prefix) {
  return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

std::u16string Unquoted(std::u16string text) {
  text = nr::Trim(text);
  // Takes one character off each end, so "[Orders]" becomes "Orders"; text that opens with none of
  // these characters is returned as it is, apart from the trimming.
  if (text.size() >= 2 && (text.front() == u'"' || text.front() == u'\'' || text.front() == u'[')) text = text.substr(1, text.size() - 2);
  return text;
}

// "t.c" as SQLite names a column: the server names the column alone.
std::u16string LastPart(const std::u16string& name) {
  const auto dot = name.rfind(u'.');
  return dot == std::u16string::npos ? name : name.substr(dot + 1);
}

// Words the server names as keywords in its syntax errors.
bool IsReservedWord(std::u16string_view word) {
  // This list decides only between messages 156 and 102, so a word left out still gives a syntax
  // error, just with the other wording and number.
  static const std::u16string_view kWords[] = {
      u"ADD", u"ALL", u"ALTER", u"AND", u"ANY", u"AS", u"ASC", u"BEGIN", u"BETWEEN", u"BY", u"CASE", u"CHECK",
      u"COLUMN", u"COMMIT", u"CONSTRAINT", u"CREATE", u"CROSS", u"DATABASE", u"DEFAULT", u"DELETE", u"DESC",
      u"DISTINCT", u"DROP", u"ELSE", u"END", u"EXCEPT", u"EXEC", u"EXECUTE", u"EXISTS", u"FOREIGN", u"FROM", u"FULL",
      u"GROUP", u"HAVING", u"IDENTITY", u"IF", u"IN", u"INDEX", u"INNER", u"INSERT", u"INTERSECT", u"INTO", u"IS",
      u"JOIN", u"KEY", u"LEFT", u"LIKE", u"NOT", u"NULL", u"OF", u"OFF", u"ON", u"OR", u"ORDER", u"OUTER",
      u"PRIMARY", u"PROCEDURE", u"REFERENCES", u"RIGHT", u"ROLLBACK", u"SELECT", u"SET", u"TABLE", u"THEN",
      u"TO", u"TOP", u"TRANSACTION", u"UNION", u"UNIQUE", u"UPDATE", u"USE", u"VALUES", u"VIEW", u"WHEN",
      u"WHERE", u"WITH"};
  for (auto w : kWords)
    if (nr::EqualsNoCase(word, w)) return true;
  return false;
}

// The number written as the ORDER BY term SQLite names by its place ("2nd ORDER BY term out of range").
std::u16string OrderByPosition(const std::vector<MsToken>& t, const std::u16string& message) {
  // The leading digits give the place: "2nd ORDER BY term" yields 2. A message without leading
  // digits counts as the first term.
  const std::size_t term = static_cast<std::size_t>(nr::ParseInt(message.substr(0, message.find_first_not_of(u"0123456789"))).value_or(1));
  for (std::size_t k = 0; k + 1 < t.size(); ++k) {
    if (!t[k].Is(u"ORDER") || !t[k + 1].Is(u"BY")) continue;
    // Terms are counted by the commas outside parentheses, so the comma in "f(a, b)" does not
    // start a new one. For "ORDER BY name, 9" and term 2, the comma raises seen to 2 and the
    // number 9 is returned.
    std::size_t seen = 1;
    int depth = 0;
    for (std::size_t n = k + 2; n < t.size(); ++n) {
      if (t[n].Is(u"(")) ++depth;
      if (t[n].Is(u")")) --depth;
      if (depth == 0 && t[n].Is(u",")) ++seen;
      else if (seen == term && t[n].kind == MsToken::Kind::Number) return t[n].text;
    }
  }
  // No number stands at that place after any ORDER BY, so the place itself is reported instead.
  return nr::ToText(static_cast<std::int64_t>(term));
}

// The server has two messages for one fault: 156 when the text is a keyword, 102 for anything
// else.
MsStoreError IncorrectSyntax(const std::u16string& near) {
  if (IsReservedWord(near)) return MsStoreError(nr::Format(u"Incorrect syntax near the keyword '%s'.", near), 156);
  return MsStoreError(nr::Format(u"Incorrect syntax near '%s'.", near), 102);
}

// The statement's verb and target table: INSERT [INTO] t, UPDATE t, DELETE [FROM] t.
struct Target {
  // Stays empty for any other statement, which callers use to tell data changes from the rest.
  std::u16string verb;  // INSERT, UPDATE, DELETE or empty
  std::u16string schema, table;
};

// Only the first token is tested for the verb, so a statement that opens with WITH gets an empty
// target. When the verb is known but no name follows it, schema and table stay empty.
Target TargetOf(MsSession& s, const std::vector<MsToken>& t) {
  Target target;
  if (t.empty()) return target;
  for (auto verb : {u"INSERT", u"UPDATE", u"DELETE"})
    if (t[0].Is(verb)) target.verb = verb;
  if (target.verb.empty()) return target;
  std::size_t k = 1;
  // INTO and FROM are optional in the statement, so the name starts at token 1 or 2.
  if (k < t.size() && (t[k].Is(u"INTO") || t[k].Is(u"FROM"))) ++k;
  std::vector<std::u16string> parts;
  while (k < t.size() && t[k].IsName()) {
    parts.push_back(t[k].text);
    // Steps over the dot to the next part. For "INSERT INTO dbo.Orders" the parts become dbo and
    // Orders, and the loop ends at Orders because no dot follows.
    if (k + 1 < t.size() && t[k + 1].Is(u".")) k += 2; else break;
  }
  if (parts.empty()) return target;
  // The schema is the part just before the table, so in a three-part name the database is ignored.
  // An unqualified name passes an empty string and leaves the choice to the session.
  target.schema = s.ResolveSchema(parts.size() > 1 ? parts[parts.size() - 2] : std::u16string());
  target.table = parts.back();
  return target;
}

// Columns named by SQLite as "table.column, table.column".
std::vector<std::u16string> FailedColumns(std::u16string_view list) {
  std::vector<std::u16string> out;
  for (auto& part : nr::Split(list, u',')) {
    std::u16string p = nr::Trim(part);
    // Cuts at the first dot, unlike LastPart: "Orders.Id, Orders.Line" gives Id and Line, in the
    // order SQLite listed them.
    auto dot = p.find(u'.');
    out.push_back(dot == std::u16string::npos ? p : p.substr(dot + 1));
  }
  return out;
}

// Order counts and case does not: (A, B) matches (a, b) but not (B, A). This lets two keys over
// the same columns in a different order be told apart.
bool SameColumns(const std::vector<std::u16string>& a, const std::vector<std::u16string>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!nr::EqualsNoCase(a[i], b[i])) return false;
  return true;
}

// SQLite reports only the columns of a broken unique key, so the key is found again by comparing
// them with the table's constraints first and its unique indexes second. The order matters because
// the server uses 2627 for a constraint and 2601 for an index.
MsStoreError Duplicate(MsSession& s, const Target& target, const std::vector<std::u16string>& columns) {
  const std::u16string object = target.schema + u"." + target.table;
  try {
    MsTableDef def = ReadTableDef(s, target.schema, target.table);
    for (const auto& c : def.Constraints()) {
      if (c.kind != MsTableItem::Kind::PrimaryKey && c.kind != MsTableItem::Kind::Unique) continue;
      if (!SameColumns(c.columns, columns)) continue;
      const bool primary = c.kind == MsTableItem::Kind::PrimaryKey;
      // A constraint declared without a name is given one made from its kind and the table, such
      // as PK_Orders.
      const std::u16string name = !c.name.empty() ? c.name : (primary ? u"PK_" : u"UQ_") + def.name;
      return MsStoreError(nr::Format(u"Violation of %s constraint '%s'. Cannot insert duplicate key in object '%s'.",
                                     std::u16string(primary ? u"PRIMARY KEY" : u"UNIQUE KEY"), name, object),
                          2627);
    }
    // Origin 'c' limits the list to indexes made by CREATE INDEX; those that SQLite builds for
    // PRIMARY KEY and UNIQUE were covered by the constraint loop.
    auto indexes = s.Sql(u"SELECT name FROM " + QuoteName(def.schema) + u".pragma_index_list(?) WHERE origin = 'c' AND \"unique\" = 1",
                         {MsValue::Text(def.name)});
    for (const auto& row : indexes.rows) {
      std::vector<std::u16string> indexColumns;
      for (const auto& c : s.Sql(u"SELECT name FROM " + QuoteName(def.schema) + u".pragma_index_info(?) ORDER BY seqno",
                                 {MsValue::Text(row[0].text)})
                               .rows)
        indexColumns.push_back(c[0].text);
      // The stored index name also carries the table, so IndexNameOf takes out the part the user
      // wrote.
      if (SameColumns(indexColumns, columns))
        return MsStoreError(nr::Format(u"Cannot insert duplicate key row in object '%s' with unique index '%s'.", object,
                                       IndexNameOf(row[0].text)),
                            2601);
    }
  } catch (const MsStoreError&) {
  }
  // Reached when no key has these columns or when reading the schema failed: a failed lookup must
  // not replace the error being translated.
  return MsStoreError(nr::Format(u"Cannot insert duplicate key in object '%s'.", object), 2627);
}

// SQLite says only that a foreign key failed, not which one. The candidates are therefore searched
// for, first among the tables that refer to the target and then among the target's own keys.
MsStoreError ForeignKey(MsSession& s, const Target& target) {
  const std::u16string database = s.Database();
  try {
    if (target.verb == u"DELETE" || target.verb == u"UPDATE") {
      // A row other tables still refer to: name the first such reference.
      for (const auto& schema : s.Schemas())
        for (const auto& table : s.TableNames(schema))
          for (const auto& c : ReadTableDef(s, schema, table).Constraints())
            if (c.kind == MsTableItem::Kind::ForeignKey && nr::EqualsNoCase(c.refTable, target.table)) {
              // The check result matters for UPDATE alone, which can break a key on either side:
              // without reported rows the search goes on. A DELETE takes the first reference to a
              // table of this name.
              bool used = !s.Sql(u"SELECT 1 FROM " + QuoteName(schema) + u".pragma_foreign_key_check(?) LIMIT 1",
                                 {MsValue::Text(table)})
                               .rows.empty();
              if (!used && target.verb == u"UPDATE") continue;
              return MsStoreError(
                  nr::Format(u"The %s statement conflicted with the REFERENCE constraint \"%s\". The conflict occurred in "
                             u"database \"%s\", table \"%s.%s\", column '%s'.",
                             target.verb, c.name, database, schema, table, c.columns.empty() ? u"" : c.columns[0]),
                  547);
            }
    }
    MsTableDef def = ReadTableDef(s, target.schema, target.table);
    std::vector<MsTableItem> keys;
    for (auto& c : def.Constraints())
      if (c.kind == MsTableItem::Kind::ForeignKey) keys.push_back(c);
    // A single foreign key leaves no doubt about which one failed. With several the code does not
    // pick one, and the general message below names just the table.
    if (keys.size() == 1)
      return MsStoreError(nr::Format(u"The %s statement conflicted with the FOREIGN KEY constraint \"%s\". The conflict "
                                     u"occurred in database \"%s\", table \"%s.%s\", column '%s'.",
                                     target.verb, keys[0].name, database, def.schema, keys[0].refTable,
                                     keys[0].refColumns.empty() ? u"" : keys[0].refColumns[0]),
                          547);
  } catch (const MsStoreError&) {
  }
  // An empty verb means the statement was not an INSERT, UPDATE or DELETE, and it is then reported
  // as ALTER TABLE.
  return MsStoreError(nr::Format(u"The %s statement conflicted with a FOREIGN KEY constraint of table \"%s.%s\".",
                                 target.verb.empty() ? std::u16string(u"ALTER TABLE") : target.verb, target.schema,
                                 target.table),
                      547);
}
}  // namespace

// The tests run from top to bottom and the first match wins, so a narrower case has to stand
// before a wider one that shares its opening. The numbers given to substr are the lengths of the
// matched openings and must change together with them.
MsStoreError ServerError(MsSession& s, const MsStoreError& error, const std::vector<MsToken>& significant) {
  const std::u16string& m = error.Message();
  const Target target = TargetOf(s, significant);
  const std::u16string verb = target.verb.empty() ? std::u16string(u"statement") : target.verb;
  // Without a verb there is no target table to look up, so a unique failure from another
  // statement, such as CREATE UNIQUE INDEX, skips this branch.
  if (StartsWith(m, u"UNIQUE constraint failed: ") && !target.verb.empty())
    return Duplicate(s, target, FailedColumns(m.substr(26)));
  if (StartsWith(m, u"NOT NULL constraint failed: ")) {
    // Only the first column is named in the message, even if the list were to hold more.
    auto columns = FailedColumns(m.substr(28));
    return MsStoreError(nr::Format(u"Cannot insert the value NULL into column '%s', table '%s.%s.%s'; column does not allow "
                                   u"nulls. %s fails.",
                                   columns.empty() ? u"" : columns[0], s.Database(), target.schema, target.table, verb),
                        515);
  }
  if (StartsWith(m, u"CHECK constraint failed: ")) {
    const std::u16string name = m.substr(25);
    // SQLite reports a CHECK without a name by its expression text, so a check that calls
    // nr_dec_check is recognised here and told as a numeric overflow rather than as a broken
    // constraint.
    if (nr::FindNoCase(name, u"nr_dec_check") != std::u16string::npos)
      return MsStoreError(u"Arithmetic overflow error converting numeric to data type numeric.", 8115);
    return MsStoreError(nr::Format(u"The %s statement conflicted with the CHECK constraint \"%s\". The conflict occurred in "
                                   u"database \"%s\", table \"%s.%s\".",
                                   verb, name, s.Database(), target.schema, target.table),
                        547);
  }
  if (m == u"FOREIGN KEY constraint failed") return ForeignKey(s, target);
  const bool drop = significant.size() > 1 && significant[0].Is(u"DROP");
  // Has to come before the general "no such table" test below, which would otherwise answer a
  // failed DROP TABLE with 208 instead of 3701.
  if (StartsWith(m, u"no such table: ") && drop && significant[1].Is(u"TABLE"))
    return MsStoreError(nr::Format(u"Cannot drop the table '%s', because it does not exist or you do not have permission.",
                                   LastPart(m.substr(15))),
                        3701);
  if (StartsWith(m, u"no such view: "))
    return MsStoreError(nr::Format(u"Cannot drop the view '%s', because it does not exist or you do not have permission.",
                                   LastPart(m.substr(14))),
                        3701);
  // The name is kept whole here, schema included, whereas the DROP messages above cut it down to
  // its last part.
  if (StartsWith(m, u"no such table: ")) return MsStoreError(nr::Format(u"Invalid object name '%s'.", m.substr(15)), 208);
  if (StartsWith(m, u"table ") && m.find(u" has no column named ") != std::u16string::npos)
    return MsStoreError(nr::Format(u"Invalid column name '%s'.", m.substr(m.find(u" has no column named ") + 21)), 207);
  if (m.find(u"ORDER BY term out of range") != std::u16string::npos)
    return MsStoreError(nr::Format(u"The ORDER BY position number %s is out of range of the number of items in the "
                                   u"select list.",
                                   OrderByPosition(significant, m)),
                        108);
  // SQLite accepts "(1, 2)" as a row value and complains only about its use. The server has no row
  // values, so for it the syntax already fails at the comma.
  if (m == u"row value misused") return IncorrectSyntax(u",");
  if (StartsWith(m, u"no such index: ")) {
    // The message may put the schema before the index name; it is removed so that the rest has the
    // stored form that IndexNameOf takes apart.
    std::u16string stored = m.substr(15);
    for (const auto& schema : s.Schemas())
      if (StartsWith(stored, schema + u".")) stored = stored.substr(schema.size() + 1);
    const std::u16string name = IndexNameOf(stored);
    // A stored name is the index name, one separating character and the table. If it is no longer
    // than the index name, there is no table part and the text stays empty.
    const std::u16string table = stored.size() > name.size() ? stored.substr(name.size() + 1) : std::u16string();
    return MsStoreError(nr::Format(u"Cannot drop the index '%s.%s', because it does not exist or you do not have permission.",
                                   table, name),
                        3701);
  }
  if (StartsWith(m, u"no such column: "))
    return MsStoreError(nr::Format(u"Invalid column name '%s'.", LastPart(m.substr(16))), 207);
  if (StartsWith(m, u"no such function: "))
    return MsStoreError(nr::Format(u"'%s' is not a recognized built-in function name.", m.substr(18)), 195);
  // The 21 taken off are the 6 characters of "table " and the 15 of " already exists"; what is
  // left is the name, possibly quoted.
  if (StartsWith(m, u"table ") && m.size() > 15 && m.substr(m.size() - 15) == u" already exists")
    return MsStoreError(
        nr::Format(u"There is already an object named '%s' in the database.", Unquoted(m.substr(6, m.size() - 21))), 2714);
  if (StartsWith(m, u"index ") && m.size() > 15 && m.substr(m.size() - 15) == u" already exists") {
    const std::u16string stored = Unquoted(m.substr(6, m.size() - 21));
    const std::u16string name = IndexNameOf(stored);
    const std::u16string table = stored.size() > name.size() ? stored.substr(name.size() + 1) : std::u16string();
    return MsStoreError(nr::Format(u"The operation failed because an index or statistics with name '%s' already exists on "
                                   u"table '%s'.",
                                   name, table),
                        1913);
  }
  // Both fixed parts together have 21 characters, so a longer message is sure to hold some text
  // between the quotes.
  if (StartsWith(m, u"near \"") && m.size() > 21 && m.substr(m.size() - 15) == u"\": syntax error")
    return IncorrectSyntax(m.substr(6, m.size() - 21));
  // Starts after the opening quote at 21 and drops the closing one: 21 and 1 make the 22
  // subtracted.
  if (StartsWith(m, u"unrecognized token: \"") && m.size() > 22) return IncorrectSyntax(m.substr(21, m.size() - 22));
  // SQLite names no token when the statement ends too early, so the last one written is used, or
  // an empty text if there is none.
  if (m == u"incomplete input") return IncorrectSyntax(significant.empty() ? std::u16string() : significant.back().text);
  if (m == u"parser stack overflow" || StartsWith(m, u"Expression tree is too large"))
    return MsStoreError(std::u16string(kNestedTooDeeply), 191);
  if (StartsWith(m, u"ambiguous column name: "))
    return MsStoreError(nr::Format(u"Ambiguous column name '%s'.", LastPart(m.substr(23))), 209);
  if (StartsWith(m, u"sub-select returns "))
    return MsStoreError(u"Only one expression can be specified in the select list when the subquery is not introduced "
                        u"with EXISTS.",
                        116);
  if (m.find(u"do not have the same number of result columns") != std::u16string::npos)
    return MsStoreError(u"All queries combined using a UNION, INTERSECT or EXCEPT operator must have an equal number of "
                        u"expressions in their target lists.",
                        205);
  if (m == u"cannot commit - no transaction is active")
    return MsStoreError(u"The COMMIT TRANSACTION request has no corresponding BEGIN TRANSACTION.", 3902);
  if (m == u"cannot rollback - no transaction is active")
    return MsStoreError(u"The ROLLBACK TRANSACTION request has no corresponding BEGIN TRANSACTION.", 3903);
  // SQLite words a wrong value count in two ways, depending on whether the INSERT lists its
  // columns; the server has one message for both.
  if (m.find(u" values were supplied") != std::u16string::npos || m.find(u" values for ") != std::u16string::npos)
    return MsStoreError(u"Column name or number of supplied values does not match table definition.", 213);
  // Passes on anything not recognised, with its own text and number.
  return error;
}

}  // namespace nr::mssql
