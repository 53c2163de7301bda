/*
 * Keeps one session in memory as a tree of sections and stores sessions as .sav files in a folder.
 * Reading and writing of values go through a cursor, the open section, which OpenSection and
 * CloseSection move down and up the tree; the store operations work on the root. SetDirectory
 * comes before loading or saving, because it sets the folder and builds the list in which sessions
 * are looked up by name. That list is rebuilt from the file headers after every save or delete,
 * and is also written to Sessions.txt with one escaped name per line.
 */
#include "app/sessions/HLVSessionManager.h"

#include <algorithm>
#include <iostream>

#include "app/resources/HLVResourceLibrary.h"
#include "app/sessions/HLVSessionSecret.h"
#include "app/settings/HLVClock.h"
#include "app/settings/HLVProduct.h"
#include "core/copy/HLVStdioFile.h"
#include "platform/files/PrivateFolder.h"
#include "platform/text/Format.h"
#include "platform/text/LeadingInt.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageBox.h"

namespace {

constexpr char16_t kRootName[] = u"Session";

// The fallback stands in for a missing value only; a value that is present but empty is returned
// as it is.
std::u16string ValueOf(const CHLVSessionSection& section, const std::u16string& name, std::u16string fallback) {
  const CHLVSessionValue* value = section.FindValue(name);
  return value ? value->m_strText : std::move(fallback);
}

std::u16string PathText(const std::filesystem::path& path) { return nr::FromUtf8(path.string()); }

}  // namespace

// The base class is initialised before the member, so the message is converted to UTF-8 for what()
// first and moved away afterwards.
CHLVSessionManagerException::CHLVSessionManagerException(std::u16string message)
    : std::runtime_error(nr::ToUtf8(message)), m_strMessage(std::move(message)) {}

CHLVSessionManagerException CHLVSessionManagerException::FromResource(std::uint32_t id) {
  return CHLVSessionManagerException(HLVLoadString(id));
}

// Colons and slashes in the time become dots, so 10:20 turns into 10.20 and the name can serve as
// a file name without a path separator.
std::u16string HLVNewSessionName() {
  std::u16string stamp = HLVNowText();
  nr::ReplaceAll(stamp, u":", u".");
  nr::ReplaceAll(stamp, u"/", u".");
  return nr::Format(u"New session [%s]", stamp);
}

CHLVSessionManager::CHLVSessionManager()
    : m_pRoot(std::make_unique<CHLVSessionSection>(kRootName)) {
  // Points into the tree that m_pRoot owns and is never null, so the operations below use it
  // unchecked. Whatever removes sections must not leave it on a removed one.
  m_pOpenSection = m_pRoot.get();
  WriteHeaderValues(HLVNewSessionName());
}

CHLVSessionManager::~CHLVSessionManager() = default;

// ---- serializer operations: all act on the open section ----

std::vector<std::u16string> CHLVSessionManager::GetSectionNames() {
  // The list is kept in the section and rebuilt on each call; the caller receives a copy.
  auto& names = m_pOpenSection->m_SectionNames;
  names.clear();
  for (const auto& child : m_pOpenSection->Children()) names.push_back(child->GetName());
  return names;
}

std::vector<std::u16string> CHLVSessionManager::GetValueNames() {
  auto& names = m_pOpenSection->m_ValueNames;
  names.clear();
  for (const auto& value : m_pOpenSection->Values()) names.push_back(value->m_strName);
  return names;
}

int CHLVSessionManager::SectionExists(std::u16string name) { return m_pOpenSection->FindChild(name) ? 1 : 0; }

int CHLVSessionManager::ValueExists(std::u16string name) { return m_pOpenSection->FindValue(name) ? 1 : 0; }

// With create set, a child of that name is removed with all it holds and an empty one is opened,
// so writing a section again leaves nothing of the old one behind. Without it the child must
// exist, and a failed open leaves the open section where it was.
void CHLVSessionManager::OpenSection(std::u16string name, int create) {
  if (create) {
    m_pOpenSection->RemoveChild(name);
    m_pOpenSection = m_pOpenSection->AddChild(std::move(name));
    return;
  }
  CHLVSessionSection* child = m_pOpenSection->FindChild(name);
  if (!child) throw CHLVSessionManagerException::FromResource(3603);
  m_pOpenSection = child;
}

// Each OpenSection needs its own CloseSection. The root has no parent to go to, so closing it
// throws.
void CHLVSessionManager::CloseSection() {
  if (m_pOpenSection == m_pRoot.get()) throw CHLVSessionManagerException::FromResource(3606);
  m_pOpenSection = m_pOpenSection->GetParent();
}

// Looks only among the children of the open section, so the open section itself cannot be deleted
// from under the cursor.
void CHLVSessionManager::DeleteSection(std::u16string name) {
  if (!m_pOpenSection->RemoveChild(name)) throw CHLVSessionManagerException::FromResource(3603);
}

void CHLVSessionManager::DeleteValue(std::u16string name) {
  if (!m_pOpenSection->RemoveValue(name)) throw CHLVSessionManagerException::FromResource(3604);
}

// The default is for a missing value only; text that is there always goes through LeadingInt.
std::int32_t CHLVSessionManager::ReadInt(std::u16string name, std::int32_t defaultValue) {
  const CHLVSessionValue* value = m_pOpenSection->FindValue(name);
  return value ? nr::LeadingInt(value->m_strText) : defaultValue;
}

// The secret flag must match the one used in writing, since the stored text does not say whether
// it is protected. A default is returned as given, without being unprotected.
std::u16string CHLVSessionManager::ReadString(std::u16string name, std::u16string defaultValue, int secret) {
  const CHLVSessionValue* value = m_pOpenSection->FindValue(name);
  if (!value) return defaultValue;
  return secret ? HLVUnprotectSecret(value->m_strText, SecretKeyFile()) : value->m_strText;
}

void CHLVSessionManager::WriteInt(std::u16string name, std::int32_t value) {
  WriteString(std::move(name), nr::Format(u"%d", value), 0);
}

void CHLVSessionManager::WriteString(std::u16string name, std::u16string value, int secret) {
  if (secret) {
    auto stored = HLVProtectSecret(value, SecretKeyFile());
    // Overwrites this function's own copy of the plain text as soon as the protected form exists,
    // before the outcome is looked at.
    std::fill(value.begin(), value.end(), u'\0');
    if (!stored) {
      // Never in the clear: without protection the session keeps no password.
      std::cerr << "Tavrel: the password could not be protected and is not stored.\n";
      // An empty text takes the place of the password, so an earlier one stored under the same
      // name is replaced as well.
      stored.emplace();
    }
    value = std::move(*stored);
  }
  // Overwrites in place, so a name written twice still has one value in the section.
  if (CHLVSessionValue* existing = m_pOpenSection->FindValue(name))
    existing->m_strText = std::move(value);
  else
    m_pOpenSection->AddValue(std::move(name), std::move(value));
}

// ---- store operations ----

std::filesystem::path CHLVSessionManager::SecretKeyFile() const {
  return m_SecretKeyFile.empty() ? HLVDefaultSecretKeyFile() : m_SecretKeyFile;
}

// Works on the root whichever section is open, so the header can be written in the middle of other
// writing.
void CHLVSessionManager::SetRootValue(const std::u16string& name, const std::u16string& text) {
  if (CHLVSessionValue* existing = m_pRoot->FindValue(name))
    existing->m_strText = text;
  else
    m_pRoot->AddValue(name, text);
}

void CHLVSessionManager::WriteHeaderValues(const std::u16string& name) {
  SetRootValue(u"Name", name);
  SetRootValue(u"VersionHi", nr::Format(u"%d", m_nVersionHi));
  SetRootValue(u"VersionLo", nr::Format(u"%d", m_nVersionLo));
}

void CHLVSessionManager::SetVersion(int high, int low) {
  m_nVersionHi = high;
  m_nVersionLo = low;
  SetRootValue(u"VersionHi", nr::Format(u"%d", high));
  SetRootValue(u"VersionLo", nr::Format(u"%d", low));
}

// The trailing slash is added before the folder is stored. The folder must exist before the
// refresh, which creates Sessions.txt in it.
void CHLVSessionManager::SetDirectory(std::u16string folder) {
  if (!folder.empty() && folder.back() != u'/') folder += u'/';
  m_strDirectory = std::move(folder);
  if (!nr::MakePrivateFolder(std::filesystem::path(nr::ToUtf8(m_strDirectory)))) throw CHLVSessionManagerException::FromResource(3608);
  RefreshSessionList();
}

std::filesystem::path CHLVSessionManager::PathOf(const std::u16string& fileName) const {
  return std::filesystem::path(nr::ToUtf8(m_strDirectory)) / nr::ToUtf8(fileName);
}

// Skips lines until one contains the Session tag; that line is used up, so ReadFrom starts with
// the one after it. False covers both a file that does not open and one without the tag, and in
// either case root is left untouched.
bool CHLVSessionManager::ReadSessionFile(const std::u16string& fileName, CHLVSessionSection& root,
                                         CHLVSessionSection::ReadMode mode) {
  CHLVStdioFile file;
  if (!file.Open(PathText(PathOf(fileName)), CHLVStdioFile::modeRead | CHLVStdioFile::typeBinary)) return false;
  std::u16string line;
  while (file.ReadString(line))
    if (line.find(u"<Session>") != std::u16string::npos) {
      root.ReadFrom(file, mode);
      return true;
    }
  return false;
}

// Reads into a root of its own, so listing the folder does not disturb the session in memory.
CHLVSessionInfo CHLVSessionManager::ReadSessionHeader(const std::u16string& fileName) {
  CHLVSessionSection root(kRootName);
  if (!ReadSessionFile(fileName, root, CHLVSessionSection::ReadMode::Header))
    throw CHLVSessionManagerException::FromResource(3605);
  CHLVSessionInfo info;
  info.m_strName = ValueOf(root, u"Name", u"Unnamed");
  info.m_strFileName = fileName;
  info.m_nVersionHi = nr::LeadingInt(ValueOf(root, u"VersionHi", u"0"));
  info.m_nVersionLo = nr::LeadingInt(ValueOf(root, u"VersionLo", u"0"));
  return info;
}

void CHLVSessionManager::RefreshSessionList() {
  CHLVStdioFile list;
  // Recreated on every refresh. If it cannot be opened, the list in memory is still built, and the
  // IsOpen checks below skip the writing.
  list.Open(PathText(PathOf(u"Sessions.txt")), CHLVStdioFile::modeCreate | CHLVStdioFile::modeWrite);
  m_SessionList.clear();
  m_SkippedFiles.clear();

  std::vector<std::u16string> files;
  std::error_code ec;
  // The error code lets a folder that cannot be opened count as empty. Asking for the .sav
  // extension leaves out Sessions.txt and the .sav.tmp files that Save uses.
  for (const auto& entry : std::filesystem::directory_iterator(PathOf(u""), ec))
    if (entry.path().extension() == ".sav" && entry.is_regular_file(ec)) files.push_back(nr::FromUtf8(entry.path().filename().string()));
  // Directory order is not defined; sorting makes the list, and the choice among sessions of equal
  // name, the same each time.
  std::sort(files.begin(), files.end());

  for (const std::u16string& file : files) {
    try {
      m_SessionList.push_back(ReadSessionHeader(file));
    } catch (const CHLVSessionManagerException&) {
      // Another tool's file, or a broken one: leave it out and let the rest work.
      m_SkippedFiles.push_back(file);
      std::cerr << "Tavrel: " << nr::ToUtf8(file) << " holds no session and is left out of the session list.\n";
      continue;
    }
    if (list.IsOpen()) list.WriteLine(HLVSessionListLine(m_SessionList.back().m_strName));
  }
  if (list.IsOpen()) list.Close();
}

// The reference is to a member that the next call refills, so a caller who needs the names longer
// must copy them.
const std::vector<std::u16string>& CHLVSessionManager::GetSessionNames() {
  RefreshSessionList();
  m_NameList.clear();
  for (const CHLVSessionInfo& info : m_SessionList) m_NameList.push_back(info.m_strName);
  return m_NameList;
}

// Searches the list of the last refresh, not the disk. If a.sav and b.sav both hold the name X,
// the later one, b.sav, is found. An empty result means no such session.
std::u16string CHLVSessionManager::FindSessionFile(const std::u16string& name) const {
  std::u16string found;
  for (const CHLVSessionInfo& info : m_SessionList)
    if (info.m_strName == name) found = info.m_strFileName;
  return found;
}

std::u16string CHLVSessionManager::MakeSessionFileName(const std::u16string& name) {
  // The name is the user's; as a file name it must stay inside the sessions folder.
  std::u16string file = name;
  // A slash would lead into another folder, and a null character would cut the path short where it
  // is passed on as a C string. The name a/b gives a_b.sav, while the header keeps the true name.
  std::replace(file.begin(), file.end(), u'/', u'_');
  std::replace(file.begin(), file.end(), u'\0', u'_');
  return file + u".sav";
}

void CHLVSessionManager::Load(const std::u16string& name, CHLVSessionSection::ReadMode mode) {
  const std::u16string file = FindSessionFile(name);
  if (file.empty()) throw CHLVSessionManagerException::FromResource(3607);
  // Back to the root before reading, so the cursor is not left on a child section while the tree
  // under it is being read, even if the read throws.
  m_pOpenSection = m_pRoot.get();
  if (!ReadSessionFile(file, *m_pRoot, mode)) throw CHLVSessionManagerException::FromResource(3605);
  // Set only after a successful read; Save compares against it to tell the loaded session's own
  // file from another's.
  m_strCurrentFile = file;
  m_pOpenSection = m_pRoot.get();
}

void CHLVSessionManager::Open(const std::u16string& name) { Load(name, CHLVSessionSection::ReadMode::Full); }

void CHLVSessionManager::OpenSummary(const std::u16string& name) { Load(name, CHLVSessionSection::ReadMode::Summary); }

int CHLVSessionManager::Save(std::u16string name, int check, NRWindowHandle owner) {
  // An empty name means saving under the name already in the header.
  if (name.empty()) name = ValueOf(*m_pRoot, u"Name", u"Noname");
  std::u16string file = FindSessionFile(name);
  if (file.empty()) {
    // A new session never takes over the file of another one that happens to bear its name.
    file = MakeSessionFileName(name);
    // Drops the four characters of .sav so that a number can go before them. If a_b.sav already
    // belongs to the session a_b, saving a/b tries a_b (2).sav, then a_b (3).sav, until a name is
    // free.
    const std::u16string stem = file.substr(0, file.size() - 4);
    std::error_code ec;
    for (int n = 2; std::filesystem::exists(PathOf(file), ec); ++n) file = nr::Format(u"%s (%d).sav", stem, n);
  } else if (check && file != m_strCurrentFile) {
    // Asked only when check is set and the name belongs to a file other than the current one;
    // saving the loaded session again asks nothing. Any answer but Yes returns 0 with nothing
    // written.
    const int answer = nr::ShowMessageBox(nr::Format(HLVLoadString(4050), name), HLVCaption(),
                                          nr::kMbYesNo | nr::kMbIconWarning);
    if (answer != nr::kIdYes) return 0;
  }
  // Done after the question, so a refused save leaves the header in memory as it was.
  WriteHeaderValues(name);

  // Written beside the session and renamed over it: a failed write leaves the stored one whole.
  const std::filesystem::path target = PathOf(file);
  std::filesystem::path temp = target;
  // In the same folder as the target, so the rename stays within one file system.
  temp += ".tmp";
  CHLVStdioFile out;
  CHLVFileException error("");
  if (!out.Open(PathText(temp), CHLVStdioFile::modeCreate | CHLVStdioFile::modeWrite | CHLVStdioFile::typeBinary, &error))
    throw error;
  try {
    m_pRoot->WriteTo(out);
    // Closed inside the try block, so an error that shows up only on closing also removes the
    // temporary file and leaves the stored session alone.
    out.Close();
  } catch (...) {
    std::error_code ec;
    std::filesystem::remove(temp, ec);
    throw;
  }
  std::error_code ec;
  std::filesystem::rename(temp, target, ec);
  if (ec) {
    std::filesystem::remove(temp, ec);
    throw CHLVFileException(target.string() + ": the session file could not be replaced");
  }
  // From here on the session in memory counts as the one in this file, and the refresh makes its
  // name known to FindSessionFile.
  m_strCurrentFile = file;
  RefreshSessionList();
  return 1;
}

int CHLVSessionManager::DeleteSession(const std::u16string& name, int confirm, NRWindowHandle owner) {
  const std::u16string file = FindSessionFile(name);
  if (file.empty()) throw CHLVSessionManagerException::FromResource(3607);
  if (confirm) {
    const int answer = nr::ShowMessageBox(nr::Format(HLVLoadString(4058), name), HLVCaption(),
                                          nr::kMbYesNo | nr::kMbIconWarning);
    if (answer != nr::kIdYes) return 0;
  }
  std::error_code ec;
  // remove also returns false without an error code when the file was already gone, hence the two
  // messages.
  if (!std::filesystem::remove(PathOf(file), ec))
    throw CHLVFileException(PathOf(file).string() + ": " + (ec ? ec.message() : "the file does not exist"));
  RefreshSessionList();
  return 1;
}

// Drops the child sections and moves the cursor back to the root, as it may have been in one of
// them. Values held by the root itself, the header among them, stay.
void CHLVSessionManager::Reset() {
  m_pRoot->RemoveChildren();
  m_pOpenSection = m_pRoot.get();
}

// Keeps a name on one line: a line feed becomes a backslash and n, a carriage return a backslash
// and r. The backslash is doubled so that one already in the name cannot be mistaken for such a
// pair.
std::u16string HLVSessionListLine(std::u16string_view name) {
  std::u16string line;
  for (char16_t c : name) {
    if (c == u'\\') line += u"\\\\";
    else if (c == u'\r') line += u"\\r";
    else if (c == u'\n') line += u"\\n";
    else line += c;
  }
  return line;
}

// Reverses HLVSessionListLine. Pairs are taken from left to right and both characters are used up,
// so two backslashes and an n give one backslash and an n, not a line feed. A backslash before any
// other character, or at the end of the line, is kept as it stands.
std::u16string HLVSessionNameOfListLine(std::u16string_view line) {
  std::u16string name;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char16_t next = i + 1 < line.size() ? line[i + 1] : u'\0';
    if (line[i] == u'\\' && (next == u'\\' || next == u'r' || next == u'n')) {
      name += next == u'r' ? u'\r' : next == u'n' ? u'\n' : u'\\';
      ++i;
    } else {
      name += line[i];
    }
  }
  return name;
}
