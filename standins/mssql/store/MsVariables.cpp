/*
 * Keeps the variables of a batch and runs the statements that set them. CheckDeclared goes through
 * the units without running anything; Run then takes DECLARE, SET @v and SELECT @v = … and answers
 * false for other statements, whose variables Substitute can replace by literals. Expressions are
 * not computed here: they go to the session as a SELECT with the current values written in. Each
 * result passes through Assign and VariableValue, so variables_ holds values already converted to
 * their declared types.
 */
#include "standins/mssql/store/MsVariables.h"

#include <cmath>
#include <cstdio>
#include <set>

#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "standins/mssql/store/MsAssign.h"
#include "standins/mssql/store/MsDecimal.h"
#include "standins/mssql/store/MsSession.h"
#include "standins/mssql/store/MsValueForm.h"

namespace nr::mssql {

namespace {
using Tokens = std::vector<MsToken>;

// "@id" is a variable; a lone "@" and server values such as "@@ROWCOUNT" are not, and stay in the
// statement.
bool IsVariable(const MsToken& t) {
  return t.kind == MsToken::Kind::Word && t.text.size() > 1 && t.text[0] == u'@' && t.text[1] != u'@';
}

// Variable names ignore case, so @Id and @ID are one. Each lookup in variables_ has to go through
// this key.
std::u16string Key(std::u16string_view name) { return nr::ToLower(name); }

[[noreturn]] void NotDeclared(std::u16string_view name) {
  throw MsStoreError(nr::Format(u"Must declare the scalar variable \"%s\".", name), 137);
}

[[noreturn]] void SyntaxNear(std::u16string_view text) {
  throw MsStoreError(nr::Format(u"Incorrect syntax near '%s'.", text), 102);
}

// Significant tokens [from, to) with blanks between them, so that they write back as read.
Tokens Spaced(const Tokens& sig, std::size_t from, std::size_t to) {
  Tokens out;
  for (std::size_t k = from; k < to && k < sig.size(); ++k) {
    if (!out.empty()) out.push_back({MsToken::Kind::Space, u" "});
    out.push_back(sig[k]);
  }
  return out;
}

// Index of the top-level ',' at or after `from`, or the end.
std::size_t ItemEnd(const Tokens& sig, std::size_t from) {
  // Commas inside parentheses do not end an item: in "f(1, 2), @b" the comma after the ")" is
  // found.
  int depth = 0;
  for (std::size_t k = from; k < sig.size(); ++k) {
    if (sig[k].Is(u"(")) ++depth;
    if (sig[k].Is(u")")) --depth;
    if (depth == 0 && sig[k].Is(u",")) return k;
  }
  return sig.size();
}

bool DefinesCode(const Tokens& sig) {
  if (sig.size() < 2 || !(sig[0].Is(u"CREATE") || sig[0].Is(u"ALTER"))) return false;
  // Four tokens are enough to reach PROCEDURE in CREATE OR ALTER PROCEDURE.
  for (std::size_t k = 1; k < sig.size() && k < 4; ++k)
    for (auto kind : {u"PROCEDURE", u"PROC", u"FUNCTION", u"TRIGGER"})
      if (sig[k].Is(kind)) return true;
  return false;
}

std::string RealText(double v) {
  char buffer[40];
  // With 17 significant digits a double reads back to exactly the same value; 0.1 is written
  // 0.10000000000000001.
  std::snprintf(buffer, sizeof buffer, "%.17g", v);
  return buffer;
}

// The value's text as a conversion from text reads it.
std::u16string TextOf(const MsValue& v) {
  if (v.kind == MsValue::Kind::Real) return nr::FromUtf8(RealText(v.real));
  return v.AsText();
}

[[noreturn]] void NotConvertible(const MsValue& v, std::u16string_view type) {
  throw MsStoreError(nr::Format(u"Conversion failed when converting the varchar value '%s' to data type %s.", TextOf(v), type),
                     245);
}

// Brings a value to an integer type: a real loses its fraction (2.9 gives 2, -2.9 gives -2) and a
// text must read as an integer. A text that does not read fails with 245, a number outside the
// range with 220 or 8115.
MsValue IntegerValue(const MsValue& v, const MsType& type) {
  std::optional<std::int64_t> n;
  if (v.kind == MsValue::Kind::Int) n = v.integer;
  else if (v.kind == MsValue::Kind::Real) {
    // The bound lies just below 2^63, beyond which the cast would be undefined. A larger real
    // leaves n empty and is reported as an overflow below.
    if (std::fabs(v.real) < 9.2e18) n = static_cast<std::int64_t>(std::trunc(v.real));
  } else if (v.kind == MsValue::Kind::Text) {
    n = nr::ParseInt(v.text);
    if (!n) NotConvertible(v, type.name);
  }
  // The full 64-bit range stays in force for bigint, which has no line of its own.
  std::int64_t low = INT64_MIN, high = INT64_MAX;
  if (type.name == u"tinyint") low = 0, high = 255;
  if (type.name == u"smallint") low = -32768, high = 32767;
  if (type.name == u"int") low = INT32_MIN, high = INT32_MAX;
  if (!n || *n < low || *n > high) {
    // The server reports the two small types with another number and names the value: 300 for a
    // tinyint gives 220 with "value = 300".
    if (type.name == u"tinyint" || type.name == u"smallint")
      throw MsStoreError(nr::Format(u"Arithmetic overflow error for data type %s, value = %s.", type.name, TextOf(v)), 220);
    throw MsStoreError(nr::Format(u"Arithmetic overflow error converting expression to data type %s.", type.name), 8115);
  }
  return MsValue::Int(*n);
}

// Any number other than 0 becomes 1. A text may also say true or false in either case; these are
// tried before it is read as an integer.
MsValue BitValue(const MsValue& v) {
  if (v.kind == MsValue::Kind::Int) return MsValue::Int(v.integer != 0);
  if (v.kind == MsValue::Kind::Real) return MsValue::Int(v.real != 0);
  const std::u16string text = nr::Trim(v.AsText());
  if (nr::EqualsNoCase(text, u"true")) return MsValue::Int(1);
  if (nr::EqualsNoCase(text, u"false")) return MsValue::Int(0);
  if (auto n = nr::ParseInt(text)) return MsValue::Int(*n != 0);
  NotConvertible(v, u"bit");
}

// The result stays decimal text instead of a double, so a decimal(38,10) keeps its digits. The
// text is brought to the type's scale first and its size checked after, because the check works on
// the canonical form.
MsValue ExactValue(const MsValue& v, const MsType& type) {
  const std::string text = nr::ToUtf8(nr::Trim(TextOf(v)));
  auto canonical = CanonicalDecimal(text, ExactScale(type));
  if (!canonical) throw MsStoreError(u"Error converting data type varchar to numeric.", 8114);
  if (!FitsDecimal(*canonical, ExactPrecision(type), ExactScale(type)))
    throw MsStoreError(nr::Format(u"Arithmetic overflow error converting %s to data type numeric.",
                                  v.kind == MsValue::Kind::Text ? u"varchar" : u"numeric"),
                       8115);
  return MsValue::Text(nr::FromUtf8(*canonical));
}

// Integers are widened and reals taken over as they are. A text has to give a finite number,
// otherwise error 8114 is thrown.
MsValue RealValue(const MsValue& v) {
  double d = 0;
  if (v.kind == MsValue::Kind::Int) d = static_cast<double>(v.integer);
  else if (v.kind == MsValue::Kind::Real) d = v.real;
  else if (auto parsed = nr::ParseDouble(v.AsText()); parsed && std::isfinite(*parsed)) d = *parsed;
  else throw MsStoreError(u"Error converting data type varchar to float.", 8114);
  return MsValue::Real(d);
}

MsValue TextValue(const MsValue& v, const MsType& type) {
  std::u16string text = v.kind == MsValue::Kind::Blob ? std::u16string() : v.AsText();
  // A text longer than the variable is cut to its length without an error.
  if (type.length > 0 && text.size() > static_cast<std::size_t>(type.length)) text.resize(static_cast<std::size_t>(type.length));
  // Comes after the cut, so the text is at most as long as the type by now: 'ab' in a char(5) gets
  // three blanks. With max the length is -1, and the text is neither cut nor padded.
  if (const int padded = PaddedLength(type)) text = PadText(std::move(text), padded);
  return MsValue::Text(std::move(text));
}

MsValue BinaryValue(const MsValue& v, const MsType& type) {
  std::vector<std::uint8_t> bytes = v.blob;
  if (v.kind != MsValue::Kind::Blob) {
    if (v.kind != MsValue::Kind::Int) throw MsStoreError(u"Implicit conversion from data type varchar to varbinary is not allowed.", 257);
    // An integer becomes eight bytes, the highest first: 258 is 00 00 00 00 00 00 01 02.
    for (int shift = 56; shift >= 0; shift -= 8) bytes.push_back(static_cast<std::uint8_t>(v.integer >> shift));
  }
  if (type.length > 0 && bytes.size() > static_cast<std::size_t>(type.length)) bytes.resize(static_cast<std::size_t>(type.length));
  // Zero bytes fill a short binary(n) on the right; a varbinary keeps the length it has.
  if (type.name == u"binary" && type.length > 0) bytes.resize(static_cast<std::size_t>(type.length), 0);
  return MsValue::Blob(std::move(bytes));
}

// The value written into a statement: a literal of the variable's type.
Tokens Literal(const MsValue& v, const MsType& type) {
  if (v.IsNull()) return {{MsToken::Kind::Word, u"NULL"}};
  if (v.kind == MsValue::Kind::Blob) {
    // X'…' is how SQLite writes a blob: bytes 0A FF become X'0AFF'.
    std::u16string hex = u"X'";
    for (auto b : v.blob) hex += u"0123456789ABCDEF"[b >> 4], hex += u"0123456789ABCDEF"[b & 15];
    return {{MsToken::Kind::Number, hex + u"'"}};
  }
  const MsValueClass kind = ValueClassOf(type);
  if ((kind == MsValueClass::Number || kind == MsValueClass::Boolean) && v.kind != MsValue::Kind::Text) {
    const std::u16string text = TextOf(v);
    if (text.empty() || text[0] != u'-') return {{MsToken::Kind::Number, text}};
    // In parentheses: after a '-' of the statement the sign would start a comment.
    return {{MsToken::Kind::Symbol, u"("}, {MsToken::Kind::Number, text}, {MsToken::Kind::Symbol, u")"}};
  }
  if (kind == MsValueClass::Number) {  // exact numbers, kept as decimal text
    // The text is written bare, without quotes, so it must be a number; ExactValue has made sure
    // of that before it was stored. A negative one gets parentheses for the same reason as above.
    if (v.text.empty() || v.text[0] != u'-') return {{MsToken::Kind::Number, v.text}};
    return {{MsToken::Kind::Symbol, u"("}, {MsToken::Kind::Number, v.text}, {MsToken::Kind::Symbol, u")"}};
  }
  return {{MsToken::Kind::String, v.AsText()}};
}
}  // namespace

// Converts a value to the variable's declared type or throws the server's error. The named types
// are tried before the value classes, because ValueClassOf would count a uniqueidentifier as plain
// text.
MsValue VariableValue(const MsValue& value, const MsType& type, std::u16string_view dateFormat) {
  // NULL is valid for any type and skips the conversions, which expect a value.
  if (value.IsNull()) return value;
  const std::u16string& name = type.name;
  if (name == u"tinyint" || name == u"smallint" || name == u"int" || name == u"bigint") return IntegerValue(value, type);
  if (name == u"bit") return BitValue(value);
  if (IsExactNumber(type)) return ExactValue(value, type);
  if (name == u"float" || name == u"real") return RealValue(value);
  if (IsDateTimeTypeName(name)) {
    // Date types accept text alone. The date format decides how StoredDateText reads it, so the
    // same text can mean different days.
    if (value.kind != MsValue::Kind::Text)
      throw MsStoreError(nr::Format(u"Explicit conversion from data type %s to %s is not allowed.",
                                    value.kind == MsValue::Kind::Blob ? u"varbinary" : u"int", name),
                         529);
    return MsValue::Text(StoredDateText(value.text, name, dateFormat));
  }
  if (name == u"uniqueidentifier") {
    auto guid = CanonicalGuid(value.AsText());
    if (!guid) throw MsStoreError(u"Conversion failed when converting from a character string to uniqueidentifier.", 8169);
    return MsValue::Text(*guid);
  }
  if (ValueClassOf(type) == MsValueClass::Binary) return BinaryValue(value, type);
  if (ValueClassOf(type) == MsValueClass::Text) return TextValue(value, type);
  return value;
}

// Goes through the batch in the order it is written and throws 137 for a variable used before its
// DECLARE and 134 for one declared twice. The set starts empty on each call and variables_ is not
// consulted, so variables from earlier batches do not count.
void MsVariables::CheckDeclared(const std::vector<MsUnit>& units) {
  std::set<std::u16string> declared;
  for (const auto& unit : units) {
    const Tokens sig = Significant(unit);
    // A procedure, function or trigger has parameters and variables of its own, which this batch
    // does not declare.
    if (sig.empty() || DefinesCode(sig)) continue;
    const bool declare = sig[0].Is(u"DECLARE");
    // True where a DECLARE item begins: a variable there is being declared, elsewhere it is being
    // used. In DECLARE @a int = 1, @b int = @a the first @a and @b are declared and the last @a is
    // a use.
    bool itemStart = declare;
    int depth = 0;
    for (std::size_t k = declare ? 1 : 0; k < sig.size(); ++k) {
      const MsToken& t = sig[k];
      if (t.Is(u"(")) ++depth;
      if (t.Is(u")")) --depth;
      // The depth keeps the comma of decimal(10,2) from starting a new item.
      if (declare && depth == 0 && t.Is(u",")) {
        itemStart = true;
        continue;
      }
      if (IsVariable(t)) {
        if (itemStart && !declared.insert(Key(t.text)).second)
          throw MsStoreError(nr::Format(u"The variable name '%s' has already been declared. Variable names must be unique "
                                        u"within a query batch or stored procedure.",
                                        t.text),
                             134);
        if (!itemStart && !declared.count(Key(t.text))) NotDeclared(t.text);
      }
      itemStart = false;
    }
  }
}

// Returns a copy of the unit with each variable replaced by a literal of its current value. One
// token may become three, as -5 is written "(", "-5", ")". A name inside a string is left alone,
// since it is not a word token.
MsUnit MsVariables::Substitute(const MsUnit& unit) const {
  bool any = false;
  for (const auto& t : unit) any = any || IsVariable(t);
  if (!any) return unit;
  MsUnit out;
  for (const auto& t : unit) {
    if (!IsVariable(t)) {
      out.push_back(t);
      continue;
    }
    auto found = variables_.find(Key(t.text));
    if (found == variables_.end()) NotDeclared(t.text);
    for (auto& literal : Literal(found->second.value, found->second.type)) out.push_back(std::move(literal));
  }
  return out;
}

// Returns true when the statement was carried out here, and false when the caller still has to run
// it.
bool MsVariables::Run(MsSession& session, const MsUnit& unit) {
  const Tokens sig = Significant(unit);
  if (sig.empty()) return false;
  if (sig[0].Is(u"DECLARE")) {
    Declare(session, sig);
    return true;
  }
  if (sig[0].Is(u"SET") && sig.size() > 1 && IsVariable(sig[1])) {
    // SET @v = expression, or SET @v op= expression.
    std::size_t k = 2;
    std::u16string op;
    // For SET @n += 2 the operator and the "=" are separate tokens; op takes the "+" and k moves
    // on to the "=".
    if (k + 1 < sig.size() && !sig[k].Is(u"=") && sig[k + 1].Is(u"=")) op = sig[k++].text;
    if (k >= sig.size() || !sig[k].Is(u"=") || k + 1 >= sig.size()) SyntaxNear(sig.back().text);
    Tokens expression = Spaced(sig, k + 1, sig.size());
    if (!op.empty()) {
      // SET @n *= 2 + 3 becomes @n *(2 + 3). Without the parentheses the product would be taken
      // before the sum.
      Tokens combined = {sig[1], {MsToken::Kind::Space, u" "}, {MsToken::Kind::Symbol, op}, {MsToken::Kind::Symbol, u"("}};
      combined.insert(combined.end(), expression.begin(), expression.end());
      combined.push_back({MsToken::Kind::Symbol, u")"});
      expression = std::move(combined);
    }
    // The value is computed before it is stored, so a failing expression leaves the old value in
    // place.
    Assign(session, sig[1].text, Evaluate(session, expression));
    return true;
  }
  if (sig[0].Is(u"SELECT")) {
    std::size_t k = 1;
    if (k < sig.size() && sig[k].Is(u"DISTINCT")) ++k;
    // Steps over TOP 5 as two tokens and TOP (5) as four to reach the first item.
    if (k < sig.size() && sig[k].Is(u"TOP")) k += k + 1 < sig.size() && sig[k + 1].Is(u"(") ? 4 : 2;
    // The first item decides: if it assigns, RunSelect takes the statement and refuses any later
    // item that does not.
    if (k + 1 < sig.size() && IsVariable(sig[k]) && sig[k + 1].Is(u"=")) {
      RunSelect(session, unit);
      return true;
    }
  }
  return false;
}

// Handles the items from left to right and finishes each before the next, so in DECLARE @a int =
// 1, @b int = @a the second one sees 1.
void MsVariables::Declare(MsSession& session, const Tokens& sig) {
  std::size_t k = 1;
  while (k < sig.size()) {
    if (!IsVariable(sig[k])) SyntaxNear(sig[k].text);
    const std::u16string name = sig[k++].text;
    if (k < sig.size() && sig[k].Is(u"AS")) ++k;
    if (k >= sig.size()) SyntaxNear(name);
    if (sig[k].Is(u"TABLE") || sig[k].Is(u"CURSOR"))
      throw MsStoreError(nr::Format(u"DECLARE %s %s is not supported by this server: only scalar variables are kept.", name,
                                    nr::ToUpper(sig[k].text)),
                         50045);
    std::u16string declared = sig[k++].text;
    if (k < sig.size() && sig[k].Is(u"(")) {
      // Joins the tokens up to the closing parenthesis without blanks: "decimal", "(", "10", ",",
      // "2", ")" give decimal(10,2). ItemEnd bounds the loop when the parenthesis is not closed.
      const std::size_t end = ItemEnd(sig, k);
      while (k < end && !sig[k - 1].Is(u")")) declared += sig[k++].text;
    }
    auto type = ParseMsType(declared);
    if (!type || !IsKnownMsType(type->name))
      throw MsStoreError(nr::Format(u"Column, parameter, or variable #1: Cannot find data type %s.", declared), 2715);
    // ParseMsType gives sysname no length, and TextValue would then not cut its text; as
    // nvarchar(128) it is held to 128 characters.
    if (type->name == u"sysname") *type = *ParseMsType(u"nvarchar(128)");
    if (const std::u16string error = CheckMsType(*type); !error.empty()) throw MsStoreError(error, 2716);
    // Stored as NULL before the initial value is computed, because Assign looks the variable up. A
    // DECLARE without a value leaves it NULL.
    variables_[Key(name)] = {*type, MsValue::Null()};
    if (k < sig.size() && sig[k].Is(u"=")) {
      // Ends at a comma outside parentheses, so an initial value such as COALESCE(1, 2) stays in
      // one piece.
      const std::size_t end = ItemEnd(sig, k + 1);
      if (end == k + 1) SyntaxNear(u"=");
      Assign(session, name, Evaluate(session, Spaced(sig, k + 1, end)));
      k = end;
    }
    if (k < sig.size()) {
      if (!sig[k].Is(u",")) SyntaxNear(sig[k].text);
      ++k;
    }
  }
}

void MsVariables::Assign(MsSession& session, std::u16string_view name, const MsValue& value) {
  auto found = variables_.find(Key(name));
  if (found == variables_.end()) NotDeclared(name);
  // VariableValue may throw, and it does so before the assignment, so a value that cannot be
  // converted leaves the old one.
  found->second.value = VariableValue(value, found->second.type, session.DateFormat());
}

// Writes the variables in as literals and asks the session for SELECT expression. The first column
// of the first row is the value, and a result without rows counts as NULL.
MsValue MsVariables::Evaluate(MsSession& session, const Tokens& expression) const {
  Tokens select = {{MsToken::Kind::Word, u"SELECT"}, {MsToken::Kind::Space, u" "}};
  const Tokens substituted = Substitute(expression);
  select.insert(select.end(), substituted.begin(), substituted.end());
  MsResult r = session.Query(select);
  if (r.rows.empty() || r.rows[0].empty()) return MsValue::Null();
  return r.rows[0][0];
}

void MsVariables::RunSelect(MsSession& session, const MsUnit& unit) {
  // The query without its targets; each row's values go to them, the last row's stay.
  Tokens query;
  // Kept in the order of the query's columns: SELECT @a = x, @b = y FROM t runs as SELECT x, y
  // FROM t with targets @a and @b.
  std::vector<std::u16string> targets;
  std::size_t i = 0;
  while (i < unit.size() && unit[i].IsBlank()) query.push_back(unit[i++]);
  // Run has seen that the first significant token is SELECT, so skipping the blanks leads to it.
  query.push_back(unit[i++]);  // SELECT
  bool itemStart = true;
  int depth = 0;
  auto nextSig = [&](std::size_t k) {
    while (k < unit.size() && unit[k].IsBlank()) ++k;
    return k;
  };
  for (; i < unit.size(); ++i) {
    const MsToken& t = unit[i];
    if (t.IsBlank()) {
      query.push_back(t);
      continue;
    }
    // From the first clause word outside parentheses the rest is copied whole, so a comparison
    // such as WHERE @a = 1 is not taken for an assignment. A FROM inside a subquery has a depth
    // above 0 and does not stop the loop.
    if (depth == 0 && t.kind == MsToken::Kind::Word &&
        (t.Is(u"FROM") || t.Is(u"WHERE") || t.Is(u"GROUP") || t.Is(u"ORDER") || t.Is(u"HAVING") || t.Is(u"UNION"))) {
      query.insert(query.end(), unit.begin() + static_cast<std::ptrdiff_t>(i), unit.end());
      break;
    }
    // DISTINCT and TOP stand before the first item, so itemStart stays true after them and the
    // next token must still be a variable.
    if (itemStart && (t.Is(u"DISTINCT") || t.Is(u"TOP"))) {
      query.push_back(t);
      if (t.Is(u"TOP")) {
        const std::size_t n = nextSig(i + 1);
        std::size_t end = n + 1;
        if (n < unit.size() && unit[n].Is(u"(")) {
          int d = 0;
          // Looks for the parenthesis that closes the one after TOP, so a count with inner
          // parentheses is copied whole; end lies one past it.
          for (end = n; end < unit.size(); ++end) {
            if (unit[end].Is(u"(")) ++d;
            if (unit[end].Is(u")") && --d == 0) {
              ++end;
              break;
            }
          }
        }
        query.insert(query.end(), unit.begin() + static_cast<std::ptrdiff_t>(i + 1),
                     unit.begin() + static_cast<std::ptrdiff_t>(std::min(end, unit.size())));
        // One less than the end of the count, because the loop adds one before it goes on.
        i = std::min(end, unit.size()) - 1;
      }
      continue;
    }
    if (itemStart) {
      const std::size_t equals = nextSig(i + 1);
      // Each item must have the form @v = …; one that returns data instead stops the statement
      // before any query has run.
      if (!IsVariable(t) || equals >= unit.size() || !unit[equals].Is(u"="))
        throw MsStoreError(u"A SELECT statement that assigns a value to a variable must not be combined with data-retrieval "
                           u"operations.",
                           141);
      targets.push_back(t.text);
      // The loop goes on after the "=", so neither the variable nor the "=" gets into the query.
      i = equals;
      itemStart = false;
      continue;
    }
    if (t.Is(u"(")) ++depth;
    if (t.Is(u")")) --depth;
    // This comma is also copied to the query, where it parts the columns. Commas inside a function
    // call have a depth above 0 and start no item.
    if (depth == 0 && t.Is(u",")) itemStart = true;
    query.push_back(t);
  }
  // Targets are no longer in the query, so Substitute would not notice an undeclared one. Checking
  // here stops the statement before the query runs.
  for (const auto& target : targets)
    if (!variables_.count(Key(target))) NotDeclared(target);
  MsResult r = session.Query(Substitute(query));
  // Without rows the variables keep their values, unlike SET with an empty result, which stores
  // NULL.
  if (r.rows.empty()) return;
  const auto& last = r.rows.back();
  // The targets are set from left to right. When a conversion fails, those before it already have
  // their new values.
  for (std::size_t k = 0; k < targets.size() && k < last.size(); ++k) Assign(session, targets[k], last[k]);
}

}  // namespace nr::mssql
