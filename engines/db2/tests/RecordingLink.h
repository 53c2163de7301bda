/*
 * Lets tests run the data-access code without a server. A RecordingLinks object swaps in a link
 * factory whose links share one Script, so what several links and commands send ends up in the
 * same log, in order. Execute, OpenRows and a command's Execute meet in Link::Answer, which logs
 * the text, throws if the script says so, and otherwise wraps the scripted rows in a Rows. A test
 * fills in the script before the code under test runs and reads statements and bindings
 * afterwards.
 */
#pragma once
// A recording double of the data-access layer: keeps every statement sent and answers
// with results the test scripts by the start of the statement.

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engines/db2/NRDB2Link.h"

namespace test {

using Row = std::map<std::u16string, nrdb2::LinkValue>;

struct Script {
  std::vector<std::u16string> statements;                        // every text sent, in order
  // The first matching prefix wins, so a longer prefix must stand before a shorter one: "SELECT"
  // listed ahead of "SELECT A" hides it.
  std::vector<std::pair<std::u16string, std::vector<Row>>> answers;  // by statement prefix
  std::vector<std::u16string> tableNames;                        // the tables rowset
  std::vector<std::vector<nrdb2::LinkParameter>> bindings;       // every Bind of every command
  std::u16string failOn;                                         // statements with this prefix fail
  std::u16string filter;                                         // last tables-rowset filter

  // Returns a copy, so edits made through a rowset leave the script as it was. A statement with no
  // matching prefix gets no rows, not an error.
  std::vector<Row> Answer(const std::u16string& sql) {
    for (auto& [prefix, rows] : answers)
      if (sql.rfind(prefix, 0) == 0) return rows;
    return {};
  }
};

class Rows : public nrdb2::LinkRows {
 public:
  Rows(std::vector<Row> rows, std::vector<std::u16string> order) : rows_(std::move(rows)), order_(std::move(order)) {}
  bool IsOpen() override { return open_; }
  void Close() override { open_ = false; }
  bool IsEOF() override { return pos_ >= rows_.size(); }
  void MoveFirst() override { pos_ = 0; }
  void MoveNext() override { ++pos_; }
  void MovePrevious() override { --pos_; }
  // A negative n works through unsigned wrap-around: from position 3, Move(-2) gives 1.
  void Move(std::int32_t n) override { pos_ += static_cast<std::size_t>(n); }
  std::int32_t RecordCount() override { return static_cast<std::int32_t>(rows_.size()); }
  int FieldCount() override { return static_cast<int>(order_.size()); }
  // Turns the position into a column name and reads by name; a position outside order_ throws
  // std::out_of_range.
  nrdb2::LinkValue Value(int position) override { return Value(order_.at(static_cast<std::size_t>(position))); }
  nrdb2::LinkValue Value(const std::u16string& name) override {
    auto it = rows_.at(pos_).find(name);
    // A column the scripted row leaves out reads as null, whereas reading with no current row
    // throws from at().
    return it == rows_.at(pos_).end() ? nrdb2::LinkValue::Null() : it->second;
  }
  void SetFilter(const std::u16string&) override {}
  void SetValue(int position, const nrdb2::LinkValue& value) override { rows_.at(pos_)[order_.at(position)] = value; }
  void Update() override {}
  void CancelUpdate() override {}
  // The following row slides into pos_, so the caller stands on it without MoveNext. There must be
  // a current row.
  void DeleteCurrent() override { rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(pos_)); }

 private:
  std::vector<Row> rows_;
  std::vector<std::u16string> order_;
  std::size_t pos_ = 0;
  bool open_ = true;
};

class Link : public nrdb2::Link {
 public:
  explicit Link(std::shared_ptr<Script> script) : script_(std::move(script)) {}
  void Open(const std::u16string& connectionString, const std::u16string&, const std::u16string&) override {
    script_->statements.push_back(u"OPEN " + connectionString);
    open_ = true;
  }
  bool IsOpen() override { return open_; }
  void Close() override { open_ = false; }
  std::unique_ptr<nrdb2::LinkRows> Execute(const std::u16string& sql) override { return Answer(sql); }
  std::unique_ptr<nrdb2::LinkRows> OpenRows(const std::u16string& sql) override { return Answer(sql); }
  // Built from tableNames directly: the request is not logged and failOn does not apply to it.
  std::unique_ptr<nrdb2::LinkRows> OpenTablesSchema() override {
    std::vector<Row> rows;
    for (auto& name : script_->tableNames) rows.push_back({{u"TABLE_NAME", nrdb2::LinkValue::Text(name)}});
    return std::make_unique<Rows>(rows, std::vector<std::u16string>{u"TABLE_NAME"});
  }
  std::unique_ptr<nrdb2::LinkCommand> NewCommand() override;

  std::unique_ptr<nrdb2::LinkRows> Answer(const std::u16string& sql) {
    // Logged before the failure check, so a statement that fails is in the log too.
    script_->statements.push_back(sql);
    if (!script_->failOn.empty() && sql.rfind(script_->failOn, 0) == 0)
      throw nrdb2::LinkError{u"SQL0204N  The object is not defined.", static_cast<std::int32_t>(0x80040E37u)};
    auto rows = script_->Answer(sql);
    std::vector<std::u16string> order;
    // Column order comes from the first row's map, sorted by name and not as selected: with ID and
    // NAME scripted, position 0 is ID. An empty answer has no columns.
    if (!rows.empty())
      for (auto& [name, value] : rows[0]) order.push_back(name);
    return std::make_unique<Rows>(rows, order);
  }

 private:
  std::shared_ptr<Script> script_;
  bool open_ = false;
};

// Text reaches the log at Execute, not at Prepare, and the resulting rows are dropped. The link is
// held by plain pointer, so it must outlive the command.
class Command : public nrdb2::LinkCommand {
 public:
  Command(std::shared_ptr<Script> script, Link* link) : script_(std::move(script)), link_(link) {}
  void Prepare(const std::u16string& sql) override { sql_ = sql; }
  void Bind(const std::vector<nrdb2::LinkParameter>& parameters) override { script_->bindings.push_back(parameters); }
  void Execute() override { link_->Answer(sql_); }

 private:
  std::shared_ptr<Script> script_;
  Link* link_;
  std::u16string sql_;
};

inline std::unique_ptr<nrdb2::LinkCommand> Link::NewCommand() { return std::make_unique<Command>(script_, this); }

// Installs the double for the life of the object.
class RecordingLinks {
 public:
  RecordingLinks() : script(std::make_shared<Script>()) {
    // The factory captures the script and not this object, so links that outlive it still have a
    // script to write to.
    auto shared = script;
    previous_ = nrdb2::SetLinkFactory([shared] { return std::make_unique<Link>(shared); });
  }
  // Puts back the factory found at construction, so nested objects must end in reverse order.
  ~RecordingLinks() { nrdb2::SetLinkFactory(previous_); }
  std::shared_ptr<Script> script;

 private:
  nrdb2::LinkFactory previous_;
};

}  // namespace test
