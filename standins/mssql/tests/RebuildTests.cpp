/*
 * Alters the columns of a small child table and checks what survives. The fixture spreads an
 * identity, a unique key, a reference, a check and a default over that table, so one test can
 * alter each column and then probe its feature with inserts and deletes, while the other makes
 * alters fail and looks for damage. Both work through one session whose rows and identity counter
 * carry on from statement to statement, so the expected ids depend on the order of the inserts.
 */
#include <gtest/gtest.h>

#include "platform/text/Text.h"
#include "standins/mssql/store/MsSession.h"
#include "standins/mssql/tests/TestServer.h"

namespace nr::mssql {
namespace {

class Rebuild : public ::testing::Test {
 protected:
  void SetUp() override {
    s.CreateDatabase(u"D");
    s.UseDatabase(u"D");
    s.Run(u"CREATE TABLE [dbo].[p] ([pid] int NOT NULL PRIMARY KEY)");
    s.Run(u"INSERT INTO [dbo].[p] VALUES (1), (2)");
    s.Run(u"CREATE TABLE [dbo].[t] ([id] int IDENTITY(10,5) NOT NULL, [code] nvarchar(10) NOT NULL CONSTRAINT [UQ_code] UNIQUE,"
          u" [pid] int NULL REFERENCES [dbo].[p] ([pid]) ON DELETE SET NULL, [qty] int NULL CHECK ([qty] >= 0),"
          u" [price] decimal(8,2) NULL)");
    s.Run(u"ALTER TABLE [dbo].[t] ADD CONSTRAINT [DF_t_qty] DEFAULT ((5)) FOR [qty]");
    // Takes id 10, the seed, and qty 5 from the default just added; [p] has no 5, so the foreign
    // key on [qty] tried later must fail.
    s.Run(u"INSERT INTO [dbo].[t] ([code], [pid], [price]) VALUES ('a', 1, 1.5)");
  }
  std::int64_t Count(std::u16string_view sql) { return s.Run(std::u16string(sql)).rows.at(0).at(0).integer; }

  // Declared before the session, so the data root is set up first and destroyed last.
  test::TempDataRoot root;
  MsSession s{u"host", u""};
};

// ALTER COLUMN restates only type and nullability: identity, keys, references, checks and
// the named default stay with the column.
TEST_F(Rebuild, AlterColumnKeepsWhatItDoesNotRestate) {
  for (const char16_t* alter : {u"ALTER TABLE [dbo].[t] ALTER COLUMN [id] bigint NOT NULL",
                                u"ALTER TABLE [dbo].[t] ALTER COLUMN [code] nvarchar(20) NOT NULL",
                                u"ALTER TABLE [dbo].[t] ALTER COLUMN [pid] bigint NULL",
                                u"ALTER TABLE [dbo].[t] ALTER COLUMN [qty] bigint NULL",
                                u"ALTER TABLE [dbo].[t] ALTER COLUMN [price] decimal(12,4) NULL"})
    s.Run(alter);
  // Leaves out id and qty: 10 is taken, so the step of 5 gives 15, and the default fills in 5.
  s.Run(u"INSERT INTO [dbo].[t] ([code], [pid]) VALUES ('b', 2)");
  auto row = s.Run(u"SELECT [id], [qty] FROM [dbo].[t] WHERE [code] = 'b'");
  ASSERT_EQ(row.rows.size(), 1u);
  EXPECT_EQ(row.rows[0][0].integer, 15);  // the counter went on from 10
  EXPECT_EQ(row.rows[0][1].integer, 5);
  EXPECT_THROW(s.Run(u"INSERT INTO [dbo].[t] ([code]) VALUES ('a')"), MsStoreError);            // unique
  EXPECT_THROW(s.Run(u"INSERT INTO [dbo].[t] ([code], [pid]) VALUES ('c', 9)"), MsStoreError);   // reference
  EXPECT_THROW(s.Run(u"INSERT INTO [dbo].[t] ([code], [qty]) VALUES ('d', -1)"), MsStoreError);  // check
  // decimal(12,4) leaves eight digits before the point, and this number has nine.
  EXPECT_THROW(s.Run(u"INSERT INTO [dbo].[t] ([code], [price]) VALUES ('e', 123456789)"), MsStoreError);  // precision
  s.Run(u"DELETE FROM [dbo].[p] WHERE [pid] = 1");
  EXPECT_EQ(Count(u"SELECT COUNT(*) FROM [dbo].[t] WHERE [code] = 'a' AND [pid] IS NULL"), 1);  // ON DELETE SET NULL
  EXPECT_EQ(s.Run(u"SELECT [price] FROM [dbo].[t] WHERE [code] = 'a'").rows.at(0).at(0).AsText(), u"1.5");
  s.Run(u"ALTER TABLE [dbo].[t] DROP CONSTRAINT [DF_t_qty]");
  s.Run(u"ALTER TABLE [dbo].[t] DROP CONSTRAINT [UQ_code]");
  // A second 'b' goes in only because the unique constraint is gone, and its qty is NULL because
  // the default is; the first 'b' still holds 5, so one row is counted.
  s.Run(u"INSERT INTO [dbo].[t] ([code]) VALUES ('b')");
  EXPECT_EQ(Count(u"SELECT COUNT(*) FROM [dbo].[t] WHERE [code] = 'b' AND [qty] IS NULL"), 1);
}

// A failed rebuild leaves the table, its rows, indexes, triggers and identity as they were,
// and the connection checking foreign keys again, even when SQLite ended the transaction itself.
TEST_F(Rebuild, FailureLeavesTableAndConnectionAsTheyWere) {
  s.Run(u"CREATE INDEX [IX_t_qty] ON [dbo].[t] ([qty])");
  s.Script(u"CREATE TRIGGER \"dbo\".\"tr_t\" AFTER DELETE ON \"t\" BEGIN INSERT INTO \"p\" VALUES (OLD.\"id\" + 100); END");
  // Takes id 15. The explicit NULL bypasses the default, and it is what both NOT NULL alters fail
  // on.
  s.Run(u"INSERT INTO [dbo].[t] ([code], [qty]) VALUES ('n', NULL)");
  const char16_t* failing[] = {
      u"ALTER TABLE [dbo].[t] ALTER COLUMN [qty] int NOT NULL",                       // a row holds NULL
      u"ALTER TABLE [dbo].[t] ALTER COLUMN [qty] int NOT NULL ON CONFLICT ROLLBACK",  // SQLite ends the transaction
      u"ALTER TABLE [dbo].[t] ADD CONSTRAINT [FK_bad] FOREIGN KEY ([qty]) REFERENCES [p] ([pid])",
  };
  for (const char16_t* alter : failing) {
    SCOPED_TRACE(nr::ToUtf8(alter));
    EXPECT_THROW(s.Run(alter), MsStoreError);
    EXPECT_EQ(Count(u"SELECT COUNT(*) FROM [dbo].[t]"), 2);
    // [_] matches a plain underscore, which LIKE would otherwise take as any one character.
    EXPECT_EQ(Count(u"SELECT COUNT(*) FROM [dbo].[sqlite_master] WHERE [name] IN ('tr_t', '__nr_identity_t') OR "
                    u"[name] LIKE 'IX[_]t[_]qty%'"),
              3);
    EXPECT_THROW(s.Run(u"INSERT INTO [dbo].[t] ([code], [pid]) VALUES ('z', 99)"), MsStoreError);  // foreign keys on
  }
  s.Run(u"INSERT INTO [dbo].[t] ([code]) VALUES ('m')");
  // The inserts rejected in the loop used up no identity value, so the ids run 10, 15, 20.
  EXPECT_EQ(Count(u"SELECT [id] FROM [dbo].[t] WHERE [code] = 'm'"), 20);
  // Fires the trigger, which must have survived the failed alters: 20 + 100 puts 120 into [p].
  s.Run(u"DELETE FROM [dbo].[t] WHERE [code] = 'm'");
  EXPECT_EQ(Count(u"SELECT COUNT(*) FROM [dbo].[p] WHERE [pid] = 120"), 1);
}

}  // namespace
}  // namespace nr::mssql
