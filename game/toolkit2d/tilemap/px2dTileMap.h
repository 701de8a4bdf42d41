#pragma once
// px2dTileMap: a large grid of sprite tiles from one collection, drawn as a
// few block meshes instead of one object per tile; px2dTileMapSetup is its
// settings asset. This holds what a map stores and the queries between
// world positions and tiles; the builders make the render objects, meshes,
// prefab instances and colliders from it.
#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/sprites/px2dSpriteCollectionData.h"
#include "game/toolkit2d/tilemap/px2dTileData.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/core/ScriptableObject.h"

namespace game
{

enum class px2dTileGridShape : int32_t
{
    square = 0,
    staggered = 1, // odd rows shifted right by half a cell
};
PRAVIK_ENUM(px2dTileGridShape);

enum class px2dTileTintMode : int32_t
{
    blended = 0,
    perTile = 1,
};
PRAVIK_ENUM(px2dTileTintMode);

enum class px2dTileDrawOrder : int32_t
{
    xUpYUp = 0,
    xUpYDown = 1,
    xDownYUp = 2,
    xDownYDown = 3,
};
PRAVIK_ENUM(px2dTileDrawOrder);

class px2dTileMapSetup final : public TavroEngine::ScriptableObject
{
    PRAVIK_OBJECT(px2dTileMapSetup, TavroEngine::ScriptableObject)
public:
    void Ctor();

    int32_t LayerCount();
    pravik::Array<px2dTileLayerSettings*>* LayerSettingsArray();
    void CreateDefaultLayer();
    px2dTileNote* TileNoteForId(int32_t id);
    void ResizeTileNotes(int32_t count);
    void CellOffset(float& x, float& y);

    static constexpr int32_t kDefaultLayerKey = 0x70D32B98;
    static constexpr const char* kDefaultLayerLabel = "Layer 0";

    TavroEngine::Vector3 cellSize;
    TavroEngine::Vector3 cellOrigin; // from a cell's anchor to its lower-left corner
    px2dTileGridShape gridShape;
    px2dTileTintMode tintMode;
    px2dTileDrawOrder drawOrder;
    bool secondUvSet;
    bool fixedLayerDepth;
    bool sortingLayersOn;
    pravik::Array<TavroEngine::GameObject*>* prefabBySprite;
    pravik::Array<px2dTileNote*>* tileNotes;
    System::Collections::Generic::List<px2dTileLayerSettings*>* layerSettings;
};

class px2dTileMap final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(px2dTileMap, TavroEngine::PravikBehaviour)
public:
    using Vector3 = TavroEngine::Vector3;

    // 128 x 128 tiles in blocks of 32 x 32.
    void Ctor();

    // A layer index outside the stack reads as empty and writes nothing.
    int32_t ReadTile(int32_t x, int32_t y, int32_t layer);
    int32_t ReadTileBits(int32_t x, int32_t y, int32_t layer);
    void WriteTile(int32_t x, int32_t y, int32_t layer, int32_t spriteId);
    void WriteTileBits(int32_t x, int32_t y, int32_t layer, int32_t bits);
    void EraseTile(int32_t x, int32_t y, int32_t layer) { WriteTile(x, y, layer, px2dTileBits::kEmpty); }

    bool TileAtWorldPoint(Vector3 position, int32_t& column, int32_t& row);
    // Fractional tile coordinates; false outside the map (the out values
    // are set either way).
    bool TileCoordsAtWorldPoint(Vector3 position, float& x, float& y);
    Vector3 TileWorldPoint(int32_t column, int32_t row);
    int32_t TileIdAtWorldPoint(Vector3 position, int32_t layer);
    px2dTileNote* TileNoteForId(int32_t spriteId);
    TavroEngine::Color TintAtWorldPoint(Vector3 position);
    bool DrawsFromCollection(px2dSpriteCollectionData* collection);
    px2dSpriteCollectionData* ResolvedSpriteSource();

    int32_t PlacedPrefabCount() { return placedPrefabs->get_Count(); }
    void PlacedPrefabAt(int32_t index, int32_t& column, int32_t& row, int32_t& layerIndex,
                        TavroEngine::GameObject*& instance);
    void ReplacePlacedPrefabs(System::Collections::Generic::List<int32_t>* columns,
                              System::Collections::Generic::List<int32_t>* rows,
                              System::Collections::Generic::List<int32_t>* layerIndices,
                              System::Collections::Generic::List<TavroEngine::GameObject*>* instances);
    void ShowPrefabHolder(bool active);
    void DestroyBlockMesh(TavroEngine::Mesh* mesh);
    void MarkMeshChanged(TavroEngine::Mesh*) {}

    // The build (px2dTileMapBuild): only the blocks written since the last
    // build, or everything (flag 2, or a collection rebuilt since).
    void Rebuild();
    void RebuildAll();
    void BuildWithFlags(int32_t flags);
    // The start-up check: a map left in its authoring state, or built from
    // an older collection, or not built at all, is built in full.
    void PrepareForRuntime();
    void LeaveAuthoringMode();
    // The built objects go; the tiles stay, and the next build remakes them.
    void TearDownRenderRoot();
    void RemoveBlockChildren();

    // Engine messages.
    void Awake() { PrepareForRuntime(); }
    void OnDestroy() { TearDownRenderRoot(); }

    static constexpr int32_t kForceFullBuild = 2;
    // The authoring tool's own platforms.
    static constexpr int32_t kAuthoringPlatformA = 0;
    static constexpr int32_t kAuthoringPlatformB = 7;
    static constexpr const char* kAuthoringModePrefix = "The tile map ";
    static constexpr const char* kAuthoringModeSuffix =
        " was left in its authoring state; it is built for play as it loads";

    System::String* authoringKey;
    px2dTileMapSetup* setup;
    TavroEngine::GameObject* renderRoot;
    px2dSpriteCollectionData* spriteSource;
    int32_t sourceBuildKey;
    int32_t tilesWide;
    int32_t tilesHigh;
    int32_t blockWidth;
    int32_t blockHeight;
    pravik::Array<px2dTileLayer*>* layerStack;
    px2dTileTintField* tintField;
    TavroEngine::GameObject* prefabHolder;
    System::Collections::Generic::List<px2dPlacedPrefab*>* placedPrefabs;
    bool authoringMode;

private:
    px2dTileLayer* LayerAt(int32_t layer);
    Vector3 ToLocal(Vector3 position);
};

} // namespace game
