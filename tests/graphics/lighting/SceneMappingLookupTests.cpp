// The realtime-GI mapping's read-only lookups, the GI settings' environment
// test and the triangle weights of light-probe extrapolation.
#include <gtest/gtest.h>

#include <cmath>

#include "runtime/graphics/lighting/Barycentric.h"
#include "runtime/graphics/lighting/EnlightenSceneMapping.h"

namespace
{
// Sets one byte and leaves the rest of the hash at its default, so different arguments give
// different hashes, and an argument other than zero also differs from the zero hash that stands
// for "no entry".
Hash128 HashOf(uint8_t value)
{
    Hash128 hash;
    hash.bytes[0] = value;
    return hash;
}

// A terrain of x by y chunk systems whose first one the renderer draws, after
// one plain system; system i has input hash i + 1.
EnlightenSceneMapping Terrain(int x, int y, int32_t rendererID)
{
    // Two renderers share the systems: id 7 draws system 0 alone, and rendererID stands for the
    // terrain and is the renderer of each chunk system after it. For 4 by 2 chunks that makes nine
    // systems, with hashes 1 to 9.
    EnlightenSceneMapping mapping;
    mapping.renderers.emplace_back().rendererInstanceID = 7;
    mapping.renderers.emplace_back().rendererInstanceID = rendererID;
    for (int i = 0; i < 1 + x * y; ++i)
    {
        EnlightenSystemInformation& system = mapping.systems.emplace_back();
        system.rendererIndex = i == 0 ? 0 : 1;
        system.rendererSize = 1;
        system.inputSystemHash = HashOf(uint8_t(i + 1));
        system.radiositySystemHash = HashOf(uint8_t(100 + i));
    }
    mapping.renderers[1].systemId = 1;
    EnlightenTerrainChunksInformation& terrain = mapping.terrainChunks.emplace_back();
    terrain.firstSystemId = 1;
    terrain.numChunksInX = x;
    terrain.numChunksInY = y;
    // Runs once both renderers hold their final ids, because the tests then look renderers up by
    // id.
    mapping.BuildRendererLookup();
    return mapping;
}

TEST(SceneMappingLookups, TerrainChunksGiveTheirShareOfTheTerrain)
{
    EnlightenSceneMapping mapping = Terrain(4, 2, 30);
    Vector4f st(9, 9, 9, 9);
    // The sum is spelled out as the base of the hashes, the one plain system and the chunk number:
    // chunk 5 is system 6, whose hash is 7.
    ASSERT_TRUE(mapping.GetTerrainChunkUVST(st, 30, HashOf(1 + 1 + 5)));
    // With four columns, chunk 5 is column 5 % 4 = 1 and row 5 / 4 = 1. The scale is 1/4 by 1/2
    // and the offset is 1 * 1/4 and 1 * 1/2.
    EXPECT_EQ(st, Vector4f(0.25f, 0.5f, 0.25f, 0.5f)) << "chunk 5: column 1, row 1";
    EXPECT_FALSE(mapping.GetTerrainChunkUVST(st, 30, HashOf(1))) << "the plain system is no chunk";
    // Hash 2 does belong to a chunk, but renderer 7 has no terrain, so both the renderer and the
    // hash have to match.
    EXPECT_FALSE(mapping.GetTerrainChunkUVST(st, 7, HashOf(2)));

    EnlightenSceneMapping single = Terrain(1, 1, 30);
    ASSERT_TRUE(single.GetTerrainChunkUVST(st, 30, HashOf(2)));
    // The 4 by 2 result has equal halves, so only this single chunk shows the order: scale in the
    // first two components, offset in the last two.
    EXPECT_EQ(st, Vector4f(1, 1, 0, 0));

    int32_t first = -5, x = 0, y = 0;
    ASSERT_TRUE(mapping.GetTerrainChunks(30, first, &x, &y));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(x, 4);
    EXPECT_EQ(y, 2);
    EXPECT_TRUE(mapping.GetTerrainChunkCounts(HashOf(2), x, y));
    first = -5;
    EXPECT_FALSE(mapping.GetTerrainChunks(31, first));
    EXPECT_EQ(first, -5) << "outputs untouched";
}

TEST(SceneMappingLookups, SystemsAndRenderersAreFoundByIndexIdAndHash)
{
    EnlightenSceneMapping mapping = Terrain(2, 1, 30);
    const int32_t systems = int32_t(mapping.systems.size());
    EXPECT_EQ(mapping.GetSystemRenderers(-1), nullptr);
    // The three systems have indices 0 to 2, so this is the first index past the end, as -1 above
    // is the first before the start.
    EXPECT_EQ(mapping.GetSystemRendererCount(systems), 0);
    EXPECT_EQ(mapping.GetSystemRenderers(0), &mapping.renderers[0]);
    EXPECT_EQ(mapping.GetSystemIndex(HashOf(3)), 2);
    EXPECT_EQ(mapping.GetSystem(HashOf(99)), nullptr);
    EXPECT_EQ(mapping.GetInputSystemHashForRenderer(30), HashOf(2));
    EXPECT_EQ(mapping.GetInputSystemHashForRenderer(1234), Hash128()) << "no entry: the zero hash";
    dynamic_array<Hash128> hashes(kMemTempAlloc);
    // Four stale entries are more than the three systems, so the call has to replace the contents:
    // appending would leave seven and overwriting in place would leave four.
    hashes.push_back(HashOf(50));
    hashes.push_back(HashOf(51));
    hashes.push_back(HashOf(52));
    hashes.push_back(HashOf(53));
    mapping.GetRadiositySystemHashes(hashes);
    ASSERT_EQ(hashes.size(), uint64_t(systems));
    EXPECT_EQ(hashes[2], HashOf(102));

    // Indices that fall outside their arrays are not found.
    mapping.systems[0].atlasIndex = 3;
    // Terrain adds no atlases, so index 3 lies outside an empty array. The lookup by pointer and
    // the one by hash both have to check it.
    EXPECT_EQ(mapping.GetSystemAtlas(&mapping.systems[0]), nullptr);
    EXPECT_EQ(mapping.GetSystemAtlasByHash(HashOf(1)), nullptr);
    // The renderer is still found by its id, but its system index 40 is past the three systems, so
    // the result falls back to the zero hash.
    mapping.renderers[1].systemId = 40;
    EXPECT_EQ(mapping.GetInputSystemHashForRenderer(30), Hash128());
    mapping.systems[0].rendererIndex = 9;
    EXPECT_EQ(mapping.GetSystemRenderers(0), nullptr);

    EnlightenSceneMapping empty;
    EXPECT_EQ(empty.GetSystemIndex(Hash128()), -1);
    EXPECT_EQ(empty.GetRendererInformation(0), nullptr);
    int32_t first = 0;
    EXPECT_FALSE(empty.GetTerrainChunks(30, first));
    empty.AssignToSingleScene(4);
    EXPECT_EQ(empty.FindSceneRange(4), -1) << "no systems, no range";
    mapping.AssignToSingleScene(4);
    ASSERT_EQ(mapping.FindSceneRange(4), 0);
    EXPECT_EQ(mapping.sceneRanges[0].count, systems);
}

TEST(SceneMappingLookups, TriangleWeightsFollowTheLargestProjection)
{
    struct Case
    {
        Vector3f triangle[3];
        Vector3f point;
        float expected[3];
    };
    const Vector3f a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
    // The third coordinate of the first point drops out because the triangle's largest projection
    // is on the xy plane. The triangle at x = 2 has no area there and is measured in yz, where its
    // point (0.5, 0) lies halfway between the first two corners. Reversed winding flips the sign
    // of the part areas and of the whole, so their ratios stay.
    const Case cases[] = {
        {{a, b, c}, Vector3f(0.25f, 0.25f, 5.0f), {0.5f, 0.25f, 0.25f}}, // off the plane
        {{a, b, c}, a, {1, 0, 0}},
        {{a, b, c}, c, {0, 0, 1}},
        {{a, c, b}, Vector3f(0.25f, 0.25f, 0.0f), {0.5f, 0.25f, 0.25f}}, // reversed winding
        {{Vector3f(2, 0, 0), Vector3f(2, 1, 0), Vector3f(2, 0, 1)},
         Vector3f(2, 0.5f, 0.0f),
         {0.5f, 0.5f, 0.0f}},
        // Degenerate: every corner on one line.
        {{a, b, Vector3f(2, 0, 0)}, Vector3f(0.5f, 0, 0), {1.0f / 3, 1.0f / 3, 1.0f / 3}},
    };
    for (const Case& c0 : cases)
    {
        float weights[3];
        CalculateBarycentricCoordinates(c0.triangle, c0.point, weights);
        for (int i = 0; i < 3; ++i)
        {
            // Checked before the comparison because a triangle without area would otherwise divide
            // by zero. The degenerate row expects equal thirds in that case.
            ASSERT_TRUE(std::isfinite(weights[i]));
            EXPECT_FLOAT_EQ(weights[i], c0.expected[i]) << "corner " << i;
        }
    }
    const Vector3f centroidTriangle[3] = {a, b, c};
    float weights[3];
    CalculateBarycentricCoordinates(centroidTriangle, Vector3f(1.0f / 3, 1.0f / 3, 0), weights);
    EXPECT_NEAR(weights[0], 1.0f / 3, 1e-6f);
}
} // namespace
