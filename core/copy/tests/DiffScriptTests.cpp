// Diff and undiff scripts: the diff script run on a copy of the old destination gives the new
// one, the undiff script run backwards gives the old one again, entries of several threads
// never interleave, and a destination that cannot give statement texts fails no row.

#include <fstream>
#include <sstream>

#include "core/copy/tests/RowTestSupport.h"

using namespace rowtest;

namespace {

// Copied to MS SQL Server and to DB2 destinations alike, so the types fit both: DB2 decimals end
// at 31 digits. Txt and Bytes are the columns that the tests update, and Id is the key that their
// conditions choose rows by.
const char16_t* const kTable =
    u"CREATE TABLE [Notes] ([Id] INT NOT NULL PRIMARY KEY, [Txt] NVARCHAR(100) NULL, [Amount] DECIMAL(31,10) NULL,"
    u" [Stamp] DATETIME2(6) NULL, [Bytes] VARBINARY(20) NULL)";

// Every row has bytes with zero bytes among them; every seventh an empty binary value.
std::u16string RowsSql(int first, int count) {
  std::u16string sql;
  for (int id = first; id < first + count; ++id) {
    const std::u16string n = nr::ToText(std::int64_t{id});
    sql += u"INSERT INTO [Notes] VALUES (" + n + u", N'it''s \"" + n + u"\" \U0001F600', '-" + n +
           u".0000000001', '2024-02-29 13:45:10.12345" + nr::ToText(std::int64_t{id % 10}) + u"', " +
           (id % 7 == 0 ? u"0x" : nr::Format(u"0x00%.2X00FF", static_cast<unsigned>(id % 256))) + u");";
  }
  return sql;
}

// The statements of a script, one per entry (each entry is a blank line and a statement).
std::vector<std::u16string> Statements(const std::filesystem::path& file) {
  // Binary mode keeps the line ends as written, since the splitting below counts on single newline
  // characters.
  std::ifstream in(file, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  std::vector<std::u16string> statements;
  std::u16string text = nr::FromUtf8(all.str());
  std::size_t at = 0;
  while ((at = text.find(u"\n", at)) != std::u16string::npos) {
    if (at + 1 >= text.size()) break;
    EXPECT_EQ(at == 0 || text[at - 1] == u'\n', true) << "an entry begins with a blank line";
    const std::size_t end = text.find(u"\n\n", at + 1);
    // For "\nA\n\nB\n" the first pass finds the pair at 2, takes "A" and moves to 3, the newline
    // that opens the next entry. The second pass finds no pair, so it takes "B" up to the final
    // newline and ends. A blank line inside a statement would split it in two.
    statements.push_back(text.substr(at + 1, (end == std::u16string::npos ? text.size() - 1 : end) - at - 1));
    at = end == std::u16string::npos ? text.size() : end + 1;
  }
  return statements;
}

// The prefix must match at the start of the name, so "diff[" does not pick up an "undiff[" file.
// Directory order is unspecified, so a folder should hold one script of each kind. With no match
// the path is empty, Statements returns nothing and the callers' counts fail.
std::filesystem::path ScriptNamed(const std::filesystem::path& folder, const std::string& prefix) {
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().filename().string().rfind(prefix, 0) == 0) return entry.path();
  return {};
}

class DiffScripts : public RowFixture {
 protected:
  std::filesystem::path Folder(const std::string& name) {
    auto folder = root_ / name;
    std::filesystem::create_directories(folder);
    return folder;
  }
  // Runs the statements one by one in the given order, in a session of its own and not through the
  // copy engine. A piece that starts with anything but a whole keyword shows that entries were cut
  // or mixed.
  static void Apply(const Side& side, const std::vector<std::u16string>& statements) {
    nr::mssql::MsSession session(side.host, side.database);
    for (const auto& statement : statements) {
      const bool known = statement.rfind(u"INSERT ", 0) == 0 || statement.rfind(u"UPDATE ", 0) == 0 ||
                         statement.rfind(u"DELETE ", 0) == 0;
      EXPECT_TRUE(known) << "not one whole statement: " << nr::ToUtf8(statement);
      session.Run(statement);
    }
  }
};

TEST_F(DiffScripts, DiffTurnsTheOldDestinationIntoTheNewAndUndiffBack) {
  Side source = MakeSide(dbMSSQL, u"SRCDB");
  Side destination = MakeSide(dbMSSQL, u"DSTDB");
  Side oldCopy = MakeSide(dbMSSQL, u"OLDDB");
  source.Sql(kTable);
  source.Sql(RowsSql(1, 40));
  ASSERT_EQ(Run(source, destination), orSuccess) << Record::Errors();
  ASSERT_EQ(Run(source, oldCopy), orSuccess) << Record::Errors();
  // Read from the destination but later compared with oldCopy, which holds the same rows because
  // both were filled from the unchanged source.
  const Rows before = ReadRows(destination.params.get(), u"Notes");

  // The ids divisible by 9 are also divisible by 3, so the second update adds no changed row. Ids
  // 15 and 30 are updated and then deleted, so they count only as deletions.
  source.Sql(u"UPDATE [Notes] SET [Txt] = N'new ''value'' \u4e2d' WHERE [Id] % 3 = 0;"
             u"UPDATE [Notes] SET [Bytes] = 0x0000 WHERE [Id] % 9 = 0;"
             u"DELETE FROM [Notes] WHERE [Id] % 5 = 0;");
  source.Sql(RowsSql(100, 10));
  Options options;
  options.diff = 1;
  const auto folder = Folder("scripts");
  options.diffFolder = nr::FromUtf8(folder.string() + "/");
  ASSERT_EQ(Run(source, destination, options), orSuccess) << Record::Errors();
  const Rows after = ReadRows(destination.params.get(), u"Notes");
  // Proves the synchronised destination right first, so that it can serve as the expected result
  // for the script.
  ASSERT_EQ(after, ReadRows(source.params.get(), u"Notes"));

  const auto diff = Statements(ScriptNamed(folder, "diff["));
  const auto undiff = Statements(ScriptNamed(folder, "undiff["));
  EXPECT_EQ(diff.size(), 11u + 8u + 10u);  // updated (13, two of them deleted), deleted, inserted
  ASSERT_EQ(undiff.size(), diff.size());
  Apply(oldCopy, diff);
  EXPECT_EQ(ReadRows(oldCopy.params.get(), u"Notes"), after);
  Apply(oldCopy, std::vector<std::u16string>(undiff.rbegin(), undiff.rend()));
  EXPECT_EQ(ReadRows(oldCopy.params.get(), u"Notes"), before);
}

TEST_F(DiffScripts, EntriesOfParallelThreadsNeverInterleave) {
  Side source = MakeSide(dbMSSQL, u"SRCDB");
  Side destination = MakeSide(dbMSSQL, u"DSTDB");
  Side oldCopy = MakeSide(dbMSSQL, u"OLDDB");
  source.Sql(kTable);
  // Both runs copy an empty table. The 400 rows come later, so each of them is an insert and gives
  // one entry.
  ASSERT_EQ(Run(source, destination), orSuccess) << Record::Errors();
  ASSERT_EQ(Run(source, oldCopy), orSuccess) << Record::Errors();
  source.Sql(RowsSql(1, 400));

  Options options;
  options.diff = 1;
  options.threads = 4;
  options.chunk = 1;
  options.chunkSize = 50;  // 8 chunks on 4 threads, all writing the same two scripts
  const auto folder = Folder("parallel");
  options.diffFolder = nr::FromUtf8(folder.string() + "/");
  ASSERT_EQ(Run(source, destination, options), orSuccess) << Record::Errors();
  const auto diff = Statements(ScriptNamed(folder, "diff["));
  EXPECT_EQ(diff.size(), 400u);
  // Mixed entries would show here as a piece with a wrong beginning or a failing statement, even
  // if the count came out right.
  Apply(oldCopy, diff);
  EXPECT_EQ(ReadRows(oldCopy.params.get(), u"Notes"), ReadRows(destination.params.get(), u"Notes"));
}

TEST_F(DiffScripts, DB2DestinationWritesEveryRowAndReportsTheScriptOnce) {
  Side source = MakeSide(dbMSSQL, u"SRCDB");
  Side destination = MakeSide(dbDB2, u"DSTDB");
  source.Sql(kTable);
  source.Sql(RowsSql(1, 10));
  ASSERT_EQ(Run(source, destination), orSuccess) << Record::Errors();
  // Four rows updated, two deleted and three inserted make nine changes, so reporting the script
  // failure for each row would give far more than the two errors expected below.
  source.Sql(u"UPDATE [Notes] SET [Txt] = N'changed' WHERE [Id] < 5; DELETE FROM [Notes] WHERE [Id] > 8");
  source.Sql(RowsSql(50, 3));
  Options options;
  options.diff = 1;
  options.diffFolder = nr::FromUtf8(Folder("db2").string() + "/");
  // Drops what the first copy recorded, so the error count covers the diff run alone.
  Record::Reset();
  EXPECT_EQ(Run(source, destination, options), orSuccess) << Record::Dump();
  EXPECT_EQ(ReadRows(destination.params.get(), u"Notes"), ReadRows(source.params.get(), u"Notes"));
  // One text per script, naming the engine's reason.
  ASSERT_EQ(Record::errors.size(), 2u) << Record::Dump();
  for (const auto& error : Record::errors) EXPECT_NE(error.find(u"Not implemented."), std::u16string::npos);
}

}  // namespace
