#include "core/copy/NRCoreBulkPipe.h"

#include <exception>
#include <functional>
#include <memory>
#include <system_error>

namespace {

// A kept value takes the next row's value in the allocation it has; no value is a null.
void Refill(CNRVariant& kept, const CNRVariant* value) {
  static const CNRVariant none;
  kept = value ? *value : none;
}

}  // namespace

CNRCoreBulkPipe::CNRCoreBulkPipe(CNRCoreCopy& copy, CNRRecordset* source, CNRRecordset* destination,
                                 const CNRCoreRowLayout& layout, int slot, int columns)
    : copy_(copy),
      source_(source),
      destination_(destination),
      layout_(layout),
      slot_(slot),
      columns_(columns),
      fields_(layout.FieldCount()) {
  try {
    keyColumns_ = NRCoreKeyColumns(source);
  } catch (CNRException&) {
    // Without the key's columns an error names no key, as when they cannot be read then.
  }
  // A key value that is one of the kept fields is read from there; the others are kept apart.
  for (const auto& [name, position] : keyColumns_) {
    int kept = kNoValue;
    for (int i = 0; i < fields_ && position >= 0; ++i)
      if (layout.sourcePositions[i] == position && layout.destinationPositions[i] >= 0) kept = i;
    keyField_.push_back(kept != kNoValue || position < 0 ? kept : kApart - extraKeys_++);
  }
  // A kept value is read once more only to name its row's key in an error.
  spent_.assign(static_cast<std::size_t>(fields_), 1);
  for (int field : keyField_)
    if (field >= 0) spent_[static_cast<std::size_t>(field)] = 0;
  filling_ = FreeBatch();
  try {
    thread_ = std::thread([this] { Run(); });
  } catch (const std::system_error&) {
    // No thread to spare: each batch is sent as the copy hands it over.
  }
}

CNRCoreBulkPipe::~CNRCoreBulkPipe() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    quit_ = true;  // what was handed over is still sent
  }
  sendable_.notify_one();
  if (thread_.joinable()) thread_.join();
}

bool CNRCoreBulkPipe::Keep() {
  Batch& batch = *filling_;
  const auto row = static_cast<std::size_t>(batch.rows);
  const auto base = row * static_cast<std::size_t>(fields_);
  if (batch.values.size() < base + fields_) batch.values.resize(base + fields_);
  try {
    // Read as the copy reads for its own inserts: every field, each value copied at once (an
    // engine may keep one value for all its fields).
    for (int i = 0; i < fields_; ++i) {
      CNRVariant* value = layout_.sourcePositions[i] >= 0 ? source_->GetFieldValue(layout_.sourcePositions[i]) : nullptr;
      if (layout_.destinationPositions[i] < 0) continue;
      Refill(batch.values[base + static_cast<std::size_t>(i)], value);
      if (value) batch.bytes += value->GetLength();
    }
  } catch (CNRException& e) {
    std::u16string text = NRCoreRowError(e.GetErrString(), [&] { return NRCoreKeyText(source_); });
    {
      std::unique_lock<std::mutex> guard(lock_);
      Drain(guard);  // the batches before go first, with their errors
    }
    copy_.WriteError(std::move(text));
    batch.rows = 0;  // not counted yet
    batch.bytes = 0;
    return false;
  }
  if (extraKeys_) {
    const auto keyBase = row * static_cast<std::size_t>(extraKeys_);
    if (batch.keys.size() < keyBase + extraKeys_) batch.keys.resize(keyBase + extraKeys_);
    if (batch.keysRead.size() <= row) batch.keysRead.resize(row + 1);
    char read = 1;
    try {
      for (std::size_t k = 0; k < keyColumns_.size(); ++k) {
        if (keyField_[k] > kApart) continue;
        CNRVariant* value = source_->GetFieldValue(keyColumns_[k].second);
        Refill(batch.keys[keyBase + static_cast<std::size_t>(kApart - keyField_[k])], value);
      }
    } catch (CNRException&) {
      read = 0;  // an error of the row then names no key
    }
    batch.keysRead[row] = read;
  }
  ++batch.rows;
  return true;
}

void CNRCoreBulkPipe::Send() {
  if (filling_->rows == 0) return;
  std::unique_lock<std::mutex> guard(lock_);
  if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
  // Counted once per batch: a shared counter touched for every row costs the reading more
  // than the row's values do.
  copy_.AddCountInsertedDst(filling_->rows);
  if (!thread_.joinable()) {
    guard.unlock();
    const bool whole = Give(*filling_, true);
    guard.lock();
    failed_ |= !whole;
    return;
  }
  queue_.push_back(filling_);
  queuedBytes_ += filling_->bytes;
  filling_ = nullptr;
  if (Full()) {
    waitingForRoom_ = true;
    sendable_.notify_one();
    room_.wait(guard, [&] { return error_ || Roomy(); });
    waitingForRoom_ = false;
    if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
  } else if (WorthWaking()) {
    sendable_.notify_one();
  }
  filling_ = FreeBatch();
}

bool CNRCoreBulkPipe::Settle() {
  std::unique_lock<std::mutex> guard(lock_);
  Drain(guard);
  const bool whole = !failed_;
  failed_ = false;
  return whole;
}

bool CNRCoreBulkPipe::GiveRest() {
  const bool whole = Settle();
  copy_.AddCountInsertedDst(filling_->rows);
  return Give(*filling_, false) && whole;
}

void CNRCoreBulkPipe::DropRest() {
  Settle();
  filling_->rows = 0;  // not counted yet
  filling_->bytes = 0;
}

CNRCoreBulkPipe::Batch* CNRCoreBulkPipe::FreeBatch() {
  if (free_.empty()) return batches_.emplace_back(std::make_unique<Batch>()).get();
  Batch* batch = free_.back();
  free_.pop_back();
  return batch;
}

void CNRCoreBulkPipe::Run() {
  std::unique_lock<std::mutex> guard(lock_);
  while (true) {
    sendable_.wait(guard, [&] { return quit_ || (!queue_.empty() && WorthWaking()); });
    if (queue_.empty()) return;  // quit_, nothing left
    while (!queue_.empty()) {
      Batch* batch = queue_.front();
      const std::size_t bytes = batch->bytes;  // Give empties the batch
      guard.unlock();
      bool whole = false;
      std::exception_ptr error;
      try {
        whole = Give(*batch, true);
      } catch (...) {
        error = std::current_exception();  // for the copy's own thread, as if it had sent the batch
      }
      guard.lock();
      failed_ |= !whole;
      queue_.pop_front();
      queuedBytes_ -= bytes;
      batch->rows = 0;
      batch->bytes = 0;
      free_.push_back(batch);
      if (error) {
        // The copy fails: what was handed over after this batch is not sent.
        error_ = error;
        for (Batch* rest : queue_) rest->rows = 0, rest->bytes = 0, free_.push_back(rest);
        queue_.clear();
        queuedBytes_ = 0;
      }
      if ((waitingForRoom_ && Roomy()) || error_ || queue_.empty()) room_.notify_one();
    }
  }
}

void CNRCoreBulkPipe::Drain(std::unique_lock<std::mutex>& guard) {
  if (!queue_.empty()) {
    draining_ = true;
    sendable_.notify_one();
    room_.wait(guard, [&] { return queue_.empty(); });
    draining_ = false;
  }
  if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
}

bool CNRCoreBulkPipe::Give(Batch& batch, bool send) {
  const auto s = static_cast<std::size_t>(slot_);
  bool whole = true;
  int row = 0;
  // Made once for the batch, not for every row: it names the key of the row being given.
  const std::function<std::u16string()> keyText = [&] { return KeyText(batch, row); };
  for (; row < batch.rows; ++row) {
    // As the row copy buffers each row of a bulk: a fresh bulk row, and the send with the last.
    copy_.m_BulkRow[s] = copy_.TakeBulkRow(slot_, columns_);
    copy_.m_BulkFlush[s] = send && row == batch.rows - 1 ? 1 : 0;
    const auto buffered = static_cast<int>(copy_.m_BulkRows[s].size());
    CNRVariant* values = &batch.values[static_cast<std::size_t>(row) * static_cast<std::size_t>(fields_)];
    if (copy_.InsertKeptRow(destination_, values, keyText, layout_.destinationPositions.data(), fields_, slot_,
                            spent_.data()) != orSuccess) {
      copy_.AddCountInsertedDst(-(buffered + 1));  // the rows of the batch so far, and this one
      whole = false;
    }
  }
  batch.rows = 0;
  batch.bytes = 0;
  return whole;
}

std::u16string CNRCoreBulkPipe::KeyText(const Batch& batch, int row) const {
  const auto r = static_cast<std::size_t>(row);
  if (extraKeys_ && !batch.keysRead[r]) return {};
  std::vector<const CNRVariant*> values(keyColumns_.size(), nullptr);
  for (std::size_t k = 0; k < keyColumns_.size(); ++k) {
    const int at = keyField_[k];
    if (at >= 0) values[k] = &batch.values[r * static_cast<std::size_t>(fields_) + static_cast<std::size_t>(at)];
    else if (at <= kApart) values[k] = &batch.keys[r * static_cast<std::size_t>(extraKeys_) + static_cast<std::size_t>(kApart - at)];
  }
  return NRCoreKeyText(keyColumns_, values);
}
