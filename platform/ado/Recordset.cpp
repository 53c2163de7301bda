/*
 * Serves a provider's result as a movable cursor with buffered edits to one row at a time. A
 * position is translated to a storage row, directly without a filter and through visible_ with
 * one, and the row found is cached in currentRow_. Values written through a field wait in
 * pending_, which reads consult before the provider. Update sends them, and moves and filter
 * changes send them first, while the position still names the edited row. Reads, moves and edits
 * need rows supplied by Open or Attach and raise an error without them.
 */
#include "platform/ado/Recordset.h"

#include "platform/ado/AdoError.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Provider.h"
#include "platform/text/Text.h"

namespace ado {

// ---------------------------------------------------------------------------------
// Field, Fields

std::u16string Field::GetName() const { return owner_.rows_->Column(column_).name; }
DataTypeEnum Field::GetType() const { return owner_.rows_->Column(column_).type; }
std::int32_t Field::GetDefinedSize() const { return owner_.rows_->Column(column_).definedSize; }
std::uint8_t Field::GetPrecision() const { return owner_.rows_->Column(column_).precision; }
std::uint8_t Field::GetNumericScale() const { return owner_.rows_->Column(column_).scale; }

// The row is resolved before pending_ is consulted, so a read past the end or on a deleted row
// fails; after that an unsent edit wins over the stored value.
Variant Field::GetValue() const {
  owner_.CheckOpen();
  std::size_t row = owner_.CurrentRow();
  auto pending = owner_.pending_.find(column_);
  if (pending != owner_.pending_.end()) return pending->second;
  return owner_.rows_->Get(row, column_);
}

void Field::ReadValue(Variant& out) const {
  owner_.CheckOpen();
  std::size_t row = owner_.CurrentRow();
  if (!owner_.pending_.empty()) {
    auto pending = owner_.pending_.find(column_);
    if (pending != owner_.pending_.end()) {
      out = pending->second;
      return;
    }
  }
  owner_.rows_->Read(row, column_, out);
}

bool Field::ViewValue(VariantView& out) const { return owner_.ViewValue(static_cast<std::int32_t>(column_), out); }

void Field::PutValue(const Variant& value) {
  owner_.CheckOpen();
  // Called only for its exception: an edit needs a current row to belong to. Writing the same
  // column again replaces the earlier value.
  owner_.CurrentRow();
  owner_.pending_[column_] = value;
}

bool Recordset::ViewValue(std::int32_t index, VariantView& out) const {
  CheckOpen();
  if (index < 0 || index >= fields_.GetCount()) {
    throw Error(kErrItemNotFound, u"Item cannot be found in the collection corresponding to the requested name or ordinal.");
  }
  const std::size_t column = static_cast<std::size_t>(index);
  const std::size_t row = CurrentRow();
  // The provider still holds the old value of an edited column, so no view of it may be given out.
  if (!pending_.empty() && pending_.count(column)) return false;
  return rows_->View(row, column, out);
}

Field* Fields::GetItem(std::int32_t index) {
  if (index < 0 || index >= GetCount()) {
    throw Error(kErrItemNotFound, u"Item cannot be found in the collection corresponding to the requested name or ordinal.");
  }
  return fields_[static_cast<std::size_t>(index)].get();
}

// With duplicate column names the leftmost wins. The pointer belongs to the collection and dies
// with Close or the next Attach.
Field* Fields::GetItem(std::u16string_view name) {
  for (auto& f : fields_) {
    if (nr::EqualsNoCase(f->GetName(), name)) return f.get();
  }
  throw Error(kErrItemNotFound, u"Item cannot be found in the collection corresponding to the requested name or ordinal.");
}

// ---------------------------------------------------------------------------------
// Recordset

std::shared_ptr<Recordset> Recordset::Create() { return std::shared_ptr<Recordset>(new Recordset()); }

// Both are defined here because the header only forward declares provider::Rows, and unique_ptr
// needs the full type to delete it.
Recordset::Recordset() = default;
Recordset::~Recordset() = default;

void Recordset::CheckOpen() const {
  if (!rows_) ThrowObjectClosed();
}

void Recordset::Open(const std::u16string& source, const std::shared_ptr<Connection>& connection, std::int32_t, std::int32_t, std::int32_t) {
  if (rows_) throw Error(kErrObjectOpen, u"Operation is not allowed when the object is open.");
  if (!connection) throw Error(kErrInvalidArgument, u"The connection cannot be used to perform this operation. It is either closed or invalid in this context.");
  auto statement = connection->Provider().Prepare(source);
  provider::Outcome outcome = statement->Execute({});
  if (!outcome.rows) return;  // a statement without rows leaves the recordset closed
  Attach(std::move(outcome.rows), connection);
}

// Replaces everything tied to the previous result. The filter is reset before Rebuild, which would
// otherwise fetch every row to apply the old criteria to the new columns.
void Recordset::Attach(std::unique_ptr<provider::Rows> rows, std::shared_ptr<Connection> connection) {
  rows_ = std::move(rows);
  connection_ = std::move(connection);
  fields_.fields_.clear();
  for (std::size_t i = 0; i < rows_->ColumnCount(); ++i) fields_.fields_.push_back(std::unique_ptr<Field>(new Field(*this, i)));
  deleted_.clear();
  filter_.reset();
  filterText_.clear();
  pending_.clear();
  currentRow_.reset();
  Rebuild();
}

// Edits not yet sent are dropped, not committed. The filter and its text stay until the next
// Attach.
void Recordset::Close() {
  CheckOpen();
  rows_.reset();
  currentRow_.reset();
  connection_.reset();
  fields_.fields_.clear();
  visible_.clear();
  deleted_.clear();
  pending_.clear();
}

std::size_t Recordset::ColumnIndex(std::u16string_view name) const {
  for (std::size_t i = 0; i < rows_->ColumnCount(); ++i) {
    if (nr::EqualsNoCase(rows_->Column(i).name, name)) return i;
  }
  throw Error(kErrItemNotFound, u"Item cannot be found in the collection corresponding to the requested name or ordinal.");
}

// With a filter the rows in view are listed (every row is fetched for that); without
// one a position is the row's own number and rows arrive as the position reaches them.
void Recordset::Rebuild() {
  currentRow_.reset();
  visible_.clear();
  deletedVisible_ = 0;
  if (filter_) {
    const std::size_t count = rows_->FetchAll();
    for (std::size_t row = rows_->FirstHeld(); row < count; ++row) {
      if (deleted_.count(row)) continue;
      // Criteria see the provider's values, not pending_, which is why PutFilter commits first.
      auto lookup = [&](const std::u16string& name) { return rows_->Get(row, ColumnIndex(name)); };
      if (!filter_->Matches(lookup)) continue;
      visible_.push_back(row);
    }
  }
  position_ = 0;
  Skip(1);
}

bool Recordset::Exists(std::ptrdiff_t position) const {
  if (position < 0) return false;
  if (filter_) return position < static_cast<std::ptrdiff_t>(visible_.size());
  return rows_->Has(static_cast<std::size_t>(position));
}

// Needs a position for which Exists is true, as visible_ is indexed unchecked. With visible_
// holding 2, 5, 9, position 1 is storage row 5.
std::size_t Recordset::StorageRow(std::ptrdiff_t position) const {
  return filter_ ? visible_[static_cast<std::size_t>(position)] : static_cast<std::size_t>(position);
}

std::size_t Recordset::FindCurrentRow() const {
  // Delete leaves the position on the deleted row, which counts as no current record until a move.
  if (!Exists(position_) || deleted_.count(StorageRow(position_))) ThrowNoCurrentRecord();
  std::size_t row = StorageRow(position_);
  // Rebuild returns to the first position without checking that its row is still held, so the
  // check is needed here too.
  if (row < rows_->FirstHeld()) throw Error(kErrCannotRestart, u"Rowset position cannot be restarted.");
  currentRow_ = row;
  return row;
}

bool Recordset::GetEndOfFile() const {
  CheckOpen();
  return position_ >= 0 && !Exists(position_);
}

bool Recordset::GetBOF() const {
  CheckOpen();
  // On an empty result position 0 does not exist, so this and GetEndOfFile are both true.
  return position_ < 0 || !Exists(0);
}

void Recordset::CommitPending() {
  if (!pending_.empty()) Update();
}

// Stops at the first row that is not deleted or just off either end. The cached row is dropped
// even when no step is made, and callers that changed position_ rely on that.
void Recordset::Skip(int direction) {
  currentRow_.reset();
  while (Exists(position_) && deleted_.count(StorageRow(position_))) position_ += direction;
}

// A move back to rows a large result has let go of fails as on a forward-only rowset.
void Recordset::CheckReachable() const {
  if (Exists(position_) && StorageRow(position_) < rows_->FirstHeld()) {
    throw Error(kErrCannotRestart, u"Rowset position cannot be restarted.");
  }
}

void Recordset::LetGoBehind() {
  // At position 5 this passes 4. Under a filter position_ counts entries of visible_, not storage
  // rows, so nothing is released.
  if (!filter_ && position_ > 1) rows_->Release(static_cast<std::size_t>(position_ - 1));
}

void Recordset::MoveFirst() {
  CheckOpen();
  CommitPending();
  position_ = 0;
  Skip(1);
  CheckReachable();
}

void Recordset::MoveLast() {
  CheckOpen();
  CommitPending();
  std::size_t count = filter_ ? visible_.size() : rows_->FetchAll();
  position_ = static_cast<std::ptrdiff_t>(count) - 1;
  Skip(-1);
  CheckReachable();
}

void Recordset::MoveNext() {
  CheckOpen();
  if (GetEndOfFile()) ThrowNoCurrentRecord();
  // Must come before the position changes, since Update writes to the current row. If it throws,
  // position and edits stay as they were.
  CommitPending();
  ++position_;
  Skip(1);
  LetGoBehind();
}

void Recordset::MovePrevious() {
  CheckOpen();
  if (position_ < 0) ThrowNoCurrentRecord();
  CommitPending();
  --position_;
  Skip(-1);
  CheckReachable();
}

void Recordset::Move(std::int32_t rows) {
  CheckOpen();
  CommitPending();
  int direction = rows < 0 ? -1 : 1;
  // Deleted rows are not counted: with row 3 deleted, Move(2) from row 2 goes through 4 to 5.
  for (std::int32_t i = 0; i != rows; i += direction) {
    position_ += direction;
    Skip(direction);
    if (!Exists(position_)) break;
  }
  // A backward move that starts before the first row would reach -2; the clamp lets a single
  // MoveNext get back to position 0.
  if (position_ < 0) position_ = -1;
  CheckReachable();
  if (direction > 0) LetGoBehind();
}

std::int32_t Recordset::GetRecordCount() const {
  if (!rows_) return -1;
  // Deleted rows keep their entry in visible_ so that positions do not shift; deletedVisible_
  // corrects the count.
  if (filter_) return static_cast<std::int32_t>(visible_.size() - deletedVisible_);
  return static_cast<std::int32_t>(rows_->FetchAll() - deleted_.size());
}

void Recordset::PutFilter(const std::u16string& criteria) {
  CheckOpen();
  CommitPending();
  if (nr::Trim(criteria).empty()) {
    filter_.reset();
  } else {
    // Parse throws before the assignment, so bad criteria leave the old filter, its text and the
    // position in place.
    filter_ = RecordFilter::Parse(criteria);
  }
  filterText_ = criteria;
  Rebuild();
}

void Recordset::PutFilter(std::int32_t none) {
  if (none != adFilterNone) throw Error(kErrInvalidArgument, u"Arguments are of the wrong type, are out of acceptable range, or are in conflict with one another.");
  PutFilter(std::u16string());
}

Fields* Recordset::GetFields() {
  CheckOpen();
  return &fields_;
}

void Recordset::Update() {
  CheckOpen();
  std::size_t row = CurrentRow();
  if (pending_.empty()) return;
  std::vector<std::pair<std::size_t, Variant>> changes(pending_.begin(), pending_.end());
  rows_->UpdateRow(row, changes);
  // Reached only when UpdateRow has returned; after a failure the edits remain for another Update
  // or a CancelUpdate.
  pending_.clear();
}

void Recordset::CancelUpdate() {
  CheckOpen();
  pending_.clear();
}

void Recordset::Delete(std::int32_t affect) {
  CheckOpen();
  if (affect != adAffectCurrent) throw Error(kErrInvalidArgument, u"Arguments are of the wrong type, are out of acceptable range, or are in conflict with one another.");
  std::size_t row = CurrentRow();
  // Otherwise the next move would try to send these edits to a row that is gone.
  pending_.clear();
  rows_->DeleteRow(row);
  deleted_.insert(row);
  currentRow_.reset();
  ++deletedVisible_;
}

}  // namespace ado
