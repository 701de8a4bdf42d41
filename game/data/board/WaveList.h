#pragma once
// WaveList: a stage's wave document, its waves in playing order, each with
// its spawn groups. Plain data read with JsonText; the wave spawner plays it.
#include <cstdint>

#include "game/plugins/GameMetadata.h"
#include "platform/pravik/Array.h"
#include "platform/pravik/Collections/List.h"

namespace game
{

class SpawnGroupInfo final : public pravik::Object
{
    PRAVIK_OBJECT(SpawnGroupInfo, pravik::Object)
public:
    void Ctor() {}

    float interval;                // seconds between two ticks of a repeating group
    float timeOffset;              // 0 or more: one delayed spawn; negative: a repeating group
    int32_t type;                  // unit kind (and its prefab's id)
    pravik::Array<int32_t>* types; // may be null: each tick spawns these in turn
    float typeInterval;
    int32_t route;
    pravik::Array<int32_t>* routes; // may be null: each spawn on every one of these
    int32_t count;                  // ticks of a repeating group (at least one is made)

    int32_t GetTickCount() { return count > 1 ? count : 1; }
};

class WaveInfo final : public pravik::Object
{
    PRAVIK_OBJECT(WaveInfo, pravik::Object)
public:
    static constexpr int32_t kBossKind = 25;
    static constexpr float kShortestPause = 15.0f;

    void Ctor() {}

    bool IsBossWave() { return boss == kBossKind; }
    // The pause after the wave: never shorter than 15 seconds.
    float GetPause() { return postDelay > kShortestPause ? postDelay : kShortestPause; }

    int32_t wave; // as written; the list order counts
    float postDelay;
    System::Collections::Generic::List<SpawnGroupInfo*>* spawn;
    int32_t boss;
    int32_t boss_route;
};

class WaveList final : public pravik::Object
{
    PRAVIK_OBJECT(WaveList, pravik::Object)
public:
    void Ctor() {}

    System::Collections::Generic::List<WaveInfo*>* waves;
};

} // namespace game
