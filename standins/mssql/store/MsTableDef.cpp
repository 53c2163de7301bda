/*
 * Reads a table's stored CREATE TABLE text into a list of columns and constraints, lets it be
 * changed, and stores it again. ReadTableDef cuts the text at its outer commas and ParseTableItem
 * reads each piece; Constraints then gives table and column constraints in one form. An item's sql
 * is what gets written back, so an edit changes the tokens and parses the item again rather than
 * setting its fields. Constraints switched off are kept as marked comments behind the enabled
 * items. Nothing reaches the store until WriteTableDefInPlace swaps the text or RebuildTable
 * copies the rows into a new table.
 */
#include "standins/mssql/store/MsTableDef.h"

#include <sqlite3.h>

#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "standins/mssql/store/MsIdentity.h"
#include "standins/mssql/store/MsSession.h"

namespace nr::mssql {

namespace {
using Tokens = std::vector<MsToken>;

// Opens the comment that holds a switched-off constraint in the stored text.
constexpr std::u16string_view kDisabledMark = u"/*nr:off , ";

// Only bare words count, so a column or type name in quotes or brackets, such as [check], does not
// end a type or a clause. KEY is left out on purpose of the loop in ColumnClauses: PRIMARY KEY has
// to stay one clause.
bool IsConstraintWord(const MsToken& t) {
  for (auto w : {u"CONSTRAINT", u"PRIMARY", u"NOT", u"NULL", u"UNIQUE", u"CHECK", u"DEFAULT", u"COLLATE", u"REFERENCES",
                 u"GENERATED", u"AS"})
    if (t.kind == MsToken::Kind::Word && t.Is(w)) return true;
  return false;
}

// Names of a column list "(a [ASC|DESC], b)" opening at t[i]; moves i past it.
void ReadColumnList(const Tokens& t, std::size_t& i, std::vector<std::u16string>& names, std::vector<bool>* desc) {
  // Without a parenthesis at i nothing is read and i stays. "(a DESC, b)" gives the names a and b
  // and the flags true and false; the word after COLLATE is stepped over, or it would pass for a
  // column.
  if (i >= t.size() || !t[i].Is(u"(")) return;
  std::size_t end = GroupEnd(t, i);
  for (std::size_t k = i + 1; k + 1 < end; ++k) {
    if (t[k].IsName() && !t[k].Is(u"ASC") && !t[k].Is(u"DESC") && !t[k].Is(u"COLLATE")) {
      names.push_back(t[k].text);
      if (desc) desc->push_back(k + 1 < end && t[k + 1].Is(u"DESC"));
    }
    if (t[k].Is(u"COLLATE")) ++k;
  }
  i = end;
}

// Reads one referential action and moves i past it. SET NULL and SET DEFAULT take two words; NO
// ACTION gives an empty text, the same as no action written at all.
std::u16string ReadAction(const Tokens& t, std::size_t& i) {
  if (i >= t.size()) return {};
  if (t[i].Is(u"SET") && i + 1 < t.size()) {
    i += 2;
    return u"SET " + nr::ToUpper(t[i - 1].text);
  }
  if (t[i].Is(u"NO") && i + 1 < t.size()) {
    i += 2;
    return {};
  }
  return nr::ToUpper(t[i++].text);
}

// REFERENCES t (cols) [ON DELETE a] [ON UPDATE a] starting at t[i] == REFERENCES.
void ReadReferences(const Tokens& t, std::size_t& i, MsTableItem& item) {
  ++i;
  if (i < t.size() && t[i].IsName()) item.refTable = t[i++].text;
  // In "s.t" the first name was taken for the table and is now replaced by the second; the schema
  // is not kept.
  if (i + 1 < t.size() && t[i].Is(u".") && t[i + 1].IsName()) {
    item.refTable = t[i + 1].text;
    i += 2;
  }
  ReadColumnList(t, i, item.refColumns, nullptr);
  while (i + 1 < t.size() && t[i].Is(u"ON")) {
    bool del = t[i + 1].Is(u"DELETE");
    i += 2;
    (del ? item.onDelete : item.onUpdate) = ReadAction(t, i);
  }
}

// Marks sit in comments, so this needs the raw tokens, before Significant drops them. A search for
// "nr:clustered" does not hit "nr:nonclustered", since the prefix is part of the mark.
bool HasMark(const Tokens& raw, std::u16string_view mark) {
  for (const auto& t : raw)
    if (t.kind == MsToken::Kind::Comment && t.text.find(mark) != std::u16string::npos) return true;
  return false;
}

// The tokens [from, to) as text; both ends must lie within t.
std::u16string TextOf(const Tokens& t, std::size_t from, std::size_t to) {
  return WriteTokens(Tokens(t.begin() + static_cast<std::ptrdiff_t>(from), t.begin() + static_cast<std::ptrdiff_t>(to)));
}

// "CREATE INDEX name ..." / "CREATE TRIGGER name ..." as stored, with the schema put back.
std::u16string Qualify(const std::u16string& sql, std::u16string_view schema) {
  // sqlite_master keeps these texts without a schema, and run that way they would leave the choice
  // of database to SQLite. The schema goes in before the first name after INDEX or TRIGGER, past
  // any IF NOT EXISTS: CREATE INDEX ix ON t becomes CREATE INDEX s.ix ON t.
  Tokens t = Tokenize(sql);
  for (std::size_t k = 0; k < t.size(); ++k) {
    if (!(t[k].Is(u"INDEX") || t[k].Is(u"TRIGGER"))) continue;
    std::size_t n = k + 1;
    while (n < t.size() && (t[n].IsBlank() || t[n].Is(u"IF") || t[n].Is(u"NOT") || t[n].Is(u"EXISTS"))) ++n;
    if (n + 1 < t.size() && t[n + 1].Is(u".")) return WriteTokens(t);  // already qualified
    Tokens out(t.begin(), t.begin() + static_cast<std::ptrdiff_t>(n));
    out.push_back({MsToken::Kind::Ident, std::u16string(schema)});
    out.push_back({MsToken::Kind::Symbol, u"."});
    out.insert(out.end(), t.begin() + static_cast<std::ptrdiff_t>(n), t.end());
    return WriteTokens(out);
  }
  return sql;
}
}  // namespace

// SQLite wants index names unique in a whole database, the server only within a table. Joining
// both names lets two tables each have an index ix.
std::u16string StoredIndexName(std::u16string_view index, std::u16string_view table) {
  return std::u16string(index) + u'\x1f' + std::u16string(table);
}

// A stored name without the separator comes back whole, as find then gives npos.
std::u16string IndexNameOf(std::u16string_view stored) { return std::u16string(stored.substr(0, stored.find(u'\x1f'))); }

// Turns the tokens of one item, blanks and comments included, into its fields. sql keeps the whole
// text with its marks; the fields are read from the significant tokens only.
MsTableItem ParseTableItem(const Tokens& raw) {
  Tokens t = Significant(raw);
  MsTableItem item;
  item.sql = nr::Trim(WriteTokens(raw));
  item.clustered = HasMark(raw, u"nr:clustered");
  item.nonclustered = HasMark(raw, u"nr:nonclustered");
  std::size_t i = 0;
  if (i < t.size() && t[i].Is(u"CONSTRAINT") && i + 1 < t.size()) {
    item.name = t[i + 1].text;
    i += 2;
  }
  if (i < t.size() && t[i].kind == MsToken::Kind::Word &&
      (t[i].Is(u"PRIMARY") || t[i].Is(u"UNIQUE") || t[i].Is(u"FOREIGN") || t[i].Is(u"CHECK"))) {
    // The condition of a check is not taken apart; it is found in sql alone.
    if (t[i].Is(u"CHECK")) {
      item.kind = MsTableItem::Kind::Check;
      return item;
    }
    item.kind = t[i].Is(u"PRIMARY") ? MsTableItem::Kind::PrimaryKey
                : t[i].Is(u"UNIQUE") ? MsTableItem::Kind::Unique
                                     : MsTableItem::Kind::ForeignKey;
    // UNIQUE is one word, PRIMARY KEY and FOREIGN KEY are two.
    i += item.kind == MsTableItem::Kind::Unique ? 1 : 2;
    ReadColumnList(t, i, item.columns, &item.descending);
    if (item.kind == MsTableItem::Kind::ForeignKey && i < t.size() && t[i].Is(u"REFERENCES")) ReadReferences(t, i, item);
    return item;
  }
  // A column: name, type words up to the first constraint word, then its constraints.
  if (i < t.size()) item.name = t[i++].text;
  std::size_t typeStart = i;
  while (i < t.size() && !IsConstraintWord(t[i])) i = t[i].Is(u"(") ? GroupEnd(t, i) : i + 1;
  std::u16string type;
  // Puts a blank only between words, so "varchar ( max )" becomes "varchar(max)" while a type of
  // two words keeps its blank.
  for (std::size_t k = typeStart; k < i; ++k) {
    if (!type.empty() && t[k].kind == MsToken::Kind::Word && !t[k - 1].Is(u"(")) type += u" ";
    type += t[k].text;
  }
  item.type = type;
  while (i < t.size()) {
    if (t[i].Is(u"NOT") && i + 1 < t.size() && t[i + 1].Is(u"NULL")) {
      item.notNull = true;
      i += 2;
    } else if (t[i].Is(u"CONSTRAINT") && i + 2 < t.size() && t[i + 2].Is(u"DEFAULT")) {
      item.defaultName = t[i + 1].text;
      i += 2;
    } else if (t[i].Is(u"DEFAULT") && i + 1 < t.size()) {
      // A default is one token, a group in parentheses, or a sign with its number: -1 takes two
      // tokens, (getdate()) runs to its closing parenthesis.
      std::size_t from = i + 1, to = from + 1;
      if (t[from].Is(u"(")) to = GroupEnd(t, from);
      else if ((t[from].Is(u"-") || t[from].Is(u"+")) && from + 1 < t.size()) to = from + 2;
      item.defaultText = TextOf(t, from, to);
      i = to;
    } else if (t[i].Is(u"REFERENCES")) {
      // This also takes the ON DELETE and ON UPDATE parts, so the DEFAULT of a SET DEFAULT is not
      // read as the column's default.
      ReadReferences(t, i, item);
    } else if ((t[i].Is(u"CHECK") || t[i].Is(u"AS")) && i + 1 < t.size() && t[i + 1].Is(u"(")) {
      // The expression is skipped as a whole: CHECK (a IS NOT NULL) must not make the column NOT
      // NULL.
      i = GroupEnd(t, i + 1);
    } else {
      ++i;
    }
  }
  return item;
}

namespace {
// One constraint clause of a column definition: tokens [from, to), the CONSTRAINT prefix included.
struct ColumnClause {
  std::size_t from, to;
  std::u16string name;
  bool keyOrCheck;  // PRIMARY KEY, UNIQUE, REFERENCES or a check of the user's
};

// Finds the clauses behind a column's name and type. It works on the raw tokens, blanks included,
// so callers can cut [from, to) out of the very list they passed in. Any erase shifts the
// positions of the clauses behind it.
std::vector<ColumnClause> ColumnClauses(const Tokens& t) {
  auto next = [&](std::size_t i) {
    while (i < t.size() && t[i].IsBlank()) ++i;
    return i;
  };
  // Past the name and the type words.
  std::size_t i = next(next(0) + 1);
  while (i < t.size() && !IsConstraintWord(t[i])) i = t[i].Is(u"(") ? GroupEnd(t, i) : i + 1;
  std::vector<ColumnClause> out;
  std::optional<std::size_t> named;  // where "CONSTRAINT name" began
  std::u16string name;
  while (i < t.size()) {
    if (t[i].IsBlank()) {
      ++i;
      continue;
    }
    if (t[i].Is(u"CONSTRAINT")) {
      // The name waits for the clause that follows, and its start becomes that clause's start, so
      // cutting the clause takes the name along.
      named = i;
      const std::size_t n = next(i + 1);
      name = n < t.size() ? t[n].text : std::u16string();
      i = n + 1;
      continue;
    }
    // A clause runs to the next constraint word outside parentheses; in a REFERENCES
    // clause, the NULL and DEFAULT of its SET actions belong to it.
    const std::size_t start = i;
    const bool references = t[i].Is(u"REFERENCES");
    ++i;
    while (i < t.size()) {
      // Constraint words inside parentheses, such as the NOT NULL of a check's condition, do not
      // end the clause.
      if (t[i].Is(u"(")) {
        i = GroupEnd(t, i);
        continue;
      }
      if (IsConstraintWord(t[i])) {
        std::size_t prev = i;
        while (prev > start && t[prev - 1].IsBlank()) --prev;
        if (!(references && t[prev - 1].Is(u"SET"))) break;
      }
      ++i;
    }
    const MsToken& head = t[start];
    bool keyOrCheck = head.Is(u"PRIMARY") || head.Is(u"UNIQUE") || head.Is(u"REFERENCES") || head.Is(u"CHECK");
    // A check that calls nr_dec_check or nr_fits is the store's own check of the column's type and
    // is not reported as a constraint of the user's.
    if (head.Is(u"CHECK"))
      for (std::size_t k = start; k < i; ++k)
        keyOrCheck = keyOrCheck && !(t[k].IsName() && (nr::EqualsNoCase(t[k].text, u"nr_dec_check") ||
                                                          nr::EqualsNoCase(t[k].text, u"nr_fits")));
    out.push_back({named.value_or(start), i, named ? name : std::u16string(), keyOrCheck});
    named.reset();
  }
  return out;
}
}  // namespace

// The column's keys, references and checks as text, each with a blank before it. "a int NOT NULL
// CONSTRAINT pk PRIMARY KEY" gives " CONSTRAINT pk PRIMARY KEY"; defaults, nullability and type
// checks are left out.
std::u16string ColumnConstraintClauses(const MsTableItem& column) {
  const Tokens t = Tokenize(column.sql);
  std::u16string out;
  for (const auto& c : ColumnClauses(t))
    if (c.keyOrCheck)
      out += u" " + nr::Trim(TextOf(t, c.from, c.to));
  return out;
}

// Cuts the named clause out and parses the column again, so its fields match the new text. It
// returns at once, as the other clause positions no longer hold. False means nothing changed. The
// name must not be empty, since that would match a clause without one.
bool DropColumnConstraint(MsTableItem& column, std::u16string_view name) {
  Tokens t = Tokenize(column.sql);
  for (const auto& c : ColumnClauses(t)) {
    if (!c.keyOrCheck || !nr::EqualsNoCase(c.name, name)) continue;
    t.erase(t.begin() + static_cast<std::ptrdiff_t>(c.from), t.begin() + static_cast<std::ptrdiff_t>(c.to));
    column = ParseTableItem(t);
    return true;
  }
  return false;
}

// Looks for a key of the table first, then for one written in a column. A clause without a name
// starts at its own first word, so PRIMARY stands right at from.
bool DropUnnamedPrimaryKey(MsTableDef& def) {
  for (auto it = def.items.begin(); it != def.items.end(); ++it)
    if (it->kind == MsTableItem::Kind::PrimaryKey && it->name.empty()) {
      def.items.erase(it);
      return true;
    }
  for (auto& column : def.items) {
    if (column.kind != MsTableItem::Kind::Column) continue;
    Tokens t = Tokenize(column.sql);
    for (const auto& c : ColumnClauses(t)) {
      if (!c.keyOrCheck || !c.name.empty() || c.from >= t.size() || !t[c.from].Is(u"PRIMARY")) continue;
      t.erase(t.begin() + static_cast<std::ptrdiff_t>(c.from), t.begin() + static_cast<std::ptrdiff_t>(c.to));
      column = ParseTableItem(t);
      return true;
    }
  }
  return false;
}

// The pointer goes into items and ends with the next change of that list; null if there is no such
// column.
const MsTableItem* MsTableDef::Column(std::u16string_view column) const {
  for (const auto& item : items)
    if (item.kind == MsTableItem::Kind::Column && nr::EqualsNoCase(item.name, column)) return &item;
  return nullptr;
}

// Returns copies. Constraints of the table come as they are; those written in a column become
// items of their own with that one column, keys and references first, then checks. Such a key or
// reference has no sql, while a check carries its clause there.
std::vector<MsTableItem> MsTableDef::Constraints() const {
  std::vector<MsTableItem> out;
  for (const auto& item : items) {
    if (item.kind != MsTableItem::Kind::Column) {
      out.push_back(item);
      continue;
    }
    Tokens t = Significant(Tokenize(item.sql));
    for (std::size_t k = 0; k < t.size(); ++k) {
      MsTableItem c;
      if (t[k].Is(u"PRIMARY") && k + 1 < t.size() && t[k + 1].Is(u"KEY")) c.kind = MsTableItem::Kind::PrimaryKey;
      else if (t[k].Is(u"UNIQUE")) c.kind = MsTableItem::Kind::Unique;
      else if (t[k].Is(u"REFERENCES")) c.kind = MsTableItem::Kind::ForeignKey;
      else continue;
      c.columns = {item.name};
      c.descending = {false};
      c.clustered = item.clustered;
      c.nonclustered = item.nonclustered;
      // In CONSTRAINT pk PRIMARY the name is one token back and CONSTRAINT two.
      if (k >= 2 && t[k - 2].Is(u"CONSTRAINT")) c.name = t[k - 1].text;
      if (c.kind == MsTableItem::Kind::ForeignKey) {
        c.refTable = item.refTable;
        c.refColumns = item.refColumns;
        c.onDelete = item.onDelete;
        c.onUpdate = item.onUpdate;
      }
      out.push_back(std::move(c));
    }
    // The column's own checks; the store's checks of its type are none of the user's.
    const Tokens all = Tokenize(item.sql);
    for (const auto& clause : ColumnClauses(all)) {
      auto next = [&](std::size_t i) {
        while (i < clause.to && all[i].IsBlank()) ++i;
        return i;
      };
      std::size_t head = next(clause.from);
      if (head < clause.to && all[head].Is(u"CONSTRAINT")) head = next(next(head + 1) + 1);  // past its name
      if (!clause.keyOrCheck || head >= clause.to || !all[head].Is(u"CHECK")) continue;
      MsTableItem c;
      c.kind = MsTableItem::Kind::Check;
      c.name = clause.name;
      c.columns = {item.name};
      c.sql = nr::Trim(TextOf(all, clause.from, clause.to));
      out.push_back(std::move(c));
    }
  }
  return out;
}

// Throws error 4902 when there is no such table. The lookup ignores case, and name then takes the
// stored spelling.
MsTableDef ReadTableDef(MsSession& s, std::u16string_view schema, std::u16string_view table) {
  MsTableDef def;
  def.schema = s.ResolveSchema(schema);
  auto r = s.Sql(u"SELECT name, sql FROM " + QuoteName(def.schema) + u".sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE",
                 {MsValue::Text(std::u16string(table))});
  if (r.rows.empty())
    throw MsStoreError(nr::Format(u"Cannot find the object \"%s\" because it does not exist or you do not have permissions.", table),
                       4902);
  def.name = r.rows[0][0].text;
  Tokens t = Tokenize(r.rows[0][1].text);
  std::size_t open = 0;
  while (open < t.size() && !t[open].Is(u"(")) ++open;
  std::size_t close = GroupEnd(t, open);
  // head and tail are the text before and after the outer parentheses, kept as written so that the
  // statement can be put together again.
  def.head = TextOf(t, 0, std::min(open, t.size()));
  def.tail = TextOf(t, std::min(close, t.size()), t.size());
  Tokens item;
  std::vector<MsTableItem> disabled;
  int depth = 0;
  for (std::size_t k = open + 1; k + 1 < close; ++k) {
    // A switched-off constraint is one comment token. The mark and the closing two characters come
    // off, and the rest is parsed like any item. It never joins the item being collected, so it
    // does not end up in a neighbour's sql.
    if (t[k].kind == MsToken::Kind::Comment && t[k].text.rfind(kDisabledMark, 0) == 0) {
      std::u16string inner = t[k].text.substr(kDisabledMark.size(), t[k].text.size() - kDisabledMark.size() - 2);
      disabled.push_back(ParseTableItem(Tokenize(inner)));
      disabled.back().disabled = true;
      continue;
    }
    if (t[k].Is(u"(")) ++depth;
    if (t[k].Is(u")")) --depth;
    // Only a comma outside parentheses ends an item; those of decimal(10, 2) or FOREIGN KEY (a, b)
    // stay inside it.
    if (depth == 0 && t[k].Is(u",")) {
      def.items.push_back(ParseTableItem(item));
      item.clear();
      continue;
    }
    item.push_back(t[k]);
  }
  if (!Significant(item).empty()) def.items.push_back(ParseTableItem(item));
  def.items.insert(def.items.end(), disabled.begin(), disabled.end());
  return def;
}

namespace {
// The items as the stored CREATE TABLE text lists them.
std::u16string ItemsText(const MsTableDef& def) {
  std::u16string items;
  for (const auto& item : def.items) {
    if (item.disabled) items += std::u16string(u" ") + std::u16string(kDisabledMark) + item.sql + u"*/";
    else items += (items.empty() ? u"" : u", ") + item.sql;
  }
  return items;
}
}  // namespace

// Turns the checks and references written in columns into constraints of the table; keys and the
// store's type checks stay where they are.
void MoveColumnChecksToTable(MsTableDef& def) {
  std::vector<MsTableItem> moved;
  for (auto& column : def.items) {
    if (column.kind != MsTableItem::Kind::Column) continue;
    Tokens t = Tokenize(column.sql);
    const auto clauses = ColumnClauses(t);
    bool changed = false;
    // From the back, so that cutting one clause leaves the positions of those before it valid.
    // Inserting at the front of moved restores the order within the column.
    for (auto c = clauses.rbegin(); c != clauses.rend(); ++c) {
      auto next = [&](std::size_t i) {
        while (i < c->to && t[i].IsBlank()) ++i;
        return i;
      };
      std::size_t head = next(c->from);
      if (head < c->to && t[head].Is(u"CONSTRAINT")) head = next(next(head + 1) + 1);  // past its name
      if (!c->keyOrCheck || head >= c->to || !(t[head].Is(u"CHECK") || t[head].Is(u"REFERENCES"))) continue;
      std::u16string text = c->name.empty() ? std::u16string() : u"CONSTRAINT " + QuoteName(c->name) + u" ";
      // A reference in a column names only its target, so the column is spelled out: "b int
      // REFERENCES t(id)" leaves "b int" and adds FOREIGN KEY (b) REFERENCES t(id).
      if (t[head].Is(u"REFERENCES")) text += u"FOREIGN KEY (" + QuoteName(column.name) + u") ";
      text += nr::Trim(TextOf(t, head, c->to));
      moved.insert(moved.begin(), ParseTableItem(Tokenize(text)));
      t.erase(t.begin() + static_cast<std::ptrdiff_t>(c->from), t.begin() + static_cast<std::ptrdiff_t>(c->to));
      changed = true;
    }
    if (changed) column = ParseTableItem(t);
  }
  // Behind the last enabled item: a disabled one ends the list.
  auto at = def.items.end();
  while (at != def.items.begin() && (at - 1)->disabled) --at;
  def.items.insert(at, moved.begin(), moved.end());
}

// Replaces the stored text and leaves the rows untouched, so the new definition must fit the rows
// as they lie in the file. def.name has to be in the stored spelling, because the UPDATE compares
// it exactly.
void WriteTableDefInPlace(MsSession& s, const MsTableDef& def) {
  const std::u16string qs = QuoteName(def.schema);
  const std::int64_t version = s.Sql(u"PRAGMA " + qs + u".schema_version").rows.at(0).at(0).integer;
  s.Script(u"SAVEPOINT nr_in_place; PRAGMA writable_schema = ON");
  try {
    s.Sql(u"UPDATE " + qs + u".sqlite_master SET sql = ? WHERE type = 'table' AND name = ?",
          {MsValue::Text(def.head + u"(" + ItemsText(def) + u")" + def.tail), MsValue::Text(def.name)});
    // SQLite does not notice an edit of sqlite_master by itself. The raised version, 42 after 41,
    // makes connections drop the schema they hold and read the new text.
    s.Script(u"PRAGMA " + qs + u".schema_version = " + nr::ToText(version + 1) +
             u"; PRAGMA writable_schema = OFF; RELEASE nr_in_place");
  } catch (...) {
    for (auto step : {u"PRAGMA writable_schema = OFF", u"ROLLBACK TO nr_in_place", u"RELEASE nr_in_place"}) {
      try {
        s.Script(step);
      } catch (const MsStoreError&) {
      }
    }
    throw;
  }
}

// Creates the new table under a temporary name, copies the rows, drops the old table and renames
// the new one. Each pair of copy is a target column and an SQL expression over the old table: the
// column is quoted here, the expression goes in as it is. An empty copy moves no rows.
void RebuildTable(MsSession& s, const MsTableDef& def, const std::vector<std::pair<std::u16string, std::u16string>>& copy) {
  if (!sqlite3_get_autocommit(s.Handle()))
    throw MsStoreError(u"This change of a table cannot run inside a user transaction.", 574);
  const std::u16string qs = QuoteName(def.schema);
  // Read before the DROP, which removes indexes and triggers with their table. Automatic indexes
  // have no sql and come back with their constraints.
  auto keep = s.Sql(u"SELECT sql FROM " + qs + u".sqlite_master WHERE tbl_name = ? AND type IN ('index', 'trigger') AND sql IS NOT NULL AND name NOT LIKE '\\_\\_nr%' ESCAPE '\\'",
                    {MsValue::Text(def.name)});
  const std::u16string items = ItemsText(def);
  std::u16string targets, sources;
  for (const auto& [to, from] : copy) {
    targets += (targets.empty() ? u"" : u", ") + QuoteName(to);
    // A column that becomes real keeps its values in single precision.
    const MsTableItem* column = def.Column(to);
    const auto type = column ? ParseMsType(column->type) : std::nullopt;
    sources += (sources.empty() ? u"" : u", ") + (type && IsSingleFloat(*type) ? u"nr_real(" + from + u")" : from);
  }
  const std::u16string temp = qs + u"." + QuoteName(u"__nr_rebuild");
  s.Script(u"PRAGMA foreign_keys = OFF; PRAGMA legacy_alter_table = ON; SAVEPOINT nr_rebuild");
  try {
    s.Script(u"CREATE TABLE " + temp + u" (" + items + u")");
    if (!copy.empty())
      s.Script(u"INSERT INTO " + temp + u" (" + targets + u") SELECT " + sources + u" FROM " + qs + u"." + QuoteName(def.name));
    s.Script(u"DROP TABLE " + qs + u"." + QuoteName(def.name));
    s.Script(u"ALTER TABLE " + temp + u" RENAME TO " + QuoteName(def.name));
    // Only now does the table have the name these texts use.
    for (const auto& row : keep.rows) s.Script(Qualify(row[0].text, def.schema));
    // The copy ran with foreign keys off, so the table's own references are checked here; one row
    // found undoes the whole rebuild.
    auto broken = s.Sql(u"SELECT 1 FROM " + qs + u".pragma_foreign_key_check(?)", {MsValue::Text(def.name)});
    if (!broken.rows.empty())
      throw MsStoreError(u"The ALTER TABLE statement conflicted with the FOREIGN KEY constraint.", 547);
    InstallIdentity(s, def.schema, def.name);
    // The release ends the transaction first, or switching foreign keys on would have no effect.
    s.Script(u"RELEASE nr_rebuild; PRAGMA foreign_keys = ON; PRAGMA legacy_alter_table = OFF");
  } catch (...) {
    // Each step on its own: when SQLite has already rolled the whole transaction back, the
    // savepoint is gone, and the connection must still get its foreign keys back.
    for (auto step : {u"ROLLBACK TO nr_rebuild", u"RELEASE nr_rebuild", u"PRAGMA foreign_keys = ON",
                      u"PRAGMA legacy_alter_table = OFF"}) {
      try {
        s.Script(step);
      } catch (const MsStoreError&) {
      }
    }
    throw;
  }
}

}  // namespace nr::mssql
