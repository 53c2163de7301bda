/*
 * Keeps the program's arguments as UTF-16 and reads or builds switches whose value is the rest of
 * one argument. QuotedSwitch adds one pair of quotes and ArgumentSwitchValue takes one pair off,
 * so a value passes through both unchanged.
 */
#include "platform/process/CommandLine.h"

#include "platform/text/Text.h"

namespace nr {

namespace {
// The list is built at first use; SetProcessArguments replaces its contents in place, so
// references handed out earlier see the new arguments.
std::vector<std::u16string>& Arguments() {
  static std::vector<std::u16string> args;
  return args;
}
}  // namespace

void SetProcessArguments(int argc, const char* const* argv) {
  std::vector<std::u16string> args;
  for (int i = 1; i < argc; ++i) args.push_back(FromUtf8(argv[i]));
  Arguments() = std::move(args);
}

const std::vector<std::u16string>& ProcessArguments() { return Arguments(); }

std::optional<std::u16string> ArgumentSwitchValue(std::u16string_view arg, std::u16string_view name) {
  if (!arg.starts_with(name)) return std::nullopt;
  std::u16string_view value = arg.substr(name.size());
  // The size test keeps a lone quote from counting as both ends. A value that is itself one quote
  // arrives as three and comes out as one.
  if (value.size() >= 2 && value.front() == u'"' && value.back() == u'"') value = value.substr(1, value.size() - 2);
  return std::u16string(value);
}

std::optional<std::u16string> SwitchValue(const std::vector<std::u16string>& args, std::u16string_view name) {
  for (const std::u16string& arg : args)
    if (auto value = ArgumentSwitchValue(arg, name)) return value;
  return std::nullopt;
}

std::u16string QuotedSwitch(std::u16string_view name, std::u16string_view value) {
  std::u16string arg(name);
  arg += u'"';
  arg += value;
  arg += u'"';
  return arg;
}

bool IsPassableName(std::u16string_view name) {
  if (name.empty() || name.size() > kMaxPassedNameLength) return false;
  if (name.find(u'\0') != std::u16string_view::npos) return false;
  const std::u16string text(name);
  return FromUtf8(ToUtf8(text)) == text;
}

bool IsWholeUtf8(std::string_view bytes) {
  const std::string text(bytes);
  return ToUtf8(FromUtf8(text)) == text;
}

}  // namespace nr
