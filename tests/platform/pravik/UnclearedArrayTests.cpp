// Arrays made without clearing their elements: a well-formed array all the
// same, and the allocations after one cleared as always.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/pravik/UnclearedArray.h"

namespace
{

TEST(UnclearedArray, IsAWellFormedArrayAndLeavesLaterAllocationsCleared)
{
    // Dirty memory the collector may hand out again.
    for (int i = 0; i < 64; ++i)
    {
        auto* dirty = pravik::Array<uint8_t>::New(1 << 16);
        std::memset(dirty->Data(), 0xAB, dirty->Length());
    }
    auto* bytes = pravik::NewUnclearedArray<uint8_t>(1 << 16);
    EXPECT_EQ(bytes->Length(), 1u << 16);
    EXPECT_EQ(bytes->m_Bounds, nullptr);
    EXPECT_EQ(bytes->GetClass(), pravik::ClassOf<pravik::Array<uint8_t>>());
    std::memset(bytes->Data(), 7, bytes->Length());
    EXPECT_EQ((*bytes)[65535], 7);

    for (int i = 0; i < 16; ++i)
    {
        auto* cleared = pravik::Array<uint8_t>::New(1 << 16);
        for (uint32_t at = 0; at < cleared->Length(); at += 4099)
            ASSERT_EQ(cleared->Data()[at], 0);
    }
    EXPECT_EQ(pravik::NewUnclearedArray<int64_t>(0)->Length(), 0u);
}

} // namespace
