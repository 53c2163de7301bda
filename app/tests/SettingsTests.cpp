/*
 * Checks settings, startup switches and resource lookup through gtest cases that share one fixture
 * over the folder tree at root_. Stored values are written through a registry store, or by running
 * the application, and then read back by a newly made CHLVSettings or by the console's own reading
 * functions. The two sides meet in the persisted data, so the names used to open the store here
 * have to match those the program uses. The resource case builds small libraries on disk and ends
 * with the program's own texts.
 */
#include <gtest/gtest.h>

#include "app/resources/HLVResourceLibrary.h"
#include "app/settings/HLVSettings.h"
#include "app/startup/HalvardApp.h"
#include "app/tests/AppTestFolders.h"
#include "console/SessionRunner.h"
#include "platform/registry/Registry.h"
#include "platform/text/Text.h"

namespace {

// Goes both to the registry store and to the console functions, so one constant keeps them on the
// same stored settings.
constexpr char16_t kTitle[] = u"Velmora for MSSQL & DB2";

class Settings : public UserFolders {
 protected:
  // Makes a new store object at each call, so a check reads what was persisted and not what an
  // earlier object still held.
  static nr::RegistryStore Store() { return nr::RegistryStore(u"Korvane Technologies", kTitle); }
  // Appends rest as text after the joined path, which keeps a trailing slash: Data("LOG/") ends in
  // "velmora/LOG/". The expected directories are compared as exact strings, so that slash matters.
  std::u16string Data(const char* rest) const {
    return nr::FromUtf8((root_ / "XDG_DATA_HOME" / "velmora").string() + "/" + rest);
  }
};

}  // namespace

TEST_F(Settings, FreshMachineDefaults) {
  CHLVSettings s;
  ASSERT_EQ(s.LoadSettings(), 1);
  EXPECT_EQ(s.m_bConfirmExit, 1);
  EXPECT_EQ(s.m_bAutoStore, 1);
  EXPECT_EQ(s.m_bAutoLoad, 0);
  EXPECT_EQ(s.m_bLogSavedEachCommit, 0);
  EXPECT_EQ(s.m_bHideCommandLineWindow, 0);
  EXPECT_EQ(s.m_bSkipReadDestStructure, 1);
  EXPECT_EQ(s.m_bShowAgain, 1);
  EXPECT_EQ(s.m_bShowSafeTypes, 1);
  EXPECT_EQ(s.m_strLoggerDirectory, Data("LOG/"));
  EXPECT_EQ(s.m_strLogFileName, u"Tavrel.log");
  EXPECT_EQ(s.m_strSessionDirectory, Data("Tavrel Sessions/"));
  EXPECT_EQ(s.GetDiffDirectory(), Data("Tavrel Diffs/"));
  EXPECT_EQ(s.m_strLanguage, u"");
  EXPECT_EQ(s.m_strLastSession, u"");
  EXPECT_EQ(s.m_strHomeDir, HLVProgramFolder());
  EXPECT_EQ(s.m_strHelpFile, s.m_strHomeDir + u"Tavrel.chm");
  EXPECT_EQ(s.m_strSkinDirectory, s.m_strHomeDir + u"Skins/");
  EXPECT_TRUE(s.GetSessionName().starts_with(u"New session ["));
  // The generated name may hold neither a colon nor a slash; a slash would split a path built from
  // it.
  EXPECT_EQ(s.GetSessionName().find_first_of(u":/"), std::u16string::npos);
}

TEST_F(Settings, StoredValuesAndEmptyTexts) {
  // Mixes three kinds of entry: texts stored empty, which must give way to the defaults, real
  // values that must come through, and two directories that loading must pass over.
  nr::RegistryStore::Batch batch;
  batch.SetString(u"Logger", u"Directory", u"");
  batch.SetString(u"Logger", u"LogFileName", u"");
  batch.SetString(u"SessionManager", u"Directory", nr::FromUtf8((root_ / "mine").string() + "/"));
  batch.SetString(u"Diff", u"Directory", u"");
  batch.SetString(u"Language", u"Language2", u"");
  batch.SetString(u"SessionManager", u"LastSession", u"Last one");
  batch.SetDword(u"SessionManager", u"LogSavedEachCommit", 1);
  batch.SetDword(u"Common", u"ConfirmExit", 0);
  batch.SetString(u"Language", u"Directory", u"/ignored/");  // written only, never read
  batch.SetString(u"Common", u"HomeDir", u"/elsewhere/");    // likewise
  ASSERT_TRUE(Store().Write(batch));

  CHLVSettings s;
  s.LoadSettings();
  EXPECT_EQ(s.m_strLoggerDirectory, Data("LOG/"));
  EXPECT_EQ(s.m_strLogFileName, u"Tavrel.log");
  EXPECT_EQ(s.GetDiffDirectory(), Data("Tavrel Diffs/"));
  EXPECT_EQ(s.m_strSessionDirectory, nr::FromUtf8((root_ / "mine").string() + "/"));
  // Nothing in this test creates "mine", so the folder's presence shows that a configured session
  // directory exists once the settings are loaded.
  EXPECT_TRUE(std::filesystem::is_directory(root_ / "mine"));
  EXPECT_EQ(s.m_strLanguage, u"");
  EXPECT_EQ(s.m_strLastSession, u"Last one");
  EXPECT_EQ(s.m_bLogSavedEachCommit, 1);
  EXPECT_EQ(s.m_bConfirmExit, 0);
  EXPECT_NE(s.m_strLanguageDirectory, u"/ignored/");
  EXPECT_EQ(s.m_strHomeDir, HLVProgramFolder());
}

// "/Install" writes every value with its default and nothing else; the console program
// then finds the windowed program and its window setting.
TEST_F(Settings, InstallWritesTheCompleteSetThatTheConsoleReads) {
  {
    // The inner block destroys the application before the store is examined, so the checks below
    // rest on what it left on disk.
    CHalvardApp app;
    EXPECT_EQ(app.Run({u"/Install", u"/Session:\"ignored\""}), 0);
    // With both switches given, "/Install" wins: the session switch after it does not turn on
    // session mode.
    EXPECT_EQ(app.m_bSessionMode, 0);
  }
  const std::string written = ReadBytes(Store().File());
  int values = 0;
  // Counts one equals sign per stored value, so a default text that contained "=" would raise the
  // total. Adding or dropping a stored setting means changing the 18 below.
  for (char c : written) values += c == '=';
  EXPECT_EQ(values, 18);
  EXPECT_EQ(Store().ReadDword(u"SessionManager", u"SkipReadDestStructure"), 1u);
  EXPECT_EQ(Store().ReadString(u"Lumavell", u"Directory"), HLVProgramFolder() + u"Skins/");
  EXPECT_FALSE(Store().Read(u"ModifiedTriggers", u"18"));

  EXPECT_EQ(CSessionRunner::ReadHomeDir(kTitle), HLVProgramFolder());
  EXPECT_FALSE(IsCommandLineWindowHidden(kTitle));
  CHLVSettings s;
  s.LoadSettings();
  // Sends one changed flag through a save and has the console function read it again by title
  // alone, which ties the two programs to the same stored value.
  s.m_bHideCommandLineWindow = 1;
  s.SaveSettings();
  EXPECT_TRUE(IsCommandLineWindowHidden(kTitle));
}

TEST_F(Settings, CommandLineWithoutASessionName) {
  CHalvardApp app;
  EXPECT_EQ(app.Run({u"/Session:\"\""}), 1);  // a malformed switch is a failure, not a success
  CHalvardApp other;
  EXPECT_EQ(other.Run({u"/Session:"}), 1);
  // Without the wizard built in, the interactive start says so and fails.
  CHalvardApp interactive;
  // The same "/?" that returns 0 on its own in the last check returns 1 here, because another
  // argument comes before it.
  EXPECT_EQ(interactive.Run({u"x", u"/?"}), 1);
  CHalvardApp help;
  EXPECT_EQ(help.Run({u"/?"}), 0);
}

// The product library answers first; an id it lacks comes from the common one; a language
// folder that is missing leaves only what the other library holds.
TEST_F(Settings, ResourceLibrariesProductFirst) {
  const std::filesystem::path lib = root_ / "libs";
  std::filesystem::create_directories(lib / "common" / "dialogs");
  std::filesystem::create_directories(lib / "product" / "pictures");
  // Each line is an id, a tab and the text. Id 1 is in both libraries, 2 only in the common one, 3
  // only in the product's and 4 in neither, which covers each outcome of the lookup.
  WriteBytes(lib / "common" / "strings.txt", "1\tcommon one\n2\tcommon two\n");
  WriteBytes(lib / "product" / "strings.txt", "1\tproduct one\n3\tproduct three\n");
  WriteBytes(lib / "common" / "dialogs" / "101.dlg", "x");
  WriteBytes(lib / "product" / "pictures" / "7.png", "x");
  CHLVResourceLibrary library;
  library.Load(nr::FromUtf8((lib / "common").string()), nr::FromUtf8((lib / "product").string()));
  EXPECT_EQ(library.LoadString(1), u"product one");
  EXPECT_EQ(library.LoadString(2), u"common two");
  EXPECT_EQ(library.LoadString(3), u"product three");
  EXPECT_EQ(library.LoadString(4), u"");
  EXPECT_EQ(library.FindResource(101, HLVResourceType::Dialog), nr::FromUtf8((lib / "common/dialogs/101.dlg").string()));
  EXPECT_EQ(library.LoadBitmap(7), nr::FromUtf8((lib / "product/pictures/7.png").string()));
  // Id 7 exists only as a picture, so asking for it as a dialog must give an empty path: the type
  // is part of the lookup.
  EXPECT_EQ(library.FindResource(7, HLVResourceType::Dialog), u"");

  // Loads again into the same object. Id 2 has to come back empty now, which would fail if strings
  // from the first load were kept.
  library.Load(nr::FromUtf8((lib / "missing").string()), nr::FromUtf8((lib / "product").string()));
  EXPECT_FALSE(library.HasCommon());
  EXPECT_EQ(library.LoadString(1), u"product one");
  EXPECT_EQ(library.LoadString(2), u"");

  // The program's own resources: the usage text and the store's messages in English.
  EXPECT_NE(HLVLoadString(3502).find(u"/Session:"), std::u16string::npos);
  EXPECT_EQ(HLVLoadString(3607), u"No stored session has that name.");
}
