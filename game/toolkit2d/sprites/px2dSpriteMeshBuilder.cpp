/*
 * Computes the vertices, uvs, colours and triangle indices of sprites drawn plain, clipped,
 * nine-sliced or tiled, and of box and collider meshes. For the four sprite kinds a Describe
 * method gives the counts to allocate, and the Fill methods then write into the caller's arrays
 * from an offset, adding vertexStart to each index. Both steps need the same record and, for
 * tiles, the same dimensions, or counts and contents disagree. Quad corners run bottom-left,
 * bottom-right, top-left, top-right throughout. The one piece of mutable shared state is the
 * scratch matrix of FillBoxMesh.
 */
#include "game/toolkit2d/sprites/px2dSpriteMeshBuilder.h"

#include <cmath>
#include <cstdint>

#include "managed/engine/math/Mathf.h"
#include "platform/pravik/Cast.h"

namespace game
{

namespace
{
using TavroEngine::Mathf;
using TavroEngine::Matrix4x4;
using TavroEngine::Vector2;
using TavroEngine::Vector3;
using TavroEngine::Vector4;

pravik::MethodInfo kSpriteMeshBuilderMethods[] = {
    PRAVIK_METHOD(px2dSpriteMeshBuilder, GetAnchorPixelOffset, kStaticMethod),
    PRAVIK_METHOD(px2dSpriteMeshBuilder, FillSpriteColors, kStaticMethod),
    PRAVIK_METHOD(px2dSpriteMeshBuilder, FillPlainSpriteGeometry, kStaticMethod),
    PRAVIK_METHOD(px2dSpriteMeshBuilder, FillPlainSpriteIndices, kStaticMethod),
    PRAVIK_METHOD(px2dSpriteMeshBuilder, FillClippedSpriteIndices, kStaticMethod),
    PRAVIK_METHOD(px2dSpriteMeshBuilder, FillSlicedSpriteIndices, kStaticMethod),
    PRAVIK_METHOD(px2dSpriteMeshBuilder, FillTiledSpriteIndices, kStaticMethod),
};

// Column (0 left, 1 centre, 2 right) and row (0 bottom, 1 middle, 2 top) of
// an anchor; false for a value outside 0..8.
bool AnchorCell(px2dSpriteAnchor anchor, int32_t& column, int32_t& row)
{
    // Anchors are numbered row by row from the bottom left, so 5 gives column 2 and row 1, the
    // middle of the right edge. On false the outputs are left as they were, which is why callers
    // set them to 0 first.
    int32_t value = static_cast<int32_t>(anchor);
    if (value < 0 || value > 8)
        return false;
    column = value % 3;
    row = value / 3;
    return true;
}

// Both rotated kinds are treated alike: the sprite's horizontal direction runs along v in the
// atlas and its vertical direction along u.
bool IsRotated(px2dSpriteRecord* record)
{
    return record->rotation == px2dSpriteRotation::Rotated ||
           record->rotation == px2dSpriteRotation::RotatedAlt;
}

// The four corners of a quad record, or false for any other record.
bool QuadOf(px2dSpriteRecord* record)
{
    // A null record or position array stops in NotNull. The test looks at the position count
    // alone; uvs, bounds and indices are not examined.
    return pravik::NotNull(pravik::NotNull(record)->vertexPositions)->Length() == 4;
}

// Component by component, so a negative scale mirrors that axis.
Vector3 Mul(Vector3 a, Vector3 b)
{
    return Vector3(a.x * b.x, a.y * b.y, a.z * b.z);
}

// How many tiles of the record cover the dimensions, in columns and rows;
// none when the untrimmed size cannot step or the count cannot be held.
bool TileGrid(px2dSpriteRecord* record, Vector2 dimensions, int32_t& columns, int32_t& rows)
{
    // Cleared first because DescribeTiledSprite ignores the result and relies on zero counts after
    // a failure.
    columns = rows = 0;
    Vector3 full = (*pravik::NotNull(record->fullBounds))[1];
    // Written as negated comparisons so that NaN is refused along with zero and negative sizes,
    // before anything is divided by them.
    if (!(full.x > 0.0f) || !(full.y > 0.0f))
        return false;
    // Dimensions are in texels and the record size in units. With 100 texels at 0.125 units each
    // and a record 4 units wide, 12.5 / 4 = 3.125 rounds up to 4 columns, the last one cut.
    double across = std::ceil(static_cast<double>(dimensions.x * record->unitsPerTexel.x / full.x));
    double up = std::ceil(static_cast<double>(dimensions.y * record->unitsPerTexel.y / full.y));
    // Six indices per tile must fit an int32_t. The product is taken in double, so it cannot wrap
    // before the comparison, and infinite or NaN counts fail here before the casts below.
    if (!(across >= 1.0) || !(up >= 1.0) || across * up * 6.0 > static_cast<double>(INT32_MAX))
        return false;
    columns = static_cast<int32_t>(across);
    rows = static_cast<int32_t>(up);
    return true;
}
} // namespace

// Sealed and abstract together is how .NET metadata marks a static class.
PRAVIK_DEFINE_CLASS(px2dSpriteMeshBuilder,
                    {.image = kGameImage,
                     .name = "px2dSpriteMeshBuilder",
                     .flags = pravik::kTypePublic | pravik::kTypeSealed | pravik::kTypeAbstract,
                     .methods = kSpriteMeshBuilderMethods});

// Twelve triangles over the eight corners of kBoxUnitCorners. The mirrored table holds the same
// triangles with the last two indices swapped, 0, 1, 5 becoming 0, 5, 1, which reverses the
// winding.
const int32_t px2dSpriteMeshBuilder::kBoxTrianglesFront[36] = {0, 1, 5, 4, 0, 5, 2, 7, 3, 6, 7, 2,
                                                               0, 3, 1, 2, 3, 0, 4, 5, 7, 6, 4, 7,
                                                               0, 6, 2, 4, 6, 0, 1, 3, 7, 5, 1, 7};
const int32_t px2dSpriteMeshBuilder::kBoxTrianglesMirrored[36] = {0, 5, 1, 4, 5, 0, 2, 3, 7, 6, 2, 7,
                                                                  0, 1, 3, 2, 0, 3, 4, 7, 5, 6, 7, 4,
                                                                  0, 2, 6, 4, 0, 6, 1, 7, 3, 5, 7, 1};
// The index spells out the corner: bit 0 selects z, bit 1 x and bit 2 y, so corner 6 is (1, 1,
// -1). Both triangle tables depend on this order.
const Vector3 px2dSpriteMeshBuilder::kBoxUnitCorners[8] = {
    Vector3(-1, -1, -1), Vector3(-1, -1, 1), Vector3(1, -1, -1), Vector3(1, -1, 1),
    Vector3(-1, 1, -1),  Vector3(-1, 1, 1),  Vector3(1, 1, -1),  Vector3(1, 1, 1),
};
// Cell (row, column) over its bottom-left, bottom-right, top-left and
// top-right grid vertices with the quad's pattern 0, 3, 1, 2, 3, 0.
#define PX2D_CELL(row, column)                                                                               \
    4 * (row) + (column), 4 * ((row) + 1) + (column) + 1, 4 * (row) + (column) + 1,                          \
        4 * ((row) + 1) + (column), 4 * ((row) + 1) + (column) + 1, 4 * (row) + (column)
// The centre cell comes last so that a border-only sprite can stop after 48 entries. Cell (0, 0)
// expands to 0, 5, 1, 4, 5, 0 on the 4 by 4 vertex grid.
const int32_t px2dSpriteMeshBuilder::kNineSliceTriangles[54] = {
    PX2D_CELL(0, 0), PX2D_CELL(0, 1), PX2D_CELL(0, 2), PX2D_CELL(1, 0), PX2D_CELL(1, 2),
    PX2D_CELL(2, 0), PX2D_CELL(2, 1), PX2D_CELL(2, 2), PX2D_CELL(1, 1),
};
#undef PX2D_CELL
// Starts as identity; FillBoxMesh rewrites just the diagonal and the translation, so the remaining
// entries must stay as they are here. Calls share it, so they must not overlap.
Matrix4x4 px2dSpriteMeshBuilder::s_BoxScratchMatrix = Matrix4x4::get_identity();

Vector2 px2dSpriteMeshBuilder::GetAnchorPixelOffset(px2dSpriteAnchor anchor, float width, float height)
{
    int32_t column = 0;
    int32_t row = 0;
    if (!AnchorCell(anchor, column, row))
        return Vector2(0, 0);
    // Offsets count from the top-left corner with y downwards, hence the full height for the
    // bottom row and 0 for the top. Halves are cut to whole texels: a width of 65 centres at 32.
    // An anchor outside the nine gives (0, 0), the same as top left.
    float x = column == 0 ? 0.0f : (column == 1 ? std::trunc(width * 0.5f) : std::trunc(width));
    float y = row == 0 ? std::trunc(height) : (row == 1 ? std::trunc(height * 0.5f) : 0.0f);
    return Vector2(x, y);
}

void px2dSpriteMeshBuilder::FillSpriteColors(pravik::Array<TavroEngine::Color32>* colors, int32_t offset,
                                             int32_t count, TavroEngine::Color color, bool premultiplied)
{
    // With nothing to fill, a null array is accepted; it is checked only after this point.
    if (count <= 0)
        return;
    TavroEngine::Color32 packed = PackSpriteColor(color, premultiplied);
    pravik::NotNull(colors);
    for (int32_t i = 0; i < count; ++i)
        (*colors)[offset + i] = packed;
}

TavroEngine::Color32 px2dSpriteMeshBuilder::PackSpriteColor(TavroEngine::Color color, bool premultiplied)
{
    // Alpha is multiplied in before the clamp, so a red of 2 at alpha 0.5 still packs to 255,
    // where clamping first would give 127.
    TavroEngine::Color c =
        premultiplied ? TavroEngine::Color(color.r * color.a, color.g * color.a, color.b * color.a, color.a)
                      : color;
    // The clamp keeps the cast within a byte, and the fraction is dropped: 0.5 becomes 127.
    auto channel = [](float f) { return static_cast<uint8_t>(Mathf::Clamp01(f) * 255.0f); };
    return TavroEngine::Color32{channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
}

void px2dSpriteMeshBuilder::DescribePlainSprite(int32_t& vertexCount, int32_t& indexCount,
                                                px2dSpriteRecord* record)
{
    pravik::NotNull(record);
    // Counts come from the record's own arrays, so a plain sprite may be any mesh and not just a
    // quad.
    vertexCount = static_cast<int32_t>(pravik::NotNull(record->vertexPositions)->Length());
    indexCount = static_cast<int32_t>(pravik::NotNull(record->triangleIndices)->Length());
}

void px2dSpriteMeshBuilder::FillPlainSpriteGeometry(Positions* positions, Uvs* uvs, Positions* normals,
                                                    pravik::Array<Vector4>* tangents, int32_t offset,
                                                    px2dSpriteRecord* record, Vector3 scale)
{
    pravik::NotNull(record);
    Positions* source = pravik::NotNull(record->vertexPositions);
    // Scale applies to positions alone; normals and tangents below are copied unscaled. Each loop
    // follows the length of its own source array, so the destinations must have room for each of
    // them after the offset.
    for (uint32_t i = 0; i < source->Length(); ++i)
        (*positions)[offset + i] = Mul(source->Data()[i], scale);
    Uvs* sourceUvs = pravik::NotNull(record->vertexUvs);
    for (uint32_t i = 0; i < sourceUvs->Length(); ++i)
        (*uvs)[offset + i] = sourceUvs->Data()[i];
    // Normals and tangents are optional on both sides. When either the record or the caller has
    // none, the destination is left untouched.
    if (normals != nullptr && record->vertexNormals != nullptr)
        for (uint32_t i = 0; i < record->vertexNormals->Length(); ++i)
            (*normals)[offset + i] = record->vertexNormals->Data()[i];
    if (tangents != nullptr && record->vertexTangents != nullptr)
        for (uint32_t i = 0; i < record->vertexTangents->Length(); ++i)
            (*tangents)[offset + i] = record->vertexTangents->Data()[i];
}

void px2dSpriteMeshBuilder::FillPlainSpriteIndices(Indices* indices, int32_t offset, int32_t vertexStart,
                                                   px2dSpriteRecord* record)
{
    Indices* source = pravik::NotNull(pravik::NotNull(record)->triangleIndices);
    // The record's indices count from 0, so vertexStart moves them to where this sprite's vertices
    // begin in a shared mesh.
    for (uint32_t k = 0; k < source->Length(); ++k)
        (*indices)[offset + k] = vertexStart + source->Data()[k];
}

void px2dSpriteMeshBuilder::DescribeClippedSprite(int32_t& vertexCount, int32_t& indexCount,
                                                  px2dSpriteRecord* record)
{
    // Clipping moves the corners without changing their number, so the counts do not depend on the
    // clip rectangle. A record that is not a quad reports 0 and the Fill methods write nothing for
    // it.
    bool quad = QuadOf(record);
    vertexCount = quad ? 4 : 0;
    indexCount = quad ? 6 : 0;
}

void px2dSpriteMeshBuilder::FillClippedSpriteGeometry(Positions* positions, Uvs* uvs, int32_t offset,
                                                      Vector3& boundsCentre, Vector3& boundsExtents,
                                                      px2dSpriteRecord* record, Vector3 scale,
                                                      Vector2 clipMin, Vector2 clipMax, float colliderOffsetZ,
                                                      float colliderExtentZ)
{
    // Set before the quad test so that a record that draws nothing also reports empty bounds.
    boundsCentre = Vector3(0, 0, 0);
    boundsExtents = Vector3(0, 0, 0);
    if (!QuadOf(record))
        return;
    Vector3 fullCentre = (*record->fullBounds)[0];
    Vector3 fullSize = (*record->fullBounds)[1];
    // Bounds hold a centre and a full size, hence the halves. The clip fractions refer to this
    // untrimmed rectangle, so the same clip means the same place however much of the sprite's
    // empty margin was trimmed.
    Vector3 umin = fullCentre - fullSize * 0.5f;
    Vector3 umax = fullCentre + fullSize * 0.5f;
    float cx0 = Mathf::Lerp(umin.x, umax.x, clipMin.x);
    float cx1 = Mathf::Lerp(umin.x, umax.x, clipMax.x);
    float cy0 = Mathf::Lerp(umin.y, umax.y, clipMin.y);
    float cy1 = Mathf::Lerp(umin.y, umax.y, clipMax.y);

    Vector3 trimmedSize = (*record->trimmedBounds)[1];
    Vector3 tmin = (*record->trimmedBounds)[0] - trimmedSize * 0.5f;
    // Turns the clip edges into fractions of the trimmed quad, the part that has vertices. With an
    // untrimmed width of 10 and a trimmed width of 8, both centred on 0, a clip from 0 to 0.75 has
    // edges at -5 and 2.5; these become -0.125, clamped to 0, and 6.5 / 8 = 0.8125. An edge inside
    // the trimmed margin therefore leaves that side whole.
    Vector2 fmin(Mathf::Clamp01((cx0 - tmin.x) / trimmedSize.x),
                 Mathf::Clamp01((cy0 - tmin.y) / trimmedSize.y));
    Vector2 fmax(Mathf::Clamp01((cx1 - tmin.x) / trimmedSize.x),
                 Mathf::Clamp01((cy1 - tmin.y) / trimmedSize.y));

    Vector3 p0 = (*record->vertexPositions)[0];
    Vector3 p3 = (*record->vertexPositions)[3];
    // The fractions run between opposite corners 0 and 3 before scaling, and the depth of corner 0
    // serves the whole quad.
    Vector3 lo(scale.x * Mathf::Lerp(p0.x, p3.x, fmin.x), scale.y * Mathf::Lerp(p0.y, p3.y, fmin.y),
               scale.z * p0.z);
    Vector3 hi(scale.x * Mathf::Lerp(p0.x, p3.x, fmax.x), scale.y * Mathf::Lerp(p0.y, p3.y, fmax.y),
               scale.z * p0.z);
    (*positions)[offset + 0] = lo;
    (*positions)[offset + 1] = Vector3(hi.x, lo.y, lo.z);
    (*positions)[offset + 2] = Vector3(lo.x, hi.y, lo.z);
    (*positions)[offset + 3] = Vector3(hi.x, hi.y, lo.z);
    // The bounds follow the clipped quad in x and y, while z comes from the caller. The extents
    // are half sizes and carry the sign of the scale.
    boundsCentre = Vector3(lo.x + (hi.x - lo.x) / 2, lo.y + (hi.y - lo.y) / 2, colliderOffsetZ);
    boundsExtents = Vector3((hi.x - lo.x) / 2, (hi.y - lo.y) / 2, colliderExtentZ);

    Vector2 uv0 = (*record->vertexUvs)[0];
    Vector2 uv3 = (*record->vertexUvs)[3];
    if (!IsRotated(record))
    {
        Vector2 a(Mathf::Lerp(uv0.x, uv3.x, fmin.x), Mathf::Lerp(uv0.y, uv3.y, fmin.y));
        Vector2 b(Mathf::Lerp(uv0.x, uv3.x, fmax.x), Mathf::Lerp(uv0.y, uv3.y, fmax.y));
        (*uvs)[offset + 0] = a;
        (*uvs)[offset + 1] = Vector2(b.x, a.y);
        (*uvs)[offset + 2] = Vector2(a.x, b.y);
        (*uvs)[offset + 3] = b;
    }
    else
    {
        // For a rotated record the fractions trade places: the vertical one moves u and the
        // horizontal one moves v. Cutting away the right half (fmax.x = 0.5) therefore halves the
        // v range, and corner 1, the bottom right, takes its v from b and its u from a.
        Vector2 a(Mathf::Lerp(uv0.x, uv3.x, fmin.y), Mathf::Lerp(uv0.y, uv3.y, fmin.x));
        Vector2 b(Mathf::Lerp(uv0.x, uv3.x, fmax.y), Mathf::Lerp(uv0.y, uv3.y, fmax.x));
        (*uvs)[offset + 0] = a;
        (*uvs)[offset + 1] = Vector2(a.x, b.y);
        (*uvs)[offset + 2] = Vector2(b.x, a.y);
        (*uvs)[offset + 3] = b;
    }
}

void px2dSpriteMeshBuilder::FillClippedSpriteIndices(Indices* indices, int32_t offset, int32_t vertexStart,
                                                     px2dSpriteRecord* record)
{
    if (!QuadOf(record))
        return;
    // The two triangles share the diagonal from corner 0 to corner 3. This fixed pattern is used
    // in place of the record's own indices.
    static const int32_t kQuad[6] = {0, 3, 1, 2, 3, 0};
    for (int32_t k = 0; k < 6; ++k)
        (*indices)[offset + k] = vertexStart + kQuad[k];
}

void px2dSpriteMeshBuilder::DescribeSlicedSprite(int32_t& vertexCount, int32_t& indexCount,
                                                 px2dSpriteRecord* record, bool edgesOnly)
{
    bool quad = QuadOf(record);
    vertexCount = quad ? 16 : 0;
    // Nine cells of two triangles make 54 indices, or 48 without the centre. The 4 by 4 grid keeps
    // its 16 vertices in both cases, since the centre cell's corners belong to the border cells
    // too.
    indexCount = quad ? (edgesOnly ? 48 : 54) : 0;
}

void px2dSpriteMeshBuilder::FillSlicedSpriteGeometry(Positions* positions, Uvs* uvs, int32_t offset,
                                                     Vector3& boundsCentre, Vector3& boundsExtents,
                                                     px2dSpriteRecord* record, px2dSpriteAnchor anchor,
                                                     Vector3 scale, Vector2 dimensions, Vector2 insetMin,
                                                     Vector2 insetMax, float colliderOffsetZ,
                                                     float colliderExtentZ)
{
    boundsCentre = Vector3(0, 0, 0);
    boundsExtents = Vector3(0, 0, 0);
    if (!QuadOf(record))
        return;
    Vector3 p0 = (*record->vertexPositions)[0];
    // The unscaled size of the source quad, on which the insets are based. Its position is not
    // used, because the anchor argument alone places the result.
    float quadWidth = (*record->vertexPositions)[1].x - p0.x;
    float quadHeight = (*record->vertexPositions)[2].y - p0.y;
    float tx = record->unitsPerTexel.x;
    float ty = record->unitsPerTexel.y;

    int32_t column = 0;
    int32_t row = 0;
    float ax = 0.0f;
    float ay = 0.0f;
    if (AnchorCell(anchor, column, row))
    {
        // The offset is truncated while still in texels, so a centred sprite 65 texels wide starts
        // at -32 texels and not -32.5. An unknown anchor leaves the offset at 0, as bottom left
        // does.
        ax =
            column == 0 ? 0.0f : (column == 1 ? -std::trunc(dimensions.x * 0.5f) : -std::trunc(dimensions.x));
        ay = row == 0 ? 0.0f : (row == 1 ? -std::trunc(dimensions.y * 0.5f) : -std::trunc(dimensions.y));
    }
    float width = dimensions.x * tx;
    float height = dimensions.y * ty;
    Vector3 origin(tx * ax, ty * ay, 0.0f);
    boundsCentre =
        Vector3(scale.x * (width / 2 + tx * ax), scale.y * (height / 2 + ty * ay), colliderOffsetZ);
    boundsExtents = Vector3(scale.x * width / 2, scale.y * height / 2, colliderExtentZ);

    // Insets are fractions of the source quad, so the borders keep their size and the middle takes
    // up the rest. With a quad 4 units wide, insets of 0.25 and a target width of 12.5, the column
    // lines lie at 0, 1, 11.5 and 12.5.
    const float rows[4] = {0.0f, insetMin.y * quadHeight, height - insetMax.y * quadHeight, height};
    const float columns[4] = {0.0f, insetMin.x * quadWidth, width - insetMax.x * quadWidth, width};
    Vector2 uv0 = (*record->vertexUvs)[0];
    // The uv steps are taken as vectors between corners, so a rotated record needs no case of its
    // own: its du simply points along v.
    Vector2 du = (*record->vertexUvs)[1] - uv0;
    Vector2 dv = (*record->vertexUvs)[2] - uv0;
    const Vector2 rowBases[4] = {uv0, uv0 + dv * insetMin.y, uv0 + dv * (1.0f - insetMax.y), uv0 + dv};
    const Vector2 columnOffsets[4] = {Vector2(0, 0), du * insetMin.x, du * (1.0f - insetMax.x), du};
    for (int32_t r = 0; r < 4; ++r)
    {
        for (int32_t c = 0; c < 4; ++c)
        {
            // Row by row from the bottom, four to a row, the numbering kNineSliceTriangles is
            // written for.
            int32_t vertex = offset + 4 * r + c;
            (*positions)[vertex] = Mul(origin + Vector3(columns[c], rows[r], 0.0f), scale);
            (*uvs)[vertex] = rowBases[r] + columnOffsets[c];
        }
    }
}

void px2dSpriteMeshBuilder::FillSlicedSpriteIndices(Indices* indices, int32_t offset, int32_t vertexStart,
                                                    px2dSpriteRecord* record, bool edgesOnly)
{
    if (!QuadOf(record))
        return;
    // The table handed out is a copy, as callers may keep it.
    auto* table = pravik::Array<int32_t>::New(54);
    for (int32_t k = 0; k < 54; ++k)
        table->Data()[k] = kNineSliceTriangles[k];
    // Stopping at 48 leaves out entries 48 to 53, the centre cell.
    int32_t count = edgesOnly ? 48 : 54;
    for (int32_t k = 0; k < count; ++k)
        (*indices)[offset + k] = vertexStart + table->Data()[k];
}

void px2dSpriteMeshBuilder::DescribeTiledSprite(int32_t& vertexCount, int32_t& indexCount,
                                                px2dSpriteRecord* record, Vector2 dimensions)
{
    int32_t columns = 0;
    int32_t rows = 0;
    // The result can be ignored because the counts are 0 on failure. On success TileGrid has
    // already made sure that the index product fits: 4 columns and 1 row give 16 vertices and 24
    // indices.
    TileGrid(pravik::NotNull(record), dimensions, columns, rows);
    vertexCount = 4 * columns * rows;
    indexCount = 6 * columns * rows;
}

void px2dSpriteMeshBuilder::FillTiledSpriteGeometry(Positions* positions, Uvs* uvs, int32_t offset,
                                                    Vector3& boundsCentre, Vector3& boundsExtents,
                                                    px2dSpriteRecord* record, px2dSpriteAnchor anchor,
                                                    Vector3 scale, Vector2 dimensions, float colliderOffsetZ,
                                                    float colliderExtentZ)
{
    boundsCentre = Vector3(0, 0, 0);
    boundsExtents = Vector3(0, 0, 0);
    if (!QuadOf(record))
        return;
    float tx = record->unitsPerTexel.x;
    float ty = record->unitsPerTexel.y;
    Vector3 full = (*record->fullBounds)[1];
    // The full target size and the size of one tile, both in scaled units, so either can be
    // negative under a mirrored scale.
    Vector2 mesh(scale.x * dimensions.x * tx, scale.y * dimensions.y * ty);
    Vector2 step(full.x * scale.x, full.y * scale.y);
    // A tenth of a texel of slack, so that a tile ending on the edge is not cut because of
    // rounding.
    Vector2 tolerance(0.1f * (tx * scale.x), 0.1f * (ty * scale.y));

    int32_t column = 0;
    int32_t row = 0;
    float ox = 0.0f;
    float oy = 0.0f;
    if (AnchorCell(anchor, column, row))
    {
        ox = column == 0 ? 0.0f : (column == 1 ? -mesh.x / 2 : -mesh.x);
        oy = row == 0 ? 0.0f : (row == 1 ? -mesh.y / 2 : -mesh.y);
    }
    const Vector3* p = record->vertexPositions->Data();
    // Subtracting the record's own first corner cancels its built-in anchor, so the bottom-left
    // corner of the first tile lands exactly on (ox, oy).
    Vector3 base = Vector3(ox, oy, 0.0f) - Mul(p[0], scale);
    // Filled in before the grid is worked out, so the bounds hold the requested area even when no
    // tile can be laid.
    boundsCentre = Vector3(ox + mesh.x / 2, oy + mesh.y / 2, colliderOffsetZ);
    boundsExtents = Vector3(mesh.x / 2, mesh.y / 2, colliderExtentZ);

    int32_t columns = 0;
    int32_t rows = 0;
    if (!TileGrid(record, dimensions, columns, rows))
        return;
    // Everything a tile reads, once: the four corners scaled, the uv corners.
    Vector3 corners[4];
    Vector2 cornerUvs[4];
    for (int32_t k = 0; k < 4; ++k)
    {
        corners[k] = Mul(p[k], scale);
        cornerUvs[k] = (*record->vertexUvs)[k];
    }
    Vector2 uv0 = cornerUvs[0];
    Vector2 uv3 = cornerUvs[3];
    bool rotated = IsRotated(record);
    // The part of a tile that remains at the far edge: 12.5 units over tiles of 4 leave 0.5, or
    // 0.125 of a tile. A mirrored scale makes both operands negative and gives the same fraction.
    float lastX = std::fmod(mesh.x, step.x) / step.x;
    float lastY = std::fmod(mesh.y, step.y) / step.y;
    // Bounds-checked once for the whole run of tiles.
    int64_t needed = static_cast<int64_t>(offset) + 4 * static_cast<int64_t>(columns) * rows;
    // The loops below write through raw pointers, so this is their only range check. The 64-bit
    // sum keeps a large offset from wrapping past it.
    if (offset < 0 || needed > static_cast<int64_t>(pravik::NotNull(positions)->Length()) ||
        needed > static_cast<int64_t>(pravik::NotNull(uvs)->Length()))
        pravik::ThrowIndexOutOfRange();
    Vector3* outPositions = positions->Data() + offset;
    Vector2* outUvs = uvs->Data() + offset;
    for (int32_t r = 0; r < rows; ++r)
    {
        float y = static_cast<float>(r) * step.y;
        // A tile is cut when its far edge passes the target edge. In the 12.5 unit example the
        // first three columns end at 4, 8 and 12 and stay whole, while the fourth would end at 16
        // and gets the fraction 0.125. Absolute values let mirrored tiles pass the same test.
        float fy = std::fabs(y + step.y) > tolerance.y + std::fabs(mesh.y) ? lastY : 1.0f;
        for (int32_t c = 0; c < columns; ++c)
        {
            float x = static_cast<float>(c) * step.x;
            float fx = std::fabs(x + step.x) > tolerance.x + std::fabs(mesh.x) ? lastX : 1.0f;
            Vector3 g = Vector3(x, y, 0.0f) + base;
            // Whole tiles, usually the bulk of the grid, copy the prepared corners without
            // interpolating.
            if (fx == 1.0f && fy == 1.0f)
            {
                for (int32_t k = 0; k < 4; ++k)
                {
                    outPositions[k] = g + corners[k];
                    outUvs[k] = cornerUvs[k];
                }
            }
            else
            {
                Vector3 lo = corners[0];
                // A cut tile keeps its bottom-left corner and pulls in the opposite one, so the
                // tiling stays aligned with its neighbours.
                Vector3 hi(scale.x * Mathf::Lerp(p[0].x, p[3].x, fx),
                           scale.y * Mathf::Lerp(p[0].y, p[3].y, fy), lo.z);
                outPositions[0] = g + lo;
                outPositions[1] = g + Vector3(hi.x, lo.y, lo.z);
                outPositions[2] = g + Vector3(lo.x, hi.y, lo.z);
                outPositions[3] = g + hi;
                if (!rotated)
                {
                    float u = Mathf::Lerp(uv0.x, uv3.x, fx);
                    float v = Mathf::Lerp(uv0.y, uv3.y, fy);
                    outUvs[0] = uv0;
                    outUvs[1] = Vector2(u, uv0.y);
                    outUvs[2] = Vector2(uv0.x, v);
                    outUvs[3] = Vector2(u, v);
                }
                else
                {
                    // The same exchange as in the clipped sprite: the row fraction cuts u and the
                    // column fraction cuts v, or the image would be trimmed along the wrong side.
                    float u = Mathf::Lerp(uv0.x, uv3.x, fy);
                    float v = Mathf::Lerp(uv0.y, uv3.y, fx);
                    outUvs[0] = uv0;
                    outUvs[1] = Vector2(uv0.x, v);
                    outUvs[2] = Vector2(u, uv0.y);
                    outUvs[3] = Vector2(u, v);
                }
            }
            // Four vertices per tile, written row by row, is the layout that 4 * t assumes in
            // FillTiledSpriteIndices.
            outPositions += 4;
            outUvs += 4;
        }
    }
}

void px2dSpriteMeshBuilder::FillTiledSpriteIndices(Indices* indices, int32_t offset, int32_t vertexStart,
                                                   px2dSpriteRecord* record, Vector2 dimensions)
{
    int32_t columns = 0;
    int32_t rows = 0;
    // The grid is worked out again from the same inputs, so dimensions that differ from those
    // given to the geometry would index other vertices.
    if (!TileGrid(pravik::NotNull(record), dimensions, columns, rows))
        return;
    // Unlike the clipped sprite, each tile repeats the first six of the record's own indices. With
    // vertexStart 0 and a pattern beginning 0, 3, 1, tile 2 begins 8, 11, 9.
    Indices* pattern = pravik::NotNull(record->triangleIndices);
    int32_t tiles = columns * rows;
    for (int32_t t = 0; t < tiles; ++t)
        for (int32_t k = 0; k < 6; ++k)
            (*indices)[offset + 6 * t + k] = vertexStart + 4 * t + (*pattern)[k];
}

void px2dSpriteMeshBuilder::FillBoxMesh(Positions* positions, Indices* indices, int32_t vertexOffset,
                                        int32_t indexOffset, int32_t vertexStart, Matrix4x4 matrix,
                                        Vector3 centre, Vector3 halfSize, Vector3 scale)
{
    // Centre and half size are scaled into a matrix that takes the unit corners to the box: a
    // centre x of 2 and a half size of 3 send -1 and 1 to -1 and 5.
    Vector3 translation = Mul(centre, scale);
    Vector3 diagonal = Mul(halfSize, scale);
    s_BoxScratchMatrix.m03 = translation.x;
    s_BoxScratchMatrix.m13 = translation.y;
    s_BoxScratchMatrix.m23 = translation.z;
    s_BoxScratchMatrix.m00 = diagonal.x;
    s_BoxScratchMatrix.m11 = diagonal.y;
    s_BoxScratchMatrix.m22 = diagonal.z;
    // The box matrix stands on the right, so corners are sized and placed first and the caller's
    // matrix is applied to the result.
    Matrix4x4 m = matrix * s_BoxScratchMatrix;
    for (int32_t i = 0; i < 8; ++i)
        (*positions)[vertexOffset + i] = m.TransformPoint(kBoxUnitCorners[i]);
    // Mirroring an odd number of axes turns the triangles inside out, so a negative product
    // selects the reversed table; a scale of (-1, 1, 1) under an identity matrix does. Only the
    // diagonal of the matrix is read, and a product of 0 counts as front.
    bool front = scale.x * scale.y * scale.z * (matrix.m00 * matrix.m11 * matrix.m22) >= 0.0f;
    const int32_t* list = front ? kBoxTrianglesFront : kBoxTrianglesMirrored;
    for (int32_t k = 0; k < 36; ++k)
        (*indices)[indexOffset + k] = vertexStart + list[k];
}

void px2dSpriteMeshBuilder::FillColliderMesh(Positions* positions, Indices* indices, int32_t vertexOffset,
                                             int32_t indexOffset, int32_t vertexStart,
                                             px2dSpriteRecord* record, Matrix4x4 matrix, Vector3 scale)
{
    Positions* points = pravik::NotNull(pravik::NotNull(record)->colliderPoints);
    // Each point is scaled in the record's own space before the matrix moves it.
    for (uint32_t i = 0; i < points->Length(); ++i)
        (*positions)[vertexOffset + i] = matrix.TransformPoint(Mul(points->Data()[i], scale));
    // The record stores both windings ready-made, and only the one chosen has to exist.
    Indices* list = matrix.m00 * matrix.m11 * matrix.m22 >= 0.0f ? record->colliderTrianglesFront
                                                                 : record->colliderTrianglesMirrored;
    pravik::NotNull(list);
    for (uint32_t k = 0; k < list->Length(); ++k)
        (*indices)[indexOffset + k] = vertexStart + list->Data()[k];
}

void px2dSpriteMeshBuilder::BlendQuadNormals(Positions* positions, Positions* quadNormals,
                                             pravik::Array<Vector4>* quadTangents, Positions* normals,
                                             pravik::Array<Vector4>* tangents, Vector3 min, Vector3 max)
{
    pravik::NotNull(positions);
    // Divides every position below, so min and max must differ in both x and y.
    Vector3 size = max - min;
    // Blending needs exactly one value per quad corner. With any other count, or a null array,
    // that output keeps its contents while the other may still be filled.
    bool blendNormals = quadNormals != nullptr && quadNormals->Length() == 4 && normals != nullptr;
    bool blendTangents = quadTangents != nullptr && quadTangents->Length() == 4 && tangents != nullptr;
    for (uint32_t i = 0; i < positions->Length(); ++i)
    {
        Vector3 p = positions->Data()[i];
        float h = (p.x - min.x) / size.x;
        float l = (p.y - min.y) / size.y;
        // Bilinear weights in corner order: at h = 0.25 and l = 0.5 they are 0.375, 0.125, 0.375
        // and 0.125. They sum to 1, so a point on a corner takes exactly that corner's value.
        const float weights[4] = {(1 - h) * (1 - l), h * (1 - l), (1 - h) * l, h * l};
        // An output array shorter than the positions is filled as far as it goes.
        if (blendNormals && i < normals->Length())
        {
            Vector3 n(0, 0, 0);
            for (int32_t k = 0; k < 4; ++k)
                n = n + quadNormals->Data()[k] * weights[k];
            // The sum is stored without being normalised, so blending corner normals that differ
            // can give a vector shorter than 1.
            normals->Data()[i] = n;
        }
        if (blendTangents && i < tangents->Length())
        {
            Vector4 t(0, 0, 0, 0);
            for (int32_t k = 0; k < 4; ++k)
            {
                Vector4 q = quadTangents->Data()[k];
                t = Vector4(t.x + q.x * weights[k], t.y + q.y * weights[k], t.z + q.z * weights[k],
                            t.w + q.w * weights[k]);
            }
            tangents->Data()[i] = t;
        }
    }
}

} // namespace game
