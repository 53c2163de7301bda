#pragma once
// The program settings dialog: exit confirmation, loading the last session, one log per run,
// hiding the console window, reading only the destination's table names, and the working
// folder from which the log, sessions and diff folders are derived. Language and skin are
// shown but not offered.

#include <string>
#include <vector>

#include "app/ui/CHLVDialog.h"

class CHLVSettings;

class CHalvardSettings : public CHLVDialog {
  Q_OBJECT

 public:
  // The languages installed beside the built-in one, by folder name.
  static std::vector<std::u16string> InstalledLanguages(const std::u16string& languageDirectory);
  enum : int {
    kSkin = 2601, kLanguage = 2602, kConfirmExit = 2603, kAutoLoad = 2604, kLogEachRun = 2888,
    kHideConsole = 2842, kSkipDestination = 2843, kFolder = 2772, kBrowse = 2773,
  };
  struct CSkinInfo {
    std::u16string fileName, displayName;
    std::u16string DisplayText() const;
  };
  struct CLanguageInfo {
    std::u16string folder, displayName;
  };

  CHalvardSettings(QWidget* parentWnd, CHLVSettings* settings);

  void FillSkins();
  void FillLanguages();
  // The working folder the edit shows for a log folder: the log folder without its last "LOG/".
  static std::u16string WorkingFolder(const std::u16string& loggerDirectory);
  // The folder the browse button chose (for tests, which have no folder picker).
  void SetChosenFolder(const std::u16string& folder);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  bool OnCommand(int id, int code) override;

 private:
  CHLVSettings* m_pSettings;
  std::vector<CSkinInfo> m_skins;
  std::vector<CLanguageInfo> m_languages;
  std::u16string m_strChosenFolder;
};
