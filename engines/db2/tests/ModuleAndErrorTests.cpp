/*
 * Checks the parts of the DB2 engine that need no connection: loading and releasing its texts, its
 * exception type and its SQL quoting helpers. The texts are shared by the whole process: NRDB2Init
 * loads them, LoadEngineText and NRDB2GetVer read them, and NRDB2Destroy empties them. The module
 * tests therefore release them after each run, while the exception and quoting tests need no
 * setup.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "engines/db2/NRDB2Exception.h"
#include "engines/db2/NRDB2Module.h"
#include "engines/db2/NRDB2Sql.h"
#include "platform/text/Text.h"

namespace {

// The random suffix keeps parallel runs apart. The folder is created here, and removing it is up
// to the caller.
std::filesystem::path UniqueFolder() {
  std::random_device random;
  auto dir = std::filesystem::temp_directory_path() / ("ostrel_res_" + std::to_string(random()));
  std::filesystem::create_directories(dir);
  return dir;
}

class ModuleTest : public ::testing::Test {
 protected:
  void SetUp() override { setenv("NR_RESOURCE_DIR", NR_SOURCE_DIR "/resources", 1); }
  void TearDown() override { NRDB2Destroy(); }
};

}  // namespace

TEST_F(ModuleTest, OwnTextsServeWithoutFolderAndGoWithDestroy) {
  EXPECT_EQ(NREngineName(), u"DB2");
  ASSERT_NE(NRDB2Init(u""), 0);
  EXPECT_EQ(NRDB2GetVer(), u"Norrin. DB2 library 1.6 (UniCode).");
  EXPECT_EQ(LoadEngineText(104),
            u"-- DB2 database --\r\nHost: %s\r\nPort: %d\r\nUser: %s\r\nPassword: %s\r\nDatabase: %s\r\nSchema: %s\r\n");
  // An unknown number gives an empty text, not an error.
  EXPECT_EQ(LoadEngineText(99999), u"");
  NRDB2Destroy();
  EXPECT_EQ(NRDB2GetVer(), u"");
  NRDB2Destroy();  // nothing loaded: nothing happens
  EXPECT_EQ(LoadEngineText(200), u"");
}

TEST_F(ModuleTest, FolderNamesLanguageAndFailingFolderIsKept) {
  const auto root = UniqueFolder();
  std::filesystem::create_directories(root / "Ostrel" / "German");
  std::ofstream(root / "Ostrel" / "German" / "strings.txt") << "101\tNorrin. DB2-Bibliothek\n200\tJa\n";
  // Only the last part of the path counts as the language: root/German does not exist, and the
  // texts come from root/Ostrel/German/strings.txt.
  ASSERT_NE(NRDB2Init(nr::FromUtf8((root / "German").string())), 0);
  EXPECT_EQ(NRDB2GetVer(), u"Norrin. DB2-Bibliothek");
  EXPECT_EQ(LoadEngineText(200), u"Ja");

  // A failed load does not fall back to the German texts loaded before; they are gone.
  EXPECT_EQ(NRDB2Init(nr::FromUtf8((root / "French").string())), 0);
  EXPECT_EQ(NRDB2GetVer(), u"");
  // An empty folder retries the last folder, not the engine's own table.
  EXPECT_EQ(NRDB2Init(u""), 0);
  std::filesystem::remove_all(root);
}

TEST(DB2Exception, NumberIsNeverZero) {
  CNRDB2Exception fromNumber(-3);
  EXPECT_EQ(fromNumber.GetErrNumber(), -3);
  EXPECT_EQ(fromNumber.GetErrCode(), 0);
  EXPECT_EQ(fromNumber.GetErrString(), u"");

  CNRDB2Exception fromText(u"Unsuported operation.", 0);
  CNRDB2Exception empty;
  CNRDB2Exception zero(0);
  // A number of 0 would read as no error, so it is replaced whether it was passed in or left out.
  for (CNRDB2Exception* error : {&fromText, &empty, &zero}) EXPECT_NE(error->GetErrNumber(), 0);
  EXPECT_EQ(fromText.GetErrMessage(), fromText.GetErrString());
  EXPECT_EQ(fromText.GetErrString(), u"Unsuported operation.");

  CNRDB2Exception copy(fromText);
  copy = fromNumber;
  EXPECT_EQ(copy.GetErrNumber(), -3);
  try {
    // Caught by reference to the base class, so the text and code are not sliced off.
    throw CNRDB2Exception(u"boom", 7);
  } catch (CNRException& caught) {
    EXPECT_EQ(caught.GetErrString(), u"boom");
    EXPECT_EQ(caught.GetErrCode(), 7);
  }
}

TEST(DB2Sql, QuotingDoublesTheQuoteInside) {
  EXPECT_EQ(nrdb2::QuoteName(u"a\"b"), u"\"a\"\"b\"");
  EXPECT_EQ(nrdb2::QuoteLiteral(u"it's"), u"'it''s'");
  struct Case {
    std::u16string in, out;
  };
  // Only a complete literal is unquoted: '''' loses its outer pair and the doubled quote inside
  // becomes one. In 'a'b' the inner quote is not doubled, so the text stays as it is.
  for (const Case& c : {Case{u"'abc'", u"abc"}, Case{u"'it''s'", u"it's"}, Case{u"''", u""},
                        Case{u"''''", u"'"}, Case{u"CURRENT TIMESTAMP", u"CURRENT TIMESTAMP"},
                        Case{u"12.5", u"12.5"}, Case{u"'a'b'", u"'a'b'"}, Case{u"'", u"'"}})
    EXPECT_EQ(nrdb2::UnquoteLiteral(c.in), c.out) << nr::ToUtf8(c.in);
}
