// Existing destination tables against the embedded servers: each table option changes
// exactly what it names, and a table without options only gains what it lacks.

#include <gtest/gtest.h>

#include <ostream>

#include "core/copy/tests/CopyTestSupport.h"

using namespace copytest;

namespace {

// A DB2 or MS SQL Server database gets a small schema: table T with two indexes, a foreign key to
// P and one row. SetUp reads that structure back and edits it into a slightly different wanted
// shape. Each test sets at most one table option through the callback of RunStructure, which runs
// the structure passes and returns the table as the server then has it. The tests check this
// result, the row count and the recorded messages, once per server.
struct Server {
  const char* name;
  DBTypes kind;
};
void PrintTo(const Server& c, std::ostream* os) { *os << c.name; }

class ExistingTable : public CopyFixture, public ::testing::WithParamInterface<Server> {
 protected:
  void SetUp() override {
    // The override replaces the base's SetUp, so it has to be called here.
    CopyFixture::SetUp();
    if (GetParam().kind == dbDB2) {
      params_ = DB2Params(u"DEST");
      auto session = db2::Connect(root_, u"DEST", u"APP");
      // The order matters: P and its row come first, because T's foreign key refers to the table
      // and T's row to the value 1 in it.
      for (const char16_t* sql : {u"CREATE TABLE APP.P (ID INTEGER NOT NULL PRIMARY KEY)",
                                  u"CREATE TABLE APP.T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20), "
                                  u"OLDCOL INTEGER, PID INTEGER, CONSTRAINT FK_T_P FOREIGN KEY (PID) REFERENCES APP.P (ID))",
                                  u"CREATE INDEX APP.IX_T_NAME ON APP.T (NAME)", u"CREATE INDEX APP.IX_T_OLD ON APP.T (OLDCOL)",
                                  u"INSERT INTO APP.P VALUES (1)", u"INSERT INTO APP.T VALUES (1, 'a', 1, 1)"})
        session->Execute(sql);
    } else {
      nr::mssql::MsSession session(u"structhost", u"");
      session.CreateDatabase(u"DEST");
      session.UseDatabase(u"DEST");
      session.Run(u"CREATE TABLE [dbo].[P] ([ID] int NOT NULL PRIMARY KEY);\n"
                  u"CREATE TABLE [dbo].[T] ([ID] int NOT NULL PRIMARY KEY, [NAME] varchar(20) NULL, [OLDCOL] int NULL, "
                  u"[PID] int NULL, CONSTRAINT [FK_T_P] FOREIGN KEY ([PID]) REFERENCES [dbo].[P] ([ID]));\n"
                  u"CREATE INDEX [IX_T_NAME] ON [dbo].[T] ([NAME]);\nCREATE INDEX [IX_T_OLD] ON [dbo].[T] ([OLDCOL]);\n"
                  u"INSERT INTO [dbo].[P] VALUES (1);\nINSERT INTO [dbo].[T] VALUES (1, 'a', 1, 1);\n");
      params_ = MSSQLParams(dbMSSQL, u"structhost", u"DEST");
    }
    // The wanted shape: NAME longer, a new column, the index on OLDCOL not wanted.
    wanted_ = ReadStructure(params_.get());
    CNRTableInfo* table = wanted_->GetTableByName(u"T");
    ASSERT_NE(table, nullptr);
    // The server has 20, so this is the one difference in an existing field that ModifyFields has
    // to find.
    Field(*table, u"NAME")->SetSQLLength(40);
    // The clone takes over OLDCOL's type and nullability; it needs its own name, source name, ID
    // and table before it can count as a separate field.
    auto* added = static_cast<CNRFieldInfo*>(Field(*table, u"OLDCOL")->Clone(0));
    added->SetName(u"NEWCOL");
    added->SetSrcName(u"NEWCOL");
    added->SetID(u"{new column}");
    added->SetTable(table);
    table->m_Fields.Add(added);
    // The index stays in the description but is deselected, so the tests can tell an unwanted
    // index from one the description does not know.
    table->GetIndexByName(u"IX_T_OLD")->SetSelected(0);
    table->SetSelected(1);
  }

  // Callers use the result without a check, so the column has to exist in the table.
  static CNRFieldInfo* Field(CNRTableInfo& table, const std::u16string& name) {
    return dynamic_cast<CNRFieldInfo*>(table.GetFieldByName(name));
  }

  // The three structure passes of the table phase for T, then the table as the server has it.
  std::unique_ptr<CNRDatabaseInfo> RunStructure(const std::function<void(CNRTableInfo&)>& options) {
    // The option is set on the wanted description before Prepare passes it to the copy, so all
    // passes see it.
    options(*wanted_->GetTableByName(u"T"));
    TestCopy copy;
    // Source and destination are the same database and the same description; no rows are copied
    // here, only structure is compared and changed.
    copy.Prepare(params_.get(), params_.get(), wanted_.get(), wanted_.get());
    EXPECT_EQ(copy.CopyConnect(), orSuccess) << Recorder::Dump();
    CNRTableInfo* table = copy.m_pDatabaseInfoDst->GetTableByName(u"T");
    // Dropping comes first, so that whatever is to be rebuilt is gone when the creation pass looks
    // at the table.
    EXPECT_EQ(copy.DropTableStructure(table), orSuccess) << Recorder::Dump();
    if (table->GetTruncateTable()) {
      EXPECT_EQ(copy.TruncateTable(table), orSuccess) << Recorder::Dump();
    }
    EXPECT_EQ(copy.CopyTableStructure(table), orSuccess) << Recorder::Dump();
    // Rows are counted while the destination is still connected.
    rows_ = copy.m_pConnectionDst->GetRecordsCountTable(table, drDestination, nullptr);
    copy.CopyDisconnect();
    EXPECT_TRUE(Recorder::errors.empty()) << Recorder::Dump();
    return ReadStructure(params_.get());
  }

  // Upper case and sorting make the comparison independent of the server's spelling and order. The
  // auto parameter lets fields and foreign keys share this helper.
  static std::vector<std::u16string> Names(auto& list) {
    std::vector<std::u16string> names;
    for (auto* object : list) names.push_back(nr::ToUpper(object->GetName()));
    std::sort(names.begin(), names.end());
    return names;
  }
  static int Length(CNRDatabaseInfo& database, const std::u16string& column) {
    return Field(*database.GetTableByName(u"T"), column)->GetSQLLength();
  }

  std::unique_ptr<CNRDatabaseConnectionInfo> params_;
  std::unique_ptr<CNRDatabaseInfo> wanted_;
  // Starts at -1, so a count that was never taken cannot pass for the 0 rows two of the tests
  // expect.
  int rows_ = -1;
};

TEST_P(ExistingTable, WithoutOptionsOnlyWhatIsMissingIsAdded) {
  auto after = RunStructure([](CNRTableInfo&) {});
  CNRTableInfo* table = after->GetTableByName(u"T");
  EXPECT_TRUE(Recorder::HasOperation(u"Table 'T' exists. Skipping creation.")) << Recorder::Dump();
  EXPECT_TRUE(Recorder::HasOperation(u"Creating field 'T.NEWCOL'.")) << Recorder::Dump();
  EXPECT_EQ(Names(table->m_Fields), (std::vector<std::u16string>{u"ID", u"NAME", u"NEWCOL", u"OLDCOL", u"PID"}));
  // The wanted length is 40, but without ModifyFields the difference is left alone.
  EXPECT_EQ(Length(*after, u"NAME"), 20);
  EXPECT_EQ(Names(table->m_ForeignKeys), std::vector<std::u16string>{u"FK_T_P"});
  // The wanted list still counts the deselected index, so equal sizes mean that IX_T_OLD was not
  // dropped.
  EXPECT_EQ(table->m_Indexes.GetSize(), wanted_->GetTableByName(u"T")->m_Indexes.GetSize());
  EXPECT_EQ(rows_, 1);
}

TEST_P(ExistingTable, ModifyFieldsAltersWhatDiffers) {
  auto after = RunStructure([](CNRTableInfo& t) { t.SetModifyFields(1); });
  EXPECT_TRUE(Recorder::HasOperation(u"Modifying field 'T.NAME'.")) << Recorder::Dump();
  // ID equals its description, so altering it would show that fields are changed without a
  // difference.
  EXPECT_FALSE(Recorder::HasOperation(u"Modifying field 'T.ID'.")) << Recorder::Dump();
  EXPECT_EQ(Length(*after, u"NAME"), 40);
  EXPECT_EQ(Names(after->GetTableByName(u"T")->m_Fields),
            (std::vector<std::u16string>{u"ID", u"NAME", u"NEWCOL", u"OLDCOL", u"PID"}));
  // NAME is indexed, yet its longer length must not cost it the index.
  EXPECT_FALSE(Recorder::HasOperation(u"Droping index 'T.IX_T_NAME'."));
  EXPECT_EQ(rows_, 1);
}

TEST_P(ExistingTable, OverwriteTableRebuildsItFromTheDescription) {
  auto after = RunStructure([](CNRTableInfo& t) { t.SetOverwriteTable(1); });
  ExpectInOrder({u"Removing table 'T'.", u"Creating table 'T'."});
  EXPECT_EQ(Length(*after, u"NAME"), 40);
  EXPECT_EQ(Names(after->GetTableByName(u"T")->m_Fields),
            (std::vector<std::u16string>{u"ID", u"NAME", u"NEWCOL", u"OLDCOL", u"PID"}));
  EXPECT_EQ(after->GetTableByName(u"T")->GetIndexByName(u"IX_T_OLD"), nullptr);  // not wanted any more
  // The row went with the old table, and RunStructure has no data pass to bring it back.
  EXPECT_EQ(rows_, 0);
}

TEST_P(ExistingTable, ModifyIndexesDropsAndRecreatesTheWantedOnes) {
  auto after = RunStructure([](CNRTableInfo& t) { t.SetModifyIndexes(1); });
  // The drop belongs to the first pass and the creation to the last, with the check for the
  // existing table between them.
  ExpectInOrder({u"Droping index 'T.IX_T_NAME'.", u"Table 'T' exists. Skipping creation.",
                 u"Creating index 'T.IX_T_NAME'."});
  EXPECT_FALSE(Recorder::HasOperation(u"Droping index 'T.IX_T_OLD'."));  // not a wanted index: it stays
  CNRTableInfo* table = after->GetTableByName(u"T");
  EXPECT_NE(table->GetIndexByName(u"IX_T_NAME"), nullptr);
  EXPECT_NE(table->GetIndexByName(u"IX_T_OLD"), nullptr);
  EXPECT_NE(table->GetPrimaryKeyIndex(), nullptr);
  // The length stays at 20: rebuilding the index on NAME must not alter the field too.
  EXPECT_EQ(Length(*after, u"NAME"), 20);
  EXPECT_FALSE(Recorder::HasOperation(u"Dropping foreign key 'T.FK_T_P'."));
  EXPECT_EQ(rows_, 1);
}

TEST_P(ExistingTable, ModifyForeignKeysDropsAndRecreatesThem) {
  auto after = RunStructure([](CNRTableInfo& t) { t.SetModifyForeignKeys(1); });
  // Both messages are needed in this order, since the key under its old name would still exist if
  // the drop came later.
  ExpectInOrder({u"Dropping foreign key 'T.FK_T_P'.", u"Creating foreign key 'T.FK_T_P'."});
  EXPECT_EQ(Names(after->GetTableByName(u"T")->m_ForeignKeys), std::vector<std::u16string>{u"FK_T_P"});
  EXPECT_FALSE(Recorder::HasOperation(u"Droping index 'T.IX_T_NAME'."));
  EXPECT_EQ(Length(*after, u"NAME"), 20);
  EXPECT_EQ(rows_, 1);
}

TEST_P(ExistingTable, TruncateTableEmptiesOnlyTheRows) {
  auto after = RunStructure([](CNRTableInfo& t) { t.SetTruncateTable(1); });
  ExpectInOrder({u"Truncating table 'T'.", u"Table 'T' exists. Skipping creation."});
  EXPECT_EQ(Length(*after, u"NAME"), 20);
  // Only the row count tells this case from a run without options; the structure is brought up to
  // date in the same way.
  EXPECT_EQ(rows_, 0);
}

// The lambda makes the server's name the suffix of each test, which has to be unique and free of
// punctuation.
INSTANTIATE_TEST_SUITE_P(Servers, ExistingTable,
                         ::testing::Values(Server{"DB2", dbDB2}, Server{"MSSQL", dbMSSQL}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
