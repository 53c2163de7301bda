#pragma once
// The program's arguments as the switches read them: "/Switch:value", where the value may
// come in double quotes or without them (a shell has removed them).

#include <optional>
#include <string>
#include <vector>

namespace nr {

// The arguments after the program path, kept at start-up (main) for code that reads the
// process's command line later.
void SetProcessArguments(int argc, const char* const* argv);
const std::vector<std::u16string>& ProcessArguments();

// The value of the first argument that contains the switch (case-sensitive, anywhere in the
// argument): the text after the switch, or, when that text starts with a double quote, the
// text up to the next double quote. Nothing when no argument has the switch; an empty value
// when a quote is unclosed or nothing follows.
std::optional<std::u16string> SwitchValue(const std::vector<std::u16string>& args, std::u16string_view name);

}  // namespace nr
