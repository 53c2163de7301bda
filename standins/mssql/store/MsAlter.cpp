/*
 * Carries out ALTER TABLE changes by reading the table's definition into an MsTableDef, editing
 * its items in memory and then storing the result. RunTableRebuild and ReplaceColumn finish with
 * RebuildTable, handing it the edited definition and pairs of column name and quoted source
 * column; RunConstraintSwitch writes the definition in place inside a savepoint. Unknown names and
 * conflicts are looked for in the in-memory definition first, so those errors come before the
 * table is touched. RunTableRebuild and WithoutCheckOption strip blanks from the statement
 * themselves, while RunConstraintSwitch indexes its tokens directly and needs them already
 * stripped.
 */
#include "standins/mssql/store/MsAlter.h"

#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "standins/mssql/store/MsConstraintNames.h"
#include "standins/mssql/store/MsSession.h"
#include "standins/mssql/store/MsTableDef.h"
#include "standins/mssql/store/MsTranslate.h"
#include "standins/mssql/api/MsTypes.h"

namespace nr::mssql {

namespace {
using Tokens = std::vector<MsToken>;

// Splits tokens at top-level commas.
std::vector<Tokens> SplitTop(const Tokens& t) {
  // Starts with one empty part, so empty input still gives one part. "PRIMARY KEY (a, b), CHECK (c
  // > 0)" gives two: the comma between a and b is met at depth 1 and stays in its part.
  std::vector<Tokens> parts(1);
  int depth = 0;
  for (const auto& tok : t) {
    if (tok.Is(u"(")) ++depth;
    if (tok.Is(u")")) --depth;
    if (depth == 0 && tok.Is(u",")) {
      parts.emplace_back();
      continue;
    }
    parts.back().push_back(tok);
  }
  return parts;
}

// Pairs each column with itself as the source of its values, for changes that rename nothing. Call
// it after the items are edited, so that a dropped column is no longer in the list.
std::vector<std::pair<std::u16string, std::u16string>> SameColumns(const MsTableDef& def) {
  std::vector<std::pair<std::u16string, std::u16string>> copy;
  for (const auto& item : def.items)
    if (item.kind == MsTableItem::Kind::Column) copy.emplace_back(item.name, QuoteName(item.name));
  return copy;
}

// "[CONSTRAINT name] DEFAULT expression FOR column": the default goes onto the column, under
// its constraint name, so that DROP CONSTRAINT finds it again.
bool AddDefaultFor(MsTableDef& def, const Tokens& part) {
  // Index of the word DEFAULT: 2 behind "CONSTRAINT name", otherwise 0. False means the part is
  // some other constraint, and def is then unchanged.
  std::size_t at = part.size() > 2 && part[0].Is(u"CONSTRAINT") ? 2 : 0;
  if (at >= part.size() || !part[at].Is(u"DEFAULT")) return false;
  // The shortest form is DEFAULT, one expression token, FOR and the column, hence at + 4. FOR is
  // looked up from the end because the expression before it can have any length.
  if (part.size() < at + 4 || !part[part.size() - 2].Is(u"FOR") || !part.back().IsName())
    throw MsStoreError(u"Incorrect syntax near 'DEFAULT'.", 102);
  const std::u16string column = part.back().text;
  MsTableItem* target = nullptr;
  for (auto& item : def.items)
    if (item.kind == MsTableItem::Kind::Column && nr::EqualsNoCase(item.name, column)) target = &item;
  if (!target)
    throw MsStoreError(nr::Format(u"Column '%s' in table '%s' is invalid for creating a default constraint.", column, def.name),
                       1752);
  if (target->defaultText)
    throw MsStoreError(nr::Format(u"Column already has a DEFAULT bound to it. Column '%s', table '%s'.", column, def.name),
                       1781);
  Tokens expression;
  auto wordLike = [](const MsToken& tok) { return tok.IsName() || tok.kind == MsToken::Kind::Number; };
  // Stops before the last two tokens, FOR and the column. The blanks are already gone from part,
  // so a space goes back between two neighbouring names or numbers, which would otherwise run
  // together as one word.
  for (std::size_t k = at + 1; k + 2 < part.size(); ++k) {
    if (!expression.empty() && wordLike(expression.back()) && wordLike(part[k]))
      expression.push_back({MsToken::Kind::Space, u" "});
    expression.push_back(part[k]);
  }
  std::u16string text = nr::Trim(WriteTokens(RewriteTokens(expression)));
  // SQLite takes anything but a plain literal only in parentheses.
  const bool grouped = text.size() >= 2 && text.front() == u'(' && text.back() == u')';
  if (!grouped) text = u"(" + text + u")";
  std::u16string name = at == 2 ? part[1].text : MadeConstraintName(u"DF", def.name, column);
  // The fields and the sql text have to change together: the duplicate checks and DropDefault find
  // the default by its fields, but DropDefault cuts it out of the sql text.
  target->defaultText = text;
  target->defaultName = name;
  target->sql += u" CONSTRAINT " + QuoteName(name) + u" DEFAULT " + text;
  return true;
}

// Takes a named default constraint off its column; false when no column has one of that name.
bool DropDefault(MsTableDef& def, std::u16string_view name) {
  for (auto& item : def.items) {
    if (item.kind != MsTableItem::Kind::Column || !nr::EqualsNoCase(item.defaultName, name)) continue;
    Tokens t = Tokenize(item.sql), kept;
    Tokens significant = Significant(t);
    // Copies the column's tokens except the default clause. In "c int CONSTRAINT DF_c DEFAULT (0)
    // NOT NULL" the index jumps from CONSTRAINT to "(", runs on to the matching ")", and the
    // loop's own increment then lands on NOT. The name in the clause needs no second comparison,
    // since a column has at most one default.
    for (std::size_t i = 0; i < significant.size(); ++i) {
      if (significant[i].Is(u"CONSTRAINT") && i + 2 < significant.size() && significant[i + 2].Is(u"DEFAULT")) {
        i += 3;  // past CONSTRAINT name DEFAULT: the expression follows
        if (i < significant.size() && significant[i].Is(u"(")) {
          for (int depth = 0; i < significant.size(); ++i) {
            if (significant[i].Is(u"(")) ++depth;
            if (significant[i].Is(u")") && --depth == 0) break;
          }
        } else if (i + 1 < significant.size() && (significant[i].Is(u"-") || significant[i].Is(u"+"))) {
          ++i;
        }
        continue;
      }
      if (!kept.empty()) kept.push_back({MsToken::Kind::Space, u" "});
      kept.push_back(significant[i]);
    }
    // Parsing the shortened text again clears defaultText and defaultName along with the clause,
    // so the item's fields and text agree.
    item = ParseTableItem(kept);
    return true;
  }
  return false;
}

bool Mentions(const MsTableItem& constraint, std::u16string_view column) {
  for (const auto& c : constraint.columns)
    if (nr::EqualsNoCase(c, column)) return true;
  return false;
}
}  // namespace

void ReplaceColumn(MsSession& s, std::u16string_view schema, std::u16string_view table, std::u16string_view column,
                   std::u16string_view definition) {
  MsTableDef def = ReadTableDef(s, schema, table);
  if (!def.Column(column))
    throw MsStoreError(nr::Format(u"The object '%s' does not have a column named '%s'.", def.name, column), 4924);
  MsTableItem item = ParseTableItem(RewriteColumnDefinition(Tokenize(definition)));
  CheckObjectName(item.name);
  std::vector<std::pair<std::u16string, std::u16string>> copy;
  // The pair is recorded before the item is overwritten, because the source must be the old name.
  // Renaming qty to amount gives the pair amount and quoted qty, while the other columns pair with
  // themselves.
  for (auto& existing : def.items) {
    if (existing.kind != MsTableItem::Kind::Column) continue;
    bool replaced = nr::EqualsNoCase(existing.name, column);
    copy.emplace_back(replaced ? item.name : existing.name, QuoteName(existing.name));
    if (replaced) existing = item;
  }
  // Constraints follow the column's new name.
  for (auto& existing : def.items) {
    // Nothing to rename when the column keeps its name. A change of letter case alone counts as
    // the same name, since names are compared without case.
    if (existing.kind == MsTableItem::Kind::Column || nr::EqualsNoCase(item.name, column)) continue;
    auto tokens = Tokenize(existing.sql);
    for (auto& tok : tokens) {
      if (tok.Is(u"REFERENCES")) break;  // the other table's columns keep their names
      if (tok.kind == MsToken::Kind::Ident && nr::EqualsNoCase(tok.text, column)) tok.text = item.name;
    }
    existing.sql = WriteTokens(tokens);
  }
  RebuildTable(s, def, copy);
}

bool RunTableRebuild(MsSession& s, const Tokens& statement) {
  Tokens t = Significant(statement);
  // Five tokens are the least a handled form can have, as in "ALTER TABLE t DROP COLUMN". Such a
  // statement passes with nothing after the keyword, which is why the branches below test for an
  // empty rest.
  if (t.size() < 5 || !t[0].Is(u"ALTER") || !t[1].Is(u"TABLE")) return false;
  std::size_t k = 2;
  std::vector<std::u16string> name;
  // Collects the dotted name and leaves k on the verb. For "ALTER TABLE dbo.Orders DROP ..." k
  // goes from dbo at 2 to Orders at 4 and ends at 5.
  while (k < t.size() && t[k].IsName()) {
    name.push_back(t[k].text);
    if (k + 1 < t.size() && t[k + 1].Is(u".")) k += 2; else { ++k; break; }
  }
  if (name.empty() || k + 1 >= t.size()) return false;
  const MsToken& verb = t[k];
  const MsToken& what = t[k + 1];
  bool addConstraint = verb.Is(u"ADD") && (what.Is(u"CONSTRAINT") || what.Is(u"PRIMARY") || what.Is(u"FOREIGN") ||
                                           what.Is(u"UNIQUE") || what.Is(u"CHECK") || what.Is(u"DEFAULT"));
  bool alterColumn = verb.Is(u"ALTER") && what.Is(u"COLUMN");
  bool dropConstraint = verb.Is(u"DROP") && what.Is(u"CONSTRAINT");
  bool dropColumn = verb.Is(u"DROP") && what.Is(u"COLUMN");
  // Adding a plain column, for one, ends here with false, before the definition is read.
  if (!addConstraint && !alterColumn && !dropConstraint && !dropColumn) return false;

  // The part before the table name is the schema; a one-part name passes an empty string to
  // ResolveSchema.
  std::u16string schema = s.ResolveSchema(name.size() > 1 ? name[name.size() - 2] : std::u16string());
  MsTableDef def = ReadTableDef(s, schema, name.back());
  // ADD keeps the word after it, because CONSTRAINT, PRIMARY or CHECK belongs to the constraint's
  // own text. The other forms skip both keywords and start at the column or constraint name.
  Tokens rest(t.begin() + static_cast<std::ptrdiff_t>(addConstraint ? k + 1 : k + 2), t.end());
  // Significant took the blanks out; this puts one between neighbouring tokens so that words stay
  // apart when they are written back as text.
  auto spaced = [](const Tokens& in) {
    Tokens out;
    for (const auto& tok : in) {
      if (!out.empty()) out.push_back({MsToken::Kind::Space, u" "});
      out.push_back(tok);
    }
    return out;
  };

  if (addConstraint) {
    // Parts are applied to def one after another, so a later part is checked against what earlier
    // parts of the same statement added. The table is rebuilt once, after the last part.
    for (const Tokens& part : SplitTop(rest)) {
      const std::u16string named = part.size() > 1 && part[0].Is(u"CONSTRAINT") ? part[1].text : std::u16string();
      if (!named.empty()) {
        bool taken = false;
        // Table constraints and column defaults share one set of names, so a new name is compared
        // with both. A part without a name skips this test.
        for (const auto& existing : def.Constraints()) taken = taken || nr::EqualsNoCase(existing.name, named);
        for (const auto& existing : def.items) taken = taken || nr::EqualsNoCase(existing.defaultName, named);
        if (taken) throw MsStoreError(nr::Format(u"There is already an object named '%s' in the database.", named), 2714);
      }
      // A default is tried first because it becomes part of an existing column instead of an item
      // of its own.
      if (AddDefaultFor(def, part)) continue;
      Tokens rewritten = RewriteTokens(spaced(part));
      MsTableItem item = ParseTableItem(rewritten);
      // This has to run before the push_back, or the new key would find itself and be refused.
      if (item.kind == MsTableItem::Kind::PrimaryKey)
        for (const auto& existing : def.Constraints())
          if (existing.kind == MsTableItem::Kind::PrimaryKey)
            throw MsStoreError(nr::Format(u"Table '%s' already has a primary key defined on it.", def.name), 1779);
      def.items.push_back(std::move(item));
    }
    RebuildTable(s, def, SameColumns(def));
    return true;
  }
  if (alterColumn) {
    if (rest.empty()) throw MsStoreError(u"Incorrect syntax near 'COLUMN'.", 102);
    auto* old = def.Column(rest[0].text);
    if (!old)
      throw MsStoreError(nr::Format(u"The object '%s' does not have a column named '%s'.", def.name, rest[0].text), 4924);
    // The column keeps what ALTER COLUMN does not restate: its identity, its keys,
    // references and checks, and its default under the default's name.
    Tokens written = spaced(rest);
    auto oldType = ParseMsType(old->type);
    bool restatesIdentity = false;
    // An identity the statement spells out wins over the old one. Otherwise changing "id int
    // IDENTITY(1,1)" to "id bigint" appends IDENTITY(1,1) to the new definition, so seed and step
    // survive.
    for (const auto& tok : written) restatesIdentity = restatesIdentity || tok.Is(u"IDENTITY");
    if (oldType && oldType->identity && !restatesIdentity)
      for (auto& tok : Tokenize(nr::Format(u" IDENTITY(%s,%s)", nr::ToText(oldType->seed), nr::ToText(oldType->step))))
        written.push_back(std::move(tok));
    MsTableItem item = ParseTableItem(RewriteColumnDefinition(written));
    item.name = old->name;
    // A default without a name is written without a CONSTRAINT clause.
    if (old->defaultText) {
      item.defaultText = old->defaultText;
      item.defaultName = old->defaultName;
      if (!old->defaultName.empty()) item.sql += u" CONSTRAINT " + QuoteName(old->defaultName);
      item.sql += u" DEFAULT " + *old->defaultText;
    }
    item.sql += ColumnConstraintClauses(*old);
    // Text was appended to item.sql by hand, so it is parsed again to bring the fields in line.
    // That yields a fresh item, and the table's own spelling of the column name has to be set once
    // more.
    item = ParseTableItem(Tokenize(item.sql));
    item.name = old->name;
    // The pointer old refers to an element of def.items, so this assignment overwrites what it
    // points at. Anything needed from the old column must be read before this loop.
    for (auto& existing : def.items)
      if (&existing == old) existing = item;
    RebuildTable(s, def, SameColumns(def));
    return true;
  }
  if (dropConstraint) {
    std::size_t first = 0;
    // Besides skipping IF EXISTS, the value 2 records that it was given; a constraint that is not
    // found then counts as success.
    if (rest.size() > 2 && rest[0].Is(u"IF") && rest[1].Is(u"EXISTS")) first = 2;
    if (first >= rest.size()) throw MsStoreError(u"Incorrect syntax near 'CONSTRAINT'.", 102);
    const std::u16string target = rest[first].text;
    bool found = false;
    // The name is looked up in order: table constraints, named defaults, constraints written on a
    // column, and last the reported name of an unnamed primary key. Each later step runs only
    // while found is false, so one statement removes at most one constraint.
    for (auto it = def.items.begin(); it != def.items.end(); ++it)
      if (it->kind != MsTableItem::Kind::Column && nr::EqualsNoCase(it->name, target)) {
        def.items.erase(it);
        found = true;
        break;
      }
    if (!found) found = DropDefault(def, target);
    for (auto& item : def.items)
      if (!found && item.kind == MsTableItem::Kind::Column) found = DropColumnConstraint(item, target);
    // A primary key declared without a name goes by the name the catalog reports for it.
    if (!found && nr::EqualsNoCase(target, u"PK_" + def.name)) found = DropUnnamedPrimaryKey(def);
    if (!found) {
      // IF EXISTS with no match changes nothing, so the rebuild is skipped.
      if (first == 2) return true;
      throw MsStoreError(nr::Format(u"'%s' is not a constraint.", target), 3728);
    }
    RebuildTable(s, def, SameColumns(def));
    return true;
  }
  // DROP COLUMN a, b
  for (const Tokens& part : SplitTop(rest)) {
    if (part.empty()) continue;
    const std::u16string column = part.back().text;
    if (!def.Column(column))
      throw MsStoreError(nr::Format(u"ALTER TABLE DROP COLUMN failed because column '%s' does not exist in table '%s'.",
                                    column, def.name),
                         4924);
    // A column listed by a constraint cannot go before that constraint does. The error is thrown
    // while only def has changed, so a failure on the second of two columns leaves the stored
    // table with both.
    for (const auto& c : def.Constraints())
      if (Mentions(c, column))
        throw MsStoreError(nr::Format(u"The object '%s' is dependent on column '%s'.", c.name, column), 5074);
    std::erase_if(def.items, [&](const MsTableItem& i) {
      return i.kind == MsTableItem::Kind::Column && nr::EqualsNoCase(i.name, column);
    });
  }
  RebuildTable(s, def, SameColumns(def));
  return true;
}

namespace {
// Index of the significant token past "ALTER TABLE name", or 0 when the statement is not one.
std::size_t PastTableName(const Tokens& t) {
  if (t.size() < 4 || !t[0].Is(u"ALTER") || !t[1].Is(u"TABLE")) return 0;
  std::size_t k = 2;
  // For "ALTER TABLE dbo.t CHECK ..." the name tokens are at 2 and 4 and the result is 5. A real
  // result is at least 3, which leaves 0 free to mean no match; a dot with no name behind it also
  // gives 0.
  while (k < t.size() && t[k].IsName()) {
    if (k + 1 < t.size() && t[k + 1].Is(u".")) k += 2;
    else return k + 1;
  }
  return 0;
}
}  // namespace

namespace {
// The foreign key or check `c` holds for every row of the table; throws the server's error when not.
void CheckRows(MsSession& s, const MsTableDef& def, const MsTableItem& c) {
  const std::u16string table = QuoteName(def.schema) + u"." + QuoteName(def.name);
  bool broken = false;
  if (c.kind == MsTableItem::Kind::ForeignKey) {
    const std::u16string qs = QuoteName(def.schema);
    // SQLite's foreign_key_check reports broken rows for the table's keys in general. The join on
    // fkid keeps those whose key has this referenced table and this first column.
    broken = !s.Sql(u"SELECT 1 FROM " + qs + u".pragma_foreign_key_check(?1) c JOIN " + qs +
                        u".pragma_foreign_key_list(?1) l ON l.id = c.fkid WHERE l.\"table\" = ?2 COLLATE NOCASE AND "
                        u"l.\"from\" = ?3 COLLATE NOCASE LIMIT 1",
                    {MsValue::Text(def.name), MsValue::Text(c.refTable),
                     MsValue::Text(c.columns.empty() ? std::u16string() : c.columns[0])})
                  .rows.empty();
    if (broken)
      throw MsStoreError(nr::Format(u"The ALTER TABLE statement conflicted with the FOREIGN KEY constraint \"%s\". The conflict "
                                    u"occurred in database \"%s\", table \"%s.%s\", column '%s'.",
                                    c.name, s.Database(), def.schema, c.refTable,
                                    c.refColumns.empty() ? std::u16string() : c.refColumns[0]),
                         547);
    return;
  }
  const Tokens words = Tokenize(c.sql);
  // Cuts the condition out as the first parenthesised group with its matching end: "CONSTRAINT
  // CK_q CHECK (qty > 0)" gives "(qty > 0)".
  std::size_t open = 0;
  while (open < words.size() && !words[open].Is(u"(")) ++open;
  std::size_t close = open;
  for (int depth = 0; close < words.size(); ++close) {
    if (words[close].Is(u"(")) ++depth;
    if (words[close].Is(u")") && --depth == 0) break;
  }
  if (close >= words.size()) return;
  const std::u16string condition = WriteTokens(Tokens(words.begin() + static_cast<std::ptrdiff_t>(open),
                                                      words.begin() + static_cast<std::ptrdiff_t>(close + 1)));
  // A condition that is NULL for a row stays NULL under NOT and selects nothing, so such a row
  // passes, as it does for a CHECK constraint. LIMIT 1 is enough because one broken row decides.
  broken = !s.Sql(u"SELECT 1 FROM " + table + u" WHERE NOT " + condition + u" LIMIT 1").rows.empty();
  if (broken)
    throw MsStoreError(nr::Format(u"The ALTER TABLE statement conflicted with the CHECK constraint \"%s\". The conflict occurred "
                                  u"in database \"%s\", table \"%s.%s\".",
                                  c.name, s.Database(), def.schema, def.name),
                       547);
}
}  // namespace

bool RunConstraintSwitch(MsSession& s, const Tokens& t) {
  std::size_t k = PastTableName(t);
  if (!k) return false;
  bool checkRows = false;
  // In "WITH CHECK CHECK CONSTRAINT ALL" the first CHECK asks for the existing rows to be tested
  // and the second switches the constraints on. Without the WITH option the rows are not tested.
  if (k + 1 < t.size() && t[k].Is(u"WITH") && (t[k + 1].Is(u"CHECK") || t[k + 1].Is(u"NOCHECK"))) {
    checkRows = t[k + 1].Is(u"CHECK");
    k += 2;
  }
  if (k + 2 >= t.size() || !(t[k].Is(u"CHECK") || t[k].Is(u"NOCHECK")) || !t[k + 1].Is(u"CONSTRAINT")) return false;
  const bool on = t[k].Is(u"CHECK");
  std::vector<std::u16string> name;
  for (std::size_t n = 2; n < PastTableName(t); ++n)
    if (t[n].IsName()) name.push_back(t[n].text);
  const std::u16string schema = s.ResolveSchema(name.size() > 1 ? name[name.size() - 2] : std::u16string());
  MsTableDef def = ReadTableDef(s, schema, name.back());
  // Turns checks written on a column into items that can be switched on their own. It comes before
  // chosen is sized, since chosen is indexed by position in def.items.
  MoveColumnChecksToTable(def);
  auto switchable = [](const MsTableItem& item) {
    return item.kind == MsTableItem::Kind::ForeignKey || item.kind == MsTableItem::Kind::Check;
  };
  std::vector<bool> chosen(def.items.size(), false);
  for (std::size_t n = k + 2; n < t.size(); ++n) {
    if (t[n].Is(u",")) continue;
    // Only the plain word ALL selects the whole set; an Ident token with that text is compared as
    // a constraint name. ALL on a table with nothing to switch is not an error.
    const bool all = t[n].Is(u"ALL") && t[n].kind == MsToken::Kind::Word;
    bool found = false;
    for (std::size_t i = 0; i < def.items.size(); ++i) {
      if (!switchable(def.items[i]) || !(all || nr::EqualsNoCase(def.items[i].name, t[n].text))) continue;
      chosen[i] = true;
      found = true;
    }
    if (!found && !all) throw MsStoreError(nr::Format(u"Constraint '%s' does not exist.", t[n].text), 4917);
  }
  // Switched-off items go behind the enabled ones, as the stored text keeps them.
  std::vector<MsTableItem> enabled, disabled, switched;
  // Items keep their relative order within the enabled and the disabled group. The copies in
  // switched let the row test below run without looking them up again after the reordering.
  for (std::size_t i = 0; i < def.items.size(); ++i) {
    MsTableItem item = def.items[i];
    if (chosen[i]) {
      item.disabled = !on;
      switched.push_back(item);
    }
    (item.disabled ? disabled : enabled).push_back(std::move(item));
  }
  enabled.insert(enabled.end(), disabled.begin(), disabled.end());
  def.items = std::move(enabled);
  s.Script(u"SAVEPOINT nr_switch");
  try {
    // The definition is written before the rows are tested because foreign_key_check works from
    // the keys in the stored schema. A broken row therefore throws after the write, and the
    // savepoint undoes it.
    WriteTableDefInPlace(s, def);
    if (on && checkRows)
      for (const auto& item : switched) CheckRows(s, def, item);
    s.Script(u"RELEASE nr_switch");
  } catch (...) {
    try {
      // ROLLBACK TO leaves the savepoint open, so RELEASE has to follow. A store error raised here
      // is dropped so that the caller gets the first one.
      s.Script(u"ROLLBACK TO nr_switch; RELEASE nr_switch");
    } catch (const MsStoreError&) {
    }
    throw;
  }
  return true;
}

Tokens WithoutCheckOption(const Tokens& statement) {
  Tokens sig = Significant(statement);
  const std::size_t k = PastTableName(sig);
  // Only WITH CHECK or WITH NOCHECK directly before ADD is removed; other statements come back
  // unchanged, including those meant for RunConstraintSwitch.
  if (!k || k + 2 >= sig.size() || !sig[k].Is(u"WITH") || !(sig[k + 1].Is(u"CHECK") || sig[k + 1].Is(u"NOCHECK")) ||
      !sig[k + 2].Is(u"ADD"))
    return statement;
  // Drop the k-th and (k+1)-th significant tokens from the full statement.
  Tokens out;
  // Counts non-blank tokens only, so the count lines up with positions in sig while blanks are
  // copied through. In "ALTER TABLE t WITH NOCHECK ADD ..." k is 3, and tokens 3 and 4 are left
  // out.
  std::size_t seen = 0;
  for (const auto& tok : statement) {
    if (!tok.IsBlank()) {
      const std::size_t at = seen++;
      if (at == k || at == k + 1) continue;
    }
    out.push_back(tok);
  }
  return out;
}

}  // namespace nr::mssql
