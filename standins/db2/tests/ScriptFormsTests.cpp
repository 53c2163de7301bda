// The forms of published install scripts that DB2 takes: bracketed comments (nested too)
// wherever a "--" comment may stand, graphic string constants, statements split as the
// command line processor splits a script, and syntax errors that name the text before
// the unexpected token as DB2 does.

#include <string>
#include <vector>

#include "standins/db2/ScriptStatements.h"
#include "standins/db2/SqlTokenizer.h"
#include "standins/db2/tests/TestDatabase.h"

namespace db2::testing {
namespace {

// The significant tokens, "kind:value" joined by "|", without the end token.
std::string Shown(std::u16string_view sql) {
  std::string out;
  for (const Token& t : SignificantTokens(sql)) {
    if (t.kind == TokenKind::End) break;
    // Kinds not listed here fall to "o", which covers operators and punctuation.
    const char* kind = t.kind == TokenKind::Word ? "w" : t.kind == TokenKind::String ? "s" : t.kind == TokenKind::HexString ? "x"
                       : t.kind == TokenKind::Number ? "n" : t.kind == TokenKind::QuotedName ? "q" : "o";
    // The value is the token's content without quotes or prefix, and a "|" in it is not escaped:
    // the concatenation operator between two strings shows as "|o:|||", a separator, "o:", the two
    // bars and the next separator.
    out += (out.empty() ? "" : "|") + std::string(kind) + ":" + nr::ToUtf8(t.value);
  }
  return out;
}

struct TokenCase {
  const char16_t* sql;
  const char* tokens;
};

TEST(SqlTokens, CommentsAreBlanksAndGraphicConstantsAreStrings) {
  // A prefix counts only with a quote right behind it, so N, G and GX in a select list stay words.
  // GX takes four hex digits for each UTF-16 unit: 00e9 D83D DE00 gives é and one surrogate pair.
  // X'41' keeps its digits and its own kind.
  const TokenCase cases[] = {
      {u"/* header */SELECT 1", "w:SELECT|n:1"},
      {u"/*****\n  a ; b;\n*****/\nSELECT", "w:SELECT"},
      {u"/* a /* nested */ still a comment */ SELECT", "w:SELECT"},
      {u"/* /* /* three */ */ */1", "n:1"},
      {u"SELECT/**/1-- done", "w:SELECT|n:1"},
      {u"SELECT 1 /* trailing */", "w:SELECT|n:1"},
      {u"2/3*4", "n:2|o:/|n:3|o:*|n:4"},  // a slash and a star that open nothing
      {u"'a /* b' || '-- c'", "s:a /* b|o:|||s:-- c"},
      {u"\"x/*y\"", "q:x/*y"},
      {u"N'Rock'", "s:Rock"},
      {u"n'Rock ''n'' Roll'", "s:Rock 'n' Roll"},
      {u"G'Antônio'", "s:Antônio"},
      {u"g'Zürich – 中文 😀'", "s:Zürich – 中文 😀"},
      {u"GX'0041'", "s:A"},
      {u"gx'00e9D83DDE00'", "s:é😀"},
      {u"GX''", "s:"},
      {u"N''''", "s:'"},
      {u"X'41'", "x:41"},
      {u"SELECT N, G, GX FROM T", "w:SELECT|w:N|o:,|w:G|o:,|w:GX|w:FROM|w:T"},
      {u"VALUES (1,N'a',G'b')", "w:VALUES|o:(|n:1|o:,|s:a|o:,|s:b|o:)"},
  };
  for (const TokenCase& c : cases) EXPECT_EQ(Shown(c.sql), c.tokens) << nr::ToUtf8(c.sql);
}

struct RefusedCase {
  const char16_t* sql;
  int code;
  const char* message;  // a part of the message
};

TEST(SqlTokens, OpenCommentsAndBadGraphicHexAreRefused) {
  // An open comment swallows the rest of the text, so the statement ends after what stood before
  // it: nothing in the first case, SELECT 1 in the second, where closing the nested comment does
  // not close the outer one. GX'004' has three digits, which make no whole unit, and G is no hex
  // digit.
  const RefusedCase cases[] = {
      {u"/* never closed SELECT 1", -104, "\"END-OF-STATEMENT\" was found following \"BEGIN-OF-STATEMENT\""},
      {u"SELECT 1 /* open /* nested */ FROM T", -104, "\"END-OF-STATEMENT\" was found following \"SELECT 1\""},
      {u"GX'004'", -110, "GX'004' is an invalid hexadecimal constant."},
      {u"GX'00G1'", -110, "is an invalid hexadecimal constant"},
      {u"N'open", -10, "does not have an ending string delimiter"},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(nr::ToUtf8(c.sql));
    try {
      Tokenize(c.sql);
      // Reached when Tokenize raised nothing; the failure is recorded and the loop goes on, so one
      // run reports all the wrong cases.
      ADD_FAILURE() << "taken";
    } catch (const Db2Error& e) {
      EXPECT_EQ(e.SqlCode(), c.code);
      // Searching for a part leaves the rest of the message free to change; the full message is
      // printed when the part is missing.
      EXPECT_NE(nr::ToUtf8(e.Message()).find(c.message), std::string::npos) << nr::ToUtf8(e.Message());
    }
  }
}

class ScriptForms : public TestDatabase {
 protected:
  void SetUp() override {
    TestDatabase::SetUp();
    // Creating the table is itself a test of comments within DDL. Row 3 later takes the default
    // G'none', and SHORT has room for two UTF-16 units.
    Run(u"/* a table of names */ CREATE TABLE \"S\".\"N\" (\"K\" INTEGER NOT NULL /* the key */, "
        u"\"G\" VARGRAPHIC(40) /* /* nested */ */ DEFAULT G'none', \"C\" VARCHAR(40), \"SHORT\" VARGRAPHIC(2))");
  }
};

// Comments stand before a statement, inside it and after it, in DDL, queries and writes;
// graphic constants are written, compared and read back unit for unit.
TEST_F(ScriptForms, CommentsAndGraphicConstantsWhereverDb2TakesThem) {
  // The leading comment holds semicolons, a double quote pair and a nested comment; none of them
  // may end the statement or open a name.
  Run(u"/*******\n  header; with a \";\"\n  /* nested */\n*******/\n"
      u"INSERT INTO \"S\".\"N\" (\"K\", \"G\", \"C\") VALUES (1, N'Guns N'' Roses', G'Zürich – 中文 😀') /* done */");
  // The constant is three units, 0041 and the pair D83D DE00, and reads back as A😀.
  Run(u"-- a line comment first\nINSERT INTO \"S\".\"N\" (\"K\", \"G\") VALUES (2 /* two /* nested */ */, GX'0041D83DDE00')");
  Run(u"INSERT INTO \"S\".\"N\" (\"K\") VALUES (3)");
  Run(u"INSERT INTO \"S\".\"N\" (\"K\", \"G\") VALUES (4, GX'D800')");  // a surrogate without its partner
  // The new C shows in row 1 of the query below only if the N constant equals the value stored in
  // G, doubled quote included.
  Run(u"/* x */ UPDATE \"S\".\"N\" /* y */ SET \"C\" = n'c''est' WHERE \"G\" = N'Guns N'' Roses' -- z");
  // Key 99 has no row; a DELETE that finds nothing must raise no error, or Run would throw.
  Run(u"/* gone */ DELETE FROM \"S\".\"N\" WHERE \"K\" = /* nothing */ 99");
  // Row 4 is left out because Rows turns values into UTF-8, and its lone surrogate has to be
  // compared as a UTF-16 unit, which the next query does.
  EXPECT_EQ(Rows(u"/* q */ SELECT \"K\", \"G\", \"C\" FROM \"S\".\"N\" /* r /* s */ */ WHERE \"K\" < 4 ORDER BY \"K\" -- t"),
            "1|Guns N' Roses|c'est\n2|A😀|<null>\n3|none|<null>");
  Result lone = Run(u"SELECT \"G\" FROM \"S\".\"N\" WHERE \"K\" = 4");
  EXPECT_EQ(lone.rows.At(0, 0).AsText(), u"\xD800");
  EXPECT_EQ(Rows(u"SELECT \"K\" FROM \"S\".\"N\" WHERE \"G\" IN (G'none', GX'0041D83DDE00') ORDER BY 1"), "2\n3");
  // A graphic constant is checked against its column as any string is.
  EXPECT_EQ(ErrorOf(u"INSERT INTO \"S\".\"N\" (\"K\", \"SHORT\") VALUES (5, N'abc')"), -302);
  // Two units fill SHORT exactly. Key 5 is free again, because the insert of three units before it
  // stored no row.
  EXPECT_EQ(ErrorOf(u"INSERT INTO \"S\".\"N\" (\"K\", \"SHORT\") VALUES (5, GX'00410042')"), 0);
}

struct MessageCase {
  const char16_t* sql;
  int code;
  const char* message;
};

// SQL0104N names the unexpected token and up to 20 characters before it, BEGIN-OF-STATEMENT at
// the start; a statement of blanks and comments alone is SQL0198N.
TEST_F(ScriptForms, SyntaxErrorsNameTheTextBeforeTheToken) {
  // The text before the token is cut to its last 20 characters after comments have become blanks:
  // CREATE TABLE "S"."T" ( has 22, so it starts at EATE. In the case with two commas the cut falls
  // just behind the opening quote of "A", so the quote before A belongs to the message. CREATE
  // TABLE "S"."T" is exactly 20 long and stays whole.
  const MessageCase cases[] = {
      {u"SELEC 1", -104, "An unexpected token \"SELEC 1\" was found following \"BEGIN-OF-STATEMENT\".  Expected tokens may include:  \"<space>\"."},
      {u"/* head */ SELEC 1 FROM T", -104, "An unexpected token \"SELEC 1 FROM T\" was found following \"BEGIN-OF-STATEMENT\""},
      {u"CREATE TABLE \"S\".\"T\" (\"A\" INTEGER NOT NULL,, \"B\" INTEGER)", -104,
       "An unexpected token \",\" was found following \"A\" INTEGER NOT NULL,\""},
      {u"CREATE TABLE \"S\".\"T\"", -104, "An unexpected token \"END-OF-STATEMENT\" was found following \"CREATE TABLE \"S\".\"T\"\""},
      {u"CREATE TABLE /* c */ \"S\".\"T\" /* d */ (", -104, "was found following \"EATE TABLE \"S\".\"T\" (\""},
      {u"SELECT 1 FROM SYSIBM.SYSDUMMY1; SELECT 2 FROM SYSIBM.SYSDUMMY1", -104,
       "An unexpected token \";\" was found following \"ROM SYSIBM.SYSDUMMY1\""},
      {u"SELECT 1 FROM SYSIBM.SYSDUMMY1 WHERE", -104,
       "An unexpected token \"END-OF-STATEMENT\" was found following \"SIBM.SYSDUMMY1 WHERE\""},
      {u"SELECT 1 FROM SYSIBM.SYSDUMMY1 WHERE 1 = = 2", -104, "An unexpected token \"=\" was found following \".SYSDUMMY1 WHERE 1 =\""},
      {u"", -198, "is blank or empty"},
      {u"/* nothing */ -- at all", -198, "is blank or empty"},
  };
  for (const MessageCase& c : cases) {
    SCOPED_TRACE(nr::ToUtf8(c.sql));
    try {
      // Run hands over the whole text as one statement, which is why a semicolon between two
      // queries is an unexpected token here; splitting belongs to SplitScript.
      Run(c.sql);
      ADD_FAILURE() << "taken";
    } catch (const Db2Error& e) {
      EXPECT_EQ(e.SqlCode(), c.code);
      EXPECT_NE(nr::ToUtf8(e.Message()).find(c.message), std::string::npos) << nr::ToUtf8(e.Message());
    }
  }
}

struct SplitCase {
  const char16_t* script;
  std::vector<std::string> statements;  // "line:text" with the text's ends trimmed
};

TEST(ScriptStatements, EndAtASemicolonThatEndsALine) {
  const SplitCase cases[] = {
      {u"SELECT 1;\nSELECT 2;\n", {"1:SELECT 1", "2:SELECT 2"}},
      {u"SELECT\n  1\n;\n\n\nSELECT 2", {"1:SELECT\n  1", "6:SELECT 2"}},
      {u"SELECT 1; SELECT 2;\n", {"1:SELECT 1; SELECT 2"}},  // a ";" within a line ends nothing
      {u"SELECT 1;  \r\nSELECT 2;\t\r\n", {"1:SELECT 1", "2:SELECT 2"}},
      {u"/* head;\n /* nested; */ still;\n*/\nSELECT 1;\n", {"4:/* head;\n /* nested; */ still;\n*/\nSELECT 1"}},
      {u"SELECT 'a;\nb;\n' FROM T;\n", {"1:SELECT 'a;\nb;\n' FROM T"}},
      {u"SELECT \"a;\n\" FROM T;\n", {"1:SELECT \"a;\n\" FROM T"}},
      {u"SELECT 'it''s;\n' FROM T;\n", {"1:SELECT 'it''s;\n' FROM T"}},
      {u"SELECT 1 -- one;\n;\n", {"1:SELECT 1 -- one;"}},
      {u"SELECT 1; -- one\nSELECT 2; /* two */\nSELECT 3; /* three\n*/\n", {"1:SELECT 1", "2:-- one\nSELECT 2", "3:/* two */\nSELECT 3"}},
      {u"-- only comments;\n/* and; */\n", {}},
      {u"SELECT 1;\n-- trailing\n/* comments */\n", {"1:SELECT 1"}},
      {u"", {}},
  };
  for (const SplitCase& c : cases) {
    std::vector<std::string> got;
    // Trimming both ends leaves open which blanks around a statement the splitter keeps. Line and
    // text are joined in one string, so a single comparison of the lists checks number, order,
    // position and content.
    for (const ScriptStatement& s : SplitScript(c.script)) got.push_back(std::to_string(s.line) + ":" + nr::ToUtf8(nr::Trim(s.text)));
    EXPECT_EQ(got, c.statements) << nr::ToUtf8(c.script);
  }
}

}  // namespace
}  // namespace db2::testing
