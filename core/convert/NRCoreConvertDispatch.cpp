/*
 * Picks the conversion routine at each level from the object's kind and the target kind. Tables,
 * fields, indexes and foreign keys share one template, which clones an object already of the
 * target kind and otherwise uses the pair found as an index into four routines. The database entry
 * follows the same path, but first drops the history store from both inputs and finally prunes the
 * new description of index columns and key pairs that have no field ID.
 */
#include <array>
#include <memory>

#include "core/convert/NRCoreConvert.h"
#include "core/convert/NRCoreConvertException.h"
#include "core/convert/NRCoreConvertRoutes.h"
#include "model/NRDatabaseInfo.h"
#include "platform/text/Text.h"

using nr_convert::ConvertPair;
using nr_convert::FindRoute;

namespace {

template <class T>
using Routine = T* (*)(T*);

// Routines of one level in the order of ConvertPair.
template <class T>
using Routines = std::array<Routine<T>, 4>;

template <class T>
T* ConvertObject(T* object, DBTypes target, const Routines<T>& routines) {
  if (!object) throw CNRCoreConvertException::NullArgument();
  const DBTypes kind = object->GetDBType();
  // None of the four routines covers equal kinds, so this case must be settled before the route
  // lookup.
  if (kind == target) return static_cast<T*>(object->Clone(0));
  const auto pair = FindRoute(kind, target, false);
  if (!pair) return nullptr;
  // The pair's numeric value is the array index, so each caller must list its routines in the
  // order of ConvertPair; a swapped entry would compile and convert to the wrong kind.
  return routines[static_cast<std::size_t>(*pair)](object);
}

}  // namespace

CNRTableInfo* CNRCoreConvertTable::Convert(CNRTableInfo* table, DBTypes target) {
  return ConvertObject<CNRTableInfo>(
      table, target, {&ConvertMSSQLToDB2, &ConvertDB2ToMSSQL, &ConvertMSSQLToMSSQLAzure, &ConvertMSSQLAzureToMSSQL});
}

CNRFieldInfo* CNRCoreConvertField::Convert(CNRFieldInfo* field, DBTypes target) {
  return ConvertObject<CNRFieldInfo>(
      field, target, {&ConvertMSSQLToDB2, &ConvertDB2ToMSSQL, &ConvertMSSQLToMSSQLAzure, &ConvertMSSQLAzureToMSSQL});
}

CNRIndexInfo* CNRCoreConvertIndex::Convert(CNRIndexInfo* index, DBTypes target) {
  return ConvertObject<CNRIndexInfo>(
      index, target, {&ConvertMSSQLToDB2, &ConvertDB2ToMSSQL, &ConvertMSSQLToMSSQLAzure, &ConvertMSSQLAzureToMSSQL});
}

CNRForeignKeyInfo* CNRCoreConvertForeignKey::Convert(CNRForeignKeyInfo* key, DBTypes target) {
  return ConvertObject<CNRForeignKeyInfo>(
      key, target, {&ConvertMSSQLToDB2, &ConvertDB2ToMSSQL, &ConvertMSSQLToMSSQLAzure, &ConvertMSSQLAzureToMSSQL});
}

CNRDatabaseInfo* CNRCoreConvertDatabase::Convert(CNRDatabaseInfo* source, CNRDatabaseInfo* destination) {
  if (!source || !destination) throw CNRCoreConvertException::NullArgument();

  // The history store belongs to the synchronization of one server; it never travels.
  RemoveHistoryStore(source);
  RemoveHistoryStore(destination);

  const DBTypes sourceKind = source->GetDBType();
  const DBTypes targetKind = destination->GetDBType();
  if (sourceKind == targetKind) {
    // Pruning works on the clone, so the source keeps its incomplete columns and pairs.
    std::unique_ptr<CNRDatabaseInfo> copy(static_cast<CNRDatabaseInfo*>(source->Clone(0)));
    CheckDataBaseStructure(copy.get());
    return copy.release();
  }

  const auto pair = FindRoute(sourceKind, targetKind, true);
  if (!pair) return nullptr;
  static constexpr std::array<CNRDatabaseInfo* (*)(CNRDatabaseInfo*, CNRDatabaseInfo*), 4> kRoutines = {
      &ConvertMSSQLToDB2, &ConvertDB2ToMSSQL, &ConvertMSSQLToMSSQLAzure, &ConvertMSSQLAzureToMSSQL};
  // Held by a smart pointer so that an exception in the steps below frees the new description.
  std::unique_ptr<CNRDatabaseInfo> result(kRoutines[static_cast<std::size_t>(*pair)](source, destination));
  if (!result) return nullptr;

  // The routines ignore their destination argument, so its settings reach the result only here.
  result->SetGarbageSymbols(destination->GetGarbageSymbols());
  result->SetGarbageReplace(destination->GetGarbageReplace());
  result->SetSchemaName(destination->GetSchemaName());
  CheckDataBaseStructure(result.get());
  return result.release();
}

int CNRCoreConvertDatabase::ValidateForeingKeys(CNRDatabaseInfo*, CNRDatabaseInfo*) { return 0; }

void CNRCoreConvertDatabase::RemoveHistoryStore(CNRDatabaseInfo* database) {
  for (std::size_t i = 0; i < database->m_Tables.size(); ++i) {
    CNRTableInfo* table = database->m_Tables[i];
    if (table && nr::EqualsNoCase(table->GetName(), u"history_store")) {
      database->m_Tables.RemoveAt(i);
      return;
    }
  }
}

void CNRCoreConvertDatabase::CheckDataBaseStructure(CNRDatabaseInfo* database) {
  for (CNRTableInfo* table : database->m_Tables) {
    for (CNRIndexInfo* index : table->m_Indexes) {
      auto& columns = index->m_IndexFields;
      // Runs from the end so that a removal shifts only columns already checked.
      for (std::size_t i = columns.size(); i-- > 0;)
        if (columns[i]->GetFieldID().empty()) columns.RemoveAt(i);
    }

    auto& keys = table->m_ForeignKeys;
    for (std::size_t k = 0; k < keys.size();) {
      auto& pairs = keys[k]->m_ForeignKeyFields;
      bool keyRemoved = false;
      for (std::size_t p = 0; p < pairs.size();) {
        // Only the referenced side is tested. With two pairs that both lack the ID, the first is
        // removed alone, then the size is 1 and the whole key goes.
        if (!pairs[p]->GetRefFieldID().empty()) {
          ++p;
        } else if (pairs.size() == 1) {
          // A key loses its last pair only by going as a whole.
          keys.RemoveAt(k);
          // The list of pairs belongs to the removed key, so the loop must end before its
          // condition reads that list again.
          keyRemoved = true;
          break;
        } else {
          pairs.RemoveAt(p);
        }
      }
      // After a removal the next key has moved to position k, so k must stay.
      if (!keyRemoved) ++k;
    }
  }
}
