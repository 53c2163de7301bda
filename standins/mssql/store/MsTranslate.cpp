#include "standins/mssql/store/MsTranslate.h"

#include <optional>

#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "standins/mssql/store/MsDecimal.h"
#include "standins/mssql/store/MsSqlite.h"
#include "standins/mssql/store/MsTableDef.h"
#include "standins/mssql/api/MsTypes.h"
#include "standins/mssql/store/MsValueForm.h"

namespace nr::mssql {

namespace {
using Tokens = std::vector<MsToken>;

bool IsAt(const Tokens& t, std::size_t i, std::u16string_view word) { return i < t.size() && t[i].Is(word); }

MsToken Space() { return {MsToken::Kind::Space, u" "}; }
MsToken Word(std::u16string w) { return {MsToken::Kind::Word, std::move(w)}; }

// Reads a possibly qualified name starting at i; returns its parts and moves i past it.
std::vector<std::u16string> ReadName(const Tokens& t, std::size_t& i) {
  std::vector<std::u16string> parts;
  i = NextSig(t, i);
  while (i < t.size() && t[i].IsName()) {
    parts.push_back(t[i].text);
    std::size_t j = NextSig(t, i + 1);
    if (IsAt(t, j, u".")) {
      i = NextSig(t, j + 1);
      continue;
    }
    i = i + 1;
    break;
  }
  return parts;
}

Tokens NameTokens(const std::vector<std::u16string>& parts) {
  Tokens out;
  for (std::size_t k = 0; k < parts.size(); ++k) {
    if (k) out.push_back({MsToken::Kind::Symbol, u"."});
    out.push_back({MsToken::Kind::Ident, parts[k]});
  }
  return out;
}

// The declared type of a column definition, with where its name and its type word stand.
struct DeclaredType {
  std::size_t name = 0, type = 0;
  std::optional<MsType> parsed;  // nothing when the definition declares no type this way
};
DeclaredType DeclaredTypeOf(const Tokens& def) {
  DeclaredType d;
  d.name = NextSig(def, 0);
  d.type = NextSig(def, d.name + 1);
  if (d.name >= def.size() || d.type >= def.size() || !def[d.name].IsName() || def[d.type].kind != MsToken::Kind::Word)
    return d;
  std::size_t after = d.type + 1;
  std::size_t group = NextSig(def, after);
  if (IsAt(def, group, u"(")) after = GroupEnd(def, group);
  std::u16string declared;
  for (std::size_t k = d.type; k < after; ++k) declared += def[k].text;
  d.parsed = ParseMsType(declared);
  return d;
}

// Exact numbers get the store's text marker behind their type, a precision check and the
// collation that compares them by value.
Tokens MarkExact(const Tokens& def) {
  const DeclaredType declared = DeclaredTypeOf(def);
  const auto& parsed = declared.parsed;
  const std::size_t name = declared.name, type = declared.type;
  if (!parsed || !IsExactNumber(*parsed)) return def;
  // SQLite takes arguments only at the end of a type name, so the marker goes first.
  Tokens out(def.begin(), def.begin() + static_cast<std::ptrdiff_t>(type));
  out.push_back(Word(std::u16string(kExactTextMarker)));
  out.push_back(Space());
  out.insert(out.end(), def.begin() + static_cast<std::ptrdiff_t>(type), def.end());
  out.push_back(Space());
  out.push_back(Word(nr::Format(u"CHECK (nr_dec_check(%s, %d, %d)) COLLATE nr_decimal", QuoteName(def[name].text),
                                ExactPrecision(*parsed), ExactScale(*parsed))));
  return out;
}

// A column of a type the server compares or limits in its own way gets the store's collation
// for it in place of the one written (the server's collation names mean nothing to the store)
// and the check of its type's limits.
Tokens AddValueForms(const Tokens& def) {
  const DeclaredType declared = DeclaredTypeOf(def);
  if (!declared.parsed || !IsKnownMsType(def[declared.type].text)) return def;
  const std::u16string collation = ColumnCollation(*declared.parsed);
  const std::u16string check = FitCheck(QuoteName(def[declared.name].text), *declared.parsed);
  Tokens out;
  int depth = 0;
  for (std::size_t k = 0; k < def.size(); ++k) {
    if (def[k].Is(u"(")) ++depth;
    if (def[k].Is(u")")) --depth;
    if (depth == 0 && def[k].Is(u"COLLATE") && !collation.empty()) {
      k = NextSig(def, k + 1);  // the collation's name goes with it
      continue;
    }
    out.push_back(def[k]);
  }
  if (!collation.empty()) {
    out.push_back(Space());
    out.push_back(Word(u"COLLATE " + collation));
  }
  if (!check.empty()) {
    out.push_back(Space());
    out.push_back(Word(check));
  }
  return out;
}

// Moves IDENTITY(seed, step) of one column definition behind its type, where SQLite
// keeps it as part of the declared type, and drops NOT NULL: the store fills the
// column after the insert.
Tokens RewriteIdentity(const Tokens& def);

// Refuses a column type beyond the server's limits (lengths, precision, identity types).
void CheckColumnType(const Tokens& def) {
  std::size_t name = NextSig(def, 0);
  std::size_t type = NextSig(def, name + 1);
  if (type >= def.size() || def[type].kind != MsToken::Kind::Word) return;
  if (!IsKnownMsType(def[type].text)) {
    for (auto word : {u"AS", u"NOT", u"NULL", u"CONSTRAINT", u"PRIMARY", u"UNIQUE", u"CHECK", u"DEFAULT", u"REFERENCES",
                      u"IDENTITY", u"COLLATE", u"FOREIGN", u"INDEX", u"PERIOD"})
      if (def[type].Is(word) || def[name].Is(word)) return;
    throw MsStoreError(nr::Format(u"Column, parameter, or variable: cannot find data type %s.", def[type].text), 2715);
  }
  std::u16string declared = def[type].text;
  std::size_t after = NextSig(def, type + 1);
  if (IsAt(def, after, u"(")) {
    for (std::size_t k = after; k < GroupEnd(def, after); ++k) declared += def[k].text;
    after = GroupEnd(def, after);
  }
  std::size_t next = NextSig(def, after);
  if (next < def.size() && def[next].kind == MsToken::Kind::Word && nr::ToLower(def[next].text).rfind(u"identity", 0) == 0)
    declared += u" " + def[next].text;
  auto parsed = ParseMsType(declared);
  if (!parsed) return;
  std::u16string error = CheckMsType(*parsed);
  if (!error.empty()) throw MsStoreError(error, 2716);
}

// The type of a column definition as the server reads it: quoted or bracketed type names
// ("int", [nvarchar]) and the standard synonyms (dec, integer, character varying, double
// precision, national character ...) become the base type's own word.
Tokens NormalizeTypeName(const Tokens& def) {
  std::size_t name = NextSig(def, 0);
  std::size_t type = NextSig(def, name + 1);
  if (name >= def.size() || type >= def.size() || !def[name].IsName() || !def[type].IsName()) return def;
  for (auto word : {u"CONSTRAINT", u"PRIMARY", u"UNIQUE", u"FOREIGN", u"CHECK", u"INDEX", u"PERIOD"})
    if (def[name].kind == MsToken::Kind::Word && def[name].Is(word)) return def;
  // Up to three words make one type name.
  static const struct {
    std::u16string_view words[3];  // unused words empty
    std::u16string_view type;
  } kSynonyms[] = {
      {{u"national", u"character", u"varying"}, u"nvarchar"},
      {{u"national", u"char", u"varying"}, u"nvarchar"},
      {{u"national", u"character"}, u"nchar"},
      {{u"national", u"char"}, u"nchar"},
      {{u"national", u"text"}, u"ntext"},
      {{u"nchar", u"varying"}, u"nvarchar"},
      {{u"character", u"varying"}, u"varchar"},
      {{u"char", u"varying"}, u"varchar"},
      {{u"binary", u"varying"}, u"varbinary"},
      {{u"double", u"precision"}, u"float"},
      {{u"character"}, u"char"},
      {{u"integer"}, u"int"},
      {{u"dec"}, u"decimal"},
  };
  std::size_t end = type + 1;
  std::u16string replacement;
  for (const auto& synonym : kSynonyms) {
    std::size_t at = type;
    bool match = true;
    for (auto word : synonym.words) {
      if (word.empty()) break;
      if (at >= def.size() || !def[at].IsName() || !nr::EqualsNoCase(def[at].text, word)) {
        match = false;
        break;
      }
      at = NextSig(def, at + 1);
    }
    if (match) {
      replacement = synonym.type;
      end = at;
      while (end > type && def[end - 1].IsBlank()) --end;
      break;
    }
  }
  if (replacement.empty()) {
    if (!IsKnownMsType(def[type].text)) return def;
    replacement = nr::ToLower(def[type].text);
  }
  Tokens out(def.begin(), def.begin() + static_cast<std::ptrdiff_t>(type));
  out.push_back(Word(replacement));
  out.insert(out.end(), def.begin() + static_cast<std::ptrdiff_t>(end), def.end());
  return out;
}

// SQLite hands the name of "CONSTRAINT name DEFAULT ..." on to the next unnamed check of the
// column, whose failures would then carry the default's name. Such a check gets a name of
// its own, formed as the server forms the names of unnamed checks.
Tokens NameChecksAfterNamedDefault(const Tokens& def) {
  std::size_t column = NextSig(def, 0);
  if (column >= def.size() || !def[column].IsName()) return def;
  Tokens out;
  bool namedDefault = false;
  int depth = 0;
  for (std::size_t k = 0; k < def.size(); ++k) {
    const MsToken& t = def[k];
    if (t.Is(u"(")) ++depth;
    if (t.Is(u")")) --depth;
    if (depth == 0 && t.Is(u"DEFAULT")) {
      std::size_t prev = out.size();
      while (prev > 0 && out[prev - 1].IsBlank()) --prev;
      std::size_t before = prev > 0 ? prev - 1 : 0;
      while (before > 0 && out[before - 1].IsBlank()) --before;
      namedDefault = namedDefault || (prev >= 2 && before > 0 && out[before - 1].Is(u"CONSTRAINT"));
    }
    if (depth == 0 && t.Is(u"CHECK") && namedDefault) {
      std::size_t prev = out.size();
      while (prev > 0 && out[prev - 1].IsBlank()) --prev;
      std::size_t before = prev > 0 ? prev - 1 : 0;
      while (before > 0 && out[before - 1].IsBlank()) --before;
      const bool named = prev >= 2 && before > 0 && out[before - 1].Is(u"CONSTRAINT");
      if (!named) {
        out.push_back(Word(u"CONSTRAINT"));
        out.push_back(Space());
        out.push_back({MsToken::Kind::Ident, u"CK__" + def[column].text});
        out.push_back(Space());
      }
    }
    out.push_back(t);
  }
  return out;
}

// DEFAULT getdate(): SQLite takes a function call as a default only in parentheses.
Tokens GroupDefaultCalls(const Tokens& def) {
  Tokens out;
  int depth = 0;
  for (std::size_t k = 0; k < def.size(); ++k) {
    if (def[k].Is(u"(")) ++depth;
    if (def[k].Is(u")")) --depth;
    out.push_back(def[k]);
    if (depth != 0 || !def[k].Is(u"DEFAULT") || def[k].kind != MsToken::Kind::Word) continue;
    const std::size_t name = NextSig(def, k + 1);
    const std::size_t open = NextSig(def, name + 1);
    if (name >= def.size() || def[name].kind != MsToken::Kind::Word || !IsAt(def, open, u"(")) continue;
    const std::size_t end = GroupEnd(def, open);
    out.push_back({MsToken::Kind::Symbol, u"("});
    out.insert(out.end(), def.begin() + static_cast<std::ptrdiff_t>(k + 1), def.begin() + static_cast<std::ptrdiff_t>(end));
    out.push_back({MsToken::Kind::Symbol, u")"});
    k = end - 1;
  }
  return out;
}

Tokens RewriteColumnDef(const Tokens& input) {
  Tokens def = NameChecksAfterNamedDefault(GroupDefaultCalls(NormalizeTypeName(input)));
  Tokens out = RewriteIdentity(def);
  CheckColumnType(out);
  return AddValueForms(MarkExact(out));
}

Tokens RewriteIdentity(const Tokens& def) {
  std::size_t idPos = def.size();
  for (std::size_t k = 0; k < def.size(); ++k)
    if (def[k].Is(u"IDENTITY")) idPos = k;
  if (idPos == def.size()) return def;
  std::u16string args = u"(1,1)";
  std::size_t idEnd = idPos + 1;
  std::size_t open = NextSig(def, idPos + 1);
  if (IsAt(def, open, u"(")) {
    idEnd = GroupEnd(def, open);
    args.clear();
    for (std::size_t k = open; k < idEnd; ++k)
      if (!def[k].IsBlank()) args += def[k].text;
  }
  Tokens rest;
  for (std::size_t k = 0; k < def.size(); ++k) {
    if (k >= idPos && k < idEnd) continue;
    if (def[k].Is(u"NOT")) {
      std::size_t n = NextSig(def, k + 1);
      if (IsAt(def, n, u"NULL")) {
        k = n;
        continue;
      }
    }
    rest.push_back(def[k]);
  }
  // Column name, then the type word and its optional argument group.
  std::size_t name = NextSig(rest, 0);
  std::size_t type = NextSig(rest, name + 1);
  std::size_t after = type + 1;
  std::size_t group = NextSig(rest, after);
  if (IsAt(rest, group, u"(")) after = GroupEnd(rest, group);
  Tokens out(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(std::min(after, rest.size())));
  out.push_back(Space());
  out.push_back(Word(u"identity" + args));
  out.insert(out.end(), rest.begin() + static_cast<std::ptrdiff_t>(std::min(after, rest.size())), rest.end());
  return out;
}

// Rewrites every column definition of the group that opens at t[open].
Tokens RewriteDefinitions(const Tokens& t, std::size_t open) {
  std::size_t close = GroupEnd(t, open);
  Tokens out(t.begin(), t.begin() + static_cast<std::ptrdiff_t>(open + 1));
  Tokens def;
  int depth = 0;
  for (std::size_t k = open + 1; k + 1 < close; ++k) {
    if (t[k].Is(u"(")) ++depth;
    if (t[k].Is(u")")) --depth;
    if (depth == 0 && t[k].Is(u",")) {
      auto r = RewriteColumnDef(def);
      out.insert(out.end(), r.begin(), r.end());
      out.push_back(t[k]);
      def.clear();
      continue;
    }
    def.push_back(t[k]);
  }
  auto r = RewriteColumnDef(def);
  out.insert(out.end(), r.begin(), r.end());
  out.insert(out.end(), t.begin() + static_cast<std::ptrdiff_t>(std::min(close - 1, t.size())), t.end());
  return out;
}

// A "-" just written is a sign when no value stands before it: it is taken out of the tokens
// and returned, so that a long literal keeps its sign inside the exact text.
std::u16string TakeUnaryMinus(Tokens& t) {
  std::size_t minus = t.size();
  while (minus > 0 && t[minus - 1].IsBlank()) --minus;
  if (minus == 0 || !t[minus - 1].Is(u"-")) return {};
  std::size_t before = minus - 1;
  while (before > 0 && t[before - 1].IsBlank()) --before;
  if (before > 0) {
    const MsToken& p = t[before - 1];
    static const std::u16string_view kLeading[] = {u"SELECT", u"WHERE", u"THEN", u"ELSE", u"WHEN", u"AND", u"OR",
                                                   u"NOT", u"RETURN", u"BETWEEN", u"DEFAULT", u"VALUES", u"IN"};
    bool keyword = false;
    for (auto k : kLeading) keyword = keyword || (p.kind == MsToken::Kind::Word && p.Is(k));
    const bool value = p.kind == MsToken::Kind::Number || p.kind == MsToken::Kind::String ||
                       p.kind == MsToken::Kind::Ident || (p.kind == MsToken::Kind::Word && !keyword) || p.Is(u")");
    if (value) return {};
  }
  t.erase(t.begin() + static_cast<std::ptrdiff_t>(minus - 1), t.end());
  return u"-";
}

// The value of a binary literal X'..' of up to eight bytes read as the server converts it to
// an integer: up to four bytes an int, more a bigint, the first byte the highest.
std::optional<std::int64_t> BinaryAsNumber(std::u16string_view literal) {
  const std::u16string_view digits = literal.substr(2, literal.size() - 3);
  if (digits.size() > 16) return std::nullopt;
  std::uint64_t value = 0;
  for (char16_t c : digits) {
    const int digit = c <= u'9' ? c - u'0' : (c | 0x20) - u'a' + 10;
    value = value << 4 | static_cast<std::uint64_t>(digit);
  }
  if (digits.size() <= 8) return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
  return static_cast<std::int64_t>(value);
}

bool IsLegacySystemView(const MsToken& t) {
  if (!t.IsName()) return false;
  for (auto name : {u"sysobjects", u"sysindexes", u"systypes", u"sysdatabases"})
    if (nr::EqualsNoCase(t.text, name)) return true;
  return false;
}

// The declared type of a conversion, its tokens [from, to): SQLite's CAST text for it, or
// the exact form for the types the store keeps as exact decimals.
struct Conversion {
  std::u16string type;  // as written, for CAST
  std::optional<int> exactScale;
  bool single = false;  // real: single precision
};
Conversion ConversionType(const Tokens& t, std::size_t from, std::size_t to) {
  Conversion c;
  for (std::size_t k = from; k < to; ++k)
    if (!t[k].IsBlank()) c.type += t[k].kind == MsToken::Kind::Ident ? t[k].text : t[k].text;
  std::u16string declared = c.type;
  nr::ReplaceAll(declared, u"(-1)", u"(max)");
  if (auto parsed = ParseMsType(declared); parsed && IsExactNumber(*parsed)) c.exactScale = ExactScale(*parsed);
  else if (parsed && IsSingleFloat(*parsed)) c.single = true;
  return c;
}

Tokens ConversionTokens(const Conversion& c, Tokens expression) {
  Tokens out;
  if (c.exactScale) {
    out.push_back(Word(u"nr_dec_text("));
    out.insert(out.end(), expression.begin(), expression.end());
    out.push_back(Word(nr::Format(u", %d)", *c.exactScale)));
    return out;
  }
  if (c.single) {
    out.push_back(Word(u"nr_real("));
    out.insert(out.end(), expression.begin(), expression.end());
    out.push_back(Word(u")"));
    return out;
  }
  out.push_back(Word(u"CAST("));
  out.insert(out.end(), expression.begin(), expression.end());
  out.push_back(Word(u" AS " + c.type + u")"));
  return out;
}

// CONVERT(type, expression [, style]) and CAST(expression AS type) as the store runs them.
Tokens RewriteConversions(const Tokens& in) {
  Tokens out;
  for (std::size_t i = 0; i < in.size(); ++i) {
    const bool convert = in[i].Is(u"CONVERT") || in[i].Is(u"TRY_CONVERT");
    const bool cast = in[i].Is(u"CAST") || in[i].Is(u"TRY_CAST");
    std::size_t open = NextSig(in, i + 1);
    if (!(convert || cast) || !IsAt(in, open, u"(")) {
      out.push_back(in[i]);
      continue;
    }
    const std::size_t close = GroupEnd(in, open);  // past ")"
    // Top-level commas (CONVERT) or the top-level AS (CAST) inside the group.
    std::vector<std::size_t> marks;
    int depth = 0;
    for (std::size_t k = open + 1; k + 1 < close; ++k) {
      if (in[k].Is(u"(")) ++depth;
      if (in[k].Is(u")")) --depth;
      if (depth == 0 && (convert ? in[k].Is(u",") : in[k].Is(u"AS"))) marks.push_back(k);
    }
    if (marks.empty() || close > in.size() || !in[close - 1].Is(u")")) {
      out.push_back(in[i]);
      continue;
    }
    Tokens expression;
    Conversion c;
    if (convert) {
      c = ConversionType(in, open + 1, marks[0]);
      const std::size_t end = marks.size() > 1 ? marks[1] : close - 1;
      expression = RewriteConversions(Tokens(in.begin() + static_cast<std::ptrdiff_t>(marks[0] + 1),
                                             in.begin() + static_cast<std::ptrdiff_t>(end)));
    } else {
      c = ConversionType(in, marks.back() + 1, close - 1);
      expression = RewriteConversions(Tokens(in.begin() + static_cast<std::ptrdiff_t>(open + 1),
                                             in.begin() + static_cast<std::ptrdiff_t>(marks.back())));
    }
    auto converted = ConversionTokens(c, expression);
    out.insert(out.end(), converted.begin(), converted.end());
    i = close - 1;
  }
  return out;
}

// Index past the primary expression (literal, name, function call, group, CASE ... END) that
// begins at t[i]; `i` itself when none begins there.
std::size_t PrimaryEnd(const Tokens& t, std::size_t i) {
  if (i >= t.size()) return i;
  const MsToken& first = t[i];
  if (first.kind == MsToken::Kind::String || first.kind == MsToken::Kind::Number) return i + 1;
  if (first.Is(u"(")) return GroupEnd(t, i);
  if (first.kind == MsToken::Kind::Word && first.Is(u"CASE")) {
    int depth = 0;
    for (std::size_t k = i; k < t.size(); ++k) {
      if (t[k].kind == MsToken::Kind::Word && t[k].Is(u"CASE")) ++depth;
      if (t[k].kind == MsToken::Kind::Word && t[k].Is(u"END") && --depth == 0) return k + 1;
    }
    return i;
  }
  if (!first.IsName() || first.kind == MsToken::Kind::Word) {
    // A word may begin a function call or a name; keywords of the statement never do.
    static const std::u16string_view kKeywords[] = {u"SELECT", u"FROM", u"WHERE", u"AND", u"OR", u"NOT", u"AS", u"ON",
                                                     u"THEN", u"ELSE", u"WHEN", u"END", u"BY", u"SET", u"VALUES",
                                                     u"IS", u"IN", u"LIKE", u"BETWEEN", u"NULL", u"DISTINCT", u"TOP"};
    if (!first.IsName()) return i;
    for (auto k : kKeywords)
      if (first.Is(k)) return i;
  }
  std::size_t end = i + 1;
  for (;;) {
    const std::size_t next = NextSig(t, end);
    if (IsAt(t, next, u".") && NextSig(t, next + 1) < t.size() && t[NextSig(t, next + 1)].IsName()) {
      end = NextSig(t, next + 1) + 1;
      continue;
    }
    if (IsAt(t, next, u"(")) return GroupEnd(t, next);
    return end;
  }
}

bool IsArithmetic(const MsToken& t) {
  return t.kind == MsToken::Kind::Symbol && (t.Is(u"+") || t.Is(u"-") || t.Is(u"*") || t.Is(u"/") || t.Is(u"%"));
}

// What an operand of '+' gives, as far as the statement shows it.
struct OperandKind {
  enum class Of { Unknown, Text, Number } of = Of::Unknown;
  std::u16string type;  // a number's type, which a text operand is converted to
};

OperandKind KindOfType(const MsType& type) {
  static const std::u16string_view kTexts[] = {u"char", u"varchar", u"nchar", u"nvarchar", u"text", u"ntext", u"sysname"};
  for (auto t : kTexts)
    if (type.name == t) return {OperandKind::Of::Text, {}};
  if (ValueClassOf(type) == MsValueClass::Number || ValueClassOf(type) == MsValueClass::Boolean)
    return {OperandKind::Of::Number, type.name};
  return {};
}

OperandKind KindOf(const Tokens& operand, const MsColumnTypes* columns) {
  const Tokens t = Significant(operand);
  if (t.empty()) return {};
  if (t.size() == 1 && t[0].kind == MsToken::Kind::String) return {OperandKind::Of::Text, {}};
  if (t.size() == 1 && t[0].kind == MsToken::Kind::Number) {
    if (t[0].text.rfind(u"X'", 0) == 0) return {};
    const bool exact = t[0].text.find(u'.') != std::u16string::npos;
    const bool real = t[0].text.find_first_of(u"eE") != std::u16string::npos;
    return {OperandKind::Of::Number, real ? u"float" : exact ? u"numeric" : u"int"};
  }
  if (t[0].Is(u"(") && GroupEnd(t, 0) == t.size()) {
    int depth = 0;
    for (const auto& tok : t) {
      if (tok.Is(u"(")) ++depth;
      if (tok.Is(u")")) --depth;
      if (depth == 1 && tok.Is(u"||")) return {OperandKind::Of::Text, {}};
    }
    return KindOf(Tokens(t.begin() + 1, t.end() - 1), columns);
  }
  if (t[0].IsName() && t.size() > 2 && t[1].Is(u"(") && GroupEnd(t, 1) == t.size()) {
    // A function call: the kind of what it returns.
    const std::u16string name = nr::ToLower(t[0].text);
    const Tokens args(t.begin() + 2, t.end() - 1);
    std::size_t split = 0;
    for (int depth = 0; split < args.size(); ++split) {
      if (args[split].Is(u"(")) ++depth;
      if (args[split].Is(u")")) --depth;
      if (depth == 0 && (args[split].Is(u",") || (name.find(u"cast") != std::u16string::npos && args[split].Is(u"AS")))) break;
    }
    const Tokens first(args.begin(), args.begin() + static_cast<std::ptrdiff_t>(split));
    if (name == u"cast" || name == u"try_cast" || name == u"convert" || name == u"try_convert") {
      const bool convert = name.find(u"convert") != std::u16string::npos;
      Tokens typeTokens = convert ? first : Tokens(args.begin() + static_cast<std::ptrdiff_t>(std::min(split + 1, args.size())), args.end());
      std::u16string declared;
      for (const auto& tok : typeTokens) declared += tok.text;
      nr::ReplaceAll(declared, u"(-1)", u"(max)");
      auto type = ParseMsType(declared);
      return type ? KindOfType(*type) : OperandKind{};
    }
    if (name == u"ifnull" || name == u"isnull" || name == u"coalesce") return KindOf(first, columns);
    for (auto f : {u"upper", u"lower", u"ltrim", u"rtrim", u"trim", u"substring", u"left", u"right", u"replace", u"concat",
                   u"str", u"char", u"nchar", u"space", u"replicate", u"format", u"stuff", u"reverse", u"quotename", u"db_name"})
      if (name == f) return {OperandKind::Of::Text, {}};
    for (auto f : {u"len", u"datalength", u"charindex", u"patindex", u"count", u"year", u"month", u"day", u"datepart"})
      if (name == f) return {OperandKind::Of::Number, u"int"};
    return {};
  }
  if (columns && t.back().IsName()) {
    for (std::size_t k = 1; k < t.size(); k += 2)
      if (!t[k].Is(u".")) return {};
    auto found = columns->find(nr::ToLower(t.back().text));
    if (found != columns->end()) return KindOfType(found->second);
  }
  return {};
}

Tokens Grouped(const Tokens& t) {
  Tokens out = {{MsToken::Kind::Symbol, u"("}};
  out.insert(out.end(), t.begin(), t.end());
  out.push_back({MsToken::Kind::Symbol, u")"});
  return out;
}

// A text operand of '+' with a number: converted to the number's type, failing as the server fails.
Tokens AsNumber(const Tokens& t, std::u16string_view type) {
  Tokens out = {Word(u"nr_number(")};
  out.insert(out.end(), t.begin(), t.end());
  out.push_back({MsToken::Kind::Symbol, u","});
  out.push_back({MsToken::Kind::String, std::u16string(type)});
  out.push_back({MsToken::Kind::Symbol, u")"});
  return out;
}

// '+' as the server reads it, by the kinds of its operands, left to right: two texts join
// (SQLite's '||', NULL when one side is NULL), a text and a number add, the text converted
// to the number's type. Operands of unknown kind leave '+' to SQLite.
Tokens RewriteConcatenation(const Tokens& in, const MsColumnTypes* columns) {
  Tokens out;
  const MsToken* previous = nullptr;  // the last significant token passed
  for (std::size_t i = 0; i < in.size();) {
    if (in[i].IsBlank() || (previous && IsArithmetic(*previous))) {
      if (!in[i].IsBlank()) previous = &in[i];
      out.push_back(in[i++]);
      continue;
    }
    // The chain of operands joined by '+' that begins here.
    std::vector<std::pair<std::size_t, std::size_t>> operands;
    std::size_t at = i;
    for (;;) {
      const std::size_t end = PrimaryEnd(in, at);
      if (end == at) break;
      operands.emplace_back(at, end);
      const std::size_t op = NextSig(in, end);
      if (!IsAt(in, op, u"+") || in[op].kind != MsToken::Kind::Symbol) break;
      at = NextSig(in, op + 1);
    }
    const std::size_t after = operands.empty() ? i : NextSig(in, operands.back().second);
    if (operands.size() < 2 || (after < in.size() && IsArithmetic(in[after]))) {
      previous = &in[i];
      out.push_back(in[i++]);
      continue;
    }
    using Of = OperandKind::Of;
    // The sum grows in place: a long chain costs time in proportion to its length, and a
    // chain of joined texts is grouped once, not once more for every operand.
    Tokens sum;
    OperandKind kind;
    bool joinedTexts = false;  // sum is "(a)||(b)...", which takes a further "||(c)" as it stands
    for (std::size_t k = 0; k < operands.size(); ++k) {
      const auto [from, to] = operands[k];
      Tokens operand = RewriteConcatenation(
          Tokens(in.begin() + static_cast<std::ptrdiff_t>(from), in.begin() + static_cast<std::ptrdiff_t>(to)), columns);
      const OperandKind next = KindOf(operand, columns);
      if (k == 0) {
        sum = std::move(operand);
        kind = next;
        continue;
      }
      const bool text = kind.of == Of::Text || next.of == Of::Text;
      const bool number = kind.of == Of::Number || next.of == Of::Number;
      if (text && !number) {
        if (!joinedTexts) sum = Grouped(sum);
        sum.push_back({MsToken::Kind::Symbol, u"||"});
        for (auto& tok : Grouped(operand)) sum.push_back(std::move(tok));
        kind = {Of::Text, {}};
        joinedTexts = true;
        continue;
      }
      const std::u16string type = kind.of == Of::Number ? kind.type : next.type;
      if (kind.of == Of::Text) sum = AsNumber(sum, type);
      // The '+' as written, with its blanks.
      sum.insert(sum.end(), in.begin() + static_cast<std::ptrdiff_t>(operands[k - 1].second),
                 in.begin() + static_cast<std::ptrdiff_t>(from));
      if (next.of == Of::Text) operand = AsNumber(operand, type);
      for (auto& tok : operand) sum.push_back(std::move(tok));
      if (number) kind = {Of::Number, type};
      else kind = {};
      joinedTexts = false;
    }
    // The whole chain, also when '+' stays SQLite's: a chain inside it would read differently alone.
    out.insert(out.end(), sum.begin(), sum.end());
    i = operands.back().second;
    previous = &in[i - 1];
  }
  return out;
}

// Token-level rewrites that hold anywhere in a statement.
Tokens RewriteCommon(const Tokens& in, const MsColumnTypes* columns = nullptr) {
  Tokens t;
  for (std::size_t i = 0; i < in.size(); ++i) {
    const MsToken& tok = in[i];
    if (tok.Is(u"max") && !t.empty()) {
      std::size_t prev = t.size();
      while (prev > 0 && t[prev - 1].IsBlank()) --prev;
      std::size_t next = NextSig(in, i + 1);
      if (prev > 0 && t[prev - 1].Is(u"(") && IsAt(in, next, u")")) {
        t.push_back({MsToken::Kind::Number, u"-1"});
        continue;
      }
    }
    if (tok.kind == MsToken::Kind::Number) {  // SQLite reads long literals as 15-digit reals
      std::size_t digits = 0;
      for (char16_t c : tok.text) digits += c >= u'0' && c <= u'9';
      bool exponent = tok.text.find_first_of(u"eExX") != std::u16string::npos;
      if (digits > 15 && !exponent) {
        t.push_back({MsToken::Kind::String, TakeUnaryMinus(t) + tok.text});
        continue;
      }
    }
    if (tok.kind == MsToken::Kind::Number && tok.text.rfind(u"X'", 0) == 0) {
      // "sysstat & 0xf": a binary operand of a bitwise operator is the number its bytes hold.
      std::size_t prev = t.size();
      while (prev > 0 && t[prev - 1].IsBlank()) --prev;
      const std::size_t next = NextSig(in, i + 1);
      auto bitwise = [](const MsToken& op) {
        return op.kind == MsToken::Kind::Symbol && (op.Is(u"&") || op.Is(u"|") || op.Is(u"^"));
      };
      if ((prev > 0 && bitwise(t[prev - 1])) || (next < in.size() && bitwise(in[next]))) {
        if (auto number = BinaryAsNumber(tok.text)) {
          t.push_back({MsToken::Kind::Number, nr::ToText(*number)});
          continue;
        }
      }
    }
    if (IsLegacySystemView(tok)) {
      // db.dbo.sysobjects, dbo.sysobjects, db..sysobjects: the older system views belong to no schema here.
      auto lastSig = [&]() -> MsToken* {
        for (auto it = t.rbegin(); it != t.rend(); ++it)
          if (!it->IsBlank()) return &*it;
        return nullptr;
      };
      while (MsToken* dot = lastSig()) {
        if (!dot->Is(u".")) break;
        while (!t.back().Is(u".")) t.pop_back();
        t.pop_back();
        MsToken* qualifier = lastSig();
        if (qualifier && qualifier->IsName()) {
          while (!t.back().IsName()) t.pop_back();
          t.pop_back();
        }
      }
    }
    if (tok.Is(u"ISNULL") && IsAt(in, NextSig(in, i + 1), u"(")) {  // SQLite reads ISNULL as "IS NULL"
      t.push_back(Word(u"ifnull"));
      continue;
    }
    if (tok.Is(u"CLUSTERED") || tok.Is(u"NONCLUSTERED")) {
      t.push_back({MsToken::Kind::Comment, tok.Is(u"CLUSTERED") ? u"/*nr:clustered*/" : u"/*nr:nonclustered*/"});
      continue;
    }
    if (tok.Is(u"ON") || tok.Is(u"TEXTIMAGE_ON")) {
      std::size_t next = NextSig(in, i + 1);
      if (next < in.size() && in[next].IsName() && nr::EqualsNoCase(in[next].text, u"PRIMARY") &&
          !IsAt(in, NextSig(in, next + 1), u"KEY")) {
        i = next;
        continue;
      }
    }
    if (tok.Is(u"REFERENCES")) {  // SQLite takes only the table's own name here
      std::size_t k = i + 1;
      auto parts = ReadName(in, k);
      if (parts.size() > 1) {
        t.push_back(tok);
        t.push_back(Space());
        t.push_back({MsToken::Kind::Ident, parts.back()});
        i = k - 1;
        continue;
      }
    }
    if (tok.Is(u"WITH")) {
      std::size_t next = NextSig(in, i + 1);
      if (IsAt(in, next, u"(")) {  // index options and table hints
        i = GroupEnd(in, next) - 1;
        continue;
      }
    }
    t.push_back(tok);
  }
  return RewriteConversions(RewriteConcatenation(t, columns));
}

// SELECT TOP n ... becomes SELECT ... LIMIT n.
Tokens RewriteTop(const Tokens& t) {
  std::size_t first = NextSig(t, 0);
  if (!IsAt(t, first, u"SELECT")) return t;
  std::size_t i = NextSig(t, first + 1);
  if (IsAt(t, i, u"DISTINCT")) i = NextSig(t, i + 1);
  if (!IsAt(t, i, u"TOP")) return t;
  std::size_t n = NextSig(t, i + 1);
  std::u16string count;
  std::size_t end = n + 1;
  if (IsAt(t, n, u"(")) {
    end = GroupEnd(t, n);
    for (std::size_t k = n; k < end; ++k) count += t[k].text;
  } else if (n < t.size()) {
    count = t[n].text;
  }
  Tokens out(t.begin(), t.begin() + static_cast<std::ptrdiff_t>(i));
  out.insert(out.end(), t.begin() + static_cast<std::ptrdiff_t>(std::min(end, t.size())), t.end());
  out.push_back(Space());
  out.push_back(Word(u"LIMIT " + count));
  return out;
}
}  // namespace

std::vector<MsToken> RewriteTokens(const std::vector<MsToken>& tokens) { return RewriteCommon(tokens); }
std::vector<MsToken> RewriteColumnDefinition(const std::vector<MsToken>& tokens) {
  return RewriteColumnDef(RewriteCommon(tokens));
}

std::vector<MsToken> WithoutTrailingComma(const std::vector<MsToken>& t) {
  const std::size_t create = NextSig(t, 0), table = NextSig(t, create + 1);
  if (!IsAt(t, create, u"CREATE") || !IsAt(t, table, u"TABLE")) return t;
  std::size_t k = table + 1;
  ReadName(t, k);
  const std::size_t open = NextSig(t, k);
  if (!IsAt(t, open, u"(")) return t;
  const std::size_t close = GroupEnd(t, open);
  if (close > t.size() || !t[close - 1].Is(u")")) return t;
  std::size_t last = close - 1;
  while (last > open && t[last - 1].IsBlank()) --last;
  if (last <= open + 1 || !t[last - 1].Is(u",")) return t;
  // Only one comma: "(a int,,)" and "(,)" stay as written, for the server refuses them.
  std::size_t before = last - 1;
  while (before > open && t[before - 1].IsBlank()) --before;
  if (before <= open + 1 || t[before - 1].Is(u",")) return t;
  Tokens out(t);
  out.erase(out.begin() + static_cast<std::ptrdiff_t>(last - 1));
  return out;
}

std::vector<std::u16string> SplitQualifiedName(std::u16string_view name) {
  auto tokens = Tokenize(name);
  std::size_t i = 0;
  return ReadName(tokens, i);
}

MsStatement TranslateStatement(const std::vector<MsToken>& input, std::u16string_view defaultSchema,
                               const MsColumnTypes* columns) {
  MsStatement st;
  Tokens t = RewriteCommon(input, columns);
  std::size_t i = NextSig(t, 0);
  auto nameAt = [&](std::size_t from) {
    std::size_t k = from;
    auto parts = ReadName(t, k);
    return parts.empty() ? std::u16string() : parts.back();
  };
  if (IsAt(t, i, u"USE")) {
    st.kind = MsStatement::Kind::Use;
    st.names.push_back(nameAt(i + 1));
    return st;
  }
  // The store's own file and connection statements are no T-SQL: through them a script
  // could open or write files outside the server folder, or detach the database.
  for (auto word : {u"ATTACH", u"DETACH", u"PRAGMA", u"VACUUM"})
    if (IsAt(t, i, word)) throw MsStoreError(nr::Format(u"Incorrect syntax near '%s'.", t[i].text), 102);
  // Messages, and requests the store has nothing to do for (it writes every change through).
  const bool statistics = IsAt(t, i, u"UPDATE") && IsAt(t, NextSig(t, i + 1), u"STATISTICS");
  if (IsAt(t, i, u"SET") || IsAt(t, i, u"PRINT") || IsAt(t, i, u"CHECKPOINT") || statistics) {
    st.kind = MsStatement::Kind::Ignore;
    return st;
  }
  if (IsAt(t, i, u"RAISERROR")) {
    // RAISERROR (message, severity, state): up to severity 10 a message, from 11 on an error.
    std::u16string message;
    std::optional<std::int64_t> severity;
    int argument = 0;
    for (std::size_t k = i + 1; k < t.size(); ++k) {
      if (t[k].Is(u",")) ++argument;
      else if (argument == 0 && t[k].kind == MsToken::Kind::String) message = t[k].text;
      else if (argument == 0 && t[k].kind == MsToken::Kind::Number) message = t[k].text;
      else if (argument == 1 && t[k].kind == MsToken::Kind::Number) severity = nr::ParseInt(t[k].text);
    }
    if (!severity) throw MsStoreError(u"Incorrect syntax near 'RAISERROR'.", 102);
    if (*severity >= 11) throw MsStoreError(message, 50000);
    st.kind = MsStatement::Kind::Ignore;
    return st;
  }
  if (IsAt(t, i, u"BEGIN") || IsAt(t, i, u"COMMIT") || IsAt(t, i, u"ROLLBACK")) {
    std::size_t n = NextSig(t, i + 1);
    st.sql = t[i].text + (IsAt(t, n, u"TRAN") || IsAt(t, n, u"TRANSACTION") ? u" TRANSACTION" : u"");
    return st;
  }
  if (IsAt(t, i, u"EXEC") || IsAt(t, i, u"EXECUTE")) {
    std::size_t n = NextSig(t, i + 1);
    if (n < t.size() && nr::EqualsNoCase(nameAt(n), u"sp_rename")) {
      st.kind = MsStatement::Kind::Rename;
      for (const auto& tok : t)
        if (tok.kind == MsToken::Kind::String) st.names.push_back(tok.text);
      return st;
    }
  }
  if (IsAt(t, i, u"TRUNCATE")) {
    std::size_t n = NextSig(t, i + 1);
    if (IsAt(t, n, u"TABLE")) {
      st.kind = MsStatement::Kind::Truncate;
      std::size_t k = n + 1;
      st.names = ReadName(t, k);
      return st;
    }
  }
  if (IsAt(t, i, u"CREATE") || IsAt(t, i, u"DROP")) {
    bool create = IsAt(t, i, u"CREATE");
    std::size_t n = NextSig(t, i + 1);
    if (IsAt(t, n, u"DATABASE")) {
      st.kind = create ? MsStatement::Kind::CreateDatabase : MsStatement::Kind::DropDatabase;
      const std::size_t ifAt = NextSig(t, n + 1), existsAt = NextSig(t, ifAt + 1);
      const bool ifExists = !create && IsAt(t, ifAt, u"IF") && t[ifAt].kind == MsToken::Kind::Word &&
                            IsAt(t, existsAt, u"EXISTS");
      st.names.push_back(nameAt(ifExists ? existsAt + 1 : n + 1));
      if (ifExists) st.names.push_back(u"IF EXISTS");
      return st;
    }
    if (create && IsAt(t, n, u"SCHEMA")) {
      st.kind = MsStatement::Kind::CreateSchema;
      st.names.push_back(nameAt(n + 1));
      return st;
    }
    if (create && (IsAt(t, n, u"TABLE") || IsAt(t, n, u"VIEW"))) {
      bool table = IsAt(t, n, u"TABLE");
      std::size_t k = n + 1;
      std::size_t nameStart = NextSig(t, k);
      auto parts = ReadName(t, k);
      if (parts.empty()) throw MsStoreError(nr::Format(u"Incorrect syntax near '%s'.", t[n].text), 102);
      if (parts.size() == 1) parts.insert(parts.begin(), std::u16string(defaultSchema));
      Tokens out(t.begin(), t.begin() + static_cast<std::ptrdiff_t>(nameStart));
      auto nt = NameTokens(parts);
      out.insert(out.end(), nt.begin(), nt.end());
      std::size_t restStart = out.size();
      out.insert(out.end(), t.begin() + static_cast<std::ptrdiff_t>(k), t.end());
      if (table) {
        std::size_t open = NextSig(out, restStart);
        if (IsAt(out, open, u"(")) out = RewriteDefinitions(out, open);
      } else {
        // A view may only name objects of its own schema, so its own qualifier goes.
        Tokens body(out.begin() + static_cast<std::ptrdiff_t>(restStart), out.end());
        Tokens cleaned;
        for (std::size_t b = 0; b < body.size(); ++b) {
          std::size_t dot = NextSig(body, b + 1);
          if (body[b].IsName() && nr::EqualsNoCase(body[b].text, parts[0]) && IsAt(body, dot, u".")) {
            b = dot;
            continue;
          }
          cleaned.push_back(body[b]);
        }
        out.resize(restStart);
        out.insert(out.end(), cleaned.begin(), cleaned.end());
      }
      st.sql = WriteTokens(RewriteTop(out));
      return st;
    }
    if (!create && IsAt(t, n, u"INDEX")) {
      // DROP INDEX [IF EXISTS] name ON [schema.]table, or the older DROP INDEX [schema.]table.name.
      std::size_t k = NextSig(t, n + 1);
      bool ifExists = false;
      if (IsAt(t, k, u"IF") && IsAt(t, NextSig(t, k + 1), u"EXISTS")) {
        ifExists = true;
        k = NextSig(t, k + 1) + 1;
      }
      auto parts = ReadName(t, k);
      std::vector<std::u16string> table;
      std::size_t on = NextSig(t, k);
      if (IsAt(t, on, u"ON")) {
        k = on + 1;
        table = ReadName(t, k);
      } else if (parts.size() >= 2) {
        table.assign(parts.begin(), parts.end() - 1);
        parts.erase(parts.begin(), parts.end() - 1);
      }
      if (parts.empty() || table.empty() || NextSig(t, k) < t.size())
        throw MsStoreError(u"Incorrect syntax near 'INDEX': name the index with its table (DROP INDEX name ON table).", 102);
      std::u16string schema = table.size() > 1 ? table[table.size() - 2] : std::u16string(defaultSchema);
      auto nt = NameTokens({schema, StoredIndexName(parts.back(), table.back())});
      Tokens out = {Word(ifExists ? u"DROP INDEX IF EXISTS" : u"DROP INDEX"), Space()};
      out.insert(out.end(), nt.begin(), nt.end());
      st.sql = WriteTokens(out);
      return st;
    }
    if (create) {
      // CREATE [UNIQUE] INDEX name ON [schema].[table] (...): SQLite wants the schema on the index.
      std::size_t k = n;
      bool unique = false;
      while (k < t.size() && (t[k].IsBlank() || t[k].Is(u"UNIQUE"))) {
        unique = unique || t[k].Is(u"UNIQUE");
        ++k;
      }
      if (IsAt(t, k, u"INDEX")) {
        std::size_t p = k + 1;
        auto index = ReadName(t, p);
        std::size_t on = NextSig(t, p);
        if (IsAt(t, on, u"ON") && !index.empty()) {
          std::size_t q = on + 1;
          auto table = ReadName(t, q);
          std::u16string schema = table.size() > 1 ? table[table.size() - 2] : std::u16string(defaultSchema);
          Tokens out(t.begin(), t.begin() + static_cast<std::ptrdiff_t>(k + 1));
          out.push_back(Space());
          auto nt = NameTokens({schema, StoredIndexName(index.back(), table.empty() ? u"" : table.back())});
          out.insert(out.end(), nt.begin(), nt.end());
          out.push_back(Space());
          out.push_back(Word(u"ON"));
          out.push_back(Space());
          out.push_back({MsToken::Kind::Ident, table.empty() ? u"" : table.back()});
          out.insert(out.end(), t.begin() + static_cast<std::ptrdiff_t>(q), t.end());
          st.sql = WriteTokens(out);
          return st;
        }
      }
    }
  }
  if (IsAt(t, i, u"ALTER")) {
    std::size_t n = NextSig(t, i + 1);
    if (IsAt(t, n, u"TABLE")) {
      std::size_t k = n + 1;
      ReadName(t, k);
      std::size_t add = NextSig(t, k);
      std::size_t col = NextSig(t, add + 1);
      if (IsAt(t, add, u"ADD") && !IsAt(t, col, u"CONSTRAINT") && !IsAt(t, col, u"PRIMARY") &&
          !IsAt(t, col, u"FOREIGN") && !IsAt(t, col, u"UNIQUE")) {
        Tokens head(t.begin(), t.begin() + static_cast<std::ptrdiff_t>(add + 1));
        Tokens def(t.begin() + static_cast<std::ptrdiff_t>(add + 1), t.end());
        auto r = RewriteColumnDef(def);
        head.insert(head.end(), r.begin(), r.end());
        t = head;
      }
    }
  }
  st.sql = WriteTokens(RewriteTop(t));
  return st;
}

}  // namespace nr::mssql
