// Chunk sizes of the chunked parallel copy.

#include "core/copy/NRCoreChunkPlan.h"

#include <algorithm>

namespace {

// Turns a row count, a requested chunk size and a thread limit into chunk sizes and a worker count
// in Make; StartOrder then derives the starting order from the plan's chunkCount.
int CeilDiv(int a, int b) { return a / b + (a % b ? 1 : 0); }

}  // namespace

CNRCoreChunkPlan CNRCoreChunkPlan::Make(int filteredRows, int chunkSize, int threads, bool ordered) {
  CNRCoreChunkPlan plan;
  const int rows = std::max(1, filteredRows);
  int size = chunkSize > 0 ? chunkSize : rows;
  int workers = std::max(1, threads);
  int count = CeilDiv(rows, size);
  if (count <= workers) {
    size = CeilDiv(rows, workers);
    if (size >= kMinRowsPerThread) {
      count = CeilDiv(rows, size);
    } else {
      workers = CeilDiv(rows, kMinRowsPerThread);
      count = workers;
      size = CeilDiv(rows, workers);
    }
  }
  if (count > workers) {
    // Rounds up to a multiple of the workers: 1000 rows in chunks of 300 on 3 threads need 4, so 6
    // chunks of 167 rows, the last of 165.
    if (count % workers) count = (count / workers + 1) * workers;
    size = CeilDiv(rows, count);
  }
  plan.chunkSize = size;
  plan.lastChunkSize = rows % size ? rows % size : size;
  plan.chunkCount = ordered ? count : 1;
  plan.threads = workers;
  if (plan.chunkCount < 2) {
    plan.threads = 1;
    plan.lastChunkSize = rows;
  }
  return plan;
}

std::vector<int> CNRCoreChunkPlan::StartOrder() const {
  std::vector<int> order;
  // Alternates between both ends: five chunks start as 0, 4, 1, 3, 2.
  for (int low = 0, high = chunkCount - 1; low <= high; ++low, --high) {
    order.push_back(low);
    if (high != low) order.push_back(high);
  }
  return order;
}
