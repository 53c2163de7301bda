#pragma once
// How exactly a destination column holds a number, so that synchronization compares a source
// value the way the destination will hold it: a REAL keeps single precision, a DOUBLE (FLOAT)
// double precision, and a source value more exact than that is no change the destination
// could ever take. Every other column holds a number as it is written.

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/factory/NRCoreModule.h"
#include "model/NRVariant.h"

enum class NRCoreNumberHold : std::uint8_t { Exact, Double, Single };

// From the column's type as its engine names it: REAL, and FLOAT(n) up to 24 bits, are single
// precision on both servers; FLOAT, DOUBLE and DOUBLE PRECISION double precision.
NRCORE_EXPORT NRCoreNumberHold NRCoreNumberHoldOf(std::u16string_view sqlType, std::int32_t length);

// The number a value becomes in a column of that hold; nothing for an exact hold, a null value
// or a text that does not read wholly as a finite number.
NRCORE_EXPORT std::optional<double> NRCoreHeldNumber(const CNRVariant& value, NRCoreNumberHold hold);
