#include "model/NRObjectInfo.h"

// Only column descriptions have a SQL type string; the field description gives the real one.
void CNRObjectInfo::UpdateTypeMappedString() {}
