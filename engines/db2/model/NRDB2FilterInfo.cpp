#include "engines/db2/model/NRDB2FilterInfo.h"

#include "engines/db2/NRDB2Exception.h"
#include "engines/db2/NRDB2Sql.h"
#include "model/NRVariant.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"

namespace {

// [sign] digits [. digits] [e [sign] digits], with at least one digit before the exponent.
bool IsPlainNumber(std::u16string_view t) {
  std::size_t i = 0;
  auto digits = [&] {
    const std::size_t start = i;
    while (i < t.size() && t[i] >= u'0' && t[i] <= u'9') ++i;
    return i - start;
  };
  if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) ++i;
  std::size_t mantissa = digits();
  if (i < t.size() && t[i] == u'.') {
    ++i;
    mantissa += digits();
  }
  if (mantissa == 0) return false;
  if (i < t.size() && (t[i] == u'e' || t[i] == u'E')) {
    ++i;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) ++i;
    if (digits() == 0) return false;
  }
  return i == t.size();
}

}  // namespace

std::u16string CNRDB2FilterItemInfo::BuildQuery() const {
  static const char16_t* const kOperators[] = {u"=", u"<>", u"<", u"<=", u">", u">="};
  const CNRVariant* value = GetValue();
  std::u16string op, text;
  if (!value || value->IsNULL() || value->GetType() == dtNone) {
    op = m_nCondition == fcEqual ? u" IS " : u" IS NOT ";
    text = u"NULL";
  } else {
    if (m_nCondition >= 0 && m_nCondition < 6) op = kOperators[m_nCondition];
    const char16_t* wide = value->GetType() == dtBinary ? u"" : value->GetWideString();
    const std::u16string valueText = wide ? wide : u"";
    switch (value->GetType()) {
      case dtText:
      case dtDateTime:
        text = nrdb2::QuoteLiteral(valueText);
        break;
      case dtNumber:
        text = valueText;
        nr::ReplaceAll(text, u",", u".");
        // The text goes into the statement as it is: only a plain number may.
        if (!IsPlainNumber(text)) throw CNRDB2Exception(nr::Format(u"Value %s is not a number.", valueText), 0);
        break;
      case dtBinary: {
        // A binary string constant: a key of bytes is found by its bytes, an empty one too.
        static constexpr char16_t kHex[] = u"0123456789ABCDEF";
        std::uint32_t length = 0;
        const std::uint8_t* bytes = value->GetRawData(length);
        text = u"X'";
        for (std::uint32_t i = 0; i < length; ++i) {
          text += kHex[bytes[i] >> 4];
          text += kHex[bytes[i] & 15];
        }
        text += u"'";
        break;
      }
      default:
        throw CNRDB2Exception(u"Invalid value type for condition.", 0);
    }
  }
  return nrdb2::QuoteName(m_strFieldID) + op + text;
}

std::u16string CNRDB2FilterInfo::BuildQuery() const {
  std::u16string query;
  bool first = true;
  for (CNRFilterItemInfo* item : m_Items) {
    if (!item) continue;
    if (!first) query += item->GetConditionAdd() == fjAnd ? u" AND " : u" OR ";
    query += item->BuildQuery();
    first = false;
  }
  return query;
}
