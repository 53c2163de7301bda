// Synchronization of a table without a primary key or unique index. Nothing names one row, so
// the rows are compared whole and the two tables as multisets: each destination row matches one
// equal source row, duplicates counted, NULL equal to NULL, and values compared in the form the
// row comparison of key synchronization would find equal.
//
// Only one side is held, and only as a 128-bit digest per row (CNRCoreRowCounts): the other
// side is read page by page and matched against it. Ordering both sides and merging them was
// not chosen: two engines sort text, NULLs and converted values differently, and large objects
// cannot be ordered at all.
//
// The row step inserts the source rows the destination lacks. The deletion pass removes the
// destination rows the source lacks; neither engine can delete one of several equal rows of a
// table without a key (one refuses, the other deletes every copy), so a table with rows to
// delete is emptied and its rows are copied again, which leaves it equal to the source.

#include <memory>
#include <optional>

#include "core/copy/NRCoreCopy.h"
#include "core/copy/NRCoreRowDigest.h"
#include "core/copy/NRCoreRowLayout.h"
#include "core/factory/NRCoreClassFactory.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"

namespace {

// The field of a description with the given source name.
CNRFieldInfo* FieldBySourceName(CNRTableInfo* table, const std::u16string& name) {
  if (!table) return nullptr;
  for (CNRFieldInfo* field : table->m_Fields)
    if (field && nr::EqualsNoCase(field->GetSrcName(), name)) return field;
  return nullptr;
}

// The digests of the two sides: the columns both live tables hold, each in its class.
struct WholeRowDigesters {
  std::optional<CNRCoreRowDigester> source, destination;
  int columns = 0;
};

WholeRowDigesters MakeDigesters(CNRTableInfo* table, CNRTableInfo* sourceInfo, CNRTable* liveDestination,
                                const CNRCoreRowLayout& layout) {
  std::vector<int> sourcePositions, destinationPositions;
  std::vector<NRCoreValueClass> classes;
  std::size_t j = 0;
  for (CNRFieldInfo* field : table->m_Fields) {
    if (!field || !field->GetSelected()) continue;
    const int from = layout.sourcePositions[j], to = layout.destinationPositions[j];
    ++j;
    if (from < 0 || to < 0) continue;
    CNRFieldInfo* sourceField = FieldBySourceName(sourceInfo, field->GetSrcName());
    const DataTypes destinationType = field->GetDataType();
    // A number compares as the destination column holds it.
    CNRField* column = liveDestination ? liveDestination->GetField(to) : nullptr;
    const NRCoreNumberHold hold = column ? NRCoreNumberHoldOf(column->GetSQLType(), column->GetSQLLength())
                                         : NRCoreNumberHoldOf(field->GetSQLType(), field->GetSQLLength());
    classes.push_back(
        NRCoreValueClassOf(sourceField ? sourceField->GetDataType() : destinationType, destinationType, hold));
    sourcePositions.push_back(from);
    destinationPositions.push_back(to);
  }
  WholeRowDigesters digesters;
  digesters.columns = static_cast<int>(classes.size());
  digesters.source.emplace(std::move(sourcePositions), classes);
  digesters.destination.emplace(std::move(destinationPositions), std::move(classes));
  return digesters;
}

}  // namespace

bool CNRCoreCopy::ReadEveryRow(CNRTable* live, DBTypes kind, CNRFilterInfo* filter, bool reportProgress,
                               const std::function<bool(CNRRecordset*)>& visit) {
  CNRDatabaseInfo* database = m_pDatabaseInfoDst.get();
  std::unique_ptr<CNRRecordset> rows(
      g_ClassFactory.CreateRecordset(live, kind, filter, database->GetQuant(), 0, 0, std::u16string()));
  if (!rows) return false;
  rows->SetQuantizationParameters(static_cast<unsigned>(std::max(0, database->GetMaxQuant())));
  const std::int32_t count = rows->GetRecordCount();
  std::int64_t read = 0;
  int lastPercent = 0;
  if (reportProgress) SetProgressOperation(0);
  while (count != 0 && read < count) {
    rows->GetNextRecordset(live, filter, database->GetQuant());
    if (rows->GetEOF()) break;  // fewer rows than counted
    for (; !rows->GetEOF(); rows->MoveNext()) {
      if (!visit(rows.get())) return true;
      const int percent = static_cast<int>(std::min<std::int64_t>(100, ++read * 100 / count));
      if (reportProgress && percent > lastPercent) SetProgressOperation(lastPercent = percent);
    }
  }
  return true;
}

OperationResult CNRCoreCopy::SyncRowsWithoutKey(CNRTableInfo* table, int slot, bool deleting) {
  const bool singleThread = m_nThreadsCount == 1;
  const bool inserting = table->GetSyncInsert() != 0;
  const std::u16string name = table->GetName();
  const DBTypes sourceKind = GetKindSrc(), destinationKind = GetKindDst();
  auto report = [&](const std::u16string& text) {
    WriteError(singleThread ? text : nr::Format(u"[%s] %s", name, text));
  };
  if (!deleting && table->GetSyncUpdate())
    WriteOperation(nr::Format(u" Table '%s' has no primary key or unique index: its rows are compared whole, so a "
                              u"changed row is never updated but inserted and its old form deleted, as the options "
                              u"for new and missing rows allow.",
                              name));
  if (!deleting && !inserting) return orSuccess;  // the deletion pass removes what is extra

  // Rows are written one by one: a kept table may hold rows that a bulk would collide with.
  DropBulkRows(slot);
  MarkedDestinationReset marked{*this, slot};

  // Inserting compares the filtered source rows with every destination row; deleting the
  // filtered destination rows with every source row, as key synchronization looks them up.
  std::unique_ptr<CNRFilterInfo> sourceFilter, destinationFilter;
  if (CNRFilterInfo* filter = table->GetFilter(); filter && !filter->m_Items.empty()) {
    if (deleting) destinationFilter = NRCoreFilterOfKind(filter, destinationKind, table, true, false);
  }
  if (!deleting) sourceFilter = NRCoreFilterOfKind(table->GetFilter(), sourceKind, table, false, true);

  OperationResult result = orSuccess;
  try {
    CNRTableSet* sourceSet = GetTableSetSrc(table, slot);
    CNRTableSet* destinationSet = GetTableSetDst(table, slot);
    CNRTable* liveSource = sourceSet ? GetTableSrc(table, sourceSet, slot) : nullptr;
    CNRTable* liveDestination = destinationSet ? GetTableDst(table, destinationSet, slot) : nullptr;
    if (!liveSource || !liveDestination) {
      report(nr::Format(u"The table '%s' cannot be opened on both sides.", name));
      return orCompletedWithErrors;
    }
    CNRCoreRowLayout layout;
    layout.Build(table, liveSource, liveDestination);
    WholeRowDigesters digesters = MakeDigesters(table, FindTableInfoSrc(table), liveDestination, layout);
    if (digesters.columns == 0) {
      report(nr::Format(u"The rows of table '%s' have no column on both sides to compare.", name));
      return orCompletedWithErrors;
    }

    CNRCoreRowCounts destinationRows;
    std::int64_t destinationCount = 0;
    const bool readDestination =
        ReadEveryRow(liveDestination, destinationKind, destinationFilter.get(), false, [&](CNRRecordset* rows) {
      destinationRows.Add(digesters.destination->Of(rows));
      ++destinationCount;
      return true;
    });
    if (!readDestination) {
      report(nr::Format(u"The rows of table '%s' cannot be read from the destination.", name));
      return orCompletedWithErrors;
    }
    destinationRows.Seal();

    const int n = layout.FieldCount();
    CNRRecordset* writer = GetRecordsetDst(liveDestination, destinationKind, slot);
    if (!writer) {
      report(nr::Format(u"The rows of table '%s' cannot be written to the destination.", name));
      return orCompletedWithErrors;
    }
    MarkInsertedColumns(writer, layout.destinationPositions.data(), n, slot);
    auto insert = [&](CNRRecordset* source) {
      if (CopyTableDataInsert(source, writer, layout.sourcePositions.data(), layout.destinationPositions.data(), n,
                              slot) == orSuccess)
        AddCountInsertedDst(1);
      else
        result = orCompletedWithErrors;
    };

    bool stopped = false;
    const bool readSource = ReadEveryRow(liveSource, sourceKind, sourceFilter.get(), true, [&](CNRRecordset* rows) {
      if (GetStopRequest()) return !(stopped = true);
      if (!destinationRows.Match(digesters.source->Of(rows)) && !deleting) insert(rows);
      return true;
    });
    if (!readSource) {
      report(nr::Format(u"The rows of table '%s' cannot be read from the source.", name));
      return orCompletedWithErrors;
    }
    if (stopped) return orAbortedByUser;
    if (!deleting) return result;

    const std::int64_t extra = destinationRows.Unmatched();
    if (extra == 0) return result;
    if (destinationFilter) {
      report(nr::Format(u"Table '%s' has no primary key or unique index and has a row filter: %d of its rows are not "
                        u"in the source and were not deleted, since rows outside the filter could not be kept.",
                        name, static_cast<int>(extra)));
      return orCompletedWithErrors;
    }
    WriteOperation(nr::Format(u" Table '%s' has no primary key or unique index: %d of its rows are not in the source, "
                              u"so it is emptied and its rows are copied again.",
                              name, static_cast<int>(extra)));
    OperationTableTruncate(destinationSet, name);
    m_nDeletedDst += static_cast<int>(destinationCount);
    // Every source row when inserting is on, else as many copies of each as the destination
    // held. A stop request waits for the end: rows the table held must not stay lost.
    const bool rewritten = ReadEveryRow(liveSource, sourceKind, nullptr, true, [&](CNRRecordset* rows) {
      if (inserting || destinationRows.TakeMatched(digesters.source->Of(rows))) insert(rows);
      return true;
    });
    if (!rewritten) {
      report(nr::Format(u"The rows of table '%s' cannot be read from the source.", name));
      return orCompletedWithErrors;
    }
  } catch (CNRException& e) {
    report(e.GetErrString());
    return orFailed;
  }
  return result;
}
