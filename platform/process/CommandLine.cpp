#include "platform/process/CommandLine.h"


#include "platform/text/Text.h"

namespace nr {

namespace {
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

std::optional<std::u16string> SwitchValue(const std::vector<std::u16string>& args, std::u16string_view name) {
  for (const std::u16string& arg : args) {
    const auto at = arg.find(name);
    if (at == std::u16string::npos) continue;
    std::u16string_view value = std::u16string_view(arg).substr(at + name.size());
    if (!value.starts_with(u'"')) return std::u16string(value);
    const auto close = value.find(u'"', 1);
    if (close == std::u16string_view::npos) return std::u16string();
    return std::u16string(value.substr(1, close - 1));
  }
  return std::nullopt;
}

}  // namespace nr
