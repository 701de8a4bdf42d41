/*
 * Expands 16-bit triangle strips into separate triangles, skipping those with a repeated index.
 * Counting and writing apply the same IsTriangle test, so the count gives the exact output size,
 * three indices per triangle. Strips shorter than three indices yield nothing.
 */
#include "runtime/foundation/utility/TriangleStrip.h"

namespace
{
inline bool IsTriangle(uint16_t a, uint16_t b, uint16_t c)
{
    return a != b && a != c && b != c;
}

template <class Index> void StripToTrianglesImpl(const uint16_t* strip, int32_t count, Index* out)
{
    for (int32_t i = 0; i + 2 < count; ++i)
    {
        uint16_t a = strip[i], b = strip[i + 1], c = strip[i + 2];
        if (!IsTriangle(a, b, c))
            continue;
        // Odd positions swap the first two indices to keep the winding: 0 1 2 3 gives 0 1 2, then
        // 2 1 3. Parity follows the strip position, so skipped triangles still count.
        if (i & 1)
        {
            *out++ = b;
            *out++ = a;
        }
        else
        {
            *out++ = a;
            *out++ = b;
        }
        *out++ = c;
    }
}
} // namespace

int32_t CountTrianglesInStrip(const uint16_t* strip, int32_t count)
{
    int32_t triangles = 0;
    for (int32_t i = 0; i + 2 < count; ++i)
        if (IsTriangle(strip[i], strip[i + 1], strip[i + 2]))
            ++triangles;
    return triangles;
}

void StripToTriangles(const uint16_t* strip, int32_t count, uint16_t* out)
{
    StripToTrianglesImpl(strip, count, out);
}

void StripToTriangles32(const uint16_t* strip, int32_t count, uint32_t* out)
{
    StripToTrianglesImpl(strip, count, out);
}

void AppendStripAsTriangles(const uint16_t* strip, int32_t count, dynamic_array<uint32_t>& triangles)
{
    // The old size is taken before the resize, since the new triangles are written from there.
    uint64_t start = triangles.size();
    triangles.resize_uninitialized(start + 3 * uint64_t(CountTrianglesInStrip(strip, count)));
    StripToTriangles32(strip, count, triangles.data() + start);
}
