#pragma once
// The update check: reads the maker's version page (an XML page at "/version-check.php" on a
// server the settings name) and tells whether it names a newer version of this product, and
// what changed. The download runs in the background with a time-out; any failure (no
// network, no answer in time, a page that is not the expected XML) only means "nothing new".
//
// Page shape: the root's first child element is passed over and must have a child element;
// every further child of the root is a product entry whose first child element holds the
// product key (compared exactly); the matching entry's later children "latestversion" and
// "li" (names without regard to case) give the latest version and one change each.

#include <QObject>
#include <QString>
#include <string>
#include <optional>
#include <string_view>

class QNetworkAccessManager;
class QNetworkReply;

class CHLVVersionCheck : public QObject {
  Q_OBJECT

 public:
  static constexpr int kDefaultTimeoutMs = 10000;

  explicit CHLVVersionCheck(QObject* parent = nullptr);
  ~CHLVVersionCheck() override;

  // Starts the download from <server>/version-check.php; `finished` follows in every case.
  void Start(const QString& server, int timeoutMs = kDefaultTimeoutMs);
  // Reads a page's content; keeps whatever it finds.
  void Parse(std::string_view page);

  // Whether the page named a version above the program's own, by dotted numbers.
  int IsNewer() const;
  std::u16string GetChanges() const { return m_strChanges; }
  std::u16string GetLatestVersion() const { return m_strLatestVersion; }
  std::u16string GetCurrentVersion() const { return m_strCurrentVersion; }

  // Compares dotted version numbers: <0, 0, >0; nothing when either is not a dotted number.
  static std::optional<int> CompareVersions(std::u16string_view a, std::u16string_view b);

 signals:
  void finished();

 private:
  std::u16string m_strCurrentVersion;
  std::u16string m_strLatestVersion;
  std::u16string m_strChanges;
  QNetworkAccessManager* m_pNetwork = nullptr;
};
