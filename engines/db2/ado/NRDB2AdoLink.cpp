// The production link: the engine's data-access port over the ADO layer.
#include <memory>
#include <utility>

#include "engines/db2/NRDB2Link.h"
#include "engines/db2/ado/NRDB2AdoValues.h"
#include "platform/ado/Command.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

namespace nrdb2 {

namespace {

// Shows an ADO recordset as link rows. Calls that move, read or change rows go through AdoCall, so
// an ADO error reaches the engine as a LinkError. Values can be read in three ways: as a new
// value, refilled into one the caller keeps, or as a borrowed view.
class AdoRows : public LinkRows {
 public:
  explicit AdoRows(std::shared_ptr<ado::Recordset> rows) : rows_(std::move(rows)) {}
  ~AdoRows() override = default;

  // A missing recordset counts as closed. The moving and reading methods use rows_ without this
  // check, so ask IsOpen first when the statement may have given no rows.
  bool IsOpen() override { return rows_ && rows_->GetState() != ado::adStateClosed; }
  void Close() override {
    AdoCall([&] {
      if (IsOpen()) rows_->Close();
    });
  }
  bool IsEOF() override { return AdoCall([&] { return rows_->GetEndOfFile(); }); }
  void MoveFirst() override { AdoCall([&] { rows_->MoveFirst(); }); }
  void MoveNext() override { AdoCall([&] { rows_->MoveNext(); }); }
  void MovePrevious() override { AdoCall([&] { rows_->MovePrevious(); }); }
  void Move(std::int32_t rows) override { AdoCall([&] { rows_->Move(rows); }); }
  std::int32_t RecordCount() override { return AdoCall([&] { return rows_->GetRecordCount(); }); }
  int FieldCount() override { return AdoCall([&] { return rows_->GetFields()->GetCount(); }); }
  LinkValue Value(int position) override {
    return AdoCall([&] { return FromVariant(rows_->GetFields()->GetItem(position)->GetValue()); });
  }
  void ReadValue(int position, LinkValue& out) override {
    AdoCall([&] {
      // TakeVariant swaps texts between read_ and `out`, so over a run of text fields the two
      // buffers alternate and are seldom allocated anew.
      rows_->GetFields()->GetItem(position)->ReadValue(read_);
      nrdb2::TakeVariant(read_, out);
    });
  }
  bool ViewValue(int position, LinkView& out) override {
    return AdoCall([&] {
      ado::VariantView view;
      // False has two causes: the recordset cannot show the field in place, or the field has a
      // kind that ViewVariant refuses, such as a date or bytes. Either way the caller falls back
      // on ReadValue.
      return rows_->ViewValue(position, view) && nrdb2::ViewVariant(view, out);
    });
  }
  LinkValue Value(const std::u16string& name) override {
    return AdoCall([&] { return FromVariant(rows_->GetFields()->GetItem(std::u16string_view(name))->GetValue()); });
  }
  void SetFilter(const std::u16string& filter) override { AdoCall([&] { rows_->PutFilter(filter); }); }
  void SetValue(int position, const LinkValue& value) override {
    AdoCall([&] { rows_->GetFields()->GetItem(position)->PutValue(ToVariant(value)); });
  }
  void Update() override { AdoCall([&] { rows_->Update(); }); }
  void CancelUpdate() override { AdoCall([&] { rows_->CancelUpdate(); }); }
  void DeleteCurrent() override { AdoCall([&] { rows_->Delete(ado::adAffectCurrent); }); }

 private:
  std::shared_ptr<ado::Recordset> rows_;
  ado::Variant read_;  // the last value read, kept for its allocation
};

// Rebinding keeps the parameter objects while their number stays, so the command
// stays prepared across executions.
class AdoCommand : public LinkCommand {
 public:
  explicit AdoCommand(std::shared_ptr<ado::Connection> connection) {
    AdoCall([&] {
      command_ = ado::Command::Create();
      command_->PutActiveConnection(std::move(connection));
    });
  }
  ~AdoCommand() override = default;

  void Prepare(const std::u16string& sql) override { AdoCall([&] { command_->PutCommandText(sql); }); }

  void Bind(const std::vector<LinkParameter>& parameters) override {
    AdoCall([&] {
      ado::Parameters& list = *command_->GetParameters();
      // Parameters are rebuilt only when their number changes, for example from 3 to 5; otherwise
      // the loop below overwrites the type, size, precision, scale and value of the existing ones.
      if (list.GetCount() != static_cast<std::int32_t>(parameters.size())) {
        while (list.GetCount() > 0) list.Delete(list.GetCount() - 1);
        for (std::size_t i = 0; i < parameters.size(); ++i) list.Append(ado::Parameter::Create());
      }
      const auto& items = list.Items();
      for (std::size_t i = 0; i < parameters.size(); ++i) {
        const LinkParameter& given = parameters[i];
        // Borrowed from the list, which is not changed again before the loop ends.
        ado::Parameter* parameter = items[i].get();
        parameter->PutDirection(ado::adParamInput);
        parameter->PutType(given.type);
        parameter->PutSize(given.size);
        parameter->PutPrecision(given.precision);
        parameter->PutNumericScale(given.scale);
        if (given.chunk) {
          // A reused parameter may still hold the chunks of the previous row; without the reset
          // this row's bytes would be appended to them.
          parameter->ResetChunks();
          parameter->AppendChunk(ToVariant(given.value));
        } else {
          // Written into the variant the parameter already holds, so a text can reuse its buffer
          // from the row before.
          WriteVariant(given.value, parameter->RefillValue());
        }
      }
    });
  }

  // The values come from the last Bind, so no parameters are passed here; the option tells ADO not
  // to build a recordset.
  void Execute() override { AdoCall([&] { command_->Execute(nullptr, nullptr, ado::adExecuteNoRecords); }); }

 private:
  std::shared_ptr<ado::Command> command_;
};

// Owns the ADO connection and shares it with the recordsets and commands it makes. Open must come
// before any statement.
class AdoLink : public Link {
 public:
  AdoLink() : connection_(ado::Connection::Create()) {}
  ~AdoLink() override {
    // Close can throw a LinkError, and an exception that leaves a destructor ends the program.
    try {
      Close();
    } catch (...) {
    }
  }

  void Open(const std::u16string& connectionString, const std::u16string& user, const std::u16string& password) override {
    AdoCall([&] {
      // Set before Open so that results made through this connection use the client cursor, which
      // fetches all rows and so knows their count. LinkRows promises fully fetched results.
      connection_->PutCursorLocation(ado::adUseClient);
      connection_->Open(connectionString, user, password, ado::adConnectUnspecified);
    });
  }
  bool IsOpen() override { return connection_->GetState() != ado::adStateClosed; }
  void Close() override {
    AdoCall([&] {
      if (IsOpen()) connection_->Close();
    });
  }
  std::unique_ptr<LinkRows> Execute(const std::u16string& sql) override {
    return AdoCall([&] {
      // Receives the number of affected rows, which the link does not pass on.
      ado::Variant affected;
      return std::make_unique<AdoRows>(connection_->Execute(sql, &affected, 0));
    });
  }
  std::unique_ptr<LinkRows> OpenRows(const std::u16string& sql) override {
    return AdoCall([&] {
      auto rows = ado::Recordset::Create();
      // This recordset is created on its own rather than by the connection's Execute, so it is
      // given the client cursor explicitly.
      rows->PutCursorLocation(ado::adUseClient);
      // The lock type matters: ADO opens a recordset read-only by default, and SetValue, Update
      // and DeleteCurrent need one that can be changed.
      rows->Open(sql, connection_, ado::adOpenKeyset, ado::adLockOptimistic, ado::adCmdText);
      return std::make_unique<AdoRows>(std::move(rows));
    });
  }
  std::unique_ptr<LinkRows> OpenTablesSchema() override {
    return AdoCall([&] { return std::make_unique<AdoRows>(connection_->OpenSchema(ado::adSchemaTables)); });
  }
  std::unique_ptr<LinkCommand> NewCommand() override { return std::make_unique<AdoCommand>(connection_); }

 private:
  std::shared_ptr<ado::Connection> connection_;
};

}  // namespace

// Creating the connection object can fail as well, so it is wrapped too and its error leaves as a
// LinkError.
std::unique_ptr<Link> MakeAdoLink() { return AdoCall([] { return std::make_unique<AdoLink>(); }); }

}  // namespace nrdb2
