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

// Where the game object, its transform and the two behaviours are stored:
// as above, or with the behaviours first, so that their references name
// objects stored after them.
struct Layout
{
    int64_t hero, heroTransform, nested, arrays;
};
constexpr Layout kTargetsFirst{kHero, kHeroTransform, kNestedBehaviour, kArraysBehaviour};
constexpr Layout kTargetsLast{5, 6, 3, 4};

// Makes the level's objects (they stay alive) and writes them in the order
// of their local identifiers; false when the writer refused.
bool Write(const SerializedFileWriter::Settings& settings, std::vector<uint8_t>& bytes,
           const Layout& layout = kTargetsFirst);
} // namespace FixtureLevel
