#include "engines/db2/model/NRDB2Names.h"

#include "model/NRDatabaseInfo.h"
#include "model/NRObjectInfo.h"

namespace nrdb2 {

std::u16string ShapeStoredName(CNRObjectInfo& object) {
  std::u16string name = object.CNRObjectInfo::GetName();
  // Stored only when shaping changed it: once the name carries its case mode, reading it
  // writes nothing, so the worker threads of a copy may read one description side by side.
  if (name != object.GetStoredName()) object.SetName(name);
  return name;
}

bool HasGarbage(CNRDatabaseInfo* database, const std::u16string& name) {
  if (!database) return false;
  const std::u16string garbage = database->GetGarbageSymbols();
  return !garbage.empty() && name.find_first_of(garbage) != std::u16string::npos;
}

NRTypeErrors StoredCorrect(CNRObjectInfo& object) {
  const NRTypeErrors code = object.CNRObjectInfo::GetCorrect();
  return code < 0 ? nrteCorrect : code;
}

}  // namespace nrdb2
