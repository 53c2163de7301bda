#pragma once
// How the rows of one table are cut into chunks that worker threads copy side by side: chunk
// count, chunk size and threads, and the order the chunks start in (first, last, second, ...).
// Chunks read disjoint rows by position in a fixed order, so a table is cut only when its
// source reads ranges of rows in key order; otherwise it is one chunk on one thread.

#include <cstdint>
#include <vector>

struct CNRCoreChunkPlan {
  // No thread gets fewer rows than this unless the table is smaller.
  static constexpr int kMinRowsPerThread = 40000;

  // filteredRows > 0; chunkSize: the table's chunk size; threads: the operation's thread count;
  // ordered: the source reads ranges in a key order.
  static CNRCoreChunkPlan Make(int filteredRows, int chunkSize, int threads, bool ordered);

  std::vector<int> StartOrder() const;
  std::int32_t Offset(int index) const { return static_cast<std::int32_t>(std::int64_t{index} * chunkSize); }
  int Rows(int index) const { return index == chunkCount - 1 ? lastChunkSize : chunkSize; }

  int threads = 1;
  int chunkSize = 0;
  int chunkCount = 1;
  int lastChunkSize = 0;
};
