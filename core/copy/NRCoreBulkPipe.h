#pragma once
// The bulk batches of one row copy, sent by a thread of their own: the copy reads the rows
// of the next batch from the source while the destination writes the batch before.
//
// Each row is kept as a copy of its values until its batch goes. The destination is given
// the rows with the same calls, in the same order and batches, as when the copy sends them
// itself; an error has the same text, and rows that never arrive are taken off the count.
// The batches are sent one after the other, so they and their script entries keep their order;
// whatever waits for the sending (a stop, an error of the source, the end) waits for all of them.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/copy/NRCoreCopy.h"
#include "core/copy/NRCoreRowLayout.h"

class CNRCoreBulkPipe {
 public:
  // `columns`: the destination recordset's field count, the length of a bulk row.
  CNRCoreBulkPipe(CNRCoreCopy& copy, CNRRecordset* source, CNRRecordset* destination, const CNRCoreRowLayout& layout,
                  int slot, int columns);
  // Waits for the batch in flight.
  ~CNRCoreBulkPipe();
  CNRCoreBulkPipe(const CNRCoreBulkPipe&) = delete;
  CNRCoreBulkPipe& operator=(const CNRCoreBulkPipe&) = delete;

  // Keeps the source's current row for the batch being filled and counts it. False when a
  // value could not be read: reported with the row's key, and the rows kept for the batch
  // before it are dropped (and taken off the count), as a failed bulk row drops its batch.
  bool Keep();
  // Hands the batch being filled to the sending thread.
  void Send();
  // Waits until every batch handed over was sent; false when one failed since the last call.
  bool Settle();
  // After the last row: the rows kept since the last send go to the destination, buffered for
  // the copy's closing send. False when one of them failed.
  bool GiveRest();
  // The copy stops or failed: the rows kept since the last send are dropped and taken off the count.
  void DropRest();

 private:
  struct Batch {
    std::vector<CNRVariant> values;  // `fields_` per row, refilled batch after batch
    std::vector<CNRVariant> keys;    // key values that are not among the fields, per row
    std::vector<char> keysRead;      // per row: the key values could be read
    int rows = 0;
    std::size_t bytes = 0;  // of the values kept
  };
  // Batches read ahead of the sending: at most this many, and past this many bytes of values no
  // further batch is read until the sending caught up to half of it. The sending thread starts
  // once half as many are waiting, so that neither thread wakes the other for every batch.
  static constexpr std::size_t kMostBatches = 16;
  static constexpr std::size_t kMostBytes = std::size_t{4} << 20;

  void Run();
  // Waits until every batch handed over was sent; passes on what the sending threw.
  void Drain(std::unique_lock<std::mutex>& guard);
  bool Full() const { return queue_.size() + 1 >= kMostBatches || queuedBytes_ > kMostBytes; }
  bool Roomy() const { return queue_.size() <= kMostBatches / 2 && queuedBytes_ <= kMostBytes / 2; }
  bool WorthWaking() const {
    return draining_ || waitingForRoom_ || queue_.size() >= kMostBatches / 2 || queuedBytes_ >= kMostBytes / 2;
  }
  Batch* FreeBatch();
  // Gives the batch's rows to the destination, sending them with the last one when `send`.
  bool Give(Batch& batch, bool send);
  std::u16string KeyText(const Batch& batch, int row) const;

  CNRCoreCopy& copy_;
  CNRRecordset* source_;
  CNRRecordset* destination_;
  const CNRCoreRowLayout& layout_;
  const int slot_;
  const int columns_;
  const int fields_;
  std::vector<std::pair<std::u16string, int>> keyColumns_;
  // Per key column: the field that holds its value, kNoValue (a column the source lacks), or
  // kApart - k for the k-th value kept apart.
  static constexpr int kNoValue = -1, kApart = -2;
  std::vector<int> keyField_;
  int extraKeys_ = 0;  // key columns read apart from the fields

  std::vector<std::unique_ptr<Batch>> batches_;
  std::vector<Batch*> free_;  // the last freed first, so that few batches hold values
  Batch* filling_ = nullptr;

  std::mutex lock_;
  std::condition_variable sendable_, room_;
  std::deque<Batch*> queue_;  // handed over; the first is being sent
  std::size_t queuedBytes_ = 0;
  bool draining_ = false;
  bool waitingForRoom_ = false;
  bool failed_ = false;
  bool quit_ = false;
  std::exception_ptr error_;  // of a batch, for the copy's own thread
  std::thread thread_;  // last: it starts once everything above is set
};
