// Start-up, shutdown and the core's texts.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "core/factory/NRCoreBuiltinStrings.h"
#include "core/factory/NRCoreEngines.h"
#include "core/factory/NRCoreException.h"
#include "core/factory/NRCoreModule.h"
#include "core/factory/NRCoreTexts.h"
#include "platform/resources/StringTable.h"
#include "platform/text/Text.h"

namespace fs = std::filesystem;

namespace {

// Makes a new folder under the temporary directory and leaves its removal to the caller.
fs::path UniqueFolder() {
  std::random_device random;
  auto folder = fs::temp_directory_path() / ("nrcore-" + std::to_string(random()) + std::to_string(random()));
  fs::create_directories(folder);
  return folder;
}

// Writes a text table where the core looks for it: root, Quennet, the language, strings.txt. Each
// line of the content is a number, a tab and the text.
void WriteTable(const fs::path& root, const std::string& language, const std::string& content) {
  fs::create_directories(root / "Quennet" / language);
  // The stream is a temporary, so the file is flushed and closed by the end of the statement,
  // before the core reads it. Binary mode keeps the line ends as given.
  std::ofstream(root / "Quennet" / language / "strings.txt", std::ios::binary) << content;
}

// Engines that record their calls and start as told.
struct EngineLog {
  // Start-ups and shut-downs in the order they happened; a shut-down is the engine's name after a
  // tilde.
  std::vector<std::string> calls;
  bool db2Starts = true, mssqlStarts = true, azureStarts = true;
  std::u16string folderSeen;
};

// Fixture that swaps the core's engines for three recording ones, so tests can make a start fail
// and see the order of calls. It does not start the core; each test does that itself.
class CoreModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = nrcore::SetCoreEngines({
        {dbDB2, u"DB2", [this](std::u16string f) { return Start("db2", log_.db2Starts, f); }, [this] { log_.calls.push_back("~db2"); }},
        {dbMSSQL, u"MS SQL Server", [this](std::u16string f) { return Start("mssql", log_.mssqlStarts, f); }, [this] { log_.calls.push_back("~mssql"); }},
        {dbMSSQLAzure, u"Azure SQL", [this](std::u16string f) { return Start("azure", log_.azureStarts, f); }, {}},
    });
  }
  void TearDown() override {
    // The core shuts down while the recording engines are still installed. Their functions hold a
    // pointer to this fixture, so the previous engines must be back before it is destroyed.
    NRCoreDestroy();
    // The core remembers the last folder given. Without this, a later start with an empty folder
    // would look for the one deleted below.
    nrcore::ForgetResourceFolder();
    nrcore::SetCoreEngines(previous_);
    if (!root_.empty()) fs::remove_all(root_);
  }
  int Start(const char* name, bool starts, const std::u16string& folder) {
    // Recorded before the answer is given, so an engine that fails to start still appears in
    // `calls`.
    log_.calls.push_back(name);
    log_.folderSeen = folder;
    return starts ? 1 : 0;
  }
  const fs::path& Root() {
    // The folder is made on first use, so tests without a text table leave nothing to remove.
    if (root_.empty()) root_ = UniqueFolder();
    return root_;
  }

  EngineLog log_;
  std::vector<nrcore::CoreEngine> previous_;
  fs::path root_;
};

}  // namespace

TEST_F(CoreModuleTest, OwnTableServesWithoutFolder) {
  EXPECT_EQ(NRCoreGetVer(), u"");  // nothing loaded yet (or any more)
  ASSERT_EQ(NRCoreInit(u""), 1);
  EXPECT_EQ(log_.calls, (std::vector<std::string>{"db2", "mssql", "azure"}));
  EXPECT_EQ(NRCoreGetVer(), u"Norrin. Core library 1.6 (Unicode).");
  EXPECT_EQ(LoadCoreString(116), u"Norrin core error. Unhandled exception. Operation stopped. Contact software vendor.");
  EXPECT_EQ(LoadCoreString(119), u"Create view \"%s\"");
  EXPECT_EQ(LoadCoreString(125), u"Removing view '%s'.");
  EXPECT_EQ(LoadCoreString(216), u"Modifying objects for table '%s'.");
  EXPECT_EQ(LoadCoreString(352), u"Removing old data for %s in history_store table.");
  EXPECT_EQ(LoadCoreString(99999), u"");
  EXPECT_EQ(NRCoreGetStartError(), u"");

  NRCoreDestroy();
  // The Azure entry was given an empty shut-down function, so the last recorded call is the one
  // for SQL Server.
  EXPECT_EQ(log_.calls.back(), "~mssql");  // Azure SQL gets no shut-down call
  EXPECT_EQ(NRCoreGetVer(), u"");
}

TEST_F(CoreModuleTest, ResourceFileHoldsTheBuiltInTexts) {
  nr::StringTable builtin, file;
  builtin.Parse(std::string(nrcore::BuiltinStringTable()));
  ASSERT_TRUE(file.LoadFile(fs::path(NR_SOURCE_DIR) / "resources" / "Quennet" / "English" / "strings.txt"));
  ASSERT_EQ(builtin.Size(), file.Size());
  // Compares every id below 1000, including unused ones, and prints the id that differs. Ids from
  // 1000 up are covered only by the size check.
  for (std::uint32_t id = 0; id < 1000; ++id) EXPECT_EQ(builtin.Get(id), file.Get(id)) << id;
}

TEST_F(CoreModuleTest, FolderNamesTheLanguageAndIsKeptForLaterCalls) {
  WriteTable(Root(), "German", "113\tNorrin. Kernbibliothek\n");
  const auto german = nr::FromUtf8((Root() / "German").string());
  // The path given is root/German, yet the table lies in root/Quennet/German: the last part is
  // taken as the language, and the table is looked for under Quennet beside it.
  ASSERT_EQ(NRCoreInit(german), 1);
  EXPECT_EQ(log_.folderSeen, german);  // every engine gets the same folder
  EXPECT_EQ(NRCoreGetVer(), u"Norrin. Kernbibliothek");
  // The built-in table does have text 116, so an empty answer shows that a loaded table replaces
  // it whole, with no falling back for single texts.
  EXPECT_EQ(LoadCoreString(116), u"");  // a text the table lacks is empty

  // An empty folder reloads the folder given before, not the built-in table.
  WriteTable(Root(), "German", "113\tNeu geladen\n");
  // The file was rewritten since the first start, so the new text proves that it is read from disk
  // again.
  ASSERT_EQ(NRCoreInit(u""), 1);
  EXPECT_EQ(NRCoreGetVer(), u"Neu geladen");

  // A trailing separator names the same language folder.
  ASSERT_EQ(NRCoreInit(german + u"/"), 1);
  EXPECT_EQ(NRCoreGetVer(), u"Neu geladen");
}

TEST_F(CoreModuleTest, MissingTableFailsAndLeavesTextsEmpty) {
  // No table is written for this language, so loading the texts has to fail after the engines have
  // started.
  const auto french = Root() / "French";
  EXPECT_EQ(NRCoreInit(nr::FromUtf8(french.string())), 0);
  EXPECT_EQ(NRCoreGetVer(), u"");
  EXPECT_NE(NRCoreGetStartError().find(u"could not be read"), std::u16string::npos);
  EXPECT_NE(NRCoreGetStartError().find(nr::FromUtf8("Quennet")), std::u16string::npos);
  EXPECT_TRUE(nrcore::IsEngineStarted(dbDB2));  // the engines did start
}

TEST_F(CoreModuleTest, FailingEngineStopsStartUpAndIsReportedWhenUsed) {
  // A full start comes first, so that there are earlier texts and running engines for the failed
  // second start to leave alone.
  ASSERT_EQ(NRCoreInit(u""), 1);
  // Cleared so that only the calls of the second start are compared.
  log_.calls.clear();
  log_.db2Starts = false;
  EXPECT_EQ(NRCoreInit(u""), 0);
  EXPECT_EQ(log_.calls, std::vector<std::string>{"db2"});  // later engines are not started
  EXPECT_EQ(NRCoreGetStartError(), u"The DB2 engine failed to start.");
  // Engines start before the texts are loaded, so a start that stops at an engine never reaches
  // the text table.
  EXPECT_EQ(NRCoreGetVer(), u"Norrin. Core library 1.6 (Unicode).");  // earlier texts stay

  try {
    nrcore::RequireEngineStarted(dbDB2);
    FAIL() << "an engine that failed to start must not be used";
  } catch (CNRException& error) {
    EXPECT_EQ(error.GetErrNumber(), nrceEngineNotStarted);
    EXPECT_EQ(error.GetErrString(), u"The DB2 engine is not started.");
  }
  // The engines after it keep running from the first start-up; kinds without an engine pass.
  EXPECT_NO_THROW(nrcore::RequireEngineStarted(dbMSSQL));
  EXPECT_NO_THROW(nrcore::RequireEngineStarted(dbMySQL));
}

TEST_F(CoreModuleTest, EnginesAreUnusableBeforeStartAndAfterShutdown) {
  // Shutting down a core that this test never started must be harmless; TearDown relies on the
  // same after a test has already shut it down.
  NRCoreDestroy();
  // Failures before any texts are loaded are still reported in words.
  for (auto kind : {dbDB2, dbMSSQL}) {
    try {
      nrcore::RequireEngineStarted(kind);
      FAIL() << kind;
    } catch (CNRException& error) {
      EXPECT_EQ(error.GetErrNumber(), nrceEngineNotStarted);
      // Only the end of the message is compared, because it begins with the name of the engine,
      // which differs by kind.
      EXPECT_NE(error.GetErrString().find(u"engine is not started."), std::u16string::npos);
    }
  }
  ASSERT_EQ(NRCoreInit(u""), 1);
  for (auto kind : {dbDB2, dbMSSQL, dbMSSQLAzure}) EXPECT_NO_THROW(nrcore::RequireEngineStarted(kind));
  NRCoreDestroy();
  EXPECT_THROW(nrcore::RequireEngineStarted(dbDB2), CNRException);
  EXPECT_NO_THROW(nrcore::RequireEngineStarted(dbMSSQLAzure));  // never shut down
}
