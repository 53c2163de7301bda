// Whole tables written and read through the engine classes, as the copy engine does it,
// each beside the floor: plain SQLite prepared statements in one transaction on the same
// disk in the same run. A 6-column table (integer key, two texts, a decimal, a timestamp,
// a nullable double); bulk writes of 100 rows per send; reads whole (Quant off) and page
// by page (Quant on, pages of 100 and 10,000); MS SQL Server read by 1, 2 and 4 threads
// over disjoint ranges. A read runs five rounds, each after a round of the floor's read, and
// is set beside the floor's fastest round of its own. Every read checks that it saw each row once.
//
// Usage: engine_bench [rows] [folder]   (100000 rows in a fresh folder under /tmp by default)
//        NR_BENCH_ONLY=db2|mssql measures one engine only (for a profiler).
// Prints one Markdown table. Peak memory is the process's resident peak during the step.

#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engines/db2/live/NRDB2DatabaseConnection.h"
#include "engines/db2/live/NRDB2DatabaseInfo.h"
#include "engines/db2/live/NRDB2Recordset.h"
#include "engines/db2/live/NRDB2Table.h"
#include "engines/db2/live/NRDB2TableSet.h"
#include "engines/db2/model/NRDB2DatabaseConnectionInfo.h"
#include "engines/db2/model/NRDB2FieldInfo.h"
#include "engines/db2/model/NRDB2IndexInfo.h"
#include "model/NRVariant.h"
#include "platform/settings/DataRoot.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "standins/common/SqliteSetup.h"
#include "standins/db2/Server.h"
#include "engines/mssql/live/NRMSSQLEngine.h"
#include "engines/mssql/live/NRMSSQLRecordset.h"
#include "engines/mssql/live/NRMSSQLTable.h"
#include "engines/mssql/live/NRMSSQLTableSet.h"
#include "engines/mssql/model/NRMSSQLDatabaseConnectionInfo.h"

namespace {

constexpr int kColumns = 6;
constexpr int kBulkRows = 100;
// Every read, the floor's and the engines', runs this many times and keeps its fastest: a read
// of a million rows takes well under a second, and one slow round (another process, the disk)
// would otherwise decide a ratio. Writes run once (a second round would need a fresh table).
constexpr int kReadRounds = 5;

// ---- measuring

// Resets the resident peak so that each step reports its own.
void ResetPeak() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

double PeakMb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
  return 0;
}

struct Figure {
  std::string path;
  double seconds = 0;
  double floorSeconds = 0;  // 0: no floor beside it
  double peakMb = 0;
};

std::vector<Figure> g_figures;
// How much faster several threads read by ranges than one.
struct Scaling {
  std::string reader;
  int threads = 0;
  double times = 0;
};
std::vector<Scaling> g_scaling;
std::int64_t g_rows = 0;

double Timed(const std::function<void()>& step) {
  auto start = std::chrono::steady_clock::now();
  step();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Processor time of all threads: on a loaded machine it varies less than the clock.
double ProcessorSeconds() {
  rusage use{};
  getrusage(RUSAGE_SELF, &use);
  return static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
         static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
}

// `rounds` > 1 runs the step that often and keeps its fastest time: for figures that are
// compared with each other, where one slow round (another process, the disk) would decide.
// With `floorStep`, each round runs the floor's step first and the figure keeps the floor's
// fastest time beside its own: this machine's processors change speed by up to half for
// seconds at a time, so a floor measured a minute earlier could make a ratio of either speed.
void Record(std::string path, double floorSeconds, const std::function<void()>& step, int rounds = 1,
            const std::function<void()>& floorStep = nullptr) {
  // The pages the last step wrote go to the disk first: the system writing them back in the
  // middle of a step slowed that step down by half.
  ::sync();
  ResetPeak();
  Figure figure{std::move(path), 0, floorSeconds, 0};
  for (int round = 0; round < rounds; ++round) {
    if (floorStep) {
      const double floor = Timed(floorStep);
      if (round == 0 || floor < figure.floorSeconds) figure.floorSeconds = floor;
    }
    const double processor = ProcessorSeconds();
    const double seconds = Timed(step);
    std::fprintf(stderr, "%-44s %8.2f s (processor %.2f s)\n", figure.path.c_str(), seconds, ProcessorSeconds() - processor);
    if (round == 0 || seconds < figure.seconds) figure.seconds = seconds;
  }
  figure.peakMb = PeakMb();
  g_figures.push_back(figure);
}

// ---- the rows

struct RowText {
  std::u16string values[kColumns];  // the double is empty for null
};

RowText MakeRow(std::int64_t i) {
  RowText r;
  r.values[0] = nr::ToText(i);
  r.values[1] = nr::Format(u"customer %d", static_cast<int>(i));
  r.values[2] = nr::Format(u"street %d, Zürich — ünïcødé %d", static_cast<int>(i % 997), static_cast<int>(i));
  r.values[3] = nr::Format(u"%d.%04d", static_cast<int>(i % 1000000), static_cast<int>(i % 10000));
  r.values[4] = nr::Format(u"2024-%02d-%02d 10:%02d:%02d.%06d", static_cast<int>(1 + i % 12), static_cast<int>(1 + i % 28),
                           static_cast<int>(i % 60), static_cast<int>((i / 60) % 60), static_cast<int>(i % 1000000));
  if (i % 10 != 0) r.values[5] = nr::Format(u"%d.5", static_cast<int>(i));
  return r;
}

const DataTypes kTypes[kColumns] = {dtNumber, dtText, dtText, dtNumber, dtDateTime, dtNumber};

void Fill(CNRVariant* row, const RowText& text) {
  for (int c = 0; c < kColumns; ++c)
    row[c] = c == 5 && text.values[c].empty() ? CNRVariant() : CNRVariant(text.values[c], kTypes[c]);
}

// What a reader checks: every key once (their sum), and every value copied out.
struct Seen {
  std::int64_t rows = 0;
  std::int64_t keySum = 0;
  std::size_t chars = 0;
  CNRVariant copy;  // kept from row to row, as the copy engine keeps its row values

  template <typename Recordset>
  void Row(Recordset& rs) {
    for (int c = 0; c < kColumns; ++c) {
      CNRVariant* value = rs.GetFieldValue(c);
      if (!value) throw std::runtime_error("no value");
      copy = *value;
      const char16_t* text = copy.GetWideString();
      if (c == 0) keySum += nr::ParseInt(text ? text : u"").value_or(0);
      else if (text) chars += std::char_traits<char16_t>::length(text);
    }
    ++rows;
  }
  void Expect(std::int64_t from, std::int64_t count) const {
    const std::int64_t sum = (from + from + count - 1) * count / 2;
    if (rows != count || keySum != sum)
      throw std::runtime_error("read " + std::to_string(rows) + " rows (key sum " + std::to_string(keySum) + "), expected " +
                               std::to_string(count) + " (" + std::to_string(sum) + ")");
  }
};

// ---- the floor: plain SQLite

struct Floor {
  double write = 0, read = 0;
  std::function<void()> readStep;  // the floor's read, run beside each engine read
};

// What the machine gives several readers of one file: plain SQLite read by 1 and 4 threads
// over disjoint ranges of the key order, each on its own connection, as the engines' reads
// by ranges are measured below.
void MeasureFloorRanges(const std::string& file) {
  double one = 0;
  for (int threads : {1, 4}) {
    Record("floor: SQLite read, " + std::to_string(threads) + " thread(s), ranges", 0, [&] {
      const std::int64_t share = (g_rows + threads - 1) / threads;
      std::vector<std::int64_t> seen(static_cast<std::size_t>(threads), 0);
      std::vector<std::thread> workers;
      for (int w = 0; w < threads; ++w) {
        workers.emplace_back([&, w] {
          sqlite3* reader = nullptr;
          sqlite3_open_v2(file.c_str(), &reader, SQLITE_OPEN_READONLY, nullptr);
          sqlite3_stmt* select = nullptr;
          const std::string sql = "SELECT ID, NAME, STREET, AMOUNT, MADE, RATIO FROM T ORDER BY ID LIMIT " +
                                  std::to_string(share) + " OFFSET " + std::to_string(w * share);
          sqlite3_prepare_v2(reader, sql.c_str(), -1, &select, nullptr);
          std::size_t chars = 0;
          while (sqlite3_step(select) == SQLITE_ROW) {
            for (int c = 1; c < 5; ++c) chars += static_cast<std::size_t>(sqlite3_column_bytes16(select, c));
            (void)sqlite3_column_double(select, 5);
            ++seen[static_cast<std::size_t>(w)];
          }
          sqlite3_finalize(select);
          sqlite3_close(reader);
        });
      }
      for (auto& worker : workers) worker.join();
      std::int64_t rows = 0;
      for (std::int64_t n : seen) rows += n;
      if (rows != g_rows) throw std::runtime_error("floor read by ranges");
    }, kReadRounds);
    if (threads == 1) one = g_figures.back().seconds;
    else g_scaling.push_back({"floor: SQLite", threads, one / g_figures.back().seconds});
  }
}

Floor MeasureFloor(const std::filesystem::path& folder) {
  sqlite3* db = nullptr;
  std::string file = (folder / "floor.sqlite").string();
  std::filesystem::remove(file);
  sqlite3_open(file.c_str(), &db);
  sqlite3_exec(db,
               "CREATE TABLE T (ID INTEGER PRIMARY KEY, NAME TEXT NOT NULL, STREET TEXT, AMOUNT TEXT, MADE TEXT, RATIO REAL)",
               nullptr, nullptr, nullptr);
  Floor floor;
  ::sync();
  ResetPeak();
  floor.write = Timed([&] {
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO T VALUES (?,?,?,?,?,?)", -1, &insert, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (std::int64_t i = 0; i < g_rows; ++i) {
      RowText r = MakeRow(i);
      sqlite3_bind_int64(insert, 1, i);
      for (int c = 1; c < 5; ++c) {
        std::string utf8 = nr::ToUtf8(r.values[c]);
        sqlite3_bind_text(insert, c + 1, utf8.data(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
      }
      if (r.values[5].empty()) sqlite3_bind_null(insert, 6);
      else sqlite3_bind_double(insert, 6, nr::ParseDouble(r.values[5]).value_or(0));
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(insert);
  });
  g_figures.push_back({"floor: SQLite write", floor.write, 0, PeakMb()});
  sqlite3_close(db);
  floor.readStep = [file] {
    sqlite3* reader = nullptr;
    sqlite3_open_v2(file.c_str(), &reader, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(reader, "SELECT ID, NAME, STREET, AMOUNT, MADE, RATIO FROM T", -1, &select, nullptr);
    std::int64_t rows = 0, keySum = 0;
    std::size_t chars = 0;
    while (sqlite3_step(select) == SQLITE_ROW) {
      keySum += sqlite3_column_int64(select, 0);
      for (int c = 1; c < 5; ++c) chars += static_cast<std::size_t>(sqlite3_column_bytes16(select, c));
      (void)sqlite3_column_double(select, 5);
      ++rows;
    }
    sqlite3_finalize(select);
    sqlite3_close(reader);
    if (rows != g_rows || chars == 0) throw std::runtime_error("floor read");
  };
  Record("floor: SQLite read", 0, floor.readStep, kReadRounds);
  floor.read = g_figures.back().seconds;
  MeasureFloorRanges(file);
  return floor;
}

// ---- DB2

template <typename Recordset>
void WriteBulks(Recordset& rs) {
  std::vector<std::vector<CNRVariant>> buffers(kBulkRows, std::vector<CNRVariant>(kColumns));
  for (std::int64_t start = 0; start < g_rows; start += kBulkRows) {
    CNRRecordset::BulkRows bulk;
    for (std::int64_t i = start; i < std::min<std::int64_t>(start + kBulkRows, g_rows); ++i) {
      auto& row = buffers[static_cast<std::size_t>(i - start)];
      rs.AddBulk(row.data());
      std::vector<CNRVariant> values(kColumns);
      Fill(values.data(), MakeRow(i));
      for (int c = 0; c < kColumns; ++c) {
        rs.SetFieldValue(c, &values[static_cast<std::size_t>(c)]);
        row[static_cast<std::size_t>(c)] = values[static_cast<std::size_t>(c)];
      }
      bulk.push_back(row.data());
    }
    rs.SetBulkRows(bulk);
    rs.Update(1);
  }
}

void Db2(const Floor& floor) {
  db2::CreateDatabase(nr::StandinDataRoot(), u"BENCH");
  CNRDB2DatabaseConnectionInfo info(u"DB2COPY1");
  info.SetHostName(u"localhost");
  info.SetDatabaseName(u"BENCH");
  info.SetUserName(u"bench");
  info.SetSchema(u"APP");
  CNRDB2DatabaseConnection connection;
  connection.Create(info);
  CNRDB2TableSet tables;
  tables.Create(connection);

  CNRDB2TableInfo table;
  table.SetName(u"T");
  auto add = [&](const char16_t* name, const char16_t* type, int length, int scale, int nullable) {
    auto* field = new CNRDB2FieldInfo;
    field->SetName(name);
    field->SetSQLType(type);
    field->SetSQLLength(length);
    field->SetSQLScale(scale);
    field->SetNULLable(nullable);
    field->SetTable(&table);
    table.m_Fields.Add(field);
  };
  add(u"ID", u"INTEGER", 0, 0, 0);
  add(u"NAME", u"VARCHAR", 50, 0, 0);
  add(u"STREET", u"VARCHAR", 100, 0, 1);
  add(u"AMOUNT", u"DECIMAL", 18, 4, 1);
  add(u"MADE", u"TIMESTAMP", 0, 0, 1);
  add(u"RATIO", u"DOUBLE", 0, 0, 1);
  auto* key = new CNRDB2IndexInfo;
  key->SetName(u"PK_T");
  key->SetPrimaryKey(1);
  key->m_IndexFields.Add(new CNRDB2IndexFieldInfo(table.m_Fields[0]->GetID(), 1, 0, 0));
  key->SetTable(&table);
  table.m_Indexes.Add(key);
  tables.AddTableEx(&table, 1);
  tables.Create(connection);
  CNRDB2Table live;
  live.Create(tables, u"T");

  Record("DB2 bulk write (100 rows per send)", floor.write, [&] {
    CNRDB2Recordset rs(0);
    rs.Create(live, nullptr, 1);
    WriteBulks(rs);
  });
  Record("DB2 read, Quant off (whole table)", floor.read, [&] {
    CNRDB2Recordset rs(0);
    rs.Create(live, nullptr, 1);
    Seen seen;
    for (rs.GetNextRecordset(&live, nullptr, 0); !rs.GetEOF(); rs.MoveNext()) seen.Row(rs);
    seen.Expect(0, g_rows);
  }, kReadRounds, floor.readStep);
  for (int page : {100, 10000}) {
    Record("DB2 read, Quant on, page " + std::to_string(page), floor.read, [&] {
      CNRDB2Recordset rs(0);
      rs.Create(live, nullptr, 1);
      rs.SetQuantizationParameters(static_cast<unsigned>(page));
      Seen seen;
      for (std::int64_t read = 0; read < rs.GetRecordCount();) {
        rs.GetNextRecordset(&live, nullptr, 1);
        if (rs.GetEOF()) break;
        for (; !rs.GetEOF(); rs.MoveNext(), ++read) seen.Row(rs);
      }
      seen.Expect(0, g_rows);
    }, kReadRounds, floor.readStep);
  }
}

// ---- MS SQL Server

struct MsTable {
  CNRMSSQLDatabaseConnection connection;
  CNRMSSQLTableSet tables;
  CNRMSSQLTable table;
  explicit MsTable(CNRMSSQLDatabaseConnectionInfo& info) {
    connection.Create(&info);
    tables.Create(&connection);
    table.Create(&tables, u"T", tables.GetTableSchema(), 0);
  }
};

// Reads pages until a page comes back empty, as the copy engine's row loop does.
Seen ReadPages(MsTable& t, int page, int quant) {
  CNRMSSQLRecordset rs;
  rs.Create(&t.table, nullptr, 1);
  rs.SetQuantizationParameters(static_cast<unsigned>(page));
  Seen seen;
  for (std::int64_t read = 0; read < rs.GetRecordCount();) {
    rs.GetNextRecordset(&t.table, nullptr, quant);
    if (rs.GetEOF()) break;
    for (; !rs.GetEOF(); rs.MoveNext(), ++read) seen.Row(rs);
  }
  return seen;
}

void MsSql(const Floor& floor) {
  CNRMSSQLDatabaseConnectionInfo info;
  info.SetHostName(u"bench");
  {
    CNRMSSQLDatabaseConnection server;
    server.Create(&info);
    server.NewDB(u"Bench");
  }
  info.SetDatabaseName(u"Bench");
  {
    CNRMSSQLDatabaseConnection connection;
    connection.Create(&info);
    connection.RunSQL(
        u"CREATE TABLE [dbo].[T] ([ID] int NOT NULL PRIMARY KEY, [NAME] nvarchar(50) NOT NULL, [STREET] nvarchar(100) NULL, "
        u"[AMOUNT] decimal(18,4) NULL, [MADE] datetime2 NULL, [RATIO] float NULL)");
  }
  MsTable t(info);
  Record("MS SQL Server bulk write (100 rows per send)", floor.write, [&] {
    CNRMSSQLRecordset rs;
    rs.Create(&t.table, nullptr, 1);
    WriteBulks(rs);
  });
  for (int quant : {0, 1})
    for (int page : {100, 10000}) {
      Record("MS SQL Server read, Quant " + std::string(quant ? "on" : "off") + ", page " + std::to_string(page), floor.read,
             [&] { ReadPages(t, page, quant).Expect(0, g_rows); }, kReadRounds, floor.readStep);
    }
  double one = 0;
  for (int threads : {1, 2, 4}) {
    // Each thread has its own connection, made before the clock starts.
    std::vector<std::unique_ptr<MsTable>> own;
    for (int w = 0; w < threads; ++w) own.push_back(std::make_unique<MsTable>(info));
    Record("MS SQL Server read, " + std::to_string(threads) + " thread(s), ranges", floor.read, [&] {
      std::vector<std::string> failures(static_cast<std::size_t>(threads));
      std::vector<std::thread> workers;
      const std::int64_t share = (g_rows + threads - 1) / threads;
      for (int w = 0; w < threads; ++w) {
        workers.emplace_back([&, w] {
          try {
            const std::int64_t from = w * share, count = std::min(share, g_rows - from);
            CNRMSSQLRecordset rs;
            rs.Create(&own[static_cast<std::size_t>(w)]->table, nullptr, static_cast<std::int32_t>(from), static_cast<int>(count),
                      u"[ID] ASC");
            Seen seen;
            for (; !rs.GetEOF(); rs.MoveNext()) seen.Row(rs);
            seen.Expect(from, count);
          } catch (CNRException& e) {
            failures[static_cast<std::size_t>(w)] = nr::ToUtf8(e.GetErrString());
          } catch (const std::exception& e) {
            failures[static_cast<std::size_t>(w)] = e.what();
          }
        });
      }
      for (auto& worker : workers) worker.join();
      for (const auto& failure : failures)
        if (!failure.empty()) throw std::runtime_error(failure);
    }, kReadRounds, floor.readStep);
    if (threads == 1) one = g_figures.back().seconds;
    else g_scaling.push_back({"MS SQL Server", threads, one / g_figures.back().seconds});
  }
}

void Print() {
  std::printf("| path (%lld rows) | seconds | rows/s | of the floor | peak MB |\n|---|---|---|---|---|\n",
              static_cast<long long>(g_rows));
  for (const Figure& f : g_figures) {
    char share[32] = "";
    if (f.floorSeconds > 0) std::snprintf(share, sizeof share, "%.3f", f.floorSeconds / f.seconds);
    std::printf("| %s | %.2f | %.0f | %s | %.0f |\n", f.path.c_str(), f.seconds, static_cast<double>(g_rows) / f.seconds, share,
                f.peakMb);
  }
  for (const Scaling& s : g_scaling)
    std::printf("%s, ranges by %d threads: %.2f times as fast as by one\n", s.reader.c_str(), s.threads, s.times);
}

}  // namespace

int main(int argc, char** argv) {
  g_rows = argc > 1 ? std::atoll(argv[1]) : 100000;
  std::random_device random;
  std::filesystem::path folder = argc > 2 ? std::filesystem::path(argv[2])
                                          : std::filesystem::temp_directory_path() / ("nr-engine-bench-" + std::to_string(random()));
  std::filesystem::create_directories(folder);
  setenv("NR_DATA_ROOT", folder.c_str(), 1);
  nr::standin::ConfigureSqlite();  // as the stand-ins set SQLite up, before the floor's first use
  int status = 0;
  try {
    // NR_BENCH_ONLY=db2 or mssql measures one engine (for a profiler); the floor always.
    const char* only = std::getenv("NR_BENCH_ONLY");
    Floor floor = MeasureFloor(folder);
    if (!only || std::string(only) == "db2") Db2(floor);
    if (!only || std::string(only) == "mssql") MsSql(floor);
    Print();
  } catch (CNRException& e) {
    std::fprintf(stderr, "engine error: %s\n", nr::ToUtf8(e.GetErrString()).c_str());
    status = 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "error: %s\n", e.what());
    status = 1;
  }
  if (argc <= 2) std::filesystem::remove_all(folder);
  return status;
}
