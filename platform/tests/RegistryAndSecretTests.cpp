/*
 * Checks two stores that keep their data in files: registry values by section and name, and
 * secrets sealed with a key file. Each test works in a TempFolder of its own. Several tests open a
 * second object on the same file, so that what they read has gone through the disk. The secret
 * tests also cover the mode and the content of the key file.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/crypto/SecretBox.h"
#include "platform/registry/Registry.h"

using namespace nr;
namespace fs = std::filesystem;

namespace {

// Tests declare it before the stores that use its path, so it is destroyed after them and takes
// their files with it.
class TempFolder {
 public:
  TempFolder() {
    char pattern[] = "/tmp/nr-platform-XXXXXX";
    path_ = ::mkdtemp(pattern);
  }
  ~TempFolder() {
    // Keeps a failed removal from throwing out of the destructor, which would end the program.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

}  // namespace

TEST(Registry, MissingFileSectionOrValueReadsAsNothing) {
  TempFolder dir;
  // Neither the folder nor the file exists yet. Reading finds no value, and the first write
  // creates both.
  RegistryStore store(dir.path() / "none" / "settings.reg");
  EXPECT_FALSE(store.Read(u"Common", u"ConfirmExit"));
  ASSERT_TRUE(store.WriteDword(u"Common", u"ConfirmExit", 0));
  EXPECT_FALSE(store.Read(u"Common", u"Other"));
  EXPECT_FALSE(store.Read(u"Logger", u"ConfirmExit"));
  // A stored 0 is a value and differs from the empty result for a missing one.
  EXPECT_EQ(store.ReadDword(u"Common", u"ConfirmExit"), 0u);
}

TEST(Registry, ValuesKeepTypeAndEveryCharacter) {
  TempFolder dir;
  RegistryStore store(dir.path() / "settings.reg");
  // Holds separators, brackets, a real line break and a trailing space. The backslash followed by
  // n is two characters and must not come back as a line break.
  const std::u16string awkward = u"C:\\x=[y]\r\nZ\u00e9\u4e2d \\n ";
  RegistryStore::Batch batch;
  batch.SetDword(u"Common", u"ConfirmExit", 1);
  batch.SetString(u"Common", u"HomeDir", awkward);
  // The section name contains the characters that close a section header and split a name from its
  // value; the number is the largest of 32 bits.
  batch.SetDword(u"Modified[=]", u"18", 0xFFFFFFFFu);
  batch.SetString(u"Logger", u"Empty", u"");
  ASSERT_TRUE(store.Write(batch));

  RegistryStore again(store.File());
  EXPECT_EQ(again.ReadString(u"Common", u"HomeDir"), awkward);
  EXPECT_EQ(again.ReadDword(u"Common", u"ConfirmExit"), 1u);
  EXPECT_EQ(again.ReadDword(u"Modified[=]", u"18"), 0xFFFFFFFFu);
  EXPECT_EQ(again.ReadString(u"Logger", u"Empty"), u"");
  // A value of the other type is no value of the type asked for.
  EXPECT_FALSE(again.ReadString(u"Common", u"ConfirmExit"));
  EXPECT_FALSE(again.ReadDword(u"Common", u"HomeDir"));
  // Registry names compare without regard to case; a rewrite replaces the value in place.
  ASSERT_TRUE(again.WriteString(u"COMMON", u"homedir", u"/opt/"));
  // The first store sees what the second one wrote, so it cannot answer from values it kept
  // earlier.
  EXPECT_EQ(store.ReadString(u"Common", u"HomeDir"), u"/opt/");
}

// Programs that write at the same time lose nothing of each other's values.
TEST(Registry, ConcurrentWritersKeepEveryValue) {
  TempFolder dir;
  const fs::path file = dir.path() / "settings.reg";
  std::vector<std::thread> writers;
  for (int w = 0; w < 4; ++w)
    writers.emplace_back([&file, w] {
      // Each thread has its own store, so a lock inside one object would not help; the writers
      // have to be kept apart through the file. A writer that saved an old copy would drop some of
      // the 4 * 25 = 100 values.
      RegistryStore store(file);
      for (int i = 0; i < 25; ++i)
        store.WriteDword(u"S" + std::u16string(1, char16_t(u'0' + w)), u"V" + std::u16string(1, char16_t(u'a' + i)),
                         static_cast<std::uint32_t>(i));
    });
  for (auto& t : writers) t.join();
  RegistryStore store(file);
  for (int w = 0; w < 4; ++w)
    for (int i = 0; i < 25; ++i)
      EXPECT_EQ(store.ReadDword(u"S" + std::u16string(1, char16_t(u'0' + w)), u"V" + std::u16string(1, char16_t(u'a' + i))),
                static_cast<std::uint32_t>(i));
}

TEST(Registry, DefaultFileLiesUnderTheUsersConfigFolder) {
  TempFolder dir;
  ::setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
  // The folder is worked out from the variable set just above, so the order matters. Both names
  // become folders as they are, with spaces and ampersand.
  RegistryStore store(u"Korvane Technologies", u"Velmora for MSSQL & DB2");
  EXPECT_EQ(store.File(), dir.path() / "Korvane Technologies" / "Velmora for MSSQL & DB2" / "settings.reg");
  ::unsetenv("XDG_CONFIG_HOME");
}

TEST(SecretBox, SealedBytesOpenOnlyUnchangedAndWithTheSameKey) {
  TempFolder dir;
  SecretBox box(dir.path() / "secret.key");
  // Zero bytes and 0xFF show that the content is handled as bytes with a length, not as text.
  const std::vector<std::uint8_t> clear{'p', 0, 'w', 0, 0xFF, 0};
  // The first Seal also creates the key file, whose mode is checked below.
  const auto sealed = box.Seal(clear);
  ASSERT_TRUE(sealed);
  EXPECT_EQ(box.Open(*sealed), clear);

  struct stat st {};
  ASSERT_EQ(::stat(box.KeyFile().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // Flips the lowest bit of one byte at a time, through the whole sealed block, so no part of it
  // may go unchecked.
  for (std::size_t i = 0; i < sealed->size(); ++i) {
    auto tampered = *sealed;
    tampered[i] ^= 0x01;
    EXPECT_FALSE(box.Open(tampered)) << "byte " << i;
  }
  EXPECT_FALSE(box.Open(std::vector<std::uint8_t>(sealed->begin(), sealed->end() - 1)));
  EXPECT_FALSE(SecretBox(dir.path() / "other.key").Open(*sealed));  // opening never makes a key
  SecretBox other(dir.path() / "other.key");
  // Sealing creates the second key, so the refusal below comes from a different key and not from a
  // missing one.
  ASSERT_TRUE(other.Seal(clear));
  EXPECT_FALSE(other.Open(*sealed));
}

// A key file that others can read, or that is not a key, is never used: nothing is sealed.
TEST(SecretBox, UntrustedKeyFileSealsNothing) {
  TempFolder dir;
  // The 32 letters written next have the length of a key. The braces close the file before its
  // mode is changed or it is read.
  const fs::path key = dir.path() / "secret.key";
  { std::ofstream(key) << std::string(32, 'k'); }
  ::chmod(key.c_str(), 0644);
  EXPECT_FALSE(SecretBox(key).Seal(std::vector<std::uint8_t>{1, 2, 3}));
  ::chmod(key.c_str(), 0600);
  // The content is the same as before, so the mode alone caused the refusal above.
  EXPECT_TRUE(SecretBox(key).Seal(std::vector<std::uint8_t>{1, 2, 3}));
  { std::ofstream(key) << "short"; }
  // Rewriting the file keeps mode 0600, so this time the five bytes are the reason.
  EXPECT_FALSE(SecretBox(key).Seal(std::vector<std::uint8_t>{1, 2, 3}));
}
