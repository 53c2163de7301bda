#pragma once
// The core's loaded string table (see LoadCoreString in NRCoreModule.h).

#include <cstdint>
#include <string>

#include "core/factory/NRCoreModule.h"

namespace nrcore {

// A text that reports a failure of the core itself: the loaded table's text, or the
// built-in one when no table is loaded, so that the failure is never reported empty.
std::u16string DiagnosticText(std::uint32_t id);

// Forgets the folder of earlier start-ups, so that the next one without a folder uses the
// built-in table again (the state of a freshly loaded library; tests use it).
NRCORE_EXPORT void ForgetResourceFolder();

}  // namespace nrcore
