// The endless waves: the seeded generator against the class library's
// subtractive generator, the difficulty curve, and the waves one level title
// always gets, on a board with a route table of the test's size.
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>

#include "game/board/FieldManager.h"
#include "game/board/Route.h"
#include "game/waves/WaveController.h"
#include "platform/pravik/Random.h"
#include "tests/game/support/GameSceneTest.h"
#include "tests/managed/engine/TestHelpers.h"

namespace EndlessWaveTests
{
namespace
{
using game::SpawnGroupInfo;
using game::WaveController;
using game::WaveInfo;
using game::WaveRandom;

TEST(WaveRandom, SeedsAsTheClassLibraryGeneratorAndDrawsWithItsCursorsThirtyOneApart)
{
    for (int32_t seed : {0, 1, 42, -7, 161803398, INT32_MAX})
    {
        auto* ours = pravik::New<WaveRandom>(seed);
        auto* library = pravik::New<System::Random>(seed);
        for (int i = 1; i <= 55; ++i)
            ASSERT_EQ(ours->table->Data()[i], library->m_SeedArray->Data()[i]) << seed << " word " << i;
        // The library's generator with its second cursor moved gives the same
        // stream (its draws never reach the modulus either).
        library->m_NextP = 31;
        // 500 draws take the cursors round the 55 words about nine times, so words rewritten by
        // earlier draws are compared too, not just the seeded ones.
        for (int i = 0; i < 500; ++i)
            ASSERT_EQ(ours->Sample(), double(library->InternalSample()) / WaveRandom::kModulus)
                << seed << " draw " << i;
    }
}

TEST(WaveRandom, TheMostNegativeSeedActsAsTheLargestAndSignDoesNotMatter)
{
    // INT32_MIN has no positive counterpart in 32 bits, so its sign cannot simply be dropped as it
    // can for -12345; INT32_MAX takes its place.
    auto* lowest = pravik::New<WaveRandom>(INT32_MIN);
    auto* largest = pravik::New<WaveRandom>(INT32_MAX);
    auto* negative = pravik::New<WaveRandom>(-12345);
    auto* positive = pravik::New<WaveRandom>(12345);
    for (int i = 0; i < 100; ++i)
    {
        ASSERT_EQ(lowest->Sample(), largest->Sample());
        ASSERT_EQ(negative->Sample(), positive->Sample());
    }
}

TEST(WaveRandom, IntegerDrawsTakeNoSampleForASpanOfOneAndNeverReachTheirTop)
{
    // Twins with one seed: their next samples agree as long as neither has drawn more than the
    // other, which shows below whether Int took a sample.
    auto* drawn = pravik::New<WaveRandom>(9);
    auto* fresh = pravik::New<WaveRandom>(9);
    EXPECT_EQ(drawn->Int(5, 6), 5);
    EXPECT_EQ(drawn->Int(5, 5), 5);
    EXPECT_EQ(drawn->Int(-3, -2), -3);
    EXPECT_EQ(drawn->Sample(), fresh->Sample()) << "no sample was taken";
    EXPECT_EQ(managed_tests::RaisedClass([&] { drawn->Int(3, 2); }), "ArgumentOutOfRangeException");

    // 2000 draws over four values make a missing value practically impossible, so the set shows
    // both that 0 and 3 occur and that 4 does not.
    std::set<int32_t> seen;
    for (int i = 0; i < 2000; ++i)
        seen.insert(drawn->Int(0, 4));
    EXPECT_EQ(seen, (std::set<int32_t>{0, 1, 2, 3}));
    // Wide spans in 64-bit: the full int range stays inside it.
    for (int i = 0; i < 100; ++i)
    {
        // The span here is 2^32 - 1, which a 32-bit subtraction would turn into -1.
        const int32_t wide = drawn->Int(INT32_MIN, INT32_MAX);
        EXPECT_LT(wide, INT32_MAX);
    }
}

TEST(WaveRandom, RangesFollowTheSampleInDoublePrecision)
{
    auto* drawn = pravik::New<WaveRandom>(77);
    auto* fresh = pravik::New<WaveRandom>(77);
    for (int i = 0; i < 50; ++i)
    {
        const double sample = fresh->Sample();
        // Both ends are widened to double before the subtraction and the result is narrowed once
        // at the end; float arithmetic rounds at other places and could miss this exact
        // comparison. A sample of 0.5 gives about 0.15.
        ASSERT_EQ(drawn->Range(-0.2f, 0.5f), float(double(-0.2f) + (double(0.5f) - double(-0.2f)) * sample));
    }
}

TEST(WaveRandom, TitlesHashByThirtyOneOverTheirCodeUnitsWrappingIn32Bits)
{
    EXPECT_EQ(WaveRandom::HashTitle(nullptr), 0);
    EXPECT_EQ(WaveRandom::HashTitle(System::String::New("")), 0);
    // The first unit is multiplied once and the last not at all: 97 * 31 + 98 = 3105.
    EXPECT_EQ(WaveRandom::HashTitle(System::String::New("ab")), 97 * 31 + 98);
    // Long titles wrap: computed here in unsigned arithmetic.
    const std::string title = "The Crypt Below The Old Watchtower";
    // Unsigned overflow wraps by definition while signed overflow is undefined in C++, so the sum
    // is kept unsigned and converted at the end.
    uint32_t expected = 0;
    for (char c : title)
        expected = expected * 31u + uint8_t(c);
    EXPECT_EQ(WaveRandom::HashTitle(System::String::New(title)), int32_t(expected));
    // UTF-16 units, not bytes.
    const char16_t accented[] = {u'\u00e9', u'x'};
    // The accented letter is one unit, 0xe9, but two bytes in UTF-8: 233 * 31 + 120 = 7343, and a
    // hash over bytes would give another number.
    EXPECT_EQ(WaveRandom::HashTitle(System::String::NewUtf16(accented, 2)), 0xe9 * 31 + 'x');
}

TEST(WaveDifficulty, GrowsAlongOneCurve)
{
    // The six points fit 1 + 0.05 n + 0.004 n^2: for n = 10 that is 1 + 0.5 + 0.4 = 1.9. They show
    // the curve passing 1.5 between waves 6 and 7 and standing above 10 at wave 50, which the wave
    // tests below depend on.
    const struct
    {
        int32_t n;
        float d;
    } cases[] = {{1, 1.054f}, {6, 1.444f}, {7, 1.546f}, {10, 1.9f}, {20, 3.6f}, {50, 13.5f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(WaveController::GetDifficulty(c.n), c.d) << c.n;
}

class EndlessWaves : public GameSceneTest
{
protected:
    // A controller on a board with that many routes.
    WaveController* Controller(int32_t routeCount, int32_t seed)
    {
        auto* board = MakeGameObject("Board")->AddComponent<game::FieldManager>();
        // Routes are keyed 0 to routeCount - 1, and every call makes a new board and controller,
        // so two calls with one seed start from the same generator state.
        board->routes = pravik::New<game::FieldManager::Map<int32_t, game::Route*>>();
        for (int32_t i = 0; i < routeCount; ++i)
            board->routes->Add(i, pravik::New<game::Route>(i));
        auto* controller = MakeGameObject("Waves")->AddComponent<WaveController>();
        controller->field = board;
        controller->SeedGenerator(seed);
        return controller;
    }

    // Turns the group into text so that whole waves compare in one expression. Floats get six
    // decimals from std::to_string. A null array leaves just its label, so a filler group on route
    // 0 ends in "types routes 0".
    static std::string Describe(SpawnGroupInfo* group)
    {
        std::string text = "type " + std::to_string(group->type) + " count " + std::to_string(group->count) +
                           " offset " + std::to_string(group->timeOffset) + " interval " +
                           std::to_string(group->interval) + " typeInterval " +
                           std::to_string(group->typeInterval);
        text += " types";
        if (group->types)
            for (uint32_t i = 0; i < group->types->Length(); ++i)
                text += " " + std::to_string(group->types->Data()[i]);
        text += " routes";
        if (group->routes)
            for (uint32_t i = 0; i < group->routes->Length(); ++i)
                text += " " + std::to_string(group->routes->Data()[i]);
        return text;
    }
    static std::string Describe(WaveInfo* wave)
    {
        std::string text = "wave " + std::to_string(wave->wave) + " pause " + std::to_string(wave->postDelay);
        for (SpawnGroupInfo* group : *wave->spawn)
            text += "\n  " + Describe(group);
        return text;
    }
};

TEST_F(EndlessWaves, OneTitleGivesTheSameElevenWavesOnEveryStart)
{
    const int32_t seed = WaveRandom::HashTitle(System::String::New("Crypt of Echoes"));
    std::string first, second;
    // Both rounds build their own controller, so equal texts mean that the waves follow from the
    // seed and the route count, not from state left by the first round.
    for (std::string* into : {&first, &second})
    {
        auto* waves = Controller(3, seed)->GenerateWaves(WaveController::kInitialEndlessWaves);
        ASSERT_EQ(waves->get_Count(), 11);
        for (int32_t i = 0; i < waves->get_Count(); ++i)
        {
            EXPECT_EQ(waves->get_Item(i)->wave, i + 1);
            EXPECT_EQ(waves->get_Item(i)->postDelay, 15.0f);
            *into += Describe(waves->get_Item(i)) + "\n";
        }
    }
    EXPECT_EQ(first, second);
    auto* other = Controller(3, seed + 1)->GenerateWaves(11);
    std::string third;
    for (WaveInfo* wave : *other)
        third += Describe(wave) + "\n";
    EXPECT_NE(first, third) << "another title, other waves";
}

TEST_F(EndlessWaves, EarlyWavesUseRouteZeroAndEndWithTheirFillerGroup)
{
    for (int32_t seed : {1, 2, 3, 4, 5})
    {
        WaveController* controller = Controller(4, seed);
        auto* waves = controller->GenerateWaves(6);
        // Index 0 to 2 are waves 1 to 3: despite four routes on the board their groups use route 0
        // alone.
        for (int32_t i = 0; i < 3; ++i)
            for (SpawnGroupInfo* group : *waves->get_Item(i)->spawn)
            {
                ASSERT_EQ(group->routes->Length(), 1u);
                EXPECT_EQ(group->routes->Data()[0], 0);
            }
        // Waves 1 to 6 stay below difficulty 1.5: a group of kind 15 closes
        // each, ten less the wave number on one route, one a second.
        for (int32_t i = 0; i < 6; ++i)
        {
            SpawnGroupInfo* last =
                waves->get_Item(i)->spawn->get_Item(waves->get_Item(i)->spawn->get_Count() - 1);
            EXPECT_EQ(last->type, 15);
            EXPECT_EQ(last->types, nullptr);
            EXPECT_EQ(last->timeOffset, -1.0f);
            EXPECT_EQ(last->interval, 1.0f);
            // An upper limit, since sharing a number among routes may leave a remainder: wave 4
            // has 10 - 4 = 6, and four routes with one unit each make 4.
            EXPECT_EQ(last->count * int32_t(last->routes->Length()) <= 10 - (i + 1), true);
            if (i == 0)
            {
                EXPECT_EQ(last->count, 9);
                EXPECT_EQ(Describe(last), "type 15 count 9 offset -1.000000 interval 1.000000 typeInterval "
                                          "0.000000 types routes 0");
            }
        }
        // The mixed groups of wave 1: 2 (2 d = 2.1 to 3 d = 3.2, so 2 or 3)
        // groups of one to three picks, kinds of the walked table only.
        WaveInfo* wave = waves->get_Item(0);
        const int32_t mixed = wave->spawn->get_Count() - 1;
        EXPECT_GE(mixed, 2);
        EXPECT_LE(mixed, 3);
        const std::set<int32_t> walkable = {15, 0, 1, 2, 4, 5, 10, 3, 20, 17, 21, 19, 22};
        for (int32_t g = 0; g < mixed; ++g)
        {
            SpawnGroupInfo* group = wave->spawn->get_Item(g);
            EXPECT_EQ(group->type, 30);
            ASSERT_NE(group->types, nullptr);
            EXPECT_GE(group->types->Length(), 1u);
            EXPECT_LE(group->types->Length(), 3u);
            for (uint32_t t = 0; t < group->types->Length(); ++t)
                EXPECT_TRUE(walkable.count(group->types->Data()[t])) << group->types->Data()[t];
            EXPECT_LE(group->interval, 0.3f);
            EXPECT_GT(group->typeInterval, 0.3f / WaveController::GetDifficulty(1) - 1e-6f);
        }
        // The groups of wave 1 share route 0, which is entered once however many groups use it.
        EXPECT_EQ(wave->normalRoutes->get_Count(), 1);
        EXPECT_TRUE(wave->normalRoutes->Contains(0));
    }
}

TEST_F(EndlessWaves, AOneRouteBoardAlwaysPicksRouteZero)
{
    WaveController* controller = Controller(1, 11);
    for (int32_t n = 1; n <= 40; ++n)
    {
        auto* routes = controller->PickRoutes(n);
        ASSERT_GE(routes->get_Count(), 1) << n;
        for (int32_t r : *routes)
            EXPECT_EQ(r, 0) << n;
    }
    // With several routes, later waves spread over all of them.
    WaveController* wide = Controller(3, 11);
    // Equality with the full set shows two things: no route is left out over these 51 waves, and
    // no number beyond the board's three is picked.
    std::set<int32_t> used;
    for (int32_t n = 10; n <= 60; ++n)
        for (int32_t r : *wide->PickRoutes(n))
            used.insert(r);
    EXPECT_EQ(used, (std::set<int32_t>{0, 1, 2}));
}

TEST_F(EndlessWaves, FromDifficultyTenTheStrongKindsFillTheMixedGroups)
{
    WaveController* controller = Controller(2, 5);
    ASSERT_GE(WaveController::GetDifficulty(50), 10.0f);
    const std::set<int32_t> strong = {20, 17, 21, 19, 22};
    const std::set<int32_t> specials = {6, 9, 18, 23};
    for (SpawnGroupInfo* group : *controller->GenerateWave(50))
    {
        // A null types array marks a group of one kind. A filler of kind 15 would land here as
        // well and fail the test of specials, so this also shows that wave 50 has none.
        if (group->types == nullptr)
        {
            // A special group alone: kind 9 (up to 20) or 23, 6, 18 (up to
            // ten), split over its routes.
            EXPECT_TRUE(specials.count(group->type)) << Describe(group);
            EXPECT_LE(group->count * int32_t(group->routes->Length()), group->type == 9 ? 20 : 10);
            continue;
        }
        for (uint32_t t = 0; t < group->types->Length(); ++t)
            EXPECT_TRUE(strong.count(group->types->Data()[t])) << Describe(group);
    }
}

TEST_F(EndlessWaves, SpecialGroupsGoFirstInReverseOrderOfTheirTests)
{
    // Over many seeds at a difficulty where all four may pass, the specials
    // lead the list, 18 before 6 before 23 before 9 when present together.
    const int order[] = {18, 6, 23, 9};
    int sawAll = 0;
    for (int32_t seed = 1; seed <= 40; ++seed)
    {
        auto* groups = Controller(2, seed)->GenerateWave(30);
        std::vector<int32_t> leading;
        for (SpawnGroupInfo* group : *groups)
        {
            if (group->types != nullptr)
                break;
            leading.push_back(group->type);
        }
        int position = 0;
        // position moves forward and never back, so kinds may be missing but not swapped: 6 then 9
        // goes to 1 and then 3, while 9 then 6 runs to 4 and fails.
        for (int32_t kind : leading)
        {
            while (position < 4 && order[position] != kind)
                ++position;
            ASSERT_LT(position, 4) << "out of order in seed " << seed;
        }
        // Counts the seeds that gave four specials. Without one such seed the order of the full
        // set would go unchecked, hence the test after the loop.
        sawAll += leading.size() == 4;
        for (size_t i = leading.size(); i < size_t(groups->get_Count()); ++i)
            EXPECT_NE(groups->get_Item(int32_t(i))->types, nullptr) << "specials only at the front";
    }
    EXPECT_GT(sawAll, 0);
}

TEST_F(EndlessWaves, AnAppendedWaveContinuesTheSequence)
{
    WaveController* controller = Controller(3, 321);
    // The generated list is stored by hand because AppendEndlessWave extends the controller's own
    // list.
    controller->waves = pravik::New<game::WaveList>();
    controller->waves->waves = controller->GenerateWaves(11);
    WaveInfo* twelfth = controller->AppendEndlessWave();
    EXPECT_EQ(twelfth->wave, 12);
    EXPECT_EQ(controller->waves->waves->get_Count(), 12);

    // Twelve waves in one go must take the same draws as eleven and then one, so appending may
    // neither reseed the generator nor skip a sample.
    auto* straight = Controller(3, 321)->GenerateWaves(12);
    EXPECT_EQ(Describe(twelfth), Describe(straight->get_Item(11)));
}

} // namespace
} // namespace EndlessWaveTests
