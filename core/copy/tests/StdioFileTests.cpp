// The line-oriented text file: line reading on both stream types, the line writers and the
// append mode of the scripts.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/copy/HLVStdioFile.h"
#include "platform/text/Text.h"

namespace fs = std::filesystem;

namespace {

// The tests compare what CHLVStdioFile reads or writes with exact bytes, so reader and writer are
// not judged only against each other. The fixture gives each test its own folder under the
// system's temporary directory and removes it afterwards. WriteBytes and ReadBytes go around the
// class under test, while ReadLines opens a file with it and reads to the end. Flags must match
// the content: without typeBinary a file is UTF-8, with it UTF-16 units.
class StdioFileTest : public testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    // Two random numbers keep parallel test processes apart; create_directories accepts an
    // existing folder, so a shared name would mix their files unnoticed.
    folder_ = fs::temp_directory_path() / ("nrstdio-" + std::to_string(random()) + std::to_string(random()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::u16string PathOf(const std::string& name) const { return nr::FromUtf8((folder_ / name).string()); }
  void WriteBytes(const std::string& name, const std::string& bytes) const {
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // a test opens it.
    std::ofstream(folder_ / name, std::ios::binary) << bytes;
  }
  std::string ReadBytes(const std::string& name) const {
    std::ifstream in(folder_ / name, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
  std::vector<std::u16string> ReadLines(const std::string& name, unsigned flags) const {
    CHLVStdioFile file;
    // EXPECT and not ASSERT, because ASSERT needs a function that returns void.
    EXPECT_TRUE(file.Open(PathOf(name), flags));
    std::vector<std::u16string> lines;
    for (std::u16string line; file.ReadString(line);) lines.push_back(line);
    return lines;
  }

  fs::path folder_;
};

std::string Utf16Bytes(std::u16string_view text) {
  std::string bytes;
  // Low byte first: U+4E2D becomes 2D 4E, and a surrogate pair stays two units in their order.
  for (char16_t unit : text) bytes += static_cast<char>(unit & 0xFF), bytes += static_cast<char>(unit >> 8);
  return bytes;
}

TEST_F(StdioFileTest, EveryLineEndReadsTheSame) {
  const std::vector<std::u16string> expected{u"first", u"second", u"third"};
  WriteBytes("crlf.txt", "first\r\nsecond\r\nthird\r\n");
  WriteBytes("crcrlf.txt", "first\r\r\nsecond\r\r\nthird\r\r\n");
  WriteBytes("lf.txt", "first\nsecond\nthird");
  for (const char* name : {"crlf.txt", "crcrlf.txt", "lf.txt"})
    EXPECT_EQ(ReadLines(name, CHLVStdioFile::modeRead), expected) << name;

  WriteBytes("utf16.txt", Utf16Bytes(u"first\r\nsecond\r\r\nthird\n"));
  EXPECT_EQ(ReadLines("utf16.txt", CHLVStdioFile::modeRead | CHLVStdioFile::typeBinary), expected);
}

TEST_F(StdioFileTest, CarriageReturnsGoAnywhereAndBlanksAreTrimmed) {
  // "  abc\r  " loses the carriage return and then its outer blanks, "a\rb" closes up to "ab",
  // three blanks still count as an empty line, and "last" needs no line feed.
  WriteBytes("lines.txt", "  abc\r  \na\rb\n   \nlast");
  EXPECT_EQ(ReadLines("lines.txt", CHLVStdioFile::modeRead),
            (std::vector<std::u16string>{u"abc", u"ab", u"", u"last"}));
}

TEST_F(StdioFileTest, AnEmptyLastLineIsNoLine) {
  WriteBytes("end.txt", "one\n");
  EXPECT_EQ(ReadLines("end.txt", CHLVStdioFile::modeRead), std::vector<std::u16string>{u"one"});
  WriteBytes("empty.txt", "");
  EXPECT_TRUE(ReadLines("empty.txt", CHLVStdioFile::modeRead).empty());
}

TEST_F(StdioFileTest, TextStreamsAreUtf8WithLineFeeds) {
  // The last three characters take two, three and four bytes in UTF-8, the four from a surrogate
  // pair.
  const std::u16string text = u"INSERT INTO [t] VALUES (N'it''s \"q\" \u00e9 \u4e2d \U0001F600')";
  {
    CHLVStdioFile file;
    ASSERT_TRUE(file.Open(PathOf("script.sql"), CHLVStdioFile::modeCreate | CHLVStdioFile::modeWrite));
    file.WriteLine(u"");
    file.WriteLine(text);
    file.Close();
  }
  EXPECT_EQ(ReadBytes("script.sql"), "\n" + nr::ToUtf8(text) + "\n");
  EXPECT_EQ(ReadLines("script.sql", CHLVStdioFile::modeRead), (std::vector<std::u16string>{u"", text}));
}

TEST_F(StdioFileTest, BinaryStreamsKeepUtf16UnitsAndCrLf) {
  const std::u16string text = u"Name=\u4e2d \U0001F600";
  {
    // There is no Close in this block, so the bytes checked below also depend on the destructor
    // finishing the file.
    CHLVStdioFile file;
    ASSERT_TRUE(file.Open(PathOf("session.txt"),
                          CHLVStdioFile::modeCreate | CHLVStdioFile::modeWrite | CHLVStdioFile::typeBinary));
    file.WriteLine(text);
    file.WriteLine(u"");
  }
  EXPECT_EQ(ReadBytes("session.txt"), Utf16Bytes(text + u"\r\n\r\n"));  // no byte order mark
  EXPECT_EQ(ReadLines("session.txt", CHLVStdioFile::modeRead | CHLVStdioFile::typeBinary),
            (std::vector<std::u16string>{text, u""}));
}

TEST_F(StdioFileTest, AnsiLinesReplaceWhatTheCodePageLacks) {
  {
    CHLVStdioFile file;
    ASSERT_TRUE(file.Open(PathOf("log.txt"), CHLVStdioFile::modeCreate | CHLVStdioFile::modeWrite |
                                                 CHLVStdioFile::modeNoTruncate));
    file.WriteLineAnsi(u"");
    file.WriteLineAnsi(u"caf\u00e9 \u20ac \u4e2d \U0001F600");
  }
  // The accented letter and the euro sign exist in the code page and come out as UTF-8. U+4E2D
  // becomes one question mark, U+1F600 two, one for each UTF-16 unit.
  EXPECT_EQ(ReadBytes("log.txt"), "\ncaf\xc3\xa9 \xe2\x82\xac ? ??\n");
  {
    CHLVStdioFile file;
    ASSERT_TRUE(file.Open(PathOf("raw.txt"), CHLVStdioFile::modeCreate | CHLVStdioFile::modeWrite |
                                                 CHLVStdioFile::typeBinary));
    file.WriteLineAnsi(u"\u00e9\u20ac\u4e2d");  // one byte per unit plus the LF
  }
  EXPECT_EQ(ReadBytes("raw.txt"), "\xe9\x80?\n");
}

TEST_F(StdioFileTest, ScriptModeKeepsAndAppends) {
  const unsigned scriptMode = CHLVStdioFile::modeCreate | CHLVStdioFile::modeNoTruncate | CHLVStdioFile::modeReadWrite;
  // The first pass creates the file and the second must find the first statement still in it.
  for (const char16_t* statement : {u"DELETE FROM a", u"DELETE FROM b"}) {
    CHLVStdioFile file;
    ASSERT_TRUE(file.Open(PathOf("diff.sql"), scriptMode));
    file.SeekToEnd();
    file.WriteLine(u"");
    file.SeekToEnd();
    file.WriteLine(statement);
    file.Close();
  }
  EXPECT_EQ(ReadBytes("diff.sql"), "\nDELETE FROM a\n\nDELETE FROM b\n");

  CHLVStdioFile truncating;
  ASSERT_TRUE(truncating.Open(PathOf("diff.sql"), CHLVStdioFile::modeCreate | CHLVStdioFile::modeWrite));
  truncating.Close();
  EXPECT_EQ(ReadBytes("diff.sql"), "");
}

TEST_F(StdioFileTest, FailuresAreReported) {
  CHLVStdioFile file;
  CHLVFileException error("");
  EXPECT_FALSE(file.Open(PathOf("missing/none.txt"), CHLVStdioFile::modeRead, &error));
  EXPECT_NE(error.GetErrorText().find(u"none.txt"), std::u16string::npos);
  EXPECT_FALSE(file.IsOpen());
  EXPECT_THROW(file.WriteLine(u"x"), CHLVFileException);

  CHLVStdioFile full;
  // On Linux this device opens normally, but every write to it fails for lack of space.
  ASSERT_TRUE(full.Open(u"/dev/full", CHLVStdioFile::modeWrite));
  // Buffering decides whether the write or the Close meets the error, so both stand inside the
  // checked block.
  EXPECT_THROW(
      {
        full.WriteLine(std::u16string(100000, u'x'));
        full.Close();
      },
      CHLVFileException);
}

}  // namespace
