#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <thread>

#include "app/runner/HLVPipeLink.h"
#include "app/tests/AppTestFolders.h"
#include "platform/process/CommandLine.h"
#include "platform/text/Text.h"

namespace {

std::vector<std::uint8_t> Bytes(std::u16string_view text) {
  std::vector<std::uint8_t> bytes;
  for (char16_t unit : text) {
    bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  return bytes;
}

class PipeLink : public UserFolders {
 protected:
  void SetUp() override {
    UserFolders::SetUp();
    const char* argv[] = {"Tavrel", "/Session:S", "/Pipe_Command:\\\\.\\pipe\\{T}_Command",
                          "/Pipe_Status:\\\\.\\pipe\\{T}_Status"};
    nr::SetProcessArguments(4, argv);
  }
  void TearDown() override {
    nr::SetProcessArguments(0, nullptr);
    UserFolders::TearDown();
  }
  // The console's end of the command pipe, once the link's thread serves it (the bound only
  // guards against a hang).
  static nr::PipeEnd ConnectCommand() {
    int error = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
      if (auto end = nr::ConnectPipe(u"\\\\.\\pipe\\{T}_Command", error)) return std::move(*end);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ADD_FAILURE() << "the command pipe never came";
    return {};
  }
};

}  // namespace

TEST(StatusMessage, BytesOfEachElement) {
  auto withNul = [](std::u16string_view text) {
    auto bytes = Bytes(text);
    bytes.insert(bytes.end(), {0, 0});
    return bytes;
  };
  EXPECT_EQ(HLVStatusMessage(u"ERROR", u"E"), withNul(u"<ERROR>E</ERROR>"));
  EXPECT_EQ(HLVStatusMessage(u"OPERATION", u"a<b>&c"), withNul(u"<OPERATION>a<b>&c</OPERATION>"));  // not escaped

  // 3000 characters are cut so that the element and its NUL fill exactly 4096 bytes.
  const auto cut = HLVStatusMessage(u"OPERATION", std::u16string(3000, u'x'));
  ASSERT_EQ(cut.size(), 4096u);
  const auto tail = withNul(u"x</OPERATION>");
  EXPECT_TRUE(std::equal(tail.begin(), tail.end(), cut.end() - static_cast<long>(tail.size())));
  // A cut never leaves half of a surrogate pair behind.
  std::u16string pairs;
  for (int i = 0; i < 1500; ++i) pairs += u"\U0001F600";
  const auto cutPairs = HLVStatusMessage(u"ERROR", pairs);
  EXPECT_LE(cutPairs.size(), 4096u);
  const std::size_t valueUnits = cutPairs.size() / 2 - 1 - 15;
  EXPECT_EQ(valueUnits % 2, 0u);
}

TEST_F(PipeLink, StatusElementsReachTheConsoleAndOnlyStopStops) {
  int error = 0;
  auto statusServer = nr::PipeListener::Create(u"\\\\.\\pipe\\{T}_Status", error);
  ASSERT_TRUE(statusServer);
  std::atomic<int> stops{0};
  CHLVPipeLink link;
  ASSERT_TRUE(link.Open([&] { ++stops; }));
  nr::PipeEnd status;
  ASSERT_EQ(statusServer->Accept(status, 2000), nr::PipeListener::Status::Connected);

  link.SetError(u"E");
  link.SetProgress(42);
  std::vector<std::uint8_t> message;
  ASSERT_EQ(status.Receive(message, 4096, 2000), nr::PipeEnd::Status::Message);
  EXPECT_EQ(message, HLVStatusMessage(u"ERROR", u"E"));
  ASSERT_EQ(status.Receive(message, 4096, 2000), nr::PipeEnd::Status::Message);
  EXPECT_EQ(message, HLVStatusMessage(u"PROGRESS", u"42"));

  nr::PipeEnd command = ConnectCommand();
  for (std::u16string_view ignored : {std::u16string_view(u"<stop>\0", 7), std::u16string_view(u"<STOP>x\0", 8)})
    ASSERT_TRUE(command.Send(Bytes(ignored)));
  ASSERT_TRUE(command.Send(Bytes(std::u16string_view(u"<STOP>\0", 7))));
  // Closing the link ends its listener at once, read or not: the stop must have arrived first.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (stops == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  link.Close();  // waits for the listener
  EXPECT_EQ(stops, 1);
  link.SetOperation(u"after close");  // nothing is sent once closed
  EXPECT_EQ(status.Receive(message, 4096, 100), nr::PipeEnd::Status::Closed);
}

TEST_F(PipeLink, ConsoleThatClosesTheCommandPipeEndsTheListener) {
  std::atomic<int> stops{0};
  CHLVPipeLink link;
  EXPECT_FALSE(link.Open([&] { ++stops; }));  // no console serves the status pipe
  link.SetError(u"nobody listens");         // ignored
  nr::PipeEnd command = ConnectCommand();
  command.Close();
  link.Close();
  EXPECT_EQ(stops, 0);
}
