#pragma once
// ADO Command with its Parameters collection and Parameter objects. A command keeps
// its statement prepared: executing it again with rebound values runs the prepared
// statement, until its text, connection or parameter list changes.
//   auto cmd = ado::Command::Create();
//   cmd->PutActiveConnection(conn);  cmd->PutCommandText(u"INSERT ... VALUES (?,?)");
//   auto p = ado::Parameter::Create();  p->PutDirection(adParamInput);  p->PutType(adInteger);
//   p->PutValue(Variant(42));  cmd->GetParameters()->Append(p);
//   cmd->Execute(nullptr, nullptr, adExecuteNoRecords);

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ado/AdoEnums.h"
#include "platform/ado/Variant.h"

namespace ado {

namespace provider {
class Statement;
struct ParameterValue;
}
class Connection;
class Recordset;

class Parameter {
 public:
  static std::shared_ptr<Parameter> Create();
  virtual ~Parameter();

  std::u16string GetName() const { return name_; }
  void PutName(std::u16string name) { name_ = std::move(name); }
  std::int32_t GetDirection() const { return direction_; }
  void PutDirection(std::int32_t direction) { direction_ = direction; }
  DataTypeEnum GetType() const { return type_; }
  void PutType(std::int32_t type) { type_ = static_cast<DataTypeEnum>(type); }
  std::int32_t GetSize() const { return size_; }
  void PutSize(std::int32_t size) { size_ = size; }
  std::uint8_t GetPrecision() const { return precision_; }
  void PutPrecision(std::uint8_t precision) { precision_ = precision; }
  std::uint8_t GetNumericScale() const { return scale_; }
  void PutNumericScale(std::uint8_t scale) { scale_ = scale; }
  const Variant& GetValue() const { return value_; }
  void PutValue(const Variant& value);
  // The value to refill in place, as PutValue would replace it: a text keeps its allocation.
  Variant& RefillValue() {
    appending_ = false;
    return value_;
  }
  // Long binary or text data: the first call after a value was set or the command ran
  // replaces the value, later calls append to it.
  void AppendChunk(const Variant& chunk);
  // After an execution the next AppendChunk starts a new value.
  void ResetChunks() { appending_ = false; }

 private:
  Parameter() = default;
  std::u16string name_;
  std::int32_t direction_ = adParamInput;
  DataTypeEnum type_ = adEmpty;
  std::int32_t size_ = 0;
  std::uint8_t precision_ = 0;
  std::uint8_t scale_ = 0;
  Variant value_;
  bool appending_ = false;
};

class Parameters {
 public:
  void Append(std::shared_ptr<Parameter> parameter);
  void Delete(std::int32_t index);
  std::int32_t GetCount() const { return static_cast<std::int32_t>(items_.size()); }
  std::shared_ptr<Parameter> GetItem(std::int32_t index) const;
  const std::vector<std::shared_ptr<Parameter>>& Items() const { return items_; }
  std::uint64_t Version() const { return version_; }

 private:
  std::vector<std::shared_ptr<Parameter>> items_;
  std::uint64_t version_ = 0;
};

class Command {
 public:
  static std::shared_ptr<Command> Create();
  virtual ~Command();
  Command(const Command&) = delete;
  Command& operator=(const Command&) = delete;

  std::shared_ptr<Connection> GetActiveConnection() const { return connection_; }
  void PutActiveConnection(std::shared_ptr<Connection> connection);
  std::u16string GetCommandText() const { return text_; }
  void PutCommandText(std::u16string text);
  std::int32_t GetCommandType() const { return commandType_; }
  void PutCommandType(std::int32_t type) { commandType_ = type; }
  Parameters* GetParameters() { return &parameters_; }
  std::shared_ptr<Parameter> CreateParameter(std::u16string name, std::int32_t type, std::int32_t direction, std::int32_t size,
                                             const Variant& value = Variant());

  // Runs the command with its parameters. With adExecuteNoRecords the result is null;
  // otherwise a recordset (closed for a statement without rows).
  std::shared_ptr<Recordset> Execute(Variant* recordsAffected = nullptr, const Variant* parameters = nullptr,
                                     std::int32_t options = adCmdText);

 private:
  Command();
  std::shared_ptr<Connection> connection_;
  std::u16string text_;
  std::int32_t commandType_ = adCmdText;
  Parameters parameters_;
  std::unique_ptr<provider::Statement> prepared_;
  std::uint64_t preparedVersion_ = 0;
  std::vector<provider::ParameterValue> values_;  // refilled by every execution, keeping the texts' allocations
};

}  // namespace ado
