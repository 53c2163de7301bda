// The parallel row passes give the rows of the sequential run: the per-table pool over tables
// with foreign keys, the chunked copy of one table on four threads, and the deletion pool;
// nothing is copied twice and nothing is missed.

#include "core/copy/NRCoreThread.h"
#include "core/copy/tests/RowTestSupport.h"

using namespace rowtest;

namespace {

// Parents, children, a chain, a key to a table the pass leaves out, and a table that
// references itself.
const char16_t* const kTables =
    u"CREATE TABLE [Parent] ([Id] INT NOT NULL PRIMARY KEY, [Name] NVARCHAR(40) NULL);"
    u"CREATE TABLE [Child] ([Id] INT NOT NULL PRIMARY KEY, [ParentId] INT NULL REFERENCES [Parent]([Id]),"
    u" [Note] NVARCHAR(40) NULL);"
    u"CREATE TABLE [GrandChild] ([Id] INT NOT NULL PRIMARY KEY, [ChildId] INT NULL REFERENCES [Child]([Id]));"
    u"CREATE TABLE [Left] ([Id] INT NOT NULL PRIMARY KEY, [RightId] INT NULL);"
    u"CREATE TABLE [Right] ([Id] INT NOT NULL PRIMARY KEY, [LeftId] INT NULL REFERENCES [Left]([Id]));"
    u"CREATE TABLE [Outside] ([Id] INT NOT NULL PRIMARY KEY);"
    u"CREATE TABLE [Orphan] ([Id] INT NOT NULL PRIMARY KEY, [OutsideId] INT NULL REFERENCES [Outside]([Id]));"
    u"CREATE TABLE [Tree] ([Id] INT NOT NULL PRIMARY KEY, [Up] INT NULL REFERENCES [Tree]([Id]))";

const std::vector<std::u16string> kTableNames = {u"Parent", u"Child", u"GrandChild", u"Left",
                                                 u"Right",  u"Orphan", u"Tree"};

void FillRows(const Side& source, int first, int count) {
  std::u16string sql;
  for (int id = first; id < first + count; ++id) {
    const std::u16string n = nr::ToText(std::int64_t{id});
    sql += u"INSERT INTO [Parent] VALUES (" + n + u", N'parent " + n + u" it''s');";
    sql += u"INSERT INTO [Child] VALUES (" + n + u", " + n + u", N'\U0001F600');";
    sql += u"INSERT INTO [GrandChild] VALUES (" + n + u", " + n + u");";
    sql += u"INSERT INTO [Left] VALUES (" + n + u", NULL);";
    sql += u"INSERT INTO [Right] VALUES (" + n + u", " + n + u");";
    sql += u"INSERT INTO [Tree] VALUES (" + n + u", " + (id == first ? u"NULL" : nr::ToText(std::int64_t{id - 1})) + u");";
    sql += u"INSERT INTO [Orphan] VALUES (" + n + u", NULL);";
  }
  source.Sql(sql);
}

class ParallelCopy : public RowFixture {
 protected:
  // Runs with the options, the table Outside left out of the rows.
  OperationResult RunPass(const Side& source, const Side& destination, const Options& options) {
    auto structure = ReadStructure(source.params.get());
    auto target = Target(structure.get(), destination.kind);
    Configure(*target, options);
    target->GetTableByName(u"Outside")->SetCopyData(0);
    CNRCoreCopy copy;
    copy.SetThreadStartPause(std::chrono::milliseconds(0));
    return copy.OperationStart(source.params.get(), destination.params.get(), target.get(), structure.get(),
                               &Record::Progress, &Record::Error, &Record::Operation, &Record::Log);
  }

  void ExpectSameRows(const Side& source, const Side& a, const Side& b) {
    for (const std::u16string& table : kTableNames) {
      const Rows expected = ReadRows(source.params.get(), table);
      EXPECT_EQ(ReadRows(a.params.get(), table), expected) << nr::ToUtf8(table);
      EXPECT_EQ(ReadRows(b.params.get(), table), expected) << nr::ToUtf8(table);
    }
  }
};

TEST_F(ParallelCopy, PerTablePoolAndDeletionPoolGiveTheSequentialRows) {
  Side source = MakeSide(dbMSSQL, u"SRCDB");
  Side sequential = MakeSide(dbDB2, u"SEQ");
  Side parallel = MakeSide(dbDB2, u"PAR");
  source.Sql(kTables);
  FillRows(source, 1, 150);

  Options four;
  four.threads = 4;
  ASSERT_EQ(RunPass(source, sequential, Options()), orSuccess) << Record::Errors();
  ASSERT_EQ(RunPass(source, parallel, four), orSuccess) << Record::Errors();
  ExpectSameRows(source, sequential, parallel);

  // Deletions reach the children before their parents; updates and inserts go by key.
  source.Sql(u"DELETE FROM [GrandChild] WHERE [Id] > 20; DELETE FROM [Child] WHERE [Id] > 20;"
             u"DELETE FROM [Parent] WHERE [Id] > 20; DELETE FROM [Right] WHERE [Id] % 3 = 0;"
             u"UPDATE [Tree] SET [Up] = NULL WHERE [Id] % 7 = 0; DELETE FROM [Tree] WHERE [Id] % 7 = 6;"
             u"UPDATE [Parent] SET [Name] = N'renamed \u4e2d' WHERE [Id] % 2 = 0;");
  FillRows(source, 1000, 30);
  ASSERT_EQ(RunPass(source, sequential, Options()), orSuccess) << Record::Errors();
  ASSERT_EQ(RunPass(source, parallel, four), orSuccess) << Record::Errors();
  ExpectSameRows(source, sequential, parallel);
}

TEST_F(ParallelCopy, ChunkedCopyOnFourThreadsGivesTheSequentialRows) {
  Side source = MakeSide(dbMSSQL, u"SRCDB");
  Side sequential = MakeSide(dbDB2, u"SEQ");
  Side chunked = MakeSide(dbDB2, u"CHUNK");
  // A key column whose name needs its quotes doubled in the chunks' ORDER BY list.
  source.Sql(u"CREATE TABLE [Wide] ([Key \"A\"] INT NOT NULL, [B] NVARCHAR(10) NOT NULL, [V] DECIMAL(31,10) NULL,"
             u" PRIMARY KEY ([Key \"A\"], [B]))");
  std::u16string rows;
  for (int id = 0; id < 1000; ++id)
    rows += u"INSERT INTO [Wide] VALUES (" + nr::ToText(std::int64_t{id % 97}) + u", N'" +
            nr::ToText(std::int64_t{id}) + u"', '" + nr::ToText(std::int64_t{id}) + u".0000000001');";
  source.Sql(rows);

  Options options;
  options.threads = 4;
  options.chunk = 1;
  options.chunkSize = 100;  // 1000 rows: 12 chunks of 84 rows on 4 threads
  ASSERT_EQ(Run(source, sequential), orSuccess) << Record::Errors();
  Record::Reset();
  ASSERT_EQ(Run(source, chunked, options), orSuccess) << Record::Errors();
  bool fourThreads = false;
  for (const auto& text : Record::operations)
    fourThreads |= text.find(u" Threads: 4. Chunk size: 84.") != std::u16string::npos;
  EXPECT_TRUE(fourThreads) << Record::Dump();
  const Rows expected = ReadRows(source.params.get(), u"Wide");
  ASSERT_EQ(expected.size(), 1000u);
  EXPECT_EQ(ReadRows(sequential.params.get(), u"Wide"), expected);
  EXPECT_EQ(ReadRows(chunked.params.get(), u"Wide"), expected);

  // Synchronized in chunks: every row is looked up, changed rows updated, gone rows deleted.
  source.Sql(u"UPDATE [Wide] SET [V] = '-1.5' WHERE [B] LIKE N'%7'; DELETE FROM [Wide] WHERE [B] LIKE N'%3';");
  ASSERT_EQ(Run(source, chunked, options), orSuccess) << Record::Errors();
  EXPECT_EQ(ReadRows(chunked.params.get(), u"Wide"), ReadRows(source.params.get(), u"Wide"));
}

// A re-created table takes every row once, in bulk batches, whether or not it keeps the insert
// flag, sequentially and in chunks: nothing in it can be found by a key lookup.
TEST_F(ParallelCopy, ReCreatedTableGetsEveryRowOnce) {
  Side source = MakeSide(dbMSSQL, u"SRCDB");
  source.Sql(u"CREATE TABLE [Wide] ([Id] INT NOT NULL PRIMARY KEY, [V] DECIMAL(31,10) NULL, [T] NVARCHAR(20) NULL)");
  std::u16string rows;
  for (int id = 0; id < 1000; ++id)
    rows += u"INSERT INTO [Wide] VALUES (" + nr::ToText(std::int64_t{id}) + u", '-" + nr::ToText(std::int64_t{id}) +
            u".0000000001', N'it''s \U0001F600');";
  source.Sql(rows);
  const Rows expected = ReadRows(source.params.get(), u"Wide");
  ASSERT_EQ(expected.size(), 1000u);

  struct Case {
    const char16_t* database;
    int threads;
    bool insertFlag;
  };
  for (const Case& c : {Case{u"SEQ", 1, false}, Case{u"SEQINS", 1, true}, Case{u"CHUNK", 4, false},
                        Case{u"CHUNKINS", 4, true}}) {
    SCOPED_TRACE(nr::ToUtf8(c.database));
    Side destination = MakeSide(dbDB2, c.database);
    destination.Sql(u"CREATE TABLE \"Wide\" (\"Id\" INTEGER NOT NULL PRIMARY KEY, \"V\" DECIMAL(31,10), \"T\" VARCHAR(80));"
                    u"INSERT INTO \"Wide\" VALUES (5, 1, 'old'); INSERT INTO \"Wide\" VALUES (5000, 1, 'old')");
    Options options;
    options.threads = c.threads;
    options.chunk = c.threads > 1;
    options.chunkSize = 100;
    options.overwrite = 1;
    options.bulk = 1;
    auto insertFlag = [&](CNRDatabaseInfo& target) {
      for (CNRTableInfo* table : target.m_Tables) table->SetSyncInsert(c.insertFlag ? 1 : 0);
    };
    Record::Reset();
    ASSERT_EQ(Run(source, destination, options, nullptr, insertFlag), orSuccess) << Record::Dump();
    EXPECT_EQ(ReadRows(destination.params.get(), u"Wide"), expected);
    bool counted = false;
    for (const auto& text : Record::operations) counted |= text == u" Inserted: 1000" || text == u" Inserted: 1000.";
    EXPECT_TRUE(counted) << Record::Dump();
  }
}

// A filled destination is still synchronized row by row when its rows are copied in chunks:
// missing rows inserted, changed rows updated, each counted once.
TEST_F(ParallelCopy, ChunkedSynchronizationOfAFilledTableLooksEveryRowUp) {
  Side source = MakeSide(dbMSSQL, u"SRCDB");
  Side destination = MakeSide(dbDB2, u"DSTDB");
  source.Sql(u"CREATE TABLE [Wide] ([Id] INT NOT NULL PRIMARY KEY, [T] NVARCHAR(20) NULL)");
  std::u16string rows;
  for (int id = 0; id < 1000; ++id) rows += u"INSERT INTO [Wide] VALUES (" + nr::ToText(std::int64_t{id}) + u", N'v');";
  source.Sql(rows);
  Options options;
  options.threads = 4;
  options.chunk = 1;
  options.chunkSize = 100;
  auto noDeletion = [](CNRDatabaseInfo& target) {
    for (CNRTableInfo* table : target.m_Tables) table->SetSyncDrop(0);
  };
  ASSERT_EQ(Run(source, destination, options, nullptr, noDeletion), orSuccess) << Record::Dump();
  destination.Sql(u"DELETE FROM \"Wide\" WHERE MOD(\"Id\", 10) = 3; UPDATE \"Wide\" SET \"T\" = 'old' WHERE MOD(\"Id\", 10) = 7");
  Record::Reset();
  ASSERT_EQ(Run(source, destination, options, nullptr, noDeletion), orSuccess) << Record::Dump();
  EXPECT_EQ(ReadRows(destination.params.get(), u"Wide"), ReadRows(source.params.get(), u"Wide"));
  bool counted = false;
  for (const auto& text : Record::operations) counted |= text == u" Inserted: 100. Updated: 100.";
  EXPECT_TRUE(counted) << Record::Dump();
}

// Two chunk threads synchronize one DB2 table that already holds the rows: each looks every row
// of its chunk up on its own connection while the other does the same on the same table. A run
// with nothing to change writes and reports nothing; a run after changes carries them, value
// for value.
TEST_F(ParallelCopy, TwoChunkThreadsSynchronizeADB2TableThatHoldsItsRows) {
  Side source = MakeSide(dbMSSQL, u"SRCDB");
  Side destination = MakeSide(dbDB2, u"DSTDB");
  source.Sql(u"CREATE TABLE [Filled] ([Id] INT NOT NULL, [Code] NVARCHAR(20) NOT NULL, [Big] BIGINT NULL,"
             u" [Dec] DECIMAL(31,10) NULL, [Stamp] DATETIME2(6) NULL, [Txt] NVARCHAR(60) NULL, [Dbl] FLOAT NULL,"
             u" PRIMARY KEY ([Id], [Code]))");
  std::u16string rows;
  for (int id = 0; id < 800; ++id) {
    const std::u16string n = nr::ToText(std::int64_t{id});
    rows += u"INSERT INTO [Filled] VALUES (" + n + u", N'it''s " + n + u"', " +
            (id % 2 ? u"9223372036854775807" : u"-9223372036854775808") + u", '-" + n +
            u"123456789012345.0000000001', '9999-12-31 23:59:59.99999" + nr::ToText(std::int64_t{id % 10}) +
            u"', N'\U0001F600 \u4e2d " + n + u"', " + (id % 3 ? u"1.7976931348623157E+308" : u"-2.2250738585072014E-308") +
            u");";
  }
  source.Sql(rows);
  Options options;
  options.threads = 2;
  options.chunk = 1;
  options.chunkSize = 100;  // 800 rows: 8 chunks on 2 threads
  auto reported = [](const std::u16string& wanted) {
    std::lock_guard guard(Record::lock);
    for (const auto& text : Record::operations)
      if (text.find(wanted) != std::u16string::npos) return true;
    return false;
  };

  ASSERT_EQ(Run(source, destination, options), orSuccess) << Record::Dump();
  const Rows expected = ReadRows(source.params.get(), u"Filled");
  ASSERT_EQ(expected.size(), 800u);
  EXPECT_EQ(ReadRows(destination.params.get(), u"Filled"), expected);

  // Every row is found as it is.
  Record::Reset();
  ASSERT_EQ(Run(source, destination, options), orSuccess) << Record::Dump();
  EXPECT_TRUE(Record::errors.empty()) << Record::Dump();
  EXPECT_TRUE(reported(u" Threads: 2.")) << Record::Dump();
  EXPECT_TRUE(reported(u" Inserted: 0. Updated: 0.")) << Record::Dump();
  EXPECT_EQ(ReadRows(destination.params.get(), u"Filled"), expected);

  // Changed rows are updated, new ones inserted, gone ones deleted.
  source.Sql(u"UPDATE [Filled] SET [Txt] = N'changed ''\u00e9''', [Dec] = '0.0000000001' WHERE [Id] % 10 = 7;"
             u"DELETE FROM [Filled] WHERE [Id] % 10 = 3;"
             u"INSERT INTO [Filled] ([Id], [Code]) VALUES (5000, N''); INSERT INTO [Filled] ([Id], [Code]) VALUES (5001, N'\"')");
  Record::Reset();
  ASSERT_EQ(Run(source, destination, options), orSuccess) << Record::Dump();
  EXPECT_TRUE(reported(u" Inserted: 2. Updated: 80.")) << Record::Dump();
  EXPECT_EQ(ReadRows(destination.params.get(), u"Filled"), ReadRows(source.params.get(), u"Filled"));
}

TEST_F(ParallelCopy, DB2SourceIsCopiedAsOneChunk) {
  Side source = MakeSide(dbDB2, u"SRCDB");
  Side destination = MakeSide(dbMSSQL, u"DSTDB");
  source.Sql(u"CREATE TABLE NUMBERS (ID INTEGER NOT NULL PRIMARY KEY, V VARCHAR(10))");
  auto session = db2::Connect(source.root, source.database, u"APP");
  auto insert = session->Prepare(u"INSERT INTO NUMBERS VALUES (?, ?)");
  for (int id = 0; id < 300; ++id) {
    insert->Bind(0, db2::Value::Integer(id));
    insert->Bind(1, db2::Value::Text(u"v"));
    insert->Execute();
  }
  Options options;
  options.threads = 4;
  options.chunk = 1;
  options.chunkSize = 50;
  ASSERT_EQ(Run(source, destination, options), orSuccess) << Record::Errors();
  EXPECT_EQ(ReadRows(destination.params.get(), u"NUMBERS"), ReadRows(source.params.get(), u"NUMBERS"));
  for (const auto& text : Record::operations) EXPECT_EQ(text.find(u"Threads:"), std::u16string::npos) << nr::ToUtf8(text);
}

// Chunk starts keep the start pause apart, and nothing waits after the last start: a table of
// one chunk is copied without the pause.
TEST_F(ParallelCopy, ChunkStartsKeepThePauseApartButNothingWaitsAfterTheLast) {
  Side source = MakeSide(dbMSSQL, u"SRCDB");
  Side destination = MakeSide(dbDB2, u"DSTDB");
  source.Sql(u"CREATE TABLE [N] ([Id] INT NOT NULL PRIMARY KEY)");
  std::u16string rows;
  for (int id = 0; id < 150; ++id) rows += u"INSERT INTO [N] VALUES (" + nr::ToText(std::int64_t{id}) + u");";
  source.Sql(rows);
  auto copyWith = [&](int chunkSize, std::chrono::milliseconds pause) {
    auto structure = ReadStructure(source.params.get());
    auto target = Target(structure.get(), dbDB2);
    Options options;
    options.threads = 2;
    options.chunk = 1;
    options.overwrite = 1;
    options.chunkSize = chunkSize;
    Configure(*target, options);
    CNRCoreCopy copy;
    copy.SetThreadStartPause(pause);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(copy.OperationStart(source.params.get(), destination.params.get(), target.get(), structure.get(),
                                  &Record::Progress, &Record::Error, &Record::Operation, &Record::Log),
              orSuccess)
        << Record::Errors();
    return std::chrono::steady_clock::now() - started;
  };
  // 150 rows in chunks of 50 on 2 threads: 4 chunks, three pauses between their starts.
  EXPECT_GE(copyWith(50, std::chrono::milliseconds(300)), std::chrono::milliseconds(900));
  EXPECT_EQ(ReadRows(destination.params.get(), u"N"), ReadRows(source.params.get(), u"N"));
  // One chunk: no start follows it, so a pause of a minute would only delay the end.
  EXPECT_LT(copyWith(200000, std::chrono::minutes(1)), std::chrono::seconds(30));
  EXPECT_EQ(ReadRows(destination.params.get(), u"N"), ReadRows(source.params.get(), u"N"));
}

TEST_F(ParallelCopy, ThreadThatCannotStartIsReportedAndCountedAsFailed) {
  Side source = MakeSide(dbMSSQL, u"SRCDB");
  Side destination = MakeSide(dbDB2, u"DSTDB");
  source.Sql(kTables);
  FillRows(source, 1, 5);
  Options four;
  four.threads = 4;
  CNRCoreThread::FailNextStarts(1);
  EXPECT_EQ(RunPass(source, destination, four), orCompletedWithErrors) << Record::Dump();
  CNRCoreThread::FailNextStarts(0);
  ASSERT_FALSE(Record::errors.empty());
  EXPECT_NE(Record::errors[0].find(u"A worker thread could not be started."), std::u16string::npos);
}

TEST_F(ParallelCopy, DestinationTableMissingFromTheSourceIsReportedAndTheNextTableCopied) {
  Side source = MakeSide(dbMSSQL, u"SRCDB");
  Side destination = MakeSide(dbDB2, u"DSTDB");
  source.Sql(u"CREATE TABLE [A] ([Id] INT NOT NULL PRIMARY KEY); CREATE TABLE [B] ([Id] INT NOT NULL PRIMARY KEY);"
             u"INSERT INTO [A] VALUES (1); INSERT INTO [B] VALUES (2)");
  auto structure = ReadStructure(source.params.get());
  auto target = Target(structure.get(), dbDB2);
  Options options;
  options.threads = 2;
  options.chunk = 1;
  Configure(*target, options);
  // The source description no longer knows A.
  for (std::size_t i = 0; i < structure->m_Tables.size(); ++i)
    if (structure->m_Tables[i]->GetName() == u"A") structure->m_Tables.RemoveAt(i);
  CNRCoreCopy copy;
  copy.SetThreadStartPause(std::chrono::milliseconds(0));
  EXPECT_EQ(copy.OperationStart(source.params.get(), destination.params.get(), target.get(), structure.get(),
                                &Record::Progress, &Record::Error, &Record::Operation, &Record::Log),
            orCompletedWithErrors);
  ASSERT_EQ(Record::errors.size(), 1u) << Record::Dump();
  EXPECT_EQ(Record::errors[0], u"The table 'A' is not in the source database.");
  EXPECT_EQ(ReadRows(destination.params.get(), u"B"), ReadRows(source.params.get(), u"B"));
}

}  // namespace
