/*
 * Stores and edits the tile values and corner tints of a tile map, and registers their record
 * classes with the runtime. A tile access goes through Locate to a block and a cell index; reads
 * of unallocated blocks give the empty value, while StoreRaw allocates cells on demand and marks
 * the block dirty. Tints follow the same pattern with patches, except that a border corner is
 * written to several patches. Compaction gives storage back but leaves dirty flags alone, so
 * CompactDirtyBlocks has to run before ClearDirtyBlocks.
 */
#include "game/toolkit2d/tilemap/px2dTileData.h"

#include <algorithm>

#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/core/px2dObjectHelper.h"
#include "game/toolkit2d/tilemap/px2dTileMap.h"

namespace game
{

namespace
{
using System::String;
using System::Collections::Generic::List;
using TavroEngine::Color;
using TavroEngine::Color32;

#define FIELD(Type, field) PRAVIK_FIELD(Type, field, pravik::kFieldPublic)
// Registers a field that is kept out of serialized data, used for references that belong to the
// running session.
#define RUNTIME_FIELD(Type, field)                                                                           \
    PRAVIK_FIELD(Type, field, pravik::kFieldPublic | pravik::kFieldNotSerialized)
pravik::FieldInfo kLayerSettingsFields[] = {
    FIELD(px2dTileLayerSettings, label),
    FIELD(px2dTileLayerSettings, layerKey),
    FIELD(px2dTileLayerSettings, tinted),
    FIELD(px2dTileLayerSettings, solid),
    FIELD(px2dTileLayerSettings, depthStep),
    FIELD(px2dTileLayerSettings, objectLayer),
    FIELD(px2dTileLayerSettings, sortingLayerLabel),
    FIELD(px2dTileLayerSettings, sortingRank),
    FIELD(px2dTileLayerSettings, dataOnly),
    FIELD(px2dTileLayerSettings, bodyMaterial3D),
    FIELD(px2dTileLayerSettings, bodyMaterial2D),
};
pravik::FieldInfo kTileDataNoteFields[] = {FIELD(px2dTileNote, tag), FIELD(px2dTileNote, keepPrefabOffset)};
// The references to built objects are registered as ordinary fields alongside the cells, unlike
// layerObject in the layer, which is marked as not serialized.
pravik::FieldInfo kBlockFields[] = {
    FIELD(px2dTileBlock, dirty),      FIELD(px2dTileBlock, cells),         FIELD(px2dTileBlock, blockObject),
    FIELD(px2dTileBlock, renderMesh), FIELD(px2dTileBlock, solidCollider), FIELD(px2dTileBlock, solidMesh),
    FIELD(px2dTileBlock, edgeShapes),
};
pravik::FieldInfo kTableFields[] = {FIELD(px2dTileBlockTable, blocks)};
pravik::FieldInfo kLayerFields[] = {
    FIELD(px2dTileLayer, layerKey),
    FIELD(px2dTileLayer, blockTable),
    FIELD(px2dTileLayer, tilesWide),
    FIELD(px2dTileLayer, tilesHigh),
    FIELD(px2dTileLayer, blockColumns),
    FIELD(px2dTileLayer, blockRows),
    FIELD(px2dTileLayer, blockWidth),
    FIELD(px2dTileLayer, blockHeight),
    RUNTIME_FIELD(px2dTileLayer, layerObject),
};
pravik::FieldInfo kPatchFields[] = {FIELD(px2dTileTintPatch, cornerColors), FIELD(px2dTileTintPatch, dirty)};
pravik::FieldInfo kTintFields[] = {
    FIELD(px2dTileTintField, baseTint),     FIELD(px2dTileTintField, patches),
    FIELD(px2dTileTintField, patchColumns), FIELD(px2dTileTintField, patchRows),
    FIELD(px2dTileTintField, patchWidth),   FIELD(px2dTileTintField, patchHeight),
};
pravik::FieldInfo kPlacedFields[] = {FIELD(px2dPlacedPrefab, column), FIELD(px2dPlacedPrefab, row),
                                     FIELD(px2dPlacedPrefab, layerIndex), FIELD(px2dPlacedPrefab, instance)};
pravik::FieldInfo kCountFields[] = {FIELD(px2dTileCountHolder, counts)};
#undef FIELD
#undef RUNTIME_FIELD

// Exact comparison of 8-bit channels, alpha included; there is no tolerance.
bool SameColour(Color32 a, Color32 b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// Rounds up so that a partly filled last block still counts: 100 tiles in blocks of 32 give (100 +
// 31) / 32 = 4. A block size of 0 gives 0 blocks instead of a division by zero.
int32_t BlocksFor(int32_t tiles, int32_t blockSize)
{
    return blockSize != 0 ? (tiles + blockSize - 1) / blockSize : 0;
}
} // namespace

PRAVIK_DEFINE_CLASS(px2dTileBits, {.image = kGameImage, .name = "px2dTileBits"});
PRAVIK_DEFINE_CLASS(px2dTileLayerSettings, {.image = kGameImage,
                                            .name = "px2dTileLayerSettings",
                                            .flags = kSerializable,
                                            .fields = kLayerSettingsFields});
PRAVIK_DEFINE_CLASS(px2dTileNote, {.image = kGameImage,
                                   .name = "px2dTileNote",
                                   .flags = kSerializable,
                                   .fields = kTileDataNoteFields});
PRAVIK_DEFINE_CLASS(px2dTileBlock, {.image = kGameImage,
                                    .name = "px2dTileBlock",
                                    .flags = kSerializable,
                                    .fields = kBlockFields});
PRAVIK_DEFINE_CLASS(px2dTileBlockTable, {.image = kGameImage,
                                         .name = "px2dTileBlockTable",
                                         .flags = kSerializable,
                                         .fields = kTableFields});
PRAVIK_DEFINE_CLASS(px2dTileLayer, {.image = kGameImage,
                                    .name = "px2dTileLayer",
                                    .flags = kSerializable,
                                    .fields = kLayerFields});
PRAVIK_DEFINE_CLASS(px2dTileTintPatch, {.image = kGameImage,
                                        .name = "px2dTileTintPatch",
                                        .flags = kSerializable,
                                        .fields = kPatchFields});
PRAVIK_DEFINE_CLASS(px2dTileTintField, {.image = kGameImage,
                                        .name = "px2dTileTintField",
                                        .flags = kSerializable,
                                        .fields = kTintFields});
// Registered without kSerializable, unlike the other record classes here.
PRAVIK_DEFINE_CLASS(px2dPlacedPrefab,
                    {.image = kGameImage, .name = "px2dPlacedPrefab", .fields = kPlacedFields});
PRAVIK_DEFINE_CLASS(px2dTileCountHolder, {.image = kGameImage,
                                          .name = "px2dTileCountHolder",
                                          .flags = kSerializable,
                                          .fields = kCountFields});

// ---- Tile bits

void px2dTileBits::SetTileBit(int32_t& raw, int32_t bit, bool on)
{
    // An empty tile is -1, which has every bit set. Clearing mirrorX in it would leave 0xFEFFFFFF,
    // which reads as a tile with sprite id 0xFFFFFF, so empty tiles are left alone.
    if (raw == kEmpty)
        return;
    raw = on ? (raw | bit) : (raw & ~bit);
}

void px2dTileBits::ToggleTileBit(int32_t& raw, int32_t bit)
{
    // The same guard as in SetTileBit: flipping one bit of -1 would turn an empty tile into a
    // drawn one.
    if (raw != kEmpty)
        raw ^= bit;
}

// ---- Records

void px2dTileLayerSettings::Ctor()
{
    label = String::Empty();
    tinted = true;
    solid = true;
    depthStep = 0.1f;
    sortingLayerLabel = String::Empty();
}

void px2dTileBlock::Ctor()
{
    // Zero length is the unallocated state that IsEmptyBlock tests for; StoreRaw replaces it with
    // full-size storage.
    cells = pravik::Array<int32_t>::New(0);
    edgeShapes = pravik::New<List<TavroEngine::EdgeCollider2D*>>();
}

bool px2dTileBlock::HasBuiltObjects()
{
    // A nonempty edgeShapes list counts as built whatever its entries are, so that
    // DestroyColliderObjects gets the chance to clear it.
    return TavroEngine::Object::op_Implicit(blockObject) || TavroEngine::Object::op_Implicit(renderMesh) ||
           TavroEngine::Object::op_Implicit(solidCollider) || TavroEngine::Object::op_Implicit(solidMesh) ||
           (edgeShapes != nullptr && edgeShapes->get_Count() != 0);
}

// Removes the block's mesh, object and colliders and clears the references to them. The tile cells
// and the dirty flag are untouched, so the block can be built again from its data.
void px2dTileBlock::DestroyBuiltObjects(px2dTileMap* map)
{
    map->DestroyBlockMesh(renderMesh);
    px2dObjectHelper::DestroyNow(blockObject);
    renderMesh = nullptr;
    blockObject = nullptr;
    DestroyColliderObjects(map);
}

void px2dTileBlock::DestroyColliderObjects(px2dTileMap* map)
{
    map->DestroyBlockMesh(solidMesh);
    if (TavroEngine::Object::op_Implicit(solidCollider))
    {
        TavroEngine::Mesh* current = solidCollider->get_sharedMesh();
        // The collider can hold a mesh other than solidMesh, which would be left behind once the
        // collider is gone. The comparison keeps solidMesh, destroyed just above, from being
        // destroyed twice.
        if (TavroEngine::Object::op_Implicit(current) && current != solidMesh)
            map->DestroyBlockMesh(current);
    }
    px2dObjectHelper::DestroyNow(solidCollider);
    solidCollider = nullptr;
    solidMesh = nullptr;
    if (edgeShapes == nullptr)
        return;
    for (int32_t i = 0; i < edgeShapes->get_Count(); ++i)
        px2dObjectHelper::DestroyNow(edgeShapes->get_Item(i));
    // Emptying the list makes a second call harmless and lets HasBuiltObjects report false.
    edgeShapes->Clear();
}

// ---- Layers

void px2dTileLayer::Ctor(int32_t key, int32_t wide, int32_t high, int32_t blockW, int32_t blockH)
{
    // Init writes into blockTable, so the table has to exist first.
    blockTable = pravik::New<px2dTileBlockTable>();
    Init(key, wide, high, blockW, blockH);
}

// Sets the layer's dimensions and gives it a fresh, unallocated block for each table entry.
// Earlier tiles are dropped, as are the old blocks' references to built objects, without
// destroying those objects; DestroyLayerObjects has to run first if there are some.
void px2dTileLayer::Init(int32_t key, int32_t wide, int32_t high, int32_t blockW, int32_t blockH)
{
    layerKey = key;
    tilesWide = wide;
    tilesHigh = high;
    blockWidth = blockW;
    blockHeight = blockH;
    blockColumns = BlocksFor(wide, blockW);
    blockRows = BlocksFor(high, blockH);
    auto* blocks = pravik::Array<px2dTileBlock*>::New(uint32_t(blockColumns * blockRows));
    for (px2dTileBlock*& block : *blocks)
        block = pravik::New<px2dTileBlock>();
    blockTable->blocks = blocks;
}

// Row-major lookup without a range check of its own; column must be below blockColumns, or the
// index lands in a later row.
px2dTileBlock* px2dTileLayer::GetBlock(int32_t column, int32_t row)
{
    return (*blockTable->blocks)[row * blockColumns + column];
}

px2dTileBlock* px2dTileLayer::Locate(int32_t x, int32_t y, int32_t& index)
{
    // With 32 x 32 blocks, tile (37, 5) lies in block (1, 0) at index 5 + 32 * 5 = 165.
    // Coordinates must not be negative and must lie inside the layer.
    index = (x % blockWidth) + blockWidth * (y % blockHeight);
    return GetBlock(x / blockWidth, y / blockHeight);
}

// The result tells whether the block has storage, not whether a tile is there: an allocated block
// returns true even when the value is kEmpty. Without storage, value is still set to kEmpty, so
// callers may ignore the result.
bool px2dTileLayer::TryReadRaw(int32_t x, int32_t y, int32_t& value)
{
    int32_t index = 0;
    px2dTileBlock* block = Locate(x, y, index);
    if (block == nullptr || block->IsEmptyBlock())
    {
        value = px2dTileBits::kEmpty;
        return false;
    }
    value = (*block->cells)[index];
    return true;
}

void px2dTileLayer::StoreRaw(int32_t x, int32_t y, int32_t value)
{
    int32_t index = 0;
    // Reads accept a null block, but a write needs an existing one to hold the cells.
    px2dTileBlock* block = pravik::NotNull(Locate(x, y, index));
    if (block->IsEmptyBlock())
    {
        block->cells = pravik::Array<int32_t>::New(uint32_t(blockWidth * blockHeight));
        // 0 is a valid sprite id, so new cells must be filled with kEmpty; otherwise the first
        // write would make sprite 0 appear across the rest of the block.
        std::fill(block->cells->begin(), block->cells->end(), px2dTileBits::kEmpty);
    }
    (*block->cells)[index] = value;
    block->dirty = true;
}

int32_t px2dTileLayer::ReadTile(int32_t x, int32_t y)
{
    int32_t value = 0;
    TryReadRaw(x, y, value);
    return px2dTileBits::TileIdOf(value);
}

int32_t px2dTileLayer::ReadTileBits(int32_t x, int32_t y)
{
    int32_t value = 0;
    TryReadRaw(x, y, value);
    // Masking -1 would report all eight flag bits as set, so an empty tile is answered with 0.
    return value == px2dTileBits::kEmpty ? 0 : value & px2dTileBits::kFlagMask;
}

int32_t px2dTileLayer::ReadRawTile(int32_t x, int32_t y)
{
    int32_t value = 0;
    TryReadRaw(x, y, value);
    return value;
}

// Replaces the sprite and keeps the tile's flags: writing 9 over 0x01000005 stores 0x01000009.
// Writing kEmpty stores -1 whatever the flags were, since -1 combined with other bits stays -1;
// EraseTile relies on this.
void px2dTileLayer::WriteTile(int32_t x, int32_t y, int32_t spriteId)
{
    int32_t present = 0;
    TryReadRaw(x, y, present);
    int32_t flags = present == px2dTileBits::kEmpty ? 0 : present & px2dTileBits::kFlagMask;
    StoreRaw(x, y, spriteId | flags);
}

void px2dTileLayer::WriteTileBits(int32_t x, int32_t y, int32_t bits)
{
    int32_t present = 0;
    // Flags exist only on a tile, so an empty cell is skipped and no block is allocated for it.
    // The new bits replace all old flags, and since they are not masked they must stay out of the
    // id bits.
    if (!TryReadRaw(x, y, present) || present == px2dTileBits::kEmpty)
        return;
    StoreRaw(x, y, bits | (present & px2dTileBits::kIdMask));
}

void px2dTileLayer::ResetBlockTable()
{
    // Keeps the table's size but, unlike Init, creates no blocks for its entries. The length stays
    // above zero for a layer with blocks, so IsEmptyLayer does not report such a layer as empty.
    blockTable->blocks = pravik::Array<px2dTileBlock*>::New(uint32_t(blockColumns * blockRows));
}

// Gives back the cells once the last tile in them is erased; a single remaining tile keeps the
// whole block allocated. The dirty flag is kept, so an emptied block is still seen as changed.
void px2dTileLayer::ReleaseIfEmpty(px2dTileBlock* block)
{
    if (block->IsEmptyBlock())
        return;
    for (int32_t value : *block->cells)
        if (value != px2dTileBits::kEmpty)
            return;
    block->cells = pravik::Array<int32_t>::New(0);
}

void px2dTileLayer::CompactAllBlocks()
{
    for (px2dTileBlock* block : *blockTable->blocks)
        if (block != nullptr)
            ReleaseIfEmpty(block);
}

void px2dTileLayer::CompactDirtyBlocks()
{
    for (px2dTileBlock* block : *blockTable->blocks)
        if (block != nullptr && block->dirty)
            ReleaseIfEmpty(block);
}

void px2dTileLayer::ClearDirtyBlocks()
{
    for (px2dTileBlock* block : *blockTable->blocks)
        if (block != nullptr)
            block->dirty = false;
}

int32_t px2dTileLayer::ActiveBlockCount()
{
    int32_t count = 0;
    for (px2dTileBlock* block : *blockTable->blocks)
        if (block != nullptr && !block->IsEmptyBlock())
            ++count;
    return count;
}

void px2dTileLayer::DestroyLayerObjects(px2dTileMap* map)
{
    for (px2dTileBlock* block : *blockTable->blocks)
    {
        if (block == nullptr || !block->HasBuiltObjects())
            continue;
        // Colliders go while the block object still exists. DestroyBuiltObjects calls
        // DestroyColliderObjects again, which then finds cleared references and no edge shapes.
        block->DestroyColliderObjects(map);
        block->DestroyBuiltObjects(map);
    }
}

// ---- Tint field

void px2dTileTintField::Ctor()
{
    baseTint = Color(1, 1, 1, 1);
    patches = pravik::Array<px2dTileTintPatch*>::New(0);
}

void px2dTileTintField::Ctor(int32_t width, int32_t height, int32_t patchW, int32_t patchH)
{
    Ctor();
    Init(width, height, patchW, patchH);
}

// Recomputes the patch grid and drops stored corners; baseTint is kept, so reads return it until
// the next write.
void px2dTileTintField::Init(int32_t width, int32_t height, int32_t patchW, int32_t patchH)
{
    patchWidth = patchW;
    patchHeight = patchH;
    patchColumns = BlocksFor(width, patchW);
    patchRows = BlocksFor(height, patchH);
    patches = pravik::Array<px2dTileTintPatch*>::New(0);
}

// Creates the patch records only; the corner arrays come later, one patch at a time, in
// GetPatchForWrite.
void px2dTileTintField::CreatePatches()
{
    patches = pravik::Array<px2dTileTintPatch*>::New(uint32_t(patchColumns * patchRows));
    for (px2dTileTintPatch*& patch : *patches)
        patch = pravik::New<px2dTileTintPatch>();
}

px2dTileTintPatch* px2dTileTintField::FindPatch(int32_t column, int32_t row)
{
    if (IsEmptyTint())
        return nullptr;
    return (*patches)[row * patchColumns + column];
}

px2dTileTintPatch* px2dTileTintField::GetPatchForWrite(int32_t column, int32_t row)
{
    px2dTileTintPatch* patch = FindPatch(column, row);
    if (patch == nullptr)
        return nullptr;
    if (patch->IsEmptyPatch())
    {
        // One more corner than tiles each way: a 32 x 32 patch holds 33 * 33 = 1089 colours. They
        // start as the base tint, so corners not yet written keep their look.
        patch->cornerColors = pravik::Array<Color32>::New(uint32_t((patchWidth + 1) * (patchHeight + 1)));
        std::fill(patch->cornerColors->begin(), patch->cornerColors->end(), Color32::op_Implicit(baseTint));
    }
    return patch;
}

px2dTileTintPatch* px2dTileTintField::LocatePatch(int32_t x, int32_t y, int32_t& index)
{
    // The outermost corners lie one past the last tile. On a map 64 wide with patches of 32, x =
    // 64 gives 64 / 32 = 2, clamped to column 1, where it has local x 32, the last corner of that
    // patch.
    int32_t column = std::clamp(x / patchWidth, 0, patchColumns - 1);
    int32_t row = std::clamp(y / patchHeight, 0, patchRows - 1);
    index = (x - column * patchWidth) + (y - row * patchHeight) * (patchWidth + 1);
    return FindPatch(column, row);
}

Color px2dTileTintField::ReadTint(int32_t x, int32_t y)
{
    int32_t index = 0;
    // The empty test comes before LocatePatch, whose division and clamping need a grid with at
    // least one patch.
    px2dTileTintPatch* patch = IsEmptyTint() ? nullptr : LocatePatch(x, y, index);
    if (patch == nullptr || patch->IsEmptyPatch())
        return baseTint;
    return Color32::op_Implicit((*patch->cornerColors)[index]);
}

// Takes the patch explicitly because a border corner has a different index in each patch that
// holds it. The corner must lie within that patch, its far edges included.
void px2dTileTintField::StoreCorner(int32_t column, int32_t row, int32_t x, int32_t y, Color32 colour)
{
    px2dTileTintPatch* patch = pravik::NotNull(GetPatchForWrite(column, row));
    (*patch->cornerColors)[(x - column * patchWidth) + (y - row * patchHeight) * (patchWidth + 1)] = colour;
    patch->dirty = true;
}

void px2dTileTintField::WriteTint(int32_t x, int32_t y, Color color)
{
    if (IsEmptyTint())
        CreatePatches();
    // A corner on a patch border belongs first to the patch on its left and
    // below, and is copied into the neighbours that share it.
    int32_t column = std::max(x - 1, 0) / patchWidth;
    // With 32 x 32 patches on a 64 x 64 map, corner (32, 32) goes to patch (0, 0) at index 32 + 32
    // * 33 = 1088, then to (1, 0) at 1056, (0, 1) at 32 and (1, 1) at 0.
    int32_t row = std::max(y - 1, 0) / patchHeight;
    Color32 colour = Color32::op_Implicit(color);
    StoreCorner(column, row, x, y, colour);
    // Corner 0 is also a multiple of the patch width but has no patch to its left; without the x
    // != 0 test it would be copied into column 1 at local x -patchWidth. The last test stops at
    // the map's right edge.
    bool right = x != 0 && x % patchWidth == 0 && column + 1 < patchColumns;
    bool above = y != 0 && y % patchHeight == 0 && row + 1 < patchRows;
    if (right)
        StoreCorner(column + 1, row, x, y, colour);
    if (above)
        StoreCorner(column, row + 1, x, y, colour);
    // Where four patches meet, the diagonal neighbour holds the corner too and needs its own copy.
    if (right && above)
        StoreCorner(column + 1, row + 1, x, y, colour);
}

void px2dTileTintField::FillTint(Color color)
{
    baseTint = color;
    Color32 colour = Color32::op_Implicit(color);
    if (patches != nullptr)
        for (px2dTileTintPatch* patch : *patches)
            if (patch != nullptr && !patch->IsEmptyPatch())
                std::fill(patch->cornerColors->begin(), patch->cornerColors->end(), colour);
    // Each allocated patch now equals the new base, so this releases their corner arrays.
    CompactPatches();
}

void px2dTileTintField::CompactPatches()
{
    if (patches == nullptr)
        return;
    // The comparison is made in 8-bit colour because corners are stored that way. A released patch
    // follows baseTint from then on, including later changes to it.
    Color32 base = Color32::op_Implicit(baseTint);
    for (px2dTileTintPatch* patch : *patches)
    {
        if (patch == nullptr || patch->IsEmptyPatch())
            continue;
        bool allBase = true;
        for (Color32 colour : *patch->cornerColors)
            allBase = allBase && SameColour(colour, base);
        if (allBase)
            patch->cornerColors = pravik::Array<Color32>::New(0);
    }
}

void px2dTileTintField::ClearPatchDirty()
{
    if (patches != nullptr)
        for (px2dTileTintPatch* patch : *patches)
            if (patch != nullptr)
                patch->dirty = false;
}

int32_t px2dTileTintField::ActivePatchCount()
{
    int32_t count = 0;
    if (patches != nullptr)
        for (px2dTileTintPatch* patch : *patches)
            if (patch != nullptr && !patch->IsEmptyPatch())
                ++count;
    return count;
}

} // namespace game
