/*
 * Checks the shell scripts that CBatchFileWriter makes for tasks: their exact text, the arguments
 * they pass on, how they are replaced and how they are recognised. The fixture makes a fresh
 * folder holding a small program that writes its arguments to a file beside itself. Running a
 * script and reading that file shows what survived the shell. The folder is removed after each
 * test.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/scheduler/BatchFileWriter.h"
#include "app/scheduler/tests/SchedulerTestSupport.h"
#include "platform/tasks/ShellQuote.h"
#include "platform/text/Text.h"

namespace {
namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are, so the comparisons are exact. A file that can't be
// opened reads as empty.
std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

class BatchFileWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A stand-in console program that records its arguments byte for byte.
    fs::create_directories(program_);
    // printf repeats its format, count first, so one argument x gives "1|x|" and a name split by
    // the shell shows as a higher count. The unnamed stream closes with the statement, so the file
    // is complete before it is run.
    std::ofstream(program_ / "Tavrel_Cons") << "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > \"$(dirname \"$0\")/args\"\n";
    ::chmod((program_ / "Tavrel_Cons").c_str(), 0700);
  }
  void TearDown() override { fs::remove_all(folder_); }

  fs::path folder_ = scheduler_testing::FreshFolder("batch");
  // The space and the literal $HOME would break any script that left this path unquoted. The
  // members build on each other, so their order matters.
  fs::path program_ = folder_ / "program dir $HOME";
  std::u16string programFolder_ = nr::FromUtf8(program_.string()) + u"/";
};

TEST_F(BatchFileWriterTest, ScriptHoldsTheFourLinesAndQuotesEveryArgument) {
  CBatchFileWriter writer;
  writer.Set(u"/tmp/x.sh", u"Nightly copy", GetConsoleProgramName(), u"/opt/velmora/");
  EXPECT_EQ(GetConsoleProgramName(), u"Tavrel_Cons");
  // The session is quoted twice: the single quotes are for the shell, and the double ones reach
  // the program as part of the argument.
  EXPECT_EQ(writer.ScriptText(),
            "#!/bin/sh\n# File:Tavrel_Cons\n# Session:Nightly copy\n# " + std::string(55, '-') +
                "\nexec '/opt/velmora/Tavrel_Cons' '/Session:\"Nightly copy\"'\n");
}

TEST_F(BatchFileWriterTest, AnySessionNameReachesTheConsoleProgramByteForByte) {
  const std::u16string names[] = {
      u"My session",
      u"it's \"quoted\"",
      u"$HOME `id` $(id) ; rm -rf x & | > <",
      u"Überweisung Größe ñ 日本 🙂",
      u"back\\slash\ttab",
      u"--not-an-option",
      u"\"Nightly\"",  // in quotes of its own: the console takes off only the pair it is sent in
  };
  for (const std::u16string& name : names) {
    CBatchFileWriter writer;
    // The first eight bytes are enough for a file name; the full session name travels inside the
    // script. Quotes and spaces get into the path this way, hence the ShellQuote below.
    const fs::path script = folder_ / ("[Velmora__" + nr::ToUtf8(name).substr(0, 8) + "].sh");
    writer.Set(nr::FromUtf8(script.string()), name, GetConsoleProgramName(), programFolder_);
    ASSERT_TRUE(writer.WriteTaskBatch());
    struct stat st {};
    ASSERT_EQ(::stat(script.c_str(), &st), 0);
    // The exact match also fails on any right given to group or others.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // Without this, a script that never reached the program could pass on the previous round's
    // record.
    fs::remove(program_ / "args");
    ASSERT_EQ(std::system(nr::tasks::ShellQuote(script.string()).c_str()), 0) << nr::ToUtf8(name);
    EXPECT_EQ(ReadBytes(program_ / "args"), "1|/Session:\"" + nr::ToUtf8(name) + "\"|");
    EXPECT_TRUE(CBatchFileWriter::IsTaskScript(nr::FromUtf8(script.string())));
  }
}

TEST_F(BatchFileWriterTest, WritingTwiceReplacesTheScript) {
  CBatchFileWriter writer;
  writer.Set(u"t.sh", u"one", GetConsoleProgramName(), programFolder_);
  ASSERT_TRUE(writer.WriteTaskBatch());
  writer.Set(u"t.sh", u"two", GetConsoleProgramName(), programFolder_);
  ASSERT_TRUE(writer.WriteTaskBatch());
  EXPECT_EQ(writer.ScriptPath(), programFolder_ + u"t.sh") << "a relative path lies in the program folder";
  // The writer now describes session "two", so any rest of the first script would show as a
  // difference.
  EXPECT_EQ(ReadBytes(program_ / "t.sh"), writer.ScriptText());
}

TEST_F(BatchFileWriterTest, AScriptThatCannotBeWrittenIsReported) {
  CBatchFileWriter writer;
  // WriteTaskBatch doesn't make missing folders, which is why CreateTaskFromSession creates them
  // beforehand.
  writer.Set(nr::FromUtf8((folder_ / "missing folder" / "t.sh").string()), u"s", GetConsoleProgramName(),
             programFolder_);
  EXPECT_FALSE(writer.WriteTaskBatch());
  // With path and program folder both empty there is no file to write to.
  writer.Set(u"", u"s", GetConsoleProgramName(), u"");
  EXPECT_FALSE(writer.WriteTaskBatch());
}

TEST_F(BatchFileWriterTest, OnlyOurScriptsCountAsTaskScripts) {
  // This file opens with the same "#!/bin/sh" as a task script, so that line alone must not count
  // as the mark.
  std::ofstream(folder_ / "foreign") << "#!/bin/sh\necho hi\n";
  EXPECT_FALSE(CBatchFileWriter::IsTaskScript(nr::FromUtf8((folder_ / "foreign").string())));
  EXPECT_FALSE(CBatchFileWriter::IsTaskScript(u"/bin/sh"));
  EXPECT_FALSE(CBatchFileWriter::IsTaskScript(nr::FromUtf8((folder_ / "none").string())));
}

}  // namespace
