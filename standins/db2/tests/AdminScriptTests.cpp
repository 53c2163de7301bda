// An install script in DB2's published forms (data/harbor_records.sql: a header block,
// nested comments, graphic string constants, dates written as timestamp texts and a refused
// row in the middle) loads through "nr-db2-admin script" as DB2's command line processor
// loads it, and reads back as DB2 gives it.

#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "standins/db2/tests/TestDatabase.h"

namespace db2::testing {
namespace {

class AdminScript : public TestDatabase {
 protected:
  // Runs the admin tool on this test's data root; its output (stdout and stderr) and exit code.
  std::string Admin(const std::string& arguments, int& exitCode) {
    const std::string command = std::string("'") + NR_DB2_ADMIN + "' --root '" + root_.string() + "' " + arguments + " 2>&1";
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
      exitCode = -1;
      return output;
    }
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    const int status = pclose(pipe);
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return output;
  }
  static std::string Script(const char* name) { return std::string(NR_SOURCE_DIR) + "/standins/db2/tests/data/" + name; }
};

TEST_F(AdminScript, APublishedFormsScriptLoadsAsDb2LoadsIt) {
  int exitCode = 0;
  const std::string output = Admin("script TESTDB SHOP '" + Script("harbor_records.sql") + "'", exitCode);
  // The duplicate key is refused with DB2's message and line; every other statement ran.
  EXPECT_EQ(exitCode, 4) << output;
  EXPECT_NE(output.find("18 of 19 statements ran, 1 failed."), std::string::npos) << output;
  EXPECT_NE(output.find("statement 13 (line 66): SQL0803N  "), std::string::npos) << output;
  EXPECT_EQ(output.find("SQL0104N"), std::string::npos) << output;

  session_ = Connect(root_, u"TESTDB", u"SHOP");
  EXPECT_EQ(Rows(u"SELECT \"GenreId\", \"Name\" FROM \"Genre\" ORDER BY 1"),
            "1|Rock\n2|Rock 'n' Roll\n3|Música Popular Brasileira\n4|Bossa");
  EXPECT_EQ(Rows(u"SELECT \"ArtistId\", \"Name\" FROM \"Artist\" ORDER BY 1"),
            "1|AC/DC\n2|Guns N' Roses\n3|Antônio Carlos Jobim\n"
            "4|Zürich – 中文 😀; a \";\" inside a string ends nothing;\nstill the same name\n"
            "5|Les Négresses Vertes -- not a comment either");
  EXPECT_EQ(Rows(u"SELECT a.\"Title\", r.\"Name\" FROM \"Album\" a JOIN \"Artist\" r ON r.\"ArtistId\" = a.\"ArtistId\" "
                 u"WHERE a.\"AlbumId\" IN (3, 4) ORDER BY a.\"AlbumId\""),
            "Wave|Antônio Carlos Jobim\nÇa, c'est Zürich|Zürich – 中文 😀; a \";\" inside a string ends nothing;\n"
            "still the same name");
  // Dates written as timestamp texts hold their dates, and are found by them.
  EXPECT_EQ(Rows(u"SELECT \"EmployeeId\", \"BirthDate\", \"HireDate\", \"LastReview\", \"ShiftStart\" FROM \"Employee\" ORDER BY 1"),
            "1|1962-02-18|2003-05-03|2021-01-01 13:45:00.000000|08:30:00\n"
            "2|1958-12-08|2021-01-01|2021-01-01 13:45:00.000000|22:15:30\n"
            "3|0001-01-01|9999-12-31|<null>|<null>");
  EXPECT_EQ(Rows(u"SELECT \"LastName\" FROM \"Employee\" WHERE \"BirthDate\" = DATE('1962-02-18')"), "Adams");
  EXPECT_EQ(Rows(u"SELECT \"LastName\" FROM \"Employee\" WHERE \"HireDate\" = '2021-01-01'"), "Edwards");
  EXPECT_EQ(Rows(u"SELECT COUNT(*) FROM \"Employee\" WHERE \"HireDate\" BETWEEN '9999-12-31' AND '9999-12-31'"), "1");
  // The key, the foreign key and the index hold as the script declared them.
  EXPECT_EQ(Rows(u"SELECT COUNT(*) FROM SYSIBM.SYSINDEXES WHERE CREATOR = 'SHOP' AND NAME = 'IFK_AlbumArtistId'"), "1");
  EXPECT_EQ(ErrorOf(u"INSERT INTO \"Album\" (\"AlbumId\", \"Title\", \"ArtistId\") VALUES (5, N'Nobody''s', 99)"), -530);
}

TEST_F(AdminScript, ScriptsThatRunWholeOrCannotBeRead) {
  {
    std::FILE* file = std::fopen((root_ / "clean.sql").c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("/* header */\nCREATE TABLE \"T\" (\"A\" INTEGER);\nINSERT INTO \"T\" VALUES (1), (2); -- two rows\n", file);
    std::fclose(file);
  }
  int exitCode = -1;
  std::string output = Admin("script TESTDB S '" + (root_ / "clean.sql").string() + "'", exitCode);
  EXPECT_EQ(exitCode, 0) << output;
  EXPECT_NE(output.find("2 of 2 statements ran."), std::string::npos) << output;
  EXPECT_EQ(Rows(u"SELECT COUNT(*) FROM \"S\".\"T\""), "2");

  output = Admin("script TESTDB S '" + (root_ / "missing.sql").string() + "'", exitCode);
  EXPECT_EQ(exitCode, 8) << output;
  EXPECT_NE(output.find("cannot read"), std::string::npos) << output;
  output = Admin("script TESTDB S '" + root_.string() + "'", exitCode);
  EXPECT_EQ(exitCode, 8) << output;
  EXPECT_NE(output.find("it is a folder"), std::string::npos) << output;
}

}  // namespace
}  // namespace db2::testing
