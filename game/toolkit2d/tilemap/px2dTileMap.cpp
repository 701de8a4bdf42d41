/*
 * Holds a tile map's settings and turns world positions into tiles and back. A position goes
 * through ToLocal into the map's own space, cell size and origin from the setup give a column and
 * row, and LayerAt finds the layer whose cells are read or written. The build creates the layer
 * stack and the tint field when they are missing; until then tile reads here give defaults and
 * tile writes do nothing. Queries that work out a cell need setup to be assigned.
 */
#include "game/toolkit2d/tilemap/px2dTileMap.h"

#include <cmath>

#include "game/toolkit2d/core/px2dObjectHelper.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/math/Matrix4x4.h"

namespace game
{

namespace
{
using System::String;
using System::Collections::Generic::List;
using TavroEngine::Color;
using TavroEngine::Color32;
using TavroEngine::Object;
using TavroEngine::Vector3;

const pravik::EnumValue kShapeNames[] = {{"square", 0}, {"staggered", 1}};
const pravik::EnumValue kTintNames[] = {{"blended", 0}, {"perTile", 1}};
const pravik::EnumValue kOrderNames[] = {{"xUpYUp", 0}, {"xUpYDown", 1}, {"xDownYUp", 2}, {"xDownYDown", 3}};

#define FIELD(Type, field) PRAVIK_FIELD(Type, field, pravik::kFieldPublic)
pravik::FieldInfo kTileMapSetupFields[] = {
    FIELD(px2dTileMapSetup, cellSize),        FIELD(px2dTileMapSetup, cellOrigin),
    FIELD(px2dTileMapSetup, gridShape),       FIELD(px2dTileMapSetup, tintMode),
    FIELD(px2dTileMapSetup, drawOrder),       FIELD(px2dTileMapSetup, secondUvSet),
    FIELD(px2dTileMapSetup, fixedLayerDepth), FIELD(px2dTileMapSetup, sortingLayersOn),
    FIELD(px2dTileMapSetup, prefabBySprite),  FIELD(px2dTileMapSetup, tileNotes),
    FIELD(px2dTileMapSetup, layerSettings),
};
pravik::MethodInfo kTileMapSetupMethods[] = {
    PRAVIK_CTOR(px2dTileMapSetup, kPublicMethod),
    PRAVIK_METHOD(px2dTileMapSetup, LayerCount, kPublicMethod),
    PRAVIK_METHOD(px2dTileMapSetup, CreateDefaultLayer, kPublicMethod),
    PRAVIK_METHOD(px2dTileMapSetup, ResizeTileNotes, kPublicMethod),
};
pravik::FieldInfo kMapFields[] = {
    FIELD(px2dTileMap, authoringKey),  FIELD(px2dTileMap, setup),          FIELD(px2dTileMap, renderRoot),
    FIELD(px2dTileMap, spriteSource),  FIELD(px2dTileMap, sourceBuildKey), FIELD(px2dTileMap, tilesWide),
    FIELD(px2dTileMap, tilesHigh),     FIELD(px2dTileMap, blockWidth),     FIELD(px2dTileMap, blockHeight),
    FIELD(px2dTileMap, layerStack),    FIELD(px2dTileMap, tintField),      FIELD(px2dTileMap, prefabHolder),
    FIELD(px2dTileMap, placedPrefabs), FIELD(px2dTileMap, authoringMode),
};
#undef FIELD
pravik::MethodInfo kMapMethods[] = {
    PRAVIK_CTOR(px2dTileMap, kPublicMethod),
    PRAVIK_METHOD(px2dTileMap, ReadTile, kPublicMethod),
    PRAVIK_METHOD(px2dTileMap, ReadTileBits, kPublicMethod),
    PRAVIK_METHOD(px2dTileMap, WriteTile, kPublicMethod),
    PRAVIK_METHOD(px2dTileMap, WriteTileBits, kPublicMethod),
    PRAVIK_METHOD(px2dTileMap, EraseTile, kPublicMethod),
    PRAVIK_METHOD(px2dTileMap, TileWorldPoint, kPublicMethod),
    PRAVIK_METHOD(px2dTileMap, TileIdAtWorldPoint, kPublicMethod),
    PRAVIK_METHOD(px2dTileMap, TintAtWorldPoint, kPublicMethod),
    PRAVIK_METHOD(px2dTileMap, DrawsFromCollection, kPublicMethod),
    PRAVIK_METHOD(px2dTileMap, ShowPrefabHolder, kPublicMethod),
    PRAVIK_METHOD(px2dTileMap, Rebuild, kPublicMethod),
    PRAVIK_METHOD(px2dTileMap, RebuildAll, kPublicMethod),
    PRAVIK_METHOD(px2dTileMap, BuildWithFlags, kPublicMethod),
    PRAVIK_METHOD(px2dTileMap, PrepareForRuntime, kPublicMethod),
    PRAVIK_METHOD(px2dTileMap, LeaveAuthoringMode, kPublicMethod),
    PRAVIK_METHOD(px2dTileMap, TearDownRenderRoot, kPublicMethod),
    PRAVIK_METHOD(px2dTileMap, Awake, kPrivateMethod),
    PRAVIK_METHOD(px2dTileMap, OnDestroy, kPrivateMethod),
};
} // namespace

PRAVIK_DEFINE_ENUM(px2dTileGridShape, {.image = kGameImage,
                                       .name = "px2dTileGridShape",
                                       .enumBase = &pravik::ClassOf<int32_t>,
                                       .enumValues = kShapeNames});
PRAVIK_DEFINE_ENUM(px2dTileTintMode, {.image = kGameImage,
                                      .name = "px2dTileTintMode",
                                      .enumBase = &pravik::ClassOf<int32_t>,
                                      .enumValues = kTintNames});
PRAVIK_DEFINE_ENUM(px2dTileDrawOrder, {.image = kGameImage,
                                       .name = "px2dTileDrawOrder",
                                       .enumBase = &pravik::ClassOf<int32_t>,
                                       .enumValues = kOrderNames});
PRAVIK_DEFINE_CLASS(px2dTileMapSetup, {.image = kGameImage,
                                       .name = "px2dTileMapSetup",
                                       .fields = kTileMapSetupFields,
                                       .methods = kTileMapSetupMethods});
PRAVIK_DEFINE_CLASS(
    px2dTileMap, {.image = kGameImage, .name = "px2dTileMap", .fields = kMapFields, .methods = kMapMethods});

// ---- Setup

void px2dTileMapSetup::Ctor()
{
    TavroEngine::ScriptableObject::Ctor();
    // The arrays start with length 0 and are not null. The empty list makes the first LayerCount
    // call add the default layer.
    prefabBySprite = pravik::Array<TavroEngine::GameObject*>::New(0);
    tileNotes = pravik::Array<px2dTileNote*>::New(0);
    layerSettings = pravik::New<List<px2dTileLayerSettings*>>();
}

// Replaces the whole list instead of adding to it, so a setup that already has layers loses their
// settings.
void px2dTileMapSetup::CreateDefaultLayer()
{
    auto* layer = pravik::New<px2dTileLayerSettings>();
    layer->label = String::New(kDefaultLayerLabel);
    layer->layerKey = kDefaultLayerKey;
    layer->depthStep = 0;
    layerSettings = pravik::New<List<px2dTileLayerSettings*>>();
    layerSettings->Add(layer);
}

// Reading the count can change the setup: a null or empty list first gets the default layer, so
// the result is at least 1 and layerSettings is not null afterwards.
int32_t px2dTileMapSetup::LayerCount()
{
    if (layerSettings == nullptr || layerSettings->get_Count() == 0)
        CreateDefaultLayer();
    return layerSettings->get_Count();
}

// The array is new and in list order, but its entries are the same settings objects, so a change
// made through it reaches the setup.
pravik::Array<px2dTileLayerSettings*>* px2dTileMapSetup::LayerSettingsArray()
{
    int32_t count = LayerCount();
    auto* array = pravik::Array<px2dTileLayerSettings*>::New(uint32_t(count));
    for (int32_t i = 0; i < count; ++i)
        array->Data()[i] = layerSettings->get_Item(i);
    return array;
}

px2dTileNote* px2dTileMapSetup::TileNoteForId(int32_t id)
{
    if (id < 0 || tileNotes == nullptr || uint32_t(id) >= tileNotes->Length())
        return nullptr;
    return tileNotes->Data()[id];
}

// Keeps notes by sprite id and fills the gaps: going from 2 to 4 keeps notes 0 and 1 and makes 2
// and 3, going back to 2 drops the last two.
void px2dTileMapSetup::ResizeTileNotes(int32_t count)
{
    if (tileNotes != nullptr && int32_t(tileNotes->Length()) == count)
        return;
    auto* notes = pravik::Array<px2dTileNote*>::New(uint32_t(count));
    for (int32_t i = 0; i < count; ++i)
    {
        px2dTileNote* kept =
            tileNotes != nullptr && uint32_t(i) < tileNotes->Length() ? tileNotes->Data()[i] : nullptr;
        notes->Data()[i] = kept != nullptr ? kept : pravik::New<px2dTileNote>();
    }
    tileNotes = notes;
}

// Gives the shift of an odd row as a fraction of a cell; callers multiply it by the row's lowest
// bit. With staggered cells 2 wide, row 3 moves right by 0.5 * 2 = 1 and row 4 not at all.
void px2dTileMapSetup::CellOffset(float& x, float& y)
{
    x = gridShape == px2dTileGridShape::staggered ? 0.5f : 0.0f;
    y = 0;
}

// ---- Map

void px2dTileMap::Ctor()
{
    TavroEngine::PravikBehaviour::Ctor();
    authoringKey = String::Empty();
    tilesWide = 128;
    tilesHigh = 128;
    blockWidth = 32;
    blockHeight = 32;
    placedPrefabs = pravik::New<List<px2dPlacedPrefab*>>();
}

// Null stands for a missing stack, an index outside it or a null slot; the tile calls below turn
// it into their defaults.
px2dTileLayer* px2dTileMap::LayerAt(int32_t layer)
{
    if (layerStack == nullptr || layer < 0 || uint32_t(layer) >= layerStack->Length())
        return nullptr;
    return layerStack->Data()[layer];
}

int32_t px2dTileMap::ReadTile(int32_t x, int32_t y, int32_t layer)
{
    px2dTileLayer* found = LayerAt(layer);
    return found != nullptr ? found->ReadTile(x, y) : px2dTileBits::kEmpty;
}

int32_t px2dTileMap::ReadTileBits(int32_t x, int32_t y, int32_t layer)
{
    px2dTileLayer* found = LayerAt(layer);
    return found != nullptr ? found->ReadTileBits(x, y) : 0;
}

// A write made before the layer stack exists is dropped without notice. Column and row go to the
// layer unchecked.
void px2dTileMap::WriteTile(int32_t x, int32_t y, int32_t layer, int32_t spriteId)
{
    if (px2dTileLayer* found = LayerAt(layer))
        found->WriteTile(x, y, spriteId);
}

void px2dTileMap::WriteTileBits(int32_t x, int32_t y, int32_t layer, int32_t bits)
{
    if (px2dTileLayer* found = LayerAt(layer))
        found->WriteTileBits(x, y, bits);
}

Vector3 px2dTileMap::ToLocal(Vector3 position)
{
    return get_transform()->get_worldToLocalMatrix().TransformPoint(position);
}

bool px2dTileMap::TileAtWorldPoint(Vector3 position, int32_t& column, int32_t& row)
{
    float x = 0;
    float y = 0;
    bool inside = TileCoordsAtWorldPoint(position, x, y);
    // The casts cut towards zero, so -0.4 becomes column 0 although the point is outside. The
    // returned bool, not the numbers, tells whether the tile is on the map.
    column = int32_t(x);
    row = int32_t(y);
    return inside;
}

bool px2dTileMap::TileCoordsAtWorldPoint(Vector3 position, float& x, float& y)
{
    Vector3 p = ToLocal(position);
    Vector3 size = pravik::NotNull(setup)->cellSize;
    Vector3 origin = setup->cellOrigin;
    x = 0;
    y = 0;
    switch (setup->gridShape)
    {
    case px2dTileGridShape::square:
        // The fraction is the place inside the cell: with origin 0 and cells 2 wide, a local x of
        // 5 gives 2.5, the middle of column 2. The upper bounds are exclusive.
        x = (p.x - origin.x) / size.x;
        y = (p.y - origin.y) / size.y;
        return x >= 0 && x < float(tilesWide) && y >= 0 && y < float(tilesHigh);
    case px2dTileGridShape::staggered:
    {
        if (size.x == 0)
            return false;
        // Rows interleave: a cell's diamond edges are at the angle of half a
        // cell across and a cell up.
        float theta = std::atan2(size.y, size.x * 0.5f);
        float fx = (p.x - origin.x) / size.x;
        float fy = (p.y - origin.y) / size.y;
        // Rows are taken in pairs, starting from the even one. For fy = 3.2, half is 1, fracY is
        // 0.6 and y starts at 2; the tests below move the point to a neighbouring odd row if it
        // lies across a diamond edge.
        float half = std::trunc(fy * 0.5f);
        float fracY = fy * 0.5f - half;
        float fracX = std::fmod(fx, 1.0f);
        x = std::trunc(fx);
        y = 2 * half;
        // In the right half the neighbouring odd-row cell has the same column number. With 1 by 1
        // cells theta is about 1.107; fx = 2.9 and fy = 3.2 give u = 0.8 and an angle of about
        // 0.46, so the tile is column 2, row 3.
        if (fracX > 0.5f)
        {
            float u = 2 * (fracX - 0.5f);
            if (fracY > 0.5f && std::atan2(1 - fracY, u) < theta)
                y += 1;
            else if (fracY < 0.5f && std::atan2(fracY, u) < theta)
                y -= 1;
        }
        else if (fracX < 0.5f)
        {
            // In the left half the neighbouring odd-row cell has a column number one lower, so x
            // changes along with y. With 1 by 1 cells, fx = 2.05 and fy = 3.8 give an angle of
            // about 1.33, above theta, so the tile is column 1, row 3.
            if (fracY > 0.5f && std::atan2(fracY - 0.5f, 2 * fracX) > theta)
            {
                y += 1;
                x -= 1;
            }
            if (fracY < 0.5f && std::atan2(fracY, 2 * (0.5f - fracX)) < theta)
            {
                y -= 1;
                x -= 1;
            }
        }
        // Here x and y are whole numbers, unlike in the square case. A step below row 0 or left of
        // column 0 gives -1, which this test rejects.
        return x >= 0 && x < float(tilesWide) && y >= 0 && y < float(tilesHigh);
    }
    default:
        return false;
    }
}

// Gives the cell's lower-left corner, without a range check. On a staggered map with origin 0 and
// 1 by 1 cells, column 2, row 3 is the local point (2.5, 3).
Vector3 px2dTileMap::TileWorldPoint(int32_t column, int32_t row)
{
    Vector3 size = pravik::NotNull(setup)->cellSize;
    Vector3 origin = setup->cellOrigin;
    float across = float(column);
    if (setup->gridShape == px2dTileGridShape::staggered && (row & 1) == 1)
        across += 0.5f;
    Vector3 local(across * size.x + origin.x, float(row) * size.y + origin.y, 0);
    return get_transform()->get_localToWorldMatrix().TransformPoint(local);
}

int32_t px2dTileMap::TileIdAtWorldPoint(Vector3 position, int32_t layer)
{
    px2dTileLayer* found = LayerAt(layer);
    if (found == nullptr)
        return px2dTileBits::kEmpty;
    int32_t column = 0;
    int32_t row = 0;
    if (!TileAtWorldPoint(position, column, row))
        return px2dTileBits::kEmpty;
    return found->ReadTile(column, row);
}

px2dTileNote* px2dTileMap::TileNoteForId(int32_t spriteId)
{
    return setup != nullptr ? setup->TileNoteForId(spriteId) : nullptr;
}

Color px2dTileMap::TintAtWorldPoint(Vector3 position)
{
    Vector3 p = ToLocal(position);
    Vector3 size = pravik::NotNull(setup)->cellSize;
    Vector3 origin = setup->cellOrigin;
    int32_t column = int32_t((p.x - origin.x) / size.x);
    int32_t row = int32_t((p.y - origin.y) / size.y);
    // Without usable tints the answer is white; baseTint counts only when the field exists and is
    // not empty.
    if (tintField == nullptr || tintField->IsEmptyTint())
        return Color(1, 1, 1, 1);
    if (column >= 0 && row >= 0 && column < tilesWide && row < tilesHigh)
    {
        int32_t index = 0;
        px2dTileTintPatch* patch = tintField->LocatePatch(column, row, index);
        if (patch != nullptr && !patch->IsEmptyPatch())
        {
            // A patch keeps colours at tile corners, and a row of 32 tiles has 33 corners. From
            // index, + 1 is the corner to the right, + 33 the one above and + 34 the one
            // diagonally opposite.
            int32_t stride = blockWidth + 1;
            pravik::Array<Color32>* colours = patch->cornerColors;
            Color c00 = Color32::op_Implicit((*colours)[index]);
            Color c10 = Color32::op_Implicit((*colours)[index + 1]);
            Color c01 = Color32::op_Implicit((*colours)[index + stride]);
            Color c11 = Color32::op_Implicit((*colours)[index + stride + 1]);
            // u and v run from 0 to 1 inside the cell. The colour is blended by u along the bottom
            // and top edges, then by v between them.
            float u = (p.x - (float(column) * size.x + origin.x)) / size.x;
            float v = (p.y - (float(row) * size.y + origin.y)) / size.y;
            return Color::Lerp(Color::Lerp(c00, c10, u), Color::Lerp(c01, c11, u), v);
        }
    }
    return tintField->baseTint;
}

bool px2dTileMap::DrawsFromCollection(px2dSpriteCollectionData* collection)
{
    if (spriteSource == nullptr)
        return false;
    return collection == spriteSource || collection == spriteSource->GetPlatformInstance();
}

// The build takes records, materials and buildKey from this instance and not from spriteSource
// itself. Null means no source is assigned.
px2dSpriteCollectionData* px2dTileMap::ResolvedSpriteSource()
{
    return spriteSource != nullptr ? spriteSource->GetPlatformInstance() : nullptr;
}

void px2dTileMap::PlacedPrefabAt(int32_t index, int32_t& column, int32_t& row, int32_t& layerIndex,
                                 TavroEngine::GameObject*& instance)
{
    // The index must be below PlacedPrefabCount. A record can outlive its object, so the instance
    // may already be destroyed.
    px2dPlacedPrefab* placed = placedPrefabs->get_Item(index);
    column = placed->column;
    row = placed->row;
    layerIndex = placed->layerIndex;
    instance = placed->instance;
}

// The four lists run in parallel and instances sets the length, so the others must be at least as
// long. The old records are dropped without destroying their objects.
void px2dTileMap::ReplacePlacedPrefabs(List<int32_t>* columns, List<int32_t>* rows,
                                       List<int32_t>* layerIndices, List<TavroEngine::GameObject*>* instances)
{
    auto* placed = pravik::New<List<px2dPlacedPrefab*>>(instances->get_Count());
    for (int32_t i = 0; i < instances->get_Count(); ++i)
    {
        auto* record = pravik::New<px2dPlacedPrefab>();
        record->column = columns->get_Item(i);
        record->row = rows->get_Item(i);
        record->layerIndex = layerIndices->get_Item(i);
        record->instance = instances->get_Item(i);
        placed->Add(record);
    }
    placedPrefabs = placed;
}

void px2dTileMap::ShowPrefabHolder(bool active)
{
    if (prefabHolder != nullptr)
        px2dObjectHelper::SetActiveIfChanged(prefabHolder, active);
}

void px2dTileMap::DestroyBlockMesh(TavroEngine::Mesh* mesh)
{
    if (mesh != nullptr)
        px2dObjectHelper::DestroyNow(mesh);
}

} // namespace game
