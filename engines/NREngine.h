#pragma once
// The whole engine interface.

#include "engines/NRDatabaseConnection.h"
#include "engines/NREngineTypes.h"
#include "engines/NRException.h"
#include "engines/NROutsideEngine.h"
#include "engines/NRRecordset.h"
#include "engines/NRTable.h"
#include "engines/NRTableSet.h"
