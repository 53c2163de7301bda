#pragma once
// What the copy engine's tests share: a private data root with the engines started, a
// recorder behind the engine's plain-function callbacks, a subclass that opens the protected
// steps, and connection parameters for the embedded servers.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/convert/NRCoreConvert.h"
#include "core/copy/NRCoreCopy.h"
#include "core/factory/NRCoreClassFactory.h"
#include "engines/db2/model/NRDB2DatabaseConnectionInfo.h"
#include "platform/text/Text.h"
#include "standins/db2/Server.h"
#include "engines/mssql/azure/NRMSSQLAzure.h"
#include "standins/mssql/store/MsDemo.h"
#include "standins/mssql/store/MsSession.h"

namespace copytest {

// The engine's callbacks are plain functions: they report here, one test at a time.
struct Recorder {
  static inline std::mutex lock;
  static inline std::vector<std::u16string> operations;
  static inline std::vector<std::u16string> errors;
  static inline std::vector<std::pair<int, int>> progress;
  // The total percent last reported when each operation text came.
  static inline std::vector<int> totalAtOperation;
  // Runs after an operation text was recorded (a test stops the run from here).
  static inline std::function<void(const std::u16string&)> onOperation;
  // The callback writes into the values it was given, as a careless caller might.
  static inline bool scribble = false;

  static void Reset() {
    std::lock_guard guard(lock);
    operations.clear();
    errors.clear();
    progress.clear();
    totalAtOperation.clear();
    onOperation = nullptr;
    scribble = false;
  }
  static void Progress(int& operation, int& total) {
    std::lock_guard guard(lock);
    progress.emplace_back(operation, total);
    if (scribble) operation = total = -77;
  }
  static void Error(std::u16string& text) {
    std::lock_guard guard(lock);
    errors.push_back(text);
  }
  static void Operation(std::u16string& text) {
    {
      std::lock_guard guard(lock);
      operations.push_back(text);
      totalAtOperation.push_back(progress.empty() ? -1 : progress.back().second);
    }
    if (onOperation) onOperation(text);
  }
  static void Log(std::u16string&) { ADD_FAILURE() << "the log-only callback is never called"; }

  static int TotalAt(const std::u16string& text) {
    for (std::size_t i = 0; i < operations.size(); ++i)
      if (operations[i] == text) return totalAtOperation[i];
    return -1;
  }
  static bool HasOperation(const std::u16string& text) {
    for (const auto& seen : operations)
      if (seen == text) return true;
    return false;
  }
  static std::string Dump() {
    std::string all;
    for (const auto& text : operations) all += "  op: " + nr::ToUtf8(text) + "\n";
    for (const auto& text : errors) all += "  error: " + nr::ToUtf8(text) + "\n";
    return all;
  }
};

// The steps are protected: tests reach them through this subclass.
class TestCopy : public CNRCoreCopy {
 public:
  TestCopy() {
    SetThreadStartPause(std::chrono::milliseconds(0));
  }
  using CNRCoreCopy::CopyConnect;
  using CNRCoreCopy::CopyDisconnect;
  using CNRCoreCopy::CopyFunctions;
  using CNRCoreCopy::CopyQuerys;
  using CNRCoreCopy::CopyTableStructure;
  using CNRCoreCopy::DropTableStructure;
  using CNRCoreCopy::FreeMapRecordsetDst;
  using CNRCoreCopy::FreeTableMap;
  using CNRCoreCopy::GetRecordsetDst;
  using CNRCoreCopy::GetTableDst;
  using CNRCoreCopy::GetTableSetDst;
  using CNRCoreCopy::GetTableSetSrc;
  using CNRCoreCopy::GetTableSrc;
  using CNRCoreCopy::IsReferenceToQuery;
  using CNRCoreCopy::SortQuerys;
  using CNRCoreCopy::SortTables;
  using CNRCoreCopy::SortTablesIsRelated;
  using CNRCoreCopy::StatusFieldExists;
  using CNRCoreCopy::StatusForeignKeyExists;
  using CNRCoreCopy::StatusIndexExists;
  using CNRCoreCopy::StatusTableExists;
  using CNRCoreCopy::TruncateTable;
  using CNRCoreCopy::m_ConnectionsDst;
  using CNRCoreCopy::m_ConnectionsSrc;
  using CNRCoreCopy::m_mapTableDst;
  using CNRCoreCopy::m_mapTableSetDst;
  using CNRCoreCopy::m_mapTableSetSrc;
  using CNRCoreCopy::m_mapTableSrc;
  using CNRCoreCopy::m_mapRecordsetDst;
  using CNRCoreCopy::m_nThreadsCount;
  using CNRCoreCopy::SetProgressOperation;
  using CNRCoreCopy::SetProgressOperationRange;
  using CNRCoreCopy::SetProgressTotalRange;
  using CNRCoreCopy::m_pConnectionDst;
  using CNRCoreCopy::m_pConnectionInfoDst;
  using CNRCoreCopy::m_pConnectionInfoSrc;
  using CNRCoreCopy::m_pConnectionSrc;
  using CNRCoreCopy::m_pDatabaseInfoDst;
  using CNRCoreCopy::m_pDatabaseInfoSrc;
  using CNRCoreCopy::m_strStartTime;

  // Takes what a step needs as OperationStart would, without running the operation.
  void Prepare(CNRDatabaseConnectionInfo* source, CNRDatabaseConnectionInfo* destination,
               CNRDatabaseInfo* destinationDatabase, CNRDatabaseInfo* sourceDatabase, int threads = 1) {
    m_pConnectionInfoSrc.reset(source->Clone());
    m_pConnectionInfoDst.reset(destination->Clone());
    if (destinationDatabase)
      m_pDatabaseInfoDst.reset(static_cast<CNRDatabaseInfo*>(destinationDatabase->Clone(0)));
    if (sourceDatabase) m_pDatabaseInfoSrc.reset(static_cast<CNRDatabaseInfo*>(sourceDatabase->Clone(0)));
    m_nThreadsCount = threads;
    m_pProgressCallback = &Recorder::Progress;
    m_pErrorCallback = &Recorder::Error;
    m_pOperationCallback = &Recorder::Operation;
    m_pLogCallback = &Recorder::Log;
  }
};

// A private data root with the engines started; removed afterwards.
class CopyFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    root_ = std::filesystem::temp_directory_path() /
            ("nrcopy-" + std::to_string(random()) + std::to_string(random()));
    std::filesystem::create_directories(root_);
    setenv("NR_DATA_ROOT", root_.c_str(), 1);  // never the user's own data
    ASSERT_EQ(NRCoreInit(u""), 1);
    Recorder::Reset();
  }
  void TearDown() override {
    Recorder::Reset();
    NRCoreDestroy();
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  // A DB2 database of the embedded server, made when missing, with the schema APP.
  std::unique_ptr<CNRDB2DatabaseConnectionInfo> DB2Params(const std::u16string& database, bool create = true) {
    if (create) db2::CreateDatabase(root_, database);
    std::unique_ptr<CNRDB2DatabaseConnectionInfo> params(
        static_cast<CNRDB2DatabaseConnectionInfo*>(g_ClassFactory.CreateDatabaseConnectionInfo(dbDB2)));
    params->SetHostName(u"localhost");
    params->SetDatabaseName(database);
    params->SetUserName(u"db2admin");
    params->SetUserPass(u"secret");
    params->SetSchema(u"APP");
    return params;
  }

  // MS SQL Server (8) or Azure SQL (20) parameters; the database is not made here.
  std::unique_ptr<CNRMSSQLDatabaseConnectionInfo> MSSQLParams(DBTypes kind, const std::u16string& host,
                                                              const std::u16string& database) {
    std::unique_ptr<CNRMSSQLDatabaseConnectionInfo> params(
        static_cast<CNRMSSQLDatabaseConnectionInfo*>(g_ClassFactory.CreateDatabaseConnectionInfo(kind)));
    params->SetHostName(host);
    params->SetDatabaseName(database);
    params->SetSchema(u"dbo");
    return params;
  }

  // The database's structure as its engine reads it now (a clone, the caller's).
  static std::unique_ptr<CNRDatabaseInfo> ReadStructure(CNRDatabaseConnectionInfo* params) {
    std::unique_ptr<CNRDatabaseConnection> connection(g_ClassFactory.CreateDatabaseConnection(params));
    CNRDatabaseInfo* read = connection->GetDatabaseInfo(0, 0);
    return std::unique_ptr<CNRDatabaseInfo>(static_cast<CNRDatabaseInfo*>(read->Clone(0)));
  }

  // The demo order-entry database in the MS SQL Server stand-in, with more T-SQL run after it.
  std::unique_ptr<CNRMSSQLDatabaseConnectionInfo> MakeDemo(const std::u16string& host, const std::u16string& name,
                                                           const std::u16string& extraScript = u"") {
    nr::mssql::MsSession session(host, u"");
    session.CreateDatabase(name);
    session.UseDatabase(name);
    nr::mssql::CreateDemoSchema(session);
    if (!extraScript.empty()) session.Run(extraScript);
    return MSSQLParams(dbMSSQL, host, name);
  }

  // The source converted to the destination's kind, as the runner does, with the history
  // store switched off as the customization page leaves it without triggers.
  static std::unique_ptr<CNRDatabaseInfo> Converted(CNRDatabaseInfo* source, DBTypes kind) {
    std::unique_ptr<CNRDatabaseInfo> destination(g_ClassFactory.CreateDatabaseInfo(kind));
    std::unique_ptr<CNRDatabaseInfo> converted(CNRCoreConvertDatabase::Convert(source, destination.get()));
    if (converted) converted->SetCleanHistoryAfterUse(0);
    return converted;
  }

  // Runs a whole operation with the recorder's callbacks.
  static OperationResult Run(CNRCoreCopy& copy, CNRDatabaseConnectionInfo* source,
                             CNRDatabaseConnectionInfo* destination, CNRDatabaseInfo* destinationDatabase,
                             CNRDatabaseInfo* sourceDatabase) {
    return copy.OperationStart(source, destination, destinationDatabase, sourceDatabase, &Recorder::Progress,
                               &Recorder::Error, &Recorder::Operation, &Recorder::Log);
  }

  std::filesystem::path root_;
};

}  // namespace copytest

namespace copytest {

// Total percent never goes back between the opening and the closing report (both 0).
inline void ExpectProgressOnlyForward() {
  const auto& progress = Recorder::progress;
  ASSERT_GE(progress.size(), 3u);
  EXPECT_EQ(progress.front(), std::make_pair(0, 0));
  EXPECT_EQ(progress.back(), std::make_pair(0, 0));
  for (std::size_t i = 2; i + 1 < progress.size(); ++i)
    EXPECT_GE(progress[i].second, progress[i - 1].second) << "report " << i;
  for (const auto& [operation, total] : progress) {
    EXPECT_GE(operation, 0);
    EXPECT_LE(operation, 100);
    EXPECT_LE(total, 100);
  }
}

// The operation texts from the first to the last of the given ones appear in this order.
inline void ExpectInOrder(const std::vector<std::u16string>& expected) {
  std::size_t at = 0;
  for (const auto& text : Recorder::operations)
    if (at < expected.size() && text == expected[at]) ++at;
  EXPECT_EQ(at, expected.size()) << "missing in order: " << (at < expected.size() ? nr::ToUtf8(expected[at]) : "")
                                 << "\n" << Recorder::Dump();
}

// One line per selected column, index and foreign key, sorted: two descriptions of one
// catalog give equal lists. Spellings a server reports for the same type are made one (DB2
// reports NUMERIC as DECIMAL and a large object without length with its default length), and
// the update action of a foreign key is left out (DB2 knows no cascading update).
inline std::vector<std::string> CatalogLines(CNRDatabaseInfo& database) {
  std::vector<std::string> lines;
  auto u8 = [](const std::u16string& text) { return nr::ToUtf8(nr::ToUpper(text)); };
  auto type = [&](CNRFieldInfo* field) {
    std::u16string text = nr::ToUpper(field->GetSQLTypeString());
    nr::ReplaceAll(text, u"NUMERIC", u"DECIMAL");
    nr::ReplaceAll(text, u"LOB(1048576)", u"LOB");
    return nr::ToUtf8(text);
  };
  // Converted descriptions name their index and key columns by field ID only.
  auto columnName = [&](CNRTableInfo* table, const std::u16string& id, const std::u16string& name) {
    auto* field = id.empty() ? nullptr : dynamic_cast<CNRFieldInfo*>(table->GetFieldByID(id));
    return u8(field ? field->GetName() : name);
  };
  for (CNRTableInfo* table : database.m_Tables) {
    if (!table->GetSelected()) continue;
    const std::string name = u8(table->GetName());
    for (CNRFieldInfo* field : table->m_Fields)
      if (field->GetSelected()) lines.push_back(name + " column " + u8(field->GetName()) + " " + type(field) +
                      (field->GetNULLable() ? " null" : " not null") + (field->GetAutoIncrement() ? " identity" : ""));
    for (CNRIndexInfo* index : table->m_Indexes) {
      if (!index->GetSelected()) continue;
      std::string columns;
      for (CNRIndexFieldInfo* column : index->m_IndexFields)
        columns += " " + columnName(table, column->GetFieldID(), column->GetFieldName());
      lines.push_back(name + (index->GetPrimaryKey() ? " primary key" : index->GetUnique() ? " unique index" : " index") +
                      (index->GetPrimaryKey() ? "" : " " + u8(index->GetName())) + " (" + columns + " )");
    }
    for (CNRForeignKeyInfo* key : table->m_ForeignKeys) {
      if (!key->GetSelected()) continue;
      CNRTableInfo* referenced = database.GetTableByID(key->GetRefTableID());
      std::string columns;
      for (CNRForeignKeyFieldInfo* column : key->m_ForeignKeyFields)
        columns += " " + columnName(table, column->GetFieldID(), column->GetFieldName()) + "->" +
                   (referenced ? columnName(referenced, column->GetRefFieldID(), column->GetRefFieldName())
                               : u8(column->GetRefFieldName()));
      lines.push_back(name + " foreign key " + u8(key->GetName()) + " to " +
                      (referenced ? u8(referenced->GetName()) : std::string("?")) + " (" + columns + " ) delete " +
                      std::to_string(key->GetActionDelete()));
    }
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

}  // namespace copytest
