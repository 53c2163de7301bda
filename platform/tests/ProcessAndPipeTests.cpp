/*
 * Runs real child processes and local pipes, and checks how names travel through command line
 * switches. Child processes are started with an argument list and then waited for or terminated. A
 * pipe goes from PipeListener::Create through ConnectPipe and Accept to a pair of ends that send
 * and receive whole messages. The pipe tests share a fixture that moves the pipe folder to a
 * temporary place.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <thread>

#include "platform/process/ChildProcess.h"
#include "platform/process/CommandLine.h"
#include "platform/process/LocalPipe.h"

using namespace nr;
namespace fs = std::filesystem;

namespace {

// Points the private pipe folder into a fresh temporary folder for one test.
class PipeFolder : public ::testing::Test {
 protected:
  // The variable belongs to the whole process, so it must be set before a test asks for the pipe
  // folder, and tests with this fixture cannot run side by side in one process.
  void SetUp() override {
    // Has to be a writable array, because mkdtemp replaces the X letters in place.
    char pattern[] = "/tmp/nr-pipes-XXXXXX";
    root_ = ::mkdtemp(pattern);
    ::setenv("XDG_RUNTIME_DIR", root_.c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("XDG_RUNTIME_DIR");
    // With an error code remove_all reports failures here instead of throwing out of the cleanup.
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  fs::path root_;
};

std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

}  // namespace

TEST(ChildProcess, ExitCodeWorkingFolderAndStartFailure) {
  int error = 0;
  // The shell exits with 3 only if it runs in /tmp and with 9 otherwise, so one number proves both
  // the working folder and the exit code.
  auto child = ChildProcess::Start({"/bin/sh", "-c", "[ \"$(pwd)\" = /tmp ] && exit 3; exit 9"}, "/tmp", error);
  ASSERT_TRUE(child) << error;
  EXPECT_TRUE(child->Wait(ChildProcess::kWaitForever));
  EXPECT_EQ(child->ExitCode(), 3);

  // A program that does not exist makes Start itself fail with the system's error, rather than
  // giving a child that exits at once.
  EXPECT_FALSE(ChildProcess::Start({"/nonexistent/Tavrel"}, "", error));
  EXPECT_EQ(error, ENOENT);
}

TEST(ChildProcess, WaitTimesOutThenTerminateEndsItWithZero) {
  int error = 0;
  auto child = ChildProcess::Start({"/bin/sleep", "30"}, "", error);
  ASSERT_TRUE(child);
  // The wait runs out long before the 30 seconds of sleep. The child goes on running, and so it
  // has no exit code yet.
  EXPECT_FALSE(child->Wait(50));
  EXPECT_FALSE(child->ExitCode());
  EXPECT_TRUE(child->Terminate());
  EXPECT_TRUE(child->Wait(10000));
  // A child ended by Terminate reads as 0, so this code alone does not tell it from one that
  // finished normally.
  EXPECT_EQ(child->ExitCode(), 0);
}

// The value is all that follows the switch in its argument. Quotes go only when they are the first
// and last of at least two characters: "Demo" x ends in x and keeps its quotes, and a single quote
// is no pair. Upper and lower case differ in switch names.
TEST(CommandLine, SwitchValueQuotedOrNot) {
  struct Case {
    std::vector<std::u16string> args;
    std::optional<std::u16string> value;
  } cases[] = {
      {{u"/Session:\"Demo run\""}, u"Demo run"},
      {{u"/Session:Demo run"}, u"Demo run"},
      {{u"x/Session:\"A\" /Pipe_Command:\"B\""}, std::nullopt},  // a switch starts its argument
      {{u"/Session:A /Pipe_Command:B"}, u"A /Pipe_Command:B"},     // a value is read whole
      {{u"/Session:\"Demo\" x"}, u"\"Demo\" x"},
      {{u"/Session:\"\"Demo\"\""}, u"\"Demo\""},                    // one pair of quotes is removed
      {{u"/Install", u"/Session:S"}, u"S"},
      {{u"/Session:\"\""}, u""},
      {{u"/Session:\"open"}, u"\"open"},
      {{u"/Session:\""}, u"\""},
      {{u"/Session:"}, u""},
      {{u"/session:S"}, std::nullopt},
      {{}, std::nullopt},
  };
  // No value means the switch is absent, while an empty value means it was given with nothing
  // behind it.
  for (const auto& c : cases) EXPECT_EQ(SwitchValue(c.args, u"/Session:"), c.value);
}

// Whatever name is passed on in quotes arrives as it was sent.
TEST(CommandLine, QuotedSwitchCarriesAnyPassableName) {
  for (std::u16string name : {u"Demo", u"\"Demo\" x", u"\"Demo\"", u"\"", u"x /Pipe_Command:y", u"a\nb", u" "}) {
    ASSERT_TRUE(IsPassableName(name));
    // The name "Demo" with its own quotes is sent with two on either side; reading removes the
    // outer pair and leaves the name's own.
    EXPECT_EQ(SwitchValue({u"/Pipe_Status:p", QuotedSwitch(u"/Session:", name)}, u"/Session:"), name);
  }
  EXPECT_FALSE(IsPassableName(u""));
  EXPECT_FALSE(IsPassableName(std::u16string(kMaxPassedNameLength + 1, u'x')));
  EXPECT_TRUE(IsPassableName(std::u16string(kMaxPassedNameLength, u'x')));
  // The length is given because the string would otherwise end at the zero character and be just
  // "a".
  EXPECT_FALSE(IsPassableName(std::u16string(u"a\0b", 3)));
  EXPECT_FALSE(IsPassableName(u"a\xD800"));  // a lone surrogate has no UTF-8 form
  EXPECT_TRUE(IsWholeUtf8("caf\xC3\xA9"));
  // In UTF-8 the byte E9 opens a sequence of three bytes, so at the end of a text it is
  // incomplete.
  EXPECT_FALSE(IsWholeUtf8("caf\xE9"));
}

TEST_F(PipeFolder, MessagesKeepTheirBoundariesAndLongOnesAreCut) {
  int error = 0;
  auto listener = PipeListener::Create(u"\\\\.\\pipe\\{ABC}_Status", error);
  ASSERT_TRUE(listener) << error;
  // Connecting comes before Accept on the same thread, so it must succeed without waiting for the
  // listener to answer.
  auto client = ConnectPipe(u"\\\\.\\pipe\\{ABC}_Status", error);
  ASSERT_TRUE(client) << error;
  PipeEnd server;
  ASSERT_EQ(listener->Accept(server, 1000), PipeListener::Status::Connected);
  // One client per pipe: the name is gone once served.
  EXPECT_FALSE(ConnectPipe(u"\\\\.\\pipe\\{ABC}_Status", error));
  EXPECT_EQ(error, ENOENT);

  ASSERT_TRUE(client->Send(Bytes("first")));
  ASSERT_TRUE(client->Send(Bytes(std::string(5000, 'x'))));
  std::vector<std::uint8_t> message;
  ASSERT_EQ(server.Receive(message, 4096, 1000), PipeEnd::Status::Message);
  EXPECT_EQ(message, Bytes("first"));
  ASSERT_EQ(server.Receive(message, 4096, 1000), PipeEnd::Status::Message);
  EXPECT_EQ(message.size(), 4096u);
  // The 904 bytes beyond the limit (5000 - 4096) are gone; they do not turn up as another message.
  EXPECT_EQ(server.Receive(message, 4096, 20), PipeEnd::Status::Timeout);
  client->Close();
  EXPECT_EQ(server.Receive(message, 4096, 1000), PipeEnd::Status::Closed);
  // Sending to a closed end has to return false; a SIGPIPE left at its default would end the test
  // program.
  EXPECT_FALSE(server.Send(Bytes("gone")));
}

TEST_F(PipeFolder, FolderIsPrivateAndNamesCannotLeaveIt) {
  const auto folder = PrivatePipeFolder();
  ASSERT_TRUE(folder);
  struct stat st {};
  // lstat looks at the entry itself, so a symbolic link in place of the folder would not pass with
  // its target's mode.
  ASSERT_EQ(::lstat(folder->c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // The pipe prefix is removed before the check, so an empty name or two dots behind it are
  // refused just like the bare ones. A slash would lead into another folder.
  for (std::u16string_view bad : {u"", u"\\\\.\\pipe\\", u"..", u"\\\\.\\pipe\\..", u"a/b", u"\\\\.\\pipe\\../x"})
    EXPECT_FALSE(PipeSocketPath(bad)) << std::string(bad.begin(), bad.end());
  // A Unix socket address has room for only about a hundred bytes of path.
  EXPECT_FALSE(PipeSocketPath(std::u16string(200, u'n')));  // too long for a socket address
  EXPECT_EQ(PipeSocketPath(u"\\\\.\\pipe\\{X}_Command"), *folder / "{X}_Command");
}

TEST_F(PipeFolder, NameTakenOrNotServedYet) {
  int error = 0;
  EXPECT_FALSE(ConnectPipe(u"nobody", error));
  EXPECT_EQ(error, ENOENT);
  auto first = PipeListener::Create(u"taken", error);
  ASSERT_TRUE(first);
  EXPECT_FALSE(PipeListener::Create(u"taken", error));
  EXPECT_EQ(error, EADDRINUSE);
  PipeEnd none;
  EXPECT_EQ(first->Accept(none, 20), PipeListener::Status::Timeout);
  // The socket's name is a file that outlives a closed socket, so without its removal the next
  // Create would find the name taken.
  first.reset();  // a listener that never served removes its name
  EXPECT_TRUE(PipeListener::Create(u"taken", error));
}
