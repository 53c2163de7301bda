// Explicit values in identity columns, as the server takes them: only while the connection has
// IDENTITY_INSERT on for the table, for one table per connection at a time; a value is then
// required, the identity moves past the largest value written (or below the smallest, with a
// negative step), and an identity column is never updated.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "standins/mssql/tests/DatabaseTest.h"

namespace nr::mssql::test {
namespace {

class IdentityInsert : public DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    s.Run(u"CREATE TABLE [dbo].[Up] ([Id] bigint IDENTITY(1,1) NOT NULL PRIMARY KEY, [Name] nvarchar(20) NULL);"
          u"CREATE TABLE [dbo].[Down] ([Id] int IDENTITY(-1,-1) NOT NULL PRIMARY KEY, [Name] nvarchar(20) NULL);"
          u"CREATE TABLE [dbo].[Plain] ([Id] int NOT NULL PRIMARY KEY)");
  }
  std::string Ids(std::u16string_view table) {
    std::string out;
    for (const auto& row : s.Run(u"SELECT [Id] FROM [dbo].[" + std::u16string(table) + u"] ORDER BY [Name]").rows)
      out += (out.empty() ? "" : ",") + nr::ToUtf8(row[0].AsText());
    return out;
  }
};

TEST_F(IdentityInsert, ExplicitValueIsRefusedWhileTheSettingIsOff) {
  EXPECT_EQ(ErrorOf(u"INSERT INTO [dbo].[Up] ([Id], [Name]) VALUES (5, N'a')"),
            "544: Cannot insert explicit value for identity column in table 'Up' when IDENTITY_INSERT is set to OFF.");
  EXPECT_EQ(Ids(u"Up"), "");
  // Only the statement ends: the batch goes on.
  EXPECT_EQ(ErrorOf(u"INSERT INTO [dbo].[Up] ([Id], [Name]) VALUES (5, N'a'); INSERT INTO [dbo].[Up] ([Name]) VALUES (N'b')"),
            "544: Cannot insert explicit value for identity column in table 'Up' when IDENTITY_INSERT is set to OFF.");
  EXPECT_EQ(Ids(u"Up"), "1");
}

// Extreme values in both directions of the step: the identity goes on from the largest value
// written (the smallest for a negative step), and a value is required while the setting is on.
TEST_F(IdentityInsert, ExplicitValuesMoveTheIdentityOn) {
  EXPECT_EQ(ErrorOf(u"SET IDENTITY_INSERT [dbo].[Up] ON;"
                    u"INSERT INTO [dbo].[Up] ([Id], [Name]) VALUES (-9223372036854775808, N'a'), (9223372036854775806, N'b');"
                    u"SET IDENTITY_INSERT [dbo].[Up] OFF;"
                    u"INSERT INTO [dbo].[Up] ([Name]) VALUES (N'c')"),
            "");
  EXPECT_EQ(Ids(u"Up"), "-9223372036854775808,9223372036854775806,9223372036854775807");

  EXPECT_EQ(ErrorOf(u"SET IDENTITY_INSERT Down ON; INSERT INTO Down ([Id], [Name]) VALUES (-2147483647, N'a'), (2147483647, N'b')"),
            "");
  EXPECT_EQ(ErrorOf(u"INSERT INTO Down ([Name]) VALUES (N'x')"),
            "545: Explicit value must be specified for identity column in table 'Down' either when IDENTITY_INSERT is "
            "set to ON or when a replication user is inserting into a NOT FOR REPLICATION identity column.");
  EXPECT_EQ(ErrorOf(u"SET IDENTITY_INSERT Down OFF; INSERT INTO Down ([Name]) VALUES (N'c')"), "");
  EXPECT_EQ(Ids(u"Down"), "-2147483647,2147483647,-2147483648");
}

TEST_F(IdentityInsert, OneTableAtATimePerConnection) {
  s.Run(u"SET IDENTITY_INSERT [dbo].[Up] ON");
  EXPECT_EQ(ErrorOf(u"SET IDENTITY_INSERT [dbo].[Down] ON"),
            "8107: IDENTITY_INSERT is already ON for table 'D.dbo.Up'. Cannot perform SET operation for table "
            "'dbo.Down'.");
  EXPECT_EQ(ErrorOf(u"SET IDENTITY_INSERT [dbo].[Up] ON"), "");  // the same table again
  // Another connection has a setting of its own.
  MsSession other{u"host", u"D"};
  EXPECT_THROW(other.Run(u"INSERT INTO [dbo].[Up] ([Id], [Name]) VALUES (7, N'a')"), MsStoreError);
  other.Run(u"SET IDENTITY_INSERT [dbo].[Down] ON; INSERT INTO [dbo].[Down] ([Id], [Name]) VALUES (7, N'a')");
  s.Run(u"INSERT INTO [dbo].[Up] ([Id], [Name]) VALUES (7, N'a'); SET IDENTITY_INSERT [dbo].[Up] OFF;"
        u"SET IDENTITY_INSERT [dbo].[Down] ON; INSERT INTO [dbo].[Down] ([Id], [Name]) VALUES (8, N'b')");
  EXPECT_EQ(Ids(u"Up"), "7");
  EXPECT_EQ(Ids(u"Down"), "7,8");
}

TEST_F(IdentityInsert, SettingNeedsATableWithAnIdentity) {
  EXPECT_EQ(ErrorOf(u"SET IDENTITY_INSERT [dbo].[Plain] ON"),
            "8106: Table 'dbo.Plain' does not have the identity property. Cannot perform SET operation.");
  EXPECT_EQ(ErrorOf(u"SET IDENTITY_INSERT [dbo].[Nowhere] ON"),
            "1088: Cannot find the object \"dbo.Nowhere\" because it does not exist or you do not have permissions.");
}

TEST_F(IdentityInsert, IdentityColumnIsNeverUpdated) {
  s.Run(u"INSERT INTO [dbo].[Up] ([Name]) VALUES (N'a')");
  EXPECT_EQ(ErrorOf(u"UPDATE [dbo].[Up] SET [Id] = 1 WHERE [Name] = N'a'"), "8102: Cannot update identity column 'Id'.");
  EXPECT_EQ(ErrorOf(u"UPDATE [dbo].[Up] SET [Name] = N'b' WHERE [Id] = 1"), "");
  EXPECT_EQ(Ids(u"Up"), "1");
}

}  // namespace
}  // namespace nr::mssql::test
