/*
 * Copies and prints the item trees of a parsed SELECT. Each item owns its children, and copying
 * goes through the virtual Clone, so a whole tree is duplicated with its derived types and nested
 * views. Field items print their resolved names, not the written ones, so their text is useful
 * only after the view has resolved them.
 */
#include "model/NRSelectItem.h"

#include "model/NRQueryInfo.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"

// Null items are dropped, so a copy can be shorter than its original: a, null, b becomes a, b.
SelectItemList CloneSelectItems(const SelectItemList& items) {
  SelectItemList copies;
  copies.reserve(items.size());
  for (const auto& item : items) {
    if (item) copies.emplace_back(item->Clone());
  }
  return copies;
}

SelectItem::SelectItem(const SelectItem& other)
    : m_nEngineNumber1(other.m_nEngineNumber1),
      m_strOperator(other.m_strOperator),
      m_nEngineNumber2(other.m_nEngineNumber2),
      m_strText(other.m_strText),
      m_nKind(other.m_nKind),
      m_nOperation(other.m_nOperation),
      m_strQuoteOpen(other.m_strQuoteOpen),
      m_strQuoteClose(other.m_strQuoteClose),
      m_nAlias(other.m_nAlias),
      m_Children(CloneSelectItems(other.m_Children)) {}

SelectItem::~SelectItem() = default;

SelectItem* SelectItem::Clone() { return new SelectItem(*this); }

std::u16string SelectItem::GetText() { return m_strText; }

// With an operation set, the operator stands between the first and last child: + over a and b
// gives "a + b". Without one it is printed as a call: MAX over a gives "MAX(a)", and further
// arguments are joined by commas.
std::u16string SelectItem::GetExpression() {
  auto textOf = [](const std::unique_ptr<SelectItem>& item) { return item ? item->GetText() : std::u16string(); };
  if (m_nOperation != 0) {
    std::u16string first = m_Children.empty() ? std::u16string() : textOf(m_Children.front());
    std::u16string last = m_Children.empty() ? std::u16string() : textOf(m_Children.back());
    return nr::Format(u"%s %s %s", first, m_strOperator, last);
  }
  std::u16string arguments;
  for (std::size_t i = 0; i < m_Children.size(); ++i) {
    if (i > 0) arguments += u',';
    arguments += textOf(m_Children[i]);
  }
  return nr::Format(u"%s(%s)", m_strOperator, arguments);
}

// The returned pointer stays valid while the list grows, because growing moves the owning pointers
// and not the items.
SelectItem* SelectItem::AddChild(std::unique_ptr<SelectItem> child) {
  m_Children.push_back(std::move(child));
  return m_Children.back().get();
}

SelectItemField::SelectItemField() { m_nKind = sikField; }

SelectItemField::SelectItemField(const SelectItemField& other)
    : SelectItem(other),
      m_strWrittenQualifier(other.m_strWrittenQualifier),
      m_strWrittenColumn(other.m_strWrittenColumn),
      m_strSourceName(other.m_strSourceName),
      m_strColumnName(other.m_strColumnName),
      m_strFallbackSourceName(other.m_strFallbackSourceName),
      m_strLookupName(other.m_strLookupName),
      m_strOutputAlias(other.m_strOutputAlias),
      m_strSchemaName(other.m_strSchemaName) {
  m_nKind = other.m_nKind == sikKnownField ? sikKnownField : sikField;
}

SelectItemField::~SelectItemField() = default;

SelectItem* SelectItemField::Clone() { return new SelectItemField(*this); }

// Names come from the source catalog and may hold the closing quote themselves.
std::u16string SelectItemField::Quote(const std::u16string& name) const {
  // Only the closing quote needs doubling, as it alone could end the name early: a]b in square
  // brackets becomes [a]]b]. Without a closing quote the name stays as it is.
  std::u16string escaped = name;
  if (!m_strQuoteClose.empty()) {
    nr::ReplaceAll(escaped, m_strQuoteClose, m_strQuoteClose + m_strQuoteClose);
  }
  return nr::Format(u"%s%s%s", m_strQuoteOpen, escaped, m_strQuoteClose);
}

// With square brackets, source T and column ID give [T].[ID], T alone gives [T], and T over a star
// child gives [T].*. T over other children gives empty text, as does a field with neither name nor
// star child.
std::u16string SelectItemField::GetText() {
  const bool firstChildIsStar =
      !m_Children.empty() && m_Children.front() && m_Children.front()->GetDisplayText() == u"*";
  if (m_strSourceName.empty() && m_strColumnName.empty()) {
    return firstChildIsStar ? u"*" : u"";
  }
  if (m_strColumnName.empty()) {
    if (m_Children.empty()) return Quote(m_strSourceName);
    if (firstChildIsStar) return nr::Format(u"%s.%s", Quote(m_strSourceName), u"*");
    return u"";
  }
  if (m_strSourceName.empty()) return Quote(m_strColumnName);
  return nr::Format(u"%s.%s", Quote(m_strSourceName), Quote(m_strColumnName));
}

SelectItemNested::SelectItemNested(int kind) { m_nKind = kind; }

SelectItemNested::SelectItemNested(const SelectItemNested& other)
    : SelectItem(other),
      m_pQuery(other.m_pQuery ? static_cast<CNRQueryInfo*>(other.m_pQuery->Clone(0)) : nullptr) {}

// Defined here because unique_ptr needs the complete CNRQueryInfo to delete it, and the header
// only declares that class.
SelectItemNested::~SelectItemNested() = default;

void SelectItemNested::SetQuery(std::unique_ptr<CNRQueryInfo> query) { m_pQuery = std::move(query); }

CNRQueryInfo* GetNestedQuery(SelectItem* item) {
  auto* nested = dynamic_cast<SelectItemNested*>(item);
  return nested ? nested->GetQuery() : nullptr;
}
