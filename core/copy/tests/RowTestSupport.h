#pragma once
// What the row tests share: a private data root with the engines started, plain-function
// callbacks that record, databases of the stand-in servers filled by SQL, whole operations
// with a session's options, and the rows of a table read back through its engine in one
// comparable form per value.

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/convert/NRCoreConvert.h"
#include "core/copy/NRCoreCopy.h"
#include "core/copy/NRCoreNumberHold.h"
#include "core/copy/NRDateTimeParser.h"
#include "core/factory/NRCoreClassFactory.h"
#include "engines/db2/model/NRDB2DatabaseConnectionInfo.h"
#include "platform/text/Decimal.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "standins/db2/Server.h"
#include "engines/mssql/azure/NRMSSQLAzure.h"
#include "standins/mssql/store/MsSession.h"

namespace rowtest {

struct Record {
  static inline std::mutex lock;
  static inline std::vector<std::u16string> operations, errors;
  // Called with the operation percent of every report (a test changes the source from here).
  static inline std::function<void(int)> onProgress;
  static void Reset() {
    std::lock_guard guard(lock);
    operations.clear();
    errors.clear();
    onProgress = nullptr;
  }
  static void Progress(int& operation, int&) {
    if (onProgress) onProgress(operation);
  }
  static void Error(std::u16string& text) {
    std::lock_guard guard(lock);
    errors.push_back(text);
  }
  static void Operation(std::u16string& text) {
    std::lock_guard guard(lock);
    operations.push_back(text);
  }
  static void Log(std::u16string&) {}
  // An operation text that begins so has been reported (the row phase of a table has begun).
  static bool Saw(const std::u16string& prefix) {
    std::lock_guard guard(lock);
    for (const auto& text : operations)
      if (text.rfind(prefix, 0) == 0) return true;
    return false;
  }
  static std::string Dump() {
    std::string all;
    for (const auto& text : operations) all += "  op: " + nr::ToUtf8(text) + "\n";
    for (const auto& text : errors) all += "  error: " + nr::ToUtf8(text) + "\n";
    return all;
  }
  static std::string Errors() {
    std::string all;
    for (const auto& text : errors) all += "  error: " + nr::ToUtf8(text) + "\n";
    return all;
  }
};

// One side of an operation: its parameters and how to run SQL on it directly.
struct Side {
  DBTypes kind = dbMSSQL;
  std::u16string host, database;
  std::unique_ptr<CNRDatabaseConnectionInfo> params;
  std::filesystem::path root;

  // T-SQL on the MS SQL Server kinds, DB2 SQL on DB2; statements separated by ";".
  void Sql(const std::u16string& text) const {
    if (kind == dbDB2) {
      auto session = db2::Connect(root, database, u"APP");
      for (const std::u16string& statement : nr::Split(text, u';'))
        if (!nr::Trim(statement).empty()) session->Execute(statement);
    } else {
      nr::mssql::MsSession session(host, database);
      session.Run(text);
    }
  }
};

// Rows of a table in comparable text, one vector per row, sorted.
using Rows = std::vector<std::vector<std::string>>;

// Text as UTF-8, with a surrogate that lacks its partner written as "<D83D>": UTF-8 has no
// form for it, and U+FFFD in its place would hide that it was lost.
inline std::string ComparableText(std::u16string_view text) {
  std::string out;
  std::size_t from = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      out += nr::ToUtf8(text.substr(from, i - from));
      out += "<" + nr::ToUtf8(nr::Format(u"%04X", static_cast<unsigned>(c))) + ">";
      from = i + 1;
    }
  }
  return out + nr::ToUtf8(text.substr(from));
}

// One form per value: numbers exact without trailing fraction zeros, date-times as numbers of
// their parts with the fraction's significant digits, binary as hex, text as it is.
inline std::string Comparable(const CNRVariant* value) {
  if (!value || value->IsNULL()) return "NULL";
  if (value->GetType() == dtBinary) {
    std::uint32_t length = 0;
    const std::uint8_t* bytes = value->GetRawData(length);
    std::string hex = "0x";
    static const char digits[] = "0123456789ABCDEF";
    for (std::uint32_t i = 0; i < length; ++i) hex += digits[bytes[i] >> 4], hex += digits[bytes[i] & 15];
    return hex;
  }
  const std::u16string text = value->GetWideString() ? value->GetWideString() : u"";
  if (value->GetType() == dtNumber || value->GetType() == dtBoolean) {
    std::u16string t = nr::ToLower(nr::Trim(text));
    if (t == u"true") return "1";
    if (t == u"false") return "0";
    if (auto decimal = nr::ParseDecimal(text)) {
      nr::Decimal d = *decimal;
      while (d.scale > 0 && d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back(), --d.scale;
      if (d.scale > 0 && d.digits == "0") d.scale = 0;
      std::string digits = d.digits;
      while (static_cast<int>(digits.size()) <= d.scale) digits.insert(digits.begin(), '0');
      std::string out = (d.negative && !d.IsZero() ? "-" : "") + digits.substr(0, digits.size() - d.scale);
      if (d.scale > 0) out += "." + digits.substr(digits.size() - d.scale);
      return out;
    }
  }
  // A date-time as text (some engines read them so): "YYYY-MM-DD HH:MM:SS[.fraction]".
  const bool stampText = text.size() >= 19 && text[4] == u'-' && text[7] == u'-' && text[10] == u' ' &&
                         text[13] == u':' && text[16] == u':';
  if (value->GetType() == dtDateTime || stampText) {
    CNRDateTimeParser moment(text);
    if (moment.IsValid()) {
      std::u16string fraction = moment.GetFractionPart();
      while (!fraction.empty() && (fraction.back() == u'0' || fraction.back() == u'.')) fraction.pop_back();
      if (!moment.HasDate())
        return nr::ToUtf8(nr::Format(u"%.2d:%.2d:%.2d%s", moment.m_nHour, moment.m_nMinute, moment.m_nSecond, fraction));
      return nr::ToUtf8(nr::Format(u"%.4d-%.2d-%.2d %.2d:%.2d:%.2d%s", moment.m_nYear, moment.m_nMonth, moment.m_nDay,
                                   moment.m_nHour, moment.m_nMinute, moment.m_nSecond, fraction));
    }
  }
  return ComparableText(text);
}

// A REAL's value is its single, which the engines write in other digits ("0.15" from DB2, the
// single's double "0.15000000596046448" from MS SQL Server): the shortest text of the single.
inline std::string SingleComparable(const CNRVariant* value) {
  if (!value || value->IsNULL()) return "NULL";
  const std::optional<double> number = nr::ParseDouble(value->GetWideText());
  if (!number) return Comparable(value);
  const float single = static_cast<float>(*number);
  if (single == 0) return "0";  // -0 and 0 are one number
  char digits[32];
  const char* end = std::to_chars(digits, digits + sizeof digits, single).ptr;
  return std::string(digits, static_cast<std::size_t>(end - digits));
}

inline Rows ReadRows(CNRDatabaseConnectionInfo* params, const std::u16string& tableName) {
  std::unique_ptr<CNRDatabaseConnection> connection(g_ClassFactory.CreateDatabaseConnection(params));
  const DBTypes kind = params->GetDBType();
  std::unique_ptr<CNRTableSet> tables(g_ClassFactory.CreateTableSet(connection.get(), kind));
  std::unique_ptr<CNRTable> table(g_ClassFactory.CreateTable(tableName, tables.get(), kind));
  std::unique_ptr<CNRRecordset> recordset(
      g_ClassFactory.CreateRecordset(table.get(), kind, nullptr, 1000, 0, 0, std::u16string()));
  recordset->SetQuantizationParameters(1000);
  Rows rows;
  const int count = recordset->GetRecordCount();
  while (static_cast<int>(rows.size()) < count) {
    recordset->GetNextRecordset(table.get(), nullptr, 1000);
    if (recordset->GetEOF()) break;
    for (; !recordset->GetEOF(); recordset->MoveNext()) {
      std::vector<std::string> row;
      for (int k = 0; k < table->GetFieldCount(); ++k) {
        CNRField* field = table->GetField(k);
        const bool single =
            field && NRCoreNumberHoldOf(field->GetSQLType(), field->GetSQLLength()) == NRCoreNumberHold::Single;
        row.push_back(single ? SingleComparable(recordset->GetFieldValue(k)) : Comparable(recordset->GetFieldValue(k)));
      }
      rows.push_back(std::move(row));
    }
  }
  std::sort(rows.begin(), rows.end());
  return rows;
}

inline std::string Show(const Rows& rows) {
  std::string all;
  for (const auto& row : rows) {
    all += " ";
    for (const auto& value : row) all += " | " + value;
    all += "\n";
  }
  return all;
}

// The options of a session's run.
struct Options {
  int threads = 1;
  int chunk = 0;
  int bulk = 0;
  int overwrite = 0;  // re-create the tables
  int chunkSize = 200000;
  int diff = 0;
  std::u16string diffFolder;
};

class RowFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    root_ = std::filesystem::temp_directory_path() / ("nrrows-" + std::to_string(random()) + std::to_string(random()));
    std::filesystem::create_directories(root_);
    setenv("NR_DATA_ROOT", root_.c_str(), 1);  // never the user's own data
    ASSERT_EQ(NRCoreInit(u""), 1);
    Record::Reset();
  }
  void TearDown() override {
    Record::Reset();
    NRCoreDestroy();
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  // An empty database of the kind: DB2 with the schema APP, MS SQL Server and Azure with dbo.
  Side MakeSide(DBTypes kind, const std::u16string& name) {
    Side side;
    side.kind = kind;
    side.root = root_;
    side.database = name;
    side.host = kind == dbMSSQLAzure ? u"azurehost" : u"sqlhost";
    if (kind == dbDB2) {
      db2::CreateDatabase(root_, name);
      auto* params = static_cast<CNRDB2DatabaseConnectionInfo*>(g_ClassFactory.CreateDatabaseConnectionInfo(dbDB2));
      params->SetHostName(u"localhost");
      params->SetDatabaseName(name);
      params->SetUserName(u"db2admin");
      params->SetUserPass(u"secret");
      params->SetSchema(u"APP");
      side.params.reset(params);
    } else {
      nr::mssql::MsSession(side.host, u"").CreateDatabase(name);
      auto* params = static_cast<CNRMSSQLDatabaseConnectionInfo*>(g_ClassFactory.CreateDatabaseConnectionInfo(kind));
      params->SetHostName(side.host);
      params->SetDatabaseName(name);
      params->SetSchema(u"dbo");
      side.params.reset(params);
    }
    return side;
  }

  static std::unique_ptr<CNRDatabaseInfo> ReadStructure(CNRDatabaseConnectionInfo* params) {
    std::unique_ptr<CNRDatabaseConnection> connection(g_ClassFactory.CreateDatabaseConnection(params));
    return std::unique_ptr<CNRDatabaseInfo>(static_cast<CNRDatabaseInfo*>(connection->GetDatabaseInfo(0, 0)->Clone(0)));
  }

  // The source's structure converted to the destination's kind, as a session's target.
  static std::unique_ptr<CNRDatabaseInfo> Target(CNRDatabaseInfo* source, DBTypes kind) {
    std::unique_ptr<CNRDatabaseInfo> empty(g_ClassFactory.CreateDatabaseInfo(kind));
    return std::unique_ptr<CNRDatabaseInfo>(CNRCoreConvertDatabase::Convert(source, empty.get()));
  }

  // One operation from source to destination with the source's current structure; every
  // table synchronizes inserts, updates and deletions unless it is overwritten.
  OperationResult Run(const Side& source, const Side& destination, const Options& options = Options(),
                      CNRCoreCopy* engine = nullptr,
                      const std::function<void(CNRDatabaseInfo&)>& customize = nullptr) {
    auto structure = ReadStructure(source.params.get());
    auto target = Target(structure.get(), destination.kind);
    EXPECT_NE(target, nullptr);
    if (!target) return orFailed;
    Configure(*target, options);
    if (customize) customize(*target);
    CNRCoreCopy local;
    CNRCoreCopy& copy = engine ? *engine : local;
    copy.SetThreadStartPause(std::chrono::milliseconds(0));
    return copy.OperationStart(source.params.get(), destination.params.get(), target.get(), structure.get(),
                               &Record::Progress, &Record::Error, &Record::Operation, &Record::Log);
  }

  static void Configure(CNRDatabaseInfo& target, const Options& options) {
    target.SetThreadsCount(options.threads);
    target.SetChunkTable(options.chunk);
    target.SetBulkInsert(options.bulk);
    target.SetCleanHistoryAfterUse(0);
    target.SetWithTriggers(0);
    target.SetCreateDiff(options.diff);
    target.SetCreateUndiff(options.diff);
    if (!options.diffFolder.empty()) target.SetDiffDirectory(options.diffFolder);
    for (CNRTableInfo* table : target.m_Tables) {
      table->SetChunkSize(options.chunkSize);
      if (options.overwrite) {
        table->SetOverwriteTable(1);
      } else {
        table->SetSyncInsert(1);
        table->SetSyncUpdate(1);
        table->SetSyncDrop(1);
      }
    }
  }

  std::filesystem::path root_;
};

}  // namespace rowtest
