#pragma once
// Dialog templates of the resource folders: resources/<library>/<language>/dialogs/<id>.dlg.
// The windowed program builds every dialog, page and panel from one of these at run time,
// so a language folder can re-lay out a dialog as well as translate it.
//
// The file is UTF-8 text, one statement a line; "#" starts a comment line:
//
//   dialog <width> <height> <styles> <caption...>
//   font <points> <face...>
//   <id> <class> <x> <y> <width> <height> <styles> <caption...>
//
// Positions and sizes are dialog units (a quarter of the font's average character width,
// an eighth of its height). The id is a number, or "-" for a label the code never touches.
// Styles are names joined by "|", or "-" for none. The caption is the rest of the line,
// with \n, \t and \\ escapes; as on Windows, "&x" marks a mnemonic and "&&" is a literal "&".
// Controls keep the file's order, which is also the tab order.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nr {

enum class ControlClass {
  Static,    // text label
  Edit,      // text entry
  Button,    // push button
  Check,     // check box
  Radio,     // radio button
  Group,     // group frame around other controls
  Combo,     // combo box (editable unless "droplist")
  List,      // list box
  ListView,  // list with columns
  Tree,      // tree view
  Progress,  // progress bar
  Slider,    // track bar
  Link,      // hyperlink text
  Picture,   // picture or icon
  Line,      // sunken separator line
};

// Style names; a control or dialog carries a set of them.
enum ControlStyle : std::uint32_t {
  kStyleDisabled = 1u << 0,
  kStyleHidden = 1u << 1,
  kStyleReadOnly = 1u << 2,
  kStylePassword = 1u << 3,
  kStyleMultiline = 1u << 4,
  kStyleVScroll = 1u << 5,
  kStyleHScroll = 1u << 6,
  kStyleRight = 1u << 7,
  kStyleCenter = 1u << 8,
  kStyleDefault = 1u << 9,      // default push button
  kStyleDropList = 1u << 10,    // combo without an edit field
  kStyleSunken = 1u << 11,
  kStyleBorder = 1u << 12,
  kStyleNumber = 1u << 13,      // edit takes digits only
  kStyleWantReturn = 1u << 14,  // multiline edit keeps Enter
  kStyleChild = 1u << 15,       // dialog: child window inside another (page, panel)
  kStyleBold = 1u << 16,        // label drawn in the bold dialog font
  kStyleChecked = 1u << 17,     // check box or radio button ticked when the dialog opens
};

struct DialogControl {
  int id = -1;  // -1: never touched by the code
  ControlClass kind = ControlClass::Static;
  int x = 0, y = 0, width = 0, height = 0;
  std::uint32_t styles = 0;
  std::u16string caption;

  bool Has(ControlStyle style) const { return (styles & style) != 0; }
};

struct DialogTemplate {
  std::uint32_t id = 0;
  int width = 0, height = 0;
  std::uint32_t styles = 0;
  std::u16string caption;
  std::u16string fontFace = u"MS Shell Dlg";
  int fontPoints = 8;
  std::vector<DialogControl> controls;

  bool Has(ControlStyle style) const { return (styles & style) != 0; }
  const DialogControl* Find(int controlId) const;  // null when absent
};

// Parses a template file's content; on failure returns nothing and, when asked, says why
// ("line N: ...").
std::optional<DialogTemplate> ParseDialogTemplate(std::string_view utf8, std::string* error = nullptr);

// Reads <libraryFolder>/dialogs/<id>.dlg (libraryFolder is resources/<library>/<language>);
// nothing when the file is missing or malformed.
std::optional<DialogTemplate> LoadDialogTemplate(const std::filesystem::path& libraryFolder, std::uint32_t id,
                                                 std::string* error = nullptr);

std::string_view ControlClassName(ControlClass kind);
std::optional<ControlClass> ControlClassFromName(std::string_view name);

// A caption as a label shows it: mnemonic marks removed, "&&" made a single "&".
std::u16string CaptionWithoutMnemonics(std::u16string_view caption);

}  // namespace nr
