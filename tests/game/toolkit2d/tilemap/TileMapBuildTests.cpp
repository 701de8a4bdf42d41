// The tile map's build on the real scene: the object tree and its depths,
// block meshes with their tile transforms, incremental and full builds,
// prefab tiles parked and reused, and the welded colliders in 3-D and 2-D.
#include <gtest/gtest.h>

#include <vector>

#include "game/toolkit2d/collections/px2dRuntimeCollectionBuilder.h"
#include "game/toolkit2d/tilemap/px2dTileMapBuild.h"
#include "game/toolkit2d/tilemap/px2dTileSolids.h"
#include "managed/engine/core/ScriptableObject.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/rendering/Material.h"
#include "managed/engine/rendering/MeshFilter.h"
#include "managed/engine/rendering/Shader.h"
#include "runtime/physics/EdgeCollider2D.h"
#include "runtime/scripting/ScriptingApi.h"
#include "tests/game/toolkit2d/SpriteTestSupport.h"
#include "tests/game/toolkit2d/ToolkitSceneTest.h"
#include "tests/support/ReportCapture.h"

namespace TileMapBuildTests
{
namespace
{
using game::px2dSpriteColliderKind;
using game::px2dSpritePhysicsKind;
using game::px2dSpriteRecord;
using game::px2dTileBits;
using game::px2dTileBlock;
using game::px2dTileLayerSettings;
using game::px2dTileMap;
using game::px2dTileMapBuildKit;
using game::px2dTileMapSetup;
using game::px2dTileSolidWriter2D;
using game::px2dTileSolidWriter3D;
using sprite_tests::MakeCollection;
using sprite_tests::QuadRecord;
using System::String;
using TavroEngine::Vector2;
using TavroEngine::Vector3;

// Tile ids are positions in the collection built by SetUp, {floor, wall, post}. A change to that
// order has to be made here too, and in the prefab table of PostPrefab.
constexpr int32_t kFloor = 0;
constexpr int32_t kWall = 1;
constexpr int32_t kPost = 2;

// Gives each test an empty map with one layer, over three sprites: floor only draws, wall has a
// box collider, and post is the one that can stand for a prefab. Tests write tiles, run a build
// and then look at the objects the blocks hold.
class TileMapBuilds : public ToolkitSceneTest
{
protected:
    void SetUp() override
    {
        ToolkitSceneTest::SetUp();
        TavroEngine::Shader* shader =
            TavroEngine::Shader::Find(String::New(game::px2dRuntimeCollectionBuilder::kShaderName));
        m_Material = pravik::New<TavroEngine::Material>(shader);
        // Unit quads centred on their origin: a cell of (1, 1) with its
        // origin at (-0.5, -0.5) holds one exactly.
        px2dSpriteRecord* floor = QuadRecord("floor", 1, 1);
        px2dSpriteRecord* wall = QuadRecord("wall", 1, 1);
        wall->colliderKind = px2dSpriteColliderKind::Box;
        // The centre and then the half size: a cube one unit wide that fills its cell, so boxes in
        // adjacent cells touch face to face.
        wall->colliderPoints = pravik::Array<Vector3>::New({Vector3(0, 0, 0), Vector3(0.5f, 0.5f, 0.5f)});
        px2dSpriteRecord* post = QuadRecord("post", 1, 1);
        post->colliderKind = px2dSpriteColliderKind::Box;
        // Post shares the wall's array. A test that wants to spoil the wall alone must assign a
        // new array instead of changing the entries.
        post->colliderPoints = wall->colliderPoints;
        for (px2dSpriteRecord* record : {floor, wall, post})
            record->sourceMaterial = m_Material;
        m_Collection = MakeCollection({floor, wall, post});
        m_Collection->materialList = pravik::Array<TavroEngine::Material*>::New({m_Material});
        // The map compares this key between builds. The number itself is arbitrary; only a change
        // to it matters.
        m_Collection->buildKey = 17;

        m_Map = MakeGameObject("map")->AddComponent<px2dTileMap>();
        // Blocks of 4 x 4 on an 8 x 8 map give 2 x 2 blocks: tiles 0 to 3 fall in block 0 and
        // tiles 4 to 7 in block 1, along each axis.
        m_Map->tilesWide = 8;
        m_Map->tilesHigh = 8;
        m_Map->blockWidth = 4;
        m_Map->blockHeight = 4;
        m_Map->setup = TavroEngine::ScriptableObject::CreateInstance<px2dTileMapSetup>();
        m_Map->setup->cellSize = Vector3(1, 1, 0);
        m_Map->setup->cellOrigin = Vector3(-0.5f, -0.5f, 0);
        m_Map->spriteSource = m_Collection;
        // Creates the layers and their blocks from the sizes above, so it comes after them, and
        // before the first tile can be written.
        px2dTileMapBuildKit::SyncLayers(m_Map);
    }
    void TearDown() override
    {
        // The map takes down the objects it built before the base class clears up.
        m_Map->TearDownRenderRoot();
        ToolkitSceneTest::TearDown();
    }

    // Must be called before the build, because the collider pass picks 2-D or 3-D from the
    // records. All of them are switched, so no block mixes the two kinds.
    void Use2D()
    {
        for (px2dSpriteRecord* record : *m_Collection->spriteRecords)
            record->physicsKind = px2dSpritePhysicsKind::Physics2D;
    }
    // Takes block coordinates, not tile ones: tile (5, 1) lies in Block(1, 0).
    px2dTileBlock* Block(int32_t column, int32_t row, int32_t layer = 0)
    {
        return m_Map->layerStack->Data()[layer]->GetBlock(column, row);
    }
    std::vector<int32_t> Triangles(px2dTileBlock* block)
    {
        pravik::Array<int32_t>* triangles = block->renderMesh->get_triangles();
        return std::vector<int32_t>(triangles->begin(), triangles->end());
    }
    // The managed collider is a handle, and the points are read from the native object it caches.
    // The cast is unchecked, so the argument must be a live edge collider.
    static const ::EdgeCollider2D& Native(TavroEngine::EdgeCollider2D* edge)
    {
        return *static_cast<::EdgeCollider2D*>(
            ScriptingObjectGetCachedPtr(reinterpret_cast<ScriptingObjectPtr>(edge)));
    }
    TavroEngine::GameObject* PostPrefab()
    {
        TavroEngine::GameObject* prefab = MakeGameObject("post");
        // The table is indexed by sprite id, so only kPost has a prefab; tiles of floor and wall
        // go on drawing their own quads.
        m_Map->setup->prefabBySprite =
            pravik::Array<TavroEngine::GameObject*>::New({nullptr, nullptr, prefab});
        return prefab;
    }

    TavroEngine::Material* m_Material = nullptr;
    game::px2dSpriteCollectionData* m_Collection = nullptr;
    px2dTileMap* m_Map = nullptr;
};

TEST_F(TileMapBuilds, BlocksSitInDrawOrderDepthAndLayersAtTheirSteps)
{
    // Draw order 3 (x down, y down) over 2 x 2 blocks.
    m_Map->setup->drawOrder = game::px2dTileDrawOrder::xDownYDown;
    // One tile in each of the four blocks, so that all of them get an object whose depth can be
    // read.
    for (int32_t x : {0, 4})
        for (int32_t y : {0, 4})
            m_Map->WriteTile(x, y, 0, kFloor);
    m_Map->RebuildAll();
    EXPECT_FLOAT_EQ(Block(1, 1)->blockObject->get_transform()->get_localPosition().z, 0);
    // Blocks are ranked with x falling fastest and then y, and each rank comes 1e-6 nearer. Block
    // (0, 1) is second, (1, 0) third at -2e-6 and (0, 0) last at -3e-6.
    EXPECT_FLOAT_EQ(Block(0, 1)->blockObject->get_transform()->get_localPosition().z, -1e-6f);
    EXPECT_FLOAT_EQ(Block(1, 0)->blockObject->get_transform()->get_localPosition().z, -2e-6f);
    EXPECT_FLOAT_EQ(Block(0, 0)->blockObject->get_transform()->get_localPosition().z, -3e-6f);
    // A block's object sits at its first tile, here tile 4. The name below gives the row before
    // the column.
    EXPECT_EQ(Block(1, 0)->blockObject->get_transform()->get_localPosition().x, 4);
    EXPECT_EQ(Block(1, 0)->blockObject->get_name()->ToUtf8(), "Block 0_1");

    // The z expected of each layer, with depth steps of 0.1, 0.2 and 0.3.
    struct Case
    {
        bool fixedDepth;
        float z[3];
    };
    // Running depths add up and leave out the first layer's own step: 0, then -0.2, then -0.2 -
    // 0.3 = -0.5. Fixed depths take each layer's step alone.
    const Case cases[] = {{false, {0, -0.2f, -0.5f}}, {true, {-0.1f, -0.2f, -0.3f}}};
    for (const Case& c : cases)
    {
        m_Map->setup->layerSettings->Clear();
        for (int32_t i = 0; i < 3; ++i)
        {
            auto* layer = pravik::New<px2dTileLayerSettings>();
            // Each layer needs a key of its own, since layers are told apart by it.
            layer->layerKey = 100 + i;
            layer->depthStep = 0.1f * float(i + 1);
            m_Map->setup->layerSettings->Add(layer);
        }
        m_Map->setup->fixedLayerDepth = c.fixedDepth;
        // No call to SyncLayers is made here: the full build has to bring the layer stack in line
        // with the three new settings.
        m_Map->RebuildAll();
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(m_Map->layerStack->Data()[i]->layerObject->get_transform()->get_localPosition().z,
                            c.z[i])
                << i << (c.fixedDepth ? " fixed" : " running");
    }
}

TEST_F(TileMapBuilds, TilesAreTurnedAndMirroredAboutTheirCellAndOneMirrorReversesTheWinding)
{
    struct Case
    {
        int32_t bits;
        Vector3 point;
        Vector3 placed;
    };
    // The turn comes before the mirror. A quarter turn takes (x, y) to (y, -x), so (0.5, 0.25)
    // becomes (0.25, -0.5), and mirroring x then gives (-0.25, -0.5). The other order would end at
    // (0.25, 0.5). The z is left as it was.
    const Case cases[] = {
        {px2dTileBits::mirrorX | px2dTileBits::quarterTurn, Vector3(0.5f, 0.25f, 0),
         Vector3(-0.25f, -0.5f, 0)},
        {px2dTileBits::quarterTurn, Vector3(0.5f, 0.25f, 0), Vector3(0.25f, -0.5f, 0)},
        {px2dTileBits::mirrorY, Vector3(0.5f, 0.25f, 3), Vector3(0.5f, -0.25f, 3)},
        {0, Vector3(0.5f, 0.25f, 0), Vector3(0.5f, 0.25f, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(px2dTileMapBuildKit::TransformCellPoint(m_Map, (c.bits & px2dTileBits::mirrorX) != 0,
                                                          (c.bits & px2dTileBits::mirrorY) != 0,
                                                          (c.bits & px2dTileBits::quarterTurn) != 0, c.point),
                  c.placed)
            << c.bits;

    std::vector<int32_t> quad(m_Collection->spriteRecords->Data()[kFloor]->triangleIndices->begin(),
                              m_Collection->spriteRecords->Data()[kFloor]->triangleIndices->end());
    // Reversing the whole list turns each triangle round as well as the order of the triangles,
    // and the builder is expected to do the same.
    std::vector<int32_t> reversed(quad.rbegin(), quad.rend());
    m_Map->WriteTile(0, 0, 0, kFloor);
    // The bits are written after the tile, because an empty cell takes no bits.
    m_Map->WriteTileBits(0, 0, 0, px2dTileBits::mirrorX);
    m_Map->WriteTile(4, 0, 0, kFloor);
    // Two mirrors amount to a half turn, which keeps the side the quad faces, so its winding must
    // stay as it was. With one mirror and no reversal the quad would face away.
    m_Map->WriteTileBits(4, 0, 0, px2dTileBits::mirrorX | px2dTileBits::mirrorY);
    m_Map->RebuildAll();
    EXPECT_EQ(Triangles(Block(0, 0)), reversed);
    EXPECT_EQ(Triangles(Block(1, 0)), quad);
    // The mirrored quad's first corner, (-0.5, -0.5) of the cell, lands on
    // the cell's right.
    EXPECT_EQ(Block(0, 0)->renderMesh->get_vertices()->Data()[0], Vector3(0.5f, -0.5f, 0));
}

TEST_F(TileMapBuilds, StaggeredMapsShiftOddMapRowsAlsoInBlocksStartingOnOne)
{
    m_Map->blockHeight = 3; // the second block row starts at map row 3
    // The present layers were cut into blocks 4 rows high. They are dropped and made again for the
    // new height.
    m_Map->layerStack = nullptr;
    px2dTileMapBuildKit::SyncLayers(m_Map);
    m_Map->setup->gridShape = game::px2dTileGridShape::staggered;
    m_Map->setup->secondUvSet = true;
    // Both tiles are in block (0, 1), where they are local rows 0 and 1. A shift worked out from
    // the local row would move the wrong one of the two.
    m_Map->WriteTile(0, 3, 0, kFloor); // map row 3: odd, first row of its block
    m_Map->WriteTile(0, 4, 0, kFloor); // map row 4: even
    m_Map->RebuildAll();
    pravik::Array<Vector3>* vertices = Block(0, 1)->renderMesh->get_vertices();
    // Two quads of four vertices: 0 to 3 belong to the tile of row 3 and 4 to 7 to that of row 4.
    ASSERT_EQ(vertices->Length(), 8u);
    EXPECT_FLOAT_EQ(vertices->Data()[0].x, 0); // -0.5 + half a cell
    EXPECT_FLOAT_EQ(vertices->Data()[4].x, -0.5f);
    // Records without unit uvs give every second uv (0, 0).
    for (Vector2 uv : *Block(0, 1)->renderMesh->get_uv2())
        EXPECT_EQ(uv, Vector2(0, 0));
}

TEST_F(TileMapBuilds, AnIncrementalBuildRewritesOnlyTheWrittenBlockAndPlacesItsPrefabs)
{
    PostPrefab();
    m_Map->WriteTile(1, 1, 0, kPost);
    // Tile 5 is in the right-hand block, so each block starts with one prefab.
    m_Map->WriteTile(5, 1, 0, kPost);
    m_Map->RebuildAll();
    ASSERT_EQ(m_Map->PlacedPrefabCount(), 2);
    int32_t column, row, layer;
    TavroEngine::GameObject* left = nullptr;
    m_Map->PlacedPrefabAt(0, column, row, layer, left);
    EXPECT_EQ(column, 1);
    // Instances are named after the prefab with a running number, which goes on from one block to
    // the next.
    EXPECT_EQ(left->get_name()->ToUtf8(), "post_1");
    EXPECT_EQ(left->get_transform()->get_parent(), Block(0, 0)->blockObject->get_transform());
    // The position is relative to the block and falls in the middle of the cell: -0.5 + 1 + 0.5 =
    // 1.
    EXPECT_EQ(left->get_transform()->get_localPosition(), Vector3(1, 1, 0));
    TavroEngine::GameObject* right = nullptr;
    m_Map->PlacedPrefabAt(1, column, row, layer, right);
    EXPECT_EQ(right->get_name()->ToUtf8(), "post_2");
    // Prefab tiles draw nothing of their own.
    EXPECT_EQ(Block(0, 0)->renderMesh->get_vertices()->Length(), 0u);

    // A mark on the right block's mesh, which only a rewrite would remove.
    m_Map->WriteTile(6, 2, 0, kFloor);
    m_Map->RebuildAll();
    // Tile (6, 2) had just given this mesh four vertices. With the mesh emptied behind the map's
    // back, zero vertices later on means the block was left alone.
    Block(1, 0)->renderMesh->Clear();
    // Both writes fall in the left block, so that is the only one marked as changed.
    m_Map->WriteTile(2, 2, 0, kFloor);
    m_Map->WriteTile(3, 3, 0, kPost);
    m_Map->Rebuild();
    // Four vertices come from the floor tile; the two posts in the block draw none.
    EXPECT_EQ(Block(0, 0)->renderMesh->get_vertices()->Length(), 4u);
    EXPECT_EQ(Block(1, 0)->renderMesh->get_vertices()->Length(), 0u);
    // Only the rewritten block's instances are listed; the other one stays.
    ASSERT_EQ(m_Map->PlacedPrefabCount(), 2);
    TavroEngine::GameObject* reused = nullptr;
    m_Map->PlacedPrefabAt(0, column, row, layer, reused);
    // The object from the very first build is still in use, after a full build and an incremental
    // one, so references to a placed prefab survive both.
    EXPECT_EQ(reused, left);
    // The right block's prefab has dropped off the list but must not have been destroyed.
    EXPECT_TRUE(TavroEngine::Object::op_Implicit(right));

    // A collection rebuilt elsewhere makes the next build a full one.
    m_Collection->buildKey = 18;
    m_Map->Rebuild();
    // No tile was written in the right block since it was cleared; the changed key alone brings
    // its floor quad back.
    EXPECT_EQ(Block(1, 0)->renderMesh->get_vertices()->Length(), 4u);
}

TEST_F(TileMapBuilds, AFullBuildParksThePrefabInstancesAndUsesThemAgain)
{
    PostPrefab();
    m_Map->WriteTile(1, 1, 0, kPost);
    m_Map->RebuildAll();
    TavroEngine::GameObject* first = nullptr;
    int32_t column, row, layer;
    m_Map->PlacedPrefabAt(0, column, row, layer, first);
    // Nothing changed in between, but a full build still takes the blocks apart and builds them
    // again.
    m_Map->RebuildAll();
    ASSERT_EQ(m_Map->PlacedPrefabCount(), 1);
    TavroEngine::GameObject* again = nullptr;
    m_Map->PlacedPrefabAt(0, column, row, layer, again);
    // The same object and not a fresh copy, now back under its block.
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->get_transform()->get_parent(), Block(0, 0)->blockObject->get_transform());
    ASSERT_TRUE(TavroEngine::Object::op_Implicit(m_Map->prefabHolder));
    // The holder is where instances wait during the build. It remains afterwards, but an instance
    // left inside would be one that was never placed again.
    EXPECT_EQ(m_Map->prefabHolder->get_transform()->get_childCount(), 0);
}

TEST_F(TileMapBuilds, EmptiedBlocksAndDataOnlyLayersDrawNothing)
{
    // A wall has both a mesh and a collider, so one tile is enough to watch both of them go.
    m_Map->WriteTile(1, 1, 0, kWall);
    m_Map->RebuildAll();
    ASSERT_TRUE(TavroEngine::Object::op_Implicit(Block(0, 0)->blockObject));
    ASSERT_TRUE(TavroEngine::Object::op_Implicit(Block(0, 0)->solidCollider));

    // Erased but still allocated: the object stays, with nothing to draw or
    // collide with; released, the object, mesh and colliders go.
    m_Map->EraseTile(1, 1, 0);
    m_Map->Rebuild();
    EXPECT_EQ(Block(0, 0)->renderMesh->get_vertices()->Length(), 0u);
    EXPECT_FALSE(TavroEngine::Object::op_Implicit(Block(0, 0)->solidCollider));
    // Releases blocks that hold only empty cells. The built objects go at the next build, not in
    // this call.
    m_Map->layerStack->Data()[0]->CompactAllBlocks();
    m_Map->Rebuild();
    EXPECT_FALSE(Block(0, 0)->HasBuiltObjects());

    PostPrefab();
    // Without this flag the floor tile would draw and the post would place its prefab. With it the
    // block still gets an object, but nothing in it.
    m_Map->setup->LayerSettingsArray()->Data()[0]->dataOnly = true;
    m_Map->WriteTile(2, 2, 0, kFloor);
    m_Map->WriteTile(3, 3, 0, kPost);
    m_Map->Rebuild();
    ASSERT_TRUE(TavroEngine::Object::op_Implicit(Block(0, 0)->blockObject));
    EXPECT_EQ(Block(0, 0)->renderMesh->get_vertices()->Length(), 0u);
    EXPECT_EQ(m_Map->PlacedPrefabCount(), 0);
}

TEST_F(TileMapBuilds, NeighbouringBoxesWeldAndLoseTheFacesTheyShareIn3D)
{
    m_Map->WriteTile(0, 0, 0, kWall);
    m_Map->RebuildAll();
    ASSERT_TRUE(TavroEngine::Object::op_Implicit(Block(0, 0)->solidMesh));
    // Eight corners and 24 indices: eight triangles, two to a side on four sides. A full cube
    // would have 36.
    EXPECT_EQ(Block(0, 0)->solidMesh->get_vertices()->Length(), 8u);
    EXPECT_EQ(Block(0, 0)->solidMesh->get_triangles()->Length(), 24u);
    EXPECT_EQ(Block(0, 0)->solidCollider->get_sharedMesh(), Block(0, 0)->solidMesh);

    m_Map->WriteTile(1, 0, 0, kWall);
    m_Map->Rebuild();
    // Twelve corners (four shared), and the two faces between them gone.
    EXPECT_EQ(Block(0, 0)->solidMesh->get_vertices()->Length(), 12u);
    // Two boxes have eight sides between them; the touching pair is dropped, and six sides of 6
    // indices make 36. Inner faces left in would give 48.
    EXPECT_EQ(Block(0, 0)->solidMesh->get_triangles()->Length(), 36u);
}

TEST_F(TileMapBuilds, NeighbouringBoxesMakeOneClosedChainIn2D)
{
    // Comes before the build so that the wall makes edges instead of a mesh.
    Use2D();
    m_Map->WriteTile(0, 0, 0, kWall);
    m_Map->WriteTile(1, 0, 0, kWall);
    m_Map->RebuildAll();
    px2dTileBlock* block = Block(0, 0);
    ASSERT_EQ(block->edgeShapes->get_Count(), 1);
    const auto& points = Native(block->edgeShapes->get_Item(0)).GetPoints();
    // Around both cells, the shared edge gone and the joints on the long
    // sides merged: four corners, the first again at the end.
    ASSERT_EQ(points.size(), 5u);
    EXPECT_EQ(points[4].x, points[0].x);
    EXPECT_EQ(points[4].y, points[0].y);
    // The longest step in x between neighbouring points. It is 2 only if an edge spans both cells
    // without stopping at the joint.
    float width = 0;
    for (size_t k = 0; k + 1 < points.size(); ++k)
        width = std::max(width, std::fabs(points[k + 1].x - points[k].x));
    EXPECT_FLOAT_EQ(width, 2);
    EXPECT_FALSE(TavroEngine::Object::op_Implicit(block->solidCollider));

    // Prefabs bring their own colliders: the block keeps none.
    PostPrefab();
    m_Map->WriteTile(0, 0, 0, kPost);
    m_Map->WriteTile(1, 0, 0, kPost);
    m_Map->Rebuild();
    // The list itself stays and is emptied, although the tiles still have box records: the prefab
    // takes the place of the tile's own collider.
    EXPECT_EQ(block->edgeShapes->get_Count(), 0);
}

TEST_F(TileMapBuilds, WeldingMergesPointsWithinAHundredthAndOneMirrorReversesTheOutlines)
{
    struct Case
    {
        float apart;
        uint32_t kept;
    };
    // The limit is 0.01 on each axis: points 0.005 apart become one and points 0.02 apart stay
    // two.
    const Case cases[] = {{0.005f, 1}, {0.02f, 2}};
    for (const Case& c : cases)
    {
        auto* flat = pravik::Array<Vector2>::New({Vector2(1, 1), Vector2(1 + c.apart, 1 - c.apart)});
        auto* edges = pravik::Array<int32_t>::New({0, 1, 1, 0});
        EXPECT_EQ(px2dTileSolidWriter2D::WeldPoints2D(flat, edges)->Length(), c.kept) << c.apart;
        // Here the points differ in z alone, so the third axis must be compared as well.
        auto* solid = pravik::Array<Vector3>::New({Vector3(1, 1, 1), Vector3(1, 1, 1 + c.apart)});
        auto* triangles = pravik::Array<int32_t>::New({0, 1, 0});
        EXPECT_EQ(px2dTileSolidWriter3D::WeldPoints3D(solid, triangles)->Length(), c.kept) << c.apart;
    }

    pravik::Array<Vector3>* points = nullptr;
    pravik::Array<int32_t>* plain = nullptr;
    pravik::Array<int32_t>* mirrored = nullptr;
    pravik::Array<int32_t>* both = nullptr;
    m_Map->WriteTile(0, 0, 0, kWall);
    m_Map->RebuildAll(); // sizes the prefab table the geometry pass reads
    // Calls the geometry step by itself, before any welding. It reads the tiles directly, so the
    // bits written between the calls need no build.
    px2dTileSolidWriter3D::BlockSolidGeometry3D(m_Map, Block(0, 0), 0, 0, points, plain);
    ASSERT_EQ(plain->Length(), 24u);
    m_Map->WriteTileBits(0, 0, 0, px2dTileBits::mirrorX);
    px2dTileSolidWriter3D::BlockSolidGeometry3D(m_Map, Block(0, 0), 0, 0, points, mirrored);
    m_Map->WriteTileBits(0, 0, 0, px2dTileBits::mirrorX | px2dTileBits::mirrorY);
    px2dTileSolidWriter3D::BlockSolidGeometry3D(m_Map, Block(0, 0), 0, 0, points, both);
    std::vector<int32_t> forwards(plain->begin(), plain->end());
    // One mirror turns the index order round, as it does for the drawn quads; with two mirrors the
    // order is the plain one again.
    EXPECT_EQ(std::vector<int32_t>(mirrored->begin(), mirrored->end()),
              std::vector<int32_t>(forwards.rbegin(), forwards.rend()));
    EXPECT_EQ(std::vector<int32_t>(both->begin(), both->end()), forwards);
}

TEST_F(TileMapBuilds, ABoxWithoutItsPointsOrASpritePastThePrefabTableAddsNoColliderAndSaysSoOnce)
{
    px2dSpriteRecord* wall = m_Collection->spriteRecords->Data()[kWall];
    // A box needs two points. The array is replaced and not edited, so post keeps the good pair
    // that the second half of the test gives back to the wall.
    wall->colliderPoints = pravik::Array<Vector3>::New({Vector3(0, 0, 0)});
    m_Map->WriteTile(0, 0, 0, kWall);
    // Two tiles share the faulty record, and the message must still come only once.
    m_Map->WriteTile(1, 0, 0, kWall);
    {
        ReportCapture reports;
        m_Map->RebuildAll();
        EXPECT_EQ(reports.CountContaining("fewer than two points"), 1);
        EXPECT_FALSE(TavroEngine::Object::op_Implicit(Block(0, 0)->solidCollider));
    }

    // A prefab table shorter than the records (the build sizes it, a
    // collider pass on its own does not).
    wall->colliderPoints = m_Collection->spriteRecords->Data()[kPost]->colliderPoints;
    // One entry covers only sprite 0, so the wall, sprite 1, is past the end and must not be
    // looked up.
    m_Map->setup->prefabBySprite = pravik::Array<TavroEngine::GameObject*>::New(1);
    ReportCapture reports;
    // Called directly, since a full build would first bring the table up to length and hide the
    // case.
    px2dTileSolidWriter3D::BuildSolids3D(m_Map, true);
    EXPECT_EQ(reports.CountContaining("past the tile map's prefab table"), 1);
    EXPECT_FALSE(TavroEngine::Object::op_Implicit(Block(0, 0)->solidCollider));
}

} // namespace
} // namespace TileMapBuildTests
