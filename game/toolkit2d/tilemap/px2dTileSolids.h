#pragma once
// The tile map's colliders, one set per block of a solid layer: the
// collision geometry of every tile of the block (boxes and shapes of the
// sprite records, turned and mirrored like the tiles), its points welded
// within 0.01 and the faces or edges that two neighbouring tiles share
// dropped, so that a wall of many tiles becomes one outline. In 3-D that is
// one mesh collider per block; in 2-D one edge collider per chain of edges,
// with collinear joints merged.
#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/tilemap/px2dTileMap.h"
#include "managed/engine/math/Vector2.h"
#include "platform/pravik/collections/List.h"

namespace game
{

class px2dTileSolidWriter3D final : public pravik::Object
{
    PRAVIK_OBJECT(px2dTileSolidWriter3D, pravik::Object)
public:
    using Vector3 = TavroEngine::Vector3;

    static void BuildSolids3D(px2dTileMap* map, bool force);
    static void BuildBlockSolid3D(px2dTileMap* map, px2dTileBlock* block, int32_t baseColumn,
                                  int32_t baseRow);
    static void BlockSolidGeometry3D(px2dTileMap* map, px2dTileBlock* block, int32_t baseColumn,
                                     int32_t baseRow, pravik::Array<Vector3>*& points,
                                     pravik::Array<int32_t>*& indices);
    static pravik::Array<Vector3>* WeldPoints3D(pravik::Array<Vector3>* points,
                                                pravik::Array<int32_t>*& indices);
    static pravik::Array<int32_t>* DropSharedFaces(pravik::Array<int32_t>* indices);
    // The sign of the first coordinate (x, y, z) that differs by more
    // than 0.01; 0 when none does.
    static int32_t ComparePoints3D(Vector3 a, Vector3 b);
    static int32_t CompareFaces(pravik::Array<int32_t>* sortedIndices, int32_t a, int32_t b);

    // Four side faces of a box (its ends along z open), two triangles each,
    // every face split along the same diagonal as the facing side of the
    // neighbour's box, so that shared faces cancel.
    static constexpr int32_t kBoxTriangles[24] = {0, 1, 5, 0, 5, 4, 2, 7, 3, 2, 6, 7,
                                                  0, 2, 3, 0, 3, 1, 4, 7, 6, 4, 5, 7};
};

class px2dTileSolidWriter2D final : public pravik::Object
{
    PRAVIK_OBJECT(px2dTileSolidWriter2D, pravik::Object)
public:
    using Vector2 = TavroEngine::Vector2;

    static void BuildSolids2D(px2dTileMap* map, bool force);
    static void BuildBlockSolid2D(px2dTileMap* map, px2dTileBlock* block, int32_t baseColumn,
                                  int32_t baseRow);
    static void BlockSolidGeometry2D(px2dTileMap* map, px2dTileBlock* block, int32_t baseColumn,
                                     int32_t baseRow, pravik::Array<Vector2>*& points,
                                     pravik::Array<int32_t>*& edges);
    static pravik::Array<Vector2>* WeldPoints2D(pravik::Array<Vector2>* points,
                                                pravik::Array<int32_t>*& edges);
    static pravik::Array<int32_t>* DropSharedEdges(pravik::Array<int32_t>* edges);
    static System::Collections::Generic::List<pravik::Array<Vector2>*>*
    ChainEdges(pravik::Array<Vector2>* points, pravik::Array<int32_t>* edges);
    static int32_t ComparePoints2D(Vector2 a, Vector2 b);
    static int32_t CompareEdges(pravik::Array<int32_t>* sortedIndices, int32_t a, int32_t b);

    // The box's corners head to tail, anticlockwise; the second table runs
    // the other way, for a tile whose one mirror turned its corners over.
    static constexpr int32_t kBoxEdges[8] = {0, 1, 1, 2, 2, 3, 3, 0};
    static constexpr int32_t kMirroredBoxEdges[8] = {0, 3, 3, 2, 2, 1, 1, 0};
};

} // namespace game
