#pragma once
// What the tests of synchronization through the change logs share: runs with triggers and
// the history store switched on, the change logs read back, and random changes of one table
// made in T-SQL with seeded generators, with every key column and value kind that can go wrong
// in a key fragment or a row write.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/copy/tests/RowTestSupport.h"

namespace historytest {

using rowtest::Rows;
using rowtest::Side;

inline const std::u16string kTable = u"Parts List";
// A composite key whose text column carries blanks, markup characters, quotes and the blank
// stand-in of older fragment readers; every other value kind in the columns after it.
inline const std::u16string kCreateTable =
    u"CREATE TABLE [Parts List] ([Part No] int NOT NULL, [Code] nvarchar(60) NOT NULL, [Name] nvarchar(200) NULL, "
    u"[Price] decimal(38,10) NULL, [Big] bigint NULL, [Flag] bit NULL, [Stamp] datetime2 NULL, "
    u"[Data] varbinary(64) NULL, [Ratio] float NULL, PRIMARY KEY ([Part No], [Code]))";

struct Key {
  std::int64_t number = 0;
  std::u16string code;
  bool operator<(const Key& other) const { return std::tie(number, code) < std::tie(other.number, other.code); }
  bool operator==(const Key& other) const = default;
};

inline std::u16string Quoted(const std::u16string& text) {
  std::u16string out = u"N'";
  for (char16_t c : text) {
    out += c;
    if (c == u'\'') out += u'\'';
  }
  return out + u"'";
}

inline std::u16string Where(const Key& key) {
  return u" WHERE [Part No] = " + nr::ToText(key.number) + u" AND [Code] = " + Quoted(key.code);
}

// Random values of every column, from a seeded generator; keys are never used twice.
class ChangeMaker {
 public:
  explicit ChangeMaker(unsigned seed) : random_(seed) {}

  Key FreshKey() {
    static const std::u16string kCodes[] = {u"a b", u"x&y", u"<k>", u"_5_5_5_", u"it's", u"\u00fc\u20ac z",
                                            u" lead", u"&amp;", u"1st"};
    static const std::int64_t kNumbers[] = {0, -1, 2147483647, -2147483647 - 1};
    Key key;
    key.number = Pick(4) == 0 ? kNumbers[Pick(4)] : Pick(2000000) - 1000000;
    key.code = kCodes[Pick(9)] + u"#" + nr::ToText(static_cast<std::int64_t>(++serial_));
    return key;
  }

  // One literal per value column, in column order.
  std::vector<std::u16string> Values() {
    static const std::u16string kNames[] = {u"plain", u"with  blanks ", u"a&b<c>d", u"_5_5_5_", u"quote's",
                                            u"\u65e5\u672c\u8a9e", u""};
    static const std::u16string kPrices[] = {u"0", u"-1.5", u"9999999999999999999999999999.9999999999",
                                             u"-9999999999999999999999999999.9999999999", u"0.0000000001"};
    static const std::u16string kBigs[] = {u"0", u"-9223372036854775808", u"9223372036854775807", u"42"};
    static const std::u16string kStamps[] = {u"'0001-01-01 00:00:00.0000000'", u"'9999-12-31 23:59:59.9999999'",
                                             u"'2024-02-29 12:34:56.1234567'"};
    static const std::u16string kData[] = {u"0x", u"0x00", u"0x00FF7F80", u"0xDEADBEEF00"};
    static const std::u16string kRatios[] = {u"0", u"-1.25", u"123456.5", u"1E+300", u"-2.5E-300"};
    auto nullable = [&](const std::u16string& value) { return Pick(6) == 0 ? std::u16string(u"NULL") : value; };
    return {nullable(Quoted(kNames[Pick(7)] + nr::ToText(static_cast<std::int64_t>(Pick(1000))))),
            nullable(kPrices[Pick(5)]),
            nullable(kBigs[Pick(4)]),
            nullable(nr::ToText(static_cast<std::int64_t>(Pick(2)))),
            nullable(kStamps[Pick(3)]),
            nullable(kData[Pick(4)]),
            nullable(kRatios[Pick(5)])};
  }

  std::u16string Insert(const Key& key) {
    std::u16string values;
    for (const auto& value : Values()) values += u", " + value;
    return u"INSERT INTO [Parts List] VALUES (" + nr::ToText(key.number) + u", " + Quoted(key.code) + values + u")";
  }
  std::u16string UpdateValues(const Key& key) { return UpdateName(key, Values()); }
  // An update whose first value is the given name.
  std::u16string UpdateName(const Key& key, std::vector<std::u16string> values, const std::u16string& name = u"") {
    static const char16_t* kColumns[] = {u"Name", u"Price", u"Big", u"Flag", u"Stamp", u"Data", u"Ratio"};
    if (!name.empty()) values[0] = Quoted(name);
    std::u16string set;
    for (std::size_t i = 0; i < values.size(); ++i)
      set += (i ? u", [" : u"[") + std::u16string(kColumns[i]) + u"] = " + values[i];
    return u"UPDATE [Parts List] SET " + set + Where(key);
  }
  std::u16string ChangeKey(const Key& from, const Key& to) {
    return u"UPDATE [Parts List] SET [Part No] = " + nr::ToText(to.number) + u", [Code] = " + Quoted(to.code) +
           Where(from);
  }
  std::u16string Delete(const Key& key) { return u"DELETE FROM [Parts List]" + Where(key); }

  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
  std::mt19937& Random() { return random_; }

 private:
  std::mt19937 random_;
  int serial_ = 0;
};

// The rows a table holds now, keys first, every value in one comparable text.
inline Rows TableRows(const Side& side) { return rowtest::ReadRows(side.params.get(), kTable); }

// The change log's records, as "table_name | pk_date_src | pk_date_dest | record_state".
inline std::vector<std::string> HistoryRecords(const Side& side) {
  nr::mssql::MsSession session(side.host, side.database);
  std::vector<std::string> records;
  auto result = session.Run(u"SELECT table_name, pk_date_src, pk_date_dest, record_state FROM history_store");
  for (const auto& row : result.rows)
    records.push_back(nr::ToUtf8(row[0].AsText() + u" | " + row[1].AsText() + u" | " + row[2].AsText() + u" | " +
                                 row[3].AsText()));
  std::sort(records.begin(), records.end());
  return records;
}

inline std::string ShowRecords(const std::vector<std::string>& records) {
  std::string all;
  for (const auto& record : records) all += "  " + record + "\n";
  return all;
}

class HistoryFixture : public rowtest::RowFixture {
 protected:
  // One run with triggers and the history store on, as a session of two servers with
  // triggers makes it; every table synchronizes inserts, updates and deletions.
  OperationResult RunHistory(const Side& source, const Side& destination, bool bidirectional = false,
                             CNRCoreCopy* engine = nullptr) {
    auto structure = ReadStructure(source.params.get());
    auto target = Target(structure.get(), destination.kind);
    EXPECT_NE(target, nullptr);
    if (!target) return orFailed;
    Configure(*target, rowtest::Options());
    target->SetWithTriggers(1);
    target->SetCleanHistoryAfterUse(1);
    target->SetBidirectionalSync(bidirectional ? 1 : 0);
    CNRCoreCopy local;
    CNRCoreCopy& copy = engine ? *engine : local;
    copy.SetThreadStartPause(std::chrono::milliseconds(0));
    rowtest::Record::Reset();
    return copy.OperationStart(source.params.get(), destination.params.get(), target.get(), structure.get(),
                               &rowtest::Record::Progress, &rowtest::Record::Error, &rowtest::Record::Operation,
                               &rowtest::Record::Log);
  }

  static void Sql(const Side& side, const std::u16string& text) { side.Sql(text); }
};

}  // namespace historytest
