#pragma once
// Whether a run wrote anything to a database of the stand-in servers: the data version of every
// SQLite file of the database moves whenever another connection commits a change to it, so
// equal versions before and after a run mean the run wrote nothing there.

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace rowtest {

class WriteWatch {
 public:
  // Every file of the database named `database` under the data root (the DB2 server keeps a
  // folder of that name, the MS SQL Server stand-ins a file and a folder).
  WriteWatch(const std::filesystem::path& root, const std::string& database) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
      if (!entry.is_regular_file() || entry.path().extension() != ".sqlite") continue;
      if (entry.path().string().find(database) == std::string::npos) continue;
      sqlite3* db = nullptr;
      if (sqlite3_open_v2(entry.path().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
        files_.emplace_back(db, &sqlite3_close);
      else
        sqlite3_close(db);
    }
    before_ = Versions();
  }

  std::size_t Files() const { return files_.size(); }
  // True when some file of the database changed since the watch began.
  bool Written() { return Versions() != before_; }

 private:
  std::vector<std::int64_t> Versions() {
    std::vector<std::int64_t> versions;
    for (auto& db : files_) {
      sqlite3_stmt* statement = nullptr;
      std::int64_t version = -1;
      if (sqlite3_prepare_v2(db.get(), "PRAGMA data_version", -1, &statement, nullptr) == SQLITE_OK &&
          sqlite3_step(statement) == SQLITE_ROW)
        version = sqlite3_column_int64(statement, 0);
      sqlite3_finalize(statement);
      versions.push_back(version);
    }
    return versions;
  }

  std::vector<std::unique_ptr<sqlite3, int (*)(sqlite3*)>> files_;
  std::vector<std::int64_t> before_;
};

}  // namespace rowtest
