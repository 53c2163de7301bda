// Synchronization converges: rounds of seeded random inserts, updates (of key columns too) and
// deletes on the source, each followed by a run with SyncInsert, SyncUpdate and SyncDrop, after
// which the destination holds exactly the source's rows, value for value.

#include <cfloat>
#include <chrono>
#include <cmath>
#include <random>

#include "core/copy/tests/RowTestSupport.h"

using namespace rowtest;

namespace {

// Source applies random changes to a real table and mirrors them in memory, a synchronization
// follows each round, and both tables are then read back and compared. Generator supplies keys and
// values; Source sends them as literals to MS SQL Server or as bound parameters to DB2. The seed
// is fixed per direction, so a failure can be repeated with the same build. The order of the
// random calls is therefore part of the test: one call more or less changes every row after it.
const char16_t* const kMSSQLTable =
    u"CREATE TABLE [Mixed] ([K1] INT NOT NULL, [K2] NVARCHAR(20) NOT NULL, [Big] BIGINT NULL,"
    u" [Dec] DECIMAL(31,10) NULL, [Stamp] DATETIME2(6) NULL, [Day] DATE NULL, [Txt] NVARCHAR(100) NULL,"
    u" [Dbl] FLOAT NULL, [Bytes] VARBINARY(MAX) NULL, PRIMARY KEY ([K1], [K2]))";
// The INSERT statements name no columns, so this order must match the one in which Source binds or
// writes the values. There is no counterpart to Bytes.
const char16_t* const kDB2Table =
    u"CREATE TABLE MIXED (K1 INTEGER NOT NULL, K2 VARGRAPHIC(20) NOT NULL, BIG BIGINT, DEC DECIMAL(31,10),"
    u" STAMP TIMESTAMP, DAY DATE, TXT VARGRAPHIC(100), DBL DOUBLE, PRIMARY KEY (K1, K2))";

// An empty optional stands for NULL, which the two key columns do not allow. Decimals and dates
// are kept as text, so no digit is lost on the way through a double.
struct Row {
  int k1 = 0;
  std::u16string k2;
  std::optional<std::int64_t> big;
  std::optional<std::u16string> dec, stamp, day, txt;
  std::optional<double> dbl;
  std::optional<std::vector<std::uint8_t>> bytes;  // MS SQL Server sources only
};

// Values every engine keeps: exact decimals of 31 digits, microsecond timestamps, dates from the
// year 1, doubles of every digit up to the largest, empty texts and texts with quotes and
// characters outside the Basic Multilingual Plane.
class Generator {
 public:
  explicit Generator(unsigned seed) : random_(seed) {}

  int Int(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  // Int includes both ends, so Chance(15) is true for 1 to 15 out of 100, Chance(0) never and
  // Chance(100) always.
  bool Chance(int percent) { return Int(1, 100) <= percent; }

  // Four pieces of three units make at most 12, within the 20 of K2. No piece ends in a blank, so
  // two keys cannot differ only in trailing blanks, which SQL comparisons may ignore but Has does
  // not.
  std::u16string Key() {
    static const char16_t* const pieces[] = {u"a", u"b", u"'", u"\"", u"\u00e9", u"z", u"q r"};
    std::u16string key;
    for (int n = Int(1, 4); n > 0; --n) key += pieces[Int(0, 6)];
    return key;
  }

  Row Make(bool withBytes) {
    Row row;
    row.k1 = Int(-1000, 1000);
    row.k2 = Key();
    Fill(row, withBytes);
    return row;
  }

  // Leaves the key alone, so that an update can keep it. Each other column is either set or reset,
  // so nothing of the row's former values remains.
  void Fill(Row& row, bool withBytes) {
    auto maybe = [&] { return !Chance(15); };
    // One value in ten is an extreme. The others reach 1000000 * 1000003 = 1000003000000, beyond
    // 32 bits, which is why the multiplication is done in std::int64_t.
    row.big = maybe() ? std::optional<std::int64_t>(Chance(10) ? (Chance(50) ? INT64_MAX : INT64_MIN)
                                                                : std::int64_t{Int(-1000000, 1000000)} * 1000003)
                      : std::nullopt;
    if (maybe()) {
      // 21 digits before the point and 10 after it fill DECIMAL(31,10) exactly.
      std::u16string digits;
      for (int i = 0; i < 21; ++i) digits += static_cast<char16_t>(u'0' + Int(0, 9));
      std::u16string fraction;
      for (int i = 0; i < 10; ++i) fraction += static_cast<char16_t>(u'0' + Int(0, 9));
      row.dec = (Chance(50) ? u"-" : u"") + digits + u"." + fraction;
    } else {
      row.dec.reset();
    }
    // Days stop at 28, so every month and year gives a valid date.
    row.stamp = maybe() ? std::optional<std::u16string>(nr::Format(u"%.4d-%.2d-%.2d %.2d:%.2d:%.2d.%.6d", Int(1, 9999),
                                                                   Int(1, 12), Int(1, 28), Int(0, 23), Int(0, 59),
                                                                   Int(0, 59), Int(0, 999999)))
                        : std::nullopt;
    row.day = maybe() ? std::optional<std::u16string>(nr::Format(u"%.4d-%.2d-%.2d", Int(1, 9999), Int(1, 12), Int(1, 28)))
                      : std::nullopt;
    if (maybe()) {
      static const char16_t* const pieces[] = {u"it's", u" \"q\" ", u"\U0001F600", u"\u4e2d", u"x", u"  ", u"\u00e9"};
      std::u16string text;
      // No pieces at all give an empty text, which must stay different from NULL. Eight of the
      // longest piece, five units, make 40 of the 100 allowed.
      for (int n = Int(0, 8); n > 0; --n) text += pieces[Int(0, 6)];
      row.txt = text;
    } else {
      row.txt.reset();
    }
    // Doubles of all their 17 digits, now and then the largest and the smallest normal one.
    if (maybe()) {
      static const double kEdges[] = {DBL_MAX, -DBL_MAX, DBL_MIN, -DBL_MIN};
      // The exponent spreads the magnitudes widely without overflow: the result stays within
      // 2^1000, while the largest double is near 2^1024.
      row.dbl = Chance(5) ? kEdges[Int(0, 3)]
                          : std::ldexp(std::uniform_real_distribution<double>(-1.0, 1.0)(random_), Int(-1000, 1000));
    } else {
      row.dbl.reset();
    }
    // withBytes is tested first, so a DB2 source draws no random number for the missing column.
    if (withBytes && maybe()) {
      std::vector<std::uint8_t> bytes(static_cast<std::size_t>(Int(0, 12)));
      // Zero bytes are made frequent, since they are where binary data handled as text would be
      // cut short.
      for (auto& byte : bytes) byte = static_cast<std::uint8_t>(Chance(30) ? 0 : Int(0, 255));
      row.bytes = bytes;
    } else {
      row.bytes.reset();
    }
  }

 private:
  std::mt19937 random_;
};

// A missing text becomes the bare word NULL. Quotes are doubled, so it's turns into N'it''s' with
// unicode set; the N keeps characters the code page lacks.
std::u16string Literal(const std::optional<std::u16string>& text, bool unicode) {
  if (!text) return u"NULL";
  std::u16string quoted = *text;
  nr::ReplaceAll(quoted, u"'", u"''");
  return (unicode ? u"N'" : u"'") + quoted + u"'";
}

// Quoted: the stand-in reads a negative literal through a double.
std::u16string Literal(const std::optional<std::int64_t>& n) { return n ? u"'" + nr::ToText(*n) + u"'" : u"NULL"; }
std::u16string Literal(const std::optional<double>& n) { return n ? nr::ToText(*n) : u"NULL"; }
std::u16string Literal(const std::optional<std::vector<std::uint8_t>>& bytes) {
  if (!bytes) return u"NULL";
  std::u16string hex = u"0x";
  // Two digits per byte keep leading zeros: the bytes 0 and 31 give 0x001F. An empty vector gives
  // 0x alone, an empty value and not NULL.
  for (std::uint8_t b : *bytes) hex += nr::Format(u"%.2X", static_cast<unsigned>(b));
  return hex;
}

// The source table and the changes a round makes to it, in SQL of the source's kind.
class Source {
 public:
  explicit Source(const Side& side) : side_(side), db2_(side.kind == dbDB2) {
    side_.Sql(db2_ ? kDB2Table : kMSSQLTable);
    // Only the session of the source's own kind is opened; the other pointer stays null, and db2_
    // decides which one the methods may use.
    if (db2_) db2Session_ = db2::Connect(side_.root, side_.database, u"APP");
    else msSession_ = std::make_unique<nr::mssql::MsSession>(side_.host, side_.database);
  }
  // Only for MS SQL Server sources, because msSession_ is null for DB2.
  void Sql(const std::u16string& text) { msSession_->Run(text); }
  // The test reads the destination under this name as well, whatever its engine.
  const std::u16string Table() const { return db2_ ? u"MIXED" : u"Mixed"; }
  bool Has(int k1, const std::u16string& k2) const {
    for (const Row& row : rows_)
      if (row.k1 == k1 && row.k2 == k2) return true;
    return false;
  }

  void Insert(const Row& row) {
    if (db2_) {
      // The empty braces mean no old key, so Db2 binds just the eight column values.
      Db2(u"INSERT INTO MIXED VALUES (?, ?, ?, ?, ?, ?, ?, ?)", row, {});
    } else {
      Sql(u"INSERT INTO [Mixed] VALUES (" + nr::ToText(std::int64_t{row.k1}) + u", " + Literal(row.k2, true) + u", " +
                Literal(row.big) + u", " + Literal(row.dec, false) + u", " + Literal(row.stamp, false) + u", " +
                Literal(row.day, false) + u", " + Literal(row.txt, true) + u", " + Literal(row.dbl) + u", " +
                Literal(row.bytes) + u")");
    }
    // The mirror changes after the statement has run, so an exception leaves it without the row.
    rows_.push_back(row);
  }

  // Replaces every value of a row, its key included.
  void Update(std::size_t index, const Row& row) {
    // The old key is needed for the WHERE clause, because the new row may carry another one.
    const Row old = rows_[index];
    if (db2_) {
      Db2(u"UPDATE MIXED SET K1 = ?, K2 = ?, BIG = ?, DEC = ?, STAMP = ?, DAY = ?, TXT = ?, DBL = ? WHERE K1 = ? AND K2 = ?",
          row, old);
    } else {
      Sql(u"UPDATE [Mixed] SET [K1] = " + nr::ToText(std::int64_t{row.k1}) + u", [K2] = " + Literal(row.k2, true) +
                u", [Big] = " + Literal(row.big) + u", [Dec] = " + Literal(row.dec, false) + u", [Stamp] = " +
                Literal(row.stamp, false) + u", [Day] = " + Literal(row.day, false) + u", [Txt] = " +
                Literal(row.txt, true) + u", [Dbl] = " + Literal(row.dbl) + u", [Bytes] = " + Literal(row.bytes) +
                u" WHERE [K1] = " + nr::ToText(std::int64_t{old.k1}) + u" AND [K2] = " + Literal(old.k2, true));
    }
    rows_[index] = row;
  }

  void Delete(std::size_t index) {
    const Row old = rows_[index];
    if (db2_) {
      auto statement = db2Session_->Prepare(u"DELETE FROM MIXED WHERE K1 = ? AND K2 = ?");
      statement->Bind(0, db2::Value::Integer(old.k1));
      statement->Bind(1, db2::Value::Text(old.k2));
      statement->Execute();
    } else {
      Sql(u"DELETE FROM [Mixed] WHERE [K1] = " + nr::ToText(std::int64_t{old.k1}) + u" AND [K2] = " +
                Literal(old.k2, true));
    }
    // Later rows move down by one, so an index is good only until the next deletion.
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(index));
  }

  std::size_t Size() const { return rows_.size(); }
  const Row& At(std::size_t index) const { return rows_[index]; }

 private:
  void Db2(const std::u16string& sql, const Row& row, std::optional<Row> where) {
    using db2::Value;
    auto statement = db2Session_->Prepare(sql);
    // The order follows the parameter markers, which is also the column order of the table. Update
    // adds the old key as the ninth and tenth value.
    const std::vector<Value> values = {
        Value::Integer(row.k1), Value::Text(row.k2), row.big ? Value::Integer(*row.big) : Value::Null(),
        row.dec ? Value::Decimal(*row.dec) : Value::Null(), row.stamp ? Value::Text(*row.stamp) : Value::Null(),
        row.day ? Value::Text(*row.day) : Value::Null(), row.txt ? Value::Text(*row.txt) : Value::Null(),
        row.dbl ? Value::Double(*row.dbl) : Value::Null()};
    int at = 0;
    for (const Value& value : values) statement->Bind(at++, value);
    if (where) {
      statement->Bind(at++, Value::Integer(where->k1));
      statement->Bind(at++, Value::Text(where->k2));
    }
    statement->Execute();
  }

  // Only a reference is kept, so the Side has to outlive this object.
  const Side& side_;
  bool db2_;
  std::unique_ptr<db2::Session> db2Session_;
  std::unique_ptr<nr::mssql::MsSession> msSession_;
  std::vector<Row> rows_;
};

struct Direction {
  const char* name;
  DBTypes source, destination;
  int rounds;
};
void PrintTo(const Direction& direction, std::ostream* out) { *out << direction.name; }

class SyncConvergence : public RowFixture, public testing::WithParamInterface<Direction> {};

TEST_P(SyncConvergence, DestinationEqualsSourceAfterEveryRound) {
  const Direction direction = GetParam();
  Side sourceSide = MakeSide(direction.source, u"SRCDB");
  Side destination = MakeSide(direction.destination, u"DSTDB");
  Source source(sourceSide);
  const bool withBytes = direction.source != dbDB2;
  Generator random(20261217u + static_cast<unsigned>(direction.source * 100 + direction.destination));

  // Draws until the key is free, since the primary key would refuse a duplicate. K1 alone has 2001
  // values, so with a few hundred rows this ends quickly.
  auto freshRow = [&] {
    for (;;) {
      Row row = random.Make(withBytes);
      if (!source.Has(row.k1, row.k2)) return row;
    }
  };
  for (int i = 0; i < 150; ++i) source.Insert(freshRow());  // more than a page

  // Bounded in time as well, so that a loaded machine shortens the test instead of failing it.
  const auto started = std::chrono::steady_clock::now();
  for (int round = 0; round < direction.rounds; ++round) {
    // At least 12 rounds run however slow the machine is, so the large deletion of round 5 and the
    // large insertion of round 6 are always included.
    if (round >= 12 && std::chrono::steady_clock::now() - started > std::chrono::seconds(150)) break;
    SCOPED_TRACE("round " + std::to_string(round));
    // Round 0 changes nothing and synchronizes the 150 starting rows.
    if (round > 0) {
      // Every tenth round deletes more rows than a page holds.
      const int deletes = round % 10 == 5 ? std::min<int>(120, static_cast<int>(source.Size())) : random.Int(0, 4);
      for (int i = 0; i < deletes && source.Size() > 0; ++i)
        source.Delete(static_cast<std::size_t>(random.Int(0, static_cast<int>(source.Size()) - 1)));
      // The round after a large deletion inserts 120 rows extra, so the table does not run empty
      // over many rounds. Deleted keys are free again and may return.
      for (int i = random.Int(0, 4) + (round % 10 == 6 ? 120 : 0); i > 0; --i) source.Insert(freshRow());
      for (int i = random.Int(0, 6); i > 0 && source.Size() > 0; --i) {
        const auto at = static_cast<std::size_t>(random.Int(0, static_cast<int>(source.Size()) - 1));
        // Works on a copy, because Update still needs the old key from the stored row.
        Row row = source.At(at);
        random.Fill(row, withBytes);
        if (random.Chance(30)) {  // a new key
          // Only the key of the fresh row is used. To a comparison by key this update looks like
          // one row gone and another one added, so it needs both the deletion and the insertion.
          Row keyed = freshRow();
          row.k1 = keyed.k1, row.k2 = keyed.k2;
        }
        source.Update(at, row);
      }
    }
    // Clears the earlier rounds' records, so the messages of a failure belong to this round.
    Record::Reset();
    ASSERT_EQ(Run(sourceSide, destination), orSuccess) << Record::Errors();
    // The expected rows come from the source table and not from the mirror, so both sides pass
    // through the same reader and are compared in the same form.
    const Rows expected = ReadRows(sourceSide.params.get(), source.Table());
    // Checks the mirror against the real table before the destination is judged; a difference here
    // means the source's own changes went wrong.
    ASSERT_EQ(expected.size(), source.Size());
    const Rows got = ReadRows(destination.params.get(), source.Table());
    if (got != expected) {
      // Looks only at the rows both sides have. If one result is merely longer, no row is shown
      // and the two counts below tell the difference.
      for (std::size_t r = 0; r < std::min(got.size(), expected.size()); ++r)
        if (got[r] != expected[r]) {
          ADD_FAILURE() << "first different row:\n" << Show({expected[r]}) << Show({got[r]});
          break;
        }
      FAIL() << got.size() << " rows, expected " << expected.size() << "\n" << Record::Dump();
    }
  }
}

// Each direction has its own seed and number of rounds, and its name becomes the suffix of the
// test.
INSTANTIATE_TEST_SUITE_P(Directions, SyncConvergence,
                         testing::Values(Direction{"MSSQLToDB2", dbMSSQL, dbDB2, 60},
                                         Direction{"DB2ToMSSQL", dbDB2, dbMSSQL, 60},
                                         Direction{"AzureToDB2", dbMSSQLAzure, dbDB2, 40},
                                         Direction{"DB2ToAzure", dbDB2, dbMSSQLAzure, 40}),
                         [](const testing::TestParamInfo<Direction>& info) { return std::string(info.param.name); });

}  // namespace
