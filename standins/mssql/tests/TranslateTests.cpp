#include <gtest/gtest.h>

#include "platform/text/Text.h"
#include "standins/mssql/store/MsSession.h"
#include "standins/mssql/tests/TestServer.h"

namespace nr::mssql {
namespace {

// User text reaches SQLite as the server would read it: quoted names and strings stay
// values, comments stay comments, and malformed text is refused rather than reinterpreted.
TEST(MsTranslate, ScriptsMeanWhatTheServerReads) {
  test::TempDataRoot root;
  MsSession s(u"host", u"");
  s.CreateDatabase(u"D");
  s.UseDatabase(u"D");
  s.Run(u"CREATE TABLE [dbo].[t] ([id] int NOT NULL, [a]]b] nvarchar(40) NULL)");
  s.Run(u"INSERT INTO [dbo].[t] VALUES (1, N'x')");
  struct Case {
    std::u16string_view script;
    std::u16string_view result;  // first column of the first row as text; empty: refused
  };
  const Case cases[] = {
      {u"SELECT N'it''s', [a]]b] FROM [t]", u"it's"},
      {u"SELECT 'GO', ';', '--', '/*' FROM [t]", u"GO"},
      {u"SELECT [a]]b] FROM [t] WHERE [a]]b] = N'x' -- ; DROP TABLE [t]\n", u"x"},
      {u"/* outer /* inner */ DROP TABLE [t]; */ SELECT COUNT(*) FROM [t]", u"1"},
      {u"SELECT 1 /* a /* b */ , 2 */ FROM [t]", u"1"},
      {u"INSERT INTO [t] VALUES (2, 'x); DROP TABLE [t]; --", u""},
      {u"INSERT INTO [t] VALUES (2, N'unclosed)", u""},
      {u"SELECT * FROM [t; DROP TABLE t", u""},
      {u"SELECT * FROM \"t; DROP TABLE t", u""},
      {u"SELECT [nosuch] FROM [t]", u""},
      {u"UPDATE [t] SET [a]]b] = [nosuch]", u""},
      {u"SELECT [a]]b] FROM [t]", u"x"},
      {u"EXEC sp_rename '', 'x'", u""},
      {u"EXEC sp_rename N'.', N'x'", u""},
      {u"CREATE TABLE (a int)", u""},
      {u"CREATE VIEW (a) AS SELECT 1", u""},
      {u"ATTACH DATABASE '/tmp/nr-outside.sqlite' AS [x]", u""},
      {u"VACUUM INTO '/tmp/nr-outside.sqlite'", u""},
      {u"DETACH DATABASE [dbo]", u""},
      {u"PRAGMA foreign_keys = OFF", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(nr::ToUtf8(c.script));
    if (c.result.empty()) {
      EXPECT_THROW(s.Run(c.script), MsStoreError);
    } else {
      auto r = s.Run(c.script);
      ASSERT_FALSE(r.rows.empty());
      EXPECT_EQ(nr::ToUtf8(r.rows[0][0].AsText()), nr::ToUtf8(c.result));
    }
    // Nothing of the table was dropped or added to.
    EXPECT_EQ(s.Run(u"SELECT COUNT(*) FROM [dbo].[t]").rows.at(0).at(0).integer, 1);
  }
}

}  // namespace
}  // namespace nr::mssql
