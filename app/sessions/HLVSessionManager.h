#pragma once
// The session store: stored jobs as text files in the sessions folder, one per session
// (UTF-16LE without a byte order mark, CR LF), and the one open session as the tree that the
// model reads and writes itself through (the serializer interface). The store also keeps
// the list of stored sessions and mirrors their names into "Sessions.txt" (UTF-8), which
// the scheduler reads: one line per session, a backslash, CR and LF in a name written as
// "\\", "\r" and "\n" (HLVSessionListLine), so that no name becomes two.
//
// Every error is a CHLVSessionManagerException carrying a resource text (3603 to 3608).
// A file in the folder that is no session (no "<Session>" line) is left out of the list and
// named in SkippedFiles; it blocks nothing else.

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/sessions/HLVSessionSection.h"
#include "engines/NREngineTypes.h"
#include "model/NRSerializer.h"

class CHLVSessionManagerException : public std::runtime_error {
 public:
  explicit CHLVSessionManagerException(std::u16string message);
  // The exception of a resource text.
  static CHLVSessionManagerException FromResource(std::uint32_t id);
  const std::u16string& GetErrorMessage() const { return m_strMessage; }

 private:
  std::u16string m_strMessage;
};

struct CHLVSessionInfo {
  std::u16string m_strName;      // the Name value in the file
  std::u16string m_strFileName;  // without the folder
  int m_nVersionLo = 0;
  int m_nVersionHi = 0;
};

class CHLVSessionManager : public CNRSerializer {
 public:
  CHLVSessionManager();
  ~CHLVSessionManager() override;
  CHLVSessionManager(const CHLVSessionManager&) = delete;
  CHLVSessionManager& operator=(const CHLVSessionManager&) = delete;

  std::vector<std::u16string> GetSectionNames() override;
  std::vector<std::u16string> GetValueNames() override;
  int SectionExists(std::u16string name) override;
  int ValueExists(std::u16string name) override;
  void OpenSection(std::u16string name, int create) override;
  void CloseSection() override;
  void DeleteSection(std::u16string name) override;
  void DeleteValue(std::u16string name) override;
  std::int32_t ReadInt(std::u16string name, std::int32_t defaultValue) override;
  std::u16string ReadString(std::u16string name, std::u16string defaultValue, int secret) override;
  void WriteInt(std::u16string name, std::int32_t value) override;
  void WriteString(std::u16string name, std::u16string value, int secret) override;

  void SetVersion(int high, int low);
  // Creates the folder (with missing parents) and reads the list; 3608 when it can't be made.
  void SetDirectory(std::u16string folder);
  const std::u16string& GetDirectory() const { return m_strDirectory; }
  void RefreshSessionList();
  const std::vector<std::u16string>& GetSessionNames();
  const std::vector<CHLVSessionInfo>& GetSessionList() const { return m_SessionList; }
  // Files of the last refresh that hold no session.
  const std::vector<std::u16string>& GetSkippedFiles() const { return m_SkippedFiles; }
  std::u16string FindSessionFile(const std::u16string& name) const;
  static std::u16string MakeSessionFileName(const std::u16string& name);
  CHLVSessionInfo ReadSessionHeader(const std::u16string& fileName);

  void Open(const std::u16string& name);
  void OpenSummary(const std::u16string& name);
  // 1 when stored; 0 when the user declined to replace another session of that name.
  int Save(std::u16string name, int check, NRWindowHandle owner);
  int DeleteSession(const std::u16string& name, int confirm, NRWindowHandle owner);
  void Reset();

  CHLVSessionSection& GetRoot() { return *m_pRoot; }
  const std::u16string& GetCurrentFile() const { return m_strCurrentFile; }
  // The key that protects secret values (default: the current user's, beside the settings).
  void SetSecretKeyFile(std::filesystem::path file) { m_SecretKeyFile = std::move(file); }

 private:
  std::filesystem::path SecretKeyFile() const;
  std::filesystem::path PathOf(const std::u16string& fileName) const;
  // Opens the file, finds its "<Session>" line and reads the rest into root; false when the
  // file can't be opened or has no such line.
  bool ReadSessionFile(const std::u16string& fileName, CHLVSessionSection& root, CHLVSessionSection::ReadMode mode);
  void Load(const std::u16string& name, CHLVSessionSection::ReadMode mode);
  void WriteHeaderValues(const std::u16string& name);
  void SetRootValue(const std::u16string& name, const std::u16string& text);

  int m_nVersionHi = 1;
  int m_nVersionLo = 0;
  std::u16string m_strDirectory = u"/";
  std::u16string m_strCurrentFile;
  CHLVSessionSection* m_pOpenSection = nullptr;
  std::unique_ptr<CHLVSessionSection> m_pRoot;
  std::vector<CHLVSessionInfo> m_SessionList;
  std::vector<std::u16string> m_NameList;
  std::vector<std::u16string> m_SkippedFiles;
  std::filesystem::path m_SecretKeyFile;
};

// "New session [YYYY-MM-DD HH.MM.SS]" of now.
std::u16string HLVNewSessionName();

// A session name as its line of "Sessions.txt", and back.
std::u16string HLVSessionListLine(std::u16string_view name);
std::u16string HLVSessionNameOfListLine(std::u16string_view line);
