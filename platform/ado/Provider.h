#pragma once
// What the ADO objects need from a data provider: open by connection string, prepare
// and run text commands with typed parameters, hand out fully fetched rows, and send
// the change or deletion of one fetched row back to the data store.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ado/AdoEnums.h"
#include "platform/ado/Variant.h"

namespace ado::provider {

struct ColumnInfo {
  std::u16string name;
  DataTypeEnum type = adVarWChar;
  std::int32_t definedSize = 0;
  std::uint8_t precision = 0;
  std::uint8_t scale = 0;
};

// A result whose rows arrive as they are asked for, numbered in fetch order from 0.
// The rows a reader has moved past may be let go of, so that a large result is read
// in bounded memory; a small one is kept whole.
class Rows {
 public:
  virtual ~Rows() = default;
  virtual std::size_t ColumnCount() const = 0;
  virtual const ColumnInfo& Column(std::size_t column) const = 0;
  // Fetches up to the row; false when the result ends before it.
  virtual bool Has(std::size_t row) = 0;
  // Fetches every row and gives their number.
  virtual std::size_t FetchAll() = 0;
  // The first row still held; the rows before it were let go of.
  virtual std::size_t FirstHeld() const = 0;
  // The rows before this one are no longer needed.
  virtual void Release(std::size_t row) = 0;
  // A held row's value.
  virtual Variant Get(std::size_t row, std::size_t column) const = 0;
  // The same value, written into a variant the caller keeps (reusing its allocation).
  virtual void Read(std::size_t row, std::size_t column, Variant& out) const { out = Get(row, column); }
  // The same value seen where the row holds it, when it is a plain one (see VariantView);
  // false, leaving `out` undefined, for any other (Read gives those).
  virtual bool View(std::size_t, std::size_t, VariantView&) const { return false; }
  // Writes the changed values of one held row to the data store, then keeps them.
  virtual void UpdateRow(std::size_t row, const std::vector<std::pair<std::size_t, Variant>>& changes) = 0;
  virtual void DeleteRow(std::size_t row) = 0;
};

struct ParameterValue {
  DataTypeEnum type = adEmpty;
  std::int32_t size = 0;
  std::uint8_t precision = 0;
  std::uint8_t scale = 0;
  // The parameter's value where its command keeps it, for the length of the execution.
  const Variant* value = nullptr;
};

struct Outcome {
  std::unique_ptr<Rows> rows;  // null for a statement without rows
  std::int64_t rowsAffected = -1;
};

class Statement {
 public:
  virtual ~Statement() = default;
  virtual std::size_t ParameterCount() const = 0;
  virtual Outcome Execute(const std::vector<ParameterValue>& parameters) = 0;
};

class Connection {
 public:
  virtual ~Connection() = default;
  virtual std::unique_ptr<Statement> Prepare(const std::u16string& text) = 0;
  virtual std::unique_ptr<Rows> TablesRowset() = 0;
};

// Chooses the provider by the connection string's "Provider=" and opens a connection;
// an unknown provider fails with "Provider cannot be found.".
std::unique_ptr<Connection> Open(const std::u16string& connectionString, const std::u16string& user,
                                 const std::u16string& password);

// The connection string's key=value pairs, in written order.
using Properties = std::vector<std::pair<std::u16string, std::u16string>>;
using ProviderOpen = std::unique_ptr<Connection> (*)(const Properties& properties, const std::u16string& user);

// Makes a provider known by the start of the names it answers to ("IBMDADB2" for
// "IBMDADB2.1"). A provider's library calls it as the library is loaded; Open loads the
// library of an installed provider (see Provider.cpp) the first time its name is asked for.
void RegisterProvider(std::u16string namePrefix, ProviderOpen open);

}  // namespace ado::provider
