/*
 * Downloads a page of product versions and compares this product's entry with the running version.
 * Start sends the request and returns; when a good reply is in, Parse fills m_strLatestVersion and
 * m_strChanges, and then finished is emitted. IsNewer and GetChanges have their answer only after
 * that signal. A failed download leaves both strings as they were, so on a fresh object IsNewer
 * gives 0.
 */
#include "app/ui/CHLVVersionCheck.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <tinyxml.h>

#include "app/ui/HLVResources.h"
#include "model/charsets/NRCharsets.h"
#include "platform/text/Text.h"

namespace {

// Element texts are the page's bytes read as ANSI text.
std::u16string AnsiText(const char* bytes) {
  std::u16string text;
  // TinyXML's GetText returns null for an element without text; that becomes an empty string.
  if (!bytes) return text;
  const auto& table = GetAnsiCodePageTable();
  // The bytes are read as unsigned because a plain char can be negative from 0x80 up and would
  // index before the table.
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes); *p; ++p) {
    text.push_back(static_cast<char16_t>(table[*p]));
  }
  return text;
}

bool NameIs(const TiXmlElement* element, std::u16string_view name) {
  return nr::EqualsNoCase(nr::FromUtf8(element->Value()), name);
}

}  // namespace

CHLVVersionCheck::CHLVVersionCheck(QObject* parent)
    : QObject(parent), m_strCurrentVersion(hlv::kProductVersion) {}

CHLVVersionCheck::~CHLVVersionCheck() = default;

void CHLVVersionCheck::Start(const QString& server, int timeoutMs) {
  QString address = server;
  while (address.endsWith(QLatin1Char('/'))) address.chop(1);
  // fromUserInput adds a scheme when the server name has none. The slashes cut above leave exactly
  // one before the file name.
  const QUrl url = QUrl::fromUserInput(address + QStringLiteral("/version-check.php"));
  if (!url.isValid() || url.scheme().isEmpty()) {
    // Queued, so that finished comes from the event loop after Start has returned and not in the
    // middle of the caller's code.
    QMetaObject::invokeMethod(this, [this] { emit finished(); }, Qt::QueuedConnection);
    return;
  }
  if (!m_pNetwork) m_pNetwork = new QNetworkAccessManager(this);
  QNetworkRequest request(url);
  request.setTransferTimeout(timeoutMs);
  QNetworkReply* reply = m_pNetwork->get(request);
  connect(reply, &QNetworkReply::finished, this, [this, reply] {
    // A reply must not be deleted directly inside a slot of its own finished signal, so the event
    // loop does it later.
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() == QNetworkReply::NoError && status == 200) {
      const QByteArray page = reply->readAll();
      Parse(std::string_view(page.constData(), static_cast<std::size_t>(page.size())));
    }
    emit finished();
  });
}

void CHLVVersionCheck::Parse(std::string_view page) {
  TiXmlDocument document;
  // TinyXML reads up to a terminating zero, which a string_view does not promise; the copy
  // supplies it.
  const std::string text(page);
  document.Parse(text.c_str(), nullptr, TIXML_ENCODING_UNKNOWN);
  const TiXmlElement* root = document.FirstChildElement();
  const TiXmlElement* first = root ? root->FirstChildElement() : nullptr;
  if (!first || !first->FirstChildElement()) return;
  const std::string key = nr::ToUtf8(hlv::kProductKey);
  for (const TiXmlElement* entry = first->NextSiblingElement(); entry; entry = entry->NextSiblingElement()) {
    const TiXmlElement* name = entry->FirstChildElement();
    if (!name) return;
    const char* product = name->GetText();
    if (!product || key != product) continue;
    for (const TiXmlElement* item = name->NextSiblingElement(); item; item = item->NextSiblingElement()) {
      // A repeated latestversion replaces the earlier one, while each li adds a line to the
      // changes.
      if (NameIs(item, u"latestversion")) m_strLatestVersion = AnsiText(item->GetText());
      else if (NameIs(item, u"li")) m_strChanges += u" - " + AnsiText(item->GetText()) + u"\r\n";
    }
    // The first entry with the right key decides; later ones are not read.
    return;
  }
}

std::optional<int> CHLVVersionCheck::CompareVersions(std::u16string_view a, std::u16string_view b) {
  auto parts = [](std::u16string_view text) -> std::optional<std::vector<long long>> {
    std::vector<long long> numbers;
    for (const auto& part : nr::Split(nr::Trim(text), u'.')) {
      // Nine digits keep a part below 1,000,000,000, so the sum below cannot overflow. One bad
      // part makes the whole version unreadable.
      if (part.empty() || part.size() > 9) return std::nullopt;
      long long value = 0;
      for (char16_t c : part) {
        if (c < u'0' || c > u'9') return std::nullopt;
        value = value * 10 + (c - u'0');
      }
      numbers.push_back(value);
    }
    if (numbers.empty()) return std::nullopt;
    return numbers;
  };
  const auto left = parts(a), right = parts(b);
  if (!left || !right) return std::nullopt;
  const std::size_t count = std::max(left->size(), right->size());
  for (std::size_t i = 0; i < count; ++i) {
    // Missing parts count as 0, so "2.1" equals "2.1.0"; parts compare as numbers, so "1.10" is
    // above "1.9".
    const long long x = i < left->size() ? (*left)[i] : 0;
    const long long y = i < right->size() ? (*right)[i] : 0;
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

int CHLVVersionCheck::IsNewer() const {
  if (m_strLatestVersion.empty()) return 0;
  const auto order = CompareVersions(m_strLatestVersion, m_strCurrentVersion);
  // If either version is unreadable there is no order, and the answer is 0.
  return order && *order > 0 ? 1 : 0;
}
