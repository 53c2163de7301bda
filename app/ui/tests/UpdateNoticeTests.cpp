// The update check against a local HTTP server, the reading of the version page, and the notice.
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

#include "app/ui/CHLVUpdateDialog.h"
#include "app/ui/CHLVVersionCheck.h"
#include "app/ui/HLVResources.h"
#include "app/ui/tests/UiTestSupport.h"

namespace {

// Puts the entries behind a header that has a child of its own. The check passes over the root's
// first child and finds nothing if that child is empty, as the cases FirstChildIsPassedOver and
// FirstChildNeedsAChild show.
std::string Page(const std::string& entries) {
  return "<?xml version=\"1.0\"?><products><header><title>Versions</title></header>" + entries + "</products>";
}

// Serves one answer to every request, or keeps silent when the answer is empty.
class VersionServer : public QObject {
 public:
  // Listening without a port number lets the system choose a free one, so tests running side by
  // side do not collide.
  explicit VersionServer(QByteArray status, QByteArray body) : status_(std::move(status)), body_(std::move(body)) {
    server_.listen(QHostAddress::LocalHost);
    QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
      // One signal may stand for several waiting connections, so all of them are taken.
      while (QTcpSocket* socket = server_.nextPendingConnection()) {
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
          request_ += socket->readAll();
          // A request can arrive in pieces. It is collected until the blank line that ends its
          // headers, and only then answered; with an empty status the connection just stays open.
          if (!request_.contains("\r\n\r\n") || status_.isEmpty()) return;
          socket->write("HTTP/1.1 " + status_ + "\r\nContent-Type: text/xml\r\nContent-Length: " +
                        QByteArray::number(body_.size()) + "\r\nConnection: close\r\n\r\n" + body_);
          socket->disconnectFromHost();
        });
      }
    });
  }
  QString Address() const { return QStringLiteral("http://127.0.0.1:%1/").arg(server_.serverPort()); }
  QByteArray Request() const { return request_; }

 private:
  QTcpServer server_;
  QByteArray status_, body_, request_;
};

// One answer of the server and what the check must make of it: the expected IsNewer, version and
// list of changes.
struct ServerCase {
  const char* name;
  const char* status;  // empty: the server never answers
  std::string body;
  int newer;
  std::u16string latest, changes;
};

void PrintTo(const ServerCase& c, std::ostream* out) { *out << c.name; }

class UpdateCheck : public testing::TestWithParam<ServerCase> {};

TEST_P(UpdateCheck, AsksTheVersionPage) {
  const auto& c = GetParam();
  VersionServer server(c.status, QByteArray::fromStdString(c.body));
  CHLVVersionCheck check;
  bool done = false;
  // Connected before Start, so the signal cannot be missed however early it comes.
  QObject::connect(&check, &CHLVVersionCheck::finished, [&] { done = true; });
  // The limit given here ends the NoAnswerInTime case; WaitFor's own limit of a minute only
  // catches a check that never finishes.
  check.Start(server.Address(), 1500);
  ASSERT_TRUE(uitest::WaitFor([&] { return done; }));
  EXPECT_TRUE(server.Request().startsWith("GET /version-check.php HTTP/1.1")) << server.Request().toStdString();
  EXPECT_EQ(check.IsNewer(), c.newer);
  EXPECT_EQ(check.GetLatestVersion(), c.latest);
  EXPECT_EQ(check.GetChanges(), c.changes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UpdateCheck,
    testing::Values(
        ServerCase{"Newer", "200 OK",
                   Page("<product><key>Other</key><latestversion>9.9</latestversion></product>"
                        "<product><key>Tavrel</key><latestversion>2.0.10</latestversion><li>a</li><li>b</li></product>"),
                   1, u"2.0.10", u" - a\r\n - b\r\n"},
        ServerCase{"Equal", "200 OK", Page("<p><key>Tavrel</key><latestversion>2.0.9</latestversion><li>x</li></p>"), 0,
                   u"2.0.9", u" - x\r\n"},
        ServerCase{"Older", "200 OK", Page("<p><key>Tavrel</key><latestversion>1.12</latestversion></p>"), 0, u"1.12",
                   u""},
        ServerCase{"NotXml", "200 OK", "<html><body>Maintenance</body", 0, u"", u""},
        ServerCase{"NotADottedNumber", "200 OK", Page("<p><key>Tavrel</key><latestversion>3.0-beta</latestversion></p>"),
                   0, u"3.0-beta", u""},
        ServerCase{"NotFound", "404 Not Found",
                   Page("<p><key>Tavrel</key><latestversion>3.0</latestversion></p>"), 0, u"", u""},
        ServerCase{"NoAnswerInTime", "", "", 0, u"", u""}),
    [](const testing::TestParamInfo<ServerCase>& info) { return std::string(info.param.name); });

TEST(UpdateCheckWithoutServer, ARefusedConnectionFindsNothing) {
  quint16 port = 0;
  {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    // The probe's port was free a moment ago and is closed again at the end of this block, so a
    // connection to it is refused.
    port = probe.serverPort();
  }
  CHLVVersionCheck check;
  bool done = false;
  QObject::connect(&check, &CHLVVersionCheck::finished, [&] { done = true; });
  check.Start(QStringLiteral("http://127.0.0.1:%1").arg(port), 1500);
  ASSERT_TRUE(uitest::WaitFor([&] { return done; }));
  EXPECT_EQ(check.IsNewer(), 0);
}

// A page given directly to Parse, without a server, and the version and changes expected from it.
struct PageCase {
  const char* name;
  std::string page;
  std::u16string latest, changes;
};

void PrintTo(const PageCase& c, std::ostream* out) { *out << c.name; }

class VersionPage : public testing::TestWithParam<PageCase> {};

TEST_P(VersionPage, IsReadAsItsShapeSays) {
  CHLVVersionCheck check;
  check.Parse(GetParam().page);
  EXPECT_EQ(check.GetLatestVersion(), GetParam().latest);
  EXPECT_EQ(check.GetChanges(), GetParam().changes);
}

// ElementNamesIgnoreCase also shows that a repeated version replaces the earlier one, 5 over 4,
// and that unknown elements are skipped. In AnsiText the bytes E9 and 80 are read as Windows-1252,
// giving an accented e and the euro sign. An empty item still yields its own line, " - ".
INSTANTIATE_TEST_SUITE_P(
    Cases, VersionPage,
    testing::Values(
        PageCase{"FirstChildIsPassedOver",
                 "<r><p><key>Tavrel</key><latestversion>5</latestversion></p></r>", u"", u""},
        PageCase{"FirstChildNeedsAChild", "<r><head/><p><key>Tavrel</key><latestversion>5</latestversion></p></r>", u"",
                 u""},
        PageCase{"KeyIsCaseSensitive", Page("<p><key>tavrel</key><latestversion>5</latestversion></p>"), u"", u""},
        PageCase{"ElementNamesIgnoreCase",
                 Page("<p><key>Tavrel</key><latestVersion>4</latestVersion><LI>one</LI><other>x</other>"
                      "<LatestVersion>5</LatestVersion></p>"),
                 u"5", u" - one\r\n"},
        PageCase{"EntryWithoutChildrenEndsTheSearch",
                 Page("<empty/><p><key>Tavrel</key><latestversion>5</latestversion></p>"), u"", u""},
        PageCase{"AnsiText", Page("<p><key>Tavrel</key><li>Caf\xE9 \x80</li></p>"), u"", u" - Caf\u00e9 \u20ac\r\n"},
        PageCase{"EmptyItem", Page("<p><key>Tavrel</key><li/></p>"), u"", u" - \r\n"}),
    [](const testing::TestParamInfo<PageCase>& info) { return std::string(info.param.name); });

TEST(VersionCompare, ByDottedNumbers) {
  EXPECT_EQ(CHLVVersionCheck::CompareVersions(u"2.0.10", u"2.0.9"), 1);
  EXPECT_EQ(CHLVVersionCheck::CompareVersions(u"2.1", u"2.0.9"), 1);
  EXPECT_EQ(CHLVVersionCheck::CompareVersions(u"2.0.9", u"2.0.9"), 0);
  // Missing parts count as zero, so 2.0 equals 2.0.0.
  EXPECT_EQ(CHLVVersionCheck::CompareVersions(u"2.0", u"2.0.0"), 0);
  EXPECT_EQ(CHLVVersionCheck::CompareVersions(u"10", u"9.9.9"), 1);
  EXPECT_EQ(CHLVVersionCheck::CompareVersions(u"1.99", u"2"), -1);
  // Text that is not made of dotted numbers gives a result that tests false: an empty part, a
  // letter, or no text at all.
  EXPECT_FALSE(CHLVVersionCheck::CompareVersions(u"2..1", u"2"));
  EXPECT_FALSE(CHLVVersionCheck::CompareVersions(u"v2", u"2"));
  EXPECT_FALSE(CHLVVersionCheck::CompareVersions(u"", u"2"));
}

// Closing the notice in any way stores the box; OK on a newer version opens the download page.
TEST(UpdateNotice, StoresTheBoxAndOpensTheDownloadPage) {
  uitest::UiFixtureState ui;
  struct Case {
    bool tick;
    int button;
    int stored;
    bool opens;
  };
  // The stored value is the opposite of the tick, 0 when ticked and 1 when not, whichever button
  // closes the notice. The button alone decides whether the page opens.
  for (const Case& c : {Case{true, IDOK, 0, true}, Case{false, IDOK, 1, true}, Case{true, IDCANCEL, 0, false},
                        Case{false, IDCANCEL, 1, false}}) {
    // All four cases share one fixture, so addresses opened by an earlier case must not be counted
    // again.
    ui.openedUrls.clear();
    // Starts at a value that no case stores, so a notice that leaves the setting untouched fails.
    int showAgain = 7;
    CHLVUpdateDialog notice(nullptr, u" - a\r\n", 1);
    // The notice keeps the address and writes through it on closing, so the variable has to
    // outlive the dialog.
    notice.SetShowAgainSetting(&showAgain);
    uitest::WhenModal([&](QWidget*) {
      // The edit field gives its lines back with "\n", so the "\r\n" of the list is converted
      // before comparing.
      EXPECT_EQ(notice.ItemText(2843), QStringLiteral(" - a\r\n").replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
      EXPECT_EQ(notice.ItemText(IDOK), QStringLiteral("Update"));
      EXPECT_TRUE(notice.GetDlgItem(2847)->isHidden());
      notice.Item<QCheckBox>(2842)->setChecked(c.tick);
      notice.SendCommand(c.button);
    });
    EXPECT_EQ(notice.DoModal(), c.button);
    EXPECT_EQ(showAgain, c.stored);
    EXPECT_EQ(ui.openedUrls.size(), c.opens ? 1 : 0);
    if (c.opens) {
      EXPECT_EQ(ui.openedUrls[0], hlv::MakerAddress(hlv::Address::DownloadPage));
    }
  }
}

}  // namespace
