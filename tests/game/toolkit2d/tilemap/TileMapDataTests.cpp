// Tile map data: tiles in blocks allocated on write, flags kept across
// writes, corner colours shared across patch borders, and the queries
// between world positions and tiles.
#include <gtest/gtest.h>

#include "game/toolkit2d/tilemap/px2dTileMap.h"
#include "managed/engine/core/ScriptableObject.h"
#include "tests/game/toolkit2d/ToolkitSceneTest.h"

namespace TileMapDataTests
{
namespace
{
using game::px2dTileBits;
using game::px2dTileLayer;
using game::px2dTileMap;
using game::px2dTileMapSetup;
using game::px2dTileTintField;
using TavroEngine::Color;
using TavroEngine::Vector3;

// Blocks are 32 x 32 throughout, so block numbers in these tests come from dividing by 32.
px2dTileLayer* Layer(int32_t wide, int32_t high)
{
    return pravik::New<px2dTileLayer>(0, wide, high, 32, 32);
}

// Map builds by hand what the tests need: cells of one unit, a single layer and a tint field of
// the map's size. No meshes are built.
class TileMapData : public ToolkitSceneTest
{
protected:
    px2dTileMap* Map(game::px2dTileGridShape shape = game::px2dTileGridShape::square)
    {
        px2dTileMap* map = MakeGameObject("map")->AddComponent<px2dTileMap>();
        map->setup = TavroEngine::ScriptableObject::CreateInstance<px2dTileMapSetup>();
        map->setup->cellSize = Vector3(1, 1, 0);
        map->setup->cellOrigin = Vector3(-0.5f, -0.5f, 0);
        map->setup->gridShape = shape;
        // Layer 0 is the only one, so the queries for layers 1, 3 and -1 are out of range on
        // purpose.
        map->layerStack = pravik::Array<px2dTileLayer*>::New({Layer(map->tilesWide, map->tilesHigh)});
        map->tintField = pravik::New<px2dTileTintField>(map->tilesWide, map->tilesHigh, 32, 32);
        return map;
    }
};

TEST_F(TileMapData, BlocksAreCountedUpAndAllocatedOnTheFirstWrite)
{
    px2dTileLayer* square = Layer(128, 128);
    EXPECT_EQ(square->blockColumns, 4);
    EXPECT_EQ(square->blockRows, 4);
    EXPECT_EQ(square->ActiveBlockCount(), 0);
    // A block that was never written has no cells; it reads as empty, with no bits.
    EXPECT_EQ(square->ReadTile(77, 12), -1);
    EXPECT_EQ(square->ReadTileBits(77, 12), 0);

    // Partial blocks count whole: 100 / 32 = 3.125 gives 4 columns and 70 / 32 = 2.19 gives 3
    // rows.
    px2dTileLayer* layer = Layer(100, 70);
    EXPECT_EQ(layer->blockColumns, 4);
    EXPECT_EQ(layer->blockRows, 3);
    int32_t index = 0;
    EXPECT_EQ(layer->Locate(99, 69, index), layer->GetBlock(3, 2));
    // Within block (3, 2) the tile is at column 99 - 96 = 3 and row 69 - 64 = 5, so its index is 5
    // x 32 + 3 = 163.
    EXPECT_EQ(index, 163);
    layer->WriteTile(99, 69, 4);
    EXPECT_EQ(layer->ActiveBlockCount(), 1);
    EXPECT_EQ(layer->GetBlockCells(3, 2)->Data()[163], 4);
    // The other cells of a new block must start at -1, because 0 is a real tile.
    EXPECT_EQ(layer->GetBlockCells(3, 2)->Data()[0], -1);
    EXPECT_TRUE(layer->GetBlock(3, 2)->dirty);
}

TEST_F(TileMapData, WritesKeepTheFlagsAndBitWritesNeedATile)
{
    px2dTileLayer* layer = Layer(64, 64);
    // A raw value holds the tile id and its flags together; WriteTile replaces the id and leaves
    // the flags.
    layer->WriteRawTile(3, 3, 7 | px2dTileBits::mirrorX | px2dTileBits::mirrorY);
    layer->WriteTile(3, 3, 5);
    EXPECT_EQ(layer->ReadTile(3, 3), 5);
    EXPECT_EQ(layer->ReadTileBits(3, 3), px2dTileBits::mirrorX | px2dTileBits::mirrorY);
    // Erasing is the exception: the raw value becomes exactly -1 and the flags are gone.
    layer->WriteTile(3, 3, -1);
    EXPECT_EQ(layer->ReadRawTile(3, 3), -1);

    layer->WriteTileBits(40, 40, px2dTileBits::quarterTurn); // empty: nothing, nothing allocated
    EXPECT_TRUE(layer->GetBlock(1, 1)->IsEmptyBlock());
    layer->WriteTile(40, 40, 16);
    layer->WriteTileBits(40, 40, px2dTileBits::mirrorX | px2dTileBits::quarterTurn);
    EXPECT_EQ(layer->ReadTile(40, 40), 16);
    EXPECT_EQ(layer->ReadTileBits(40, 40), 0x05000000);

    int32_t raw = layer->ReadRawTile(40, 40);
    // Works on the local copy; the layer keeps what it had.
    px2dTileBits::ToggleTileBit(raw, px2dTileBits::mirrorY);
    EXPECT_TRUE(px2dTileBits::HasTileBit(raw, px2dTileBits::mirrorY));
    // In -1 all bits are set already, so an empty cell has to be recognised before bits are
    // touched.
    int32_t empty = -1;
    px2dTileBits::SetTileBit(empty, px2dTileBits::mirrorX, true);
    EXPECT_EQ(empty, -1);
}

TEST_F(TileMapData, ABlockOfErasedTilesIsReleasedByCompaction)
{
    px2dTileLayer* layer = Layer(64, 64);
    layer->WriteTile(1, 1, 2);
    // Column 33 falls in the next block, so only one of the two blocks is emptied below.
    layer->WriteTile(33, 1, 2);
    EXPECT_EQ(layer->ActiveBlockCount(), 2);
    layer->EraseTile(1, 1);
    layer->CompactAllBlocks();
    EXPECT_EQ(layer->ActiveBlockCount(), 1);
    EXPECT_EQ(layer->ReadTile(1, 1), -1);
}

TEST_F(TileMapData, ACornerOnPatchBordersIsStoredInEveryPatchThatHasIt)
{
    struct Case
    {
        int32_t x, y;
        int patches;
    };
    // A corner at a multiple of 32 inside the map lies on a border: (32, 32) is on two and touches
    // four patches, (32, 10) is on one and touches two. (0, 0) is on the map's edge and has a
    // single patch.
    const Case cases[] = {{32, 32, 4}, {32, 10, 2}, {0, 0, 1}, {10, 64, 2}};
    for (const Case& c : cases)
    {
        auto* field = pravik::New<px2dTileTintField>(128, 128, 32, 32);
        field->WriteTint(c.x, c.y, Color(1, 0, 0, 1));
        EXPECT_EQ(field->ActivePatchCount(), c.patches) << c.x << ", " << c.y;
        EXPECT_EQ(field->ReadTint(c.x, c.y), Color(1, 0, 0, 1));
    }
    auto* field = pravik::New<px2dTileTintField>(128, 128, 32, 32);
    field->WriteTint(32, 32, Color(1, 0, 0, 1));
    int32_t index = 0;
    // Of the four patches, the lookup picks the one that starts at the corner, hence index 0.
    EXPECT_EQ(field->LocatePatch(32, 32, index), field->FindPatch(1, 1));
    EXPECT_EQ(index, 0);
    // A patch of 32 tiles has 33 corners along each side, so rows are 33 apart and this is the
    // last corner of patch (0, 0).
    EXPECT_EQ(field->FindPatch(0, 0)->cornerColors->Data()[32 + 32 * 33].r, 255);
    // Filling drops the patches and keeps one base colour, which reads then return.
    field->FillTint(Color(0, 0, 1, 1));
    EXPECT_EQ(field->ActivePatchCount(), 0);
    EXPECT_EQ(field->ReadTint(32, 32), Color(0, 0, 1, 1));
}

TEST_F(TileMapData, WorldPointsMapToTilesOfASquareGrid)
{
    px2dTileMap* map = Map();
    float x = 0;
    float y = 0;
    EXPECT_TRUE(map->TileCoordsAtWorldPoint(Vector3(0.2f, 0.7f, 0), x, y));
    // The origin is taken off first: 0.2 + 0.5 = 0.7 and 0.7 + 0.5 = 1.2. Dropping the fractions
    // gives tile (0, 1).
    EXPECT_FLOAT_EQ(x, 0.7f);
    EXPECT_FLOAT_EQ(y, 1.2f);
    int32_t column = 0;
    int32_t row = 0;
    EXPECT_TRUE(map->TileAtWorldPoint(Vector3(0.2f, 0.7f, 0), column, row));
    EXPECT_EQ(column, 0);
    EXPECT_EQ(row, 1);
    EXPECT_FALSE(map->TileCoordsAtWorldPoint(Vector3(-0.7f, 0, 0), x, y));
    // The coordinates are written even when the point is outside and the result is false.
    EXPECT_FLOAT_EQ(x, -0.2f);

    map->WriteTile(0, 1, 0, 9);
    EXPECT_EQ(map->TileIdAtWorldPoint(Vector3(0.2f, 0.7f, 0), 0), 9);
    EXPECT_EQ(map->TileIdAtWorldPoint(Vector3(0.2f, 0.7f, 0), -1), -1);
    EXPECT_EQ(map->TileIdAtWorldPoint(Vector3(0.2f, 0.7f, 0), 1), -1);
    EXPECT_EQ(map->ReadTile(0, 1, 3), -1);
    // The tile's lower left corner, not its middle: -0.5 + 2 and -0.5 + 3.
    EXPECT_EQ(map->TileWorldPoint(2, 3), Vector3(1.5f, 2.5f, 0));
}

TEST_F(TileMapData, StaggeredGridsShiftOddRowsAndNeedACellWidth)
{
    px2dTileMap* map = Map(game::px2dTileGridShape::staggered);
    // Row 3 is odd and moves half a cell to the right, from 1.5 to 2; row 2 stays at 1.5.
    EXPECT_EQ(map->TileWorldPoint(2, 3), Vector3(2, 2.5f, 0));
    EXPECT_EQ(map->TileWorldPoint(2, 2), Vector3(1.5f, 1.5f, 0));
    map->setup->cellSize = Vector3(0, 1, 0);
    // Starts at 5 so that the zeros below prove the outputs were reset; a width of zero can't be
    // divided by.
    float x = 5;
    float y = 5;
    EXPECT_FALSE(map->TileCoordsAtWorldPoint(Vector3(1, 1, 0), x, y));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

TEST_F(TileMapData, TintsAreWhiteUntilAColourIsStoredAndBaseOutsideTheMap)
{
    px2dTileMap* map = Map();
    map->tintField->baseTint = Color(0, 1, 0, 1);
    // Nothing is stored yet, so the tint is white and the green base is not used.
    EXPECT_EQ(map->TintAtWorldPoint(Vector3(3, 3, 0)), Color(1, 1, 1, 1));
    map->tintField->WriteTint(4, 4, Color(1, 0, 0, 1));
    EXPECT_EQ(map->TintAtWorldPoint(Vector3(500, 3, 0)), Color(0, 1, 0, 1));
    // Tile (3, 3) has the red corner at its upper right; halfway across and
    // up, a quarter of it.
    Color blended = map->TintAtWorldPoint(Vector3(3, 3, 0));
    EXPECT_NEAR(blended.r, 0.25f, 1e-6f);
    // The other three corners hold the green base and share the remaining three quarters.
    EXPECT_NEAR(blended.g, 0.75f, 1e-6f);
}

TEST_F(TileMapData, TheDefaultLayerAndTileNotes)
{
    auto* setup = TavroEngine::ScriptableObject::CreateInstance<px2dTileMapSetup>();
    EXPECT_EQ(setup->LayerCount(), 1);
    EXPECT_EQ(setup->layerSettings->get_Item(0)->layerKey, 0x70D32B98);
    EXPECT_EQ(setup->layerSettings->get_Item(0)->depthStep, 0);
    EXPECT_EQ(setup->TileNoteForId(0), nullptr);
    setup->ResizeTileNotes(3);
    ASSERT_NE(setup->TileNoteForId(2), nullptr);
    // Growing the table must keep the notes already there, since callers may hold on to them.
    game::px2dTileNote* kept = setup->TileNoteForId(1);
    setup->ResizeTileNotes(5);
    EXPECT_EQ(setup->TileNoteForId(1), kept);
    // With five notes the last valid id is 4; both ends are checked and give null.
    EXPECT_EQ(setup->TileNoteForId(5), nullptr);
    EXPECT_EQ(setup->TileNoteForId(-1), nullptr);
}

} // namespace
} // namespace TileMapDataTests
