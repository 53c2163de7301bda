// A table without a primary key or unique index synchronizes as a multiset of whole rows: after
// a run the destination holds each source row as often as the source does (NULL equal to NULL,
// values compared after their conversion between the engines), a run after changes converges,
// and a run without changes writes nothing, on the sequential path, the per-table pool and the
// chunked loop, in both directions.

#include <algorithm>

#include "core/copy/tests/RowTestSupport.h"
#include "core/copy/tests/WriteWatch.h"

using namespace rowtest;

namespace {

const char16_t* const kMSSQLTable =
    u"CREATE TABLE [Loose] ([N] INT NULL, [T] NVARCHAR(30) NULL, [D] DECIMAL(31,10) NULL, [S] DATETIME2(6) NULL,"
    u" [F] FLOAT NULL, [B] VARBINARY(MAX) NULL)";
const char16_t* const kDB2Table =
    u"CREATE TABLE LOOSE (N INTEGER, T VARGRAPHIC(30), D DECIMAL(31,10), S TIMESTAMP, F DOUBLE)";

// One row as SQL values in the order N, T, D, S, F and, on MS SQL Server, B.
struct Values {
  std::u16string n, t, d, s, f, b;
};

// Duplicates, all-NULL rows, the ends of every type, and two rows that differ only in a large object.
const Values kOne{u"1", u"'a'", u"'1.5'", u"'2020-01-02 03:04:05.123456'", u"0.1", u"0x00FF"};
const Values kNulls{u"NULL", u"NULL", u"NULL", u"NULL", u"NULL", u"NULL"};
const Values kLow{u"-2147483648", u"'it''s \"q\" \U0001F600'", u"'-123456789012345678901.0123456789'",
                  u"'0001-01-01 00:00:00.000000'", u"1.7976931348623157E308", u"0x00"};
const Values kHigh{u"2147483647", u"''", u"'0'", u"'9999-12-31 23:59:59.999999'", u"-2.2250738585072014E-308",
                   u"NULL"};
const Values kFive{u"5", u"'x'", u"NULL", u"NULL", u"3.14", u"0x0102"};
const Values kLobA{u"6", u"'lob'", u"'1'", u"NULL", u"NULL", u"0x01"};
const Values kLobB{u"6", u"'lob'", u"'1'", u"NULL", u"NULL", u"0x02"};
const Values kNew{u"7", u"'new'", u"'2.5'", u"'2026-12-18 01:02:03.000001'", u"-0.5", u"0x7F"};

// The source table and what the tests do to it, in the SQL of the source's kind.
class KeylessSource {
 public:
  explicit KeylessSource(const Side& side) : side_(side), db2_(side.kind == dbDB2) {
    side_.Sql(db2_ ? kDB2Table : kMSSQLTable);
  }
  std::u16string Table() const { return db2_ ? u"LOOSE" : u"Loose"; }
  void Insert(const Values& v, int copies = 1) {
    std::u16string text = v.t, number = v.d;
    if (!db2_ && text != u"NULL") text = u"N" + text;  // national text on MS SQL Server
    // MS SQL Server's stand-in reads a negative number literal through a double: it gets text.
    if (db2_ && number.size() > 1 && number.front() == u'\'') number = number.substr(1, number.size() - 2);
    const std::u16string values =
        v.n + u", " + text + u", " + number + u", " + v.s + u", " + v.f + (db2_ ? u"" : u", " + v.b);
    for (int i = 0; i < copies; ++i) Sql(u"INSERT INTO " + Table() + u" VALUES (" + values + u")");
  }
  void Sql(const std::u16string& text) const { side_.Sql(text); }
  std::u16string Column(const char16_t* name) const { return db2_ ? std::u16string(name) : u"[" + std::u16string(name) + u"]"; }
  bool HasLargeObjects() const { return !db2_; }

 private:
  const Side& side_;
  bool db2_;
};

enum class Path { Sequential, TablePool, Chunks };
enum class Sync { All, InsertOnly, DeleteOnly };

struct Case {
  std::string name;
  DBTypes source, destination;
  Path path;
  Sync sync;
};
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

Options OptionsFor(Path path) {
  Options options;
  options.threads = path == Path::Sequential ? 1 : 4;
  options.chunk = path == Path::Chunks ? 1 : 0;
  options.chunkSize = 3;
  return options;
}

void Choose(CNRDatabaseInfo& target, Sync sync) {
  for (CNRTableInfo* table : target.m_Tables) {
    table->SetSyncInsert(sync != Sync::DeleteOnly);
    table->SetSyncUpdate(sync == Sync::All);
    table->SetSyncDrop(sync != Sync::InsertOnly);
  }
}

// a − b and a ∩ b of sorted row lists, duplicates counted.
Rows Minus(const Rows& a, const Rows& b) {
  Rows out;
  std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
  return out;
}
Rows Common(const Rows& a, const Rows& b) {
  Rows out;
  std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
  return out;
}
Rows Plus(Rows a, const Rows& b) {
  a.insert(a.end(), b.begin(), b.end());
  std::sort(a.begin(), a.end());
  return a;
}

class KeylessSync : public RowFixture, public testing::WithParamInterface<Case> {
 protected:
  // A run with the case's options, which must write nothing when `quiet`.
  void RunExpecting(const Side& source, const Side& destination, bool quiet, Sync sync) {
    WriteWatch watch(root_, "DSTDB");
    Record::Reset();
    ASSERT_EQ(Run(source, destination, OptionsFor(GetParam().path), nullptr,
                  [&](CNRDatabaseInfo& target) { Choose(target, sync); }),
              orSuccess)
        << Record::Dump();
    if (quiet) {
      ASSERT_GT(watch.Files(), 0u);
      EXPECT_FALSE(watch.Written()) << "a run without changes wrote to the destination\n" << Record::Dump();
    }
  }
};

TEST_P(KeylessSync, DestinationHoldsTheSourceRowsAsOftenAsTheSourceAndThenStaysUntouched) {
  const Case c = GetParam();
  Side sourceSide = MakeSide(c.source, u"SRCDB");
  Side destination = MakeSide(c.destination, u"DSTDB");
  KeylessSource source(sourceSide);
  source.Insert(kOne, 3);
  source.Insert(kNulls, 2);
  source.Insert(kLow);
  source.Insert(kHigh);
  source.Insert(kFive);
  source.Insert(kLobA);
  if (source.HasLargeObjects()) source.Insert(kLobB);

  // The first run fills the new table with every option, whatever the case limits later.
  RunExpecting(sourceSide, destination, false, Sync::All);
  const Rows first = ReadRows(sourceSide.params.get(), source.Table());
  ASSERT_EQ(ReadRows(destination.params.get(), source.Table()), first);
  RunExpecting(sourceSide, destination, true, c.sync);
  ASSERT_EQ(ReadRows(destination.params.get(), source.Table()), first);

  // One copy fewer of a triple, one more all-NULL row, a changed row, a row gone, a new row,
  // and one of the two rows that differ only in a large object gone.
  source.Sql(u"DELETE FROM " + source.Table() + u" WHERE " + source.Column(u"N") + u" = 1");
  source.Insert(kOne, 2);
  source.Insert(kNulls);
  source.Sql(u"UPDATE " + source.Table() + u" SET " + source.Column(u"T") + u" = 'changed' WHERE " +
             source.Column(u"N") + u" = 5");
  source.Sql(u"DELETE FROM " + source.Table() + u" WHERE " + source.Column(u"N") + u" = 2147483647");
  source.Insert(kNew);
  source.Sql(u"DELETE FROM " + source.Table() + u" WHERE " + source.Column(u"N") + u" = 6");
  source.Insert(kLobA);

  const Rows changed = ReadRows(sourceSide.params.get(), source.Table());
  const Rows before = ReadRows(destination.params.get(), source.Table());
  Rows expected = changed;
  if (c.sync == Sync::InsertOnly) expected = Plus(before, Minus(changed, before));
  if (c.sync == Sync::DeleteOnly) expected = Common(before, changed);

  RunExpecting(sourceSide, destination, false, c.sync);
  EXPECT_EQ(ReadRows(destination.params.get(), source.Table()), expected) << Record::Dump();
  RunExpecting(sourceSide, destination, true, c.sync);
  EXPECT_EQ(ReadRows(destination.params.get(), source.Table()), expected) << Record::Dump();
}

std::vector<Case> Cases() {
  std::vector<Case> cases;
  struct Way {
    const char* name;
    DBTypes source, destination;
  };
  const Way ways[] = {{"MSSQLToDB2", dbMSSQL, dbDB2}, {"DB2ToMSSQL", dbDB2, dbMSSQL}};
  const std::pair<const char*, Path> paths[] = {
      {"Sequential", Path::Sequential}, {"TablePool", Path::TablePool}, {"Chunks", Path::Chunks}};
  const std::pair<const char*, Sync> syncs[] = {
      {"AllOptions", Sync::All}, {"InsertOnly", Sync::InsertOnly}, {"DeleteOnly", Sync::DeleteOnly}};
  for (const Way& way : ways)
    for (const auto& [pathName, path] : paths)
      for (const auto& [syncName, sync] : syncs)
        cases.push_back({std::string(way.name) + "_" + pathName + "_" + syncName, way.source, way.destination, path,
                         sync});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Ways, KeylessSync, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace
