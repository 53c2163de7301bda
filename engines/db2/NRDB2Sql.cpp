/*
 * Builds quoted SQL names and literals by doubling the quote character inside the text, and reads
 * a literal back by undoing that.
 */
#include "engines/db2/NRDB2Sql.h"

namespace nrdb2 {
namespace {

std::u16string Doubled(std::u16string_view text, char16_t quote) {
  std::u16string out;
  out.reserve(text.size() + 2);
  for (char16_t c : text) {
    out.push_back(c);
    if (c == quote) out.push_back(c);
  }
  return out;
}

}  // namespace

std::u16string QuoteName(std::u16string_view name) { return u"\"" + Doubled(name, u'"') + u"\""; }

std::u16string QuoteLiteral(std::u16string_view text) { return u"'" + Doubled(text, u'\'') + u"'"; }

std::u16string DoubleApostrophes(std::u16string_view text) { return Doubled(text, u'\''); }

std::u16string UnquoteLiteral(std::u16string_view text) {
  if (text.size() < 2 || text.front() != u'\'' || text.back() != u'\'') return std::u16string(text);
  std::u16string out;
  for (std::size_t i = 1; i + 1 < text.size(); ++i) {
    // The bound i + 2 keeps the closing apostrophe from serving as the second of a pair: in 'a''
    // the inner apostrophe has only the closing one after it, so the text comes back unchanged.
    if (text[i] != u'\'') {
      out.push_back(text[i]);
    } else if (i + 2 < text.size() && text[i + 1] == u'\'') {
      out.push_back(u'\'');
      ++i;
    } else {
      return std::u16string(text);  // a lone apostrophe: not one literal
    }
  }
  return out;
}

}  // namespace nrdb2
