#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "platform/tlsf/Tlsf.h"

namespace
{
class TlsfTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Memory.resize(1 << 20);
        m_Heap = TlsfCreate(m_Memory.data(), m_Memory.size());
        ASSERT_NE(m_Heap, nullptr);
    }
    size_t CountBlocks(bool used) const
    {
        struct Tally
        {
            bool used;
            size_t count;
        } tally{used, 0};
        TlsfWalk(
            m_Heap,
            [](void*, size_t, bool isUsed, void* user)
            {
                Tally* t = static_cast<Tally*>(user);
                t->count += isUsed == t->used;
            },
            &tally);
        return tally.count;
    }
    std::vector<char> m_Memory;
    TlsfHeap* m_Heap = nullptr;
};
} // namespace

TEST_F(TlsfTest, ServesAlignedBlocksOfAtLeastTheAskedSize)
{
    const size_t aligns[] = {1, 16, 32, 64, 256, 4096};
    const size_t sizes[] = {0, 1, 15, 16, 17, 100, 511, 512, 513, 4000, 70000};
    for (size_t align : aligns)
    {
        for (size_t size : sizes)
        {
            void* p = TlsfAllocateAligned(m_Heap, align, size);
            ASSERT_NE(p, nullptr) << align << " " << size;
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % (align < 16 ? 16 : align), 0u);
            EXPECT_GE(TlsfBlockSize(p), size);
            std::memset(p, 0x5A, size);
            EXPECT_TRUE(TlsfCheck(m_Heap));
            TlsfFree(m_Heap, p);
        }
    }
    EXPECT_TRUE(TlsfCheck(m_Heap));
    EXPECT_EQ(CountBlocks(true), 0u);
    EXPECT_EQ(CountBlocks(false), 1u); // everything merged back
}

TEST_F(TlsfTest, FreedNeighboursMergeSoTheWholePoolIsUsableAgain)
{
    std::vector<void*> blocks;
    for (void* p; (p = TlsfAllocateAligned(m_Heap, 16, 1000)) != nullptr;)
        blocks.push_back(p);
    EXPECT_GT(blocks.size(), 900u);
    EXPECT_EQ(TlsfAllocateAligned(m_Heap, 16, 1000), nullptr);
    // Free every other block, then the rest: merging must leave one free block.
    for (size_t i = 0; i < blocks.size(); i += 2)
        TlsfFree(m_Heap, blocks[i]);
    EXPECT_TRUE(TlsfCheck(m_Heap));
    for (size_t i = 1; i < blocks.size(); i += 2)
        TlsfFree(m_Heap, blocks[i]);
    EXPECT_TRUE(TlsfCheck(m_Heap));
    EXPECT_EQ(CountBlocks(false), 1u);
    EXPECT_NE(TlsfAllocateAligned(m_Heap, 16, 900 * 1024), nullptr);
}

TEST_F(TlsfTest, ReallocateGrowsInPlaceIntoAFreeNeighbourAndKeepsTheBytes)
{
    char* a = static_cast<char*>(TlsfAllocateAligned(m_Heap, 16, 100));
    char* b = static_cast<char*>(TlsfAllocateAligned(m_Heap, 16, 100));
    char* c = static_cast<char*>(TlsfAllocateAligned(m_Heap, 16, 100));
    for (int i = 0; i < 100; ++i)
        a[i] = char(i);
    TlsfFree(m_Heap, b);
    char* grown = static_cast<char*>(TlsfReallocateAligned(m_Heap, a, 16, 200));
    EXPECT_EQ(grown, a);
    // Past the freed neighbour the next block is used: the block must move.
    char* moved = static_cast<char*>(TlsfReallocateAligned(m_Heap, grown, 16, 5000));
    ASSERT_NE(moved, nullptr);
    EXPECT_NE(moved, a);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(moved[i], char(i));
    char* shrunk = static_cast<char*>(TlsfReallocateAligned(m_Heap, moved, 16, 10));
    EXPECT_EQ(shrunk, moved);
    EXPECT_EQ(TlsfReallocateAligned(m_Heap, shrunk, 16, 0), nullptr);
    TlsfFree(m_Heap, c);
    EXPECT_TRUE(TlsfCheck(m_Heap));
    EXPECT_EQ(CountBlocks(true), 0u);
}

TEST_F(TlsfTest, RandomWorkloadKeepsTheHeapConsistent)
{
    std::mt19937 random(7);
    std::vector<std::pair<unsigned char*, size_t>> live;
    for (int step = 0; step < 20000; ++step)
    {
        if (live.empty() || random() % 3 != 0)
        {
            size_t size = 1 + random() % 3000;
            size_t align = size_t(16) << (random() % 4);
            unsigned char* p = static_cast<unsigned char*>(TlsfAllocateAligned(m_Heap, align, size));
            if (p == nullptr)
                continue;
            std::memset(p, int(size & 0xFF), size);
            live.emplace_back(p, size);
        }
        else
        {
            size_t at = random() % live.size();
            auto [p, size] = live[at];
            for (size_t i = 0; i < size; ++i)
            {
                ASSERT_EQ(p[i], (unsigned char)(size & 0xFF));
            }
            TlsfFree(m_Heap, p);
            live[at] = live.back();
            live.pop_back();
        }
        if (step % 1000 == 0)
        {
            ASSERT_TRUE(TlsfCheck(m_Heap));
        }
    }
    for (auto& entry : live)
        TlsfFree(m_Heap, entry.first);
    EXPECT_TRUE(TlsfCheck(m_Heap));
    EXPECT_EQ(CountBlocks(false), 1u);
}

TEST(TlsfCreate, RefusesMemoryTooSmallForAHeap)
{
    char small[64];
    EXPECT_EQ(TlsfCreate(small, sizeof(small)), nullptr);
    EXPECT_EQ(TlsfCreate(nullptr, 1 << 20), nullptr);
}
