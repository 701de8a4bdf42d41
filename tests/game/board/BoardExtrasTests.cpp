// The board's moving and laid-over extras: rolling hazards sent down a rail on game
// time by the board's draws, and the overlays laid over each connected
// region of tiles flyers cross.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "game/board/RegionOverlay.h"
#include "game/board/RollingHazard.h"
#include "managed/engine/core/Random.h"
#include "managed/engine/core/Time.h"
#include "runtime/foundation/utility/GlobalRandom.h"
#include "tests/game/traps/TrapScene.h"
#include "tests/support/ReportCapture.h"

namespace BoardExtrasTests
{
namespace
{
using game::RegionOverlay;
using game::RollingHazard;
using game::Tile;
using TavroEngine::GameObject;
using TavroEngine::Object;
using TavroEngine::Vector2;
using TavroEngine::Vector3;

// A rail from (1, 1) to (1, 3) beside an entrance, a cart
// every 2 s.
constexpr const char* kRailLayout = R"({"route": [["a"]], "field": ["11111", "a6661", "11111"],
  "rails": [{"startRow": 1, "startCol": 1, "endRow": 1, "endCol": 3, "interval": 2}]})";

// The test's own copy of the thresholds by which the board picks a cart: 10 gives kind 2, 11 and
// 30 give kind 1, 31 gives kind 0. If the board's limits change, these must follow.
int32_t CartKindOf(int32_t draw)
{
    return draw <= 10 ? 2 : draw <= 30 ? 1 : 0;
}

class RailScene : public TrapScene
{
protected:
    void SetUp() override
    {
        TrapScene::SetUp();
        m_Library->hazardPrefabs = pravik::Array<GameObject*>::New(3);
        GameObject* holder = MakeGameObject("Carts");
        // An inactive holder makes the prefabs under it inactive in the hierarchy, so they are
        // there to be copied but do not act as carts themselves.
        holder->SetActive(false);
        for (int32_t kind = 0; kind < 3; ++kind)
        {
            GameObject* prefab = MakeGameObject(("Cart " + std::to_string(kind)).c_str(), holder);
            prefab->AddComponent<RollingHazard>();
            m_Library->hazardPrefabs->Data()[kind] = prefab;
        }
    }

    // Children without a RollingHazard are skipped, since the parent may hold other decorations.
    // The list is a snapshot: carts vanish at the end of their course, so fetch it again after
    // each frame.
    std::vector<RollingHazard*> Carts()
    {
        std::vector<RollingHazard*> found;
        TavroEngine::Transform* parent = m_Board->decorationParent;
        for (int32_t i = 0; i < parent->get_childCount(); ++i)
        {
            if (auto* cart = parent->GetChild(i)->GetComponent<RollingHazard>())
                found.push_back(cart);
        }
        return found;
    }
};

TEST_F(RailScene, CartsOfTheDrawnKindsRideTheTracedCourseOneIntervalApart)
{
    // A seed whose first draws give every kind.
    uint32_t seed = 1;
    std::vector<int32_t> kinds;
    for (;; ++seed)
    {
        SeedRandomState(GetGlobalRandomState(), seed);
        kinds.clear();
        // Eight draws for eight carts: the one sent during the build and seven more in the frames
        // below.
        for (int i = 0; i < 8; ++i)
            kinds.push_back(CartKindOf(TavroEngine::Random::Range(1, 100)));
        if (std::set<int32_t>(kinds.begin(), kinds.end()).size() == 3)
            break;
    }
    // The search has used up the draws, so the same seed is set again and the board starts from
    // the first of them. This relies on the board drawing from this generator for nothing else
    // before or between the carts.
    SeedRandomState(GetGlobalRandomState(), seed);
    ASSERT_TRUE(BuildLayout(kRailLayout));

    std::vector<int32_t> sent;
    std::vector<RollingHazard*> riding = Carts();
    ASSERT_EQ(riding.size(), 1u) << "the first cart leaves as the board is built";
    sent.push_back(riding[0]->get_Variant());
    ASSERT_EQ(riding[0]->path->get_Count(), 3);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(riding[0]->path->get_Item(i), m_Board->GetTile(1, 1 + i)) << i;
    EXPECT_EQ(riding[0]->get_Position(), Vector2(0.36f, 0.36f));

    // Seven intervals more and a second: each cart rides off the course's
    // end well within its interval.
    std::set<RollingHazard*> seen = {riding[0]};
    // 300 frames of 0.05 s make 15 s. Carts follow at 2, 4 and so on up to 14 s, and the last
    // second keeps the final one clear of the loop's end.
    for (int frame = 0; frame < 300; ++frame)
    {
        Frame(0.05);
        riding = Carts();
        EXPECT_LE(riding.size(), 1u) << frame;
        for (RollingHazard* cart : riding)
        {
            // A cart stays for many frames, so its kind is recorded only when it is first seen.
            if (seen.insert(cart).second)
                sent.push_back(cart->get_Variant());
            cart->Update();
        }
    }
    EXPECT_EQ(sent, kinds);
}

TEST_F(RailScene, AHazardRollsTheCourseCellByCellAndLeavesAtItsEnd)
{
    ASSERT_TRUE(BuildLayout(kRailLayout));
    RollingHazard* cart = Carts().at(0);
    // The time to cross one cell, 0.24 wide, at the cart's speed.
    EXPECT_FLOAT_EQ(cart->segmentTime, 0.24f / cart->speed);
    Frame(0.01);
    cart->Update();
    const float step = TavroEngine::Time::get_deltaTime();
    ASSERT_GT(step, 0.0f);
    // Exactly one step from the first centre at 0.36. Frame advances the clock but does not move
    // the cart, so the tests call Update themselves.
    EXPECT_NEAR(cart->get_X(), 0.36f + cart->speed * step, 1e-5f);
    EXPECT_FLOAT_EQ(cart->get_Y(), 0.36f);
    // It rolls on to the last centre, (0.84, 0.36), and goes.
    float last = cart->get_X();
    for (int frame = 0; Object::op_Implicit(cart) && frame < 200; ++frame)
    {
        Frame(0.01);
        // The cart may already be gone after the frame, so it is checked again before use. Its x
        // is read before EndFrame, so last keeps the final place after the cart is destroyed.
        if (!Object::op_Implicit(cart))
            break;
        cart->Update();
        EXPECT_GE(cart->get_X(), last);
        last = cart->get_X();
        EndFrame();
    }
    EXPECT_FALSE(Object::op_Implicit(cart));
    EXPECT_FLOAT_EQ(last, 0.84f) << "it stops on the last centre";
}

TEST_F(RailScene, RailsWithoutAnEndOnTheBoardOrWithoutCartPrefabsSendNothing)
{
    ASSERT_TRUE(BuildLayout(R"({"route": [["a"]], "field": ["11111", "a6661", "11111"],
      "rails": [{"startRow": 1, "startCol": 1, "endRow": 1, "endCol": 9, "interval": 2}]})"));
    // Column 9 is off a board of five columns, so there is no course to ride, yet the starting
    // cell is still marked as a rail end.
    EXPECT_EQ(m_Board->GetTile(1, 1)->get_RailEnd(), 1);
    Run(5.0);
    EXPECT_TRUE(Carts().empty());

    // A library whose hazards name nothing: an entry for each variant, none.
    m_Library->hazardPrefabs = pravik::Array<GameObject*>::New(3);
    // Capturing begins before the build because the first cart is due during it.
    ReportCapture log;
    ASSERT_TRUE(BuildLayout(kRailLayout));
    Run(5.0);
    EXPECT_TRUE(Carts().empty());
    // 5 s span more than two intervals, so a single report shows that the rail gave up after the
    // first failure and does not try again each time.
    EXPECT_EQ(log.CountContaining("The rail stops sending hazards"), 1);
}

class RegionOverlayScene : public BoardScene
{
protected:
    void SetUp() override
    {
        BoardScene::SetUp();
        // Only abysses are crossed by flyers alone here.
        for (int32_t kind : {Tile::kFloor, Tile::kExitGround, Tile::kRail})
            m_Library->tilePrefabs->Data()[kind]->GetComponent<Tile>()->walkableFlying = false;
        GameObject* holder = MakeGameObject("Overlay prefabs");
        holder->SetActive(false);
        m_Prefab = MakeGameObject("Region overlay", holder);
        m_Prefab->AddComponent<RegionOverlay>();
    }

    std::vector<RegionOverlay*> Overlays()
    {
        std::vector<RegionOverlay*> found;
        TavroEngine::Transform* parent = m_Board->overlayParent;
        for (int32_t i = 0; i < parent->get_childCount(); ++i)
            found.push_back(parent->GetChild(i)->GetComponent<RegionOverlay>());
        return found;
    }

    GameObject* m_Prefab = nullptr;
};

// Two abyss regions of three cells: (2, 2), (2, 3), (1, 2) and (2, 5), (2, 6), (1, 6).
const std::vector<std::string> kTwoRegions = {"11111111", "a0220227", "10200021", "10000001"};

TEST_F(RegionOverlayScene, EachConnectedRegionGetsOneOverlayOverItsBounds)
{
    ASSERT_TRUE(BuildBoard(kTwoRegions, R"([["a", "7"]])"));
    // The prefab can be loaded only from here on, after the board is built, so the overlays
    // counted below come from the explicit call to BuildRegionOverlays.
    m_Resources.Add(game::FieldManager::kRegionOverlayPath, m_Prefab);

    auto* visited = pravik::New<System::Collections::Generic::HashSet<int32_t>>();
    // Rows count from the bottom, so the second string of the layout is row 2. The walk starts at
    // (2, 2) and takes in its connected cells, leaving the other region out of visited.
    auto* region = m_Board->CollectRegion(m_Board->GetTile(2, 2), visited);
    ASSERT_EQ(region->get_Count(), 3);
    EXPECT_EQ(region->get_Item(1), m_Board->GetTile(2, 3)) << "the right side before the one below";
    EXPECT_EQ(region->get_Item(2), m_Board->GetTile(1, 2));
    EXPECT_EQ(visited->get_Count(), 3);

    m_Board->BuildRegionOverlays();
    std::vector<RegionOverlay*> overlays = Overlays();
    ASSERT_EQ(overlays.size(), 2u);
    const float w = game::FieldManager::kCellWidth;
    // Centred on the bounds: columns 2-3 and 5-6, rows 1-2.
    const float x[2] = {3.0f * w, 6.0f * w};
    for (size_t i = 0; i < 2; ++i)
    {
        ASSERT_NE(overlays[i], nullptr);
        const Vector3 at = overlays[i]->get_transform()->get_localPosition();
        EXPECT_NEAR(at.x, x[i], 1e-5f) << i;
        EXPECT_NEAR(at.y, 2.0f * w, 1e-5f) << i;
    }
}

TEST_F(RegionOverlayScene, WithoutTheOverlayPrefabNothingIsLaidAndTheGapIsReported)
{
    ASSERT_TRUE(BuildBoard(kTwoRegions, R"([["a", "7"]])"));
    // Starts after the build, so only the call below is counted. Two regions lack their overlay,
    // but one report is expected.
    ReportCapture log;
    m_Board->BuildRegionOverlays();
    EXPECT_TRUE(Overlays().empty());
    EXPECT_EQ(log.CountContaining(game::FieldManager::kRegionOverlayPath), 1);
}

} // namespace
} // namespace BoardExtrasTests
