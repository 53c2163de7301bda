// Rows refused because the row they reference comes later: a table whose foreign key points
// at its own rows (an employee whose manager has a higher key) or at a table that references
// it back cannot always be written in an order that puts every referenced row first, and on a
// run where the keys already exist in the destination the earlier row is refused; so is a row
// of another table that references such a row. The table phase holds the errors of the row
// step of every table with a foreign key (on every path: sequential, tables side by side,
// chunks, the replay of the change logs) and, once every table has its rows, runs the step of
// each table that did not end well again, referenced tables first: the rows already there are
// found equal and left alone (a replayed change leaves its log once carried out), the refused
// ones now find what they reference. Only what this second pass refuses is reported.

#include <algorithm>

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
    // The second pass reports whatever it still cannot write.
    std::lock_guard lock(m_RetryLock);
    const bool noted = std::any_of(m_RetryTables.begin(), m_RetryTables.end(),
                                   [table](const RetryTable& retry) { return retry.table == table; });
    if (!noted) m_RetryTables.push_back({table, std::move(again)});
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
  std::stable_sort(tables.begin(), tables.end(),
                   [&](const RetryTable& a, const RetryTable& b) { return position(a.table) < position(b.table); });
  OperationResult result = orSuccess;
  for (RetryTable& retry : tables) {
    if (m_nStopRequest) return orAbortedByUser;
    WriteOperation(nr::Format(u"Copying again the rows of table '%s' that referenced rows copied after them.",
                              retry.table->GetName()));
    const OperationResult step = retry.again();
    if (step == orAbortedByUser) return step;
    if (step != orSuccess) result = orCompletedWithErrors;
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
