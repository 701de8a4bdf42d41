#pragma once

#include <cstdint>

// The process-wide map of shader keyword names to global keyword indices
// (at most 128; the 129th name is reported and ignored).
class ShaderKeywordMap
{
public:
    static constexpr int kMaxKeywords = 128;

    // The index of the name, registering it when new; -1 when the map is full.
    static int Create(const char* name);
    // The index of a registered name, else -1.
    static int Find(const char* name);
};
