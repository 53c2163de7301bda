#pragma once
#include <optional>
#include <string>

namespace nr {
// A random (version 4) GUID in the registry text form: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}",
// upper-case hexadecimal, 38 characters. Empty when the system generator fails.
std::optional<std::u16string> NewGuidText();
}  // namespace nr
