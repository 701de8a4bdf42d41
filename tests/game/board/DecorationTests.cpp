// The board's props: a breakable prop takes its facing from the layout's
// quarter turns and blocks its cell; breaking it launches the broken piece
// along the facing, opens the cell, reroutes the units, refreshes the traps
// watching the board within three cells and tells the stage.
#include <gtest/gtest.h>

#include <vector>

#include "game/board/Decoration.h"
#include "game/flow/GameFlowManager.h"
#include "game/flow/GameGlobals.h"
#include "game/plugins/GameMetadata.h"
#include "game/traps/Projectile.h"
#include "managed/engine/core/GameObject.h"
#include "tests/game/board/BoardScene.h"

namespace GameTests
{
// The broken prop's piece: what it was launched with.
class RecordingPiece final : public game::Projectile
{
    PRAVIK_OBJECT(RecordingPiece, game::Projectile)
public:
    void Ctor() { game::Projectile::Ctor(); }
    // Does not call the base launch, so nothing flies. The mount is reduced to whether there was
    // one, which spares the record a pointer to an object that may be gone when the test reads it.
    void Launch(TavroEngine::Component* mount, int32_t source, TavroEngine::Vector2 start,
                TavroEngine::Vector2 flight) override
    {
        s_Launches.push_back({mount != nullptr, source, start, flight});
    }

    struct Shot
    {
        bool hasOwner;
        int32_t source;
        TavroEngine::Vector2 start, flight;
    };
    // Static, because the test holds no pointer to the piece that Break launches. It outlives a
    // test, so the fixture's SetUp clears it.
    static inline std::vector<Shot> s_Launches;
};

namespace
{
pravik::MethodInfo kRecordingPieceMethods[] = {PRAVIK_CTOR(RecordingPiece, game::kPublicMethod)};
} // namespace
PRAVIK_DEFINE_CLASS(RecordingPiece, {.image = game::kGameImage,
                                     .nameSpace = "GameTests",
                                     .name = "RecordingPiece",
                                     .methods = kRecordingPieceMethods});
} // namespace GameTests

namespace DecorationTests
{
namespace
{
using game::BreakableDecoration;
using game::FieldManager;
using TavroEngine::Vector2;

// Extends the board scene with what breaking needs: decoration type 1 becomes breakable, and the
// library gets a recording piece in the slot for broken props. Types 0 and 2 stay plain objects.
class Props : public BoardScene
{
protected:
    void SetUp() override
    {
        BoardScene::SetUp();
        GameTests::RecordingPiece::s_Launches.clear();
        m_Library->decorationPrefabs->Data()[1]->AddComponent<BreakableDecoration>();
        m_Library->prefabs = pravik::Array<TavroEngine::GameObject*>::New(5);
        // Made under the library object, which is already inactive, so the piece prefab does not
        // wake.
        TavroEngine::GameObject* piece = MakeGameObject("BrokenPiece", m_Library->get_gameObject());
        piece->AddComponent<GameTests::RecordingPiece>();
        m_Library->prefabs->Data()[BreakableDecoration::kBrokenPrefabId] = piece;
    }
    void TearDown() override
    {
        game::GameFlowManager::Instance = nullptr;
        BoardScene::TearDown();
    }

    // A corridor from the entrance to the exit with a breakable prop in its
    // middle, turned by the rotation.
    BreakableDecoration* BuildBlockedCorridor(int32_t rotation)
    {
        // Row 1 is the one open row between two walls, so a prop at column 4 cuts the way from "a"
        // to "7" completely. The result is null when the layout is refused or the cell holds no
        // breakable prop.
        const std::string layout =
            R"({"route": [["a", "7"]], "field": ["1111111111", "a000000007", "1111111111"],
            "decorations": [{"type": 1, "row": 1, "col": 4, "rotation": )" +
            std::to_string(rotation) + "}]}";
        if (!BuildLayout(layout))
            return nullptr;
        TavroEngine::GameObject* placed = m_Board->GetTile(1, 4)->decoration;
        return placed != nullptr ? placed->GetComponent<BreakableDecoration>() : nullptr;
    }
    // Samples the flow at the centre of a cell. In this corridor an x of 1 points right toward the
    // exit, and 0 means there is no way on.
    Vector2 Flow(int32_t row, int32_t col)
    {
        Vector2 centre = FieldManager::GetCellCenter(row, col);
        return m_Board->GetFlowDirection(0, 0, false, centre.x, centre.y);
    }
};

TEST_F(Props, AQuarterTurnGivesTheFacingAndAnyOtherRotationKeepsIt)
{
    // Only the exact values 90, 180 and 270 turn the prop. 45 is not rounded to a quarter, and 360
    // simply leaves facing 0.
    const struct
    {
        int32_t rotation, facing;
    } kCases[] = {{0, 0}, {90, 1}, {180, 2}, {270, 3}, {45, 0}, {360, 0}};
    for (const auto& c : kCases)
    {
        BreakableDecoration* prop = BuildBlockedCorridor(c.rotation);
        ASSERT_NE(prop, nullptr) << c.rotation;
        EXPECT_EQ(prop->facing, c.facing) << c.rotation;
        EXPECT_EQ(prop->row, 1);
        EXPECT_EQ(prop->column, 4);
        EXPECT_FALSE(m_Board->GetTile(1, 4)->walkable) << "the prop blocks its cell";
    }
    // A plain prop neither blocks nor breaks.
    auto* plain = MakeGameObject("Plain")->AddComponent<game::Decoration>();
    // Cell (1, 2) is open floor on the board left by the last case, so it would show up as blocked
    // if a plain prop closed its cell.
    plain->SetUp(1, 2, 90);
    EXPECT_TRUE(m_Board->GetTile(1, 2)->walkable);
    EXPECT_FALSE(plain->Break());
}

TEST_F(Props, BreakingLaunchesThePieceOpensTheCellReroutesAndRefreshesTrapsWithinThree)
{
    BreakableDecoration* prop = BuildBlockedCorridor(180);
    ASSERT_NE(prop, nullptr);
    // Blocked: the way to the exit is shut at the prop.
    EXPECT_FLOAT_EQ(Flow(1, 3).x, 0.0f);
    // The prop stands at column 4, so column 7 is exactly three cells away and still counts, while
    // column 8 is four away and does not. Both traps watch the board, which leaves distance as the
    // one difference between them.
    game::Trap* near = m_Board->PlaceTrap(1, 7, game::TrapType::Spikes, 0, false);
    game::Trap* far = m_Board->PlaceTrap(1, 8, game::TrapType::Spikes, 0, false);
    ASSERT_NE(near, nullptr);
    ASSERT_NE(far, nullptr);
    near->watchesBoard = true;
    far->watchesBoard = true;
    auto* flowObject = MakeGameObject("Flow");
    // Deactivated before the component is added, so the manager does not wake and start a stage;
    // the test needs just its boardChanged flag. Instance is therefore set by hand, and TearDown
    // clears it.
    flowObject->SetActive(false);
    game::GameFlowManager::Instance = flowObject->AddComponent<game::GameFlowManager>();
    // Read before Break, since breaking takes the prop off its tile and the launch point is
    // compared with where it stood.
    const Vector2 at = prop->get_Position();

    EXPECT_TRUE(prop->Break());

    ASSERT_EQ(GameTests::RecordingPiece::s_Launches.size(), 1u);
    const auto& shot = GameTests::RecordingPiece::s_Launches[0];
    EXPECT_TRUE(shot.hasOwner);
    EXPECT_EQ(shot.source, game::GameGlobals::specialIdB);
    EXPECT_FLOAT_EQ(shot.start.x, at.x);
    EXPECT_FLOAT_EQ(shot.start.y, at.y);
    EXPECT_FLOAT_EQ(shot.flight.x, 0.0f); // facing 2: up
    EXPECT_FLOAT_EQ(shot.flight.y, 1.0f);
    game::Tile* tile = m_Board->GetTile(1, 4);
    EXPECT_TRUE(tile->walkable);
    EXPECT_EQ(tile->decoration, nullptr);
    EXPECT_FLOAT_EQ(Flow(1, 3).x, 1.0f) << "the units walk through the opened cell";
    EXPECT_EQ(Calls(near), "placed, refresh");
    EXPECT_EQ(Calls(far), "placed");
    EXPECT_TRUE(game::GameFlowManager::Instance->boardChanged);
}

TEST_F(Props, APropWithoutItsPieceInTheLibraryStillOpensItsCell)
{
    BreakableDecoration* prop = BuildBlockedCorridor(0);
    ASSERT_NE(prop, nullptr);
    // Emptied after the prop is placed, so the missing piece is met in Break itself. This test
    // sets no stage manager either, so opening the cell must not depend on the piece or on the
    // manager.
    m_Library->prefabs->Data()[BreakableDecoration::kBrokenPrefabId] = nullptr;
    EXPECT_TRUE(prop->Break());
    EXPECT_TRUE(GameTests::RecordingPiece::s_Launches.empty());
    EXPECT_TRUE(m_Board->GetTile(1, 4)->walkable);
}

} // namespace
} // namespace DecorationTests
