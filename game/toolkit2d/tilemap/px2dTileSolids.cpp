/*
 * Turns the tiles of a block into collision geometry, as one mesh collider per block in 3-D or a
 * set of edge colliders in 2-D. Both writers walk the blocks that need building, gather
 * transformed points and indices tile by tile, weld nearby points, then drop the faces or edges
 * that two tiles share. Welding has to come first, because sharing is judged by equal indices and
 * not by position. The 2-D path also joins the remaining edges into chains, one per edge collider.
 * Both keep their results on the block, and each removes the other's colliders from it.
 */
#include "game/toolkit2d/tilemap/px2dTileSolids.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/core/px2dObjectHelper.h"
#include "game/toolkit2d/tilemap/px2dTileMapBuild.h"
#include "managed/engine/core/Debug.h"
#include "managed/engine/physics/Physics2DComponents.h"

namespace game
{

namespace
{
using System::String;
using System::Collections::Generic::List;
using TavroEngine::Object;
using TavroEngine::Vector2;
using TavroEngine::Vector3;
using TileSolidsKit = px2dTileMapBuildKit;

// Handed to the class definition below. The geometry gatherers and the group comparers are not
// listed, so this is no full list of the writer's methods.
pravik::MethodInfo kMethods3D[] = {
    PRAVIK_METHOD(px2dTileSolidWriter3D, BuildSolids3D, kStaticMethod),
    PRAVIK_METHOD(px2dTileSolidWriter3D, BuildBlockSolid3D, kStaticMethod),
    PRAVIK_METHOD(px2dTileSolidWriter3D, WeldPoints3D, kStaticMethod),
    PRAVIK_METHOD(px2dTileSolidWriter3D, DropSharedFaces, kStaticMethod),
    PRAVIK_METHOD(px2dTileSolidWriter3D, ComparePoints3D, kStaticMethod),
};
pravik::MethodInfo kMethods2D[] = {
    PRAVIK_METHOD(px2dTileSolidWriter2D, BuildSolids2D, kStaticMethod),
    PRAVIK_METHOD(px2dTileSolidWriter2D, BuildBlockSolid2D, kStaticMethod),
    PRAVIK_METHOD(px2dTileSolidWriter2D, WeldPoints2D, kStaticMethod),
    PRAVIK_METHOD(px2dTileSolidWriter2D, DropSharedEdges, kStaticMethod),
    PRAVIK_METHOD(px2dTileSolidWriter2D, ChainEdges, kStaticMethod),
    PRAVIK_METHOD(px2dTileSolidWriter2D, ComparePoints2D, kStaticMethod),
};

// Applied to each axis on its own, not to the straight-line distance: points apart by 0.009 in x
// and 0.009 in y still weld, though they lie about 0.0127 apart.
constexpr float kWeldDistance = 0.01f;
constexpr const char* kShortBoxText = "A tile's box collider has fewer than two points; sprite ";
constexpr const char* kPastPrefabsText = "A tile's sprite lies past the tile map's prefab table; sprite ";

// An engine object that was destroyed can still be held by a non-null pointer, so stored
// colliders, meshes and prefabs are tested through the engine's own conversion and not against
// null.
bool TileSolidsAlive(Object* object)
{
    return Object::op_Implicit(object);
}

// The sign of a difference, with anything up to and including the weld distance counted as zero:
// 0.004 gives 0, -0.02 gives -1.
int32_t SignBeyond(float d)
{
    if (std::fabs(d) > kWeldDistance)
        return d > 0 ? 1 : -1;
    return 0;
}

// An empty vector gives an array of length zero, not null; the builders call Length() on the
// results without a null test.
template <typename T> pravik::Array<T>* TileSolidsToArray(const std::vector<T>& items)
{
    auto* array = pravik::Array<T>::New(uint32_t(items.size()));
    std::copy(items.begin(), items.end(), array->Data());
    return array;
}

// Counts a null array as empty, so loops and range checks over optional sprite data need no null
// test of their own.
template <typename T> uint32_t TileSolidsLengthOf(pravik::Array<T>* array)
{
    return array != nullptr ? array->Length() : 0;
}

// A tile of a block with what the colliders need of it; false for a tile
// that brings no collision geometry. Bad data (a box without its two points,
// a sprite past the prefab table) is reported once per block and adds none.
class SolidTiles
{
public:
    // Made once per block, since the base row and the reported flags belong to that block. Without
    // a sprite collection the record count stays 0, which makes At refuse each tile before it
    // would touch the null collection. The y offset is asked for but not kept.
    SolidTiles(px2dTileMap* map, int32_t baseRow) : m_Map(map), m_BaseRow(baseRow)
    {
        m_Collection = map->ResolvedSpriteSource();
        m_RecordCount =
            m_Collection != nullptr ? int32_t(TileSolidsLengthOf(m_Collection->spriteRecords)) : 0;
        float offY = 0;
        map->setup->CellOffset(m_OffX, offY);
    }

    struct Tile
    {
        px2dSpriteRecord* record;
        Vector3 cell;
        bool mirrorX, mirrorY, quarterTurn;
        // One mirror flips the winding of a shape, while two together amount to a half turn and
        // leave it as it was. The quarter turn plays no part here.
        bool Reversed() const { return mirrorX != mirrorY; }
    };

    // Takes block-local x and y, which must lie inside the block as they are not checked. The tile
    // is written only on success, so after false it still holds the values of an earlier tile.
    bool At(px2dTileBlock* block, int32_t x, int32_t y, Tile& tile)
    {
        int32_t value = block->cells->Data()[y * m_Map->blockWidth + x];
        // Compared as a whole value, before the id is masked out of it.
        if (value == px2dTileBits::kEmpty)
            return false;
        int32_t id = value & px2dTileBits::kIdMask;
        if (id >= m_RecordCount)
            return false;
        // The prefab table is checked separately from the records because it is a separate array
        // and may be shorter. An id past the records is refused silently, one past this table is
        // reported.
        pravik::Array<TavroEngine::GameObject*>* prefabs = m_Map->setup->prefabBySprite;
        if (uint32_t(id) >= TileSolidsLengthOf(prefabs))
        {
            Report(m_PastPrefabsReported, kPastPrefabsText, id);
            return false;
        }
        // A tile with a living prefab adds no geometry of its own. A slot that is null or whose
        // prefab was destroyed counts as having none, and the sprite's collider is used.
        if (TileSolidsAlive(prefabs->Data()[id]))
            return false;
        px2dSpriteRecord* record = m_Collection->spriteRecords->Data()[id];
        if (record == nullptr)
            return false;
        // A box is stored as its centre and its half size, and both builders read points 0 and 1
        // without a further check, so this test has to stay ahead of them. A Shape without points
        // passes and simply adds nothing.
        if (record->colliderKind == px2dSpriteColliderKind::Box &&
            TileSolidsLengthOf(record->colliderPoints) < 2)
        {
            Report(m_ShortBoxReported, kShortBoxText, id);
            return false;
        }
        Vector3 size = m_Map->setup->cellSize;
        tile.record = record;
        // The position is relative to the block, but whether a row is shifted depends on its row
        // in the whole map, so the pattern runs on across blocks of odd height. With a cell width
        // of 2, an offset of 0.5 and base row 3, tile x = 1, y = 0 lies in odd row 3 and lands at
        // 2 * (1 + 0.5) = 3.
        tile.cell = Vector3(size.x * (float(x) + m_OffX * float((y + m_BaseRow) & 1)), size.y * float(y), 0);
        tile.mirrorX = (value & px2dTileBits::mirrorX) != 0;
        tile.mirrorY = (value & px2dTileBits::mirrorY) != 0;
        tile.quarterTurn = (value & px2dTileBits::quarterTurn) != 0;
        return true;
    }

private:
    // The flag is passed by reference so that each kind of bad data has its own, and one kind does
    // not silence the other. The id named is that of the first tile met.
    static void Report(bool& reported, const char* text, int32_t id)
    {
        if (reported)
            return;
        reported = true;
        TavroEngine::Debug::LogError(String::New(text + std::to_string(id)));
    }

    px2dTileMap* m_Map;
    int32_t m_BaseRow;
    px2dSpriteCollectionData* m_Collection = nullptr;
    int32_t m_RecordCount = 0;
    float m_OffX = 0;
    bool m_ShortBoxReported = false;
    bool m_PastPrefabsReported = false;
};

// The solid layers' blocks that need building, with their base tile.
template <typename Build> void ForSolidBlocks(px2dTileMap* map, bool force, Build build)
{
    // Layers and settings are matched by index, and the loop stops at the shorter of the two
    // arrays.
    pravik::Array<px2dTileLayerSettings*>* settings = map->setup->LayerSettingsArray();
    for (uint32_t i = 0; i < map->layerStack->Length() && i < settings->Length(); ++i)
    {
        px2dTileLayer* layer = map->layerStack->Data()[i];
        px2dTileLayerSettings* s = settings->Data()[i];
        if (layer->IsEmptyLayer() || !s->solid)
            continue;
        for (int32_t r = 0; r < layer->blockRows; ++r)
            for (int32_t c = 0; c < layer->blockColumns; ++c)
            {
                px2dTileBlock* block = layer->blockTable->blocks->Data()[r * layer->blockColumns + c];
                // Force takes in blocks that are not dirty, but null and empty blocks are passed
                // over even then, so the builders need not expect a null block.
                if (block == nullptr || !(force || block->dirty) || block->IsEmptyBlock())
                    continue;
                // Block counts become tile coordinates here: with blocks 32 wide, c = 2 gives base
                // column 64.
                build(block, c * layer->blockWidth, r * layer->blockHeight, s);
            }
    }
}

// The order that sorts points with the weld comparison. The comparison is
// not transitive within the weld distance, so a merge sort (which never
// reads past its ranges whatever a comparison says) orders them.
template <typename Point, typename Compare>
std::vector<int32_t> WeldOrder(pravik::Array<Point>* points, Compare compare)
{
    std::vector<int32_t> order(points->Length());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int32_t(i);
    // Sorts positions in the array and leaves the points where they are, so that the caller can
    // still map each old index to its welded one.
    std::stable_sort(order.begin(), order.end(),
                     [&](int32_t a, int32_t b) { return compare(points->Data()[a], points->Data()[b]) < 0; });
    return order;
}

// Merges points that compare equal and returns the ones kept, in sorted order. The indices are
// replaced through the reference by a new array, so points and indices must be used together
// afterwards. Each index has to be valid for the points passed in. Example with x values 0, 1,
// 0.004: the order is 0, 2, 1, the kept points are 0 and 1, the remap is 0, 1, 0, and the indices
// 1, 2 become 1, 0.
template <typename Point, typename Compare>
pravik::Array<Point>* Weld(pravik::Array<Point>* points, pravik::Array<int32_t>*& indices, Compare compare)
{
    // The code below reads order[0], which needs at least one point.
    if (points->Length() == 0)
        return points;
    std::vector<int32_t> order = WeldOrder(points, compare);
    std::vector<Point> kept{points->Data()[order[0]]};
    std::vector<int32_t> remap(points->Length());
    remap[size_t(order[0])] = 0;
    for (size_t k = 1; k < order.size(); ++k)
    {
        Point p = points->Data()[order[k]];
        // Compared with the last point kept, not with the previous one in the order, so a row of
        // close points cannot creep together without limit: of x = 0, 0.006 and 0.012 the second
        // joins the first and the third is kept.
        if (compare(p, kept.back()) != 0)
            kept.push_back(p);
        remap[size_t(order[k])] = int32_t(kept.size()) - 1;
    }
    auto* welded = pravik::Array<int32_t>::New(indices->Length());
    for (uint32_t i = 0; i < indices->Length(); ++i)
        welded->Data()[i] = remap[size_t(indices->Data()[i])];
    indices = welded;
    return TileSolidsToArray(kept);
}

// Groups of `width` indices (triangles, edges) of which every group that
// occurs twice goes, and the rest keep their stored order within the group.
pravik::Array<int32_t>* DropShared(pravik::Array<int32_t>* indices, int32_t width,
                                   int32_t (*compare)(pravik::Array<int32_t>*, int32_t, int32_t))
{
    // The groups are sorted inside a copy, so that two tiles naming the same corners in opposite
    // directions match, while the original keeps the winding needed for the output.
    auto* sorted = pravik::Array<int32_t>::New(indices->Length());
    std::copy(indices->Data(), indices->Data() + indices->Length(), sorted->Data());
    // The division rounds down, so indices left over after the last full group would not reach the
    // result.
    uint32_t groups = indices->Length() / uint32_t(width);
    for (uint32_t g = 0; g < groups; ++g)
        std::sort(sorted->Data() + g * uint32_t(width), sorted->Data() + (g + 1) * uint32_t(width));
    std::vector<int32_t> starts(groups);
    for (uint32_t g = 0; g < groups; ++g)
        starts[g] = int32_t(g) * width;
    // Brings equal groups next to each other, so one pass over neighbours finds the pairs. The
    // groups come out in this sorted order, not in the order the tiles added them.
    std::stable_sort(starts.begin(), starts.end(),
                     [&](int32_t a, int32_t b) { return compare(sorted, a, b) < 0; });
    std::vector<int32_t> kept;
    for (size_t k = 0; k < starts.size(); ++k)
    {
        // Equal groups are removed two at a time, so of three equal ones the last survives.
        // Triangles 0 1 2, 2 1 0 and 0 1 3 leave just 0 1 3.
        if (k + 1 < starts.size() && compare(sorted, starts[k], starts[k + 1]) == 0)
        {
            ++k;
            continue;
        }
        kept.insert(kept.end(), indices->Data() + starts[k], indices->Data() + starts[k] + width);
    }
    return TileSolidsToArray(kept);
}

// Here a and b are offsets of a group's first index, not group numbers. The values are point
// indices of zero or more, so their difference cannot overflow.
int32_t CompareGroups(pravik::Array<int32_t>* sorted, int32_t a, int32_t b, int32_t width)
{
    for (int32_t k = 0; k < width; ++k)
    {
        int32_t d = sorted->Data()[a + k] - sorted->Data()[b + k];
        if (d != 0)
            return d;
    }
    return 0;
}
} // namespace

PRAVIK_DEFINE_CLASS(px2dTileSolidWriter3D, {.image = kGameImage,
                                            .name = "px2dTileSolidWriter3D",
                                            .flags = kStaticClass,
                                            .methods = kMethods3D});
PRAVIK_DEFINE_CLASS(px2dTileSolidWriter2D, {.image = kGameImage,
                                            .name = "px2dTileSolidWriter2D",
                                            .flags = kStaticClass,
                                            .methods = kMethods2D});

// ---- 3-D

void px2dTileSolidWriter3D::BuildSolids3D(px2dTileMap* map, bool force)
{
    ForSolidBlocks(map, force,
                   [&](px2dTileBlock* block, int32_t baseColumn, int32_t baseRow, px2dTileLayerSettings* s)
                   {
                       BuildBlockSolid3D(map, block, baseColumn, baseRow);
                       // Set after the build, which may have just added the collider, or left none
                       // if the block gave no points.
                       if (TileSolidsAlive(block->solidCollider))
                           block->solidCollider->set_sharedMaterial(
                               pravik::As<TavroEngine::PhysicMaterial>(s->bodyMaterial3D));
                   });
}

// Rebuilds a block's mesh from scratch but keeps a living collider component and gives it the new
// mesh.
void px2dTileSolidWriter3D::BuildBlockSolid3D(px2dTileMap* map, px2dTileBlock* block, int32_t baseColumn,
                                              int32_t baseRow)
{
    pravik::Array<Vector3>* points = nullptr;
    pravik::Array<int32_t>* indices = nullptr;
    BlockSolidGeometry3D(map, block, baseColumn, baseRow, points, indices);
    // Runs from three triangles up; with two or fewer the points and indices go to the mesh as
    // gathered.
    if (indices->Length() > 6)
    {
        points = WeldPoints3D(points, indices);
        indices = DropSharedFaces(indices);
    }
    // Removes edge colliders left on the block by the 2-D writer. This comes before the early
    // return so that they go even when no geometry is left.
    for (int32_t i = 0; i < block->edgeShapes->get_Count(); ++i)
        px2dObjectHelper::DestroyNow(block->edgeShapes->get_Item(i));
    block->edgeShapes->Clear();
    if (points->Length() == 0)
    {
        block->DestroyColliderObjects(map);
        return;
    }
    if (TileSolidsAlive(block->solidMesh))
        px2dObjectHelper::DestroyNow(block->solidMesh);
    // Cleared even when the mesh was already destroyed, so no dead pointer stays behind.
    block->solidMesh = nullptr;
    if (!TileSolidsAlive(block->solidCollider) && TileSolidsAlive(block->blockObject))
    {
        // A collider already on the block's object is taken over before a new one is added, which
        // avoids a second one when the stored pointer was lost.
        block->solidCollider = block->blockObject->GetComponent<TavroEngine::MeshCollider>();
        if (block->solidCollider == nullptr)
            block->solidCollider = block->blockObject->AddComponent<TavroEngine::MeshCollider>();
    }
    block->solidMesh = px2dObjectHelper::CreateDynamicMesh();
    // The triangles index these vertices, so the vertices go in first.
    block->solidMesh->set_vertices(points);
    block->solidMesh->set_triangles(indices);
    block->solidMesh->RecalculateBounds();
    if (TileSolidsAlive(block->solidCollider))
        block->solidCollider->set_sharedMesh(block->solidMesh);
}

// Fills both arrays, which come back empty and not null if no tile adds anything. Points are not
// shared between tiles at this stage; that is left to the weld.
void px2dTileSolidWriter3D::BlockSolidGeometry3D(px2dTileMap* map, px2dTileBlock* block, int32_t,
                                                 int32_t baseRow, pravik::Array<Vector3>*& points,
                                                 pravik::Array<int32_t>*& indices)
{
    std::vector<Vector3> corners;
    std::vector<int32_t> triangles;
    SolidTiles tiles(map, baseRow);
    SolidTiles::Tile tile{};
    for (int32_t y = 0; y < map->blockHeight; ++y)
        for (int32_t x = 0; x < map->blockWidth; ++x)
        {
            if (!tiles.At(block, x, y, tile))
                continue;
            px2dSpriteRecord* record = tile.record;
            // Taken before the tile adds its points, as the tile's own indices count from zero.
            // After one box, the next tile starts at 8.
            int32_t base = int32_t(corners.size());
            auto add = [&](Vector3 p)
            {
                // The point is mirrored and turned within its cell first and moved to the cell's
                // place afterwards; the other order would turn it about the wrong centre.
                corners.push_back(tile.cell + TileSolidsKit::TransformCellPoint(
                                                  map, tile.mirrorX, tile.mirrorY, tile.quarterTurn, p));
            };
            auto addIndices = [&](const int32_t* list, uint32_t count)
            {
                // Reading the whole list backwards reverses the winding of each triangle and, as
                // the count is a multiple of three, keeps the groups intact: 0 1 2 3 4 5 is added
                // as 5 4 3 and 2 1 0.
                for (uint32_t k = 0; k < count; ++k)
                    triangles.push_back(list[tile.Reversed() ? count - 1 - k : k] + base);
            };
            if (record->colliderKind == px2dSpriteColliderKind::Box)
            {
                Vector3 c = record->colliderPoints->Data()[0];
                Vector3 e = record->colliderPoints->Data()[1];
                Vector3 mn = c - e;
                Vector3 mx = c + e;
                // The triangle table relies on this order. A corner's number is 4 if y is at its
                // maximum, plus 2 for x, plus 1 for z, so corner 6 has maximum x and y and minimum
                // z.
                add(Vector3(mn.x, mn.y, mn.z));
                add(Vector3(mn.x, mn.y, mx.z));
                add(Vector3(mx.x, mn.y, mn.z));
                add(Vector3(mx.x, mn.y, mx.z));
                add(Vector3(mn.x, mx.y, mn.z));
                add(Vector3(mn.x, mx.y, mx.z));
                add(Vector3(mx.x, mx.y, mn.z));
                add(Vector3(mx.x, mx.y, mx.z));
                addIndices(kBoxTriangles, 24);
            }
            else if (record->colliderKind == px2dSpriteColliderKind::Shape)
            {
                for (uint32_t k = 0; k < TileSolidsLengthOf(record->colliderPoints); ++k)
                    add(record->colliderPoints->Data()[k]);
                // Indices past the tile's own points (bad data) would name
                // another tile's: the tile's triangles are left out.
                uint32_t count = TileSolidsLengthOf(record->colliderTrianglesFront);
                bool inRange = true;
                for (uint32_t k = 0; k < count; ++k)
                {
                    int32_t index = record->colliderTrianglesFront->Data()[k];
                    inRange =
                        inRange && index >= 0 && uint32_t(index) < TileSolidsLengthOf(record->colliderPoints);
                }
                // A list that is not a multiple of three would shift the grouping of the triangles
                // added after it in this block, so it is left out as well.
                if (inRange && count % 3 == 0)
                    addIndices(record->colliderTrianglesFront->Data(), count);
            }
        }
    points = TileSolidsToArray(corners);
    indices = TileSolidsToArray(triangles);
}

pravik::Array<Vector3>* px2dTileSolidWriter3D::WeldPoints3D(pravik::Array<Vector3>* points,
                                                            pravik::Array<int32_t>*& indices)
{
    return Weld(points, indices, ComparePoints3D);
}

pravik::Array<int32_t>* px2dTileSolidWriter3D::DropSharedFaces(pravik::Array<int32_t>* indices)
{
    return DropShared(indices, 3, CompareFaces);
}

// Goes by x, then y, then z, moving on when an axis is within the weld distance. For (1, 5, 0) and
// (1.004, 2, 0) x ties and y gives 1.
int32_t px2dTileSolidWriter3D::ComparePoints3D(Vector3 a, Vector3 b)
{
    if (int32_t s = SignBeyond(a.x - b.x))
        return s;
    if (int32_t s = SignBeyond(a.y - b.y))
        return s;
    return SignBeyond(a.z - b.z);
}

// DropShared takes a plain function pointer without a width, so this fixes it at three.
int32_t px2dTileSolidWriter3D::CompareFaces(pravik::Array<int32_t>* sortedIndices, int32_t a, int32_t b)
{
    return CompareGroups(sortedIndices, a, b, 3);
}

// ---- 2-D

void px2dTileSolidWriter2D::BuildSolids2D(px2dTileMap* map, bool force)
{
    ForSolidBlocks(map, force,
                   [&](px2dTileBlock* block, int32_t baseColumn, int32_t baseRow, px2dTileLayerSettings* s)
                   {
                       BuildBlockSolid2D(map, block, baseColumn, baseRow);
                       auto* material = pravik::As<TavroEngine::PhysicsMaterial2D>(s->bodyMaterial2D);
                       // One material is set on each living edge collider, after the build has
                       // settled how many there are.
                       for (int32_t i = 0; i < block->edgeShapes->get_Count(); ++i)
                           if (TileSolidsAlive(block->edgeShapes->get_Item(i)))
                               block->edgeShapes->get_Item(i)->set_sharedMaterial(material);
                   });
}

// Matches the block's edge colliders to the chains by index, reusing those present and adding or
// destroying just the difference.
void px2dTileSolidWriter2D::BuildBlockSolid2D(px2dTileMap* map, px2dTileBlock* block, int32_t baseColumn,
                                              int32_t baseRow)
{
    pravik::Array<Vector2>* points = nullptr;
    pravik::Array<int32_t>* edges = nullptr;
    BlockSolidGeometry2D(map, block, baseColumn, baseRow, points, edges);
    // Indices come in pairs, so this means three edges or more. Two box tiles that share a full
    // side bring 8 points and 8 edges; the weld leaves 6 points, the shared side goes as a pair,
    // and 6 edges remain to be chained.
    if (edges->Length() >= 5)
    {
        points = WeldPoints2D(points, edges);
        edges = DropSharedEdges(edges);
    }
    List<pravik::Array<Vector2>*>* chains = ChainEdges(points, edges);
    // Removes the mesh collider the 3-D writer may have left, ahead of both early returns below.
    if (TileSolidsAlive(block->solidCollider))
        px2dObjectHelper::DestroyNow(block->solidCollider);
    block->solidCollider = nullptr;
    List<TavroEngine::EdgeCollider2D*>* shapes = block->edgeShapes;
    int32_t n = chains->get_Count();
    if (n == 0)
    {
        for (int32_t i = 0; i < shapes->get_Count(); ++i)
            px2dObjectHelper::DestroyNow(shapes->get_Item(i));
        shapes->Clear();
        return;
    }
    // Goes from the end, so that removing an entry does not move those still to be visited.
    for (int32_t i = shapes->get_Count() - 1; i >= n; --i)
    {
        px2dObjectHelper::DestroyNow(shapes->get_Item(i));
        shapes->RemoveAt(i);
    }
    // Components can be added only to a living object. The surplus colliders are gone by now, but
    // the rest keep their former points.
    if (!TileSolidsAlive(block->blockObject))
        return;
    // Colliders destroyed elsewhere are replaced in their own slot, which keeps slot j paired with
    // chain j.
    for (int32_t i = 0; i < shapes->get_Count(); ++i)
        if (!TileSolidsAlive(shapes->get_Item(i)))
            shapes->set_Item(i, block->blockObject->AddComponent<TavroEngine::EdgeCollider2D>());
    while (shapes->get_Count() < n)
        shapes->Add(block->blockObject->AddComponent<TavroEngine::EdgeCollider2D>());
    for (int32_t j = 0; j < n; ++j)
        if (TileSolidsAlive(shapes->get_Item(j)))
            shapes->get_Item(j)->set_points(chains->get_Item(j));
}

// Gives directed edges as index pairs. The direction matters, because ChainEdges joins an edge's
// end only to another edge's start.
void px2dTileSolidWriter2D::BlockSolidGeometry2D(px2dTileMap* map, px2dTileBlock* block, int32_t,
                                                 int32_t baseRow, pravik::Array<Vector2>*& points,
                                                 pravik::Array<int32_t>*& edges)
{
    std::vector<Vector2> corners;
    std::vector<int32_t> pairs;
    SolidTiles tiles(map, baseRow);
    SolidTiles::Tile tile{};
    for (int32_t y = 0; y < map->blockHeight; ++y)
        for (int32_t x = 0; x < map->blockWidth; ++x)
        {
            if (!tiles.At(block, x, y, tile))
                continue;
            px2dSpriteRecord* record = tile.record;
            bool reversed = tile.Reversed();
            auto add = [&](Vector2 p)
            {
                Vector2 turned =
                    TileSolidsKit::TransformCellPoint2D(map, tile.mirrorX, tile.mirrorY, tile.quarterTurn, p);
                corners.push_back(Vector2(tile.cell.x + turned.x, tile.cell.y + turned.y));
            };
            if (record->colliderKind == px2dSpriteColliderKind::Box)
            {
                int32_t base = int32_t(corners.size());
                Vector3 c = record->colliderPoints->Data()[0];
                Vector3 e = record->colliderPoints->Data()[1];
                Vector3 mn = c - e;
                Vector3 mx = c + e;
                // The corners run around the box from its minimum, the order both edge tables
                // index. A mirrored tile takes the other table, so that its edges keep the same
                // sense of rotation as its neighbours'.
                add(Vector2(mn.x, mn.y));
                add(Vector2(mx.x, mn.y));
                add(Vector2(mx.x, mx.y));
                add(Vector2(mn.x, mx.y));
                const int32_t* table = reversed ? kMirroredBoxEdges : kBoxEdges;
                for (int32_t k = 0; k < 8; ++k)
                    pairs.push_back(table[k] + base);
            }
            else if (record->colliderKind == px2dSpriteColliderKind::Shape)
            {
                // A path of n points gives n - 1 edges when open and n when closed. A missing path
                // is skipped.
                auto addPath = [&](px2dColliderPath2D* path, bool closed)
                {
                    if (path == nullptr || path->points == nullptr)
                        return;
                    int32_t base = int32_t(corners.size());
                    int32_t n = int32_t(path->points->Length());
                    for (int32_t k = 0; k < n; ++k)
                        add(path->points->Data()[k]);
                    auto edge = [&](int32_t a, int32_t b)
                    {
                        pairs.push_back(base + a);
                        pairs.push_back(base + b);
                    };
                    if (!closed)
                    {
                        if (!reversed)
                            for (int32_t k = 0; k + 1 < n; ++k)
                                edge(k, k + 1);
                        else
                            for (int32_t k = n - 2; k >= 0; --k)
                                edge(k + 1, k);
                    }
                    else if (n > 0)
                    {
                        if (!reversed)
                        {
                            for (int32_t m = 0; m + 1 < n; ++m)
                                edge(m, m + 1);
                            edge(n - 1, 0);
                        }
                        else
                        {
                            // The remainder turns the first index n into 0: three points give 0-2,
                            // 2-1 and 1-0, the same loop walked the other way.
                            for (int32_t m = n; m >= 1; --m)
                                edge(m % n, m - 1);
                        }
                    }
                };
                for (uint32_t p = 0; p < TileSolidsLengthOf(record->edgePaths2D); ++p)
                    addPath(record->edgePaths2D->Data()[p], false);
                for (uint32_t p = 0; p < TileSolidsLengthOf(record->polygonPaths2D); ++p)
                    addPath(record->polygonPaths2D->Data()[p], true);
            }
        }
    points = TileSolidsToArray(corners);
    edges = TileSolidsToArray(pairs);
}

pravik::Array<Vector2>* px2dTileSolidWriter2D::WeldPoints2D(pravik::Array<Vector2>* points,
                                                            pravik::Array<int32_t>*& edges)
{
    return Weld(points, edges, ComparePoints2D);
}

pravik::Array<int32_t>* px2dTileSolidWriter2D::DropSharedEdges(pravik::Array<int32_t>* edges)
{
    return DropShared(edges, 2, CompareEdges);
}

// Joins edges end to start into runs of points. A chain grows only forwards from its first edge,
// so the edges 1-2, 0-1 in that order give two chains. A closed loop repeats its first point at
// the end: 0-1, 1-2, 2-3, 3-0 becomes 0 1 2 3 0 if each joint is a corner.
List<pravik::Array<Vector2>*>* px2dTileSolidWriter2D::ChainEdges(pravik::Array<Vector2>* points,
                                                                 pravik::Array<int32_t>* edges)
{
    auto* chains = pravik::New<List<pravik::Array<Vector2>*>>();
    int32_t count = int32_t(edges->Length() / 2);
    const int32_t* e = edges->Data();
    std::vector<bool> marked(size_t(count), false);
    auto direction = [&](int32_t from, int32_t to)
    { return (points->Data()[to] - points->Data()[from]).get_normalized(); };
    for (int32_t i = 0; i < count; ++i)
    {
        if (marked[size_t(i)])
            continue;
        marked[size_t(i)] = true;
        std::vector<int32_t> chain{e[2 * i], e[2 * i + 1]};
        Vector2 heading = direction(e[2 * i], e[2 * i + 1]);
        int32_t current = e[2 * i + 1];
        for (bool found = true; found;)
        {
            found = false;
            // Edges before i are marked already, so the search starts after it. It starts over for
            // each link, as the next edge may lie anywhere in the sorted list. Where several edges
            // leave a point, the first one wins and the others are left for later chains.
            for (int32_t k = i + 1; k < count; ++k)
            {
                if (marked[size_t(k)] || e[2 * k] != current)
                    continue;
                int32_t next = e[2 * k + 1];
                Vector2 turned = direction(current, next);
                // A dot product above 0.999 means a turn of less than about 2.6 degrees. For
                // points at x = 0, 1, 2 on a line the middle one is removed and the chain is just
                // the two ends. The chain holds at least two points here, so its start is never
                // removed.
                if (Vector2::Dot(turned, heading) > 0.999f)
                    chain.pop_back(); // a joint on a straight line
                chain.push_back(next);
                marked[size_t(k)] = true;
                current = next;
                heading = turned;
                found = true;
                break;
            }
        }
        // The chain's indices become coordinates here, since each collider is given its own array
        // of points.
        auto* chainPoints = pravik::Array<Vector2>::New(uint32_t(chain.size()));
        for (size_t k = 0; k < chain.size(); ++k)
            chainPoints->Data()[k] = points->Data()[chain[k]];
        chains->Add(chainPoints);
    }
    return chains;
}

int32_t px2dTileSolidWriter2D::ComparePoints2D(Vector2 a, Vector2 b)
{
    if (int32_t s = SignBeyond(a.x - b.x))
        return s;
    return SignBeyond(a.y - b.y);
}

// Fixes the width at two. As each pair was sorted beforehand, edges 3-5 and 5-3 compare equal,
// which is how the sides of two neighbouring tiles cancel.
int32_t px2dTileSolidWriter2D::CompareEdges(pravik::Array<int32_t>* sortedIndices, int32_t a, int32_t b)
{
    return CompareGroups(sortedIndices, a, b, 2);
}

} // namespace game
