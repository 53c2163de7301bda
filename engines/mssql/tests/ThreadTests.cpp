// Kind 8 is safe for parallel workers: each worker has its own connection and engine objects,
// and the workers' writes to one table do not step on each other.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "engines/mssql/live/NRMSSQLEngine.h"
#include "engines/mssql/live/NRMSSQLRecordset.h"
#include "engines/mssql/live/NRMSSQLTable.h"
#include "engines/mssql/live/NRMSSQLTableSet.h"
#include "standins/mssql/tests/TestServer.h"

namespace {

// Four threads each run Work on a connection of their own, and Work returns an empty string on
// success or a message naming the check that failed. The test must create the database and the
// Shared table before the threads start, because Work creates just its own WorkerN table and
// inserts into Shared. Results and the done count are guarded by one mutex. The main thread waits
// for all four, joins them, and then checks Shared as a whole through the control connection.
constexpr int kWorkers = 4;
constexpr int kRows = 60;

std::u16string TextOf(CNRVariant* value) { return value && value->GetWideString() ? value->GetWideString() : u""; }

// One worker: its own table written row by row and read back, rows of its own in the shared
// table, and a read of the shared table through a live table and recordset.
std::string Work(CNRMSSQLDatabaseConnectionInfo info, int worker) {
  // An exception that left a thread function would end the whole process, so an engine error is
  // returned as the worker's result text instead.
  try {
    CNRMSSQLDatabaseConnection connection;
    connection.Create(&info);
    const std::u16string own = nr::Format(u"Worker%d", worker);
    connection.RunSQL(nr::Format(u"CREATE TABLE [dbo].[%s] ([id] int NOT NULL PRIMARY KEY, [text] nvarchar(40) NULL)", own));
    for (int row = 0; row < kRows; ++row) {
      connection.RunSQL(nr::Format(u"INSERT INTO [dbo].[%s] ([id], [text]) VALUES (%d, N'w%d-%d ü')", own, row, worker, row));
      // No value is given for [n], so the server numbers the rows while the four workers' inserts
      // interleave.
      connection.RunSQL(nr::Format(u"INSERT INTO [dbo].[Shared] ([worker], [seq]) VALUES (%d, %d)", worker, row));
    }
    CNRMSSQLRecordsetQuery query;
    query.Create(&connection, nr::Format(u"SELECT COUNT(*), MAX([text]) FROM [dbo].[%s]", own), 0);
    if (TextOf(query.GetFieldValue(0)) != nr::ToText(std::int64_t{kRows})) return "own table count " + nr::ToUtf8(TextOf(query.GetFieldValue(0)));
    // MAX compares texts, not numbers: "w2-9 ü" beats "w2-59 ü" because 9 is above 5 at the first
    // difference. The ü also shows that non-ASCII text survives.
    if (TextOf(query.GetFieldValue(1)) != nr::Format(u"w%d-9 ü", worker)) return "own table text";

    CNRMSSQLTableSet tables;
    tables.Create(&connection);
    CNRMSSQLTable shared;
    shared.Create(&tables, u"Shared", tables.GetTableSchema(), 0);
    CNRMSSQLFilterInfo onlyMine;
    CNRVariant me(std::u16string(nr::ToText(std::int64_t{worker})), dtNumber);
    // Filtering on this worker's number keeps the count below steady while the others insert.
    onlyMine.m_Items.Add(std::make_unique<CNRMSSQLFilterItemInfo>(u"worker", fcEqual, &me, fjAnd));
    CNRMSSQLRecordset rows;
    rows.Create(&shared, &onlyMine, 0);
    if (rows.GetRecordCount() != kRows) return "shared rows counted " + std::to_string(rows.GetRecordCount());
    // 60 rows in pages of 25 come as 25, 25 and 10, so the loop crosses page borders while others
    // write.
    rows.SetQuantizationParameters(25);
    int mine = 0;
    while (rows.GetNextRecordset(&shared, &onlyMine, 0))
      for (rows.MoveFirst(); !rows.GetEOF(); rows.MoveNext())
        if (TextOf(rows.GetFieldValue(u"worker")) == nr::ToText(std::int64_t{worker})) ++mine;
    // Other workers may still be writing; this worker's rows are all there.
    if (mine != kRows) return "shared rows seen " + std::to_string(mine);
    return {};
  } catch (CNRException& e) {
    return nr::ToUtf8(e.GetErrString());
  }
}

TEST(MsThreads, WorkersWithTheirOwnConnectionsWriteAndReadInParallel) {
  nr::mssql::test::TempDataRoot root;
  CNRMSSQLDatabaseConnectionInfo info;
  info.SetHostName(u"parallel");
  {
    // This connection is made before a database name is set, since Work does not exist until
    // NewDB.
    CNRMSSQLDatabaseConnection server;
    server.Create(&info);
    server.NewDB(u"Work");
  }
  info.SetDatabaseName(u"Work");
  CNRMSSQLDatabaseConnection control;
  control.Create(&info);
  control.RunSQL(u"CREATE TABLE [dbo].[Shared] ([n] int IDENTITY(1,1) NOT NULL PRIMARY KEY, [worker] int NOT NULL, [seq] int NOT NULL)");
  EXPECT_TRUE(control.GetDatabaseInfo(0, 1)->GetIsEngineThreadSafe());

  std::vector<std::string> results(kWorkers);
  std::mutex lock;
  std::condition_variable finished;
  int done = 0;
  std::vector<std::thread> workers;
  for (int w = 0; w < kWorkers; ++w)
    workers.emplace_back([&, w] {
      // Work runs outside the lock; holding it here would make the workers take turns.
      std::string result = Work(info, w);
      std::lock_guard<std::mutex> guard(lock);
      results[w] = std::move(result);
      ++done;
      finished.notify_one();
    });
  {
    std::unique_lock<std::mutex> guard(lock);
    // The predicate is checked before waiting too, so a worker that finished early is not missed.
    if (!finished.wait_for(guard, std::chrono::minutes(2), [&] { return done == kWorkers; })) {
      std::fputs("parallel workers did not finish in time\n", stderr);
      // Joining would block on the hung thread, and destroying a joinable std::thread terminates,
      // so the process exits without running destructors.
      std::_Exit(1);  // a hung worker must not hang the run
    }
  }
  for (auto& worker : workers) worker.join();
  for (int w = 0; w < kWorkers; ++w) EXPECT_EQ(results[w], "") << "worker " << w;

  CNRMSSQLRecordsetQuery query;
  query.Create(&control, u"SELECT COUNT(*), COUNT(DISTINCT [n]), MAX([n]) FROM [dbo].[Shared]", 0);
  // 4 * 60 = 240. Count, distinct count and maximum all being 240 means the identities are exactly
  // 1 to 240, without gap or repeat.
  const std::u16string total = nr::ToText(std::int64_t{kWorkers * kRows});
  EXPECT_EQ(TextOf(query.GetFieldValue(0)), total);
  EXPECT_EQ(TextOf(query.GetFieldValue(1)), total);  // identities were handed out once each
  EXPECT_EQ(TextOf(query.GetFieldValue(2)), total);
  query.Create(&control, u"SELECT [worker], COUNT(*), COUNT(DISTINCT [seq]) FROM [dbo].[Shared] GROUP BY [worker]", 0);
  ASSERT_EQ(query.GetRecordCount(), kWorkers);
  for (query.MoveFirst(); !query.GetEOF(); query.MoveNext()) {
    EXPECT_EQ(TextOf(query.GetFieldValue(1)), nr::ToText(std::int64_t{kRows}));
    EXPECT_EQ(TextOf(query.GetFieldValue(2)), nr::ToText(std::int64_t{kRows}));
  }
  // The four WorkerN tables plus Shared.
  EXPECT_EQ(control.GetDatabaseInfo(0, 1)->GetTableCount(), kWorkers + 1);
}

}  // namespace
