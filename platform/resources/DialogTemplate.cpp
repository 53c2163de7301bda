/*
 * Reads dialog layouts from a line-based text format into a DialogTemplate. LoadDialogTemplate
 * finds the file for an id and passes its text to ParseDialogTemplate, which takes words off the
 * front of each line with NextWord and uses what is left as the caption or font face. The dialog
 * line must come before the controls, while a font line may stand on either side of it. The first
 * error ends the parse without a partial result, and its message carries the line number.
 */
#include "platform/resources/DialogTemplate.h"

#include <array>
#include <charconv>
#include <fstream>
#include <sstream>
#include <utility>

#include "platform/text/Text.h"

namespace nr {
namespace {

// Searched in both directions, by name and by class. The size is written out and must grow with
// each new row; too large a size would leave entries with an empty name, which a missing word
// would then match.
constexpr std::array<std::pair<std::string_view, ControlClass>, 15> kClassNames{{
    {"static", ControlClass::Static},
    {"edit", ControlClass::Edit},
    {"button", ControlClass::Button},
    {"check", ControlClass::Check},
    {"radio", ControlClass::Radio},
    {"group", ControlClass::Group},
    {"combo", ControlClass::Combo},
    {"list", ControlClass::List},
    {"listview", ControlClass::ListView},
    {"tree", ControlClass::Tree},
    {"progress", ControlClass::Progress},
    {"slider", ControlClass::Slider},
    {"link", ControlClass::Link},
    {"picture", ControlClass::Picture},
    {"line", ControlClass::Line},
}};

constexpr std::array<std::pair<std::string_view, ControlStyle>, 18> kStyleNames{{
    {"disabled", kStyleDisabled},
    {"hidden", kStyleHidden},
    {"readonly", kStyleReadOnly},
    {"password", kStylePassword},
    {"multiline", kStyleMultiline},
    {"vscroll", kStyleVScroll},
    {"hscroll", kStyleHScroll},
    {"right", kStyleRight},
    {"center", kStyleCenter},
    {"default", kStyleDefault},
    {"droplist", kStyleDropList},
    {"sunken", kStyleSunken},
    {"border", kStyleBorder},
    {"number", kStyleNumber},
    {"wantreturn", kStyleWantReturn},
    {"child", kStyleChild},
    {"bold", kStyleBold},
    {"checked", kStyleChecked},
}};

// Splits off the next blank-separated word; `rest` keeps what follows, leading blanks removed.
std::string_view NextWord(std::string_view& rest) {
  // From "40  12 - Title" this returns "40" and leaves "12 - Title". At the end of a line it
  // returns an empty word.
  const auto start = rest.find_first_not_of(" \t");
  if (start == std::string_view::npos) {
    rest = {};
    return {};
  }
  rest.remove_prefix(start);
  const auto end = rest.find_first_of(" \t");
  const std::string_view word = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
  const auto next = rest.find_first_not_of(" \t");
  rest = next == std::string_view::npos ? std::string_view() : rest.substr(next);
  return word;
}

// The whole word must be a number: "12" passes, while "12x", "+12", an empty word and a value too
// large for int do not. A minus sign is accepted, so callers check the range themselves.
std::optional<int> ParseNumber(std::string_view word) {
  int value = 0;
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (ec != std::errc() || end != word.data() + word.size()) return std::nullopt;
  return value;
}

// The word "hidden|right" gives both bits, and one unknown name rejects the whole word. An empty
// word, from a line that stops early, gives no styles, as "-" does.
std::optional<std::uint32_t> ParseStyles(std::string_view word) {
  if (word == "-") return 0u;
  std::uint32_t styles = 0;
  while (!word.empty()) {
    const auto bar = word.find('|');
    const std::string_view name = word.substr(0, bar);
    bool known = false;
    for (const auto& [styleName, style] : kStyleNames) {
      if (styleName == name) {
        styles |= style;
        known = true;
      }
    }
    if (!known) return std::nullopt;
    word = bar == std::string_view::npos ? std::string_view() : word.substr(bar + 1);
  }
  return styles;
}

// A backslash before n or t makes a line break or a tab; before another character it gives that
// character, so two backslashes give one. A backslash that ends the text is kept.
std::u16string Unescape(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      const char e = text[++i];
      out.push_back(e == 'n' ? '\n' : e == 't' ? '\t' : e);
    } else {
      out.push_back(text[i]);
    }
  }
  return FromUtf8(out);
}

}  // namespace

// The pointer leads into the controls vector and is valid only until that vector changes.
const DialogControl* DialogTemplate::Find(int controlId) const {
  for (const auto& control : controls) {
    if (control.id == controlId) return &control;
  }
  return nullptr;
}

std::string_view ControlClassName(ControlClass kind) {
  for (const auto& [name, value] : kClassNames) {
    if (value == kind) return name;
  }
  return "?";
}

std::optional<ControlClass> ControlClassFromName(std::string_view name) {
  for (const auto& [className, value] : kClassNames) {
    if (className == name) return value;
  }
  return std::nullopt;
}

std::optional<DialogTemplate> ParseDialogTemplate(std::string_view content, std::string* error) {
  // A byte order mark left in place would stick to the first word and make it unreadable as a
  // keyword.
  if (content.substr(0, 3) == "\xEF\xBB\xBF") content.remove_prefix(3);
  DialogTemplate result;
  bool haveHeader = false;
  int lineNumber = 0;
  // The line number is captured by reference, so a message names the line being read at that
  // moment. Blank and comment lines count too, which keeps the numbers equal to those of an
  // editor.
  auto fail = [&](const std::string& why) -> std::optional<DialogTemplate> {
    if (error) *error = "line " + std::to_string(lineNumber) + ": " + why;
    return std::nullopt;
  };
  while (!content.empty()) {
    ++lineNumber;
    const auto newline = content.find('\n');
    std::string_view line = content.substr(0, newline);
    // The content moves on before the line is looked at, so each "continue" below goes to the next
    // line.
    content = newline == std::string_view::npos ? std::string_view() : content.substr(newline + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::string_view rest = line;
    const std::string_view first = NextWord(rest);
    if (first.empty() || first[0] == '#') continue;

    if (first == "dialog") {
      if (haveHeader) return fail("a second dialog line");
      // Each call shortens rest, so these statements must keep the order of the words on the line.
      const auto width = ParseNumber(NextWord(rest));
      const auto height = ParseNumber(NextWord(rest));
      const auto styles = ParseStyles(NextWord(rest));
      if (!width || !height || *width <= 0 || *height <= 0) return fail("dialog size must be two positive numbers");
      if (!styles) return fail("unknown dialog style");
      result.width = *width;
      result.height = *height;
      result.styles = *styles;
      result.caption = Unescape(rest);
      haveHeader = true;
      continue;
    }
    if (first == "font") {
      const auto points = ParseNumber(NextWord(rest));
      // The face is the rest of the line and may contain blanks, as in "font 9 Sans Serif". A
      // later font line replaces an earlier one.
      if (!points || *points <= 0 || rest.empty()) return fail("font needs a size and a face");
      result.fontPoints = *points;
      result.fontFace = Unescape(rest);
      continue;
    }
    if (!haveHeader) return fail("controls must follow the dialog line");

    DialogControl control;
    if (first != "-") {
      const auto id = ParseNumber(first);
      if (!id || *id < 0 || *id > 0xFFFF) return fail("control id must be a number from 0 to 65535 or \"-\"");
      control.id = *id;
    }
    const auto kind = ControlClassFromName(NextWord(rest));
    if (!kind) return fail("unknown control class");
    control.kind = *kind;
    // The pointers set the order in which the four words are read. Position may be negative; only
    // the size is checked afterwards.
    int* box[] = {&control.x, &control.y, &control.width, &control.height};
    for (int* value : box) {
      const auto number = ParseNumber(NextWord(rest));
      if (!number) return fail("control position and size must be four numbers");
      *value = *number;
    }
    if (control.width <= 0 || control.height <= 0) return fail("control size must be positive");
    const auto styles = ParseStyles(NextWord(rest));
    if (!styles) return fail("unknown control style");
    control.styles = *styles;
    control.caption = Unescape(rest);
    // The test must come before push_back, or the control would find itself.
    if (control.id >= 0 && result.Find(control.id)) return fail("control id " + std::to_string(control.id) + " twice");
    result.controls.push_back(std::move(control));
  }
  // Reached when the content is empty or holds only comments and font lines.
  if (!haveHeader) return fail("no dialog line");
  return result;
}

std::optional<DialogTemplate> LoadDialogTemplate(const std::filesystem::path& libraryFolder, std::uint32_t id,
                                                 std::string* error) {
  // Id 120 is read from dialogs/120.dlg below the library folder.
  std::ifstream in(libraryFolder / "dialogs" / (std::to_string(id) + ".dlg"), std::ios::binary);
  if (!in) {
    if (error) *error = "no template " + std::to_string(id);
    return std::nullopt;
  }
  std::ostringstream content;
  content << in.rdbuf();
  auto result = ParseDialogTemplate(content.str(), error);
  // The text does not carry the id, so it is filled in here; a caller that parses text directly
  // has to set it itself.
  if (result) result->id = id;
  return result;
}

std::u16string CaptionWithoutMnemonics(std::u16string_view caption) {
  // "&Save && e&xit" becomes "Save & exit". The mark is stepped over and the next character copied
  // without a second look, which is why the second mark of a pair survives.
  std::u16string out;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == u'&' && i + 1 < caption.size()) ++i;  // "&&" keeps one, "&x" keeps x
    else if (caption[i] == u'&') continue;                  // a lone trailing mark
    out.push_back(caption[i]);
  }
  return out;
}

}  // namespace nr
