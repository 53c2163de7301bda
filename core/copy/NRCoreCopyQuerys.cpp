// Functions and views of the destination, written after the tables: functions first, then
// the views in an order in which a view comes after the views it reads from.

#include "core/copy/NRCoreCopy.h"

#include <algorithm>
#include <vector>

#include "core/factory/NRCoreClassFactory.h"
#include "model/NRSelectItem.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "engines/mssql/model/NRMSSQLDatabaseConnectionInfo.h"

namespace {

// A decimal number at the start of the text, as the function map writes it; 0 without one.
int LeadingNumber(const std::u16string& text) {
  std::size_t pos = 0;
  while (pos < text.size() && nr::IsSpace(text[pos])) ++pos;
  bool negative = false;
  if (pos < text.size() && (text[pos] == u'-' || text[pos] == u'+')) negative = text[pos++] == u'-';
  long long value = 0;
  while (pos < text.size() && text[pos] >= u'0' && text[pos] <= u'9' && value <= 0x7fffffff)
    value = value * 10 + (text[pos++] - u'0');
  value = std::min<long long>(value, 0x7fffffff);
  return static_cast<int>(negative ? -value : value);
}

// The elements of a list share the first tenth of the total range current at the start.
class ProgressSlices {
 public:
  ProgressSlices(int low, int high, int count) : low_(low), step_((high - low) / 10), count_(count) {}
  int Low(int k) const { return low_ + step_ * k / count_; }
  int High(int k) const { return low_ + step_ * (k + 1) / count_; }

 private:
  int low_;
  int step_;
  int count_;
};

// A name in the brackets of the kinds that write views.
std::u16string Bracketed(const std::u16string& name) {
  std::u16string out = name;
  nr::ReplaceAll(out, u"]", u"]]");
  return u"[" + out + u"]";
}

}  // namespace

OperationResult CNRCoreCopy::CopyFunctions() {
  OperationResult result = orSuccess;
  const auto& functions = m_pDatabaseInfoDst->m_mapFunctions;
  const auto [low, high] = GetProgressTotalRange();
  const ProgressSlices slices(low, high, static_cast<int>(functions.size()));
  int k = 0;
  for (const auto& [name, valueText] : functions) {
    SetProgressTotalRange(slices.Low(k), slices.High(k));
    ++k;
    const int value = LeadingNumber(valueText);
    if (m_nStopRequest) return orAbortedByUser;
    const OperationResult step = OperationFunctionCreate(name, m_pConnectionDst.get(), value);
    if (step == orFailed || step == orCompletedWithErrors) result = orCompletedWithErrors;
  }
  return result;
}

OperationResult CNRCoreCopy::CopyQuerys() {
  SortQuerys(m_pDatabaseInfoDst.get());
  ReadDestinationViews();
  const OperationResult dropped = DropQuerys();
  if (dropped == orAbortedByUser) return dropped;
  const OperationResult created = CreateQuerys();
  return created == orSuccess ? dropped : created;
}

void CNRCoreCopy::ReadDestinationViews() {
  m_DestinationViews.clear();
  CNRQueryInfo* selected = nullptr;
  for (CNRQueryInfo* view : m_pDatabaseInfoDst->m_Queries)
    if (view && view->GetSelected()) selected = view;
  if (!selected || !m_pConnectionDst) return;
  if (!std::unique_ptr<CNRQuery>(CNRCoreClassFactory::CreateQuery(selected, GetKindDst()))) return;  // writes no views
  try {
    // The connection keeps what it reads until its next read; only the names are taken.
    if (CNRDatabaseInfo* read = m_pConnectionDst->GetDatabaseInfo(0, 0))
      for (CNRQueryInfo* view : read->m_Queries)
        if (view) m_DestinationViews.insert(nr::ToUpper(view->GetName()));
  } catch (CNRException& e) {
    WriteError(e.GetErrString());
  }
}

bool CNRCoreCopy::DestinationViewExists(CNRQueryInfo* view) const {
  return m_DestinationViews.count(nr::ToUpper(view->GetName())) != 0;
}

bool CNRCoreCopy::ReCreatesView(CNRQueryInfo* view) {
  if (m_pDatabaseInfoDst->GetOverwriteDatabase()) return true;
  for (const auto& [alias, sourceID] : view->m_mapSources) {
    CNRTableInfo* table = m_pDatabaseInfoDst->GetTableByID(sourceID);
    if (table && table->GetSelected() && table->GetCopyStructure() && table->GetOverwriteTable()) return true;
  }
  return false;
}

OperationResult CNRCoreCopy::DropQuerys() {
  OperationResult result = orSuccess;
  auto& views = m_pDatabaseInfoDst->m_Queries;
  const auto [low, high] = GetProgressTotalRange();
  const ProgressSlices slices(low, high, views.GetSize());
  for (int k = 0; k < views.GetSize(); ++k) {
    SetProgressTotalRange(slices.Low(k), slices.High(k));
    CNRQueryInfo* view = views[static_cast<std::size_t>(k)];
    if (!view) continue;
    if (m_nStopRequest) return orAbortedByUser;
    const OperationResult step = DropQueryStructure(view);
    if (step == orFailed || step == orCompletedWithErrors) result = orCompletedWithErrors;
  }
  return result;
}

OperationResult CNRCoreCopy::DropQueryStructure(CNRQueryInfo* view) {
  SetProgressOperationRange(0, 100);
  SetProgressOperation(0);
  if (m_nStopRequest) return orAbortedByUser;
  if (!view || !view->GetSelected() || !DestinationViewExists(view) || !ReCreatesView(view)) return orSuccess;
  // Only the kinds that write views get here: their T-SQL removes it.
  std::u16string name = Bracketed(view->GetName());
  if (auto* params = dynamic_cast<CNRMSSQLDatabaseConnectionInfo*>(m_pConnectionInfoDst.get());
      params && !params->GetSchema().empty())
    name = Bracketed(params->GetSchema()) + u"." + name;
  WriteOperation(nr::Format(LoadCoreString(125), view->GetName()));
  try {
    m_pConnectionDst->RunSQL(u"DROP VIEW " + name);
  } catch (CNRException& e) {
    WriteError(e.GetErrString());
    return orCompletedWithErrors;
  }
  m_DestinationViews.erase(nr::ToUpper(view->GetName()));
  SetProgressOperation(100);
  return orSuccess;
}

OperationResult CNRCoreCopy::CreateQuerys() {
  OperationResult result = orSuccess;
  auto& views = m_pDatabaseInfoDst->m_Queries;
  const auto [low, high] = GetProgressTotalRange();
  const ProgressSlices slices(low, high, views.GetSize());
  for (int k = 0; k < views.GetSize(); ++k) {
    SetProgressTotalRange(slices.Low(k), slices.High(k));
    CNRQueryInfo* view = views[static_cast<std::size_t>(k)];
    if (!view || !view->GetSelected()) continue;
    view->SetSourceDBType(GetKindSrc());
    if (m_nStopRequest) return orAbortedByUser;
    if (DestinationViewExists(view)) {  // as an existing table: reported, left as it is
      WriteOperation(nr::Format(LoadCoreString(126), view->GetName()));
      continue;
    }
    view->SetDatabaseToSubQueries();
    const OperationResult step = OperationQueryCreate(view, m_pConnectionDst.get());
    if (step == orFailed || step == orCompletedWithErrors) result = orCompletedWithErrors;
  }
  return result;
}

void CNRCoreCopy::SortQuerys(CNRDatabaseInfo* database) {
  if (!database) return;
  auto& views = database->m_Queries;
  const std::size_t n = views.size();
  for (std::size_t p = 0; p < n; ++p) {
    // Without views that read from each other the views reaching position p form a chain,
    // so fewer than n - p exchanges happen here. A cycle reaches that bound: the exchanges
    // of this position are undone and the views keep their list order.
    std::vector<std::size_t> exchangedWith;
    bool exchanged = true;
    while (exchanged) {
      exchanged = false;
      for (std::size_t q = p + 1; q < n; ++q) {
        if (IsReferenceToQuery(views[p], views[q])) {
          views.Swap(p, q);
          exchangedWith.push_back(q);
          exchanged = true;
          break;
        }
      }
      if (exchangedWith.size() >= n - p) {
        for (auto q = exchangedWith.rbegin(); q != exchangedWith.rend(); ++q) views.Swap(p, *q);
        break;
      }
    }
  }
}

int CNRCoreCopy::IsReferenceToQuery(CNRQueryInfo* a, CNRQueryInfo* b) {
  if (!a || !b) return 0;
  const std::u16string id = b->GetID();
  for (const auto& [source, sourceID] : a->m_mapSources) {
    if (nr::EqualsNoCase(sourceID, id)) return 1;
    for (const auto& item : a->m_SubQueryItems)
      if (CNRQueryInfo* nested = GetNestedQuery(item.get()); nested && IsReferenceToQuery(nested, b)) return 1;
  }
  return 0;
}

OperationResult CNRCoreCopy::CopyVisualDataBase() { return orSuccess; }
