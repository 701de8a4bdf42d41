/*
 * Runs a table of triangle strips through the counting function and three converters, and compares
 * the results with the expected triangle lists. A strip of n indices has n - 2 windows of three; a
 * window with a repeated index is dropped, and odd windows swap their first two indices.
 */
#include <gtest/gtest.h>

#include <vector>

#include "runtime/foundation/utility/TriangleStrip.h"

TEST(TriangleStrip, DropsDegenerateWindowsAndKeepsWinding)
{
    struct Case
    {
        const char* what;
        std::vector<uint16_t> strip;
        std::vector<uint32_t> triangles;
    };
    // In "joined", windows 1 to 4 each repeat an index. Window 5 is (3, 4, 5) and odd, so it comes
    // out as 4, 3, 5.
    const Case kCases[] = {
        {"simple", {0, 1, 2, 3}, {0, 1, 2, 2, 1, 3}},
        {"joined", {0, 1, 2, 2, 3, 3, 4, 5}, {0, 1, 2, 4, 3, 5}},
        {"empty", {}, {}},
        {"two indices", {4, 5}, {}},
        {"all degenerate", {1, 1, 2, 2, 3, 3}, {}},
        {"one triangle", {7, 8, 9}, {7, 8, 9}},
        {"odd parity counts degenerate windows", {0, 0, 1, 2}, {1, 0, 2}},
    };
    for (const Case& c : kCases)
    {
        int32_t count = int32_t(c.strip.size());
        // A wrong count ends the test here, because the buffers below are sized from the expected
        // triangles.
        ASSERT_EQ(CountTrianglesInStrip(c.strip.data(), count) * 3, int32_t(c.triangles.size())) << c.what;

        // The extra last element must keep its fill value, which shows that nothing is written
        // past the expected indices.
        std::vector<uint16_t> out16(c.triangles.size() + 1, 0xEEEE);
        StripToTriangles(c.strip.data(), count, out16.data());
        std::vector<uint32_t> out32(c.triangles.size() + 1, 0xEEEEEEEE);
        StripToTriangles32(c.strip.data(), count, out32.data());
        for (size_t i = 0; i < c.triangles.size(); ++i)
        {
            EXPECT_EQ(out16[i], c.triangles[i]) << c.what << " index " << i;
            EXPECT_EQ(out32[i], c.triangles[i]) << c.what << " index " << i;
        }
        EXPECT_EQ(out16.back(), 0xEEEE) << c.what;
        EXPECT_EQ(out32.back(), 0xEEEEEEEEu) << c.what;

        dynamic_array<uint32_t> appended(kMemDefault);
        appended.push_back(99);
        AppendStripAsTriangles(c.strip.data(), count, appended);
        ASSERT_EQ(appended.size(), c.triangles.size() + 1) << c.what;
        EXPECT_EQ(appended[0], 99u);
        for (size_t i = 0; i < c.triangles.size(); ++i)
            EXPECT_EQ(appended[i + 1], c.triangles[i]) << c.what;
    }
}
