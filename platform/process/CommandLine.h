#pragma once
// The program's arguments as the switches read them: "/Switch:value", one argument each. A
// switch is the start of a whole argument, and its value is the rest of that argument, read
// whole; one pair of double quotes around the whole value is removed (a shell that was told
// to keep them left them). A program that passes a value on always puts it in quotes, so any
// value, one that starts or ends with a quote too, arrives as it was sent.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nr {

// The arguments after the program path, kept at start-up (main) for code that reads the
// process's command line later.
void SetProcessArguments(int argc, const char* const* argv);
const std::vector<std::u16string>& ProcessArguments();

// The value of the first argument that starts with the switch (case-sensitive); nothing when
// no argument starts with it.
std::optional<std::u16string> SwitchValue(const std::vector<std::u16string>& args, std::u16string_view name);
// The value of one argument that starts with the switch, as SwitchValue reads it.
std::optional<std::u16string> ArgumentSwitchValue(std::u16string_view arg, std::u16string_view name);
// The argument that passes the value on: the switch and the value in double quotes.
std::u16string QuotedSwitch(std::u16string_view name, std::u16string_view value);

// A session name can be passed from one program to another on the command line when it is
// not empty, holds no NUL, is whole UTF-16 (it travels as UTF-8) and keeps to this length.
constexpr std::size_t kMaxPassedNameLength = 512;
bool IsPassableName(std::u16string_view name);
// Whether the bytes of an argument are UTF-8 that reads back as the same bytes.
bool IsWholeUtf8(std::string_view bytes);

}  // namespace nr
