#pragma once

#include <cstdint>

// The particle modules' generator: four words of xorshift state, seeded by
// the multiplier chain so that a seed gives the same sequence on every run.
struct XorshiftRandom
{
    uint32_t x, y, z, w;

    explicit XorshiftRandom(uint32_t seed = 0) { SetSeed(seed); }

    void SetSeed(uint32_t seed)
    {
        x = seed;
        y = 1812433253u * x + 1u;
        z = 1812433253u * y + 1u;
        w = 1812433253u * z + 1u;
    }
    uint32_t Get()
    {
        uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        return w;
    }
    // [0, 1).
    float GetFloat() { return float(Get() & 0x7FFFFFu) * (1.0f / 8388608.0f); }
    uint32_t GetByte() { return (Get() & 0x7FFFFFu) >> 15; }
    // a for a = b; never b itself.
    int32_t Range(int32_t a, int32_t b)
    {
        if (a == b)
            return a;
        if (a < b)
            return a + int32_t(Get() % uint32_t(b - a));
        return a - int32_t(Get() % uint32_t(a - b));
    }
};

// The first float of a generator seeded with seed + k: a value that stays the
// same over a particle's life.
inline float ParticleRandomFloat(uint32_t seed, uint32_t k)
{
    XorshiftRandom random(seed + k);
    return random.GetFloat();
}
inline uint32_t ParticleRandomByte(uint32_t seed, uint32_t k)
{
    XorshiftRandom random(seed + k);
    return random.GetByte();
}

// The per-purpose constants added to a particle's seed.
namespace ParticleRandomKey
{
constexpr uint32_t kStartSpeed = uint32_t(-1767223837);
constexpr uint32_t kRotationSign = uint32_t(-13913692);
constexpr uint32_t kInheritVelocity = 0x0033E627u;
constexpr uint32_t kForce = 0x12460F3Bu;
constexpr uint32_t kClampVelocity = 0x13371337u;
constexpr uint32_t kColor = 0x591BC05Cu;
constexpr uint32_t kColorBySpeed = 0x40EB95E4u;
constexpr uint32_t kRotation = 0x6AED452Eu;
constexpr uint32_t kRotationBySpeed = uint32_t(-557535583);
} // namespace ParticleRandomKey

// The process-wide seed counter of systems whose randomSeed is 0: each use
// advances it and takes the new value. Main thread only.
uint32_t NextParticleSeed();
// The seed a module's generator takes at a start.
inline uint32_t ParticleStartSeed(uint32_t randomSeed)
{
    return randomSeed != 0 ? randomSeed : NextParticleSeed();
}
