#pragma once
// The core's own English string table, compiled in: it serves when the start-up is given
// no resource folder. The resource file resources/Quennet/English/strings.txt holds the
// same lines.

#include <string_view>

namespace nrcore {

// Content in the strings.txt format.
std::string_view BuiltinStringTable();

}  // namespace nrcore
