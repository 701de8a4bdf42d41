#pragma once
// px2dSpriteMeshBuilder: writes the geometry of one sprite record into
// arrays the caller owns, from an offset, so that a sprite fills a small mesh
// of its own or many sprites share one. For each way of drawing a record a
// describe function says how many vertices and indices it needs, a geometry
// function writes positions and atlas coordinates (and, for the sized kinds,
// the box a collider should cover) and an index function offsets its
// triangles by the sprite's first vertex. Nothing here allocates but the
// sliced index table's copy; arrays must be long enough.
//
// Vertex layouts: plain records in their own order; clipped and tile quads
// bottom-left, bottom-right, top-left, top-right; sliced as a 4 x 4 grid,
// vertex 4 x row + column from the bottom-left; tiled four per tile, row by
// row from the bottom, left to right.
#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/sprites/px2dSpriteRecord.h"
#include "managed/engine/math/Color.h"
#include "managed/engine/math/Color32.h"
#include "managed/engine/math/Matrix4x4.h"

namespace game
{

class px2dSpriteMeshBuilder final : public pravik::Object
{
    PRAVIK_OBJECT(px2dSpriteMeshBuilder, pravik::Object)
public:
    using Positions = pravik::Array<TavroEngine::Vector3>;
    using Uvs = pravik::Array<TavroEngine::Vector2>;
    using Indices = pravik::Array<int32_t>;
    using Vector2 = TavroEngine::Vector2;
    using Vector3 = TavroEngine::Vector3;

    // Pixels from the top-left of an image, y downward, of the anchor.
    static Vector2 GetAnchorPixelOffset(px2dSpriteAnchor anchor, float width, float height);
    static void FillSpriteColors(pravik::Array<TavroEngine::Color32>* colors, int32_t offset, int32_t count,
                                 TavroEngine::Color color, bool premultiplied);
    // The vertex colour FillSpriteColors writes.
    static TavroEngine::Color32 PackSpriteColor(TavroEngine::Color color, bool premultiplied);

    static void DescribePlainSprite(int32_t& vertexCount, int32_t& indexCount, px2dSpriteRecord* record);
    static void FillPlainSpriteGeometry(Positions* positions, Uvs* uvs, Positions* normals,
                                        pravik::Array<TavroEngine::Vector4>* tangents, int32_t offset,
                                        px2dSpriteRecord* record, Vector3 scale);
    static void FillPlainSpriteIndices(Indices* indices, int32_t offset, int32_t vertexStart,
                                       px2dSpriteRecord* record);

    static void DescribeClippedSprite(int32_t& vertexCount, int32_t& indexCount, px2dSpriteRecord* record);
    static void FillClippedSpriteGeometry(Positions* positions, Uvs* uvs, int32_t offset,
                                          Vector3& boundsCentre, Vector3& boundsExtents,
                                          px2dSpriteRecord* record, Vector3 scale, Vector2 clipMin,
                                          Vector2 clipMax, float colliderOffsetZ, float colliderExtentZ);
    static void FillClippedSpriteIndices(Indices* indices, int32_t offset, int32_t vertexStart,
                                         px2dSpriteRecord* record);

    static void DescribeSlicedSprite(int32_t& vertexCount, int32_t& indexCount, px2dSpriteRecord* record,
                                     bool edgesOnly);
    // dimensions in pixels; the insets are fractions of the source sprite
    // (insetMin: left, bottom; insetMax: right, top).
    static void FillSlicedSpriteGeometry(Positions* positions, Uvs* uvs, int32_t offset,
                                         Vector3& boundsCentre, Vector3& boundsExtents,
                                         px2dSpriteRecord* record, px2dSpriteAnchor anchor, Vector3 scale,
                                         Vector2 dimensions, Vector2 insetMin, Vector2 insetMax,
                                         float colliderOffsetZ, float colliderExtentZ);
    static void FillSlicedSpriteIndices(Indices* indices, int32_t offset, int32_t vertexStart,
                                        px2dSpriteRecord* record, bool edgesOnly);

    // A record whose untrimmed size is zero in x or y needs no tiles.
    static void DescribeTiledSprite(int32_t& vertexCount, int32_t& indexCount, px2dSpriteRecord* record,
                                    Vector2 dimensions);
    static void FillTiledSpriteGeometry(Positions* positions, Uvs* uvs, int32_t offset, Vector3& boundsCentre,
                                        Vector3& boundsExtents, px2dSpriteRecord* record,
                                        px2dSpriteAnchor anchor, Vector3 scale, Vector2 dimensions,
                                        float colliderOffsetZ, float colliderExtentZ);
    static void FillTiledSpriteIndices(Indices* indices, int32_t offset, int32_t vertexStart,
                                       px2dSpriteRecord* record, Vector2 dimensions);

    // 8 vertices and 36 indices; not re-entrant (one scratch matrix).
    static void FillBoxMesh(Positions* positions, Indices* indices, int32_t vertexOffset, int32_t indexOffset,
                            int32_t vertexStart, TavroEngine::Matrix4x4 matrix, Vector3 centre,
                            Vector3 halfSize, Vector3 scale);
    static void FillColliderMesh(Positions* positions, Indices* indices, int32_t vertexOffset,
                                 int32_t indexOffset, int32_t vertexStart, px2dSpriteRecord* record,
                                 TavroEngine::Matrix4x4 matrix, Vector3 scale);
    static void BlendQuadNormals(Positions* positions, Positions* quadNormals,
                                 pravik::Array<TavroEngine::Vector4>* quadTangents, Positions* normals,
                                 pravik::Array<TavroEngine::Vector4>* tangents, Vector3 min, Vector3 max);

    // The box's twelve triangles over its unit corners (corner i: x = +1 with
    // bit 1 of i, y with bit 2, z with bit 0), wound for a non-mirrored and
    // for a mirrored transform.
    static const int32_t kBoxTrianglesFront[36];
    static const int32_t kBoxTrianglesMirrored[36];
    static const Vector3 kBoxUnitCorners[8];
    // The nine cells of the 4 x 4 grid, two triangles each, the centre last.
    static const int32_t kNineSliceTriangles[54];
    static TavroEngine::Matrix4x4 s_BoxScratchMatrix;
};

} // namespace game
