// Bulk insert through ADO parameters into the embedded DB2 server, as the DB2 engine
// does it (one prepared INSERT of 100 rows, rebound per bulk, every statement
// committed), against a plain SQLite prepared insert of the same rows: the floor this
// layer adds to. Then reads the table back through a client-side recordset.
// Prints rows/s and memory. Usage: db2_bench [rows]

#include <sqlite3.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/ado/Command.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "standins/db2/Server.h"

namespace {

// Both insert loops fill a whole bulk each time, so the row count must be a multiple of this; main
// sees to that.
constexpr int kBulk = 100;
// The order of the columns is fixed in four places that must agree: the column list in InsertText,
// the table definitions, the type array in BenchAdo and the offsets used when binding.
constexpr int kColumns = 5;

// On Linux ru_maxrss is in kilobytes and is a high-water mark: it never falls, so a later reading
// includes everything before it.
long PeakKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Skips the six characters of "VmRSS:"; strtol then passes the blanks and stops at the unit. Gives
// 0 when the file or the entry can't be read.
long CurrentKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return 0;
}

struct Row {
  std::int64_t id;
  std::u16string name;
  std::u16string amount;
  std::u16string stamp;
  std::int32_t quantity;
};

// The row depends on i alone, so both benchmarks insert the same data. For i = 12345 the amount is
// 12345.45, the stamp 2024-10-26 10:45:25.012345 and the quantity 345. Days stop at 28, which
// keeps the date valid in every month.
Row MakeRow(int i) {
  return Row{i, nr::Format(u"customer name %d", i), nr::Format(u"%d.%02d", i % 100000, i % 100),
             nr::Format(u"2024-%02d-%02d 10:%02d:%02d.%06d", 1 + i % 12, 1 + i % 28, i % 60, (i / 60) % 60, i % 1000000), i % 1000};
}

// Two rows give "VALUES ( ?,?,?,?,? ), ( ?,?,?,?,? )": the markers run row by row, which the
// parameter index arithmetic of both benchmarks relies on.
std::u16string InsertText(const std::u16string& table, int rows) {
  std::u16string values;
  for (int r = 0; r < rows; ++r) values += (r ? u" ), ( " : u"") + std::u16string(u"?,?,?,?,?");
  return u"INSERT INTO " + table + u" (\"ID\",\"NAME\",\"AMT\",\"TS\",\"QTY\") VALUES ( " + values + u" )";
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double BenchAdo(int rows) {
  auto conn = ado::Connection::Create();
  conn->PutCursorLocation(ado::adUseClient);
  // The provider takes the database from Data Source and the schema from CurrentSchema; it does
  // not read Location.
  conn->Open(u"Provider=IBMDADB2.DB2COPY1;Data Source=BENCH;Location=localhost:50000;CurrentSchema=B;", u"db2admin", u"", -1);
  conn->Execute(u"CREATE TABLE \"B\".\"T\" (\"ID\" BIGINT NOT NULL,\"NAME\" VARCHAR(40) NULL,\"AMT\" DECIMAL(12,2) NULL,"
                u"\"TS\" TIMESTAMP NULL,\"QTY\" INTEGER NULL)");
  conn->Execute(u"ALTER TABLE \"B\".\"T\" ADD CONSTRAINT \"PK_T\" PRIMARY KEY (\"ID\")");
  auto cmd = ado::Command::Create();
  cmd->PutActiveConnection(conn);
  cmd->PutCommandText(InsertText(u"\"B\".\"T\"", kBulk));
  const ado::DataTypeEnum types[kColumns] = {ado::adBigInt, ado::adVarChar, ado::adDecimal, ado::adVarChar, ado::adInteger};
  for (int i = 0; i < kBulk * kColumns; ++i) {
    auto p = ado::Parameter::Create();
    p->PutDirection(ado::adParamInput);
    p->PutType(types[i % kColumns]);
    cmd->GetParameters()->Append(p);
  }
  // Connecting, creating the table and building the 500 parameters stay outside the measured time.
  auto start = std::chrono::steady_clock::now();
  for (int base = 0; base < rows; base += kBulk) {
    for (int r = 0; r < kBulk; ++r) {
      Row row = MakeRow(base + r);
      // ADO items count from 0: row 2, column 3 is item 13. The SQLite side counts from 1, so
      // there it is parameter 14.
      auto param = [&](int c) { return cmd->GetParameters()->GetItem(r * kColumns + c); };
      param(0)->PutValue(ado::Variant(row.id));
      param(1)->PutValue(ado::Variant(row.name));
      param(2)->PutValue(ado::Variant::Decimal(row.amount));
      param(3)->PutValue(ado::Variant(row.stamp));
      param(4)->PutValue(ado::Variant(row.quantity));
    }
    cmd->Execute(nullptr, nullptr, ado::adExecuteNoRecords);
  }
  return Seconds(start);
}

double BenchPlainSqlite(const std::filesystem::path& file, int rows) {
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
  sqlite3_exec(db, "CREATE TABLE T (ID INTEGER NOT NULL, NAME TEXT, AMT TEXT, TS TEXT, QTY INTEGER)", nullptr, nullptr, nullptr);
  sqlite3_exec(db, "CREATE UNIQUE INDEX PK_T ON T (ID)", nullptr, nullptr, nullptr);
  sqlite3_stmt* stmt = nullptr;
  std::u16string sql = InsertText(u"T", kBulk);
  // SQLite wants the length in bytes, and each UTF-16 unit takes two.
  sqlite3_prepare16_v2(db, sql.data(), static_cast<int>(sql.size() * 2), &stmt, nullptr);
  auto start = std::chrono::steady_clock::now();
  for (int base = 0; base < rows; base += kBulk) {
    for (int r = 0; r < kBulk; ++r) {
      Row row = MakeRow(base + r);
      int p = r * kColumns + 1;
      sqlite3_bind_int64(stmt, p, row.id);
      // SQLITE_TRANSIENT makes SQLite copy the text, which is needed because row is gone before
      // the statement is stepped.
      sqlite3_bind_text16(stmt, p + 1, row.name.data(), static_cast<int>(row.name.size() * 2), SQLITE_TRANSIENT);
      sqlite3_bind_text16(stmt, p + 2, row.amount.data(), static_cast<int>(row.amount.size() * 2), SQLITE_TRANSIENT);
      sqlite3_bind_text16(stmt, p + 3, row.stamp.data(), static_cast<int>(row.stamp.size() * 2), SQLITE_TRANSIENT);
      sqlite3_bind_int(stmt, p + 4, row.quantity);
    }
    // With no BEGIN around the loop, each step commits by itself, like the statements on the ADO
    // side.
    if (sqlite3_step(stmt) != SQLITE_DONE) std::fprintf(stderr, "plain insert failed: %s\n", sqlite3_errmsg(db));
    // A stepped statement must be reset before its parameters can be bound again.
    sqlite3_reset(stmt);
  }
  // Taken before the close, so the WAL checkpoint that closing can bring is not counted.
  double seconds = Seconds(start);
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  int rows = argc > 1 ? std::atoi(argv[1]) : 200000;
  // Rounds down to whole bulks, with one bulk as the least: 250 becomes 200, while 50 or text that
  // is no number becomes 100.
  rows = std::max(kBulk, rows / kBulk * kBulk);
  std::random_device rd;
  std::filesystem::path root = std::filesystem::temp_directory_path() / ("nr-db2-bench-" + std::to_string(rd()));
  std::filesystem::create_directories(root);
  // The connection strings name no directory; the provider asks nr::StandinDataRoot() for it, so
  // this has to come before the first Open.
  setenv("NR_DATA_ROOT", root.c_str(), 1);
  int status = 0;
  try {
    db2::CreateDatabase(root, u"BENCH");
    std::printf("rows: %d, %d columns, %d rows per INSERT, every statement committed\n", rows, kColumns, kBulk);
    double ado = BenchAdo(rows);
    std::printf("ADO parameters into the DB2 stand-in: %10.0f rows/s  (%.2f s)\n", rows / ado, ado);
    double plain = BenchPlainSqlite(root / "plain.sqlite", rows);
    std::printf("plain SQLite prepared insert:         %10.0f rows/s  (%.2f s)\n", rows / plain, plain);
    std::printf("layer cost: %.2fx the plain insert time\n", ado / plain);
    std::printf("peak RSS after inserts: %ld KB\n", PeakKb());

    auto conn = ado::Connection::Create();
    conn->PutCursorLocation(ado::adUseClient);
    conn->Open(u"Provider=IBMDADB2.DB2COPY1;Data Source=BENCH;CurrentSchema=B;", u"db2admin", u"", -1);
    // Read once the connection is open, so the growth reported below leaves out the cost of
    // connecting.
    long before = CurrentKb();
    auto start = std::chrono::steady_clock::now();
    auto rs = ado::Recordset::Create();
    rs->PutCursorLocation(ado::adUseClient);
    // VARCHAR_FORMAT turns the timestamp into text on the server. The time measured covers this
    // Open as well as the walk over the rows.
    rs->Open(u"SELECT \"ID\",\"NAME\",\"AMT\",VARCHAR_FORMAT(\"TS\", 'YYYY-MM-DD HH24:MI:SS.FF'),\"QTY\" FROM \"B\".\"T\" ", conn,
             ado::adOpenKeyset, ado::adLockOptimistic, ado::adCmdText);
    long opened = CurrentKb();
    // The IDs run from 0 to rows - 1, so a full read gives rows * (rows - 1) / 2: 19999900000 for
    // 200000 rows, too large for 32 bits.
    std::int64_t sum = 0;
    while (!rs->GetEndOfFile()) {
      sum += rs->GetFields()->GetItem(0)->GetValue().ToInt64();
      rs->MoveNext();
    }
    double read = Seconds(start);
    std::printf("read back through a client recordset: %10.0f rows/s  (%.2f s, checksum %lld)\n", rows / read, read,
                static_cast<long long>(sum));
    std::printf("resident memory: %ld KB before open, %ld KB with the result open (+%ld KB, %.0f bytes per row); peak RSS %ld KB\n",
                before, opened, opened - before, (opened - before) * 1024.0 / rows, PeakKb());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "benchmark failed: %s\n", e.what());
    status = 1;
  }
  std::error_code ec;
  // Reached after a failure too, since the catch falls through to here. The error_code form keeps
  // a failed cleanup from throwing out of main.
  std::filesystem::remove_all(root, ec);
  return status;
}
