// The board's dressing: the sprites each cell kind draws from the tileset,
// the wall band around the board, the pit blocks, entrance and exit pieces
// and the wall rectangles of the commit.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "game/board/FieldVisualBuilder.h"
#include "game/data/DataRepository.h"
#include "game/data/TilesetInfo.h"
#include "managed/engine/rendering/Renderer.h"
#include "runtime/physics/BoxCollider2D.h"
#include "runtime/scripting/ScriptingApi.h"
#include "tests/game/board/BoardScene.h"
#include "tests/managed/engine/TestHelpers.h"
#include "tests/support/ReportCapture.h"

namespace FieldVisualBuilderTests
{
namespace
{
using game::FieldVisualBuilder;
using game::px2dBatchEntry;

// Where an entry stands: the cell of its translation and its turn in whole
// degrees about the viewing axis.
struct Placed
{
    // Row 0 is the board's bottom row. The band around the board gives negative rows, or rows past
    // the top one.
    int32_t row;
    int32_t col;
    // Kept in 0 to 359, so a quarter turn clockwise reads as 270 and never as -90.
    int32_t rotation;
};
// Undoes the placement matrix: the turn comes from its first column, the cell from its
// translation, which is the cell's centre. With cells 0.24 wide, a translation of (0.12, 0.36)
// gives 0.5 and 1.5 cells, less one half: column 0, row 1.
Placed PlacementOf(px2dBatchEntry* entry)
{
    const auto& m = entry->placementMatrix;
    const float cell = game::FieldManager::kCellWidth;
    int32_t degrees = int32_t(std::lround(std::atan2(m.m10, m.m00) * 180.0 / M_PI));
    degrees = (degrees + 360) % 360;
    // Rounding to nearest absorbs float error and also holds left of and below the board: a centre
    // at -0.12 gives -0.5 - 0.5 = -1, where a cast that cuts toward zero could slip to 0.
    return {int32_t(std::lround(m.m13 / cell - 0.5f)), int32_t(std::lround(m.m03 / cell - 0.5f)), degrees};
}

// Puts a builder on the board's own object and links the two both ways. The tests then only build
// boards and read what the builder's five entry lists, its batchers and the tiles hold afterwards.
class FieldVisualBuilderScene : public BoardScene
{
protected:
    // The base set-up has to run first, as m_Board is used straight after it. The two batcher
    // objects start without a batcher or renderer.
    void SetUp() override
    {
        BoardScene::SetUp();
        m_Builder = m_Board->get_gameObject()->AddComponent<FieldVisualBuilder>();
        m_Builder->fieldManager = m_Board;
        m_Builder->floorBatcherObject = MakeGameObject("Floor");
        m_Builder->upperBatcherObject = MakeGameObject("Upper");
        m_Board->visualBuilder = m_Builder;
    }

    // The entries drawn at the cell, as "name@rotation" in list order,
    // over every list.
    std::string At(int32_t row, int32_t col)
    {
        // Stays empty when no list has an entry at the cell, so comparing with "" asserts that
        // nothing is drawn there. The floor lists come before the upper ones, which fixes the
        // order of names in the expected texts.
        std::string found;
        for (FieldVisualBuilder::Entries* list :
             {m_Builder->floorAtZero, m_Builder->floorShallow, m_Builder->floorDeep, m_Builder->upperAtZero,
              m_Builder->upperOffset})
        {
            for (px2dBatchEntry* entry : *list)
            {
                const Placed at = PlacementOf(entry);
                if (at.row == row && at.col == col)
                    found += (found.empty() ? "" : " ") + entry->label->ToUtf8() + "@" +
                             std::to_string(at.rotation);
            }
        }
        return found;
    }
    // Counts a sprite wherever it stands, which At cannot do: together they show that a piece is
    // at its cell and nowhere else.
    int Count(const std::string& name)
    {
        int count = 0;
        for (FieldVisualBuilder::Entries* list :
             {m_Builder->floorAtZero, m_Builder->floorShallow, m_Builder->floorDeep, m_Builder->upperAtZero,
              m_Builder->upperOffset})
        {
            for (px2dBatchEntry* entry : *list)
                count += entry->label->ToUtf8() == name ? 1 : 0;
        }
        return count;
    }

    FieldVisualBuilder* m_Builder = nullptr;
};

TEST_F(FieldVisualBuilderScene, CellsDrawTheirKindsSpritesInTheirLayersAndDepths)
{
    ReportCapture log;
    // The first field string is the highest row, here row 2. The rail's end at row 9, column 9
    // lies off this 3 x 5 board, and the build must still succeed.
    ASSERT_TRUE(BuildLayout(R"({"route": [["a", "7"]], "field": ["11111", "a6w57", "11111"],
      "rails": [{"startRow": 1, "startCol": 1, "endRow": 9, "endCol": 9, "interval": 2}]})"));
    // The rail's end cell: floor, the straight rail across, the end piece above.
    EXPECT_EQ(At(1, 1), "floor-plain@0 rail-straight@0 rail-start@0");
    // A spiked wall facing down turns its spikes by 180.
    EXPECT_EQ(At(1, 2), "floor-plain@0 spiked-tee@180");
    // Only the two ends of the text are compared, because the rest of the obstacle's name is left
    // open.
    EXPECT_TRUE(At(1, 3).starts_with("floor-plain@0 obstacle-")) << At(1, 3);
    EXPECT_TRUE(At(1, 3).ends_with("@0")) << At(1, 3);
    // The top wall row meets the band above: piece 4, open side down.
    EXPECT_EQ(At(2, 2), "wall-tee@180");
    // Column 4 of the middle row is the 7 that the route leads to; it has no entry in any of the
    // lists.
    EXPECT_EQ(At(1, 4), "");
    // Depths sort the layers: bases at 0, overlays below.
    for (px2dBatchEntry* entry : *m_Builder->floorShallow)
        EXPECT_FLOAT_EQ(entry->placementMatrix.m23, -0.01f);
    for (px2dBatchEntry* entry : *m_Builder->upperOffset)
        EXPECT_FLOAT_EQ(entry->placementMatrix.m23, -0.01f);
    // The first floor entry is the entrance at row 1, column 0: its centre is 0.5 x 0.24 = 0.12
    // across and 1.5 x 0.24 = 0.36 up.
    px2dBatchEntry* first = m_Builder->floorAtZero->get_Item(0);
    EXPECT_FLOAT_EQ(first->placementMatrix.m03, 0.12f);
    EXPECT_FLOAT_EQ(first->placementMatrix.m13, 0.36f);
    // Two wall rows and the obstacle.
    EXPECT_EQ(m_Builder->colliderCount, 3);
    EXPECT_EQ(log.CountContaining("Board walls covered by 3 colliders"), 1);
}

TEST_F(FieldVisualBuilderScene, TheBandAroundTheBoardFacesItsOpenSidesAndClosesItsWallEnds)
{
    ASSERT_TRUE(BuildBoard({"10001", "a0007", "11111"}, R"([["a", "7"]])"));
    // Five cells around: 15 x 13 cells less the board's 15.
    int band = 0;
    for (int32_t r = -5; r < 8; ++r)
    {
        for (int32_t c = -5; c < 10; ++c)
            band += m_Board->IsInsideGrid(r, c) ? 0 : 1;
    }
    // This counts positions outside the grid, 195 - 15 = 180; which sprites stand there is checked
    // by the At calls below.
    EXPECT_EQ(band, 15 * 13 - 15);
    // Above the open cells of the top row: piece 4 at 180; above its walls piece 5.
    EXPECT_EQ(At(3, 2), "wall-tee@180");
    EXPECT_EQ(At(3, 0).substr(0, 11), "wall-full@0");
    // The top row's wall at column 0 is closed toward its open neighbour.
    EXPECT_EQ(At(3, 0), "wall-full@0 wall-corner@270");
    // The mirrored end: the same corner piece, but its open neighbour is now on the left, so it
    // turns by 180 instead of 270.
    EXPECT_EQ(At(3, 4), "wall-full@0 wall-corner@180");
    // Left of the entrance row: piece 4 facing the board.
    EXPECT_EQ(At(1, -1), "wall-tee@270");
    EXPECT_EQ(At(-1, 2), "wall-full@0");
    // The outermost corner of the band: 3 + 5 - 1 = 7 and 5 + 5 - 1 = 9.
    EXPECT_EQ(At(7, 9), "wall-full@0");
}

TEST_F(FieldVisualBuilderScene, ASacrificialPitDrawsOneBlockSpriteAtItsLowerLeftCell)
{
    // The pit's bounds include both ends, so it covers columns 2 to 3 and rows 1 to 2, four cells
    // in all.
    ASSERT_TRUE(BuildLayout(R"({"route": [["a", "7"]], "field": ["111111", "a00007", "100001", "111111"],
      "sacrificialPits": [{"left": 2, "bottom": 1, "right": 3, "top": 2}]})"));
    EXPECT_EQ(Count(FieldVisualBuilder::kPitSprite), 1);
    EXPECT_EQ(At(1, 2), std::string(FieldVisualBuilder::kPitSprite) + "@0");
    // The opposite corner of the pit draws neither floor nor a block of its own.
    EXPECT_EQ(At(2, 3), "");
}

TEST_F(FieldVisualBuilderScene, AnEntranceRunFacesTheFloorFromItsEndCellAndExitsShapeByTheirNeighbours)
{
    ASSERT_TRUE(BuildBoard({"00000", "1aaa1"}, R"([["a"]])"));
    EXPECT_EQ(m_Board->GetEntrancePiece(0, 3), std::make_pair(3, 2));
    // (-1, 0) stands for no piece: of the three entrance cells in the run, only the one at column
    // 3 carries one.
    EXPECT_EQ(m_Board->GetEntrancePiece(0, 2), std::make_pair(-1, 0));
    EXPECT_EQ(m_Board->GetEntrancePiece(0, 1), std::make_pair(-1, 0));

    ASSERT_TRUE(BuildBoard({"33100", "37100", "11a00"}, R"([["a", "7"]])"));
    // This cell holds a 0, not the route's 7, and still gets an answer.
    EXPECT_EQ(m_Board->GetExitPiece(0, 4), std::make_pair(1, 0));
    // The 7 has 3s to its left, above it and on the diagonal between, and walls to its right and
    // below.
    EXPECT_EQ(m_Board->GetExitPiece(1, 1), std::make_pair(2, 3)) << "ground to the upper left";
}

TEST_F(FieldVisualBuilderScene, FloorPicksTakeTheFirstVariantHalfTheTimeAndAListOfOneAlways)
{
    game::TilesetInfo* tileset = game::DataRepository::GetTilesetInfo(System::String::New("dungeon"));
    ASSERT_NE(tileset, nullptr);
    std::map<std::string, int> picks;
    // Of 400 picks about 200 should be the first variant, leaving about 200 for the other two
    // together, so the comparison below has a wide margin without needing an exact count.
    for (int i = 0; i < 400; ++i)
        ++picks[tileset->PickFloorSprite()->ToUtf8()];
    // Has to come before the lookups below, since operator[] on a map inserts a missing name and
    // would raise the size.
    EXPECT_EQ(picks.size(), 3u);
    EXPECT_GT(picks["floor-plain"], picks["floor-cracked"]);
    // Keeps only the second variant. If the half chance for the first entry could still lead
    // elsewhere, twenty picks would almost surely show it.
    tileset->floor = pravik::Array<game::TileSpriteInfo*>::New({tileset->floor->Data()[1]});
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(tileset->PickFloorSprite()->ToUtf8(), "floor-cracked");
    EXPECT_EQ(game::DataRepository::GetTilesetInfo(System::String::New("cavern"))->PickAbyssCentreSprite(),
              nullptr);
    EXPECT_EQ(managed_tests::RaisedClass([&] { tileset->PickWallSprite(6); }), "ArgumentOutOfRangeException");
}

TEST_F(FieldVisualBuilderScene, TheCommitHandsBothLayersToTheirBatchersAndCoversTheWallsWithBoxColliders)
{
    // Added before the build, because the build is what gives the renderer its sorting order of
    // 15.
    auto* upperRenderer = m_Builder->upperBatcherObject->AddComponent<TavroEngine::MeshRenderer>();
    ASSERT_TRUE(BuildBoard({"11111", "a0007", "11111"}, R"([["a", "7"]])"));

    // Each batcher holds its layer's lists in turn and makes no colliders.
    auto* floor = m_Builder->floorBatcherObject->GetComponent<game::px2dStaticSpriteBatcher>();
    auto* upper = m_Builder->upperBatcherObject->GetComponent<game::px2dStaticSpriteBatcher>();
    ASSERT_NE(floor, nullptr);
    ASSERT_NE(upper, nullptr);
    std::vector<px2dBatchEntry*> floorOrder, upperOrder;
    for (FieldVisualBuilder::Entries* list :
         {m_Builder->floorAtZero, m_Builder->floorShallow, m_Builder->floorDeep})
    {
        for (px2dBatchEntry* entry : *list)
            floorOrder.push_back(entry);
    }
    for (FieldVisualBuilder::Entries* list : {m_Builder->upperAtZero, m_Builder->upperOffset})
    {
        for (px2dBatchEntry* entry : *list)
            upperOrder.push_back(entry);
    }
    ASSERT_FALSE(floorOrder.empty());
    // Compares pointers, so the batcher must hold the very same entries in the same order. For the
    // upper layer only the number is compared.
    EXPECT_EQ(std::vector<px2dBatchEntry*>(floor->batchEntries->Data(),
                                           floor->batchEntries->Data() + floor->batchEntries->Length()),
              floorOrder);
    EXPECT_EQ(upper->batchEntries->Length(), upperOrder.size()) << "the border band went to the upper layer";
    EXPECT_FALSE(floor->HasBatchFlag(game::px2dStaticSpriteBatcher::makeColliders));
    EXPECT_FALSE(upper->HasBatchFlag(game::px2dStaticSpriteBatcher::makeColliders));
    EXPECT_EQ(upperRenderer->get_sortingOrder(), 15);

    // The two wall rows: (1.2, 0.24) at (0.6, 0.12), then the top one at (0.6, 0.6).
    auto* colliders = m_Builder->upperBatcherObject->GetComponents<TavroEngine::BoxCollider2D>();
    ASSERT_EQ(colliders->Length(), 2u);
    // Width, height, then centre x and y. Five cells of 0.24 make 1.2 with the centre at 0.6; row
    // 0 is centred at 0.12 and row 2 at 2.5 x 0.24 = 0.6.
    const float expected[2][4] = {{1.2f, 0.24f, 0.6f, 0.12f}, {1.2f, 0.24f, 0.6f, 0.6f}};
    for (uint32_t i = 0; i < 2; ++i)
    {
        // Size and offset are read from the runtime's own collider behind the managed component,
        // which shows that the values got through to the physics side.
        auto* native = static_cast<::BoxCollider2D*>(
            ScriptingObjectGetCachedPtr(reinterpret_cast<ScriptingObjectPtr>(colliders->Data()[i])));
        ASSERT_NE(native, nullptr);
        EXPECT_NEAR(native->GetSize().x, expected[i][0], 1e-6f) << i;
        EXPECT_NEAR(native->GetSize().y, expected[i][1], 1e-6f) << i;
        EXPECT_NEAR(native->GetOffset().x, expected[i][2], 1e-6f) << i;
        EXPECT_NEAR(native->GetOffset().y, expected[i][3], 1e-6f) << i;
        // All five tiles of a wall row share one collider object; index 0 is the bottom row and
        // index 1 is row 2.
        for (int32_t col = 0; col < 5; ++col)
            EXPECT_EQ(m_Board->GetTile(i == 0 ? 0 : 2, col)->get_WallCollider(), colliders->Data()[i]) << col;
    }
    EXPECT_EQ(m_Board->GetTile(1, 2)->get_WallCollider(), nullptr);
}

TEST_F(FieldVisualBuilderScene, ASpriteTheCollectionLacksDrawsItsDefaultAndIsReportedOnce)
{
    // Positions in this list are the sprite indices: 1 to 3 for the floors, and 0 for the default
    // that missing names fall back to. It is set before the build, which looks the names up.
    m_Builder->spriteCollection = MakeCollection({"first", "floor-plain", "floor-cracked", "floor-moss"});
    ReportCapture log;
    ASSERT_TRUE(BuildBoard({"11111", "a0007", "11111"}, R"([["a", "7"]])"));
    EXPECT_EQ(log.CountContaining("has no sprite wall-full"), 1) << "drawn all around the board";
    EXPECT_EQ(log.CountContaining("has no sprite floor-"), 0);
    for (px2dBatchEntry* entry : *m_Builder->floorAtZero)
    {
        const std::string name = entry->label->ToUtf8();
        EXPECT_EQ(entry->spriteIndex, name == "floor-plain" ? 1 : name == "floor-cracked" ? 2 : 3) << name;
    }
    // The collection has no wall sprites at all, so every entry here must have fallen back to
    // index 0.
    for (px2dBatchEntry* entry : *m_Builder->upperAtZero)
        EXPECT_EQ(entry->spriteIndex, 0) << entry->label->ToUtf8();
}

} // namespace
} // namespace FieldVisualBuilderTests
