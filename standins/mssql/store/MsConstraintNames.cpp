/*
 * Finds the constraints a CREATE TABLE or ALTER TABLE ... ADD statement leaves unnamed and writes
 * a generated name before each. NameUnnamedConstraints reads the statement's head and the table
 * name, NameItems cuts the rest at top-level commas, and NameItem decides what each piece needs.
 * They only collect token positions; the new tokens go in during one final pass, so the positions
 * stay valid while the statement is scanned.
 */
#include "standins/mssql/store/MsConstraintNames.h"

#include <random>

#include "platform/text/Format.h"

namespace nr::mssql {

namespace {
using Tokens = std::vector<MsToken>;

// Each thread has its own generator, seeded once on first use from two draws of the random device,
// so calls need no lock.
std::uint64_t RandomNumber() {
  thread_local std::mt19937_64 generator{[] {
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
  }()};
  return generator();
}

// Fills from the last digit backwards, padding with zeros on the left and dropping bits that do
// not fit: with 8 digits only the low 32 bits of the value remain.
std::u16string Hex(std::uint64_t value, int digits) {
  std::u16string out(static_cast<std::size_t>(digits), u'0');
  for (int k = digits - 1; k >= 0; --k, value >>= 4) out[static_cast<std::size_t>(k)] = u"0123456789ABCDEF"[value & 15];
  return out;
}

bool IsWord(const MsToken& t, std::u16string_view word) { return t.kind == MsToken::Kind::Word && t.Is(word); }

// The first name inside the group opening at or after t[i].
std::u16string FirstListedName(const Tokens& t, std::size_t i, std::size_t end) {
  for (std::size_t k = i; k < end; ++k)
    if (t[k].Is(u"(")) {
      const std::size_t n = NextSig(t, k + 1);
      return n < end && t[n].IsName() ? t[n].text : std::u16string();
    }
  return {};
}

// `at` is an index into the original tokens. Insertions must be collected in ascending order,
// because the final pass looks at just the next one.
struct Insertion {
  std::size_t at;
  std::u16string name;
};

// The unnamed constraints of one table item t[from, to).
void NameItem(const Tokens& t, std::size_t from, std::size_t to, std::u16string_view table, std::vector<Insertion>& out) {
  const std::size_t first = NextSig(t, from);
  if (first >= to) return;
  const MsToken& head = t[first];
  // An item that starts with CONSTRAINT already has its name, and INDEX and PERIOD items are not
  // constraints to be named.
  if (IsWord(head, u"CONSTRAINT") || IsWord(head, u"INDEX") || IsWord(head, u"PERIOD")) return;
  if (IsWord(head, u"PRIMARY") || IsWord(head, u"UNIQUE")) {
    out.push_back({first, MadeConstraintName(IsWord(head, u"PRIMARY") ? u"PK" : u"UQ", table, u"")});
    return;
  }
  if (IsWord(head, u"FOREIGN")) {
    // Only the first column of the key goes into the name, so FOREIGN KEY (CustomerID, Region)
    // contributes "Custo".
    out.push_back({first, MadeConstraintName(u"FK", table, FirstListedName(t, first, to))});
    return;
  }
  if (IsWord(head, u"CHECK")) {
    out.push_back({first, MadeConstraintName(u"CK", table, u"")});
    return;
  }
  if (IsWord(head, u"DEFAULT")) {  // ALTER TABLE ... ADD DEFAULT value FOR column
    std::u16string column;
    for (std::size_t k = first; k < to; ++k)
      if (IsWord(t[k], u"FOR")) {
        const std::size_t n = NextSig(t, k + 1);
        if (n < to) column = t[n].text;
      }
    out.push_back({first, MadeConstraintName(u"DF", table, column)});
    return;
  }
  if (!head.IsName()) return;
  // A column: its own constraints stand at its top level after the type.
  const std::u16string column = head.text;
  const MsToken* before = nullptr;  // the two significant tokens before the current one
  const MsToken* last = nullptr;
  for (std::size_t k = NextSig(t, first + 1); k < to; k = NextSig(t, k + 1)) {
    if (t[k].Is(u"(")) {
      // Jumps to the closing parenthesis, so that words inside a type's arguments, a CHECK
      // condition or a default expression are not taken for constraints of the column.
      k = GroupEnd(t, k) - 1;
      before = last;
      last = &t[k];
      continue;
    }
    // In CONSTRAINT name PRIMARY KEY the word CONSTRAINT stands two significant tokens before
    // PRIMARY, which is why two tokens are remembered.
    const bool named = before && IsWord(*before, u"CONSTRAINT");
    const char16_t* prefix = nullptr;
    // The two exceptions avoid false matches: REFERENCES directly after KEY belongs to a FOREIGN
    // KEY already counted, and DEFAULT after SET is a referential action such as ON DELETE SET
    // DEFAULT.
    if (IsWord(t[k], u"PRIMARY")) prefix = u"PK";
    else if (IsWord(t[k], u"UNIQUE")) prefix = u"UQ";
    else if (IsWord(t[k], u"FOREIGN")) prefix = u"FK";
    else if (IsWord(t[k], u"REFERENCES") && !(last && IsWord(*last, u"KEY"))) prefix = u"FK";
    else if (IsWord(t[k], u"CHECK")) prefix = u"CK";
    else if (IsWord(t[k], u"DEFAULT") && !(last && IsWord(*last, u"SET"))) prefix = u"DF";
    if (prefix && !named)
      out.push_back({k, MadeConstraintName(prefix, table, std::u16string_view(prefix) == u"PK" ||
                                                                std::u16string_view(prefix) == u"UQ"
                                                            ? u""
                                                            : std::u16string_view(column))});
    before = last;
    last = &t[k];
  }
}

// Splits t[from, to) at its top-level commas and names each item's constraints.
void NameItems(const Tokens& t, std::size_t from, std::size_t to, std::u16string_view table, std::vector<Insertion>& out) {
  std::size_t start = from;
  int depth = 0;
  // The loop includes k == to so that the last item, which has no comma after it, is handled too;
  // that test comes first, so t[to] is never read.
  for (std::size_t k = from; k <= to; ++k) {
    if (k == to || (depth == 0 && t[k].Is(u","))) {
      NameItem(t, start, k, table, out);
      start = k + 1;
      continue;
    }
    if (t[k].Is(u"(")) ++depth;
    if (t[k].Is(u")")) --depth;
  }
}
}  // namespace

// For example, a default on OrderLines.Quantity gives DF__OrderLine__Quant__ and 8 hex digits.
// Keys leave out the column and get 16 digits instead.
std::u16string MadeConstraintName(std::u16string_view prefix, std::u16string_view table, std::u16string_view column) {
  const std::uint64_t number = RandomNumber();
  if (prefix == u"PK" || prefix == u"UQ")
    return std::u16string(prefix) + u"__" + std::u16string(table.substr(0, 8)) + u"__" + Hex(number, 16);
  std::u16string name = std::u16string(prefix) + u"__" + std::u16string(table.substr(0, 9)) + u"__";
  if (!column.empty()) name += std::u16string(column.substr(0, 5)) + u"__";
  return name + Hex(number, 8);
}

Tokens NameUnnamedConstraints(const Tokens& t) {
  std::size_t k = NextSig(t, 0);
  const bool create = k < t.size() && IsWord(t[k], u"CREATE");
  if (!(create || (k < t.size() && IsWord(t[k], u"ALTER")))) return t;
  k = NextSig(t, k + 1);
  if (k >= t.size() || !IsWord(t[k], u"TABLE")) return t;
  // The table's name, possibly qualified.
  std::u16string table;
  k = NextSig(t, k + 1);
  // Each dot moves on to the next part, so [dbo].[Orders] ends with "Orders" as the table.
  // Afterwards k stands on the first significant token behind the name.
  while (k < t.size() && t[k].IsName()) {
    table = t[k].text;
    const std::size_t dot = NextSig(t, k + 1);
    if (dot < t.size() && t[dot].Is(u".")) {
      k = NextSig(t, dot + 1);
      continue;
    }
    k = dot;
    break;
  }
  if (table.empty() || k >= t.size()) return t;
  std::vector<Insertion> insertions;
  if (create) {
    if (!t[k].Is(u"(")) return t;
    const std::size_t close = GroupEnd(t, k);
    // GroupEnd gives the index after the closing parenthesis; one less keeps that parenthesis out
    // of the last item.
    NameItems(t, k + 1, close - 1, table, insertions);
  } else {
    if (!IsWord(t[k], u"ADD")) return t;
    NameItems(t, k + 1, t.size(), table, insertions);
  }
  if (insertions.empty()) return t;
  Tokens out;
  std::size_t next = 0;
  // Copies the statement unchanged apart from the insertions, so its original spacing and comments
  // survive.
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (next < insertions.size() && insertions[next].at == i) {
      out.push_back({MsToken::Kind::Word, u"CONSTRAINT"});
      out.push_back({MsToken::Kind::Space, u" "});
      out.push_back({MsToken::Kind::Ident, insertions[next].name});
      out.push_back({MsToken::Kind::Space, u" "});
      ++next;
    }
    out.push_back(t[i]);
  }
  return out;
}

}  // namespace nr::mssql
