#pragma once

#include <cstdint>

// The published MurmurHash2 variants (Austin Appleby, public domain).

// 64-bit MurmurHash64A: multiplier 0xc6a4a7935bd1e995, shift 47, the seed mixed
// with length * multiplier. The particle collision cache uses seed
// kMurmurSeedParticleCollision over 12-byte cell keys.
uint64_t MurmurHash64A(const void* key, int32_t length, uint64_t seed);

// 32-bit incremental MurmurHash2A: multiplier 0x5bd1e995, shift 24; tail and
// length are mixed in with the block step. Callers hashing several arrays
// seed each with the previous result.
uint32_t MurmurHash2A(const void* key, uint32_t length, uint32_t seed);

// Seeds in use.
inline constexpr uint64_t kMurmurSeedParticleCollision = 0xdeadbeef186726feULL;
inline constexpr uint32_t kMurmurSeedShaderProperties = 0x9747b28cu; // property sheets and keyword sets
inline constexpr uint32_t kMurmurSeedScriptingMethods = 0xd00dd00du; // method names of the scripting bridge
