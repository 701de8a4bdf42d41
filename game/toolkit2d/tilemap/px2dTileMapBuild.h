#pragma once
// The tile map's build: the layers kept in step with the setup, the object
// tree (a render root, an object per layer, one per block that holds
// tiles), one dynamic mesh per block with a sub-mesh per material, and the
// prefab instances placed for prefab tiles, parked across full builds and
// reused instead of cloned again. An incremental build touches only the
// blocks (and tint patches) written since the last build.
#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/tilemap/px2dTileMap.h"
#include "managed/engine/math/Vector2.h"
#include "platform/pravik/collections/Dictionary.h"
#include "platform/pravik/collections/List.h"

namespace game
{

class px2dTileMapBuildKit final : public pravik::Object
{
    PRAVIK_OBJECT(px2dTileMapBuildKit, pravik::Object)
public:
    using Vector2 = TavroEngine::Vector2;
    using Vector3 = TavroEngine::Vector3;
    using ActiveStates = System::Collections::Generic::Dictionary<px2dTileLayer*, bool>;

    // True when the number of non-empty layers changed.
    static bool SyncLayers(px2dTileMap* map);
    // The loops over a width x height grid in the draw order: y from y0
    // while y != y1 by dy (outer), x likewise (inner).
    static void DrawOrderLoops(px2dTileDrawOrder order, int32_t width, int32_t height, int32_t& x0,
                               int32_t& x1, int32_t& dx, int32_t& y0, int32_t& y1, int32_t& dy);
    static Vector3 CellLocalPosition(px2dTileMap* map, int32_t x, int32_t y);
    static void BuildRenderRoot(px2dTileMap* map, bool authoring, ActiveStates* activeStates);
    // A point of a tile's sprite turned and mirrored about the cell's centre.
    static Vector3 TransformCellPoint(px2dTileMap* map, bool mirrorX, bool mirrorY, bool quarterTurn,
                                      Vector3 point);
    static Vector2 TransformCellPoint2D(px2dTileMap* map, bool mirrorX, bool mirrorY, bool quarterTurn,
                                        Vector2 point);

    static void PlacePrefabs(px2dTileMap* map, bool force);
    static void PlacePrefabsInBlock(px2dTileMap* map, px2dTileBlock* block, int32_t baseColumn,
                                    int32_t baseRow, int32_t layerIndex, pravik::Array<int32_t>* counts);
    static TavroEngine::GameObject* FindPlacedPrefab(px2dTileMap* map, int32_t column, int32_t row,
                                                     int32_t layerIndex);
    static void ParkPlacedPrefabs(px2dTileMap* map);

    static constexpr const char* kRootSuffix = " render data";
    static constexpr const char* kBlockPrefix = "Block ";
    static constexpr const char* kSeparator = "_";
    static constexpr const char* kPrefabHolderName = "Parked prefabs";
    static constexpr const char* kBadOrderText = "A tile map has a draw order it does not know; it draws "
                                                 "x up, y up";

    // One prefab pass's records; not re-entrant (one map builds at a time).
    static System::Collections::Generic::List<int32_t>* scratchColumns;
    static System::Collections::Generic::List<int32_t>* scratchRows;
    static System::Collections::Generic::List<int32_t>* scratchLayers;
    static System::Collections::Generic::List<TavroEngine::GameObject*>* scratchInstances;
};

class px2dTileMeshWriter final : public pravik::Object
{
    PRAVIK_OBJECT(px2dTileMeshWriter, pravik::Object)
public:
    static void WriteAllBlockMeshes(px2dTileMap* map, bool authoring, bool force);
    static void WriteBlockMesh(px2dTileMap* map, px2dTileBlock* block, px2dTileTintPatch* tintPatch,
                               bool useTint, bool skipPrefabTiles, int32_t baseRow);
};

} // namespace game
