/*
 * Holds one provider connection and turns its results into recordsets. Open creates the provider
 * connection, Execute and OpenSchema reach it through Provider(), and Close destroys it; the
 * pointer itself is the open or closed state. After Close, the same object can be opened again.
 */
#include "platform/ado/Connection.h"

#include "platform/ado/AdoError.h"
#include "platform/ado/Provider.h"
#include "platform/ado/Recordset.h"

namespace ado {

std::shared_ptr<Connection> Connection::Create() { return std::shared_ptr<Connection>(new Connection()); }

Connection::~Connection() = default;

void Connection::Open(const std::u16string& connectionString, const std::u16string& user, const std::u16string& password, std::int32_t) {
  if (provider_) throw Error(kErrObjectOpen, u"Operation is not allowed when the object is open.");
  // If the provider's open throws, provider_ stays null and the connection still counts as closed.
  provider_ = provider::Open(connectionString, user, password);
}

provider::Connection& Connection::Provider() {
  if (!provider_) ThrowObjectClosed();
  return *provider_;
}

std::shared_ptr<Recordset> Connection::Execute(const std::u16string& text, Variant* recordsAffected, std::int32_t) {
  auto statement = Provider().Prepare(text);
  // The statement is destroyed on return while its rows may live on in the recordset, so a
  // provider's rows must not depend on it.
  provider::Outcome outcome = statement->Execute({});
  if (recordsAffected) *recordsAffected = Variant(static_cast<std::int32_t>(outcome.rowsAffected));
  auto rs = Recordset::Create();
  rs->PutCursorLocation(cursorLocation_);
  // shared_from_this needs an object owned by a shared_ptr, which the private constructor and
  // Create ensure.
  if (outcome.rows) rs->Attach(std::move(outcome.rows), shared_from_this());
  return rs;
}

std::shared_ptr<Recordset> Connection::OpenSchema(std::int32_t schema) {
  if (schema != adSchemaTables) {
    throw Error(kErrInvalidArgument, u"Object or provider is not capable of performing requested operation.");
  }
  auto rs = Recordset::Create();
  rs->PutCursorLocation(adUseClient);
  rs->Attach(Provider().TablesRowset(), shared_from_this());
  return rs;
}

void Connection::Close() {
  if (!provider_) ThrowObjectClosed();
  provider_.reset();
}

}  // namespace ado
