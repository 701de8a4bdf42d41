/*
 * Works out which routes a stage's waves use, how long a wave spends spawning, and whether the
 * wave document can be played. Route ids flow from the groups into two sets per wave and from
 * there into two sets for the whole list, split by whether a group spawns kSecondSetKind. The
 * fault search only reads the document and does not need the sets. The tables at the end describe
 * the three record classes.
 */
#include "game/data/WaveList.h"

#include "game/data/RecordMetadata.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace game
{

namespace
{
// Gives visit each kind the group spawns. A types array, even an empty one, replaces the single
// type, so an empty array means no visit at all.
template <typename Visit> void ForEachKind(SpawnGroupInfo* group, Visit visit)
{
    if (group->types == nullptr)
    {
        visit(group->type);
        return;
    }
    for (uint32_t i = 0; i < group->types->Length(); ++i)
        visit(group->types->Data()[i]);
}

// The same choice for routes: the array when there is one, else the single route. The set drops
// ids it already holds.
void AddRoutes(WaveInfo::RouteSet* into, SpawnGroupInfo* group)
{
    if (group->routes == nullptr)
    {
        into->Add(group->route);
        return;
    }
    for (uint32_t i = 0; i < group->routes->Length(); ++i)
        into->Add(group->routes->Data()[i]);
}
} // namespace

bool SpawnGroupInfo::SpawnsKind(int32_t kind)
{
    bool found = false;
    ForEachKind(this, [&](int32_t each) { found = found || each == kind; });
    return found;
}

bool SpawnGroupInfo::SpawnsOtherThan(int32_t kind)
{
    // Not the opposite of SpawnsKind: for types {8, 3} both are true for kind 8, and for an empty
    // array both are false.
    bool found = false;
    ForEachKind(this, [&](int32_t each) { found = found || each != kind; });
    return found;
}

void WaveInfo::BuildRouteSets()
{
    // New sets on each call, so ids from an earlier build do not linger, and both exist even when
    // the wave has no spawn list.
    normalRoutes = pravik::New<RouteSet>();
    type8Routes = pravik::New<RouteSet>();
    if (spawn == nullptr)
        return;
    for (SpawnGroupInfo* group : *spawn)
    {
        if (group == nullptr)
            continue;
        if (group->SpawnsKind(kSecondSetKind))
            AddRoutes(type8Routes, group);
        // A second if and not an else: a group with types {8, 3} puts its routes in both sets.
        if (group->SpawnsOtherThan(kSecondSetKind))
            AddRoutes(normalRoutes, group);
    }
}

namespace
{
float Seconds(float value)
{
    // The finite test comes first in meaning too: infinity is above 0 but must not reach the sums.
    return std::isfinite(value) && value > 0.0f ? value : 0.0f;
}
} // namespace

float WaveInfo::GetSpawnDuration()
{
    float sum = 0.0f, latest = 0.0f;
    if (spawn == nullptr)
        return 0.0f;
    for (SpawnGroupInfo* group : *spawn)
    {
        if (group == nullptr)
            continue;
        // A delayed group counts from the wave's start, so only the latest one matters and it adds
        // nothing to the sum.
        if (group->timeOffset >= 0.0f)
        {
            latest = std::max(latest, Seconds(group->timeOffset));
            continue;
        }
        const float interval = Seconds(group->interval);
        // One pass through the types array: 4 types at 0.5 seconds take 2 seconds.
        const float typesTime =
            group->types != nullptr ? Seconds(group->typeInterval) * float(group->types->Length()) : 0.0f;
        // With count 3, interval 2 and the 2 seconds of types above, the group adds 3 * (2 + 2) =
        // 12 seconds. A single tick adds just the 2 seconds of its types, or the interval when it
        // has no types array.
        if (group->count >= 2)
            sum += float(group->count) * (group->types != nullptr ? interval + typesTime : interval);
        else
            sum += group->types != nullptr ? typesTime : interval;
    }
    // Finite times can still overflow when multiplied or summed; the largest float then stands in
    // for infinity.
    const float duration = std::max(sum, latest);
    return std::isfinite(duration) ? duration : std::numeric_limits<float>::max();
}

void WaveList::CollectRouteSets()
{
    routeSet = pravik::New<WaveInfo::RouteSet>();
    secondRouteSet = pravik::New<WaveInfo::RouteSet>();
    if (waves == nullptr)
        return;
    for (WaveInfo* wave : *waves)
    {
        if (wave == nullptr)
            continue;
        // The wave's sets are null or stale until this call, so it must come before the two loops
        // that read them.
        wave->BuildRouteSets();
        for (int32_t id : *wave->normalRoutes)
            routeSet->Add(id);
        for (int32_t id : *wave->type8Routes)
            secondRouteSet->Add(id);
    }
}

namespace
{
bool BadTime(float seconds)
{
    return !std::isfinite(seconds) || seconds < 0.0f;
}
} // namespace

// Returns the first fault in document order, with waves and groups numbered from 1 for the reader.
// Later code in the loop relies on the null tests before it.
std::string WaveList::FindFault(const std::function<bool(int32_t)>& knownRoute)
{
    if (waves == nullptr)
        return "it holds no \"waves\"";
    for (int32_t w = 0; w < waves->get_Count(); ++w)
    {
        WaveInfo* wave = waves->get_Item(w);
        const std::string at = "wave " + std::to_string(w + 1);
        if (wave == nullptr || wave->spawn == nullptr)
            return at + " has no \"spawn\" list";
        if (BadTime(wave->postDelay))
            return at + " has a negative or not finite \"postDelay\"";
        // boss_route is checked for boss waves alone, so any value may stand there otherwise.
        if (wave->IsBossWave() && !knownRoute(wave->boss_route))
            return at + " sends its boss on route " + std::to_string(wave->boss_route) +
                   ", which the board lacks";
        for (int32_t g = 0; g < wave->spawn->get_Count(); ++g)
        {
            SpawnGroupInfo* group = wave->spawn->get_Item(g);
            const std::string where = at + " group " + std::to_string(g + 1);
            if (group == nullptr)
                return where + " is null";
            // A negative timeOffset is valid, as it marks a repeating group, so it only has to be
            // finite.
            if (BadTime(group->interval) || BadTime(group->typeInterval) || !std::isfinite(group->timeOffset))
                return where + " has a negative or not finite time";
            if (group->routes == nullptr)
            {
                if (!knownRoute(group->route))
                    return where + " uses route " + std::to_string(group->route) + ", which the board lacks";
                // The single route matters only without a routes array; with one, its value goes
                // unchecked.
                continue;
            }
            if (group->routes->Length() == 0)
                return where + " lists no routes";
            for (uint32_t r = 0; r < group->routes->Length(); ++r)
                if (!knownRoute(group->routes->Data()[r]))
                    return where + " uses route " + std::to_string(group->routes->Data()[r]) +
                           ", which the board lacks";
        }
    }
    return {};
}

namespace
{
pravik::FieldInfo kSpawnGroupFields[] = {
    PRAVIK_FIELD(SpawnGroupInfo, interval, kRecordField),
    PRAVIK_FIELD(SpawnGroupInfo, timeOffset, kRecordField),
    PRAVIK_FIELD(SpawnGroupInfo, type, kRecordField),
    PRAVIK_FIELD(SpawnGroupInfo, types, kRecordField),
    PRAVIK_FIELD(SpawnGroupInfo, typeInterval, kRecordField),
    PRAVIK_FIELD(SpawnGroupInfo, route, kRecordField),
    PRAVIK_FIELD(SpawnGroupInfo, routes, kRecordField),
    PRAVIK_FIELD(SpawnGroupInfo, count, kRecordField),
};
pravik::MethodInfo kSpawnGroupMethods[] = {
    PRAVIK_CTOR(SpawnGroupInfo, kPublicMethod),
    PRAVIK_METHOD(SpawnGroupInfo, GetTickCount, kPublicMethod),
};
// The two route sets carry the private flag instead of kRecordField, since BuildRouteSets computes
// them.
pravik::FieldInfo kWaveFields[] = {
    PRAVIK_FIELD(WaveInfo, wave, kRecordField),
    PRAVIK_FIELD(WaveInfo, postDelay, kRecordField),
    PRAVIK_FIELD(WaveInfo, spawn, kRecordField),
    PRAVIK_FIELD(WaveInfo, boss, kRecordField),
    PRAVIK_FIELD(WaveInfo, boss_route, kRecordField),
    PRAVIK_FIELD(WaveInfo, normalRoutes, pravik::kFieldPrivate),
    PRAVIK_FIELD(WaveInfo, type8Routes, pravik::kFieldPrivate),
};
pravik::MethodInfo kWaveMethods[] = {
    PRAVIK_CTOR(WaveInfo, kPublicMethod),
    PRAVIK_METHOD(WaveInfo, IsBossWave, kPublicMethod),
    PRAVIK_METHOD(WaveInfo, IsBossType25, kPublicMethod),
    PRAVIK_METHOD(WaveInfo, GetSpawnDuration, kPublicMethod),
    PRAVIK_METHOD(WaveInfo, GetPause, kPublicMethod),
};
pravik::FieldInfo kWaveListFields[] = {
    PRAVIK_FIELD(WaveList, waves, kRecordField),
    PRAVIK_FIELD(WaveList, routeSet, pravik::kFieldPrivate),
    PRAVIK_FIELD(WaveList, secondRouteSet, pravik::kFieldPrivate),
};
pravik::MethodInfo kWaveListMethods[] = {PRAVIK_CTOR(WaveList, kPublicMethod)};
} // namespace

GAME_DEFINE_RECORD(SpawnGroupInfo, kSpawnGroupFields, kSpawnGroupMethods);
GAME_DEFINE_RECORD(WaveInfo, kWaveFields, kWaveMethods);
GAME_DEFINE_RECORD(WaveList, kWaveListFields, kWaveListMethods);

} // namespace game
