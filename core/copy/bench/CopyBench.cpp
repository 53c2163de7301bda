// Copy speed and memory of the copy engine: a mixed-type table copied from the MS SQL Server
// stand-in into the embedded DB2 server and back, sequentially and on four threads, each against
// the floor measured just before it (plain SQLite: the same rows read from the source file and
// inserted into a fresh file with one prepared statement in one transaction). A second reference,
// the same with a commit every 100 rows in write-ahead-log mode as the stand-ins keep their files,
// shows what committing each of the copy's 100-row batches on its own would cost.
//
// Each measurement runs in a child process of its own, so that its peak memory is its own.
// Each copy writes into an empty database of its own and sends bulk batches, as a first copy does.
// Usage: copy_bench [rows ...]   (default: 100000 1000000). Run a Release build; not a test.
//        NR_BENCH_ONLY=<text> measures only the copies whose line holds the text, e.g. "DB2, 1 thread".

#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/convert/NRCoreConvert.h"
#include "core/copy/NRCoreCopy.h"
#include "core/factory/NRCoreClassFactory.h"
#include "engines/db2/model/NRDB2DatabaseConnectionInfo.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "standins/db2/Server.h"
#include "engines/mssql/azure/NRMSSQLAzure.h"
#include "standins/mssql/store/MsSession.h"

namespace fs = std::filesystem;

namespace {

constexpr const char16_t* kHost = u"benchhost";
// Source rows per page. The stand-in pages by offset, so the default 100 would make the
// reading of a million rows quadratic in the stand-in rather than measure the copy.
constexpr int kPageRows = 10000;
// Rows per bulk send of the copy engine; each send is a transaction of its own.
constexpr int kBatchRows = 100;

long PeakKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

void Nothing(int&, int&) {}
void Print(std::u16string& text) { std::fprintf(stderr, "  error: %s\n", nr::ToUtf8(text).c_str()); }
void Quiet(std::u16string&) {}

std::unique_ptr<CNRDatabaseConnectionInfo> MSSQLParams(const std::u16string& database) {
  auto* params = static_cast<CNRMSSQLDatabaseConnectionInfo*>(g_ClassFactory.CreateDatabaseConnectionInfo(dbMSSQL));
  params->SetHostName(kHost);
  params->SetDatabaseName(database);
  params->SetSchema(u"dbo");
  return std::unique_ptr<CNRDatabaseConnectionInfo>(params);
}

std::unique_ptr<CNRDatabaseConnectionInfo> DB2Params(const std::u16string& database) {
  auto* params = static_cast<CNRDB2DatabaseConnectionInfo*>(g_ClassFactory.CreateDatabaseConnectionInfo(dbDB2));
  params->SetHostName(u"localhost");
  params->SetDatabaseName(database);
  params->SetUserName(u"db2admin");
  params->SetUserPass(u"secret");
  params->SetSchema(u"APP");
  return std::unique_ptr<CNRDatabaseConnectionInfo>(params);
}

// The source: an INT key, BIGINT, DECIMAL(31,10), DATETIME2(6), NVARCHAR(60) and FLOAT.
void MakeSource(const std::u16string& database, int rows) {
  nr::mssql::MsSession session(kHost, u"");
  session.CreateDatabase(database);
  session.UseDatabase(database);
  session.Run(u"CREATE TABLE [Mixed] ([Id] INT NOT NULL PRIMARY KEY, [Big] BIGINT NULL, [Amount] DECIMAL(31,10) NULL,"
              u" [Stamp] DATETIME2(6) NULL, [Name] NVARCHAR(60) NULL, [Ratio] FLOAT NULL)");
  constexpr int kPerStatement = 500;
  session.Script(u"BEGIN");
  for (int first = 0; first < rows; first += kPerStatement) {
    const int count = std::min(kPerStatement, rows - first);
    std::u16string sql = u"INSERT INTO \"dbo\".\"Mixed\" VALUES ";
    std::vector<nr::mssql::MsValue> values;
    for (int i = first; i < first + count; ++i) {
      sql += i == first ? u"(?, ?, ?, ?, ?, ?)" : u", (?, ?, ?, ?, ?, ?)";
      values.push_back(nr::mssql::MsValue::Int(i));
      values.push_back(nr::mssql::MsValue::Int(std::int64_t{i} * 7919));
      values.push_back(nr::mssql::MsValue::Text(nr::Format(u"%d.%.10d", i, i % 1000000007)));
      values.push_back(nr::mssql::MsValue::Text(nr::Format(u"2024-%.2d-%.2d 10:%.2d:%.2d.%.6d", 1 + i % 12,
                                                           1 + i % 28, i % 60, (i / 60) % 60, i % 1000000)));
      values.push_back(nr::mssql::MsValue::Text(nr::Format(u"customer %d it's \u00e9", i)));
      values.push_back(nr::mssql::MsValue::Real(i / 8.0));
    }
    session.Sql(sql, values);
  }
  session.Script(u"COMMIT");
}

// The same rows read from the source's file and written to a fresh SQLite file: in one
// transaction, or with a commit every `commitEvery` rows in the stand-ins' journal setting.
double Floor(const std::u16string& database, const fs::path& folder, int commitEvery = 0) {
  nr::mssql::MsSession session(kHost, database);
  sqlite3* target = nullptr;
  const fs::path file = folder / "floor.sqlite";
  fs::remove(file);
  sqlite3_open(file.c_str(), &target);
  const auto started = std::chrono::steady_clock::now();
  if (commitEvery > 0)
    sqlite3_exec(target, "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
  sqlite3_exec(target,
               "CREATE TABLE Mixed (Id INTEGER PRIMARY KEY, Big INTEGER, Amount TEXT, Stamp TEXT, Name TEXT, Ratio REAL);"
               "BEGIN",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* read = nullptr;
  sqlite3_stmt* write = nullptr;
  sqlite3_prepare_v2(session.Handle(), "SELECT * FROM \"dbo\".\"Mixed\"", -1, &read, nullptr);
  sqlite3_prepare_v2(target, "INSERT INTO Mixed VALUES (?, ?, ?, ?, ?, ?)", -1, &write, nullptr);
  long rows = 0;
  while (sqlite3_step(read) == SQLITE_ROW) {
    for (int k = 0; k < 6; ++k) sqlite3_bind_value(write, k + 1, sqlite3_column_value(read, k));
    sqlite3_step(write);
    sqlite3_reset(write);
    if (++rows, commitEvery > 0 && rows % commitEvery == 0) sqlite3_exec(target, "COMMIT; BEGIN", nullptr, nullptr, nullptr);
  }
  sqlite3_finalize(read);
  sqlite3_finalize(write);
  sqlite3_exec(target, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(target);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

// One copy operation from source to destination with a first copy's options. The copy starts
// the chunks of a table at least `startPause` apart (300 ms, its own rule).
double Copy(CNRDatabaseConnectionInfo* source, CNRDatabaseConnectionInfo* destination, int threads,
            std::chrono::milliseconds startPause = std::chrono::milliseconds(300)) {
  std::unique_ptr<CNRDatabaseConnection> connection(g_ClassFactory.CreateDatabaseConnection(source));
  std::unique_ptr<CNRDatabaseInfo> structure(static_cast<CNRDatabaseInfo*>(connection->GetDatabaseInfo(0, 0)->Clone(0)));
  connection.reset();
  std::unique_ptr<CNRDatabaseInfo> empty(g_ClassFactory.CreateDatabaseInfo(destination->GetDBType()));
  std::unique_ptr<CNRDatabaseInfo> target(CNRCoreConvertDatabase::Convert(structure.get(), empty.get()));
  target->SetThreadsCount(threads);
  target->SetChunkTable(threads > 1 ? 1 : 0);
  target->SetBulkInsert(1);
  target->SetMaxQuant(kPageRows);
  target->SetCleanHistoryAfterUse(0);
  target->SetWithTriggers(0);
  // Re-created, and with the insert flag of a synchronization set again after that.
  for (CNRTableInfo* table : target->m_Tables) table->SetOverwriteTable(1), table->SetSyncInsert(1);
  CNRCoreCopy copy;
  copy.SetThreadStartPause(startPause);
  const auto started = std::chrono::steady_clock::now();
  const OperationResult result =
      copy.OperationStart(source, destination, target.get(), structure.get(), &Nothing, &Print, &Quiet, &Quiet);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  if (result != orSuccess) std::fprintf(stderr, "  the copy ended with result %d\n", static_cast<int>(result));
  // A figure counts only when every row arrived.
  std::unique_ptr<CNRDatabaseConnection> from(g_ClassFactory.CreateDatabaseConnection(source));
  std::unique_ptr<CNRDatabaseConnection> to(g_ClassFactory.CreateDatabaseConnection(destination));
  const int sent = from->GetRecordsCountTable(structure->m_Tables[0], drSource, nullptr);
  const int arrived = to->GetRecordsCountTable(target->m_Tables[0], drDestination, nullptr);
  if (sent == 0 || arrived != sent) {
    std::fprintf(stderr, "  %d of %d rows arrived\n", arrived, sent);
    return -1;
  }
  return seconds;
}

// NR_BENCH_ONLY=<text>: only the copies whose line holds the text (the source and the floors always).
bool Wanted(const char* what) {
  const char* only = std::getenv("NR_BENCH_ONLY");
  return !only || !std::strstr(what, " -> ") || std::strstr(what, only);
}

// Runs the measurement in a child process and prints its line; the seconds it took, or -1.
double Measure(const char* what, int rows, const std::function<double()>& run) {
  if (!Wanted(what)) return -1;
  // The pages the last measurement wrote go to the disk first: the system writing them back in
  // the middle of a measurement slowed it down by half.
  ::sync();
  std::fflush(stdout);
  int channel[2];
  if (pipe(channel) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    NRCoreInit(u"");
    const double seconds = run();
    const long peak = PeakKb();
    NRCoreDestroy();
    const double result[2] = {seconds, static_cast<double>(peak)};
    (void)!write(channel[1], result, sizeof result);
    _exit(0);
  }
  close(channel[1]);
  double result[2] = {-1, 0};
  const bool got = read(channel[0], result, sizeof result) == static_cast<ssize_t>(sizeof result);
  close(channel[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!got || result[0] < 0) {
    std::printf("  %-47s failed\n", what);
    return -1;
  }
  std::printf("  %-47s %9.2f s %12.0f rows/s   peak %8.1f MB\n", what, result[0], rows / result[0], result[1] / 1024.0);
  return result[0];
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {100000, 1000000};

  std::random_device random;
  const fs::path root = fs::temp_directory_path() / ("copy_bench-" + std::to_string(random()));
  fs::create_directories(root);
  setenv("NR_DATA_ROOT", root.c_str(), 1);

  for (int rows : sizes) {
    const std::u16string source = nr::Format(u"SRC%d", rows);
    std::printf("%d rows (INT key, BIGINT, DECIMAL(31,10), DATETIME2(6), NVARCHAR(60), FLOAT), pages of %d rows\n",
                rows, kPageRows);
    Measure("making the source", rows, [&] {
      MakeSource(source, rows);
      return 0.0;
    });
    const double batched =
        Measure("floor with 100-row commits", rows, [&] { return Floor(source, root, kBatchRows); });
    // The CPU of this machine changes speed for seconds at a time, so each copy is set beside
    // the floor measured just before it.
    auto copy = [&](const char* what, const std::function<double()>& run) {
      if (!Wanted(what)) return -1.0;
      const double floor = Measure("floor: plain SQLite", rows, [&] { return Floor(source, root); });
      const double seconds = Measure(what, rows, run);
      if (seconds > 0 && floor > 0) {
        std::printf("  %-47s %9.2f x the floor's time", "", seconds / floor);
        if (batched > 0) std::printf(", %.2f x the 100-row floor's", seconds / batched);
        std::printf("\n");
      }
      return seconds;
    };
    // Each copy writes into a database of its own, empty as the floor's file is, so that no copy
    // first drops the rows the one before it wrote. DB2 names hold at most 8 characters.
    auto db2Name = [&](char16_t line) { return nr::Format(u"T%d", rows / 1000) + std::u16string(1, line); };
    auto toDb2 = [&](char16_t line, int threads, std::chrono::milliseconds pause = std::chrono::milliseconds(300)) {
      db2::CreateDatabase(root, db2Name(line));
      return Copy(MSSQLParams(source).get(), DB2Params(db2Name(line)).get(), threads, pause);
    };
    const double first = copy("MS SQL Server -> DB2, 1 thread", [&] { return toDb2(u'A', 1); });
    copy("MS SQL Server -> DB2, 4 threads", [&] { return toDb2(u'B', 4); });
    // What four threads do without the pause between chunk starts, which alone takes 2.1 s
    // for the eight chunks of a million rows.
    copy("MS SQL Server -> DB2, 4 threads, no start pause", [&] { return toDb2(u'C', 4, std::chrono::milliseconds(0)); });
    // The way back reads what the first copy wrote.
    if (first < 0) Measure("filling DB2 for the way back", rows, [&] {
      toDb2(u'A', 1);
      return 0.0;
    });
    auto toMSSQL = [&](char16_t line, int threads) {
      const std::u16string back = nr::Format(u"BACK%d", rows) + std::u16string(1, line);
      nr::mssql::MsSession(kHost, u"").CreateDatabase(back);
      return Copy(DB2Params(db2Name(u'A')).get(), MSSQLParams(back).get(), threads);
    };
    copy("DB2 -> MS SQL Server, 1 thread", [&] { return toMSSQL(u'A', 1); });
    copy("DB2 -> MS SQL Server, 4 threads", [&] { return toMSSQL(u'B', 4); });
  }
  std::error_code ignored;
  fs::remove_all(root, ignored);
  return 0;
}
