#pragma once
// How both stand-in servers set SQLite up: once per process, and per attached file.

#include <sqlite3.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace nr::standin {

// Before the first connection: connections are each used by one thread at a time, and
// SQLite keeps no global memory statistics (their lock serialises every allocation of
// every thread). Safe to call any number of times.
void ConfigureSqlite();

// The flush setting of the write-ahead log. NORMAL by default: a crash of the program
// loses nothing committed, a power loss may lose the last commits but never leaves a
// file inconsistent. NR_STANDIN_SYNC=FULL flushes every commit to the disk.
const char* SynchronousSetting();

// Write-ahead logging, the flush setting and a page cache for one attached file.
void TuneAttachedFile(sqlite3* db, const std::string& alias);

// A process-wide count of the commits to one store (named by `key`, e.g. its folder),
// that every connection to it adds to through CountCommits. An open query that should
// show the current rows continues only while the count stays as it was.
std::shared_ptr<std::atomic<std::uint64_t>> CommitCounter(const std::string& key);
// Adds every commit of the connection to the counter, which must outlive the connection.
void CountCommits(sqlite3* db, std::atomic<std::uint64_t>* counter);

}  // namespace nr::standin
