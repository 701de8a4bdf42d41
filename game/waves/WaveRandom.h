#pragma once
// WaveRandom: the endless waves' seeded generator, a subtractive generator
// over 55 words modulo 2147483647 whose two cursors start 31 apart, so one
// seed always yields one sequence of waves. Its integer draw takes no sample
// for a span of one or less, which keeps the sequence of a one-route board
// as it is on any other.
#include <cstdint>

#include "game/plugins/GameMetadata.h"
#include "platform/pravik/Array.h"

namespace game
{

class WaveRandom final : public pravik::Object
{
    PRAVIK_OBJECT(WaveRandom, pravik::Object)
public:
    static constexpr int32_t kModulus = 2147483647;
    static constexpr int32_t kSeedBase = 161803398;

    void Ctor(int32_t seed);

    // The next sample, in [0, 1).
    double Sample();
    // min + (max - min) x a sample, in double, narrowed to float.
    float Range(float min, float max);
    // min when max - min <= 1 (no sample taken); else min up to max - 1.
    // max below min raises ArgumentOutOfRangeException.
    int32_t Int(int32_t min, int32_t max);

    // The seed of a title: hash x 31 + code unit over its UTF-16 units, in
    // 32-bit arithmetic; 0 for none.
    static int32_t HashTitle(System::String* title);

    pravik::Array<int32_t>* table; // words 1-55
    int32_t first;
    int32_t second;
};

} // namespace game
