#pragma once
// Rules that every DB2 description shares: the stored shaped name, the garbage-symbol
// test and the stored correctness code.

#include <string>

#include "model/NRModelTypes.h"

class CNRObjectInfo;
class CNRDatabaseInfo;

namespace nrdb2 {

// The name shaped by the object's case mode, stored back as its name when that changes it.
// After the first call it only reads, so a description whose names were read once may be
// read by several threads at a time.
std::u16string ShapeStoredName(CNRObjectInfo& object);
// True when a character of the database's GarbageSymbols occurs in the name.
bool HasGarbage(CNRDatabaseInfo* database, const std::u16string& name);
// The object base's stored code; a negative code reads as correct.
NRTypeErrors StoredCorrect(CNRObjectInfo& object);

}  // namespace nrdb2
