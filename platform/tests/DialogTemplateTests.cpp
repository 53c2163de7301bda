/*
 * Checks the reader that turns dialog text into a template: a dialog line with size, styles and
 * caption, an optional font line, then one line for each control. Good text is compared field by
 * field, malformed text by its exact error message. The last test loads a template by number from
 * a file in the dialogs subfolder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/resources/DialogTemplate.h"

using namespace nr;

TEST(DialogTemplate, ReadsHeaderFontAndControlsInOrder) {
  // The text starts with a UTF-8 byte order mark, ends its lines with CR LF and contains a comment
  // and a blank line. None of these may leak into a value, such as a CR at the end of a caption.
  const auto parsed = ParseDialogTemplate(
      "\xEF\xBB\xBF# a panel\r\n"
      "dialog 300 170 child|bold  Database && schema\r\n"
      "font 9 DejaVu Sans\r\n"
      "\r\n"
      "-     static  7 9 60 8 right  &Host name:\r\n"
      "2885  edit   70 7 120 12 password|readonly\r\n"
      "2891  button 70 30 60 14 default|disabled  Line one\\nline two \\\\ end\r\n"
      "2892  check  70 50 60 10 checked  &Auto\r\n");
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->width, 300);
  EXPECT_EQ(parsed->height, 170);
  EXPECT_TRUE(parsed->Has(kStyleChild));
  // The doubled ampersand stays as written; reducing it is left to CaptionWithoutMnemonics.
  EXPECT_EQ(parsed->caption, u"Database && schema");
  EXPECT_EQ(parsed->fontFace, u"DejaVu Sans");
  EXPECT_EQ(parsed->fontPoints, 9);
  // Stops the test here if the count is wrong, because controls[0] is read next.
  ASSERT_EQ(parsed->controls.size(), 4u);

  const auto& label = parsed->controls[0];
  // A dash in the id column becomes -1, which no numbered control can have, since ids run from 0
  // to 65535.
  EXPECT_EQ(label.id, -1);
  EXPECT_EQ(label.kind, ControlClass::Static);
  EXPECT_TRUE(label.Has(kStyleRight));
  EXPECT_EQ(label.caption, u"&Host name:");

  const auto* edit = parsed->Find(2885);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->kind, ControlClass::Edit);
  // The four numbers are x, y, width and height, so 70 7 120 12 gives x 70 and height 12.
  EXPECT_EQ(edit->x, 70);
  EXPECT_EQ(edit->height, 12);
  EXPECT_TRUE(edit->Has(kStylePassword));
  EXPECT_TRUE(edit->Has(kStyleReadOnly));
  EXPECT_FALSE(edit->Has(kStyleDisabled));
  // The line ends after its styles, which means an empty caption and is not an error.
  EXPECT_EQ(edit->caption, u"");

  // In the dialog text a backslash followed by n stands for a line break and two backslashes for
  // one. The C++ literal above doubles each of them once more.
  EXPECT_EQ(parsed->Find(2891)->caption, u"Line one\nline two \\ end");
  EXPECT_TRUE(parsed->Find(2892)->Has(kStyleChecked));
  EXPECT_FALSE(parsed->Find(2891)->Has(kStyleChecked));
  EXPECT_EQ(parsed->Find(4), nullptr);
}

TEST(DialogTemplate, DefaultsToTheShellDialogFont) {
  // A dash in the style column means no styles. This one line is a complete dialog, without font,
  // caption or controls.
  const auto parsed = ParseDialogTemplate("dialog 10 10 -\n");
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->fontFace, u"MS Shell Dlg");
  EXPECT_EQ(parsed->fontPoints, 8);
  EXPECT_TRUE(parsed->caption.empty());
  EXPECT_TRUE(parsed->controls.empty());
}

// The name becomes part of the test's name, so it must be unique and use only letters and digits.
struct MalformedCase {
  const char* name;
  const char* content;
  const char* error;
};

// GoogleTest finds this through the argument's type and prints the name on failure; without it the
// struct would appear as raw bytes.
void PrintTo(const MalformedCase& c, std::ostream* out) { *out << c.name; }

class DialogTemplateMalformed : public testing::TestWithParam<MalformedCase> {};

TEST_P(DialogTemplateMalformed, IsRefusedWithTheLine) {
  std::string error;
  EXPECT_FALSE(ParseDialogTemplate(GetParam().content, &error));
  EXPECT_EQ(error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DialogTemplateMalformed,
    testing::Values(
        MalformedCase{"Empty", "", "line 0: no dialog line"},
        MalformedCase{"ControlBeforeHeader", "1 button 0 0 10 10 -\n", "line 1: controls must follow the dialog line"},
        MalformedCase{"SecondHeader", "dialog 1 1 -\ndialog 1 1 -\n", "line 2: a second dialog line"},
        MalformedCase{"ZeroDialogSize", "dialog 0 10 -\n", "line 1: dialog size must be two positive numbers"},
        MalformedCase{"UnknownDialogStyle", "dialog 10 10 floating\n", "line 1: unknown dialog style"},
        MalformedCase{"FontWithoutFace", "dialog 10 10 -\nfont 8\n", "line 2: font needs a size and a face"},
        MalformedCase{"UnknownClass", "dialog 10 10 -\n1 knob 0 0 1 1 -\n", "line 2: unknown control class"},
        MalformedCase{"MissingSize", "dialog 10 10 -\n1 edit 0 0 1\n",
                      "line 2: control position and size must be four numbers"},
        MalformedCase{"NegativeWidth", "dialog 10 10 -\n1 edit 0 0 -5 1 -\n", "line 2: control size must be positive"},
        MalformedCase{"UnknownStyle", "dialog 10 10 -\n1 edit 0 0 5 1 blinking\n", "line 2: unknown control style"},
        MalformedCase{"IdTooLarge", "dialog 10 10 -\n70000 edit 0 0 5 1 -\n",
                      "line 2: control id must be a number from 0 to 65535 or \"-\""},
        MalformedCase{"IdTwice", "dialog 10 10 -\n7 edit 0 0 5 1 -\n7 check 0 9 5 1 -\n",
                      "line 3: control id 7 twice"}),
    [](const testing::TestParamInfo<MalformedCase>& info) { return std::string(info.param.name); });

TEST(DialogTemplate, CaptionWithoutMnemonicsKeepsLiteralAmpersands) {
  EXPECT_EQ(CaptionWithoutMnemonics(u"Velmora for MSSQL && DB2"), u"Velmora for MSSQL & DB2");
  EXPECT_EQ(CaptionWithoutMnemonics(u"&Host name:"), u"Host name:");
  // Read from the left, the first two ampersands give a literal one, the third marks the b and is
  // dropped, and so is the single one at the end. The space before it stays.
  EXPECT_EQ(CaptionWithoutMnemonics(u"a &&&b &"), u"a &b ");
  EXPECT_EQ(CaptionWithoutMnemonics(u""), u"");
}

TEST(DialogTemplate, LoadsByIdFromTheLibraryFolder) {
  // The process id keeps test programs that run at the same time out of each other's folder.
  const auto folder = std::filesystem::temp_directory_path() / ("dlg-test-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder / "dialogs");
  // The stream is a temporary that closes at the end of this statement, so the file is complete
  // before it is loaded.
  std::ofstream(folder / "dialogs" / "2700.dlg") << "dialog 120 40 -  Please wait\n- static 10 10 100 8 center  Working\n";
  const auto loaded = LoadDialogTemplate(folder, 2700);
  ASSERT_TRUE(loaded);
  // The text does not contain this number; it comes from the id asked for.
  EXPECT_EQ(loaded->id, 2700u);
  EXPECT_EQ(loaded->caption, u"Please wait");
  std::string error;
  EXPECT_FALSE(LoadDialogTemplate(folder, 2701, &error));
  EXPECT_EQ(error, "no template 2701");
  std::filesystem::remove_all(folder);
}
