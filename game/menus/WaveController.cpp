/*
 * Generates endless waves from their number. AppendEndlessWave and GenerateWaves go through
 * GenerateEndlessWave to GenerateWave, which turns the number into a difficulty and draws group
 * counts, kinds, routes and timings around it. The draws share one random stream, so SeedGenerator
 * must have set it first, and adding, removing or reordering a draw changes the waves a seed
 * gives. The field is asked only for its number of routes.
 */
#include "game/menus/WaveController.h"

#include <algorithm>
#include <cmath>

#include "game/data/board/FieldManager.h"
#include "game/flow/GameFlowManager.h"
#include "platform/pravik/Array.h"

namespace game
{

namespace
{
// Unit kinds the generator may pick, with their ratings, in walking order.
constexpr struct
{
    // PickKind walks the table in this order to build its pool, so reordering the entries changes
    // what a seed yields.
    int32_t kind;
    // Compared with the wave's difficulty: the closer the two, the more often the kind enters the
    // pool.
    float rating;
} kRatings[] = {
    {15, 0.0f}, {0, 1.0f},  {1, 1.3f}, {2, 1.5f},  {4, 2.5f},  {5, 2.5f},  {10, 2.3f}, {3, 2.5f},  {9, 3.0f},
    {20, 3.1f}, {23, 3.3f}, {6, 4.0f}, {17, 4.5f}, {21, 5.0f}, {18, 6.0f}, {19, 7.0f}, {22, 8.0f},
};
// Kinds kept out of the mixed groups: they come in special groups alone.
constexpr int32_t kSpecialKinds[] = {6, 9, 18, 23};
// The strong kinds every walked kind adds to the pool from difficulty 10 on.
constexpr int32_t kTopKinds[] = {20, 17, 21, 19, 22};

// To the nearest integer, halves to even (the current rounding mode).
int32_t Nearest(float value)
{
    // 2.5 becomes 2 and 3.5 becomes 4; std::round would give 3 for the first and shift the
    // generated counts.
    return int32_t(std::nearbyint(value));
}

pravik::Array<int32_t>* ToArray(System::Collections::Generic::List<int32_t>* list)
{
    auto* array = pravik::Array<int32_t>::New(size_t(list->get_Count()));
    for (int32_t i = 0; i < list->get_Count(); ++i)
        array->Data()[i] = list->get_Item(i);
    return array;
}
} // namespace

void WaveController::Ctor()
{
    TavroEngine::PravikBehaviour::Ctor();
}

void WaveController::SeedGenerator(int32_t seed)
{
    // Replaces the generator, so seeding again starts a new sequence whatever was drawn before.
    random = pravik::New<WaveRandom>(seed);
}

float WaveController::RandomRange(float min, float max)
{
    return pravik::NotNull(random)->Range(min, max);
}

int32_t WaveController::RandomInt(int32_t min, int32_t max)
{
    return pravik::NotNull(random)->Int(min, max);
}

float WaveController::GetDifficulty(int32_t n)
{
    // Wave 1 gives 1.054, wave 10 gives 1.9 and wave 20 gives 3.6. The square is taken in int32_t,
    // so n must stay at or below 46340.
    return 1.0f + 0.05f * float(n) + 0.004f * float(n * n);
}

int32_t WaveController::GetRouteCount()
{
    // Without a field or its routes there counts as one route, so that PickRoutes still has route
    // 0 to pick.
    if (field == nullptr || field->get_Routes() == nullptr)
        return 1;
    return field->get_Routes()->get_Count();
}

WaveInfo* WaveController::GenerateEndlessWave(int32_t n)
{
    auto* wave = pravik::New<WaveInfo>();
    wave->wave = n;
    wave->postDelay = kEndlessPause;
    wave->spawn = GenerateWave(n);
    wave->BuildRouteSets();
    return wave;
}

WaveController::List<WaveInfo*>* WaveController::GenerateWaves(int32_t count)
{
    auto* list = pravik::New<List<WaveInfo*>>();
    for (int32_t n = 1; n <= count; ++n)
        list->Add(GenerateEndlessWave(n));
    return list;
}

WaveInfo* WaveController::AppendEndlessWave()
{
    if (waves == nullptr)
        waves = pravik::New<WaveList>();
    if (waves->waves == nullptr)
        waves->waves = pravik::New<List<WaveInfo*>>();
    // Numbered from the list's length, so the new wave follows those already there: after 10 waves
    // it is wave 11, and in an empty list wave 1.
    WaveInfo* wave = GenerateEndlessWave(waves->waves->get_Count() + 1);
    waves->waves->Add(wave);
    return wave;
}

WaveController::List<int32_t>* WaveController::PickRoutes(int32_t n)
{
    auto* routes = pravik::New<List<int32_t>>();
    // Waves 1 to 3 keep to route 0 and use up no random draw.
    if (n <= 3)
    {
        routes->Add(0);
        return routes;
    }
    const int32_t routeCount = GetRouteCount();
    // Up to wave 9 the sum rounds to 1 or 2: at wave 9 it runs from 0.82 to 1.95. From wave 10 the
    // count is drawn below the number of routes, so 4 routes give 1 to 3 picks.
    int32_t picks;
    if (n <= 9)
    {
        const float base = RandomRange(0.0f, 0.5f) + 1.0f;
        const float spread = float(n) * RandomRange(-0.2f, 0.5f) * 0.1f;
        picks = std::min(Nearest(base + spread), routeCount);
    }
    else
        picks = RandomInt(1, routeCount);
    // The picks are independent, so a route can be in the list twice.
    for (int32_t i = 0; i < picks; ++i)
        routes->Add(RandomInt(0, routeCount));
    return routes;
}

SpawnGroupInfo* WaveController::MakeSpawnGroup(int32_t type, int32_t total, List<int32_t>* routes,
                                               float interval)
{
    auto* group = pravik::New<SpawnGroupInfo>();
    group->type = type;
    // Integer division drops the remainder: a total of 10 over 3 routes gives a count of 3. The
    // list must not be empty, since its length is the divisor.
    group->count = total / pravik::NotNull(routes)->get_Count();
    group->interval = interval;
    group->routes = ToArray(routes);
    return group;
}

int32_t WaveController::PickKind(float difficulty)
{
    auto* pool = pravik::New<List<int32_t>>();
    for (const auto& entry : kRatings)
    {
        if (std::find(std::begin(kSpecialKinds), std::end(kSpecialKinds), entry.kind) !=
            std::end(kSpecialKinds))
            continue;
        // A kind rated exactly at the difficulty gets 5 entries, and each point of distance takes
        // 4 away. At difficulty 2.0 a rating of 1.5 gives 3 entries and 1.3 gives 2; from a
        // distance of 1.125 on there are none.
        int32_t weight = Nearest(5.0f - 4.0f * std::fabs(entry.rating - difficulty));
        if (entry.kind == kFillerKind)
            weight -= 3;
        // Runs once for each of the 13 kinds that are not special, so each top kind gets 13
        // entries. The highest rating is 8, so at this difficulty no kind adds entries by weight.
        if (difficulty >= 10.0f)
            for (int32_t top : kTopKinds)
                pool->Add(top);
        for (int32_t i = 0; i < weight; ++i)
            pool->Add(entry.kind);
    }
    // Happens at difficulty 9.5, for one: too far above the highest rating for any weight, yet
    // below the 10 that adds the top kinds. Without an entry the draw below would read an empty
    // list.
    if (pool->get_Count() == 0)
        pool->Add(kTopPoolKind);
    // The integer draw never reaches its upper bound, so the pool's last
    // entry is only picked when it is the only one.
    return pool->get_Item(RandomInt(0, pool->get_Count() - 1));
}

WaveController::List<SpawnGroupInfo*>* WaveController::GenerateWave(int32_t n)
{
    const float d = GetDifficulty(n);
    auto* groups = pravik::New<List<SpawnGroupInfo*>>();
    // Wave 1 gets 2 or 3 groups; from difficulty 2 on the lower bound already reaches the cap of
    // 4.
    const int32_t groupCount = std::min(int32_t(std::trunc(RandomRange(2.0f * d, 3.0f * d))), 4);
    for (int32_t g = 0; g < groupCount; ++g)
    {
        const float base = RandomRange(0.0f, 0.9f) + 1.0f;
        const float spread = float(n) * RandomRange(-0.1f, 0.5f) * 0.1f;
        // The clamp keeps at least one kind, which the division for the count below relies on.
        const int32_t typeCount = std::clamp(Nearest(base + spread), 1, 3);
        auto* types = pravik::Array<int32_t>::New(size_t(typeCount));
        for (int32_t t = 0; t < typeCount; ++t)
            types->Data()[t] = PickKind(d);
        List<int32_t>* routes = PickRoutes(n);
        auto* group = pravik::New<SpawnGroupInfo>();
        // Up to a difficulty of about 2.33 even the smallest draw exceeds 0.3, so the cap alone
        // sets the interval; past 3.33 the draw always does.
        group->interval = std::min(RandomRange(0.7f, 1.0f) / d, 0.3f);
        group->typeInterval = RandomRange(0.3f, 0.5f) / d;
        const float total = std::min(RandomRange(4.0f * d, 5.0f * d), 10.0f);
        // The total is shared among kinds and routes, then rounded: 10 over 3 kinds and 2 routes
        // is 1.67, so the count is 2.
        group->count = Nearest(total / float(typeCount) / float(routes->get_Count()));
        group->types = types;
        group->routes = ToArray(routes);
        groups->Add(group);
    }
    // True for waves 1 to 6 (wave 6 is at 1.444, wave 7 at 1.546), so the total of 10 - n runs
    // from 9 down to 4.
    if (d < 1.5f)
        groups->Add(MakeSpawnGroup(kFillerKind, 10 - n, PickRoutes(n), 1.0f));

    const struct
    {
        float above;
        int32_t kind;
        int32_t most;
    } specials[] = {{1.5f, 9, 20}, {2.0f, 23, 10}, {4.0f, 6, 10}, {1.5f, 18, 10}};
    for (const auto& special : specials)
    {
        // The chance grows with difficulty: at 3.0 a draw of 1 to 29 passes, and from 10 on every
        // draw does. The draw is skipped when the difficulty is too low, so the number of draws
        // per wave varies.
        if (!(d > special.above && float(RandomInt(1, 100)) < 10.0f * d))
            continue;
        const int32_t total = std::min(int32_t(std::trunc(2.0f * d)), special.most);
        // Drawn in its own statement before the routes, because C++ leaves the evaluation order of
        // call arguments open and the order of draws must stay fixed.
        const float interval = RandomRange(0.2f, 1.0f);
        List<int32_t>* routes = PickRoutes(n);
        // Each special group goes to the front, so the last one to pass comes first in the wave,
        // ahead of the mixed groups.
        groups->Insert(0, MakeSpawnGroup(special.kind, total, routes, interval));
    }
    return groups;
}

namespace
{
pravik::FieldInfo kWaveControllerFields[] = {
    PRAVIK_FIELD(WaveController, endless, pravik::kFieldPrivate),
    PRAVIK_FIELD(WaveController, running, pravik::kFieldPrivate),
    PRAVIK_FIELD(WaveController, allWavesDone, pravik::kFieldPrivate),
    PRAVIK_FIELD(WaveController, betweenWaves, pravik::kFieldPrivate),
    PRAVIK_FIELD(WaveController, requestPending, pravik::kFieldPrivate),
    PRAVIK_FIELD(WaveController, countdown, pravik::kFieldPrivate),
    PRAVIK_FIELD(WaveController, waveCount, pravik::kFieldPrivate),
    PRAVIK_FIELD(WaveController, waveIndex, pravik::kFieldPrivate),
    PRAVIK_FIELD(WaveController, field, pravik::kFieldPrivate),
    PRAVIK_FIELD(WaveController, waves, pravik::kFieldPrivate),
    PRAVIK_FIELD(WaveController, random, pravik::kFieldPrivate),
};
pravik::MethodInfo kWaveControllerMethods[] = {
    PRAVIK_CTOR(WaveController, kPublicMethod),
    PRAVIK_METHOD(WaveController, LoadWaves, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(WaveController, StartEndless, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(WaveController, StartWaves, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(WaveController, StopWaves, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(WaveController, RequestNextWave, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(WaveController, get_AllWavesDone, kAccessorMethod),
    PRAVIK_METHOD(WaveController, IsBetweenWaves, kPublicMethod),
    PRAVIK_METHOD(WaveController, IsRequestPending, kPublicMethod),
    PRAVIK_METHOD(WaveController, get_Countdown, kAccessorMethod),
    PRAVIK_METHOD(WaveController, GetWaveCount, kPublicMethod),
    PRAVIK_METHOD(WaveController, GetWaveIndex, kPublicMethod),
    PRAVIK_METHOD(WaveController, RandomRange, kPublicMethod),
    PRAVIK_METHOD(WaveController, RandomInt, kPublicMethod),
    PRAVIK_METHOD(WaveController, GetDifficulty, kStaticMethod),
    PRAVIK_METHOD(WaveController, GenerateWaves, kPublicMethod),
    PRAVIK_METHOD(WaveController, AppendEndlessWave, kPublicMethod),
    PRAVIK_METHOD(WaveController, GenerateWave, kPublicMethod),
    PRAVIK_METHOD(WaveController, PickRoutes, kPublicMethod),
    PRAVIK_METHOD(WaveController, MakeSpawnGroup, kStaticMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(WaveController, {.image = kGameImage,
                                     .name = "WaveController",
                                     .fields = kWaveControllerFields,
                                     .methods = kWaveControllerMethods});

} // namespace game
