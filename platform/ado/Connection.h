#pragma once
// ADO Connection. Engine code written against ADO's smart pointers maps one to one:
//   _ConnectionPtr conn;  conn.CreateInstance(...)   ->  auto conn = ado::Connection::Create();
//   conn->CursorLocation = adUseClient               ->  conn->PutCursorLocation(ado::adUseClient);
//   conn->Open(cs, user, pwd, adConnectUnspecified)  ->  conn->Open(cs, user, pwd, -1);
//   conn->Execute(sql, &affected, 0)                 ->  conn->Execute(sql, &affected, 0);
//   conn->OpenSchema(adSchemaTables)                 ->  conn->OpenSchema(ado::adSchemaTables);
//   conn->State, conn->Close()                       ->  conn->GetState(), conn->Close();
// Every failure throws ado::Error (description and HRESULT).

#include <memory>
#include <string>

#include "platform/ado/AdoEnums.h"
#include "platform/ado/Variant.h"

namespace ado {

namespace provider {
class Connection;
}
class Recordset;

class Connection : public std::enable_shared_from_this<Connection> {
 public:
  static std::shared_ptr<Connection> Create();
  virtual ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  std::int32_t GetCursorLocation() const { return cursorLocation_; }
  void PutCursorLocation(std::int32_t location) { cursorLocation_ = location; }
  std::int32_t GetState() const { return provider_ ? adStateOpen : adStateClosed; }

  // Opens by connection string; the provider comes from its "Provider=" key.
  void Open(const std::u16string& connectionString, const std::u16string& user, const std::u16string& password,
            std::int32_t options = adConnectUnspecified);
  // Runs a text command. Statements without rows return a closed recordset; the
  // number of rows they changed goes to recordsAffected when given.
  std::shared_ptr<Recordset> Execute(const std::u16string& text, Variant* recordsAffected = nullptr, std::int32_t options = adCmdText);
  // The OLE DB tables rowset (adSchemaTables): TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, TABLE_TYPE, ...
  std::shared_ptr<Recordset> OpenSchema(std::int32_t schema);
  void Close();

  // The open provider connection; throws when the connection is closed.
  provider::Connection& Provider();

 private:
  Connection() = default;
  std::int32_t cursorLocation_ = adUseServer;
  std::unique_ptr<provider::Connection> provider_;
};

}  // namespace ado
