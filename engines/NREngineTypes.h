#pragma once
// Types shared by every engine: the model classes the interface passes around, the
// side a table is named for, and the kinds of diff statement a recordset gives.

#include <cstdint>

#include "model/NRModelTypes.h"

class CNRVariant;
class CNRDatabaseConnectionInfo;
class CNRDatabaseInfo;
class CNRTableInfo;
class CNRFieldInfo;
class CNRIndexInfo;
class CNRIndexFieldInfo;
class CNRForeignKeyInfo;
class CNRForeignKeyFieldInfo;
class CNRFilterInfo;
class CNRQueryInfo;

// Which name of a table an engine uses: the source name for the source side.
enum DBRoles : int {
  drSource = 1,
  drDestination = 2,
};

// The statement getDiffQuery returns for the row just written.
enum QUERY_TYPE : int {
  qtInsert = 0,       // inserts the row (diff of an insert, undiff of a deletion)
  qtUpdate = 1,       // the update (diff of an update)
  qtDelete = 2,       // deletes the row (undiff of an insert, diff of a deletion)
  qtUndoUpdate = 3,   // restores the old values (undiff of an update)
};

// An owner window of a message box; engines only pass it on.
using NRWindowHandle = void*;
