// nr-db2-admin: creates, drops and lists the embedded DB2 server's databases and runs
// SQL against them.
//
//   nr-db2-admin [--root DIR] create DB
//   nr-db2-admin [--root DIR] drop DB
//   nr-db2-admin [--root DIR] list
//   nr-db2-admin [--root DIR] sql DB SCHEMA "statement"
//   nr-db2-admin [--root DIR] script DB SCHEMA FILE   (statements end with ";" at a line end)
//
// A script goes on after a statement that fails, as DB2's command line processor does; each
// failure is reported with its statement and line, and the exit code is then 4, the command
// line processor's code for an SQL error.

#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/PrivateFolder.h"
#include "platform/settings/DataRoot.h"
#include "platform/text/Text.h"
#include "standins/common/ScriptFile.h"
#include "standins/db2/Db2Error.h"
#include "standins/db2/ScriptStatements.h"
#include "standins/db2/Server.h"

namespace {

std::string Show(const db2::Value& v) {
  switch (v.kind()) {
    case db2::Value::Kind::Null: return "NULL";
    case db2::Value::Kind::Integer: return std::to_string(v.AsInteger());
    case db2::Value::Kind::Double: return nr::ToUtf8(nr::ToText(v.AsDouble()));
    case db2::Value::Kind::Text: return nr::ToUtf8(v.AsText());
    case db2::Value::Kind::Decimal: return nr::ToUtf8(v.AsDecimal());
    case db2::Value::Kind::Blob: {
      std::string hex = "x'";
      static const char* digits = "0123456789ABCDEF";
      for (auto b : v.AsBlob()) {
        hex.push_back(digits[b >> 4]);
        hex.push_back(digits[b & 15]);
      }
      return hex + "'";
    }
  }
  return "";
}

void Run(db2::Session& session, std::u16string_view sql) {
  db2::Result r = session.Execute(sql);
  if (!r.hasRows) {
    std::cout << "DB20000I  The SQL command completed successfully." << (r.rowsAffected >= 0 ? " Rows: " + std::to_string(r.rowsAffected) : "") << "\n";
    return;
  }
  for (std::size_t c = 0; c < r.rows.columns.size(); ++c) std::cout << (c ? "\t" : "") << nr::ToUtf8(r.rows.columns[c].name);
  std::cout << "\n";
  for (std::size_t row = 0; row < r.rows.RowCount(); ++row) {
    for (std::size_t c = 0; c < r.rows.columns.size(); ++c) std::cout << (c ? "\t" : "") << Show(r.rows.At(row, c));
    std::cout << "\n";
  }
  std::cout << "  " << r.rows.RowCount() << " record(s) selected.\n";
}

// Runs every statement of the script; 4 when any failed, else 0.
int RunScript(db2::Session& session, std::u16string_view script) {
  const std::vector<db2::ScriptStatement> statements = db2::SplitScript(script);
  std::size_t failed = 0;
  for (std::size_t i = 0; i < statements.size(); ++i) {
    try {
      Run(session, statements[i].text);
    } catch (const db2::Db2Error& e) {
      ++failed;
      std::cout.flush();  // the failure shows after what ran before it
      std::cerr << "statement " << i + 1 << " (line " << statements[i].line << "): " << nr::ToUtf8(e.Message()) << "\n";
    }
  }
  std::cout << statements.size() - failed << " of " << statements.size() << " statements ran";
  std::cout << (failed ? ", " + std::to_string(failed) + " failed.\n" : ".\n");
  return failed ? 4 : 0;
}

int Usage() {
  std::cerr << "usage: nr-db2-admin [--root DIR] create DB | drop DB | list | sql DB SCHEMA STATEMENT | script DB SCHEMA FILE\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  nr::KeepNewFilesPrivate();  // databases and their logs are the user's alone
  std::vector<std::string> args(argv + 1, argv + argc);
  std::filesystem::path root;
  if (args.size() >= 2 && args[0] == "--root") {
    root = args[1];
    args.erase(args.begin(), args.begin() + 2);
  } else {
    root = nr::StandinDataRoot();
  }
  if (args.empty()) return Usage();
  try {
    const std::string& command = args[0];
    if (command == "create" && args.size() == 2) {
      db2::CreateDatabase(root, nr::FromUtf8(args[1]));
    } else if (command == "drop" && args.size() == 2) {
      db2::DropDatabase(root, nr::FromUtf8(args[1]));
    } else if (command == "list" && args.size() == 1) {
      for (const auto& name : db2::ListDatabases(root)) std::cout << nr::ToUtf8(name) << "\n";
      return 0;
    } else if ((command == "sql" || command == "script") && args.size() == 4) {
      auto session = db2::Connect(root, nr::FromUtf8(args[1]), nr::ToUpper(nr::FromUtf8(args[2])));
      if (command == "sql") {
        Run(*session, nr::FromUtf8(args[3]));
      } else {
        auto text = nr::standin::ReadScriptFile(args[3]);
        if (!text) return 8;
        return RunScript(*session, nr::FromUtf8(*text));
      }
      return 0;
    } else {
      return Usage();
    }
    std::cout << "DB20000I  The command completed successfully.\n";
    return 0;
  } catch (const db2::Db2Error& e) {
    std::cerr << nr::ToUtf8(e.Message()) << "\n";
    return 4;
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 8;
  }
}
