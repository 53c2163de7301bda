#include "engines/db2/model/NRDB2FilterInfo.h"

#include "engines/db2/NRDB2Exception.h"
#include "engines/db2/NRDB2Sql.h"
#include "model/NRVariant.h"
#include "platform/text/Text.h"

std::u16string CNRDB2FilterItemInfo::BuildQuery() const {
  static const char16_t* const kOperators[] = {u"=", u"<>", u"<", u"<=", u">", u">="};
  const CNRVariant* value = GetValue();
  std::u16string op, text;
  if (!value || value->IsNULL() || value->GetType() == dtNone) {
    op = m_nCondition == fcEqual ? u" IS " : u" IS NOT ";
    text = u"NULL";
  } else {
    if (m_nCondition >= 0 && m_nCondition < 6) op = kOperators[m_nCondition];
    const std::u16string valueText = value->GetWideString();
    switch (value->GetType()) {
      case dtText:
      case dtDateTime:
        text = nrdb2::QuoteLiteral(valueText);
        break;
      case dtNumber:
        text = valueText;
        nr::ReplaceAll(text, u",", u".");
        break;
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
