#include "standins/common/SqliteSetup.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

namespace nr::standin {

void ConfigureSqlite() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Both fail harmlessly when something in the process initialised SQLite already.
    sqlite3_config(SQLITE_CONFIG_MULTITHREAD);
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, -2000);
    sqlite3_initialize();
  });
}

const char* SynchronousSetting() {
  static const char* setting = [] {
    const char* given = std::getenv("NR_STANDIN_SYNC");
    return given && (std::strcmp(given, "FULL") == 0 || std::strcmp(given, "full") == 0) ? "FULL" : "NORMAL";
  }();
  return setting;
}

void TuneAttachedFile(sqlite3* db, const std::string& alias) {
  std::string quoted = "\"";
  for (char c : alias) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  quoted += "\"";
  // A file another connection holds open keeps its journal mode; that is already WAL
  // when this server made it, so a refusal here changes nothing.
  sqlite3_exec(db, ("PRAGMA " + quoted + ".journal_mode = WAL").c_str(), nullptr, nullptr, nullptr);
  sqlite3_exec(db, ("PRAGMA " + quoted + ".synchronous = " + SynchronousSetting()).c_str(), nullptr, nullptr, nullptr);
  sqlite3_exec(db, ("PRAGMA " + quoted + ".cache_size = -2000").c_str(), nullptr, nullptr, nullptr);
}

std::shared_ptr<std::atomic<std::uint64_t>> CommitCounter(const std::string& key) {
  static std::mutex lock;
  static std::map<std::string, std::weak_ptr<std::atomic<std::uint64_t>>> counters;
  std::lock_guard<std::mutex> guard(lock);
  auto& slot = counters[key];
  auto counter = slot.lock();
  if (!counter) {
    // A fresh start differs from every count a forgotten counter for this key had shown.
    static std::atomic<std::uint64_t> epoch{0};
    counter = std::make_shared<std::atomic<std::uint64_t>>(++epoch << 40);
    slot = counter;
  }
  return counter;
}

void CountCommits(sqlite3* db, std::atomic<std::uint64_t>* counter) {
  sqlite3_commit_hook(
      db,
      [](void* count) {
        ++*static_cast<std::atomic<std::uint64_t>*>(count);
        return 0;
      },
      counter);
}

}  // namespace nr::standin
