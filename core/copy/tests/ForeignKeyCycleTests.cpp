// Tables whose rows cannot be ordered by their foreign keys arrive whole on the first run: an
// employee whose manager has a higher key, and two tables that reference each other. Both
// directions, on the sequential path, the per-table pool and the chunked copy; the keys are on
// the destination afterwards and hold.

#include <ostream>

#include "core/copy/tests/RowTestSupport.h"

using namespace rowtest;

namespace {

constexpr int kEmployees = 240;

// The source's tables, in each engine's SQL; the keys that point forward or close a cycle are
// added once the rows are there.
std::u16string SourceTables(DBTypes kind) {
  if (kind == dbDB2)
    return u"CREATE TABLE EMPLOYEE (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40), MANAGERID INTEGER);"
           u"CREATE TABLE HUSBAND (ID INTEGER NOT NULL PRIMARY KEY, WIFEID INTEGER);"
           u"CREATE TABLE WIFE (ID INTEGER NOT NULL PRIMARY KEY, HUSBANDID INTEGER,"
           u" CONSTRAINT FK_WIFE_HUSBAND FOREIGN KEY (HUSBANDID) REFERENCES HUSBAND (ID))";
  return u"CREATE TABLE [EMPLOYEE] ([ID] INT NOT NULL PRIMARY KEY, [NAME] NVARCHAR(40) NULL, [MANAGERID] INT NULL);"
         u"CREATE TABLE [HUSBAND] ([ID] INT NOT NULL PRIMARY KEY, [WIFEID] INT NULL);"
         u"CREATE TABLE [WIFE] ([ID] INT NOT NULL PRIMARY KEY, [HUSBANDID] INT NULL,"
         u" CONSTRAINT [FK_WIFE_HUSBAND] FOREIGN KEY ([HUSBANDID]) REFERENCES [HUSBAND] ([ID]))";
}

std::u16string SourceKeys(DBTypes kind) {
  if (kind == dbDB2)
    return u"ALTER TABLE EMPLOYEE ADD CONSTRAINT FK_EMPLOYEE_MANAGER FOREIGN KEY (MANAGERID) REFERENCES EMPLOYEE (ID);"
           u"ALTER TABLE HUSBAND ADD CONSTRAINT FK_HUSBAND_WIFE FOREIGN KEY (WIFEID) REFERENCES WIFE (ID)";
  return u"ALTER TABLE [EMPLOYEE] ADD CONSTRAINT [FK_EMPLOYEE_MANAGER] FOREIGN KEY ([MANAGERID]) REFERENCES [EMPLOYEE] ([ID]);"
         u"ALTER TABLE [HUSBAND] ADD CONSTRAINT [FK_HUSBAND_WIFE] FOREIGN KEY ([WIFEID]) REFERENCES [WIFE] ([ID])";
}

// Most employees report to one with a higher key, a few to one with a lower key, the last
// ones to nobody; each husband's wife and each wife's husband share their key.
std::u16string SourceRows() {
  std::u16string sql;
  for (int id = 1; id <= kEmployees; ++id) {
    const std::u16string n = nr::ToText(std::int64_t{id});
    const std::u16string manager = id > kEmployees - 3 ? u"NULL"
                                   : id % 5 == 0       ? nr::ToText(std::int64_t{id - 4})
                                                       : nr::ToText(std::int64_t{id + 3});
    sql += u"INSERT INTO EMPLOYEE VALUES (" + n + u", 'employee " + n + u"', " + manager + u");";
    sql += u"INSERT INTO HUSBAND VALUES (" + n + u", " + n + u");";
    sql += u"INSERT INTO WIFE VALUES (" + n + u", " + n + u");";
  }
  return sql;
}

struct Case {
  const char* name;
  DBTypes from, to;
  int threads, chunk;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ForeignKeyCycle : public RowFixture, public ::testing::WithParamInterface<Case> {
 protected:
  // The source's tables with their rows and keys; the options of the case's path.
  static Options Prepare(Side& source) {
    const Case& c = GetParam();
    source.Sql(SourceTables(c.from));
    source.Sql(SourceRows());
    source.Sql(SourceKeys(c.from));
    Options options;
    options.threads = c.threads;
    options.chunk = c.chunk;
    options.chunkSize = 50;  // several chunks per table on the chunked path
    return options;
  }
};

TEST_P(ForeignKeyCycle, FirstRunCopiesEveryRowAndMakesTheKeysAfterThem) {
  const Case& c = GetParam();
  Side source = MakeSide(c.from, u"SRC");
  Side destination = MakeSide(c.to, u"DST");
  const Options options = Prepare(source);
  ASSERT_EQ(Run(source, destination, options), orSuccess) << Record::Dump();
  EXPECT_TRUE(Record::errors.empty()) << Record::Errors();
  for (const char16_t* table : {u"EMPLOYEE", u"HUSBAND", u"WIFE"}) {
    const Rows expected = ReadRows(source.params.get(), table);
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(kEmployees));
    EXPECT_EQ(ReadRows(destination.params.get(), table), expected) << nr::ToUtf8(table);
  }

  // The keys were made, after the rows, and the destination holds them.
  auto made = ReadStructure(destination.params.get());
  for (const char16_t* table : {u"EMPLOYEE", u"HUSBAND", u"WIFE"})
    EXPECT_EQ(made->GetTableByName(table)->m_ForeignKeys.GetSize(), 1) << nr::ToUtf8(table);
  EXPECT_ANY_THROW(destination.Sql(u"INSERT INTO EMPLOYEE VALUES (9999, 'nobody''s', 8888)"));
  EXPECT_ANY_THROW(destination.Sql(u"INSERT INTO HUSBAND VALUES (9999, 8888)"));

  // The next run finds everything in place.
  Record::Reset();
  EXPECT_EQ(Run(source, destination, options), orSuccess) << Record::Dump();
  EXPECT_EQ(ReadRows(destination.params.get(), u"EMPLOYEE"), ReadRows(source.params.get(), u"EMPLOYEE"));
}

// On a later run the keys exist in the destination: a new employee who reports to another new
// one with a higher key, an employee moved under that one, and a new wife whose new husband's
// table comes after hers are refused in the pass itself, tried again once every table has its
// rows, and arrive; the run ends well without an error, and the run after it writes nothing.
TEST_P(ForeignKeyCycle, LaterRunTakesRowsWhoseReferenceComesAfterThem) {
  const Case& c = GetParam();
  Side source = MakeSide(c.from, u"SRC");
  Side destination = MakeSide(c.to, u"DST");
  const Options options = Prepare(source);
  ASSERT_EQ(Run(source, destination, options), orSuccess) << Record::Dump();

  const std::u16string a = nr::ToText(std::int64_t{kEmployees + 1}), b = nr::ToText(std::int64_t{kEmployees + 2});
  source.Sql(u"INSERT INTO EMPLOYEE VALUES (" + b + u", 'new manager', NULL);"
             u"INSERT INTO EMPLOYEE VALUES (" + a + u", 'new employee', " + b + u");"
             u"UPDATE EMPLOYEE SET MANAGERID = " + b + u" WHERE ID = 1;"
             u"INSERT INTO HUSBAND VALUES (" + a + u", NULL);"
             u"INSERT INTO WIFE VALUES (" + a + u", " + a + u")");
  Record::Reset();
  EXPECT_EQ(Run(source, destination, options), orSuccess) << Record::Dump();
  EXPECT_TRUE(Record::errors.empty()) << Record::Errors();
  for (const char16_t* table : {u"EMPLOYEE", u"HUSBAND", u"WIFE"})
    EXPECT_EQ(ReadRows(destination.params.get(), table), ReadRows(source.params.get(), table)) << nr::ToUtf8(table);

  const Rows before = ReadRows(destination.params.get(), u"EMPLOYEE");
  Record::Reset();
  EXPECT_EQ(Run(source, destination, options), orSuccess) << Record::Dump();
  EXPECT_TRUE(Record::errors.empty()) << Record::Errors();
  EXPECT_EQ(ReadRows(destination.params.get(), u"EMPLOYEE"), before);
}

// A chain of new employees, each reporting to the next with a higher key, and an old one moved
// under the first of them: each pass of the refused rows brings one more link, and the run ends
// well. A row the destination refuses for good (its name is taken there) is reported once, by
// the last pass, and the passes end.
TEST_P(ForeignKeyCycle, LaterRunTakesAChainOfNewRowsAndReportsOnlyWhatTheLastPassRefused) {
  const Case& c = GetParam();
  Side source = MakeSide(c.from, u"SRC");
  Side destination = MakeSide(c.to, u"DST");
  const Options options = Prepare(source);
  ASSERT_EQ(Run(source, destination, options), orSuccess) << Record::Dump();

  auto id = [](int offset) { return nr::ToText(std::int64_t{kEmployees + offset}); };
  source.Sql(u"INSERT INTO EMPLOYEE VALUES (" + id(4) + u", 'top', NULL);"
             u"INSERT INTO EMPLOYEE VALUES (" + id(3) + u", 'middle', " + id(4) + u");"
             u"INSERT INTO EMPLOYEE VALUES (" + id(2) + u", 'lower', " + id(3) + u");"
             u"INSERT INTO EMPLOYEE VALUES (" + id(1) + u", 'lowest', " + id(2) + u");"
             u"UPDATE EMPLOYEE SET MANAGERID = " + id(1) + u" WHERE ID = 1");
  Record::Reset();
  EXPECT_EQ(Run(source, destination, options), orSuccess) << Record::Dump();
  EXPECT_TRUE(Record::errors.empty()) << Record::Errors();
  EXPECT_EQ(ReadRows(destination.params.get(), u"EMPLOYEE"), ReadRows(source.params.get(), u"EMPLOYEE"));

  // Names are unique on the destination alone: a new employee named like another never arrives,
  // while a new chain still does.
  destination.Sql(c.to == dbDB2 ? u"CREATE UNIQUE INDEX UX_EMPLOYEE_NAME ON EMPLOYEE (NAME)"
                                : u"CREATE UNIQUE INDEX [UX_EMPLOYEE_NAME] ON [EMPLOYEE] ([NAME])");
  source.Sql(u"INSERT INTO EMPLOYEE VALUES (" + id(7) + u", 'chief', NULL);"
             u"INSERT INTO EMPLOYEE VALUES (" + id(6) + u", 'deputy', " + id(7) + u");"
             u"INSERT INTO EMPLOYEE VALUES (" + id(5) + u", 'top', " + id(6) + u");"
             u"UPDATE EMPLOYEE SET MANAGERID = " + id(6) + u" WHERE ID = 2");
  Record::Reset();
  EXPECT_EQ(Run(source, destination, options), orCompletedWithErrors) << Record::Dump();
  std::size_t naming = 0;
  for (const auto& text : Record::errors) naming += text.find(id(5)) != std::u16string::npos;
  EXPECT_EQ(naming, 1u) << Record::Errors();
  Rows expected = ReadRows(source.params.get(), u"EMPLOYEE");
  std::erase_if(expected, [&](const auto& row) { return row.front() == nr::ToUtf8(id(5)); });
  EXPECT_EQ(ReadRows(destination.params.get(), u"EMPLOYEE"), expected);
}

INSTANTIATE_TEST_SUITE_P(Paths, ForeignKeyCycle,
                         ::testing::Values(Case{"MSSQLToDB2Sequential", dbMSSQL, dbDB2, 1, 0},
                                           Case{"MSSQLToDB2TablePool", dbMSSQL, dbDB2, 4, 0},
                                           Case{"MSSQLToDB2Chunks", dbMSSQL, dbDB2, 4, 1},
                                           Case{"DB2ToMSSQLSequential", dbDB2, dbMSSQL, 1, 0},
                                           Case{"DB2ToMSSQLTablePool", dbDB2, dbMSSQL, 2, 0},
                                           Case{"DB2ToMSSQLChunks", dbDB2, dbMSSQL, 16, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
