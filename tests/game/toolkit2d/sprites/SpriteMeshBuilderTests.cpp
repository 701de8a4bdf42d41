// The sprite mesh builder over records the run-time builder makes.
#include <gtest/gtest.h>

#include "game/toolkit2d/collections/px2dRuntimeCollectionBuilder.h"
#include "game/toolkit2d/sprites/px2dSpriteMeshBuilder.h"

namespace SpriteMeshBuilderTests
{
namespace
{
using game::px2dRuntimeCollectionBuilder;
using game::px2dSpriteAnchor;
using game::px2dSpriteMeshBuilder;
using game::px2dSpriteRecord;
using TavroEngine::Matrix4x4;
using TavroEngine::Rect;
using TavroEngine::Vector2;
using TavroEngine::Vector3;
using Positions = pravik::Array<Vector3>;
using Uvs = pravik::Array<Vector2>;

constexpr float kScale = 0.01f;

// A 32 x 16 sprite of a 256 x 128 atlas at (64, 32), anchored at its centre,
// at 100 pixels per unit.
px2dSpriteRecord* Quad(bool rotated = false)
{
    Rect region(64, 32, 32, 16);
    Rect full = rotated ? Rect(0, 0, 16, 32) : Rect(0, 0, 32, 16);
    return px2dRuntimeCollectionBuilder::BuildRecord(System::String::New("quad"), rotated, 256, 128, kScale,
                                                     region, full, Vector2(full.width / 2, full.height / 2));
}

// Compares each axis by itself, so a failure shows which one is off. The tolerance takes up float
// rounding and is far below one pixel, which is 0.01 units here.
void ExpectNear(Vector3 actual, Vector3 expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}
void ExpectNear(Vector2 actual, Vector2 expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
}

TEST(SpriteMeshBuilder, AnchorOffsetsArePixelsFromTheTopLeft)
{
    // The offsets count down from the top, so a bottom anchor has the full height in y. The value
    // 9 stands for an anchor the function does not know, which gets no offset at all.
    const struct
    {
        px2dSpriteAnchor anchor;
        Vector2 expected;
    } cases[] = {{px2dSpriteAnchor::BottomLeft, Vector2(0, 32)},
                 {px2dSpriteAnchor::TopRight, Vector2(64, 0)},
                 {px2dSpriteAnchor::Center, Vector2(32, 16)},
                 {static_cast<px2dSpriteAnchor>(9), Vector2(0, 0)}};
    for (const auto& c : cases)
        ExpectNear(px2dSpriteMeshBuilder::GetAnchorPixelOffset(c.anchor, 64, 32), c.expected);
    // Whole pixels, truncated.
    ExpectNear(px2dSpriteMeshBuilder::GetAnchorPixelOffset(px2dSpriteAnchor::Center, 65, 33),
               Vector2(32, 16));
}

TEST(SpriteMeshBuilder, SlicedSpritesAnchorAtWholePixelsAndDropTheirCentreForEdgesOnly)
{
    px2dSpriteRecord* record = Quad();
    int32_t vertices = 0;
    int32_t indices = 0;
    // The counts come back through the first two arguments. Callers size their arrays from them
    // before the fill functions run, as those only write into arrays they are given.
    px2dSpriteMeshBuilder::DescribeSlicedSprite(vertices, indices, record, false);
    EXPECT_EQ(vertices, 16);
    EXPECT_EQ(indices, 54);
    px2dSpriteMeshBuilder::DescribeSlicedSprite(vertices, indices, record, true);
    EXPECT_EQ(indices, 48);

    auto* positions = Positions::New(16);
    auto* uvs = Uvs::New(16);
    Vector3 centre;
    Vector3 extents;
    // The odd size of 101 x 51 pixels makes the truncation visible. The anchor takes 50 and 25
    // pixels, so the far corner lies at 101 - 50 = 51 and 51 - 25 = 26.
    px2dSpriteMeshBuilder::FillSlicedSpriteGeometry(
        positions, uvs, 0, centre, extents, record, px2dSpriteAnchor::Center, Vector3(1, 1, 1),
        Vector2(101, 51), Vector2(0.25f, 0.25f), Vector2(0.25f, 0.25f), 0.0f, 0.5f);
    // Anchored at (-50, -25) pixels, not (-50.5, -25.5).
    ExpectNear(positions->Data()[0], Vector3(-50 * kScale, -25 * kScale, 0));
    ExpectNear(positions->Data()[15], Vector3(51 * kScale, 26 * kScale, 0));
    // The frame's inner lines sit at the insets' share of the source quad.
    ExpectNear(positions->Data()[5], Vector3(-50 * kScale + 0.08f, -25 * kScale + 0.04f, 0));
    // The truncated anchor leaves the box half a pixel off the origin, (-50 + 51) / 2 = 0.5, while
    // the extents keep the exact half size: 101 x 0.01 / 2 = 0.505. Their z is the last argument,
    // 0.5.
    ExpectNear(centre, Vector3(0.5f * kScale, 0.5f * kScale, 0));
    ExpectNear(extents, Vector3(0.505f, 0.255f, 0.5f));
    // The outer corners of the grid, 0 and 15, take the uv of the source quad's corners 0 and 3,
    // whatever the size.
    ExpectNear(uvs->Data()[0], record->vertexUvs->Data()[0]);
    ExpectNear(uvs->Data()[15], record->vertexUvs->Data()[3]);

    auto* table = pravik::Array<int32_t>::New(54);
    // The 100 is added to each index, so several sprites can share one vertex array. Eight border
    // cells fill entries 0 to 47, and the centre starts at 8 x 6 = 48.
    px2dSpriteMeshBuilder::FillSlicedSpriteIndices(table, 0, 100, record, false);
    // The centre cell comes last: grid vertices 5, 10, 6, 9, 10, 5.
    EXPECT_EQ(table->Data()[48], 105);
    EXPECT_EQ(table->Data()[49], 110);
    EXPECT_EQ(table->Data()[53], 105);
    // Deliberately as long as the full table, so there is an entry 48 to look at; by the counts
    // above, edges only needs 48 entries.
    auto* edges = pravik::Array<int32_t>::New(54);
    px2dSpriteMeshBuilder::FillSlicedSpriteIndices(edges, 0, 0, record, true);
    EXPECT_EQ(edges->Data()[48], 0); // left unwritten
}

TEST(SpriteMeshBuilder, TiledSpritesCutTheLastTileAndNeedNoneForAnEmptySource)
{
    px2dSpriteRecord* record = Quad();
    int32_t vertices = 0;
    int32_t indices = 0;
    // Exactly two source widths: two whole tiles.
    px2dSpriteMeshBuilder::DescribeTiledSprite(vertices, indices, record, Vector2(64, 16));
    EXPECT_EQ(vertices, 8);
    EXPECT_EQ(indices, 12);
    // 2.5 source widths: three tiles, the last cut in half.
    px2dSpriteMeshBuilder::DescribeTiledSprite(vertices, indices, record, Vector2(80, 16));
    ASSERT_EQ(vertices, 12);
    auto* positions = Positions::New(12);
    auto* uvs = Uvs::New(12);
    Vector3 centre;
    Vector3 extents;
    // The anchor is the bottom-left corner, so the first tile starts at the origin and each
    // further one is a source width, 0.32, to the right.
    px2dSpriteMeshBuilder::FillTiledSpriteGeometry(positions, uvs, 0, centre, extents, record,
                                                   px2dSpriteAnchor::BottomLeft, Vector3(1, 1, 1),
                                                   Vector2(80, 16), 0, 0);
    // The expected corners are taken from the record and not written as constants, so the check
    // compares the tiles with the quad they repeat.
    Vector3 p0 = record->vertexPositions->Data()[0];
    Vector3 p3 = record->vertexPositions->Data()[3];
    Vector2 uv0 = record->vertexUvs->Data()[0];
    Vector2 uv3 = record->vertexUvs->Data()[3];
    ExpectNear(positions->Data()[0], Vector3(0, 0, 0));
    ExpectNear(positions->Data()[4], Vector3(0.32f, 0, 0));
    ExpectNear(positions->Data()[8], Vector3(0.64f, 0, 0));
    // Half the quad's width and half its u span.
    float halfWidth = (p3.x - p0.x) * 0.5f;
    ExpectNear(positions->Data()[11], Vector3(0.64f + halfWidth, p3.y - p0.y, 0));
    ExpectNear(uvs->Data()[11], Vector2(uv0.x + (uv3.x - uv0.x) * 0.5f, uv3.y));
    ExpectNear(uvs->Data()[7], uv3); // the tile before it is whole
    // The middle of the whole tiled area, 80 x 16 pixels or 0.8 x 0.16 units, not of a single
    // tile.
    ExpectNear(centre, Vector3(0.4f, 0.08f, 0));

    auto* tileIndices = pravik::Array<int32_t>::New(18);
    px2dSpriteMeshBuilder::FillTiledSpriteIndices(tileIndices, 0, 10, record, Vector2(80, 16));
    // The third tile's indices start at 2 x 6 = 12 and its vertices at 2 x 4 = 8; the base of 10
    // comes on top.
    EXPECT_EQ(tileIndices->Data()[12], 10 + 8 + 0);
    EXPECT_EQ(tileIndices->Data()[13], 10 + 8 + 3);

    // A source without an untrimmed size steps nowhere: no tiles at all.
    record->fullBounds->Data()[1] = Vector3(0, 0.16f, 0);
    px2dSpriteMeshBuilder::DescribeTiledSprite(vertices, indices, record, Vector2(80, 16));
    EXPECT_EQ(vertices, 0);
    EXPECT_EQ(indices, 0);
    auto* untouched = Positions::New(4);
    px2dSpriteMeshBuilder::FillTiledSpriteGeometry(untouched, Uvs::New(4), 0, centre, extents, record,
                                                   px2dSpriteAnchor::BottomLeft, Vector3(1, 1, 1),
                                                   Vector2(80, 16), 0, 0);
    ExpectNear(untouched->Data()[0], Vector3(0, 0, 0));
}

TEST(SpriteMeshBuilder, ClippedSpritesKeepTheQuadWholeAndCollapseOutsideIt)
{
    px2dSpriteRecord* record = Quad();
    auto* positions = Positions::New(4);
    auto* uvs = Uvs::New(4);
    Vector3 centre;
    Vector3 extents;
    // The two Vector2 arguments are the lower and upper corners of the clip in fractions of the
    // sprite, so (0, 0) to (1, 1) cuts nothing.
    px2dSpriteMeshBuilder::FillClippedSpriteGeometry(positions, uvs, 0, centre, extents, record,
                                                     Vector3(1, 1, 1), Vector2(0, 0), Vector2(1, 1), 0, 0);
    for (int i = 0; i < 4; ++i)
    {
        ExpectNear(positions->Data()[i], record->vertexPositions->Data()[i]);
        ExpectNear(uvs->Data()[i], record->vertexUvs->Data()[i]);
    }
    // The right half: left edge at the centre, u from the middle of its span.
    px2dSpriteMeshBuilder::FillClippedSpriteGeometry(positions, uvs, 0, centre, extents, record,
                                                     Vector3(1, 1, 1), Vector2(0.5f, 0), Vector2(1, 1), 0, 0);
    // The quad runs from -0.16 to 0.16, so a lower fraction of 0.5 puts its left edge at -0.16 +
    // 0.32 x 0.5 = 0.
    EXPECT_NEAR(positions->Data()[0].x, 0.0f, 1e-6f);
    Vector2 uv0 = record->vertexUvs->Data()[0];
    Vector2 uv3 = record->vertexUvs->Data()[3];
    EXPECT_NEAR(uvs->Data()[0].x, (uv0.x + uv3.x) * 0.5f, 1e-6f);
    // Outside the sprite the fractions clamp: the quad collapses to its right edge.
    px2dSpriteMeshBuilder::FillClippedSpriteGeometry(positions, uvs, 0, centre, extents, record,
                                                     Vector3(1, 1, 1), Vector2(2, 0), Vector2(3, 1), 0, 0);
    // Vertices 0 and 1 are the left and right ends of the bottom edge; with the same x the quad
    // has no width and draws nothing.
    EXPECT_NEAR(positions->Data()[0].x, positions->Data()[1].x, 1e-6f);

    // Records of another shape have no clipped or sliced form.
    record->vertexPositions = Positions::New(6);
    int32_t vertices = -1;
    int32_t indices = -1;
    px2dSpriteMeshBuilder::DescribeClippedSprite(vertices, indices, record);
    EXPECT_EQ(vertices + indices, 0);
    px2dSpriteMeshBuilder::DescribeSlicedSprite(vertices, indices, record, false);
    EXPECT_EQ(vertices + indices, 0);
    // The array has room for a single vertex, where a sliced sprite would write sixteen. The fill
    // must therefore return before its first write, and the sevens show that it does.
    auto* kept = Positions::New({Vector3(7, 7, 7)});
    px2dSpriteMeshBuilder::FillSlicedSpriteGeometry(kept, Uvs::New(1), 0, centre, extents, record,
                                                    px2dSpriteAnchor::Center, Vector3(1, 1, 1),
                                                    Vector2(10, 10), Vector2(0, 0), Vector2(0, 0), 0, 0);
    ExpectNear(kept->Data()[0], Vector3(7, 7, 7));
}

TEST(SpriteMeshBuilder, BoxesAndColliderMeshesPickTheirWindingFromTheMirroring)
{
    auto* positions = Positions::New(8);
    auto* indices = pravik::Array<int32_t>::New(36);
    Matrix4x4 identity = Matrix4x4::get_identity();
    // One negative scale axis mirrors the box and turns its faces inside out, so the mirrored
    // index table has to be used to keep them facing outwards.
    px2dSpriteMeshBuilder::FillBoxMesh(positions, indices, 0, 0, 0, identity, Vector3(1, 0, 0),
                                       Vector3(1, 2, 3), Vector3(-1, 1, 1));
    for (int k = 0; k < 36; ++k)
        ASSERT_EQ(indices->Data()[k], px2dSpriteMeshBuilder::kBoxTrianglesMirrored[k]);
    // Corner 7 has the positive sign on all axes. Its x is the scaled centre plus the scaled half
    // size, 1 x -1 + 1 x -1 = -2; y and z are plain 2 and 3.
    ExpectNear(positions->Data()[7], Vector3(-1 + -1, 2, 3)); // centre x scaled, half size x scaled
    // The 4 is the base vertex added to the indices. No axis is negative here, so the front table
    // applies.
    px2dSpriteMeshBuilder::FillBoxMesh(positions, indices, 0, 0, 4, identity, Vector3(0, 0, 0),
                                       Vector3(1, 1, 1), Vector3(1, 1, 1));
    EXPECT_EQ(indices->Data()[0], 4 + px2dSpriteMeshBuilder::kBoxTrianglesFront[0]);

    px2dSpriteRecord* record = Quad();
    record->colliderPoints = Positions::New({Vector3(1, 1, 0), Vector3(2, 1, 0), Vector3(1, 2, 0)});
    // The same triangle in both windings: entry 1 is 1 in the front list and 2 in the mirrored
    // one, so that single entry tells which list was copied.
    record->colliderTrianglesFront = pravik::Array<int32_t>::New({0, 1, 2});
    record->colliderTrianglesMirrored = pravik::Array<int32_t>::New({0, 2, 1});
    auto* colliderPositions = Positions::New(3);
    auto* colliderIndices = pravik::Array<int32_t>::New(3);
    // The scale's signs do not count here, only the matrix's.
    px2dSpriteMeshBuilder::FillColliderMesh(colliderPositions, colliderIndices, 0, 0, 0, record, identity,
                                            Vector3(-1, 1, 1));
    EXPECT_EQ(colliderIndices->Data()[1], 1);
    // The positions do take the scale, so the x of 2 becomes -2 even though the front winding was
    // chosen.
    ExpectNear(colliderPositions->Data()[1], Vector3(-2, 1, 0));
}

TEST(SpriteMeshBuilder, ColoursAreWrittenOnceConvertedAndNormalsBlendOverTheQuad)
{
    auto* colors = pravik::Array<TavroEngine::Color32>::New(4);
    // Writes two colours from entry 1 on; entries 0 and 3 lie on either side and must keep their
    // zeros. The last argument multiplies the colour by its alpha.
    px2dSpriteMeshBuilder::FillSpriteColors(colors, 1, 2, TavroEngine::Color(1, 0.5f, 2, 0.5f), true);
    EXPECT_EQ(colors->Data()[0].a, 0);
    EXPECT_EQ(colors->Data()[1].r, 127); // 0.5 x 255 truncated
    // 0.5 x 0.5 alpha is 0.25, and 0.25 x 255 = 63.75 is truncated to 63.
    EXPECT_EQ(colors->Data()[1].g, 63);
    // The blue of 2 times the alpha of 0.5 is 1.0, which gives 255. Limiting it to 1 before the
    // multiplication would have given 127.
    EXPECT_EQ(colors->Data()[2].b, 255); // clamped
    EXPECT_EQ(colors->Data()[3].a, 0);
    px2dSpriteMeshBuilder::FillSpriteColors(colors, 0, 0, TavroEngine::Color(1, 1, 1, 1), false);
    EXPECT_EQ(colors->Data()[0].a, 0);

    // The first two positions are opposite corners of the box from (0, 0, 0) to (1, 1, 1) in x and
    // y, so each takes one corner normal whole: the first normal 0, the second normal 3.
    auto* positions = Positions::New({Vector3(0, 0, 0), Vector3(1, 1, 0), Vector3(0.5f, 0.5f, 0)});
    auto* quadNormals =
        Positions::New({Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1), Vector3(1, 1, 1)});
    auto* normals = Positions::New(2); // shorter than the positions: the last is skipped
    px2dSpriteMeshBuilder::BlendQuadNormals(positions, quadNormals, nullptr, normals, nullptr,
                                            Vector3(0, 0, 0), Vector3(1, 1, 1));
    ExpectNear(normals->Data()[0], Vector3(1, 0, 0));
    // The blend is not brought to unit length: (1, 1, 1) comes out just as it went in.
    ExpectNear(normals->Data()[1], Vector3(1, 1, 1));
}

} // namespace
} // namespace SpriteMeshBuilderTests
