#pragma once
// What the store's tests share: a session in an empty database "D" of a private data root,
// the error a script gets in the server's words, and the admin tool run as a user runs it.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/text/Text.h"
#include "standins/mssql/store/MsSession.h"
#include "standins/mssql/tests/TestServer.h"

namespace nr::mssql::test {

class DatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    s.CreateDatabase(u"D");
    s.UseDatabase(u"D");
  }
  // "number: message" of the error a script gets; empty when it ran.
  std::string ErrorOf(std::u16string_view script) {
    try {
      s.Run(script);
    } catch (const MsStoreError& e) {
      return std::to_string(e.Number()) + ": " + nr::ToUtf8(e.Message());
    }
    return {};
  }
  // A query's rows, one line each: the values' texts joined by "|", "NULL" for a null.
  std::vector<std::string> Rows(std::u16string_view query) {
    std::vector<std::string> rows;
    for (const auto& row : s.Run(query).rows) {
      std::string line;
      for (std::size_t i = 0; i < row.size(); ++i) line += (i ? "|" : "") + (row[i].IsNull() ? "NULL" : nr::ToUtf8(row[i].AsText()));
      rows.push_back(line);
    }
    return rows;
  }

  TempDataRoot root;
  MsSession s{u"host", u""};
};

// Runs the admin tool with the arguments; its output, and its exit status in `status`.
inline std::string RunAdmin(const std::string& arguments, int& status) {
  const std::string command = std::string("'") + NR_MSSQL_ADMIN + "' " + arguments + " 2>&1";
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    status = -1;
    return output;
  }
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
  status = pclose(pipe);
  return output;
}

}  // namespace nr::mssql::test
