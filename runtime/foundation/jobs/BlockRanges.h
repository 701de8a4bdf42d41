#pragma once

#include <cstdint>

// One block of a job split: its first item, its item count and the number of
// blocks of the split.
struct BlockRange
{
    int32_t startIndex;
    int32_t rangeSize;
    int32_t rangesTotal;
};

// The most blocks a split makes.
constexpr int kMaximumBlockRanges = 16;

// The block count for itemCount items of at least minimumItemsPerBlock each:
// 1 without worker threads, else min(2 * workers + 2, ceil(count / minimum),
// 16), and never below 1.
int CalculateJobBlockCount(int itemCount, int minimumItemsPerBlock);

// Fills ranges (room for 16) and returns the block count: every block takes
// ceil(count / blocks) items, the last one the rest. A block may be empty when
// the count is small.
int SplitWorkIntoBlockRanges(BlockRange* ranges, int itemCount, int minimumItemsPerBlock);
