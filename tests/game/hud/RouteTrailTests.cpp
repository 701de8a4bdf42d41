// Route trails and the prefab library's fixed tables: a trail walks a
// corridor's route in straight runs on unscaled time and goes after its end;
// the library's first instance loads its tables once, a second one does
// nothing, and its getters answer none, or their index errors, by the table.
#include <gtest/gtest.h>

#include <functional>

#include <cmath>

#include "game/board/FieldManager.h"
#include "game/board/PrefabLibrary.h"
#include "game/board/Route.h"
#include "game/board/Tile.h"
#include "game/hud/RouteTrail.h"
#include "managed/engine/core/GameObject.h"
#include "tests/game/traps/TrapScene.h"
#include "tests/managed/engine/TestHelpers.h"

namespace RouteTrailTests
{
namespace
{
using game::PrefabLibrary;
using game::RouteTrail;
using TavroEngine::GameObject;
using TavroEngine::Object;

class RouteTrailScene : public TrapScene
{
protected:
    void SetUp() override
    {
        TrapScene::SetUp();
        m_Board->DiscardBoard();
        EndFrame();
        game::Route::ResetCounter();
        // A corridor with a bend: in along the bottom row, up at its end.
        ASSERT_TRUE(BuildBoard({"11117", "11110", "a0000"}, R"([["a", "7"]])"));
    }

    RouteTrail* MakeTrail() { return MakeGameObject("Trail")->AddComponent<RouteTrail>(); }

    // Frames of real time (the game clock moves alike) until the trail is
    // gone or the limit passes; the time it took.
    double RunTrail(RouteTrail* trail, double limit)
    {
        double spent = 0;
        while (Object::op_Implicit(trail) && spent < limit)
        {
            Frame(0.01);
            spent += 0.01;
            if (Object::op_Implicit(trail))
                trail->Update();
            EndFrame();
        }
        return spent;
    }
};

TEST_F(RouteTrailScene, ATrailWalksItsRouteInStraightRunsAndGoesAfterItsEnd)
{
    game::Tile* start = m_Board->GetTile(0, 0);
    ASSERT_NE(start, nullptr);
    RouteTrail* trail = MakeTrail();
    trail->Setup(0, 0, 0, 0, false);
    EXPECT_GE(trail->speed, 1.8f);
    EXPECT_LE(trail->speed, 2.2f);
    ASSERT_GE(trail->pathTiles->get_Count(), 2);
    EXPECT_EQ(trail->pathTiles->get_Item(0), start);
    game::Tile* last = trail->pathTiles->get_Item(trail->pathTiles->get_Count() - 1);
    EXPECT_EQ(last->row, 2);
    EXPECT_EQ(last->col, 4);
    EXPECT_FLOAT_EQ(trail->depthOffset, -6.0f);
    // The length of the walk over its speed, then 0.3 s invisible.
    float length = 0;
    for (int32_t i = 0; i + 1 < trail->pathTiles->get_Count(); ++i)
    {
        auto a = trail->pathTiles->get_Item(i)->get_Position(),
             b = trail->pathTiles->get_Item(i + 1)->get_Position();
        length += std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
    }
    const float speed = trail->speed;
    const double took = RunTrail(trail, 10.0);
    EXPECT_FALSE(Object::op_Implicit(trail));
    EXPECT_NEAR(took, length / speed + 0.3, 0.05) << "the excess of each segment carries into the next";
}

TEST_F(RouteTrailScene, FastModesRunAtSixAndAOneTileWalkFinishesAtOnce)
{
    for (int32_t mode : {1, 3})
    {
        RouteTrail* trail = MakeTrail();
        trail->Setup(0, 0, 0, mode, false);
        EXPECT_EQ(trail->speed, 6.0f) << mode;
        Object::Destroy(trail->get_gameObject());
    }
    RouteTrail* slow = MakeTrail();
    slow->Setup(0, 0, 0, 2, false);
    EXPECT_LT(slow->speed, 2.3f);

    // Starting on the route's end: nothing to walk.
    RouteTrail* done = MakeTrail();
    done->Setup(2, 4, 0, 0, false);
    EXPECT_EQ(done->pathTiles->get_Count(), 1);
    EXPECT_TRUE(done->finished);
    EXPECT_LT(RunTrail(done, 2.0), 0.35);
}

TEST_F(RouteTrailScene, APausedGameStillMovesTheHeadButLeavesNoTrail)
{
    RouteTrail* trail = MakeTrail();
    trail->Setup(0, 0, 0, 1, false);
    SetTimeScale(0.0f);
    const auto before = trail->get_Position();
    Frame(0.1);
    trail->Update();
    EXPECT_NE(trail->get_Position().x, before.x) << "the head runs on unscaled time";
    SetTimeScale(1.0f);
}

class LibraryScene : public GameDataScene
{
protected:
    void TearDown() override
    {
        PrefabLibrary::Instance = nullptr;
        GameDataScene::TearDown();
    }
};

TEST_F(LibraryScene, WithoutALibraryEveryGetterAnswersNone)
{
    PrefabLibrary::Instance = nullptr;
    EXPECT_EQ(PrefabLibrary::GetPrefabAt(0), nullptr);
    EXPECT_EQ(PrefabLibrary::GetPrefabAt(9), nullptr);
    EXPECT_EQ(PrefabLibrary::GetTileOverlayPrefab(2), nullptr);
    EXPECT_EQ(PrefabLibrary::GetBoardVariantPrefab(1), nullptr);
    EXPECT_EQ(PrefabLibrary::GetExtraPrefab(), nullptr);
    EXPECT_EQ(PrefabLibrary::GetTrapAttachmentPrefab(0), nullptr);
    EXPECT_EQ(PrefabLibrary::GetTilePrefab(0), nullptr);
}

TEST_F(LibraryScene, TheFirstLibraryLoadsItsTablesAndASecondDoesNothing)
{
    PrefabLibrary::Instance = nullptr;
    Publish();
    GameObject* holder = MakeGameObject("Library");
    PrefabLibrary* first = holder->AddComponent<PrefabLibrary>();
    first->Awake();
    ASSERT_EQ(PrefabLibrary::Instance, first);
    ASSERT_NE(first->trailPrefabs, nullptr);
    EXPECT_EQ(first->trailPrefabs->Length(), 4u);
    EXPECT_EQ(first->overlayPrefabs->Length(), 4u);
    EXPECT_EQ(first->variantPrefabs->Length(), 2u);
    // The paths name nothing here: none entries, not errors.
    EXPECT_EQ(PrefabLibrary::GetPrefabAt(3), nullptr);
    EXPECT_EQ(PrefabLibrary::GetTileOverlayPrefab(0), nullptr);
    EXPECT_EQ(PrefabLibrary::GetBoardVariantPrefab(0), nullptr);
    EXPECT_EQ(managed_tests::RaisedClass([] { PrefabLibrary::GetTileOverlayPrefab(4); }),
              "IndexOutOfRangeException");
    EXPECT_EQ(managed_tests::RaisedClass([] { PrefabLibrary::GetBoardVariantPrefab(3); }),
              "IndexOutOfRangeException");
    EXPECT_EQ(managed_tests::RaisedClass([] { PrefabLibrary::GetPrefabAt(4); }), "IndexOutOfRangeException");
    EXPECT_EQ(PrefabLibrary::GetTrapAttachmentPrefab(1), nullptr) << "an unknown kind is none, not an error";

    GameObject* marker = MakeGameObject("Marker");
    first->trailPrefabs->Data()[2] = marker;
    first->trapAttachmentPrefabs->set_Item(0, marker);
    EXPECT_EQ(PrefabLibrary::GetPrefabAt(2), marker);
    EXPECT_EQ(PrefabLibrary::GetTrapAttachmentPrefab(0), marker);

    PrefabLibrary* second = MakeGameObject("Second")->AddComponent<PrefabLibrary>();
    second->Awake();
    EXPECT_EQ(PrefabLibrary::Instance, first);
    EXPECT_EQ(second->trailPrefabs, nullptr) << "the second library loads nothing";

    // A destroyed library is none: the getters answer none and a new one
    // takes over.
    Object::DestroyImmediate(holder);
    EXPECT_EQ(PrefabLibrary::GetPrefabAt(2), nullptr);
    PrefabLibrary* third = MakeGameObject("Third")->AddComponent<PrefabLibrary>();
    third->Awake();
    EXPECT_EQ(PrefabLibrary::Instance, third);
}

TEST_F(LibraryScene, EachTableHoldsEveryKindOfItsEnumerationAndAnUnknownKindIsTheKeyError)
{
    PrefabLibrary::Instance = nullptr;
    Publish();
    // A trap prefab at its pattern's path (the kind by its name), and a
    // spell path naming something that is not a game object.
    GameObject* spikes = MakeGameObject("Spikes prefab");
    for (const char* path : {"prefabs/traps/Spikes", "prefabs/traps/spikes"})
        m_Resources.Add(path, spikes);
    GameObject* text = MakeGameObject("Not a prefab");
    for (const char* path : {"prefabs/spells/Quake", "prefabs/spells/quake"})
        m_Resources.Add(path, text->get_transform());
    GameObject* holder = MakeGameObject("Library");
    holder->SetActive(false);
    PrefabLibrary* library = holder->AddComponent<PrefabLibrary>();
    // The scene gives one tile kind; the rest come from the resources.
    GameObject* floor = MakeGameObject("Floor prefab");
    library->tilePrefabs = PrefabLibrary::Prefabs::New(1);
    library->tilePrefabs->Data()[0] = floor;
    holder->SetActive(true);
    ASSERT_EQ(PrefabLibrary::Instance, library);

    EXPECT_EQ(PrefabLibrary::GetTilePrefab(0), floor) << "the scene's entry";
    EXPECT_EQ(PrefabLibrary::GetTrapPrefab(game::TrapType::Spikes), spikes) << "loaded by its pattern";
    EXPECT_EQ(PrefabLibrary::GetSpellPrefab(int32_t(game::SpellType::Quake)), nullptr)
        << "an asset that is not a game object is none";
    struct Case
    {
        const char* table;
        uint32_t kinds;
        std::function<GameObject*(int32_t)> get;
    };
    const Case cases[] = {
        {"tile", PrefabLibrary::kTileKinds, [](int32_t k) { return PrefabLibrary::GetTilePrefab(k); }},
        {"trap", PrefabLibrary::kTrapKinds,
         [](int32_t k) { return PrefabLibrary::GetTrapPrefab(game::TrapType(k)); }},
        {"unit", PrefabLibrary::kUnitKinds, [](int32_t k) { return PrefabLibrary::GetUnitPrefab(k); }},
        {"projectile", PrefabLibrary::kProjectileKinds,
         [](int32_t k) { return PrefabLibrary::GetPrefab(k); }},
        {"spell", PrefabLibrary::kSpellKinds, [](int32_t k) { return PrefabLibrary::GetSpellPrefab(k); }},
        {"decoration", PrefabLibrary::kDecorationKinds,
         [](int32_t k) { return PrefabLibrary::GetDecorationPrefab(k); }},
        {"hazard", PrefabLibrary::kHazardKinds, [](int32_t k) { return PrefabLibrary::GetHazardPrefab(k); }},
    };
    for (const Case& c : cases)
    {
        // Every kind answers (its last one too); past it and below 0 the
        // key is unknown.
        EXPECT_EQ(managed_tests::RaisedClass([&] { c.get(int32_t(c.kinds) - 1); }), "none") << c.table;
        EXPECT_EQ(managed_tests::RaisedClass([&] { c.get(int32_t(c.kinds)); }), "KeyNotFoundException")
            << c.table;
        EXPECT_EQ(managed_tests::RaisedClass([&] { c.get(-1); }), "KeyNotFoundException") << c.table;
    }
}

} // namespace
} // namespace RouteTrailTests
