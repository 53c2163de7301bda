#include "model/NRQueryInfo.h"

#include "platform/text/Text.h"

CNRAliasInfo::CNRAliasInfo() { m_nAliasMark = 1; }

CNRAliasInfo::CNRAliasInfo(const CNRAliasInfo& other)
    : CNRSourceFildInfo(other, 0),
      m_strAliasText(other.m_strAliasText),
      m_strAliasedColumn(other.m_strAliasedColumn),
      m_pExpression(other.m_pExpression ? other.m_pExpression->Clone() : nullptr) {}

CNRAliasInfo::~CNRAliasInfo() = default;

CNRObjectInfo* CNRAliasInfo::Clone(int) { return new CNRAliasInfo(*this); }

bool CNRAliasInfo::operator==(CNRObjectInfo&) { return true; }

bool CNRAliasInfo::operator!=(CNRObjectInfo&) { return false; }

CNRSourceFildInfo* CNRAliasInfo::GetSubField(std::u16string) { return nullptr; }

CNRQueryUnionInfo::CNRQueryUnionInfo() = default;

CNRQueryUnionInfo::CNRQueryUnionInfo(const CNRQueryUnionInfo& other)
    : m_pQuery(other.m_pQuery ? static_cast<CNRQueryInfo*>(other.m_pQuery->Clone(0)) : nullptr),
      m_nNumber(other.m_nNumber) {}

CNRQueryUnionInfo::~CNRQueryUnionInfo() = default;

CNRQueryInfo::CNRQueryInfo() = default;

CNRQueryInfo::CNRQueryInfo(const CNRQueryInfo& other)
    : CNRSourceInfo(other, 0),
      m_mapSources(other.m_mapSources),
      m_SelectList(CloneSelectItems(other.m_SelectList)),
      m_FromList(CloneSelectItems(other.m_FromList)),
      m_ClauseList3(CloneSelectItems(other.m_ClauseList3)),
      m_ClauseList4(CloneSelectItems(other.m_ClauseList4)),
      m_SubQueryItems(CloneSelectItems(other.m_SubQueryItems)),
      m_ClauseList6(CloneSelectItems(other.m_ClauseList6)),
      m_pDatabase(other.m_pDatabase),
      m_nOptions(other.m_nOptions),
      // Always a plain item, whatever the class of the original.
      m_pConditionItem(other.m_pConditionItem ? std::make_unique<SelectItem>(*other.m_pConditionItem) : nullptr),
      m_strSQL(other.m_strSQL),
      m_nEngineNumber1(other.m_nEngineNumber1),
      m_nPairedSwitch(other.m_nPairedSwitch),
      m_nEngineNumber2(other.m_nEngineNumber2),
      m_nPairedValue1(other.m_nPairedValue1),
      m_nPairedValue2(other.m_nPairedValue2),
      m_nEngineNumber3(other.m_nEngineNumber3),
      m_nEngineNumber4(other.m_nEngineNumber4),
      m_nSourceDBType(other.m_nSourceDBType) {
  for (CNRQueryInfo* query : other.m_SubQueries) {
    if (query) m_SubQueries.Add(static_cast<CNRQueryInfo*>(query->Clone(0)));
  }
  for (const auto& [name, alias] : other.m_mapAliases) {
    if (alias) m_mapAliases.emplace(name, static_cast<CNRAliasInfo*>(alias->Clone(0)));
  }
  for (const auto& [name, field] : other.m_mapFields) {
    if (field) m_mapFields.emplace(name, std::make_unique<CFieldObject>(*field));
  }
  for (CNRQueryUnionInfo* part : other.m_Unions) {
    if (part) m_Unions.Add(std::make_unique<CNRQueryUnionInfo>(*part));
  }
}

CNRQueryInfo::~CNRQueryInfo() = default;

void CNRQueryInfo::UnSerialize(CNRSerializer* serializer, CNRClassFactory* factory) {
  CNRObjectInfo::UnSerialize(serializer, factory);
}

CNRObjectInfo* CNRQueryInfo::Clone(int) { return new CNRQueryInfo(*this); }

bool CNRQueryInfo::operator==(CNRObjectInfo&) { return true; }

bool CNRQueryInfo::operator!=(CNRObjectInfo& other) { return !(*this == other); }

CNRSourceFildInfo* CNRQueryInfo::GetFieldByID(std::u16string) { return nullptr; }

CNRSourceFildInfo* CNRQueryInfo::GetFieldByName(std::u16string) { return nullptr; }

NRTypeErrors CNRQueryInfo::GetCorrectAll(int) { return GetCorrect(); }

std::u16string CNRQueryInfo::BuildQuerySQL() { return {}; }

std::u16string CNRQueryInfo::BuildQueryExtra() { return {}; }

void CNRQueryInfo::Serialize(CNRSerializer* serializer, int) { CNRObjectInfo::Serialize(serializer); }

void CNRQueryInfo::Configure(CNRQueryInfo* other) {
  if (other) CopyCommonProperties(other);
}

void CNRQueryInfo::SetDatabase(CNRDatabaseInfo* database) { m_pDatabase = database; }

void CNRQueryInfo::SetSQL(std::u16string sql) {
  nr::ReplaceAll(sql, u"\r\n", u" ");
  m_strSQL = nr::TrimRight(sql);
}

void CNRQueryInfo::SetPairedValues(int first, int second) {
  m_nPairedValue1 = first;
  m_nPairedValue2 = second;
  m_nPairedSwitch = 1;
}

void CNRQueryInfo::GetPairedValues(int& first, int& second) const {
  first = m_nPairedValue1;
  second = m_nPairedValue2;
}

template <typename Visit>
void CNRQueryInfo::ForEachClauseList(Visit visit) {
  visit(m_SelectList);
  visit(m_FromList);
  visit(m_ClauseList3);
  if (m_pConditionItem) visit(m_pConditionItem->GetChildren());
  visit(m_ClauseList4);
  visit(m_ClauseList6);
  visit(m_SubQueryItems);
}

namespace {

void GiveDatabaseToNested(SelectItemList& items, CNRDatabaseInfo* database) {
  for (const auto& item : items) {
    if (!item) continue;
    CNRQueryInfo* nested = GetNestedQuery(item.get());
    if (nested && item->GetKind() == sikSubQuery) {
      nested->SetDatabase(database);
    } else if (nested && item->GetKind() == sikUnion) {
      nested->SetDatabase(database);
      nested->SetDatabaseToSubQueries();
    }
    GiveDatabaseToNested(item->GetChildren(), database);
  }
}

}  // namespace

void CNRQueryInfo::SetDatabaseToSubQueries() {
  ForEachClauseList([this](SelectItemList& items) { GiveDatabaseToNested(items, m_pDatabase); });
}

void CNRQueryInfo::ResolveAll() {
  ForEachClauseList([this](SelectItemList& items) {
    if (!items.empty()) ResolveItems(items);
  });
  m_DroppedItems.clear();
}

void CNRQueryInfo::ResolveItems(SelectItemList& items) {
  m_nResolvedMark = 0;
  // By position: resolving an item may drop the children of an item further up.
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i]) ResolveItem(items[i].get());
  }
}
