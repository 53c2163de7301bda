#pragma once
// Rows carried from one engine to another the way the copy engine carries them: a table made
// in the source, filled and read through the source engine, its description converted and
// created in the destination, every value written through the destination engine (one by one
// or in one bulk), then read back there. Values are compared as texts: "<null>" for a null,
// "0x" and hex digits for bytes, the UTF-8 of the text otherwise.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/factory/NRCoreClassFactory.h"
#include "engines/NRDatabaseConnection.h"
#include "engines/NRRecordset.h"
#include "engines/NRTable.h"
#include "engines/NRTableSet.h"
#include "model/NRDatabaseInfo.h"
#include "model/NRTableInfo.h"
#include "model/NRVariant.h"

namespace crossengine {

// The core started over a data root of its own, so a test never touches the user's data; the
// root goes when the test ends.
class CoreTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::filesystem::path root_;
};

using Row = std::vector<std::string>;  // one value text per column
using Rows = std::vector<Row>;
using Values = std::vector<std::vector<CNRVariant>>;  // rows of values as an engine hands them out

// The text a test compares a value by.
std::string Show(const CNRVariant* value);
// A value of the given class from its text ("<null>", "0x.." for binary classes).
CNRVariant Parse(const std::string& text, DataTypes type);

// One database of one engine, reached through the class factory.
class Side {
 public:
  Side(DBTypes kind, const std::filesystem::path& root, const std::u16string& database);
  ~Side();

  DBTypes Kind() const { return kind_; }
  CNRDatabaseConnection& Connection() { return *connection_; }
  // The description of a table as the engine reads it back (owned by the side).
  CNRTableInfo* Describe(const std::u16string& table);
  // The whole database description as the engine reads it (owned by the connection).
  CNRDatabaseInfo* Database();
  void Create(CNRTableInfo* table);
  // Rows given as texts, each parsed as its column's value class.
  void Write(const std::u16string& table, const Rows& rows, bool bulk);
  void WriteValues(const std::u16string& table, Values values, bool bulk);
  Values ReadValues(const std::u16string& table);
  Rows Read(const std::u16string& table);

 private:
  std::unique_ptr<CNRTable> Open(const std::u16string& table);

  DBTypes kind_;
  std::unique_ptr<CNRDatabaseConnectionInfo> params_;
  std::unique_ptr<CNRDatabaseConnection> connection_;
  std::unique_ptr<CNRTableSet> tables_;
};

}  // namespace crossengine
