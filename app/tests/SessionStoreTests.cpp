#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <functional>

#include "app/sessions/HLVSessionManager.h"
#include "app/sessions/HLVSessionSecret.h"
#include "app/tests/AppTestFolders.h"
#include "platform/text/Text.h"

namespace fs = std::filesystem;

namespace {

class SessionStore : public UserFolders {
 protected:
  void SetUp() override {
    UserFolders::SetUp();
    folder_ = root_ / "sessions";
    store_.SetDirectory(nr::FromUtf8(folder_.string()));
  }
  // The tree of the open root as one line: values as name=text, sections in braces.
  static std::string Dump(const CHLVSessionSection& section) {
    std::string out = nr::ToUtf8(section.GetName()) + "{";
    for (const auto& v : section.Values()) out += nr::ToUtf8(v->m_strName) + "=" + nr::ToUtf8(v->m_strText) + ";";
    for (const auto& c : section.Children()) out += Dump(*c);
    return out + "}";
  }
  fs::path folder_;
  CHLVSessionManager store_;
};

std::u16string ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const CHLVSessionManagerException& e) {
    return e.GetErrorMessage();
  }
  return u"";
}

const std::u16string kMalformed = u"The session file is not well formed, or the stored session cannot be rebuilt.";

}  // namespace

// The stored form, byte for byte: UTF-16LE without a byte order mark, CR LF, no escaping
// of "<", ">" or "/", no indentation, and line breaks inside values in their escaped form.
TEST_F(SessionStore, WritesTheGoldenFileByteForByte) {
  store_.SetVersion(2, 0);
  store_.OpenSection(u"ConnectionSource", 1);
  store_.OpenSection(u"Common", 1);
  store_.WriteInt(u"DBType", 8);
  store_.WriteString(u"DatabaseName", u"  Caf\u00e9 <a/b> \u4e2d ", 0);
  store_.CloseSection();
  store_.WriteString(u"Filter", u"WHERE a = 1\r\nAND b = '\x1B'\n", 0);
  store_.CloseSection();
  store_.OpenSection(u"Structure", 1);
  store_.WriteInt(u"ThreadsCount", -1);
  store_.CloseSection();
  ASSERT_EQ(store_.Save(u"Golden", 0, nullptr), 1);

  const std::string golden = ReadBytes(fs::path(NR_SOURCE_DIR) / "app/tests/data/Golden.sav");
  ASSERT_FALSE(golden.empty());
  EXPECT_EQ(ReadBytes(folder_ / "Golden.sav"), golden);

  CHLVSessionManager reader;
  reader.SetDirectory(nr::FromUtf8(folder_.string()));
  reader.Open(u"Golden");
  EXPECT_EQ(Dump(reader.GetRoot()), Dump(store_.GetRoot()));
  reader.OpenSection(u"ConnectionSource", 0);
  EXPECT_EQ(reader.ReadString(u"Filter", u"", 0), u"WHERE a = 1\r\nAND b = '\x1B'\n");
}

// The reader's rules, one stored file each.
TEST_F(SessionStore, ReaderRules) {
  struct Case {
    const char* what;
    std::u16string text;
    std::string tree;  // empty: the file is malformed
  } cases[] = {
      {"plain", u"<Session>\n<Name>S</Name>\n<A>\n<v>1</v>\n</A>\n</Session>\n", "Session{Name=S;A{v=1;}}"},
      {"empty line", u"<Session>\n<Name>S</Name>\n\n</Session>\n", ""},
      {"line without marks", u"<Session>\n<Name>S</Name>\nplain words\n</Session>\n", ""},
      {"truncated file", u"<Session>\n<Name>S</Name>\n<A>\n<v>1</v>\n", "Session{Name=S;A{v=1;}}"},
      {"duplicate values", u"<Session>\n<Name>S</Name>\n<v>1</v>\n<v>2</v>\n</Session>\n", "Session{Name=S;v=1;v=2;}"},
      {"closing name not compared", u"<Session>\n<Name>S</Name>\n<A>\n</B>\n<v>2</v>\n</X>\n",
       "Session{Name=S;v=2;A{}}"},
      {"marks inside a value", u"<Session>\n<Name>S</Name>\n<v> a<b>/c </v>\n", "Session{Name=S;v= a<b>/c ;}"},
      {"text before the root line", u"junk\n<x>\n<Session>\n<Name>S</Name>\n", "Session{Name=S;}"},
      {"blanks and CRs around lines", u"<Session>\n  <Name>S</Name>\r\r\n<A>\r\n", "Session{Name=S;A{}}"},
      {"no root line", u"<Name>S</Name>\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(folder_ / "case.sav", SessionBytes(c.text));
    store_.RefreshSessionList();
    const std::u16string error = ErrorOf([&] { store_.Open(u"S"); });
    if (c.tree.empty()) {
      EXPECT_TRUE(error == kMalformed || error == u"No stored session has that name.") << nr::ToUtf8(error);
    } else {
      EXPECT_EQ(error, u"");
      EXPECT_EQ(Dump(store_.GetRoot()), c.tree);
    }
  }
  // Readers see the first of repeated values.
  WriteBytes(folder_ / "case.sav", SessionBytes(u"<Session>\n<Name>S</Name>\n<v>1</v>\n<v>2</v>\n"));
  store_.RefreshSessionList();
  store_.Open(u"S");
  EXPECT_EQ(store_.ReadInt(u"v", 0), 1);
}

TEST_F(SessionStore, SummaryStopsAtTheStructureInAnyLetterCase) {
  WriteBytes(folder_ / "s.sav",
             SessionBytes(u"<Session>\n<Name>S</Name>\n<ConnectionSource>\n<x>1</x>\n</ConnectionSource>\n"
                          u"<STRUCTURE>\nbroken line\n</STRUCTURE>\n<After>\n</After>\n</Session>\n"));
  store_.RefreshSessionList();
  store_.OpenSummary(u"S");
  EXPECT_EQ(Dump(store_.GetRoot()), "Session{Name=S;ConnectionSource{x=1;}}");
  EXPECT_EQ(ErrorOf([&] { store_.Open(u"S"); }), kMalformed);
}

// One file that holds no session is left out; the list, saving and deleting go on.
TEST_F(SessionStore, AnUnreadableFileIsSkippedAndBlocksNothing) {
  WriteBytes(folder_ / "empty.sav", "");
  WriteBytes(folder_ / "a.sav", SessionBytes(u"<Session>\n<Name>Alpha</Name>\n</Session>\n"));
  store_.RefreshSessionList();
  EXPECT_EQ(store_.GetSessionNames(), std::vector<std::u16string>{u"Alpha"});
  EXPECT_EQ(store_.GetSkippedFiles(), std::vector<std::u16string>{u"empty.sav"});
  EXPECT_EQ(store_.Save(u"Beta", 0, nullptr), 1);
  EXPECT_EQ(store_.DeleteSession(u"Alpha", 0, nullptr), 1);
  EXPECT_EQ(store_.GetSessionNames(), std::vector<std::u16string>{u"Beta"});
  EXPECT_EQ(ReadBytes(folder_ / "Sessions.txt"), "Beta\n");
}

TEST_F(SessionStore, ListShowsTheNameInsideEachFileAndSavesNeverTakeAnothersFile) {
  EXPECT_EQ(ReadBytes(folder_ / "Sessions.txt"), "");  // an empty folder lists nothing
  WriteBytes(folder_ / "Other.sav", SessionBytes(u"<Session>\n<Name>Caf\u00e9 \u4e2d</Name>\n</Session>\n"));
  store_.RefreshSessionList();
  EXPECT_EQ(store_.FindSessionFile(u"Caf\u00e9 \u4e2d"), u"Other.sav");
  EXPECT_EQ(ReadBytes(folder_ / "Sessions.txt"), "Caf\xC3\xA9 \xE4\xB8\xAD\n");

  // A new session named like another session's file gets a file of its own.
  WriteBytes(folder_ / "New.sav", SessionBytes(u"<Session>\n<Name>Someone else</Name>\n</Session>\n"));
  store_.RefreshSessionList();
  ASSERT_EQ(store_.Save(u"New", 0, nullptr), 1);
  EXPECT_EQ(store_.FindSessionFile(u"New"), u"New (2).sav");
  EXPECT_EQ(store_.FindSessionFile(u"Someone else"), u"New.sav");
  // A name with a folder separator stays inside the sessions folder.
  ASSERT_EQ(store_.Save(u"../escape/x", 0, nullptr), 1);
  EXPECT_EQ(store_.FindSessionFile(u"../escape/x"), u".._escape_x.sav");
  EXPECT_TRUE(fs::exists(folder_ / ".._escape_x.sav"));
}

TEST_F(SessionStore, OverwriteQuestionOnlyForAnotherStoredSession) {
  ASSERT_EQ(store_.Save(u"A", 0, nullptr), 1);
  ASSERT_EQ(store_.Save(u"B", 0, nullptr), 1);  // B is now the current file
  EXPECT_EQ(store_.Save(u"B", 1, nullptr), 1);  // its own name: no question
  store_.Reset();
  // The unattended message boxes answer with the default button, Yes.
  EXPECT_EQ(store_.Save(u"A", 1, nullptr), 1);
  EXPECT_EQ(store_.GetSessionNames().size(), 2u);
}

TEST_F(SessionStore, SerializerErrorsAndSectionRules) {
  EXPECT_EQ(ErrorOf([&] { store_.CloseSection(); }), u"A section of the stored session was closed at its root.");
  EXPECT_EQ(ErrorOf([&] { store_.OpenSection(u"Missing", 0); }), u"The stored session has no section of that name.");
  EXPECT_EQ(ErrorOf([&] { store_.DeleteValue(u"Missing"); }), u"The stored session has no value of that name.");
  EXPECT_EQ(ErrorOf([&] { store_.Open(u"Nobody"); }), u"No stored session has that name.");
  // Opening with create twice leaves one section with the second write only.
  for (int round : {1, 2}) {
    store_.OpenSection(u"S", 1);
    store_.WriteInt(round == 1 ? u"first" : u"second", round);
    store_.CloseSection();
  }
  EXPECT_EQ(store_.GetSectionNames(), std::vector<std::u16string>{u"S"});
  store_.OpenSection(u"S", 0);
  EXPECT_EQ(store_.GetValueNames(), std::vector<std::u16string>{u"second"});
}

// The password is stored sealed with the user's key; a changed text reads as empty.
TEST_F(SessionStore, SecretRoundTripAndTamperedSecret) {
  const std::u16string password = u"p\u00e4ss <w/rd> ";
  store_.OpenSection(u"C", 1);
  store_.WriteString(u"UserPass", password, 1);
  store_.CloseSection();
  ASSERT_EQ(store_.Save(u"Secret", 0, nullptr), 1);
  const std::string bytes = ReadBytes(folder_ / "Secret.sav");
  EXPECT_EQ(bytes.find(SessionBytes(u"p\u00e4ss")), std::string::npos);
  EXPECT_NE(bytes.find(SessionBytes(u"<UserPass>NRP1:")), std::string::npos);

  CHLVSessionManager reader;
  reader.SetDirectory(nr::FromUtf8(folder_.string()));
  reader.Open(u"Secret");
  reader.OpenSection(u"C", 0);
  EXPECT_EQ(reader.ReadString(u"UserPass", u"", 1), password);

  // Change one hexadecimal digit of the sealed text.
  std::string tampered = bytes;
  const auto at = tampered.find(SessionBytes(u"NRP1:")) + 2 * 10;
  tampered[at] = tampered[at] == '0' ? '1' : '0';
  WriteBytes(folder_ / "Secret.sav", tampered);
  reader.Open(u"Secret");
  reader.OpenSection(u"C", 0);
  EXPECT_EQ(reader.ReadString(u"UserPass", u"default", 1), u"");
}

TEST_F(SessionStore, OlderScrambledSecretsStillRead) {
  // "ab" in the older form: each unit with the next mask of the fixed sequence (seed 1).
  std::uint32_t state = 1;
  std::u16string stored;
  for (char16_t unit : std::u16string(u"ab")) {
    state = state * 214013u + 2531011u;
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%04X", static_cast<unsigned>(unit ^ static_cast<std::uint16_t>(state >> 16)));
    stored += nr::FromAscii(buffer);
  }
  EXPECT_EQ(HLVUnprotectSecret(stored, root_ / "key"), u"ab");
  EXPECT_EQ(HLVUnprotectSecret(stored + u"12", root_ / "key"), u"ab");  // an incomplete group is ignored
  EXPECT_EQ(HLVUnprotectSecret(u"NRP1:ZZ", root_ / "key"), u"");
}

// Without a trusted key the password is left out, never written in the clear.
TEST_F(SessionStore, PasswordThatCannotBeProtectedIsNotStored) {
  const fs::path key = root_ / "untrusted.key";
  WriteBytes(key, std::string(32, 'k'));
  ::chmod(key.c_str(), 0644);
  store_.SetSecretKeyFile(key);
  store_.WriteString(u"UserPass", u"hunter2", 1);
  EXPECT_EQ(store_.GetRoot().FindValue(u"UserPass")->m_strText, u"");
}

// A failed write leaves the stored session as it was.
TEST_F(SessionStore, FailedSaveKeepsTheStoredSession) {
  ASSERT_EQ(store_.Save(u"Keep", 0, nullptr), 1);
  const std::string before = ReadBytes(folder_ / "Keep.sav");
  fs::create_directory(folder_ / "Keep.sav.tmp");  // the temporary file cannot be created
  store_.OpenSection(u"New", 1);
  store_.CloseSection();
  EXPECT_ANY_THROW(store_.Save(u"Keep", 0, nullptr));
  EXPECT_EQ(ReadBytes(folder_ / "Keep.sav"), before);
}
