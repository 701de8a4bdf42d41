#pragma once
// WaveList: a stage's wave document, its waves in playing order, each with
// its spawn groups. Plain data read with JsonText; the wave spawner plays it.
#include <cstdint>
#include <functional>
#include <string>

#include "game/plugins/GameMetadata.h"
#include "platform/pravik/Array.h"
#include "platform/pravik/collections/HashSet.h"
#include "platform/pravik/collections/List.h"

namespace game
{

class SpawnGroupInfo final : public pravik::Object
{
    PRAVIK_OBJECT(SpawnGroupInfo, pravik::Object)
public:
    static constexpr int32_t kDefaultType = 30;

    // A group the document leaves bare repeats (no time offset) unit kind 30.
    void Ctor()
    {
        timeOffset = -1.0f;
        type = kDefaultType;
    }

    float interval;                // seconds between two ticks of a repeating group
    float timeOffset;              // 0 or more: one delayed spawn; negative: a repeating group
    int32_t type;                  // unit kind (and its prefab's id)
    pravik::Array<int32_t>* types; // may be null: each tick spawns these in turn
    float typeInterval;
    int32_t route;
    pravik::Array<int32_t>* routes; // may be null: each spawn on every one of these
    int32_t count;                  // ticks of a repeating group (at least one is made)

    int32_t GetTickCount() { return count > 1 ? count : 1; }
    bool SpawnsKind(int32_t kind);
    bool SpawnsOtherThan(int32_t kind);
};

class WaveInfo final : public pravik::Object
{
    PRAVIK_OBJECT(WaveInfo, pravik::Object)
public:
    static constexpr int32_t kBossKind = 25;
    static constexpr int32_t kNoBoss = 30;
    static constexpr float kShortestPause = 15.0f;
    // Units of this kind enter on routes of their own (the second set).
    static constexpr int32_t kSecondSetKind = 8;
    using RouteSet = System::Collections::Generic::HashSet<int32_t>;

    void Ctor() { boss = kNoBoss; }

    // Fills the two route sets from the spawn groups: the routes of groups
    // spawning kind 8 go to type8Routes, those of groups spawning any other
    // kind to normalRoutes; each id once, in the groups' order.
    void BuildRouteSets();
    // Seconds the wave spends spawning: the sequential groups one after
    // the other, or the latest delayed group when that comes later. Times
    // that are negative or not finite count as 0, so a bad document still
    // gives a finite length.
    float GetSpawnDuration();

    bool IsBossWave() { return boss == kBossKind; }
    bool IsBossType25() { return IsBossWave(); }
    // The pause after the wave: never shorter than 15 seconds.
    float GetPause() { return postDelay > kShortestPause ? postDelay : kShortestPause; }

    int32_t wave; // as written; the list order counts
    float postDelay;
    System::Collections::Generic::List<SpawnGroupInfo*>* spawn;
    int32_t boss; // the boss's unit kind; 30 for none
    int32_t boss_route;
    RouteSet* normalRoutes; // not read from the document
    RouteSet* type8Routes;  // not read from the document
};

class WaveList final : public pravik::Object
{
    PRAVIK_OBJECT(WaveList, pravik::Object)
public:
    void Ctor() {}

    // Builds every wave's route sets and their unions, wave by wave.
    void CollectRouteSets();
    // The fault that keeps the document from being played, or empty: no
    // waves, a wave without its groups, a negative or not finite time, a
    // group without routes in its list, a route the board lacks.
    std::string FindFault(const std::function<bool(int32_t)>& knownRoute);

    System::Collections::Generic::List<WaveInfo*>* waves;
    WaveInfo::RouteSet* routeSet;       // not read from the document
    WaveInfo::RouteSet* secondRouteSet; // not read from the document
};

} // namespace game
