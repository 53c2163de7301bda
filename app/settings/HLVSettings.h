#pragma once
// The windowed program's options and its current session. The options persist in the
// per-user settings store under the key "Software\Korvane Technologies\Velmora for MSSQL &
// DB2\<section>"; the folders derive from the program's own folder (HomeDir: the executables and
// resources/) and, for what the program writes (logs, sessions, diffs), from the user's data
// folder, so that an installed read-only program works. Every derived folder ends with "/".
//
// The current session: two connection descriptions, the customised target structure (stored
// with the session), the structures last read from the two databases (never stored), its name
// and the session store. The five pointers are owned.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/sessions/HLVSessionManager.h"
#include "engines/NREngineTypes.h"

class CNRDatabaseConnectionInfo;
class CNRDatabaseInfo;

// The user's data folder of the program: $XDG_DATA_HOME/velmora, else ~/.local/share/velmora.
std::filesystem::path HLVUserDataFolder();
// The folder of the running program, with a trailing "/".
std::u16string HLVProgramFolder();

class CHLVSettings {
 public:
  CHLVSettings();
  ~CHLVSettings();
  CHLVSettings(const CHLVSettings&) = delete;
  CHLVSettings& operator=(const CHLVSettings&) = delete;

  // Derives the folders and reads every stored value (missing ones take their defaults).
  // Throws CHLVSessionManagerException (3608) when the sessions folder can't be created.
  int LoadSettings();
  // Writes every value, defaults included; never ModifiedTriggers.
  void SaveSettings();

  std::u16string GetSessionName() const { return m_strSessionName; }
  std::u16string GetDiffDirectory() const { return m_strDiffDirectory; }
  void SetDiffDirectory(std::u16string folder) { m_strDiffDirectory = std::move(folder); }
  void SetSessionVersion(int hi, int lo) { m_SessionManager.SetVersion(hi, lo); }
  int DeleteSession(const std::u16string& name, int confirm, NRWindowHandle owner) {
    return m_SessionManager.DeleteSession(name, confirm, owner);
  }

  // The current session and the store.
  void NewSession();
  // Throws CHLVSessionManagerException (3603, 3605, 3607) or the file exception.
  void LoadSession(const std::u16string& name);
  int SaveSession(const std::u16string& name, int check, NRWindowHandle owner);
  void GetSessionSummary(const std::u16string& name, std::u16string& source, std::u16string& destination);
  const std::vector<std::u16string>& GetSessionNames() { return m_SessionManager.GetSessionNames(); }

  // The triggers version that the last successful run installed on a database of that kind.
  static void WriteModifiedTriggers(DBTypes kind, int version);

  std::u16string m_strHelpFile;
  std::u16string m_strHomeDir;
  int m_bConfirmExit = 0;
  std::u16string m_strLoggerDirectory;
  std::u16string m_strLogFileName;
  std::u16string m_strLanguageDirectory;
  std::u16string m_strLanguage;
  std::u16string m_strSkinDirectory;
  std::u16string m_strSkin;
  std::u16string m_strSessionDirectory;
  std::u16string m_strLastSession;
  int m_bAutoStore = 0;
  int m_bAutoLoad = 0;
  int m_bShowAgain = 0;
  int m_bShowSafeTypes = 0;
  int m_bLogSavedEachCommit = 0;
  int m_bHideCommandLineWindow = 0;
  int m_bSkipReadDestStructure = 0;
  CNRDatabaseConnectionInfo* m_pSourceConnectionInfo = nullptr;
  CNRDatabaseConnectionInfo* m_pDestinationConnectionInfo = nullptr;
  CNRDatabaseInfo* m_pTargetStructure = nullptr;
  CNRDatabaseInfo* m_pSourceStructure = nullptr;
  CNRDatabaseInfo* m_pDestinationStructure = nullptr;
  std::u16string m_strSessionName;
  CHLVSessionManager m_SessionManager;
  std::u16string m_strDiffDirectory;

 private:
  void DeleteSessionObjects();
};
