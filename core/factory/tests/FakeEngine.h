/*
 * Answers database questions from a script held in a FakeServer, and records there what was asked.
 * FakeSource builds the functions through which the service opens connections and lists names;
 * they and each FakeConnection keep a reference to the same server, which must outlive them. A
 * test sets `onOpen`, `names` or `failListAfterFirst`, asks the service, then reads what the
 * server recorded. The server has no lock, so a test may change it only while no question is
 * running.
 */
#pragma once
// A connection maker without a database: connections that answer from a script, so the
// structure service's questions can be driven through every outcome.

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "core/factory/NRCoreInfoSource.h"
#include "engines/NRDatabaseConnection.h"
#include "model/NRDatabaseConnectionInfo.h"
#include "model/NRDatabaseInfo.h"

namespace factorytest {

class FakeDatabaseInfo : public CNRDatabaseInfo {
 public:
  // Counts living objects across the whole program, so tests compare it with an earlier value. It
  // is atomic because questions run on worker threads, while the objects may be freed on another.
  static inline std::atomic<int> alive{0};
  FakeDatabaseInfo() { ++alive; }
  FakeDatabaseInfo(const FakeDatabaseInfo& other, int onlySelected) : CNRDatabaseInfo(other, onlySelected) { ++alive; }
  ~FakeDatabaseInfo() override { --alive; }
  // Keeps the derived type when the copy is made through the base class, so copies are counted too
  // and their destruction balances the count.
  CNRObjectInfo* Clone(int onlySelected) override { return new FakeDatabaseInfo(*this, onlySelected); }
};

class FakeConnectionInfo : public CNRDatabaseConnectionInfo {
 public:
  explicit FakeConnectionInfo(DBTypes kind) : kind_(kind) {}
  DBTypes GetDBType() override { return kind_; }
  int IsFileWriter() override { return 0; }
  std::u16string GetDatabaseNameShort() override { return m_strDatabaseName; }
  std::u16string GetDatabaseConnectionInfo() override { return {}; }
  CNRDatabaseConnectionInfo* Clone() override { return new FakeConnectionInfo(*this); }

 private:
  DBTypes kind_;
};

// What the fake server holds and what its connections saw.
struct FakeServer {
  // The databases that exist: searched by ExistDB, extended by NewDB, and empty unless a test
  // fills it.
  std::vector<std::u16string> databases;
  std::vector<std::u16string> openedWith;  // database name of every connection opened
  std::vector<std::u16string> created;
  // Runs before a connection is made or names are listed. It may also block, which holds a
  // question open; an empty function is skipped.
  std::function<void()> onOpen;            // may throw
  FakeDatabaseInfo structure;              // what GetDatabaseInfo reads
  // -1 means that no structure has been read yet, as callers pass 0 or 1.
  int lastOnlyTables = -1;
  std::list<std::u16string> names;         // what the list questions find
  bool failListAfterFirst = false;
};

class FakeConnection : public CNRDatabaseConnection {
 public:
  explicit FakeConnection(FakeServer& server) : server_(server) {}
  std::u16string GetSpecialSymbols() override { return {}; }
  void SelectDB(std::u16string) override {}
  void NewDB(std::u16string name) override {
    // `created` is the record of calls, `databases` the state that later ExistDB calls see.
    server_.created.push_back(name);
    server_.databases.push_back(name);
  }
  void DeleteDB(std::u16string, int) override {}
  int ExistDB(std::u16string name) override {
    for (const auto& d : server_.databases)
      if (d == name) return 1;
    return 0;
  }
  CNRDatabaseInfo* GetDatabaseInfo(int, int onlyTables) override {
    server_.lastOnlyTables = onlyTables;
    // Hands out the server's own object, which is a plain member, so the caller must not delete
    // it.
    return &server_.structure;
  }
  CNRDatabaseConnectionInfo* GetDatabaseConnectionInfo() override { return nullptr; }
  std::u16string GetConnectionString() override { return {}; }

 private:
  FakeServer& server_;
};

// A source whose kind 18 and 8 connections reach the fake server; other kinds get none.
inline nrcore::InfoSource FakeSource(FakeServer& server) {
  nrcore::InfoSource source;
  source.open = [&server](CNRDatabaseConnectionInfo* params) -> std::unique_ptr<CNRDatabaseConnection> {
    // The kind is checked before `onOpen`, so an unsupported kind gives null without running the
    // script.
    if (params->GetDBType() != dbDB2 && params->GetDBType() != dbMSSQL) return nullptr;
    // If this throws, `openedWith` gets no entry, so it lists only connections that were really
    // opened.
    if (server.onOpen) server.onOpen();
    server.openedWith.push_back(params->GetDatabaseName());
    return std::make_unique<FakeConnection>(server);
  };
  auto list = [&server](CNRDatabaseConnectionInfo* params, std::list<std::u16string>& names) {
    // Returns without touching `names` and without an error, unlike `open`, whose null the service
    // reports as a failure.
    if (params->GetDBType() != dbDB2 && params->GetDBType() != dbMSSQL) return;
    if (server.onOpen) server.onOpen();
    for (const auto& name : server.names) {
      names.push_back(name);
      // Thrown after the first name was added: with names A and B the caller's list holds just A.
      if (server.failListAfterFirst) throw std::runtime_error("connection lost");
    }
  };
  source.listDatabases = list;
  source.listSchemas = list;
  return source;
}

}  // namespace factorytest
