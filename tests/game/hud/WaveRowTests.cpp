// The wave rows of the HUD and the wave record's own operations: the set-up
// with the routes' entrances and exits, the scroll, the fade and the early
// call's burst, the pulse on a tapped endpoint; the spawning
// time (with bad numbers kept finite), the boss test and the route sets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "game/board/Route.h"
#include "game/data/WaveList.h"
#include "game/effects/DungeonDecorator.h"
#include "game/hud/WaveRow.h"
#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/sprites/px2dBaseSprite.h"
#include "game/toolkit2d/text/px2dTextMesh.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Transform.h"
#include "platform/pravik/json/JsonText.h"
#include "tests/game/data/LogCatcher.h"
#include "tests/game/hud/BuildUiScene.h"

namespace GameTests
{
// Keeps the sparkles and flashes it is asked for.
class SparkleDecorator final : public game::DungeonDecorator
{
    // Together with PRAVIK_DEFINE_CLASS below, this makes the class known to the object system, so
    // that AddComponent can create it like a component of the game.
    PRAVIK_OBJECT(SparkleDecorator, game::DungeonDecorator)
public:
    void Ctor() { game::DungeonDecorator::Ctor(); }

    struct Sparkle
    {
        // The fields stand in the order of ShowSprite's parameters. The braces in push_back fill
        // them by position, so a change of order here has to be made there too.
        int32_t count;
        int32_t sprite;
        TavroEngine::Vector3 at;
        float speed;
        TavroEngine::Vector2 direction;
        float size;
    };
    // Static, so what one test records is still there for the next; a test clears both lists
    // before it counts.
    static std::vector<Sparkle> sparkles;
    static std::vector<std::string> flashes;

protected:
    void ShowSprite(int32_t count, int32_t sprite, TavroEngine::Vector3 at, float speed,
                    TavroEngine::Vector2 direction, float size) override
    {
        sparkles.push_back({count, sprite, at, speed, direction, size});
    }
    // A flash is kept as one line of text, so that name, place and scale are compared together.
    // Rounding the place to three decimals absorbs small float differences.
    void ShowFlash(System::String* name, TavroEngine::Vector2 at, TavroEngine::Vector3 scale) override
    {
        char line[96];
        std::snprintf(line, sizeof line, " at %.3f,%.3f scale %.1f,%.1f,%.1f", at.x, at.y, scale.x, scale.y,
                      scale.z);
        flashes.push_back(System::String::ToUtf8(name) + line);
    }
};
std::vector<SparkleDecorator::Sparkle> SparkleDecorator::sparkles;
std::vector<std::string> SparkleDecorator::flashes;

namespace
{
pravik::MethodInfo kSparkleMethods[] = {PRAVIK_CTOR(SparkleDecorator, game::kPublicMethod)};
} // namespace
PRAVIK_DEFINE_CLASS(SparkleDecorator, {.image = game::kGameImage,
                                       .nameSpace = "GameTests",
                                       .name = "SparkleDecorator",
                                       .methods = kSparkleMethods});
} // namespace GameTests

namespace WaveRowTests
{
namespace
{
using game::SpawnGroupInfo;
using game::WaveInfo;
using game::WaveRow;
using System::String;

// Waves are read from JSON so that a field left out takes the record's own default, which several
// tests depend on.
WaveInfo* ReadWave(const std::string& json)
{
    return pravik::JsonText::Deserialize<WaveInfo*>(json.c_str(), "wave");
}

TEST(WaveRecord, TheSpawnDurationAddsTheSequentialGroupsAndTakesTheLatestOffsetWhenLater)
{
    struct Case
    {
        const char* spawn;
        float seconds;
    };
    // A group without an offset lasts count times the sum of its interval and one typeInterval per
    // type: 3 * (1 + 2 * 0.5) = 6. Such groups add up, and a later timeOffset replaces the sum, as
    // 10 does over 4 * 2 = 8. A count of 0 or less still counts as one, so the fifth case is 2 + 3
    // = 5.
    const Case cases[] = {
        {R"([{"timeOffset": 4}, {"count": 3, "interval": 2}])", 6.0f},
        {R"([{"count": 1, "types": [1, 2, 3], "typeInterval": 0.5}])", 1.5f},
        {R"([{"timeOffset": 4}, {"timeOffset": 9}, {"timeOffset": 2.5}])", 9.0f},
        {R"([{"count": 3, "types": [1, 2], "interval": 1, "typeInterval": 0.5}])", 6.0f},
        {R"([{"count": 0, "interval": 2}, {"count": 2, "interval": 1.5}])", 5.0f},
        {R"([{"timeOffset": 10}, {"count": 4, "interval": 2}])", 10.0f},
        // Bad numbers count as no time.
        {R"([{"count": -5, "interval": 2}, {"count": 3, "interval": -1}])", 2.0f},
        {R"([{"count": 3, "types": [1], "interval": 1, "typeInterval": -4}])", 3.0f},
    };
    for (const Case& c : cases)
    {
        WaveInfo* wave = ReadWave(std::string(R"({"wave": 1, "spawn": )") + c.spawn + "}");
        ASSERT_NE(wave, nullptr) << c.spawn;
        EXPECT_FLOAT_EQ(wave->GetSpawnDuration(), c.seconds) << c.spawn;
    }
}

TEST(WaveRecord, NotFiniteTimesKeepTheDurationFinite)
{
    auto* wave = pravik::New<WaveInfo>();
    wave->spawn = pravik::New<System::Collections::Generic::List<SpawnGroupInfo*>>();
    // Besides NaN and infinity there is 1e38, which is finite itself but passes the largest float,
    // about 3.4e38, once it is multiplied by the count.
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 1e38f})
    {
        auto* group = pravik::New<SpawnGroupInfo>();
        group->count = 2000000000;
        group->interval = bad;
        // The 1e38 group gets a negative offset, so that its huge interval is what is tried and
        // not a late start.
        group->timeOffset = bad == 1e38f ? -1.0f : bad;
        wave->spawn->Add(group);
    }
    EXPECT_TRUE(std::isfinite(wave->GetSpawnDuration()));
    // A wave with no list of groups at all takes no time, and asking it must not fail.
    wave->spawn = nullptr;
    EXPECT_EQ(wave->GetSpawnDuration(), 0.0f);
}

TEST(WaveRecord, AWaveWithoutABossNamesThirtyAndOnlyKind25IsTheBoss)
{
    WaveInfo* plain = ReadWave(R"({"wave": 1, "spawn": []})");
    // The default is 30 and not 0, so a boss value other than 0 does not mean that the wave has a
    // boss.
    EXPECT_EQ(plain->boss, 30);
    EXPECT_FALSE(plain->IsBossType25());
    WaveInfo* boss = ReadWave(R"({"wave": 2, "spawn": [], "boss": 25, "boss_route": 1})");
    EXPECT_TRUE(boss->IsBossType25());
    EXPECT_EQ(boss->boss_route, 1);
    EXPECT_FALSE(ReadWave(R"({"wave": 3, "spawn": [], "boss": 24})")->IsBossType25());
}

TEST(WaveRecord, RouteSetsSplitTheRoutesOfKind8FromTheOthers)
{
    WaveInfo* wave = ReadWave(R"({"wave": 1, "spawn": [
        {"types": [8, 3], "routes": [0, 1]},
        {"type": 8, "route": 2},
        {"type": 4, "route": 3},
        {"type": 4, "route": 0}]})");
    // The first group mixes kind 8 with another kind, so its routes 0 and 1 go into both sets.
    // Route 2 is used by kind 8 alone and route 3 by kind 4 alone. The last group names route 0
    // again, which the set keeps once.
    wave->BuildRouteSets();
    // Copies a set in the order it is walked, so the comparisons below hold the order of the
    // routes as well as their numbers.
    auto ids = [](System::Collections::Generic::HashSet<int32_t>* set)
    {
        std::vector<int32_t> out;
        for (int32_t id : *set)
            out.push_back(id);
        return out;
    };
    EXPECT_EQ(ids(wave->normalRoutes), (std::vector<int32_t>{0, 1, 3}));
    EXPECT_EQ(ids(wave->type8Routes), (std::vector<int32_t>{0, 1, 2}));
}

class WaveRowTest : public BuildUiScene
{
protected:
    void SetUp() override
    {
        BuildUiScene::SetUp();
        // Two routes with nothing in common: route 0 runs from a to 7 and route 1 from b to 8.
        // Each therefore brings an entrance and an exit of its own.
        ASSERT_TRUE(BuildBoard({"b0008", "a0007", "11111"}, R"([["a", "7"], ["b", "8"]])"));
        m_List = MakeGameObject("List")->get_transform();
        m_Row = MakeRow();
        // Route 0 is named by both groups, so the tests can see that its endpoints are collected
        // only once.
        m_Wave =
            ReadWave(R"({"wave": 3, "spawn": [{"type": 1, "route": 0}, {"type": 2, "routes": [1, 0]}]})");
    }
    // Builds a row with its parts attached by hand and the HUD already set, ready for Setup. Tests
    // call it again when they need a row that nothing has touched.
    WaveRow* MakeRow()
    {
        TavroEngine::GameObject* holder = MakeGameObject("Row");
        auto* row = holder->AddComponent<WaveRow>();
        row->row = holder->get_transform();
        row->background = Sprite("Background", holder);
        row->overlay = Sprite("Overlay", holder);
        row->label = Text("Label", holder);
        row->hiddenMark = MakeGameObject("Hidden", holder);
        row->hiddenMark->SetActive(false);
        row->icons = pravik::Array<TavroEngine::Component*>::New({Sprite("Icon", holder)});
        row->SetHud(m_BuildHud);
        return row;
    }
    std::string Label() { return String::ToUtf8(m_Row->label->GetText()); }

    TavroEngine::Transform* m_List = nullptr;
    WaveRow* m_Row = nullptr;
    WaveInfo* m_Wave = nullptr;
};

TEST_F(WaveRowTest, SetupNumbersThePlacesTheRowAndCollectsTheRoutesEndpoints)
{
    m_Row->Setup(2, m_Wave, m_List);
    EXPECT_EQ(Label(), "3");
    EXPECT_EQ(m_Row->waveNumber, 3);
    EXPECT_EQ(m_Row->row->get_parent(), m_List);
    const TavroEngine::Vector3 at = m_Row->row->get_localPosition();
    EXPECT_FLOAT_EQ(at.x, -0.09f);
    // Rows stand 0.4 apart along the list, so index 2 is at 2 * 0.4 = 0.8.
    EXPECT_FLOAT_EQ(at.y, 0.8f);
    EXPECT_FLOAT_EQ(at.z, -0.01f);
    EXPECT_FALSE(m_Row->icons->Data()[0]->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(m_Row->hiddenMark->get_activeSelf());
    game::Route* first = m_Board->GetRoute(0);
    game::Route* second = m_Board->GetRoute(1);
    EXPECT_TRUE(m_Row->entrances->Contains(first->startMarker));
    EXPECT_TRUE(m_Row->entrances->Contains(second->startMarker));
    EXPECT_TRUE(m_Row->exits->Contains(first->endMarker));
    EXPECT_TRUE(m_Row->exits->Contains(second->endMarker));
    // The wave names three routes in all but only two different ones.
    EXPECT_EQ(m_Row->entrances->get_Count(), 2);

    m_Row->SetScroll(0.25f);
    // The scroll is added to the row's own place, 0.8 + 0.25, and does not replace it.
    EXPECT_FLOAT_EQ(m_Row->row->get_localPosition().y, 1.05f);
}

TEST_F(WaveRowTest, AHiddenWaveShowsItsMarkAndNoNumberAndAMissingRouteIsSkipped)
{
    WaveInfo* stray = ReadWave(R"({"wave": 1, "spawn": [{"type": 1, "route": 5}, {"type": 1, "route": 1}]})");
    // Has to exist before SetupHidden runs, or the message about the route would not be caught.
    LogCatcher log;
    m_Row->SetupHidden(0, stray, m_List);
    EXPECT_EQ(Label(), "");
    EXPECT_TRUE(m_Row->hiddenMark->get_activeSelf());
    EXPECT_EQ(log.Count("route 5, which the board lacks"), 1);
    // The missing route comes first in the wave, so this also shows that the groups after it are
    // still read.
    EXPECT_EQ(m_Row->entrances->get_Count(), 1);
    EXPECT_TRUE(m_Row->entrances->Contains(m_Board->GetRoute(1)->startMarker));
}

// A row's taps, its tooltip and its selection are played on the production
// HUD of the stage (tests/Classes/flow/PlayerFlowTests.cpp).

TEST_F(WaveRowTest, AStartedWaveFadesItsOverlayOnRealTimeAndCountsAsPassed)
{
    m_Row->Setup(0, m_Wave, m_List);
    // With game time stopped, only a fade on real time can move the overlay.
    SetTimeScale(0.0f);
    m_Row->Finish(false);
    EXPECT_TRUE(m_Row->passed);
    Advance(0.5);
    // The fade lasts 1 s and takes a first step of 0.01 s at once, which makes 0.51 after half a
    // second. The alpha is then 1 - sin(0.801), about 0.28.
    EXPECT_NEAR(m_Row->overlay->GetColor().a, 1.0f + std::sin(-1.5707963f * 0.51f), 0.02f);
    Advance(0.6);
    EXPECT_LT(m_Row->overlay->GetColor().a, 0.01f);
    SetTimeScale(1.0f);
}

TEST_F(WaveRowTest, AnEarlyCallBurstsIntoSixteenSparklesAroundTheRowsCentreAndOneFlash)
{
    using GameTests::SparkleDecorator;
    auto* sparkles = MakeGameObject("Sparkles")->AddComponent<SparkleDecorator>();
    // The decorator in use is shared by the whole program. It is put back before the first ASSERT,
    // because a failing ASSERT leaves the test at once and Instance would go on pointing at this
    // test's object.
    game::DungeonDecorator* kept = game::DungeonDecorator::Instance;
    game::DungeonDecorator::Instance = sparkles;
    SparkleDecorator::sparkles.clear();
    SparkleDecorator::flashes.clear();
    // The list is moved away from the origin to show that the effects get world positions and not
    // places within the list.
    m_List->set_position(TavroEngine::Vector3(1.0f, 2.0f, -0.5f));
    m_Row->Setup(1, m_Wave, m_List);
    m_Row->Finish(true);
    game::DungeonDecorator::Instance = kept;

    // The list's x, the row's offset in it and half-way across the row: 0.995. In the same way y
    // is 2 + 0.4 for index 1 + 0.21 = 2.61.
    const float cx = 1.0f - 0.09f + 0.085f;
    const float cy = 2.0f + 0.4f + 0.21f;
    ASSERT_EQ(SparkleDecorator::sparkles.size(), 16u);
    for (const SparkleDecorator::Sparkle& s : SparkleDecorator::sparkles)
    {
        EXPECT_EQ(s.count, 1);
        EXPECT_EQ(s.sprite, 212);
        const float dx = s.at.x - cx;
        const float dy = s.at.y - cy;
        EXPECT_LE(std::fabs(dx), 0.06f + 1e-4f);
        EXPECT_LE(std::fabs(dy), 0.17f + 1e-4f);
        // The list's depth of -0.5 plus the row's own -0.01.
        EXPECT_NEAR(s.at.z, -0.51f, 1e-4f);
        EXPECT_GE(s.size, 0.4f);
        EXPECT_LE(s.size, 0.6f);
        EXPECT_GE(s.speed, 0.5f);
        EXPECT_LE(s.speed, 0.6f);
        // Outward, along the offset.
        const float length = std::sqrt(dx * dx + dy * dy);
        // Almost at the centre the offset has no dependable direction, and at the centre itself
        // this would divide by zero.
        if (length > 1e-3f)
        {
            EXPECT_NEAR(s.direction.x, dx / length, 0.01f);
            EXPECT_NEAR(s.direction.y, dy / length, 0.01f);
        }
    }
    char flash[96];
    // The same format as in ShowFlash; the two have to be changed together.
    std::snprintf(flash, sizeof flash, "%s at %.3f,%.3f scale 1.0,1.0,1.0", WaveRow::kBurstEffect, cx, cy);
    EXPECT_EQ(SparkleDecorator::flashes, (std::vector<std::string>{flash}));

    // A row whose wave starts on its own only fades.
    SparkleDecorator::sparkles.clear();
    // Put in place again so that a burst, if there were one, would be recorded.
    game::DungeonDecorator::Instance = sparkles;
    MakeRow()->Finish(false);
    game::DungeonDecorator::Instance = kept;
    EXPECT_TRUE(SparkleDecorator::sparkles.empty());
}

TEST_F(WaveRowTest, ATappedEndpointPulsesTheRowsThatUseItOnGameTime)
{
    m_Row->Setup(0, m_Wave, m_List);
    const int32_t entrance = m_Board->GetRoute(0)->startMarker;
    const int32_t exit = m_Board->GetRoute(1)->endMarker;
    const TavroEngine::Color plain = m_Row->background->GetColor();
    // Matches none of the wave's entrances, so the background has to keep its colour.
    m_Row->PulseIfEntrance(entrance + 100);
    Advance(0.2);
    EXPECT_EQ(m_Row->background->GetColor(), plain) << "an entrance the wave does not use";

    m_Row->PulseIfExit(exit);
    Advance(0.25);
    // The brightness swings between 1 and 0.2. After 0.25 s and the first step of 0.01 s it is 0.6
    // + 0.4 * cos(1.56), about 0.60. It changes by up to 0.024 a frame, so the tolerance allows
    // for nearly three frames.
    const float b = 0.6f + 0.4f * std::cos(6.0f * 0.26f);
    EXPECT_NEAR(m_Row->background->GetColor().r, b, 0.07f);
    EXPECT_EQ(m_Row->background->GetColor().a, 1.0f);

    WaveRow* idle = MakeRow();
    idle->Setup(1, m_Wave, m_List);
    idle->get_gameObject()->SetActive(false);
    const TavroEngine::Color before = idle->background->GetColor();
    idle->PulseIfEntrance(entrance);
    // Switched on again so that a pulse that had only been put off would show in the frames that
    // follow. The request must be dropped, not kept for later.
    idle->get_gameObject()->SetActive(true);
    Advance(0.2);
    EXPECT_EQ(idle->background->GetColor(), before) << "an inactive row does not pulse";
}

} // namespace
} // namespace WaveRowTests
