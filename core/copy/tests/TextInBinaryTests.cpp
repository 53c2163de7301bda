// Text that lands in a binary column is stored in one form, its UTF-16 units little-endian,
// whatever characters it holds; a run after it writes nothing, and the binary copied back into
// a text column gives the same text. Legs through both engines and both directions.

#include <deque>

#include "core/copy/tests/RowTestSupport.h"

using namespace rowtest;

namespace {

// Plain ASCII, empty, Latin and CJK, a character beyond the BMP, surrogates without their
// partner and the two noncharacters.
const std::vector<std::u16string> kTexts = {u"plain ASCII", u"", u"caf\u00e9 \u20ac \u4e2d\u6587", u"\U0001F600",
                                            u"\xD83D|\xDE00", u"\uFFFE\uFFFF"};

std::string Utf16LeHex(const std::u16string& text) {
  static const char digits[] = "0123456789ABCDEF";
  std::string hex = "0x";
  for (char16_t unit : text)
    for (int b : {unit & 0xFF, unit >> 8}) hex += digits[b >> 4], hex += digits[b & 15];
  return hex;
}

// One hop of a text: from a table of the source into a table the destination holds already.
struct Hop {
  DBTypes from, to;
  const char16_t* fromColumn;  // the source column's type
  const char16_t* toColumn;    // the destination column's type
};

struct Leg {
  const char* name;
  Hop in, back;  // text into a binary column, then that binary back into a text column
};
void PrintTo(const Leg& leg, std::ostream* out) { *out << leg.name; }

std::u16string CreateTable(DBTypes kind, const char16_t* column) {
  return kind == dbDB2 ? u"CREATE TABLE TB (ID INTEGER NOT NULL PRIMARY KEY, C " + std::u16string(column) + u")"
                       : u"CREATE TABLE [TB] ([ID] int NOT NULL PRIMARY KEY, [C] " + std::u16string(column) + u" NULL)";
}

class TextInBinary : public RowFixture, public testing::WithParamInterface<Leg> {
 protected:
  void TearDown() override {
    sides.clear();
    RowFixture::TearDown();
  }

  Side& NewSide(DBTypes kind, const char16_t* column) {
    sides.push_back(MakeSide(kind, u"DB" + nr::ToText(static_cast<std::int64_t>(sides.size()))));
    sides.back().Sql(CreateTable(kind, column));
    return sides.back();
  }

  // The hop's runs: the first writes every row, the second finds nothing to change.
  void RunHop(const Side& from, const Side& to) {
    Record::Reset();
    ASSERT_EQ(Run(from, to), orSuccess) << Record::Errors();
    Record::Reset();
    ASSERT_EQ(Run(from, to), orSuccess) << Record::Errors();
    bool unchanged = false;
    for (const auto& text : Record::operations) unchanged |= text == u" Inserted: 0 Updated: 0";
    EXPECT_TRUE(unchanged) << Record::Dump();
  }

  std::deque<Side> sides;
  std::vector<std::u16string> values_ = kTexts;
};

TEST_P(TextInBinary, OneFormAndTheSameTextBack) {
  const Leg& leg = GetParam();
  Side& source = NewSide(leg.in.from, leg.in.fromColumn);
  Rows texts, binaries;
  std::u16string inserts;
  for (std::size_t i = 0; i < kTexts.size(); ++i) {
    const std::string id = std::to_string(i + 1);
    texts.push_back({id, ComparableText(values_[i])});
    binaries.push_back({id, Utf16LeHex(values_[i])});
  }
  if (source.kind == dbDB2) {
    auto session = db2::Connect(source.root, source.database, u"APP");
    auto insert = session->Prepare(u"INSERT INTO TB VALUES (?, ?)");
    for (std::size_t i = 0; i < kTexts.size(); ++i) {
      insert->Bind(0, db2::Value::Integer(static_cast<std::int64_t>(i + 1)));
      insert->Bind(1, db2::Value::Text(values_[i]));
      insert->Execute();
    }
  } else {
    nr::mssql::MsSession session(source.host, source.database);
    for (std::size_t i = 0; i < kTexts.size(); ++i)
      session.Sql(u"INSERT INTO [TB] VALUES (?, ?)",
                  {nr::mssql::MsValue::Int(static_cast<std::int64_t>(i + 1)), nr::mssql::MsValue::Text(values_[i])});
  }
  ASSERT_EQ(ReadRows(source.params.get(), u"TB"), texts);

  Side& middle = NewSide(leg.in.to, leg.in.toColumn);
  RunHop(source, middle);
  EXPECT_EQ(ReadRows(middle.params.get(), u"TB"), binaries) << "text in the binary column";
  // Rows updated in place take the same form: ASCII where there was more, and the other way round.
  std::swap(values_[0], values_[2]);
  for (std::size_t i : {std::size_t{0}, std::size_t{2}}) {
    if (source.kind == dbDB2) {
      auto session = db2::Connect(source.root, source.database, u"APP");
      auto update = session->Prepare(u"UPDATE TB SET C = ? WHERE ID = ?");
      update->Bind(0, db2::Value::Text(values_[i]));
      update->Bind(1, db2::Value::Integer(static_cast<std::int64_t>(i + 1)));
      update->Execute();
    } else {
      nr::mssql::MsSession(source.host, source.database)
          .Sql(u"UPDATE [TB] SET [C] = ? WHERE [ID] = ?",
               {nr::mssql::MsValue::Text(values_[i]), nr::mssql::MsValue::Int(static_cast<std::int64_t>(i + 1))});
    }
    texts[i][1] = ComparableText(values_[i]);
    binaries[i][1] = Utf16LeHex(values_[i]);
  }
  RunHop(source, middle);
  EXPECT_EQ(ReadRows(middle.params.get(), u"TB"), binaries) << "updated text in the binary column";

  Side& back = NewSide(leg.back.to, leg.back.toColumn);
  RunHop(middle, back);
  EXPECT_EQ(ReadRows(back.params.get(), u"TB"), texts) << "the binary back in a text column";
}

INSTANTIATE_TEST_SUITE_P(
    Legs, TextInBinary,
    testing::Values(
        Leg{"DB2ClobToImageToDB2Clob", {dbDB2, dbMSSQL, u"CLOB(1M)", u"image",},
            {dbMSSQL, dbDB2, u"image", u"CLOB(1M)"}},
        Leg{"DB2ClobToImageToVargraphic", {dbDB2, dbMSSQL, u"CLOB(1M)", u"image",},
            {dbMSSQL, dbDB2, u"image", u"VARGRAPHIC(100)"}},
        Leg{"NvarcharToImageToNvarchar", {dbMSSQL, dbMSSQL, u"nvarchar(max)", u"image",},
            {dbMSSQL, dbMSSQL, u"image", u"nvarchar(max)"}},
        Leg{"NvarcharToBlobToNvarchar", {dbMSSQL, dbDB2, u"nvarchar(max)", u"BLOB(1M)",},
            {dbDB2, dbMSSQL, u"BLOB(1M)", u"nvarchar(max)"}},
        Leg{"AzureNvarcharToVarbinaryToNtext", {dbMSSQLAzure, dbMSSQLAzure, u"nvarchar(max)", u"varbinary(max)",},
            {dbMSSQLAzure, dbMSSQLAzure, u"varbinary(max)", u"ntext"}}),
    [](const testing::TestParamInfo<Leg>& info) { return std::string(info.param.name); });

}  // namespace
