#pragma once
// Whether a source value and the destination value found for it are the same, for the row
// comparison of key synchronization. Engines write date and time values in different forms
// (with or without a fraction of a second, padded fractions, a placeholder date); such forms
// of one moment count as equal, while a change in any part of the moment, the fraction
// included, counts as a difference. Other values compare loosely (CNRVariant::IsEqual).
//
// A number bound for a REAL or DOUBLE column compares as the column will hold it (`hold`, of
// the destination column): what the destination cannot hold more exactly is no difference.
//
// Both values are the caller's copies: the evening-out may change them, never the rows.

#include "core/copy/NRCoreNumberHold.h"
#include "model/NRModelTypes.h"
#include "model/NRVariant.h"

bool NRCoreValuesEqual(CNRVariant& source, CNRVariant& destination, DBTypes sourceKind, DBTypes destinationKind,
                       NRCoreNumberHold hold = NRCoreNumberHold::Exact);
