// Per-thread-slot caches of the engine objects that the row steps use: each slot opens one
// table set and one table per table, and one destination recordset, and reuses them.

#include "core/copy/NRCoreCopy.h"

#include <exception>

#include "core/factory/NRCoreClassFactory.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"

namespace {

std::u16string SlotKey(const std::u16string& name, int slot) { return nr::Format(u"%s_%d", name, slot); }

bool ValidSlot(int slot) { return slot >= 0 && slot < CNRCoreCopy::kMaxThreads; }

// Looks the key up in the slot's map and makes the object when it is missing. Engine errors
// pass to the caller; any other failure is reported and gives null, storing nothing.
template <typename T, typename Make, typename Report>
T* GetOrCreate(std::map<std::u16string, std::unique_ptr<T>>& map, const std::u16string& key, Make make,
               Report report) {
  auto found = map.find(key);
  if (found != map.end()) return found->second.get();
  std::unique_ptr<T> made;
  try {
    made.reset(make());
  } catch (CNRException&) {
    throw;
  } catch (std::exception& e) {
    report(nr::FromUtf8(e.what()));
    return nullptr;
  }
  if (!made) return nullptr;
  T* object = made.get();
  map.emplace(key, std::move(made));
  return object;
}

}  // namespace

CNRTableSet* CNRCoreCopy::GetTableSetSrc(CNRTableInfo* table, int slot) {
  if (!table || !ValidSlot(slot)) return nullptr;
  return GetOrCreate(
      m_mapTableSetSrc[static_cast<std::size_t>(slot)], SlotKey(table->GetSrcName(), slot),
      [&] { return g_ClassFactory.CreateTableSet(GetConnectionSrc(slot), GetKindSrc()); },
      [this](std::u16string text) { WriteError(std::move(text)); });
}

CNRTableSet* CNRCoreCopy::GetTableSetDst(CNRTableInfo* table, int slot) {
  if (!table || !ValidSlot(slot)) return nullptr;
  return GetOrCreate(
      m_mapTableSetDst[static_cast<std::size_t>(slot)], SlotKey(table->GetName(), slot),
      [&] { return g_ClassFactory.CreateTableSet(GetConnectionDst(slot), GetKindDst()); },
      [this](std::u16string text) { WriteError(std::move(text)); });
}

CNRTable* CNRCoreCopy::GetTableSrc(CNRTableInfo* table, CNRTableSet* tableSet, int slot) {
  if (!table || !ValidSlot(slot)) return nullptr;
  return GetOrCreate(
      m_mapTableSrc[static_cast<std::size_t>(slot)], SlotKey(table->GetSrcName(), slot),
      [&] { return g_ClassFactory.CreateTable(table->GetSrcName(), tableSet, GetKindSrc()); },
      [this](std::u16string text) { WriteError(std::move(text)); });
}

CNRTable* CNRCoreCopy::GetTableDst(CNRTableInfo* table, CNRTableSet* tableSet, int slot) {
  if (!table || !ValidSlot(slot)) return nullptr;
  return GetOrCreate(
      m_mapTableDst[static_cast<std::size_t>(slot)], SlotKey(table->GetName(), slot),
      [&] { return g_ClassFactory.CreateTable(table->GetName(), tableSet, GetKindDst()); },
      [this](std::u16string text) { WriteError(std::move(text)); });
}

CNRRecordset* CNRCoreCopy::GetRecordsetDst(CNRTable* table, DBTypes kind, int slot) {
  if (!table || !ValidSlot(slot)) return nullptr;
  auto& map = m_mapRecordsetDst[static_cast<std::size_t>(slot)];
  const std::u16string key = nr::Format(u"%d", slot);
  auto found = map.find(key);
  if (found != map.end()) {
    if (found->second && found->second->GetTable() == table) {
      found->second->RefreshRecordset();
      return found->second.get();
    }
    map.erase(found);  // opened over another table
  }
  return GetOrCreate(
      map, key, [&] { return g_ClassFactory.CreateRecordset(table, kind, nullptr, 0, 0, 0, std::u16string()); },
      [this](std::u16string text) { WriteError(std::move(text)); });
}

OperationResult CNRCoreCopy::FreeTableMap() {
  // Every slot, not only those of the current thread count: a later run with fewer threads
  // must not find objects of connections that are gone. A cached recordset was opened over
  // a cached table, and tables go before their table sets.
  FreeMapRecordsetDst();
  for (std::size_t slot = 0; slot < static_cast<std::size_t>(kMaxThreads); ++slot) {
    m_mapTableSrc[slot].clear();
    m_mapTableSetSrc[slot].clear();
    m_mapTableDst[slot].clear();
    m_mapTableSetDst[slot].clear();
  }
  return orSuccess;
}

OperationResult CNRCoreCopy::FreeMapRecordsetDst() {
  for (auto& slot : m_mapRecordsetDst) slot.clear();
  return orSuccess;
}
