// Table order by foreign keys: tables are created and filled after the tables they
// reference, and emptied and dropped before them.

#include "core/copy/NRCoreCopy.h"

int CNRCoreCopy::SortTablesIsRelated(CNRTableInfo* a, CNRTableInfo* b) {
  if (!a || !b) return 0;
  const std::u16string id = b->GetID();
  for (CNRForeignKeyInfo* key : a->m_ForeignKeys)
    if (key && key->GetSelected() && key->IsCyclic(1) == 0 && key->GetRefTableID() == id) return 1;
  return 0;
}

void CNRCoreCopy::SortTables(CNRDatabaseInfo* database, int direction) {
  if (!database) return;
  auto& tables = database->m_Tables;
  const std::size_t n = tables.size();
  for (std::size_t i = 0; i < n; ++i) {
    // Over an acyclic relation the tables that reach position i form a chain of references,
    // so at most n - i - 1 swaps happen here; more means a cycle the key tests did not see,
    // and the rest keeps its list order.
    std::size_t swaps = 0;
    bool swapped = true;
    while (swapped && swaps < n - i) {
      swapped = false;
      for (std::size_t j = i + 1; j < n; ++j) {
        CNRTableInfo* a = tables[i];
        CNRTableInfo* b = tables[j];
        if (direction == 1 ? SortTablesIsRelated(a, b) : SortTablesIsRelated(b, a)) {
          tables.Swap(i, j);
          ++swaps;
          swapped = true;
          break;
        }
      }
    }
  }
}
