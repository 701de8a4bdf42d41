#pragma once

#include <cstdint>

// Fixed name tables of the runtime: the well-known value names with their
// identifiers (name hashes), and the finger names from which the hand's
// muscle and bone names are composed.
namespace kinrova
{
constexpr int32_t kPlugNameCount = 103;
// Index of "GravityWeight", the one plug name the animation set looks up.
constexpr int32_t kGravityWeightPlug = 43;

const char* PlugName(int32_t index);
// The identifier of entry index: the CRC-32 of its name. The table is built
// on first use (safe from any thread) and never changes afterwards.
uint32_t PlugIdentifier(int32_t index);

constexpr int32_t kFingerCount = 5;
constexpr int32_t kPhalangeCount = 3;
constexpr int32_t kFingerDoFCount = 4;

// No range check: callers pass 0 ... 4, 0 ... 2, 0 ... 3.
const char* FingerName(int32_t finger);
const char* PhalangeName(int32_t phalange);
const char* FingerDoFName(int32_t dof);

// The runtime's identifier of a name: the CRC-32 of its bytes.
uint32_t NameIdentifier(const char* name);
} // namespace kinrova
