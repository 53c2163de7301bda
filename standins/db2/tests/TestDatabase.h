#pragma once
// A database of the embedded server in a temporary folder of its own, removed at the end.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "platform/text/Text.h"
#include "standins/db2/Db2Error.h"
#include "standins/db2/Server.h"

namespace db2::testing {

class TestDatabase : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    root_ = std::filesystem::temp_directory_path() / ("nr-db2-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(root_);
    CreateDatabase(root_, u"TESTDB");
    session_ = Connect(root_, u"TESTDB", u"S");
  }
  void TearDown() override {
    session_.reset();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

  Result Run(std::u16string_view sql) { return session_->Execute(sql); }
  // The SQL code of the DB2 error the statement raises, or 0.
  int ErrorOf(std::u16string_view sql) {
    try {
      session_->Execute(sql);
    } catch (const Db2Error& e) {
      return e.SqlCode();
    }
    return 0;
  }
  static std::string Text(const Value& v) {
    switch (v.kind()) {
      case Value::Kind::Null: return "<null>";
      case Value::Kind::Integer: return std::to_string(v.AsInteger());
      case Value::Kind::Double: return nr::ToUtf8(nr::ToText(v.AsDouble()));
      case Value::Kind::Text: return nr::ToUtf8(v.AsText());
      case Value::Kind::Decimal: return nr::ToUtf8(v.AsDecimal());
      case Value::Kind::Blob: return "<blob " + std::to_string(v.AsBlob().size()) + ">";
    }
    return "";
  }
  // All rows of a query, columns joined by "|", rows by "\n".
  std::string Rows(std::u16string_view sql) {
    Result r = Run(sql);
    std::string out;
    for (std::size_t row = 0; row < r.rows.RowCount(); ++row) {
      if (row) out += "\n";
      for (std::size_t c = 0; c < r.rows.columns.size(); ++c) out += (c ? "|" : "") + Text(r.rows.At(row, c));
    }
    return out;
  }

  std::filesystem::path root_;
  std::unique_ptr<Session> session_;
};

}  // namespace db2::testing
