// Rows refused because the row they reference comes later: a table whose foreign key points
// at its own rows (an employee whose manager has a higher key) or at a table that references
// it back cannot always be written in an order that puts every referenced row first, and on a
// run where the keys already exist in the destination the earlier row is refused; so is a row
// of another table that references such a row. The table phase holds the errors of the row
// step of every table with a foreign key (on every path: sequential, tables side by side,
// chunks, the replay of the change logs) and, once every table has its rows, runs the step of
// each table that did not end well again, referenced tables first: the rows already there are
// found equal and left alone (a replayed change leaves its log once carried out), the refused
// ones now find what they reference. A chain of new rows, each referencing one that comes
// after it, gains one link per pass, so the passes go on while one writes rows and refuses
// fewer than the pass before (which bounds them); only what the last pass refused is reported.

#include <algorithm>
#include <iterator>

#include "core/copy/NRCoreCopy.h"
#include "platform/text/Format.h"

namespace {
// The errors held on this thread while a row copy that holds its refusals runs.
thread_local std::vector<std::u16string>* t_heldErrors = nullptr;
}  // namespace

bool CNRCoreCopy::HoldErrorOnThisThread(std::u16string& text) {
  if (!t_heldErrors) return false;
  t_heldErrors->push_back(std::move(text));
  return true;
}

bool CNRCoreCopy::ReferencesRows(CNRTableInfo* table) {
  for (CNRForeignKeyInfo* key : table->m_ForeignKeys)
    if (key && key->GetSelected()) return true;
  return false;
}

OperationResult CNRCoreCopy::CopyRowsHoldingRefusals(CNRTableInfo* table, const std::function<OperationResult()>& copy,
                                                     std::function<OperationResult()> again) {
  if (!m_bRetryRefusedRows || t_heldErrors || !ReferencesRows(table)) return copy();
  std::vector<std::u16string> held;
  OperationResult result = orSuccess;
  {
    t_heldErrors = &held;
    struct Release {
      ~Release() { t_heldErrors = nullptr; }
    } release;
    result = copy();
  }
  if (!held.empty() && result != orSuccess && result != orAbortedByUser) {
    // A later pass reports whatever it still cannot write; the chunks of a table note it once.
    std::lock_guard lock(m_RetryLock);
    auto noted = std::find_if(m_RetryTables.begin(), m_RetryTables.end(),
                              [table](const RetryTable& retry) { return retry.table == table; });
    if (noted == m_RetryTables.end()) noted = m_RetryTables.insert(m_RetryTables.end(), {table, std::move(again), {}});
    std::move(held.begin(), held.end(), std::back_inserter(noted->refused));
    return orSuccess;
  }
  for (std::u16string& text : held) WriteError(std::move(text));
  return result;
}

OperationResult CNRCoreCopy::RetryRefusedRows() {
  std::vector<RetryTable> tables;
  {
    std::lock_guard lock(m_RetryLock);
    tables.swap(m_RetryTables);
  }
  // In the order of the table list, which the phase sorted referenced tables first.
  auto& list = m_pDatabaseInfoDst->m_Tables;
  auto position = [&list](CNRTableInfo* table) {
    std::size_t at = 0;
    while (at < list.size() && list[at] != table) ++at;
    return at;
  };
  auto refusedCount = [](const std::vector<RetryTable>& noted) {
    std::size_t count = 0;
    for (const RetryTable& retry : noted) count += retry.refused.size();
    return count;
  };
  OperationResult result = orSuccess;
  // The passes hold what they refuse, as the first did; the last one's refusals are reported.
  m_bRetryRefusedRows = true;
  struct HoldOff {
    CNRCoreCopy& copy;
    ~HoldOff() { copy.m_bRetryRefusedRows = false; }
  } holdOff{*this};
  while (!tables.empty()) {
    std::stable_sort(tables.begin(), tables.end(),
                     [&](const RetryTable& a, const RetryTable& b) { return position(a.table) < position(b.table); });
    const std::size_t refusedBefore = refusedCount(tables);
    const std::int64_t writtenBefore = m_nRowsWritten.load();
    for (std::size_t at = 0; at < tables.size(); ++at) {
      RetryTable& retry = tables[at];
      if (m_nStopRequest) {
        // What this pass did not reach stays refused: ReportRowsNotRetried names it.
        std::lock_guard lock(m_RetryLock);
        std::move(tables.begin() + static_cast<std::ptrdiff_t>(at), tables.end(), std::back_inserter(m_RetryTables));
        return orAbortedByUser;
      }
      WriteOperation(nr::Format(u"Copying again the rows of table '%s' that referenced rows copied after them.",
                                retry.table->GetName()));
      const OperationResult step = CopyRowsHoldingRefusals(retry.table, retry.again, retry.again);
      if (step == orAbortedByUser) return step;
      if (step != orSuccess) result = orCompletedWithErrors;
    }
    std::vector<RetryTable> next;
    {
      std::lock_guard lock(m_RetryLock);
      next.swap(m_RetryTables);
    }
    if (next.empty()) break;
    const bool progressed = m_nRowsWritten.load() != writtenBefore && refusedCount(next) < refusedBefore;
    if (!progressed) {
      for (RetryTable& retry : next)
        for (std::u16string& text : retry.refused) WriteError(std::move(text));
      result = orCompletedWithErrors;
      break;
    }
    tables = std::move(next);
  }
  FreeMapRecordsetDst();  // the deletion pass, on any path, opens the tables' rows afresh
  return result;
}

void CNRCoreCopy::ReportRowsNotRetried() {
  std::vector<RetryTable> tables;
  {
    std::lock_guard lock(m_RetryLock);
    tables.swap(m_RetryTables);
  }
  for (const RetryTable& retry : tables)
    WriteError(nr::Format(u"Rows of table '%s' were refused and not tried again, as the run ended first.",
                          retry.table->GetName()));
}
