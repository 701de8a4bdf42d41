/*
 * Turns the stored tiles of a map into scene objects: a root, an object per layer, and block
 * objects with meshes, colliders and prefab instances under them. BuildWithFlags runs the steps in
 * a fixed order, first layers and objects, then meshes, then colliders and prefabs, because the
 * later steps hang their results on the block objects. Dirty flags on blocks and tint patches
 * limit the work unless the build is full, and they are cleared at the very end. A full build
 * first parks the placed prefab instances under a holder, so that clearing the blocks does not
 * destroy them. PrepareForRuntime decides at load whether a build is needed at all.
 */
#include "game/toolkit2d/tilemap/px2dTileMapBuild.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/core/px2dObjectHelper.h"
#include "game/toolkit2d/tilemap/px2dTileSolids.h"
#include "managed/engine/core/Application.h"
#include "managed/engine/core/Debug.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/math/Mathf.h"
#include "managed/engine/math/Quaternion.h"
#include "managed/engine/rendering/Material.h"
#include "managed/engine/rendering/MeshFilter.h"
#include "managed/engine/rendering/Renderer.h"

namespace game
{

namespace
{
using System::String;
using System::Collections::Generic::List;
using TavroEngine::Color;
using TavroEngine::Color32;
using TavroEngine::GameObject;
using TavroEngine::Material;
using TavroEngine::Object;
using TavroEngine::Quaternion;
using TavroEngine::Transform;
using TavroEngine::Vector2;
using TavroEngine::Vector3;
using Kit = px2dTileMapBuildKit;

pravik::FieldInfo kKitFields[] = {
    PRAVIK_STATIC_FIELD(px2dTileMapBuildKit, scratchColumns, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(px2dTileMapBuildKit, scratchRows, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(px2dTileMapBuildKit, scratchLayers, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(px2dTileMapBuildKit, scratchInstances, pravik::kFieldPrivate),
};
pravik::MethodInfo kKitMethods[] = {
    PRAVIK_METHOD(px2dTileMapBuildKit, SyncLayers, kStaticMethod),
    PRAVIK_METHOD(px2dTileMapBuildKit, CellLocalPosition, kStaticMethod),
    PRAVIK_METHOD(px2dTileMapBuildKit, TransformCellPoint, kStaticMethod),
    PRAVIK_METHOD(px2dTileMapBuildKit, PlacePrefabs, kStaticMethod),
    PRAVIK_METHOD(px2dTileMapBuildKit, FindPlacedPrefab, kStaticMethod),
    PRAVIK_METHOD(px2dTileMapBuildKit, ParkPlacedPrefabs, kStaticMethod),
};
pravik::MethodInfo kWriterMethods[] = {
    PRAVIK_METHOD(px2dTileMeshWriter, WriteAllBlockMeshes, kStaticMethod),
    PRAVIK_METHOD(px2dTileMeshWriter, WriteBlockMesh, kStaticMethod),
};

// False for null and also for an object that was destroyed while a field still points to it, which
// a plain null test would miss.
bool Alive(Object* object)
{
    return Object::op_Implicit(object);
}

// A null slot (a block table reset and not yet filled) holds nothing.
px2dTileBlock* BlockAt(px2dTileLayer* layer, int32_t column, int32_t row)
{
    // Blocks are stored row by row: with 4 block columns, column 3 of row 2 is entry 2 * 4 + 3 =
    // 11. The caller keeps both numbers in range.
    return layer->blockTable->blocks->Data()[row * layer->blockColumns + column];
}

bool HoldsTiles(px2dTileLayer* layer, px2dTileBlock* block)
{
    return !layer->IsEmptyLayer() && block != nullptr && !block->IsEmptyBlock();
}

int32_t RecordCount(px2dSpriteCollectionData* collection)
{
    return collection != nullptr && collection->spriteRecords != nullptr
               ? int32_t(collection->spriteRecords->Length())
               : 0;
}

// The mesh writer and the prefab placer both ask this, so in play a tile is either drawn or
// replaced by an instance, by the same test.
bool HasPrefab(px2dTileMapSetup* setup, int32_t id)
{
    pravik::Array<GameObject*>* prefabs = setup->prefabBySprite;
    return prefabs != nullptr && id >= 0 && uint32_t(id) < prefabs->Length() && Alive(prefabs->Data()[id]);
}

String* Text(const std::string& text)
{
    return String::New(text);
}

template <typename T> pravik::Array<T>* ToArray(const std::vector<T>& items)
{
    auto* array = pravik::Array<T>::New(uint32_t(items.size()));
    std::copy(items.begin(), items.end(), array->Data());
    return array;
}

// The stored tile at (x, y) of a block's cells.
int32_t CellOf(px2dTileMap* map, px2dTileBlock* block, int32_t x, int32_t y)
{
    // This is the raw value with the mirror and turn bits still in it; x and y count from the
    // block's own corner.
    return block->cells->Data()[y * map->blockWidth + x];
}
} // namespace

PRAVIK_DEFINE_CLASS(px2dTileMapBuildKit, {.image = kGameImage,
                                          .name = "px2dTileMapBuildKit",
                                          .flags = kStaticClass,
                                          .fields = kKitFields,
                                          .methods = kKitMethods});
PRAVIK_DEFINE_CLASS(px2dTileMeshWriter, {.image = kGameImage,
                                         .name = "px2dTileMeshWriter",
                                         .flags = kStaticClass,
                                         .methods = kWriterMethods});

// PlacePrefabs makes these four lists anew on each run and PlacePrefabsInBlock fills them side by
// side, one entry in each per placed instance. Being static they are shared by all maps, so one
// placement must finish before another starts.
List<int32_t>* px2dTileMapBuildKit::scratchColumns = nullptr;
List<int32_t>* px2dTileMapBuildKit::scratchRows = nullptr;
List<int32_t>* px2dTileMapBuildKit::scratchLayers = nullptr;
List<GameObject*>* px2dTileMapBuildKit::scratchInstances = nullptr;

// ---- Layers and order

bool px2dTileMapBuildKit::SyncLayers(px2dTileMap* map)
{
    // Matches the map's layers to the setup by layerKey and not by position, so reordering the
    // settings keeps the tiles with their layer. A layer whose key has left the setup drops out of
    // the stack.
    px2dTileMapSetup* setup = map->setup;
    int32_t count = setup->LayerCount();
    auto* layers = pravik::Array<px2dTileLayer*>::New(uint32_t(count));
    auto newLayer = [&](int32_t i)
    {
        return pravik::New<px2dTileLayer>(setup->layerSettings->get_Item(i)->layerKey, map->tilesWide,
                                          map->tilesHigh, map->blockWidth, map->blockHeight);
    };
    auto nonEmpty = [](pravik::Array<px2dTileLayer*>* stack)
    {
        int32_t n = 0;
        for (px2dTileLayer* layer : *stack)
            n += layer != nullptr && !layer->IsEmptyLayer() ? 1 : 0;
        return n;
    };
    bool changed = false;
    if (map->layerStack == nullptr)
    {
        for (int32_t i = 0; i < count; ++i)
            layers->Data()[i] = newLayer(i);
        changed = true;
    }
    else
    {
        for (int32_t i = 0; i < count; ++i)
        {
            int32_t key = setup->layerSettings->get_Item(i)->layerKey;
            px2dTileLayer* kept = nullptr;
            // The first layer with the key wins. Keys must be unique, since two settings with the
            // same key would end up sharing one layer object.
            for (px2dTileLayer* old : *map->layerStack)
                if (old != nullptr && old->layerKey == key)
                {
                    kept = old;
                    break;
                }
            layers->Data()[i] = kept != nullptr ? kept : newLayer(i);
        }
        // Compares how many layers hold tiles before and after. If two filled layers go down to
        // one, 1 != 2 reports a change; a mere reordering does not.
        changed = nonEmpty(layers) != nonEmpty(map->layerStack);
    }
    map->layerStack = layers;
    // Later code in the build uses the tint field without a null test, so it has to exist once
    // this returns.
    if (map->tintField == nullptr)
        map->tintField =
            pravik::New<px2dTileTintField>(map->tilesWide, map->tilesHigh, map->blockWidth, map->blockHeight);
    return changed;
}

// Gives start, end and step for loops that run until the counter equals the end. A width of 32
// going down gives 31, -1, -1; going up it gives 0, 32, 1. It serves both the blocks of a layer
// and the tiles of a block.
void px2dTileMapBuildKit::DrawOrderLoops(px2dTileDrawOrder order, int32_t width, int32_t height, int32_t& x0,
                                         int32_t& x1, int32_t& dx, int32_t& y0, int32_t& y1, int32_t& dy)
{
    bool xDown = false;
    bool yDown = false;
    switch (order)
    {
    case px2dTileDrawOrder::xUpYUp:
        break;
    case px2dTileDrawOrder::xUpYDown:
        yDown = true;
        break;
    case px2dTileDrawOrder::xDownYUp:
        xDown = true;
        break;
    case px2dTileDrawOrder::xDownYDown:
        xDown = yDown = true;
        break;
    default:
        // An unknown order is logged and then treated like xUpYUp, so the loops still get valid
        // bounds.
        TavroEngine::Debug::LogError(String::New(kBadOrderText));
        break;
    }
    x0 = xDown ? width - 1 : 0;
    x1 = xDown ? -1 : width;
    dx = xDown ? -1 : 1;
    y0 = yDown ? height - 1 : 0;
    y1 = yDown ? -1 : height;
    dy = yDown ? -1 : 1;
}

// Leaves out the cell origin and the stagger. It places whole blocks, and the shift of odd rows is
// added tile by tile inside them.
Vector3 px2dTileMapBuildKit::CellLocalPosition(px2dTileMap* map, int32_t x, int32_t y)
{
    Vector3 size = map->setup->cellSize;
    return Vector3(float(x) * size.x, float(y) * size.y, 0);
}

Vector3 px2dTileMapBuildKit::TransformCellPoint(px2dTileMap* map, bool mirrorX, bool mirrorY,
                                                bool quarterTurn, Vector3 point)
{
    Vector2 turned = TransformCellPoint2D(map, mirrorX, mirrorY, quarterTurn, Vector2(point.x, point.y));
    return Vector3(turned.x, turned.y, point.z);
}

Vector2 px2dTileMapBuildKit::TransformCellPoint2D(px2dTileMap* map, bool mirrorX, bool mirrorY,
                                                  bool quarterTurn, Vector2 point)
{
    // Turns and mirrors about the middle of the cell, and the turn must come first. In a 1 by 1
    // cell with origin 0, the point (1, 0.5) turns clockwise to (0.5, 0), and mirrorY then moves
    // it to (0.5, 1); mirroring first would leave it at (0.5, 0).
    Vector3 size = map->setup->cellSize;
    Vector3 origin = map->setup->cellOrigin;
    float cx = origin.x + size.x * 0.5f;
    float cy = origin.y + size.y * 0.5f;
    float dx = point.x - cx;
    float dy = point.y - cy;
    if (quarterTurn)
    {
        float x = dx;
        dx = dy;
        dy = -x;
    }
    if (mirrorX)
        dx = -dx;
    if (mirrorY)
        dy = -dy;
    return Vector2(cx + dx, cy + dy);
}

// ---- Object tree

void px2dTileMapBuildKit::BuildRenderRoot(px2dTileMap* map, bool authoring, ActiveStates* activeStates)
{
    px2dTileMapSetup* setup = map->setup;
    // The root is kept between builds and made again only when it is gone. Its position is copied
    // from the map on each build.
    if (!Alive(map->renderRoot))
        map->renderRoot = px2dObjectHelper::CreateGameObject(
            String::Concat(map->get_gameObject()->get_name(), String::New(kRootSuffix)));
    Transform* root = map->renderRoot->get_transform();
    root->set_position(map->get_transform()->get_position());

    pravik::Array<px2dTileLayerSettings*>* settings = setup->LayerSettingsArray();
    // With depth steps 0, 0.5 and 0.25, fixedLayerDepth puts the layers at z 0, -0.5 and -0.25,
    // while the running sum gives 0, -0.5 and -0.75. In the running case the first layer's own
    // step is ignored.
    float runningDepth = 0;
    for (uint32_t i = 0; i < map->layerStack->Length(); ++i)
    {
        px2dTileLayer* layer = map->layerStack->Data()[i];
        px2dTileLayerSettings* s = settings->Data()[i];
        if (i > 0)
            runningDepth -= s->depthStep;
        float z = setup->fixedLayerDepth ? -s->depthStep : runningDepth;

        if (layer->IsEmptyLayer())
        {
            if (Alive(layer->layerObject))
            {
                // A layer that lost its last tile gives up its object here, and the Alive test
                // below then skips the rest of the loop for it.
                px2dObjectHelper::DestroyNow(layer->layerObject);
                layer->layerObject = nullptr;
            }
        }
        else if (!Alive(layer->layerObject))
        {
            layer->layerObject = px2dObjectHelper::CreateGameObject(String::Empty());
            px2dObjectHelper::SetParent(layer->layerObject->get_transform(), root);
        }
        if (!Alive(layer->layerObject))
            continue;
        GameObject* layerObject = layer->layerObject;
        bool wasActive = false;
        // BuildWithFlags recorded these states before anything was changed. A layer object made
        // just now has no entry and keeps the state it was created with.
        if (!authoring && activeStates->TryGetValue(layer, &wasActive))
            px2dObjectHelper::SetActiveIfChanged(layerObject, wasActive);
        layerObject->set_name(s->label);
        Transform* layerTransform = layerObject->get_transform();
        // Name, transform and object layer are written again on each build, so changes made to
        // them by hand do not last.
        layerTransform->set_localPosition(Vector3(0, 0, z));
        layerTransform->set_localRotation(Quaternion::get_identity());
        layerTransform->set_localScale(Vector3(1, 1, 1));
        layerObject->set_layer(s->objectLayer);

        // Blocks of a layer are told apart in depth only by their place in
        // the draw order.
        int32_t x0, x1, dx, y0, y1, dy;
        DrawOrderLoops(setup->drawOrder, layer->blockColumns, layer->blockRows, x0, x1, dx, y0, y1, dy);
        // The step sits in the loop header, so a skipped slot uses up its place too. The sixth
        // slot in draw order lies at -0.000005.
        float offset = 0;
        for (int32_t r = y0; r != y1; r += dy)
            for (int32_t c = x0; c != x1; c += dx, offset -= 0.000001f)
            {
                px2dTileBlock* block = BlockAt(layer, c, r);
                if (block == nullptr)
                    continue;
                // While authoring, empty blocks get objects as well. In play a block without tiles
                // loses whatever was built for it.
                if (authoring || HoldsTiles(layer, block))
                {
                    if (!Alive(block->blockObject))
                    {
                        block->blockObject = px2dObjectHelper::CreateGameObject(
                            Text(kBlockPrefix + std::to_string(r) + kSeparator + std::to_string(c)));
                        px2dObjectHelper::SetParent(block->blockObject->get_transform(), layerTransform);
                        auto* filter = block->blockObject->AddComponent<TavroEngine::MeshFilter>();
                        block->blockObject->AddComponent<TavroEngine::MeshRenderer>();
                        // The mesh is still empty at this point; WriteBlockMesh fills this same
                        // object later in the build.
                        block->renderMesh = px2dObjectHelper::CreateDynamicMesh();
                        if (filter != nullptr)
                            filter->set_mesh(block->renderMesh);
                    }
                }
                else if (block->HasBuiltObjects())
                {
                    block->DestroyBuiltObjects(map);
                }
                if (!Alive(block->blockObject))
                    continue;
                Transform* blockTransform = block->blockObject->get_transform();
                // With 1 by 1 cells and blocks of 32, block column 1 starts at x = 32. Tiles and
                // prefabs are then placed relative to this corner.
                Vector3 at = CellLocalPosition(map, c * layer->blockWidth, r * layer->blockHeight);
                at.z += offset;
                blockTransform->set_localPosition(at);
                blockTransform->set_localRotation(Quaternion::get_identity());
                blockTransform->set_localScale(Vector3(1, 1, 1));
                block->blockObject->set_layer(s->objectLayer);
                // Colliders are built only outside authoring, so those left from a play build are
                // removed here.
                if (authoring)
                    block->DestroyColliderObjects(map);
            }
    }
}

// ---- Prefabs

void px2dTileMapBuildKit::PlacePrefabs(px2dTileMap* map, bool force)
{
    scratchColumns = pravik::New<List<int32_t>>();
    scratchRows = pravik::New<List<int32_t>>();
    scratchLayers = pravik::New<List<int32_t>>();
    scratchInstances = pravik::New<List<GameObject*>>();
    pravik::Array<GameObject*>* prefabs = map->setup->prefabBySprite;
    // Indexed by sprite id and as long as the prefab table. HasPrefab checks the id against that
    // length before a count is raised.
    auto* counts = pravik::Array<int32_t>::New(prefabs != nullptr ? prefabs->Length() : 0);
    pravik::Array<px2dTileLayerSettings*>* settings = map->setup->LayerSettingsArray();
    for (uint32_t i = 0; i < map->layerStack->Length(); ++i)
    {
        px2dTileLayer* layer = map->layerStack->Data()[i];
        if (layer->IsEmptyLayer() || settings->Data()[i]->dataOnly)
            continue;
        for (int32_t r = 0; r < layer->blockRows; ++r)
            for (int32_t c = 0; c < layer->blockColumns; ++c)
            {
                px2dTileBlock* block = BlockAt(layer, c, r);
                if (HoldsTiles(layer, block) && (block->dirty || force))
                    PlacePrefabsInBlock(map, block, c * layer->blockWidth, r * layer->blockHeight, int32_t(i),
                                        counts);
            }
    }
    map->ReplacePlacedPrefabs(scratchColumns, scratchRows, scratchLayers, scratchInstances);
}

void px2dTileMapBuildKit::PlacePrefabsInBlock(px2dTileMap* map, px2dTileBlock* block, int32_t baseColumn,
                                              int32_t baseRow, int32_t layerIndex,
                                              pravik::Array<int32_t>* counts)
{
    px2dTileMapSetup* setup = map->setup;
    pravik::Array<GameObject*>* prefabs = setup->prefabBySprite;
    // Instances are parented to the block object, so BuildRenderRoot must have run first.
    if (!Alive(block->blockObject))
        return;
    float offX = 0;
    float offY = 0;
    setup->CellOffset(offX, offY);
    Vector3 size = setup->cellSize;
    for (int32_t y = 0; y < map->blockHeight; ++y)
        for (int32_t x = 0; x < map->blockWidth; ++x)
        {
            int32_t value = CellOf(map, block, x, y);
            if (value == px2dTileBits::kEmpty)
                continue;
            // The mask drops the mirror and turn bits to leave the sprite id. Those bits are not
            // applied to the instance.
            int32_t id = value & px2dTileBits::kIdMask;
            if (!HasPrefab(setup, id))
                continue;
            GameObject* prefab = prefabs->Data()[id];
            // Counts the tiles met, not the instances made: if the first two tiles of an id reuse
            // their instances, a new one for the third gets number 3 in its name.
            counts->Data()[id] += 1;
            int32_t row = baseRow + y;
            GameObject* instance = FindPlacedPrefab(map, baseColumn + x, row, layerIndex);
            bool made = false;
            // Only a cell without a recorded instance gets a new one. A recorded instance that was
            // destroyed is still not a null pointer, so nothing is made for it and the Alive test
            // passes over the tile.
            if (instance == nullptr)
            {
                instance = pravik::As<GameObject>(
                    TavroEngine::Object::Instantiate(prefab, Vector3(0, 0, 0), Quaternion::get_identity()));
                made = true;
            }
            if (!Alive(instance))
                continue;
            // The shift depends on the row in the whole map, not in the block. With blocks 5 high,
            // y = 0 of the second block is row 5, an odd row, and moves right by half a cell when
            // staggered.
            Vector3 local(size.x * (float(x) + offX * float(row & 1)), size.y * float(y), 0);
            px2dTileNote* note = map->TileNoteForId(id);
            if (note != nullptr && note->keepPrefabOffset)
                local = local + prefab->get_transform()->get_position();
            if (made)
                instance->set_name(String::Concat(prefab->get_name(),
                                                  Text(kSeparator + std::to_string(counts->Data()[id]))));
            // The parent has to be set before the position, because the local position is measured
            // from the block.
            px2dObjectHelper::SetParent(instance->get_transform(), block->blockObject->get_transform());
            instance->get_transform()->set_localPosition(local);
            scratchColumns->Add(baseColumn + x);
            scratchRows->Add(row);
            scratchLayers->Add(layerIndex);
            scratchInstances->Add(instance);
        }
}

GameObject* px2dTileMapBuildKit::FindPlacedPrefab(px2dTileMap* map, int32_t column, int32_t row,
                                                  int32_t layerIndex)
{
    // Searches the records in order and returns the first match on column, row and layer, so the
    // cost of placing grows with the number of records. The instance returned may already be
    // destroyed.
    for (int32_t i = 0; i < map->placedPrefabs->get_Count(); ++i)
    {
        px2dPlacedPrefab* placed = map->placedPrefabs->get_Item(i);
        if (placed->column == column && placed->row == row && placed->layerIndex == layerIndex)
            return placed->instance;
    }
    return nullptr;
}

// Moves the placed instances out from under the blocks, so that RemoveBlockChildren can destroy
// what is left there. PlacePrefabs later puts the instances it reuses back under their blocks.
void px2dTileMapBuildKit::ParkPlacedPrefabs(px2dTileMap* map)
{
    if (!Alive(map->renderRoot) || map->layerStack == nullptr)
        return;
    if (!Alive(map->prefabHolder))
    {
        map->prefabHolder = px2dObjectHelper::CreateGameObject(String::New(kPrefabHolderName));
        Transform* holder = map->prefabHolder->get_transform();
        px2dObjectHelper::SetParent(holder, map->renderRoot->get_transform());
        holder->set_localPosition(Vector3(0, 0, 0));
        holder->set_localRotation(Quaternion::get_identity());
        holder->set_localScale(Vector3(1, 1, 1));
    }
    // A set of the live blocks' transforms makes the parent test below a single lookup per record.
    std::set<Transform*> blockTransforms;
    for (px2dTileLayer* layer : *map->layerStack)
        for (px2dTileBlock* block : *layer->blockTable->blocks)
            if (block != nullptr && Alive(block->blockObject))
                blockTransforms.insert(block->blockObject->get_transform());
    auto* columns = pravik::New<List<int32_t>>();
    auto* rows = pravik::New<List<int32_t>>();
    auto* layers = pravik::New<List<int32_t>>();
    auto* instances = pravik::New<List<GameObject*>>();
    pravik::Array<GameObject*>* prefabs = map->setup->prefabBySprite;
    for (int32_t i = 0; i < map->placedPrefabs->get_Count(); ++i)
    {
        px2dPlacedPrefab* placed = map->placedPrefabs->get_Item(i);
        bool kept = Alive(placed->instance) &&
                    blockTransforms.count(placed->instance->get_transform()->get_parent()) != 0;
        // A record whose instance is not under a block stays if its cell still holds a sprite with
        // a live prefab. This also keeps records of destroyed instances, so the build that follows
        // finds them and does not make those objects again.
        if (!kept && placed->column >= 0 && placed->row >= 0 && placed->column < map->tilesWide &&
            placed->row < map->tilesHigh)
        {
            int32_t id = map->ReadTile(placed->column, placed->row, placed->layerIndex);
            kept = id >= 0 && prefabs != nullptr && uint32_t(id) < prefabs->Length() &&
                   Alive(prefabs->Data()[id]);
        }
        if (!kept)
            continue;
        columns->Add(placed->column);
        rows->Add(placed->row);
        layers->Add(placed->layerIndex);
        instances->Add(placed->instance);
    }
    map->ReplacePlacedPrefabs(columns, rows, layers, instances);
    for (int32_t i = 0; i < instances->get_Count(); ++i)
        if (Alive(instances->get_Item(i)))
            px2dObjectHelper::SetParent(instances->get_Item(i)->get_transform(),
                                        map->prefabHolder->get_transform());
}

// ---- Render meshes

void px2dTileMeshWriter::WriteAllBlockMeshes(px2dTileMap* map, bool authoring, bool force)
{
    px2dTileMapSetup* setup = map->setup;
    pravik::Array<px2dTileLayerSettings*>* settings = setup->LayerSettingsArray();
    px2dTileTintField* tint = map->tintField;
    bool hasPatches = tint != nullptr && !tint->IsEmptyTint();
    for (int32_t i = 0; i < setup->LayerCount() && uint32_t(i) < map->layerStack->Length(); ++i)
    {
        px2dTileLayer* layer = map->layerStack->Data()[i];
        if (layer->IsEmptyLayer())
            continue;
        px2dTileLayerSettings* s = settings->Data()[i];
        bool useTint = hasPatches && s->tinted;
        for (int32_t r = 0; r < layer->blockRows; ++r)
            for (int32_t c = 0; c < layer->blockColumns; ++c)
            {
                px2dTileBlock* block = BlockAt(layer, c, r);
                if (block == nullptr)
                    continue;
                // Tints are baked into vertex colours, so a changed patch calls for a new mesh
                // even when the block's tiles are the same.
                px2dTileTintPatch* patch = hasPatches ? tint->FindPatch(c, r) : nullptr;
                if (!((patch != nullptr && patch->dirty) || force || block->dirty))
                    continue;
                // Clearing comes before the empty test, so a block whose last tile was erased does
                // not go on showing its old mesh.
                if (Alive(block->renderMesh))
                    block->renderMesh->Clear();
                if (block->IsEmptyBlock())
                    continue;
                // A data-only layer is drawn while authoring and left without a mesh in play.
                if (authoring || !s->dataOnly)
                {
                    // The block's first row goes along so that the stagger can follow the row in
                    // the whole map.
                    WriteBlockMesh(map, block, patch, useTint, !authoring, r * layer->blockHeight);
                    if (setup->sortingLayersOn && Alive(block->blockObject))
                        if (auto* renderer = block->blockObject->GetComponent<TavroEngine::Renderer>())
                        {
                            renderer->set_sortingLayerName(s->sortingLayerLabel);
                            renderer->set_sortingOrder(s->sortingRank);
                        }
                }
                if (Alive(block->renderMesh))
                    map->MarkMeshChanged(block->renderMesh);
            }
    }
}

void px2dTileMeshWriter::WriteBlockMesh(px2dTileMap* map, px2dTileBlock* block, px2dTileTintPatch* tintPatch,
                                        bool useTint, bool skipPrefabTiles, int32_t baseRow)
{
    px2dTileMapSetup* setup = map->setup;
    px2dSpriteCollectionData* collection = map->ResolvedSpriteSource();
    int32_t recordCount = RecordCount(collection);
    int32_t materialCount = collection != nullptr && collection->materialList != nullptr
                                ? int32_t(collection->materialList->Length())
                                : 0;
    std::vector<Vector3> positions;
    std::vector<Color> colours;
    std::vector<Vector2> uvs;
    std::vector<Vector2> secondUvs;
    // One triangle list per material of the collection; the lists with something in them become
    // the submeshes.
    std::vector<std::vector<int32_t>> triangles(size_t(std::max(materialCount, 0)));

    Color flat = useTint && map->tintField != nullptr ? map->tintField->baseTint : Color(1, 1, 1, 1);
    // The trip through Color32 rounds the flat colour to the same steps as the stored corner
    // colours, so the two kinds of block match.
    flat = Color32::op_Implicit(Color32::op_Implicit(flat));
    // This has to follow the choice of flat: a block without a patch on a tinted layer still gets
    // baseTint, and not white.
    if (tintPatch == nullptr || tintPatch->IsEmptyPatch())
        useTint = false;
    px2dSpriteRecord* first = collection != nullptr ? collection->FirstUsableRecord() : nullptr;
    // One record decides for the whole mesh whether normals are computed.
    bool normalsWanted =
        first != nullptr && first->vertexNormals != nullptr && first->vertexNormals->Length() != 0;

    float offX = 0;
    float offY = 0;
    setup->CellOffset(offX, offY);
    Vector3 size = setup->cellSize;
    int32_t stride = map->blockWidth + 1;
    // Within a submesh the triangles follow the order in which the tiles are visited, so the
    // setup's draw order is applied here by the loop direction.
    int32_t x0, x1, dx, y0, y1, dy;
    px2dTileMapBuildKit::DrawOrderLoops(setup->drawOrder, map->blockWidth, map->blockHeight, x0, x1, dx, y0,
                                        y1, dy);
    for (int32_t y = y0; y != y1; y += dy)
        for (int32_t x = x0; x != x1; x += dx)
        {
            int32_t value = CellOf(map, block, x, y);
            if (value == px2dTileBits::kEmpty)
                continue;
            int32_t id = value & px2dTileBits::kIdMask;
            // An id beyond the collection's records draws nothing, which also covers a map with no
            // collection, where the record count is 0.
            if (id >= recordCount)
                continue;
            if (skipPrefabTiles && HasPrefab(setup, id))
                continue;
            px2dSpriteRecord* record = collection->spriteRecords->Data()[id];
            if (record == nullptr || record->vertexPositions == nullptr)
                continue;
            Vector3 cell(size.x * (float(x) + offX * float((y + baseRow) & 1)), size.y * float(y), 0);
            // A record's indices count from its own first vertex. After two tiles of 4 vertices,
            // base is 8 and the indices 0, 1, 2 become 8, 9, 10.
            int32_t base = int32_t(positions.size());
            // The colour grid has one more column than the block has tiles. With blocks 32 wide,
            // tile x = 1, y = 2 has the corners 67 and 68 below and 100 and 101 above.
            int32_t i00 = y * stride + x;
            int32_t i10 = i00 + 1;
            int32_t i01 = (y + 1) * stride + x;
            int32_t i11 = i01 + 1;
            bool mirrorX = (value & px2dTileBits::mirrorX) != 0;
            bool mirrorY = (value & px2dTileBits::mirrorY) != 0;
            bool quarterTurn = (value & px2dTileBits::quarterTurn) != 0;
            Color c00, c10, c01, c11;
            if (useTint)
            {
                Color32* corners = tintPatch->cornerColors->Data();
                c00 = Color32::op_Implicit(corners[i00]);
                c10 = Color32::op_Implicit(corners[i10]);
                c01 = Color32::op_Implicit(corners[i01]);
                c11 = Color32::op_Implicit(corners[i11]);
            }
            Vector3 low = record->fullBounds != nullptr && record->fullBounds->Length() != 0
                              ? record->fullBounds->Data()[0]
                              : Vector3(0, 0, 0);
            bool hasUnitUvs = record->unitUvs != nullptr && record->unitUvs->Length() != 0;
            uint32_t count = record->vertexPositions->Length();
            for (uint32_t j = 0; j < count; ++j)
            {
                Vector3 p = px2dTileMapBuildKit::TransformCellPoint(map, mirrorX, mirrorY, quarterTurn,
                                                                    record->vertexPositions->Data()[j]);
                if (!useTint)
                {
                    colours.push_back(flat);
                }
                else if (setup->tintMode == px2dTileTintMode::perTile)
                {
                    // The whole tile takes the colour of its first corner, so there is no gradient
                    // across it.
                    colours.push_back(c00);
                }
                else
                {
                    Vector3 d = p - low + size * 0.5f;
                    // Clamping holds sprites that reach beyond their cell to the corner colours.
                    // With a cell 1 wide and p.x - low.x = 0.9, d.x is 1.4 and u becomes 1.
                    float u = TavroEngine::Mathf::Clamp01(d.x / size.x);
                    float v = TavroEngine::Mathf::Clamp01(d.y / size.y);
                    colours.push_back(Color::Lerp(Color::Lerp(c00, c10, u), Color::Lerp(c01, c11, u), v));
                }
                // A vertex without a second coordinate still adds (0, 0), since the list must stay
                // as long as the vertex list.
                if (setup->secondUvSet)
                    secondUvs.push_back(hasUnitUvs && j < record->unitUvs->Length()
                                            ? record->unitUvs->Data()[j]
                                            : Vector2(0, 0));
                positions.push_back(cell + p);
                uvs.push_back(record->vertexUvs->Data()[j]);
            }
            // A material index past the collection's materials (bad data)
            // draws the tile's vertices without triangles.
            if (record->materialIndex < 0 || record->materialIndex >= materialCount ||
                record->triangleIndices == nullptr)
                continue;
            std::vector<int32_t>& list = triangles[size_t(record->materialIndex)];
            pravik::Array<int32_t>* source = record->triangleIndices;
            // One mirror turns the winding over; writing the triangles
            // backwards turns it front again.
            if (mirrorX != mirrorY)
                for (uint32_t k = source->Length(); k-- > 0;)
                    list.push_back(source->Data()[k] + base);
            else
                for (uint32_t k = 0; k < source->Length(); ++k)
                    list.push_back(source->Data()[k] + base);
        }

    if (!Alive(block->renderMesh))
        block->renderMesh = px2dObjectHelper::CreateDynamicMesh();
    TavroEngine::Mesh* mesh = block->renderMesh;
    // The old triangles must go before the vertices change, since they could point past the end of
    // a shorter vertex list.
    mesh->Clear();
    mesh->set_vertices(ToArray(positions));
    mesh->set_uv(ToArray(uvs));
    if (setup->secondUvSet)
        mesh->set_uv2(ToArray(secondUvs));
    mesh->set_colors(ToArray(colours));

    std::vector<Material*> materials;
    // Materials and submeshes must line up. If only materials 0 and 2 are used, they take slots 0
    // and 1, and the loop below gives their triangles submeshes 0 and 1. A missing instance puts
    // null in its slot so that the later ones do not shift.
    for (int32_t m = 0; m < materialCount; ++m)
        if (!triangles[size_t(m)].empty())
            materials.push_back(collection->materialInstances != nullptr &&
                                        uint32_t(m) < collection->materialInstances->Length()
                                    ? collection->materialInstances->Data()[m]
                                    : nullptr);
    TavroEngine::Renderer* renderer =
        Alive(block->blockObject) ? block->blockObject->GetComponent<TavroEngine::Renderer>() : nullptr;
    if (!materials.empty())
    {
        // The submesh count has to be set before SetTriangles can address the submeshes by number.
        mesh->set_subMeshCount(int32_t(materials.size()));
        if (renderer != nullptr)
            renderer->set_materials(ToArray(materials));
        int32_t subMesh = 0;
        for (const std::vector<int32_t>& list : triangles)
            if (!list.empty())
                mesh->SetTriangles(ToArray(list), subMesh++);
    }
    // Bounds and normals are worked out from the finished vertices and triangles, so both calls
    // come after them.
    mesh->RecalculateBounds();
    if (normalsWanted)
        mesh->RecalculateNormals();
    // The mesh may have been created just above, so the filter is pointed at it again.
    if (Alive(block->blockObject))
        if (auto* filter = block->blockObject->GetComponent<TavroEngine::MeshFilter>())
            filter->set_sharedMesh(mesh);
}

// ---- The map's build

void px2dTileMap::Rebuild()
{
    BuildWithFlags(0);
}

void px2dTileMap::RebuildAll()
{
    BuildWithFlags(kForceFullBuild);
}

void px2dTileMap::BuildWithFlags(int32_t flags)
{
    // Without a setup or a source nothing is touched. The dirty flags stay set too, so a later
    // build still picks up the changes.
    if (!Alive(setup) || spriteSource == nullptr)
        return;
    px2dSpriteCollectionData* collection = ResolvedSpriteSource();
    bool live = Alive(collection);
    int32_t spriteCount = collection != nullptr ? collection->SpriteCount() : 0;
    pravik::Array<GameObject*>* prefabs = setup->prefabBySprite;
    // The prefab table is indexed by sprite id and follows the collection's size. Going from 10 to
    // 12 sprites keeps the first 10 entries and leaves two null.
    if (prefabs == nullptr || int32_t(prefabs->Length()) != spriteCount)
    {
        auto* sized = pravik::Array<GameObject*>::New(uint32_t(std::max(spriteCount, 0)));
        for (int32_t i = 0; prefabs != nullptr && i < spriteCount && uint32_t(i) < prefabs->Length(); ++i)
            sized->Data()[i] = prefabs->Data()[i];
        setup->prefabBySprite = sized;
    }
    // Must come before anything that walks layerStack, which may still be null here.
    px2dTileMapBuildKit::SyncLayers(this);
    if (live)
        collection->AssignMaterialIndices();
    // Even a plain Rebuild becomes full when the collection's build key differs from the one
    // stored at the last build.
    bool full = (flags & kForceFullBuild) != 0 || (live && collection->buildKey != sourceBuildKey);

    // Taken before the object tree is touched, so that a layer switched off in play stays off
    // after the build.
    auto* activeStates = pravik::New<px2dTileMapBuildKit::ActiveStates>();
    for (px2dTileLayer* layer : *layerStack)
        if (Alive(layer->layerObject))
            activeStates->set_Item(layer, layer->layerObject->get_activeSelf());
    if (full)
        RemoveBlockChildren();
    px2dTileMapBuildKit::BuildRenderRoot(this, authoringMode, activeStates);
    px2dTileMeshWriter::WriteAllBlockMeshes(this, authoringMode, full);
    if (!authoringMode)
    {
        px2dSpriteRecord* first = live ? collection->FirstUsableRecord() : nullptr;
        // The first usable record decides for the whole map. Without one, or without a live
        // collection, the 3D colliders are built.
        if (first != nullptr && first->physicsKind == px2dSpritePhysicsKind::Physics2D)
            px2dTileSolidWriter2D::BuildSolids2D(this, full);
        else
            px2dTileSolidWriter3D::BuildSolids3D(this, full);
        px2dTileMapBuildKit::PlacePrefabs(this, full);
    }
    // Meshes, colliders and prefabs all look at the dirty flags, so these are cleared only after
    // the last of them.
    for (px2dTileLayer* layer : *layerStack)
        layer->ClearDirtyBlocks();
    tintField->ClearPatchDirty();
    // Kept so that the next build and the check at load can tell whether the collection has been
    // rebuilt since.
    if (live)
        sourceBuildKey = collection->buildKey;
}

void px2dTileMap::RemoveBlockChildren()
{
    if (layerStack == nullptr)
        return;
    // Placed instances are children of the blocks and would be destroyed by the loop below, so
    // they are moved away first.
    px2dTileMapBuildKit::ParkPlacedPrefabs(this);
    for (px2dTileLayer* layer : *layerStack)
        for (px2dTileBlock* block : *layer->blockTable->blocks)
        {
            if (block == nullptr || !Alive(block->blockObject))
                continue;
            Transform* transform = block->blockObject->get_transform();
            // The children are gathered before the first is destroyed, because destroying one
            // changes the child count and the indices that GetChild uses.
            std::vector<GameObject*> children;
            for (int32_t i = 0; i < transform->get_childCount(); ++i)
                children.push_back(transform->GetChild(i)->get_gameObject());
            for (GameObject* child : children)
                px2dObjectHelper::DestroyNow(child);
        }
}

void px2dTileMap::LeaveAuthoringMode()
{
    // Cleared before the build, which then makes colliders and prefab instances and leaves prefab
    // tiles out of the meshes.
    authoringMode = false;
    ShowPrefabHolder(true);
    BuildWithFlags(kForceFullBuild);
    // The holder goes only after the build has moved the reused instances back under their blocks;
    // what is still parked there is destroyed with it.
    if (Alive(prefabHolder))
    {
        px2dObjectHelper::DestroyNow(prefabHolder);
        prefabHolder = nullptr;
    }
}

void px2dTileMap::TearDownRenderRoot()
{
    // The layers drop their own built objects first, then the root goes with whatever is still
    // under it, such as the prefab holder.
    if (layerStack != nullptr)
        for (px2dTileLayer* layer : *layerStack)
            layer->DestroyLayerObjects(this);
    // The field keeps the destroyed object, which counts as none.
    px2dObjectHelper::DestroyNow(renderRoot);
}

void px2dTileMap::PrepareForRuntime()
{
    px2dSpriteCollectionData* collection = ResolvedSpriteSource();
    // A live collection with instantiateMaterials set counts as stale even when the keys match, so
    // its maps are rebuilt at each load.
    bool stale =
        Alive(collection) && (collection->buildKey != sourceBuildKey || collection->instantiateMaterials);
    auto platform = int32_t(TavroEngine::Application::get_platform());
    if (platform != kAuthoringPlatformA && platform != kAuthoringPlatformB)
    {
        if (authoringMode)
        {
            TavroEngine::Debug::LogError(String::Concat(String::New(kAuthoringModePrefix),
                                                        get_gameObject()->get_name(),
                                                        String::New(kAuthoringModeSuffix)));
            // This already does a full build, so the stale case below needs no second one.
            LeaveAuthoringMode();
            return;
        }
        if (stale)
        {
            BuildWithFlags(kForceFullBuild);
            return;
        }
    }
    else if (TavroEngine::Application::get_isPlaying() ? (authoringMode || stale) : stale)
    {
        // On the authoring platforms a map in its authoring state is left alone unless the game is
        // playing, while a stale collection leads here in both cases.
        LeaveAuthoringMode();
        return;
    }
    // Reached when the map needs no change of state and is not stale. A live render root then
    // means there is nothing to do, so a map that was saved built loads without a build.
    if (spriteSource != nullptr && Alive(setup) && !Alive(renderRoot))
        BuildWithFlags(kForceFullBuild);
}

} // namespace game
