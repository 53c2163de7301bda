// Table order by foreign keys: tables are created and filled after the tables they
// reference, and emptied and dropped before them.

#include "core/copy/NRCoreCopy.h"

#include <vector>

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
    // so at most n - i - 1 swaps happen here. More means a cycle that the key tests did not
    // see (keys of unselected tables): the swaps of this position are undone, so that the
    // tables keep their list order.
    std::vector<std::size_t> swappedWith;
    bool swapped = true;
    while (swapped) {
      swapped = false;
      for (std::size_t j = i + 1; j < n; ++j) {
        CNRTableInfo* a = tables[i];
        CNRTableInfo* b = tables[j];
        if (direction == 1 ? SortTablesIsRelated(a, b) : SortTablesIsRelated(b, a)) {
          tables.Swap(i, j);
          swappedWith.push_back(j);
          swapped = true;
          break;
        }
      }
      if (swappedWith.size() >= n - i) {
        for (auto j = swappedWith.rbegin(); j != swappedWith.rend(); ++j) tables.Swap(i, *j);
        break;
      }
    }
  }
}
