#pragma once
// The fixture level of the script-field tests: a game object with two script
// behaviours whose fields cover nested values, arrays, lists and references
// into the level, written by the serialized-file writer through the
// behaviours' own transfers. The script manager must know the fixture
// assembly ("Tests.dll") before it is built.
#include <cstdint>
#include <vector>

#include "tools/serializedfile/SerializedFileWriter.h"

namespace FixtureLevel
{
// Local identifiers of the level's objects, in load order.
constexpr int64_t kNestedScript = 1;
constexpr int64_t kArraysScript = 2;
constexpr int64_t kHero = 3;
constexpr int64_t kHeroTransform = 4;
constexpr int64_t kNestedBehaviour = 5;
constexpr int64_t kArraysBehaviour = 6;
constexpr int kObjectCount = 6;

// Makes the level's objects (they stay alive) and writes them; false when
// the writer refused.
bool Write(const SerializedFileWriter::Settings& settings, std::vector<uint8_t>& bytes);
} // namespace FixtureLevel
