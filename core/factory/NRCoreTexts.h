#pragma once
// The core's loaded string table (see LoadCoreString in NRCoreModule.h).

#include <cstdint>
#include <string>

namespace nrcore {

// A text that reports a failure of the core itself: the loaded table's text, or the
// built-in one when no table is loaded, so that the failure is never reported empty.
std::u16string DiagnosticText(std::uint32_t id);

}  // namespace nrcore
