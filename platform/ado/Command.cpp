/*
 * Runs a text command through the connection's provider and wraps the outcome in a recordset. The
 * caller fills Parameter objects and appends them to the command's Parameters; Execute then
 * prepares the statement if needed, points one ParameterValue at each parameter's value and runs
 * it. Changing the text or the connection drops the prepared statement at once, while a changed
 * parameter list is noticed through its version number at the next execution.
 */
#include "platform/ado/Command.h"

#include "platform/ado/AdoError.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Provider.h"
#include "platform/ado/Recordset.h"

namespace ado {

std::shared_ptr<Parameter> Parameter::Create() { return std::shared_ptr<Parameter>(new Parameter()); }

Parameter::~Parameter() = default;

void Parameter::PutValue(const Variant& value) {
  value_ = value;
  appending_ = false;
}

// Appending "ab" and then "cd" after PutValue gives "abcd": the first call discards the old value,
// the second finds appending_ set and extends it.
void Parameter::AppendChunk(const Variant& chunk) {
  if (!appending_) {
    // The new value starts empty but already of the chunk's kind, so that the steps below choose
    // between joining text and joining bytes.
    value_ = chunk.Type() == VT_BSTR ? Variant(std::u16string()) : Variant(std::vector<std::uint8_t>());
    appending_ = true;
  }
  if (chunk.Type() == VT_BSTR && value_.Type() == VT_BSTR) {
    value_ = Variant(value_.RawText() + chunk.RawText());
  } else {
    std::vector<std::uint8_t> bytes = value_.Type() == VT_BYTES ? value_.RawBytes() : std::vector<std::uint8_t>();
    std::vector<std::uint8_t> more = chunk.ToBytes();
    bytes.insert(bytes.end(), more.begin(), more.end());
    value_ = Variant(std::move(bytes));
  }
}

void Parameters::Append(std::shared_ptr<Parameter> parameter) {
  if (!parameter) throw Error(kErrInvalidArgument, u"Arguments are of the wrong type, are out of acceptable range, or are in conflict with one another.");
  items_.push_back(std::move(parameter));
  // The count alone would not show a deletion followed by an append, so each change of the list
  // raises the version.
  ++version_;
}

void Parameters::Delete(std::int32_t index) {
  if (index < 0 || index >= GetCount()) {
    throw Error(kErrItemNotFound, u"Item cannot be found in the collection corresponding to the requested name or ordinal.");
  }
  items_.erase(items_.begin() + index);
  ++version_;
}

std::shared_ptr<Parameter> Parameters::GetItem(std::int32_t index) const {
  if (index < 0 || index >= GetCount()) {
    throw Error(kErrItemNotFound, u"Item cannot be found in the collection corresponding to the requested name or ordinal.");
  }
  return items_[static_cast<std::size_t>(index)];
}

std::shared_ptr<Command> Command::Create() { return std::shared_ptr<Command>(new Command()); }

Command::Command() = default;
Command::~Command() = default;

void Command::PutActiveConnection(std::shared_ptr<Connection> connection) {
  connection_ = std::move(connection);
  prepared_.reset();
}

void Command::PutCommandText(std::u16string text) {
  text_ = std::move(text);
  prepared_.reset();
}

// The parameter is only built here; it takes part in an execution once the caller appends it to
// the collection.
std::shared_ptr<Parameter> Command::CreateParameter(std::u16string name, std::int32_t type, std::int32_t direction, std::int32_t size,
                                                    const Variant& value) {
  auto p = Parameter::Create();
  p->PutName(std::move(name));
  p->PutType(type);
  p->PutDirection(direction);
  p->PutSize(size);
  if (!value.IsEmpty()) p->PutValue(value);
  return p;
}

std::shared_ptr<Recordset> Command::Execute(Variant* recordsAffected, const Variant*, std::int32_t options) {
  if (!connection_) {
    throw Error(kErrInvalidArgument, u"The connection cannot be used to perform this operation. It is either closed or invalid in this context.");
  }
  // Rebinding values leaves the version alone, so repeated executions skip the prepare step.
  if (!prepared_ || preparedVersion_ != parameters_.Version()) {
    prepared_ = connection_->Provider().Prepare(text_);
    preparedVersion_ = parameters_.Version();
  }
  const auto& items = parameters_.Items();
  values_.resize(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    const Parameter& p = *items[i];
    provider::ParameterValue& value = values_[i];
    value.type = p.GetType();
    value.size = p.GetSize();
    value.precision = p.GetPrecision();
    value.scale = p.GetNumericScale();
    // Only the address is stored, so the parameter and its value must stay in place until the
    // provider's Execute returns.
    value.value = &p.GetValue();
    items[i]->ResetChunks();
  }
  provider::Outcome outcome;
  try {
    outcome = prepared_->Execute(values_);
  } catch (...) {
    // A statement that failed is not reused; the next execution prepares it afresh.
    prepared_.reset();
    throw;
  }
  if (recordsAffected) *recordsAffected = Variant(static_cast<std::int32_t>(outcome.rowsAffected));
  // adOptionUnspecified is -1 with every bit set and would pass the bit test, so it is ruled out
  // first.
  if (options != adOptionUnspecified && (options & adExecuteNoRecords)) return nullptr;
  auto rs = Recordset::Create();
  rs->PutCursorLocation(connection_->GetCursorLocation());
  // Without rows nothing is attached, and the caller gets the recordset as Create made it, with
  // only the cursor location set.
  if (outcome.rows) rs->Attach(std::move(outcome.rows), connection_);
  return rs;
}

}  // namespace ado
