// Chunk sizes and start order of the chunked parallel copy as a table of cases.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/copy/NRCoreChunkPlan.h"

namespace {

// Each case gives the inputs of CNRCoreChunkPlan::Make and the plan expected from them; one
// parameterised test compares the fields and the start order, then walks the chunks by Offset and
// Rows to prove that they join up.
struct PlanCase {
  const char* name;
  int rows, chunkSize, threads;
  bool ordered;
  int expectThreads, expectCount, expectSize, expectLast;
  std::vector<int> order;
};
void PrintTo(const PlanCase& c, std::ostream* out) { *out << c.name; }

class ChunkPlanCase : public testing::TestWithParam<PlanCase> {};

TEST_P(ChunkPlanCase, CutsTheTable) {
  const PlanCase& c = GetParam();
  const CNRCoreChunkPlan plan = CNRCoreChunkPlan::Make(c.rows, c.chunkSize, c.threads, c.ordered);
  EXPECT_EQ(plan.threads, c.expectThreads);
  EXPECT_EQ(plan.chunkCount, c.expectCount);
  EXPECT_EQ(plan.chunkSize, c.expectSize);
  EXPECT_EQ(plan.lastChunkSize, c.expectLast);
  EXPECT_EQ(plan.StartOrder(), c.order);
  // The chunks cover the rows once: consecutive, no gap, no overlap.
  std::int64_t covered = 0;
  for (int index = 0; index < plan.chunkCount; ++index) {
    EXPECT_EQ(plan.Offset(index), covered);
    covered += plan.Rows(index);
  }
  // Rounding the size up can overshoot: 9 rows in 4 chunks of 3 cover 12, and the last chunk
  // starts at row 9, past the end.
  EXPECT_GE(covered, c.rows);
}

// SmallChunks traced: 1000 / 100 gives 10 chunks, raised to 12 as a multiple of 4 threads; 1000 /
// 12 rounds up to 84, and 1000 - 11 * 84 leaves 76. The start order alternates between the front
// and the back of the table.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChunkPlanCase,
    testing::Values(PlanCase{"MillionRows", 1000000, 200000, 4, true, 4, 8, 125000, 125000, {0, 7, 1, 6, 2, 5, 3, 4}},
                    PlanCase{"HalfMillion", 500000, 200000, 4, true, 4, 4, 125000, 125000, {0, 3, 1, 2}},
                    PlanCase{"HundredThousand", 100000, 200000, 4, true, 3, 3, 33334, 33332, {0, 2, 1}},
                    PlanCase{"ThirtyThousand", 30000, 200000, 4, true, 1, 1, 30000, 30000, {0}},
                    PlanCase{"NineRowsRaisedToFourChunks", 9, 3, 2, true, 2, 4, 3, 3, {0, 3, 1, 2}},
                    PlanCase{"UnorderedSourceIsOneChunk", 1000000, 200000, 4, false, 1, 1, 125000, 1000000, {0}},
                    PlanCase{"SmallChunks", 1000, 100, 4, true, 4, 12, 84, 76, {0, 11, 1, 10, 2, 9, 3, 8, 4, 7, 5, 6}}),
    [](const testing::TestParamInfo<PlanCase>& info) { return std::string(info.param.name); });

}  // namespace
