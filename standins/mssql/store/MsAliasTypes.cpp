/*
 * Keeps alias types in a table of the dbo database and replaces them by their base types in table
 * statements. RunAliasTypeStatement recognises the statements that make or drop an alias and
 * passes them to AddAliasType and DropAliasType. ReadAliasTypes loads the list that
 * ExpandAliasTypes needs to rewrite CREATE TABLE and ALTER TABLE. The rewritten definition names
 * only the base type, so the alias has to be expanded before the statement reaches SQLite.
 */
#include "standins/mssql/store/MsAliasTypes.h"

#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "standins/mssql/store/MsSession.h"
#include "standins/mssql/store/MsTranslate.h"
#include "standins/mssql/api/MsTypes.h"

namespace nr::mssql {

namespace {
using Tokens = std::vector<MsToken>;

constexpr std::u16string_view kTypesTable = u"\"dbo\".\"__nr_types\"";

// Called only when an alias is added; the other functions test Exists first, so a database without
// aliases gets no table. NOCASE makes "Id" and "ID" the same name, both for the key and in
// lookups.
void EnsureTable(MsSession& s) {
  s.Script(u"CREATE TABLE IF NOT EXISTS " + std::u16string(kTypesTable) +
           u" (name TEXT PRIMARY KEY COLLATE NOCASE, base TEXT NOT NULL, not_null INTEGER NOT NULL)");
}

bool Exists(MsSession& s) {
  return !s.Sql(u"SELECT 1 FROM \"dbo\".sqlite_master WHERE name = '__nr_types'").rows.empty();
}

// Words of a declared type written back as one text: "varchar ( 11 )" -> "varchar(11)".
std::u16string TypeText(const Tokens& t, std::size_t from, std::size_t to) {
  std::u16string out;
  for (std::size_t k = from; k < to; ++k) {
    if (t[k].IsBlank()) continue;
    // A space goes only before a name that does not follow "(" or ",", so "double precision" keeps
    // its two words while "decimal ( 10 , 2 )" becomes "decimal(10,2)".
    if (!out.empty() && t[k].IsName() && (out.back() != u'(' && out.back() != u',')) out += u' ';
    out += t[k].text;
  }
  return out;
}

// Only commas outside parentheses separate: "id, decimal(10,2)" gives two arguments, not three.
std::vector<Tokens> SplitArguments(const Tokens& t, std::size_t from) {
  std::vector<Tokens> args(1);
  int depth = 0;
  for (std::size_t k = from; k < t.size(); ++k) {
    if (t[k].Is(u"(")) ++depth;
    if (t[k].Is(u")")) --depth;
    if (depth == 0 && t[k].Is(u",")) {
      args.emplace_back();
      continue;
    }
    args.back().push_back(t[k]);
  }
  // A call without arguments gives an empty list, which the caller reports as a missing parameter.
  if (args.size() == 1 && args[0].empty()) args.clear();
  return args;
}

// The value of one procedure argument: a string, a name or a number, with "@name =" skipped.
std::u16string ArgumentValue(const Tokens& arg) {
  std::size_t k = 0;
  if (arg.size() > 2 && !arg[0].text.empty() && arg[0].text[0] == u'@' && arg[1].Is(u"=")) k = 2;
  return k < arg.size() ? TypeText(arg, k, arg.size()) : std::u16string();
}

// Returns the type in its declared form, so the stored base does not depend on how it was spelled.
// An unknown type or one with identity fails with 2715, a broken limit with 2716.
std::u16string CheckedBase(std::u16string_view base) {
  auto parsed = ParseMsType(base);
  if (!parsed || parsed->identity || !IsKnownMsType(parsed->name))
    throw MsStoreError(nr::Format(u"Column, parameter, or variable: cannot find data type %s.", base), 2715);
  std::u16string error = CheckMsType(*parsed);
  if (!error.empty()) throw MsStoreError(error, 2716);
  return parsed->Declared();
}
}  // namespace

std::vector<MsAliasType> ReadAliasTypes(MsSession& s) {
  std::vector<MsAliasType> out;
  if (s.Database().empty() || !Exists(s)) return out;
  for (const auto& row : s.Sql(u"SELECT name, base, not_null FROM " + std::u16string(kTypesTable) + u" ORDER BY rowid").rows)
    out.push_back({row[0].text, row[1].text, row[2].integer != 0});
  return out;
}

void AddAliasType(MsSession& s, std::u16string_view name, std::u16string_view base, bool notNull) {
  CheckObjectName(name);
  if (s.Database().empty()) throw MsStoreError(u"No database is selected.", 911);
  if (IsKnownMsType(name) || (Exists(s) && !s.Sql(u"SELECT 1 FROM " + std::u16string(kTypesTable) + u" WHERE name = ?",
                                                   {MsValue::Text(std::u16string(name))})
                                                .rows.empty()))
    throw MsStoreError(nr::Format(u"There is already an object named '%s' in the database.", name), 2714);
  // Checked before the table is made, so a refused base type leaves the database as it was.
  std::u16string declared = CheckedBase(base);
  EnsureTable(s);
  s.Sql(u"INSERT INTO " + std::u16string(kTypesTable) + u" VALUES (?, ?, ?)",
        {MsValue::Text(std::u16string(name)), MsValue::Text(declared), MsValue::Int(notNull ? 1 : 0)});
}

void DropAliasType(MsSession& s, std::u16string_view name) {
  // The number of deleted rows tells whether the alias existed; a missing table counts as 0.
  auto gone = Exists(s) ? s.Sql(u"DELETE FROM " + std::u16string(kTypesTable) + u" WHERE name = ?",
                                {MsValue::Text(std::u16string(name))})
                              .changes
                        : 0;
  if (gone == 0)
    throw MsStoreError(nr::Format(u"Cannot drop the type '%s', because it does not exist or you do not have permission.", name),
                       218);
}

// False means the statement is not about alias types and nothing was done; true means it has been
// carried out. Bad arguments throw.
bool RunAliasTypeStatement(MsSession& s, const Tokens& statement) {
  Tokens t = Significant(statement);
  if (t.empty()) return false;
  std::size_t k = 0;
  if (t[0].Is(u"EXEC") || t[0].Is(u"EXECUTE")) k = 1;
  if (k < t.size() && t[k].IsName()) {
    // The procedure's name, possibly qualified: [dbo].[sp_addtype], master..sp_addtype.
    std::size_t end = k;
    while (end + 1 < t.size() && (t[end + 1].Is(u".") || (t[end].Is(u".") && t[end + 1].IsName()))) ++end;
    // For master..sp_addtype the loop steps over both dots and stops at the procedure name,
    // because no dot follows it. Only this last part is compared.
    const std::u16string proc = nr::ToLower(t[end].text);
    if (proc == u"sp_addtype" || proc == u"sp_droptype") {
      auto args = SplitArguments(t, end + 1);
      if (args.empty()) throw MsStoreError(nr::Format(u"Procedure or function '%s' expects parameter '@typename', which was not supplied.", proc), 201);
      const std::u16string name = ArgumentValue(args[0]);
      if (proc == u"sp_droptype") {
        DropAliasType(s, name);
        return true;
      }
      if (args.size() < 2) throw MsStoreError(u"Procedure or function 'sp_addtype' expects parameter '@phystype', which was not supplied.", 201);
      // A missing third argument means nullable. Spaces are then removed, so 'NOT NULL' and
      // 'notnull' count as the same answer.
      std::u16string nullType = args.size() > 2 ? nr::ToLower(ArgumentValue(args[2])) : std::u16string(u"null");
      nr::ReplaceAll(nullType, u" ", u"");
      if (nullType != u"null" && nullType != u"notnull" && nullType != u"nonull")
        throw MsStoreError(nr::Format(u"Invalid value '%s' for parameter @nulltype.", ArgumentValue(args[2])), 15041);
      AddAliasType(s, name, ArgumentValue(args[1]), nullType != u"null");
      return true;
    }
  }
  if (t.size() < 3 || !t[1].Is(u"TYPE") || !(t[0].Is(u"CREATE") || t[0].Is(u"DROP"))) return false;
  std::size_t at = 2;
  bool ifExists = false;
  if (t[0].Is(u"DROP") && t.size() > 4 && t[2].Is(u"IF") && t[3].Is(u"EXISTS")) {
    ifExists = true;
    at = 4;
  }
  // [schema.]name
  std::u16string name = t[at].text;
  // Only the last part is kept: [dbo].[id] is stored and dropped as "id".
  while (at + 2 < t.size() && t[at + 1].Is(u".") && t[at + 2].IsName()) {
    at += 2;
    name = t[at].text;
  }
  if (t[0].Is(u"DROP")) {
    if (ifExists) {
      // DropAliasType reports a missing type by throwing, which IF EXISTS turns into success.
      try {
        DropAliasType(s, name);
      } catch (const MsStoreError&) {
      }
    } else {
      DropAliasType(s, name);
    }
    return true;
  }
  if (at + 2 >= t.size() || !t[at + 1].Is(u"FROM"))
    throw MsStoreError(u"CREATE TYPE makes alias types only: CREATE TYPE name FROM base_type [NULL | NOT NULL].", 102);
  std::size_t end = t.size();
  bool notNull = false;
  // The null clause is cut off before the base is read: "FROM varchar(11) NOT NULL" leaves
  // "varchar(11)" and sets notNull. Without a clause the alias is nullable.
  if (end >= 2 && t[end - 2].Is(u"NOT") && t[end - 1].Is(u"NULL")) {
    notNull = true;
    end -= 2;
  } else if (t[end - 1].Is(u"NULL")) {
    end -= 1;
  }
  AddAliasType(s, name, TypeText(t, at + 2, end), notNull);
  return true;
}

namespace {
// The result points into aliases, so that list must outlive it.
const MsAliasType* FindAlias(const std::vector<MsAliasType>& aliases, const MsToken& t) {
  if (!t.IsName()) return nullptr;
  for (const auto& a : aliases)
    if (nr::EqualsNoCase(a.name, t.text)) return &a;
  return nullptr;
}

// One column definition with its alias type replaced; constraints and other items stay.
Tokens ExpandDefinition(const Tokens& def, const std::vector<MsAliasType>& aliases) {
  std::size_t name = 0;
  while (name < def.size() && def[name].IsBlank()) ++name;
  if (name >= def.size()) return def;
  // Only plain words count as constraint starts; a column quoted as [index] is still treated as a
  // column.
  for (auto word : {u"CONSTRAINT", u"PRIMARY", u"UNIQUE", u"FOREIGN", u"CHECK", u"INDEX"})
    if (def[name].kind == MsToken::Kind::Word && def[name].Is(word)) return def;
  std::size_t type = name + 1;
  while (type < def.size() && def[type].IsBlank()) ++type;
  if (type >= def.size()) return def;
  // A schema-qualified alias: [dbo].[id].
  std::size_t last = type;
  // The schema is replaced along with the name, since the copy below stops before the first part
  // of the type.
  if (last + 2 < def.size() && def[last + 1].Is(u".") && def[last + 2].IsName()) last += 2;
  const MsAliasType* alias = FindAlias(aliases, def[last]);
  if (!alias) return def;
  Tokens out(def.begin(), def.begin() + static_cast<std::ptrdiff_t>(type));
  for (auto& tok : Tokenize(alias->base)) out.push_back(std::move(tok));
  // NULL and NOT NULL both contain the word NULL, so either one overrides the alias. For an alias
  // id of varchar(11) not null, "a id" becomes "a varchar(11) NOT NULL", while "a id NULL" stays
  // nullable.
  bool statesNull = false;
  for (std::size_t k = last + 1; k < def.size(); ++k) {
    statesNull = statesNull || def[k].Is(u"NULL");
    out.push_back(def[k]);
  }
  if (alias->notNull && !statesNull) {
    out.push_back({MsToken::Kind::Space, u" "});
    out.push_back({MsToken::Kind::Word, u"NOT NULL"});
  }
  return out;
}
}  // namespace

// Works on the full token list, so blanks and comments stay in place; sig holds the positions of
// the others. Statements that are not CREATE TABLE or ALTER TABLE come back unchanged.
Tokens ExpandAliasTypes(const Tokens& t, const std::vector<MsAliasType>& aliases) {
  if (aliases.empty()) return t;
  std::vector<std::size_t> sig;
  for (std::size_t k = 0; k < t.size(); ++k)
    if (!t[k].IsBlank()) sig.push_back(k);
  if (sig.size() < 4 || !t[sig[1]].Is(u"TABLE")) return t;
  if (t[sig[0]].Is(u"CREATE")) {
    std::size_t open = sig[2];
    while (open < t.size() && !t[open].Is(u"(")) ++open;
    if (open >= t.size()) return t;
    Tokens out(t.begin(), t.begin() + static_cast<std::ptrdiff_t>(open + 1));
    Tokens def;
    int depth = 0;
    std::size_t k = open + 1;
    for (; k < t.size(); ++k) {
      if (t[k].Is(u"(")) ++depth;
      // Depth 0 is the table's own list. In "(a decimal(10,2), b id)" the inner pair raises depth
      // to 1 and back, so its comma does not split; the last ")" meets depth 0 and ends the loop.
      if (t[k].Is(u")") && depth-- == 0) break;
      if (depth == 0 && t[k].Is(u",")) {
        for (auto& tok : ExpandDefinition(def, aliases)) out.push_back(std::move(tok));
        out.push_back(t[k]);
        def.clear();
        continue;
      }
      def.push_back(t[k]);
    }
    // The last definition has no comma after it, so it is expanded here.
    for (auto& tok : ExpandDefinition(def, aliases)) out.push_back(std::move(tok));
    // Copies the closing parenthesis and what follows; if the list never closes, k is the size and
    // nothing is added.
    out.insert(out.end(), t.begin() + static_cast<std::ptrdiff_t>(k), t.end());
    return out;
  }
  if (t[sig[0]].Is(u"ALTER")) {
    // ALTER TABLE name ADD col type ... | ALTER COLUMN col type ...
    for (std::size_t i = 2; i + 1 < sig.size(); ++i) {
      const MsToken& verb = t[sig[i]];
      // Zero can stand for "no match" because a real start always lies after ALTER TABLE. COLUMN
      // counts only right after ALTER, so DROP COLUMN is passed over.
      std::size_t from = 0;
      if (verb.Is(u"ADD")) from = sig[i] + 1;
      else if (verb.Is(u"COLUMN") && t[sig[i - 1]].Is(u"ALTER")) from = sig[i] + 1;
      if (!from) continue;
      Tokens out(t.begin(), t.begin() + static_cast<std::ptrdiff_t>(from));
      Tokens rest(t.begin() + static_cast<std::ptrdiff_t>(from), t.end());
      for (auto& tok : ExpandDefinition(rest, aliases)) out.push_back(std::move(tok));
      return out;
    }
  }
  return t;
}

}  // namespace nr::mssql
