// nr-mssql-admin: looks after the embedded MS SQL Server stand-in's server folders.
//   nr-mssql-admin create <host> <database>
//   nr-mssql-admin drop <host> <database>
//   nr-mssql-admin list <host>
//   nr-mssql-admin sql <host> <database|-> <T-SQL text | @file>
//   nr-mssql-admin script <host> <database|-> <file>   (batches split on GO lines, as a client sends them)
//   nr-mssql-admin demo <host> <database>
#include <iostream>
#include <optional>

#include "platform/files/PrivateFolder.h"
#include "platform/text/Text.h"
#include "standins/common/ScriptFile.h"
#include "standins/mssql/store/MsBatch.h"
#include "standins/mssql/store/MsDemo.h"
#include "standins/mssql/store/MsSession.h"

using nr::mssql::MsSession;

namespace {
// Runs a script batch by batch, as a client sends it, and goes on after a failing batch as
// the server's own tools do; each failure is reported with its batch and line.
int RunScript(MsSession& s, std::u16string_view script) {
  auto batches = nr::mssql::SplitBatches(script);
  int failed = 0;
  for (std::size_t i = 0; i < batches.size(); ++i) {
    try {
      s.Run(batches[i].text);
    } catch (const nr::mssql::MsStoreError& e) {
      ++failed;
      auto report = [&](const nr::mssql::MsStoreError& error) {
        std::cerr << "Msg " << error.Number() << ", batch " << i + 1 << " (line " << batches[i].firstLine
                  << "): " << nr::ToUtf8(error.Message()) << "\n";
      };
      // The statements that failed while the batch went on, then what ended it, if not the first of them.
      const auto& ended = s.StatementErrors();
      for (const auto& error : ended) report(error);
      if (ended.empty() || ended.front().Number() != e.Number() || ended.front().Message() != e.Message()) report(e);
    }
  }
  std::cout << batches.size() - static_cast<std::size_t>(failed) << " of " << batches.size() << " batches ran";
  std::cout << (failed ? ", " + std::to_string(failed) + " failed.\n" : ".\n");
  return failed ? 1 : 0;
}

int Usage() {
  std::cerr << "usage: nr-mssql-admin create|drop|demo <host> <database>\n"
               "       nr-mssql-admin list <host>\n"
               "       nr-mssql-admin sql <host> <database|-> <T-SQL|@file>\n"
               "       nr-mssql-admin script <host> <database|-> <file>\n";
  return 2;
}

void Print(const nr::mssql::MsResult& r) {
  if (r.columns.empty()) return;
  for (std::size_t i = 0; i < r.columns.size(); ++i) std::cout << (i ? "\t" : "") << nr::ToUtf8(r.columns[i]);
  std::cout << "\n";
  for (const auto& row : r.rows) {
    for (std::size_t i = 0; i < row.size(); ++i) {
      std::cout << (i ? "\t" : "");
      if (row[i].IsNull()) std::cout << "NULL";
      else if (row[i].kind == nr::mssql::MsValue::Kind::Blob) std::cout << "<" << row[i].blob.size() << " bytes>";
      else std::cout << nr::ToUtf8(row[i].AsText());
    }
    std::cout << "\n";
  }
}
}  // namespace

int main(int argc, char** argv) {
  nr::KeepNewFilesPrivate();  // databases and their logs are the user's alone
  if (argc < 3) return Usage();
  std::string command = argv[1];
  auto host = nr::FromUtf8(argv[2]);
  try {
    if (command == "list") {
      MsSession s(host, u"");
      for (const auto& name : s.Databases()) std::cout << nr::ToUtf8(name) << "\n";
      return 0;
    }
    if (argc < 4) return Usage();
    auto database = nr::FromUtf8(argv[3]);
    if (command == "create" || command == "drop") {
      MsSession s(host, u"");
      if (command == "create") s.CreateDatabase(database); else s.DropDatabase(database);
      return 0;
    }
    if (command == "demo") {
      MsSession s(host, u"");
      if (!s.ExistDatabase(database)) s.CreateDatabase(database);
      s.UseDatabase(database);
      nr::mssql::CreateDemoSchema(s);
      return 0;
    }
    if (command == "script" && argc >= 5) {
      auto text = nr::standin::ReadScriptFile(argv[4]);
      if (!text) return 1;
      MsSession s(host, database == u"-" ? u"" : database);
      return RunScript(s, nr::FromUtf8(*text));
    }
    if (command == "sql" && argc >= 5) {
      std::string text = argv[4];
      if (!text.empty() && text[0] == '@') {
        auto file = nr::standin::ReadScriptFile(text.substr(1));
        if (!file) return 1;
        text = *file;
      }
      MsSession s(host, database == u"-" ? u"" : database);
      Print(s.Run(nr::FromUtf8(text)));
      return 0;
    }
  } catch (const std::exception& e) {
    std::cerr << "error: " << e.what() << "\n";
    return 1;
  }
  return Usage();
}
