/*
 * Cuts an item count into contiguous blocks for parallel jobs, with more blocks than workers so
 * that uneven blocks can balance out.
 */
#include "runtime/foundation/jobs/BlockRanges.h"

#include "runtime/foundation/jobs/JobQueue.h"

int CalculateJobBlockCount(int itemCount, int minimumItemsPerBlock)
{
    const int workers = GetJobWorkerCount();
    if (workers <= 0 || itemCount <= 0)
        return 1;
    const int minimum = minimumItemsPerBlock > 0 ? minimumItemsPerBlock : 1;
    // With 3 workers, 100 items and a minimum of 8: min(8, 13) gives 8 blocks.
    int blocks = 2 * workers + 2;
    const int bySize = (itemCount + minimum - 1) / minimum;
    if (bySize < blocks)
        blocks = bySize;
    if (blocks > kMaximumBlockRanges)
        blocks = kMaximumBlockRanges;
    return blocks < 1 ? 1 : blocks;
}

int SplitWorkIntoBlockRanges(BlockRange* ranges, int itemCount, int minimumItemsPerBlock)
{
    if (itemCount < 0)
        itemCount = 0;
    const int blocks = CalculateJobBlockCount(itemCount, minimumItemsPerBlock);
    const int perBlock = (itemCount + blocks - 1) / blocks;
    int start = 0;
    for (int i = 0; i < blocks; ++i)
    {
        const int left = itemCount - start;
        // Rounding up can use the items early: 9 items in 8 blocks give 2, 2, 2, 2, 1, 0, 0, 0.
        const int size = i == blocks - 1 || perBlock > left ? left : perBlock;
        ranges[i] = BlockRange{start, size, blocks};
        start += size;
    }
    return blocks;
}
