#pragma once
// The stored parts of a tile map: tile values in rectangular blocks per
// layer, allocated on the first write, corner colours in patches of the same
// size (border corners held by every patch they touch, so that each patch
// can be meshed alone), the layers' settings and the prefabs placed for
// tiles.
//
// A tile value is -1 for an empty tile; otherwise bits 0-23 hold the sprite
// id and bits 24-31 flags, of which three mean something (px2dTileBits).
#include "game/plugins/GameMetadata.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/math/Color.h"
#include "managed/engine/math/Color32.h"
#include "managed/engine/physics/PhysicsComponents.h"
#include "managed/engine/rendering/Mesh.h"
#include "platform/pravik/collections/List.h"

namespace game
{

class px2dTileMap;

class px2dTileBits final : public pravik::Object
{
    PRAVIK_OBJECT(px2dTileBits, pravik::Object)
public:
    static constexpr int32_t mirrorX = 0x01000000;
    static constexpr int32_t mirrorY = 0x02000000;
    static constexpr int32_t quarterTurn = 0x04000000;
    static constexpr int32_t kFlagMask = int32_t(0xFF000000u);
    static constexpr int32_t kIdMask = 0x00FFFFFF;
    static constexpr int32_t kEmpty = -1;

    static int32_t TileIdOf(int32_t raw) { return raw == kEmpty ? kEmpty : raw & kIdMask; }
    static bool HasTileBit(int32_t raw, int32_t bit) { return (raw & bit) != 0 && raw != kEmpty; }
    static void SetTileBit(int32_t& raw, int32_t bit, bool on);
    static void ToggleTileBit(int32_t& raw, int32_t bit);
};

class px2dTileLayerSettings final : public pravik::Object
{
    PRAVIK_OBJECT(px2dTileLayerSettings, pravik::Object)
public:
    void Ctor();

    System::String* label;
    int32_t layerKey;
    bool tinted;
    bool solid;
    float depthStep;
    int32_t objectLayer;
    System::String* sortingLayerLabel;
    int32_t sortingRank;
    bool dataOnly;
    TavroEngine::Object* bodyMaterial3D; // a physic material, may be null
    TavroEngine::Object* bodyMaterial2D; // a 2-D physics material, may be null
};

class px2dTileNote final : public pravik::Object
{
    PRAVIK_OBJECT(px2dTileNote, pravik::Object)
public:
    void Ctor() { tag = System::String::Empty(); }

    System::String* tag;
    bool keepPrefabOffset; // shift the prefab by the prefab asset's own position
};

class px2dTileBlock final : public pravik::Object
{
    PRAVIK_OBJECT(px2dTileBlock, pravik::Object)
public:
    void Ctor();

    bool IsEmptyBlock() { return cells == nullptr || cells->Length() == 0; }
    bool HasBuiltObjects();
    void DestroyBuiltObjects(px2dTileMap* map);
    void DestroyColliderObjects(px2dTileMap* map);

    bool dirty;
    pravik::Array<int32_t>* cells; // row-major within the block; empty: not allocated
    TavroEngine::GameObject* blockObject;
    TavroEngine::Mesh* renderMesh;
    TavroEngine::MeshCollider* solidCollider;
    TavroEngine::Mesh* solidMesh;
    System::Collections::Generic::List<TavroEngine::EdgeCollider2D*>* edgeShapes;
};

class px2dTileBlockTable final : public pravik::Object
{
    PRAVIK_OBJECT(px2dTileBlockTable, pravik::Object)
public:
    void Ctor() { blocks = pravik::Array<px2dTileBlock*>::New(0); }

    pravik::Array<px2dTileBlock*>* blocks; // row-major
};

class px2dTileLayer final : public pravik::Object
{
    PRAVIK_OBJECT(px2dTileLayer, pravik::Object)
public:
    void Ctor() { blockTable = pravik::New<px2dTileBlockTable>(); }
    void Ctor(int32_t key, int32_t wide, int32_t high, int32_t blockW, int32_t blockH);
    void Init(int32_t key, int32_t wide, int32_t high, int32_t blockW, int32_t blockH);

    int32_t ReadTile(int32_t x, int32_t y);
    int32_t ReadTileBits(int32_t x, int32_t y);
    void WriteTile(int32_t x, int32_t y, int32_t spriteId);
    void WriteTileBits(int32_t x, int32_t y, int32_t bits);
    void EraseTile(int32_t x, int32_t y) { WriteTile(x, y, px2dTileBits::kEmpty); }
    int32_t ReadRawTile(int32_t x, int32_t y);
    void WriteRawTile(int32_t x, int32_t y, int32_t value) { StoreRaw(x, y, value); }

    px2dTileBlock* GetBlock(int32_t column, int32_t row);
    pravik::Array<int32_t>* GetBlockCells(int32_t column, int32_t row)
    {
        return GetBlock(column, row)->cells;
    }
    bool IsEmptyLayer() { return blockTable->blocks->Length() == 0; }
    void ResetBlockTable();
    void CompactAllBlocks();
    void CompactDirtyBlocks();
    void ClearDirtyBlocks();
    int32_t ActiveBlockCount();
    void DestroyLayerObjects(px2dTileMap* map);
    static void ReleaseIfEmpty(px2dTileBlock* block);

    // The block of a tile and the tile's index in it.
    px2dTileBlock* Locate(int32_t x, int32_t y, int32_t& index);
    bool TryReadRaw(int32_t x, int32_t y, int32_t& value);
    void StoreRaw(int32_t x, int32_t y, int32_t value);

    int32_t layerKey;
    px2dTileBlockTable* blockTable;
    int32_t tilesWide;
    int32_t tilesHigh;
    int32_t blockColumns;
    int32_t blockRows;
    int32_t blockWidth;
    int32_t blockHeight;
    TavroEngine::GameObject* layerObject; // run time
};

class px2dTileTintPatch final : public pravik::Object
{
    PRAVIK_OBJECT(px2dTileTintPatch, pravik::Object)
public:
    void Ctor() { cornerColors = pravik::Array<TavroEngine::Color32>::New(0); }
    bool IsEmptyPatch() { return cornerColors == nullptr || cornerColors->Length() == 0; }

    pravik::Array<TavroEngine::Color32>* cornerColors; // (pw + 1) x (ph + 1), row-major
    bool dirty;
};

// Colours at tile corners: corner (x, y) lies at the lower-left of tile
// (x, y), one more corner than tiles each way. Nothing is stored until the
// first write; every corner not stored has the base tint.
class px2dTileTintField final : public pravik::Object
{
    PRAVIK_OBJECT(px2dTileTintField, pravik::Object)
public:
    void Ctor();
    void Ctor(int32_t width, int32_t height, int32_t patchW, int32_t patchH);
    void Init(int32_t width, int32_t height, int32_t patchW, int32_t patchH);

    TavroEngine::Color ReadTint(int32_t x, int32_t y);
    void WriteTint(int32_t x, int32_t y, TavroEngine::Color color);
    void FillTint(TavroEngine::Color color);
    void DropPatches() { patches = pravik::Array<px2dTileTintPatch*>::New(0); }
    void CompactPatches();
    void ClearPatchDirty();
    int32_t ActivePatchCount();
    bool IsEmptyTint() { return patches == nullptr || patches->Length() == 0; }
    px2dTileTintPatch* FindPatch(int32_t column, int32_t row);
    px2dTileTintPatch* GetPatchForWrite(int32_t column, int32_t row);
    px2dTileTintPatch* LocatePatch(int32_t x, int32_t y, int32_t& index);
    void CreatePatches();

    TavroEngine::Color baseTint;
    pravik::Array<px2dTileTintPatch*>* patches;
    int32_t patchColumns;
    int32_t patchRows;
    int32_t patchWidth;
    int32_t patchHeight;

private:
    void StoreCorner(int32_t column, int32_t row, int32_t x, int32_t y, TavroEngine::Color32 colour);
};

class px2dPlacedPrefab final : public pravik::Object
{
    PRAVIK_OBJECT(px2dPlacedPrefab, pravik::Object)
public:
    int32_t column;
    int32_t row;
    int32_t layerIndex;
    TavroEngine::GameObject* instance;
};

// Kept for stored data; nothing reads it.
class px2dTileCountHolder final : public pravik::Object
{
    PRAVIK_OBJECT(px2dTileCountHolder, pravik::Object)
public:
    void Ctor() { counts = pravik::Array<int32_t>::New(0); }

    pravik::Array<int32_t>* counts;
};

} // namespace game
