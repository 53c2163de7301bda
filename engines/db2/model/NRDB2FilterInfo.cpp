/*
 * Turns row filter conditions into the text of a DB2 search condition. The filter walks its items
 * in order and joins their texts; each item picks an operator, or IS for nulls, and renders its
 * value by type. Values are written into the text rather than bound as parameters, so each branch
 * must quote, check or encode its own.
 */
#include "engines/db2/model/NRDB2FilterInfo.h"

#include "engines/db2/NRDB2Exception.h"
#include "engines/db2/NRDB2Sql.h"
#include "model/NRFilterValue.h"
#include "model/NRVariant.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"

std::u16string CNRDB2FilterItemInfo::BuildQuery() const {
  static const char16_t* const kOperators[] = {u"=", u"<>", u"<", u"<=", u">", u">="};
  // This check must come before m_nCondition indexes kOperators, whose order has to follow the
  // comparison codes.
  if (!NRIsFilterCondition(m_nCondition))
    throw CNRDB2Exception(nr::Format(u"Comparison %d of the condition on %s is unknown.", static_cast<int>(m_nCondition),
                                     m_strFieldID),
                          0);
  const CNRVariant* value = GetValue();
  std::u16string op, text;
  if (!value || value->IsNULL() || value->GetType() == dtNone) {
    // DB2 finds no row with = NULL, hence IS. Every comparison other than equal becomes IS NOT
    // NULL, even < or >=.
    op = m_nCondition == fcEqual ? u" IS " : u" IS NOT ";
    text = u"NULL";
  } else {
    op = kOperators[m_nCondition];
    const char16_t* wide = value->GetType() == dtBinary ? u"" : value->GetWideString();
    const std::u16string valueText = wide ? wide : u"";
    switch (value->GetType()) {
      case dtText:
      case dtDateTime:
        text = nrdb2::QuoteLiteral(valueText);
        break;
      case dtNumber:
        // A decimal comma becomes a point: 1,5 is written as 1.5.
        text = valueText;
        nr::ReplaceAll(text, u",", u".");
        // The text goes into the statement as it is: only a plain number may.
        if (!NRIsPlainNumber(text)) throw CNRDB2Exception(nr::Format(u"Value %s is not a number.", valueText), 0);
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
    // An item's join links it to the item before it, so the first one's is ignored. AND binds
    // tighter: a OR b AND c means a OR (b AND c).
    if (!first) query += item->GetConditionAdd() == fjAnd ? u" AND " : u" OR ";
    query += item->BuildQuery();
    first = false;
  }
  return query;
}
