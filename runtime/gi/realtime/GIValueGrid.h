#pragma once

#include <cstdint>

namespace Geo
{
class IGeoStream;
}

// A grid of 32-bit values, the chart map of a GI system (ecm item): width and
// height, then width x height values.
struct GIValueGrid
{
    uint32_t* values = nullptr; // width x height, 16-byte aligned, GI label; may be null
    int32_t width = 0;
    int32_t height = 0;

    // Values are allocated when width x height is positive.
    static GIValueGrid* Create(int32_t width, int32_t height);
    static void Destroy(GIValueGrid* grid);
    // An empty size reads successfully and keeps the values held before.
    bool Read(Geo::IGeoStream& stream);
};
