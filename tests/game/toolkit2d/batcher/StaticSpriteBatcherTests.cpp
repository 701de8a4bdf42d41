// The static sprite batcher: entries ordered by render queue, runs of one
// material as sub-meshes, placement and the upgrade of old data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "game/toolkit2d/batcher/px2dStaticSpriteBatcher.h"
#include "game/toolkit2d/collections/px2dRuntimeCollectionBuilder.h"
#include "game/toolkit2d/sprites/px2dSpriteMeshBuilder.h"
#include "managed/engine/rendering/Material.h"
#include "managed/engine/rendering/Shader.h"
#include "platform/pravik/Pravik.h"
#include "runtime/physics/EdgeCollider2D.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/shaders/Material.h"
#include "tests/game/toolkit2d/SpriteTestSupport.h"
#include "tests/game/toolkit2d/ToolkitSceneTest.h"
#include "tests/support/ReportCapture.h"

namespace StaticSpriteBatcherTests
{
namespace
{
using game::px2dBatchEntry;
using game::px2dBatchEntryKind;
using game::px2dSpriteCollectionData;
using game::px2dStaticSpriteBatcher;
using sprite_tests::MakeCollection;
using sprite_tests::MakeDrawnObject;
using sprite_tests::QuadRecord;
using System::String;
using TavroEngine::Material;
using TavroEngine::Vector3;

// The collection's records 0, 1 and 2 carry the materials X, Y and Late. X and Y keep the shader's
// own queue and Late gets a later one, so tests choose both the run and the sorting of an entry
// through its sprite index alone.
class StaticSpriteBatchers : public ToolkitSceneTest
{
protected:
    void SetUp() override
    {
        ToolkitSceneTest::SetUp();
        // The lookup by name succeeds because the base fixture has registered a shader under this
        // name, so the base setup has to run first.
        TavroEngine::Shader* shader =
            TavroEngine::Shader::Find(String::New(game::px2dRuntimeCollectionBuilder::kShaderName));
        m_X = pravik::New<Material>(shader);
        m_Y = pravik::New<Material>(shader);
        m_Late = pravik::New<Material>(shader);
        // A later queue than the opaque one, as a material asset can set it.
        static_cast<::Material*>(ScriptingObjectGetCachedPtr(reinterpret_cast<ScriptingObjectPtr>(m_Late)))
            ->SetCustomRenderQueue(3000);
        // The order in which these records enter the collection fixes the sprite indices used
        // throughout the tests.
        auto* x = QuadRecord("x", 1, 1);
        x->sourceMaterial = m_X;
        auto* y = QuadRecord("y", 1, 1);
        y->sourceMaterial = m_Y;
        auto* late = QuadRecord("late", 1, 1);
        late->sourceMaterial = m_Late;
        m_Collection = MakeCollection({x, y, late});
        m_Batcher = MakeDrawnObject("batch")->AddComponent<px2dStaticSpriteBatcher>();
    }
    // The position is stored twice. Rebuilding places the corners by the matrix, while the local
    // position is what the upgrade of old data reads, so a test that changes one of them has to
    // think of the other.
    px2dBatchEntry* Sprite(int32_t index, Vector3 position = Vector3(0, 0, 0))
    {
        auto* entry = pravik::New<px2dBatchEntry>();
        entry->spriteSource = m_Collection;
        entry->spriteIndex = index;
        entry->localPosition = position;
        entry->placementMatrix = TavroEngine::Matrix4x4::FromTranslationRotationScale(
            position, TavroEngine::Quaternion::get_identity(), Vector3(1, 1, 1));
        return entry;
    }
    // An empty slot adds no vertices or triangles but still takes a place among the entries, which
    // lets tests check what it does to sorting and to runs.
    static px2dBatchEntry* Group()
    {
        auto* entry = pravik::New<px2dBatchEntry>();
        entry->kind = px2dBatchEntryKind::emptySlot;
        return entry;
    }
    void Rebuild(std::initializer_list<px2dBatchEntry*> entries)
    {
        // The entries are built in the current format, and the version says so. Data marked as
        // older is subject to the upgrade, which rewrites matrices, parents and sources.
        m_Batcher->formatVersion = px2dStaticSpriteBatcher::currentFormatVersion;
        m_Batcher->batchEntries = pravik::Array<px2dBatchEntry*>::New(entries);
        m_Batcher->RebuildBatch();
    }

    Material* m_X = nullptr;
    Material* m_Y = nullptr;
    Material* m_Late = nullptr;
    px2dSpriteCollectionData* m_Collection = nullptr;
    px2dStaticSpriteBatcher* m_Batcher = nullptr;
};

TEST_F(StaticSpriteBatchers, OneMaterialAcrossAGroupIsOneRunAndRunsAreNotMergedAcrossOthers)
{
    px2dBatchEntry* group = Group();
    // The two sprites of X have the grouping node between them. Sorting moves that node from slot
    // 1 to slot 2, so the sprites become neighbours and share one run of 2 * 6 = 12 indices.
    Rebuild({Sprite(0), group, Sprite(0, Vector3(2, 0, 0))});
    EXPECT_EQ(m_Batcher->batchMesh->get_subMeshCount(), 1);
    EXPECT_EQ(m_Batcher->batchMesh->GetTriangles(0)->Length(), 12u);
    EXPECT_EQ(m_Batcher->batchMesh->get_vertices()->Length(), 8u);
    EXPECT_EQ(m_Batcher->batchEntries->Data()[2], group); // the grouping node sorts last
    // Vertex 4 is the first corner of the second quad: x is -0.5 + 2 = 1.5.
    EXPECT_EQ(m_Batcher->batchMesh->get_vertices()->Data()[4], Vector3(1.5f, -0.5f, 0));

    // All three entries have the same queue, so they keep their order X, Y, X. The two X sprites
    // are not neighbours and are not joined, which would change the order of drawing.
    Rebuild({Sprite(0), Sprite(1), Sprite(0)});
    EXPECT_EQ(m_Batcher->batchMesh->get_subMeshCount(), 3);
    // The second run's triangles name the second sprite's vertices.
    EXPECT_EQ(m_Batcher->batchMesh->GetTriangles(1)->Data()[0], 4);
}

TEST_F(StaticSpriteBatchers, EachEntryKeepsItsTintAndPlacementAndEachRunNamesItsOwnVertices)
{
    using TavroEngine::Color;
    using TavroEngine::Color32;
    auto* same = QuadRecord("x", 1, 1);
    same->sourceMaterial = m_X;
    // This second collection uses the same source material and differs only in the premultiplied
    // flag, so any difference in colour comes from that flag.
    px2dSpriteCollectionData* premultiplied = MakeCollection({same});
    premultiplied->alphaPremultiplied = true;
    px2dBatchEntry* plain = Sprite(0);
    plain->tint = Color(1, 0, 0, 0.5f);
    px2dBatchEntry* multiplied = Sprite(0, Vector3(3, 0, 0));
    multiplied->spriteSource = premultiplied; // the same tint, premultiplied
    multiplied->tint = plain->tint;
    px2dBatchEntry* turned = Sprite(1);
    turned->tint = Color(0, 0, 1, 1);
    // The scale of 2 along x is applied before the quarter turn, so it ends up along y. A wrong
    // order of the two would show in the corner checked below.
    turned->spriteScale = Vector3(2, 1, 1);
    turned->placementMatrix = TavroEngine::Matrix4x4::FromTranslationRotationScale(
        Vector3(0, 4, 0), TavroEngine::Quaternion::FromEulerDegrees(0, 0, 90), Vector3(1, 1, 1));
    px2dBatchEntry* again = Sprite(0); // the first tint after another
    again->tint = plain->tint;
    m_Batcher->batchScale = Vector3(1, 2, 1);
    Rebuild({plain, multiplied, turned, again});

    pravik::Array<Color32>* colours = m_Batcher->batchMesh->get_colors32();
    ASSERT_EQ(colours->Length(), 16u);
    // An alpha of 0.5 gives 0.5 * 255 = 127.5, cut down to 127. In the premultiplied entry the red
    // channel is also multiplied by alpha, so 255 becomes 127 as well.
    const Color32 expected[] = {{255, 0, 0, 127}, {127, 0, 0, 127}, {0, 0, 255, 255}, {255, 0, 0, 127}};
    for (uint32_t v = 0; v < 16; ++v)
    {
        const Color32& seen = colours->Data()[v];
        // Each quad has four vertices, so v / 4 is the number of the entry that vertex v belongs
        // to.
        const Color32& want = expected[v / 4];
        EXPECT_TRUE(seen.r == want.r && seen.g == want.g && seen.b == want.b && seen.a == want.a)
            << "vertex " << v;
    }
    // Each entry's first corner (-0.5, -0.5): sprite scale, then placement,
    // then the batch scale.
    pravik::Array<Vector3>* positions = m_Batcher->batchMesh->get_vertices();
    // For the turned entry, (-0.5, -0.5) is scaled by (2, 1) to (-1, -0.5), turned by 90 degrees
    // to (0.5, -1), moved by 4 to (0.5, 3), and doubled in y by the batch scale to (0.5, 6). The
    // second entry is simpler: x is -0.5 + 3 = 2.5 and y is -0.5 * 2 = -1.
    const Vector3 corners[] = {Vector3(-0.5f, -1, 0), Vector3(2.5f, -1, 0), Vector3(0.5f, 6, 0),
                               Vector3(-0.5f, -1, 0)};
    for (uint32_t k = 0; k < 4; ++k)
    {
        // The quarter turn goes through rounded arithmetic, so the corners are compared within a
        // small tolerance and not exactly.
        EXPECT_NEAR(positions->Data()[4 * k].x, corners[k].x, 1e-5f) << "entry " << k;
        EXPECT_NEAR(positions->Data()[4 * k].y, corners[k].y, 1e-5f) << "entry " << k;
        EXPECT_NEAR(positions->Data()[4 * k].z, corners[k].z, 1e-5f) << "entry " << k;
    }
    // The runs' triangles, in order, are every entry's own in entry order.
    std::vector<int32_t> all;
    // The runs are joined back into one list, so the comparison does not depend on whether the
    // first two entries, which come from different collections, share a run.
    for (int32_t i = 0; i < m_Batcher->batchMesh->get_subMeshCount(); ++i)
        for (int32_t index : *m_Batcher->batchMesh->GetTriangles(i))
            all.push_back(index);
    pravik::Array<int32_t>* quad = m_Collection->spriteRecords->Data()[0]->triangleIndices;
    ASSERT_EQ(all.size(), 4 * quad->Length());
    // Entry k owns vertices 4k to 4k + 3, so its indices are the record's own plus 4k.
    for (uint32_t k = 0; k < 4; ++k)
        for (uint32_t i = 0; i < quad->Length(); ++i)
            EXPECT_EQ(all[k * quad->Length() + i], int32_t(4 * k) + quad->Data()[i]);
    EXPECT_GE(m_Batcher->batchMesh->get_subMeshCount(), 3); // X, Y, X at least
}

// The batch arrays outlive a write, so what one batch wrote must not show
// through in the next: a channel only one record carries is zero for every
// other entry, and a smaller batch after a larger one has its own vertices
// alone.
TEST_F(StaticSpriteBatchers, AChannelOfOneRecordIsZeroElsewhereAndAnotherBatchKeepsNothingOfTheLast)
{
    auto* lit = QuadRecord("lit", 1, 1);
    lit->sourceMaterial = m_X;
    // Only this record has normals. Its entry goes in the middle of the batch, so zeros are needed
    // both before and after it: vertices 4 to 7 carry the normal and the other eight do not.
    lit->vertexNormals = pravik::Array<Vector3>::New(
        {Vector3(0, 0, -1), Vector3(0, 0, -1), Vector3(0, 0, -1), Vector3(0, 0, -1)});
    px2dSpriteCollectionData* litCollection = MakeCollection({lit});
    px2dBatchEntry* shaded = Sprite(0, Vector3(1, 0, 0));
    shaded->spriteSource = litCollection;
    Rebuild({Sprite(0), shaded, Sprite(0, Vector3(2, 0, 0))});
    pravik::Array<Vector3>* normals = m_Batcher->batchMesh->get_normals();
    ASSERT_EQ(normals->Length(), 12u);
    for (uint32_t v = 0; v < 12; ++v)
        EXPECT_EQ(normals->Data()[v], v / 4 == 1 ? Vector3(0, 0, -1) : Vector3(0, 0, 0)) << "vertex " << v;

    // The batch shrinks from twelve vertices to four. Positions, colours and indices must all
    // shrink with it, and an index of 4 or more would point at a vertex that is gone.
    Rebuild({Sprite(1, Vector3(5, 0, 0))});
    EXPECT_EQ(m_Batcher->batchMesh->get_vertices()->Length(), 4u);
    EXPECT_EQ(m_Batcher->batchMesh->get_colors32()->Length(), 4u);
    // The cleared mesh may keep its normal channel, of zeros.
    for (Vector3 normal : *m_Batcher->batchMesh->get_normals())
        EXPECT_EQ(normal, Vector3(0, 0, 0));
    ASSERT_EQ(m_Batcher->batchMesh->get_subMeshCount(), 1);
    pravik::Array<int32_t>* triangles = m_Batcher->batchMesh->GetTriangles(0);
    ASSERT_EQ(triangles->Length(), 6u);
    for (int32_t index : *triangles)
        EXPECT_LT(index, 4);
    EXPECT_EQ(m_Batcher->batchMesh->get_vertices()->Data()[0], Vector3(4.5f, -0.5f, 0));
}

TEST_F(StaticSpriteBatchers, LaterQueuesSortAfterTheOpaqueOnesAndParentsFollow)
{
    px2dBatchEntry* late = Sprite(2);
    px2dBatchEntry* child = Sprite(0);
    // A parent is named by its slot in the entry array. Sorting moves the late entry from slot 0
    // to slot 2 and the child from 1 to 0, so the child's parent index has to be rewritten to 2 to
    // go on naming the same entry.
    child->parentIndex = 0; // the late entry
    Rebuild({late, child, Sprite(1)});
    EXPECT_EQ(m_Batcher->batchEntries->Data()[2], late);
    EXPECT_EQ(m_Batcher->batchEntries->Data()[0], child);
    EXPECT_EQ(child->parentIndex, 2);
}

TEST_F(StaticSpriteBatchers, AFirstEntryWithoutAMaterialStillOpensARun)
{
    m_Collection->spriteRecords->Data()[0]->sourceMaterial = nullptr;
    // The instances were prepared while the record still had its material. They are dropped first
    // so that the next call prepares them from the changed record.
    m_Collection->materialInstances = nullptr;
    m_Collection->PrepareMaterials();
    Rebuild({Sprite(0), Sprite(1)});
    // The sprite without a material still writes its four vertices but gets no sub-mesh. The
    // single run left is that of Y, and its indices start at 4 because the undrawn vertices keep
    // their place.
    EXPECT_EQ(m_Batcher->batchMesh->get_vertices()->Length(), 8u);
    ASSERT_EQ(m_Batcher->batchMesh->get_subMeshCount(), 1);
    EXPECT_EQ(m_Batcher->batchMesh->GetTriangles(0)->Data()[0], 4); // the run of Y
}

TEST_F(StaticSpriteBatchers, FlattenedBatchesLieAtDepthZero)
{
    m_Batcher->batchFlags = px2dStaticSpriteBatcher::flattenDepth;
    Rebuild({Sprite(0, Vector3(0, 0, 5))});
    for (Vector3 position : *m_Batcher->batchMesh->get_vertices())
        EXPECT_EQ(position.z, 0);
    // Changing the flag rebuilds the batch by itself, as the vertices are read straight
    // afterwards. The depth of 5 comes back, so flattening changes only the mesh and leaves the
    // entry's placement alone.
    m_Batcher->SetBatchFlag(px2dStaticSpriteBatcher::flattenDepth, false);
    EXPECT_EQ(m_Batcher->batchMesh->get_vertices()->Data()[0].z, 5);
}

// Every entry's corners are the sprite-scaled corners placed by its matrix
// (the batch scale's product with it where the batch is scaled), affine or
// projective, bit for bit; uvs, indices and colours follow each entry, for
// quads and a fan, flattened or not.
TEST_F(StaticSpriteBatchers, EveryCornerIsItsScaledCornerPlacedBitForBit)
{
    using TavroEngine::Color;
    using TavroEngine::Color32;
    using TavroEngine::Matrix4x4;
    // The fan differs from the quads in its shape and indices, so records of two layouts meet in
    // one batch. Both share one material to keep everything in a single run.
    auto* fan = sprite_tests::FanRecord("fan", 5);
    fan->sourceMaterial = m_X;
    auto* quad = sprite_tests::QuadRecord("quad", 1.5f, 0.75f, 0.25f, 0.5f, 0.75f, 1.0f);
    quad->sourceMaterial = m_X;
    px2dSpriteCollectionData* collection = MakeCollection({quad, fan});
    // The seed is fixed, so a failing pass or vertex comes up again on the next run.
    std::mt19937 random(5);
    // The remainder runs from 0 to 10006, so the result covers the range from low to high with
    // both ends included.
    auto value = [&](float low, float high)
    { return low + (high - low) * float(random() % 10007) / 10006.0f; };
    // Corners off the plane, so that the order of a row's sum shows.
    for (auto* record : {quad, fan})
        for (Vector3& corner : *record->vertexPositions)
            corner.z = value(-1, 1);
    // The four passes combine two switches: even passes scale the batch and odd ones do not, and
    // passes 2 and 3 flatten the depth while 0 and 1 keep it.
    for (int32_t pass = 0; pass < 4; ++pass)
    {
        std::vector<px2dBatchEntry*> entries;
        for (int32_t i = 0; i < 40; ++i)
        {
            px2dBatchEntry* entry = Sprite(0);
            entry->spriteSource = collection;
            // Fans stand at 3, 10, 17 and so on, six among the forty entries, so stretches of
            // quads are broken off and taken up again within a batch.
            entry->spriteIndex = i % 7 == 3 ? 1 : 0;
            entry->spriteScale = Vector3(value(-2, 2), value(0.1f, 3), value(-1, 1));
            entry->tint = Color(value(0, 1), value(0, 1), value(0, 1), value(0, 1));
            Matrix4x4& m = entry->placementMatrix;
            // The remainder of i by 3 picks the matrix: 0 gives a move, turn and scale, 1 gives
            // random cells with an affine bottom row, and 2 gives a fully random, projective one.
            // In the last kind m33 is shifted from the range -3 to 3 up to 7 to 13.
            if (i % 3 == 0)
                m = Matrix4x4::FromTranslationRotationScale(
                    Vector3(value(-50, 50), value(-50, 50), value(-5, 5)),
                    TavroEngine::Quaternion::FromEulerDegrees(value(0, 360), value(0, 360), value(0, 360)),
                    Vector3(value(0.5f, 2), value(0.5f, 2), 1));
            else
            {
                float* cells = &m.m00;
                for (int32_t k = 0; k < 16; ++k)
                    cells[k] = value(-3, 3);
                // Every third of the rest is affine, one with a bottom row of -0.
                if (i % 3 == 1)
                {
                    // Negative zero compares equal to zero, so such a matrix still counts as
                    // affine, although its bits differ.
                    m.m30 = i % 2 ? -0.0f : 0.0f;
                    m.m31 = m.m32 = 0;
                    m.m33 = 1;
                }
                else
                    m.m33 += 10; // far from a zero divide
            }
            entries.push_back(entry);
        }
        m_Batcher->batchScale = pass % 2 ? Vector3(1, 1, 1) : Vector3(value(0.5f, 2), value(0.5f, 2), 2);
        m_Batcher->batchFlags = pass >= 2 ? px2dStaticSpriteBatcher::flattenDepth : 0;
        m_Batcher->formatVersion = px2dStaticSpriteBatcher::currentFormatVersion;
        m_Batcher->batchEntries = pravik::Array<px2dBatchEntry*>::New(uint32_t(entries.size()));
        std::copy(entries.begin(), entries.end(), m_Batcher->batchEntries->Data());
        m_Batcher->RebuildBatch();

        Matrix4x4 scale = Matrix4x4::get_identity();
        scale.m00 = m_Batcher->batchScale.x;
        scale.m11 = m_Batcher->batchScale.y;
        scale.m22 = m_Batcher->batchScale.z;
        const Vector3 batchScale = m_Batcher->batchScale;
        const bool scaled = batchScale.x != 1 || batchScale.y != 1 || batchScale.z != 1;
        pravik::Array<Vector3>* positions = m_Batcher->batchMesh->get_vertices();
        pravik::Array<TavroEngine::Vector2>* uvs = m_Batcher->batchMesh->get_uv();
        pravik::Array<Color32>* colours = m_Batcher->batchMesh->get_colors32();
        pravik::Array<int32_t>* indices = m_Batcher->batchMesh->GetTriangles(0);
        // A single sub-mesh is required here because the index list read above is that of sub-mesh
        // 0 only.
        ASSERT_EQ(m_Batcher->batchMesh->get_subMeshCount(), 1);
        uint32_t vertex = 0, index = 0;
        // The entries are walked in the batcher's own array after the rebuild, so the running
        // vertex and index counts follow the order in which the mesh was written.
        for (px2dBatchEntry* entry : *m_Batcher->batchEntries)
        {
            game::px2dSpriteRecord* record = collection->spriteRecords->Data()[entry->spriteIndex];
            // The product is taken only where the batch is scaled. Multiplying by an identity
            // matrix can turn a negative zero into a positive one, which a comparison of bits
            // could notice.
            const Matrix4x4 m = scaled ? scale * entry->placementMatrix : entry->placementMatrix;
            // The test is made on the final matrix, after any batch scale. The two transform calls
            // do different arithmetic and may round differently, so the expected value has to come
            // from the matching one.
            const bool affine = m.m30 == 0 && m.m31 == 0 && m.m32 == 0 && m.m33 == 1;
            const Color32 tint = game::px2dSpriteMeshBuilder::PackSpriteColor(entry->tint, false);
            for (uint32_t k = 0; k < record->triangleIndices->Length(); ++k, ++index)
                ASSERT_EQ(indices->Data()[index], int32_t(vertex) + record->triangleIndices->Data()[k]);
            for (uint32_t j = 0; j < record->vertexPositions->Length(); ++j, ++vertex)
            {
                const Vector3 corner = Vector3::Scale(record->vertexPositions->Data()[j], entry->spriteScale);
                Vector3 expected = affine ? m.TransformPointAffine(corner) : m.TransformPoint(corner);
                // Depth is cleared after placement, so the corner's z still takes part in working
                // out x and y.
                if (pass >= 2)
                    expected.z = 0;
                const Vector3 seen = positions->Data()[vertex];
                // Comparing bytes is stricter than comparing floats: it tells 0 from -0 and
                // accepts no rounding difference.
                ASSERT_EQ(std::memcmp(&seen, &expected, sizeof seen), 0)
                    << "pass " << pass << " vertex " << vertex << ": " << seen.x << " " << seen.y << " "
                    << seen.z << " for " << expected.x << " " << expected.y << " " << expected.z;
                ASSERT_EQ(std::memcmp(&uvs->Data()[vertex], &record->vertexUvs->Data()[j], sizeof(float) * 2),
                          0);
                const Color32& colour = colours->Data()[vertex];
                ASSERT_TRUE(colour.r == tint.r && colour.g == tint.g && colour.b == tint.b &&
                            colour.a == tint.a);
            }
        }
        // Both counts must end exactly at the array lengths, so the batch holds no vertices or
        // indices beyond those of its entries.
        EXPECT_EQ(vertex, positions->Length());
        EXPECT_EQ(index, indices->Length());
    }
}

// Plain quads of one collection and material go out a stretch at a time; an
// entry that ends a stretch (an index past the records, another material) is
// written or skipped as it would be alone, the quads after it follow on, and
// every quad's box is left empty, whatever an earlier write left there.
TEST_F(StaticSpriteBatchers, WhatEndsAStretchOfQuadsIsWrittenAsAloneAndTheQuadsAfterItFollowOn)
{
    // A larger batch first: the channels it leaves have room for the next
    // one's quads, which then need not grow them one entry at a time.
    m_Batcher->formatVersion = px2dStaticSpriteBatcher::currentFormatVersion;
    // This batch of 64 quads is larger than the one checked afterwards, which has five.
    m_Batcher->batchEntries = pravik::Array<px2dBatchEntry*>::New(64);
    for (px2dBatchEntry*& entry : *m_Batcher->batchEntries)
        entry = Sprite(0);
    m_Batcher->RebuildBatch();

    px2dBatchEntry* boxed = Sprite(0, Vector3(1, 0, 0));
    // The box values start out nonzero, so the later zeros show that the rebuild cleared them.
    boxed->boxCentre = Vector3(1, 2, 3);
    boxed->boxExtents = Vector3(4, 5, 6);
    // Index 99 lies past the three records and cuts the sprites of X into two before it and one
    // after it. The change to Y then ends the next stretch without any gap in the vertices.
    Rebuild({Sprite(0), boxed, Sprite(99), Sprite(0, Vector3(2, 0, 0)), Sprite(1, Vector3(3, 0, 0)),
             Sprite(1, Vector3(4, 0, 0))});
    EXPECT_EQ(boxed->boxCentre, Vector3(0, 0, 0));
    EXPECT_EQ(boxed->boxExtents, Vector3(0, 0, 0));
    pravik::Array<Vector3>* positions = m_Batcher->batchMesh->get_vertices();
    ASSERT_EQ(positions->Length(), 20u); // the entry past the records draws nothing
    // The five drawn sprites were placed at x = 0 to 4 in order, so quad k starts at k - 0.5. A
    // hole left by the undrawn entry would shift the later quads.
    for (uint32_t k = 0; k < 5; ++k)
        EXPECT_EQ(positions->Data()[4 * k], Vector3(float(k) - 0.5f, -0.5f, 0)) << "quad " << k;
    // X before the unknown entry, X after it, then Y: the unknown entry's
    // empty run is not drawn.
    ASSERT_EQ(m_Batcher->batchMesh->get_subMeshCount(), 3);
    // The first run has two quads on vertices 0 to 7, the second one quad on 8 to 11, and the
    // third two quads on 12 to 19. At six indices a quad, that makes 12, 6 and 12. The X quads on
    // either side of the unknown entry are not joined.
    const int32_t firstVertices[] = {0, 8, 12};
    const uint32_t lengths[] = {12, 6, 12};
    for (int32_t run = 0; run < 3; ++run)
    {
        pravik::Array<int32_t>* triangles = m_Batcher->batchMesh->GetTriangles(run);
        ASSERT_EQ(triangles->Length(), lengths[run]) << "run " << run;
        // The smallest index of a run is its first vertex, whatever order the quad's corners are
        // listed in.
        EXPECT_EQ(*std::min_element(triangles->begin(), triangles->end()), firstVertices[run])
            << "run " << run;
    }
}

TEST_F(StaticSpriteBatchers, OldDataIsUpgradedToTheCurrentFormat)
{
    // A negative sprite index is how the old data marks an entry without a sprite, and the upgrade
    // turns it into an empty slot.
    px2dBatchEntry* none = Sprite(-1);
    px2dBatchEntry* legacy = Sprite(1, Vector3(3, 0, 0));
    // The old format keeps one collection for the whole batcher. The entry starts with no source
    // of its own and has to receive that one.
    legacy->spriteSource = nullptr;
    legacy->parentIndex = 0;
    // The matrix starts as the identity while the local position is (3, 0, 0), so the 3 found in
    // m03 afterwards can only have come from the position.
    legacy->placementMatrix = TavroEngine::Matrix4x4::get_identity();
    m_Batcher->batchEntries = pravik::Array<px2dBatchEntry*>::New({none, legacy});
    m_Batcher->legacyCollection = m_Collection;
    // A batch scale of zero would shrink every sprite to a point, so the upgrade replaces it with
    // one.
    m_Batcher->batchScale = Vector3(0, 0, 0);
    m_Batcher->formatVersion = 1;
    EXPECT_TRUE(m_Batcher->UpgradeFormat());
    EXPECT_EQ(none->kind, px2dBatchEntryKind::emptySlot);
    EXPECT_EQ(legacy->kind, px2dBatchEntryKind::plainSprite);
    EXPECT_EQ(legacy->spriteSource, m_Collection);
    EXPECT_EQ(legacy->parentIndex, -1);
    EXPECT_EQ(legacy->placementMatrix.m03, 3);
    EXPECT_EQ(m_Batcher->batchScale, Vector3(1, 1, 1));
    // The shared collection is let go once the entries hold it themselves. A second call then
    // finds the current version, changes nothing and returns false.
    EXPECT_EQ(m_Batcher->legacyCollection, nullptr);
    EXPECT_FALSE(m_Batcher->UpgradeFormat());
}

// The entry's properties name its shared fields by what each kind makes of
// them, and the managed runtime finds each accessor by its name.
TEST_F(StaticSpriteBatchers, EachPropertyPairReadsAndWritesTheFieldOfItsMeaning)
{
    using TavroEngine::Vector2;
    auto* entry = pravik::New<px2dBatchEntry>();
    // The value is written through one name and read through the other, which shows that border
    // and clip region share the same corner field. The high corner is checked the other way round.
    entry->set_BorderLow(Vector2(0.1f, 0.2f));
    EXPECT_EQ(entry->get_ClipRegionLow(), Vector2(0.1f, 0.2f));
    EXPECT_EQ(entry->cornerLow, Vector2(0.1f, 0.2f));
    entry->set_ClipRegionHigh(Vector2(0.8f, 0.9f));
    EXPECT_EQ(entry->get_BorderHigh(), Vector2(0.8f, 0.9f));
    EXPECT_EQ(entry->cornerHigh, Vector2(0.8f, 0.9f));
    entry->set_ExtentSize(Vector2(40, 20));
    EXPECT_EQ(entry->extent, Vector2(40, 20));
    entry->set_BoxDepthOffset(0.5f);
    entry->set_BoxDepthExtent(2.0f);
    EXPECT_EQ(entry->boxDepthOffset, 0.5f);
    EXPECT_EQ(entry->boxDepthExtent, 2.0f);
    entry->set_TextContent(String::New("gate"));
    EXPECT_EQ(entry->textContent->ToUtf8(), "gate");
    entry->set_BoxCentre(Vector3(1, 2, 3));
    entry->set_BoxExtents(Vector3(4, 5, 6));
    EXPECT_EQ(entry->boxCentre, Vector3(1, 2, 3));
    EXPECT_EQ(entry->boxExtents, Vector3(4, 5, 6));
    PravikClass* klass = pravik::ClassOf<px2dBatchEntry>();
    for (const char* name : {"ClipRegionLow", "BorderLow", "ClipRegionHigh", "BorderHigh", "ExtentSize",
                             "BoxDepthOffset", "BoxDepthExtent", "TextContent", "BoxCentre", "BoxExtents"})
    {
        // The lookup goes by name and parameter count, none for a getter and one for a setter. A
        // renamed accessor could still compile in C++ but would no longer be found here.
        EXPECT_NE(pravik_class_get_method_from_name(klass, (std::string("get_") + name).c_str(), 0), nullptr)
            << name;
        EXPECT_NE(pravik_class_get_method_from_name(klass, (std::string("set_") + name).c_str(), 1), nullptr)
            << name;
    }
}

class BatchColliders : public StaticSpriteBatchers
{
protected:
    game::px2dSpriteRecord* Record(int index) { return m_Collection->spriteRecords->Data()[index]; }
    static game::px2dColliderPath2D* Path(std::initializer_list<TavroEngine::Vector2> points)
    {
        auto* path = pravik::New<game::px2dColliderPath2D>();
        path->points = pravik::Array<TavroEngine::Vector2>::New(points);
        return path;
    }
    // The components are asked for anew on each call, so a count taken after a rebuild or at the
    // end of a frame shows the current state.
    pravik::Array<TavroEngine::EdgeCollider2D*>* Edges()
    {
        return m_Batcher->get_gameObject()->GetComponents<TavroEngine::EdgeCollider2D>();
    }
};

TEST_F(BatchColliders, TwoBoxSpritesMakeOneMergedColliderMesh)
{
    game::px2dSpriteRecord* box = Record(0);
    box->colliderKind = game::px2dSpriteColliderKind::Box;
    // The two points are the box's centre and its half sizes, so this box reaches from -0.5 to 0.5
    // on each axis.
    box->colliderPoints = pravik::Array<Vector3>::New({Vector3(0, 0, 0), Vector3(0.5f, 0.5f, 0.5f)});
    ReportCapture reports; // the engine may lack the mesh collider component
    Rebuild({Sprite(0), Sprite(0, Vector3(3, 0, 0))});
    ASSERT_NE(m_Batcher->collisionMesh, nullptr);
    // Each box has 8 corners and 12 triangles, which is 36 indices, so two boxes in one mesh give
    // 16 vertices and 72 indices.
    EXPECT_EQ(m_Batcher->collisionMesh->get_vertices()->Length(), 16u);
    EXPECT_EQ(m_Batcher->collisionMesh->get_triangles()->Length(), 72u);
    // Vertex 8 is the first corner of the second box: 3 - 0.5 = 2.5.
    EXPECT_EQ(m_Batcher->collisionMesh->get_vertices()->Data()[8].x, 2.5f); // the second box, placed
}

TEST_F(BatchColliders, AFlatShapeGetsAnEdgeColliderPerOutlineWithPolygonsClosed)
{
    game::px2dSpriteRecord* shape = Record(0);
    shape->physicsKind = game::px2dSpritePhysicsKind::Physics2D;
    shape->colliderKind = game::px2dSpriteColliderKind::Shape;
    // Two open edge paths and one polygon make three edge colliders, in that order, so the polygon
    // is the one at index 2.
    shape->edgePaths2D =
        pravik::Array<game::px2dColliderPath2D*>::New({Path({{0, 0}, {1, 0}}), Path({{0, 1}, {1, 1}})});
    shape->polygonPaths2D = pravik::Array<game::px2dColliderPath2D*>::New({Path({{0, 0}, {1, 0}, {0, 1}})});
    Rebuild({Sprite(0, Vector3(2, 0, 0))});
    pravik::Array<TavroEngine::EdgeCollider2D*>* edges = Edges();
    ASSERT_EQ(edges->Length(), 3u);
    auto* chain = static_cast<::EdgeCollider2D*>(
        ScriptingObjectGetCachedPtr(reinterpret_cast<ScriptingObjectPtr>(edges->Data()[2])));
    // An edge collider is an open chain, so the polygon's three points need a fourth that repeats
    // the first to close the outline.
    ASSERT_EQ(chain->GetPoints().size(), 4u);
    EXPECT_EQ(chain->GetPoints()[3].x, chain->GetPoints()[0].x);
    // The outline's first point is (0, 0) in the record, so x = 2 shows that the entry's placement
    // was applied to the collider points.
    EXPECT_EQ(chain->GetPoints()[0].x, 2.0f);

    // Colliders off: the batcher's edge colliders go at the end of the frame.
    m_Batcher->SetBatchFlag(px2dStaticSpriteBatcher::makeColliders, false);
    EndFrame();
    EXPECT_EQ(Edges()->Length(), 0u);
}

TEST_F(BatchColliders, ABoxOfFewerThanTwoPointsAddsNothingAndSaysSo)
{
    game::px2dSpriteRecord* box = Record(0);
    box->physicsKind = game::px2dSpritePhysicsKind::Physics2D;
    box->colliderKind = game::px2dSpriteColliderKind::Box;
    // The box has a centre but no second point to give its size. It is reported once, and neither
    // an edge collider nor a collision mesh is made from it.
    box->colliderPoints = pravik::Array<Vector3>::New({Vector3(0, 0, 0)});
    ReportCapture reports;
    Rebuild({Sprite(0)});
    EXPECT_EQ(reports.CountContaining("fewer than two points"), 1);
    EXPECT_EQ(Edges()->Length(), 0u);
    EXPECT_EQ(m_Batcher->collisionMesh, nullptr);
}

} // namespace
} // namespace StaticSpriteBatcherTests
