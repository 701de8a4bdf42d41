/*
 * Turns the board's cells into sprite entries, hands them to two static sprite batchers and covers
 * the walls with box colliders. BuildTileVisual draws one cell by asking the field manager for the
 * piece and the current tileset for the sprite, and AddSprite files each entry in one of five
 * lists by layer and depth. Commit comes after the cells are built, because it copies the lists
 * into the batchers' arrays; it also adds the border around the board. The field manager must be
 * set before a cell is built.
 */
#include "game/board/FieldVisualBuilder.h"

#include <initializer_list>
#include <string>

#include "game/board/FieldManager.h"
#include "game/board/Tile.h"
#include "game/data/TilesetInfo.h"
#include "managed/engine/core/Debug.h"
#include "managed/engine/core/Random.h"
#include "managed/engine/math/Quaternion.h"
#include "managed/engine/rendering/Renderer.h"

namespace game
{

namespace
{
using System::String;
using System::Collections::Generic::List;
using TavroEngine::Object;
using TavroEngine::Vector2;
using TavroEngine::Vector3;

// The depths also choose the list in AddSprite: -0.01 goes with the shallow floor entries, while
// -0.03 lies past the -0.02 limit and goes with the deep ones.
constexpr float kOverlayDepth = -0.01f;
constexpr float kRailDepth = -0.03f;

// A tileset has to be current before anything is drawn.
TilesetInfo* Tileset()
{
    return pravik::NotNull(Tile::CurrentTileSet);
}

// The fixed floor put under rails, rail ends, obstacles and spiked walls, where DrawFloor would
// pick a variant. It throws when the tileset has no floor sprite.
String* FirstFloor()
{
    TilesetInfo* tileset = Tileset();
    if (tileset->floor == nullptr || tileset->floor->Length() == 0)
        pravik::ThrowInvalidOperation("A tileset has no floor sprite.");
    return tileset->floor->Data()[0]->name;
}
} // namespace

// AddSprite adds to these lists and to the set without a null check, so they must exist before the
// first cell is built.
void FieldVisualBuilder::Ctor()
{
    TavroEngine::PravikBehaviour::Ctor();
    floorAtZero = pravik::New<Entries>();
    floorShallow = pravik::New<Entries>();
    floorDeep = pravik::New<Entries>();
    upperAtZero = pravik::New<Entries>();
    upperOffset = pravik::New<Entries>();
    missingSprites = pravik::New<System::Collections::Generic::HashSet<String*>>();
}

void FieldVisualBuilder::AddSprite(System::String* name, int32_t row, int32_t col, float rotation,
                                   bool floorLayer, float depth)
{
    auto* entry = pravik::New<px2dBatchEntry>();
    entry->kind = px2dBatchEntryKind::plainSprite;
    entry->label = name;
    entry->spriteSource = spriteCollection;
    entry->spriteIndex = 0;
    if (spriteCollection != nullptr)
    {
        entry->spriteIndex = spriteCollection->FindSpriteIdByName(name, -1);
        // A name that is not found falls back to sprite 0, so the entry is still added.
        if (entry->spriteIndex == -1)
        {
            entry->spriteIndex = 0;
            // Add is true only for a name new to the set, so a missing sprite is logged once and
            // not for every cell that uses it.
            if (name != nullptr && missingSprites->Add(name))
                TavroEngine::Debug::LogWarning(
                    String::New("The board's sprite collection has no sprite " + name->ToUtf8()));
        }
    }
    entry->localPosition = Vector3((float(col) + 0.5f) * FieldManager::kCellWidth,
                                   (float(row) + 0.5f) * FieldManager::kCellHeight, depth);
    entry->localRotation = TavroEngine::Quaternion::FromEulerDegrees(0.0f, 0.0f, rotation);
    entry->entryScale = Vector3(1.0f, 1.0f, 1.0f);
    // Built from the position, rotation and scale just stored, so it has to follow them and be
    // made again if one of them changes.
    entry->placementMatrix = TavroEngine::Matrix4x4::FromTranslationRotationScale(
        entry->localPosition, entry->localRotation, entry->entryScale);
    // The exact comparison with 0 works because callers pass a literal 0.0f for it. The separate
    // lists let Commit put the entries in order of depth without sorting.
    if (floorLayer)
        (depth == 0.0f ? floorAtZero : depth < -0.02f ? floorDeep : floorShallow)->Add(entry);
    else
        (depth == 0.0f ? upperAtZero : upperOffset)->Add(entry);
}

// Draws one cell. A rail end is tried first and replaces the drawing for the cell's kind, so such
// a cell is not drawn twice.
void FieldVisualBuilder::BuildTileVisual(int32_t kind, int32_t row, int32_t col)
{
    if (DrawRailEnd(row, col) != 0)
        return;
    switch (kind)
    {
    case Tile::kFloor:
        DrawFloor(row, col);
        break;
    case Tile::kWall:
        DrawWall(row, col);
        break;
    case Tile::kAbyss:
        DrawAbyss(row, col);
        break;
    case Tile::kObstacle:
        DrawObstacle(row, col);
        break;
    case Tile::kRail:
        DrawRail(row, col);
        break;
    case Tile::kSpikedWall:
        DrawSpikedWall(row, col);
        break;
    default:
        break; // exit ground shows its tile's own sprite
    }
}

// Returns 1 when the cell carries a rail end and has been drawn, otherwise 0 so that
// BuildTileVisual goes on by kind. It stacks three sprites: the floor, a straight rail just in
// front of it and the end piece in the upper layer.
int32_t FieldVisualBuilder::DrawRailEnd(int32_t row, int32_t col)
{
    Tile* tile = fieldManager->GetTile(row, col);
    if (tile == nullptr || tile->railEnd == 0)
        return 0;
    const int32_t index = fieldManager->GetRailPiece(row, col).second;
    AddSprite(FirstFloor(), row, col, 0.0f, true, 0.0f);
    AddSprite(Tileset()->PickRailSprite(true), row, col, float(index * 90), true, kOverlayDepth);
    // The end piece has a front, so a quarter turn is not enough: it is turned round when the rail
    // goes on above or to the left. With index 1, a rail on the left gives 180 + 90 = 270 and one
    // on the right gives 90.
    const bool turned = (index == 0 && fieldManager->IsKind(row + 1, col, Tile::kRail)) ||
                        (index == 1 && fieldManager->IsKind(row, col - 1, Tile::kRail));
    AddSprite(Tileset()->PickRailEndSprite(tile->railEnd), row, col, float((turned ? 180 : 0) + index * 90),
              false, 0.0f);
    return 1;
}

void FieldVisualBuilder::DrawFloor(int32_t row, int32_t col)
{
    TileSpriteInfo* variant = pravik::NotNull(Tileset()->PickFloorVariant());
    // The upper bound of the integer Range is exclusive, so the turns are 0, 90, 180 or 270
    // degrees.
    const float rotation = variant->rotationEnabled ? float(TavroEngine::Random::Range(0, 4) * 90) : 0.0f;
    // Without a floor object Commit skips the floor lists, so plain floor then goes to the upper
    // lists.
    const bool floorLayer = !TavroEngine::Object::op_Equality(floorBatcherObject, nullptr);
    AddSprite(variant->name, row, col, rotation, floorLayer, 0.0f);
}

// Draws the piece that fits the neighbours, then an overlay for each inner corner that
// GetWallCornerMask reports.
void FieldVisualBuilder::DrawWall(int32_t row, int32_t col)
{
    auto [piece, rotation] = fieldManager->GetWallPiece(row, col);
    AddSprite(Tileset()->PickWallSprite(piece), row, col, piece == 5 ? 0.0f : float(rotation), false, 0.0f);
    const int32_t corners = fieldManager->GetWallCornerMask(row, col);
    for (int32_t k = 0; k < 4; ++k)
    {
        // Bit 0, below left, is turned by 180, bit 1 by 270, bit 2 by 0 and bit 3 by 90.
        // DrawBorder uses the same turns for the same corners.
        if (corners & (1 << k))
            AddSprite(Tileset()->PickWallSprite(-1), row, col, float((180 + 90 * k) % 360), false,
                      kOverlayDepth);
    }
}

// Draws either a pit or a plain abyss cell. A plain one gets a rim on each side that does not
// border on abyss, and then the corner sprites.
void FieldVisualBuilder::DrawAbyss(int32_t row, int32_t col)
{
    Tile* tile = fieldManager->GetTile(row, col);
    // A pit has one sprite for a two by two block, drawn from its lower left cell; the other cells
    // add nothing, and no pit cell gets a rim.
    if (tile != nullptr && tile->pitIndex != -1)
    {
        if (fieldManager->IsPitBlockCorner(row, col))
            AddSprite(String::New(kPitSprite), row, col, 0.0f, true, kOverlayDepth);
        return;
    }
    // Above, left, below, right.
    const int32_t steps[4][2] = {{1, 0}, {0, -1}, {-1, 0}, {0, 1}};
    for (int32_t k = 0; k < 4; ++k)
    {
        if (!fieldManager->IsKind(row + steps[k][0], col + steps[k][1], Tile::kAbyss))
            AddSprite(Tileset()->PickAbyssSprite(true), row, col, float(90 * k), true, kOverlayDepth);
    }
    // Without a centre sprite in the tileset, the corners are left out.
    if (Tileset()->PickAbyssCentreSprite() == nullptr)
        return;
    const int32_t corners = fieldManager->GetAbyssCornerMask(row, col);
    for (int32_t k = 0; k < 4; ++k)
    {
        // The bit order of GetAbyssCornerMask follows the turns, from above left at 0 degrees to
        // above right at 270.
        if (corners & (1 << k))
            AddSprite(Tileset()->PickAbyssCentreSprite(), row, col, float(90 * k), true, kOverlayDepth);
    }
}

// Piece 0 is the straight one, which PickRailSprite is asked for with true. The rail goes into the
// deep floor list, unlike the rail under an end piece, which goes into the shallow one.
void FieldVisualBuilder::DrawRail(int32_t row, int32_t col)
{
    auto [piece, index] = fieldManager->GetRailPiece(row, col);
    AddSprite(FirstFloor(), row, col, 0.0f, true, 0.0f);
    AddSprite(Tileset()->PickRailSprite(piece == 0), row, col, float(index * 90), true, kRailDepth);
}

// The floor goes into the floor layer and the obstacle into the upper one, so the two end up in
// different batchers.
void FieldVisualBuilder::DrawObstacle(int32_t row, int32_t col)
{
    AddSprite(FirstFloor(), row, col, 0.0f, true, 0.0f);
    AddSprite(Tileset()->PickObstacleSprite(), row, col, 0.0f, false, 0.0f);
}

void FieldVisualBuilder::DrawSpikedWall(int32_t row, int32_t col)
{
    Tile* tile = fieldManager->GetTile(row, col);
    const int32_t facing = tile ? tile->direction : 0;
    // The unturned sprite faces up. A direction outside 0 to 3 is drawn unturned, and a cell
    // without a tile is treated as facing down.
    const float rotations[4] = {180.0f, 90.0f, 0.0f, 270.0f}; // down, left, up, right
    AddSprite(FirstFloor(), row, col, 0.0f, true, 0.0f);
    AddSprite(Tileset()->PickSpikedWallSprite(4), row, col,
              facing >= 0 && facing < 4 ? rotations[facing] : 0.0f, false, 0.0f);
}

// Surrounds the board with wall pieces kBorder cells deep. All of them go into the upper lists, so
// Commit can call this after the floor batch is finished but must do so before it gathers the
// upper one.
void FieldVisualBuilder::DrawBorder()
{
    const int32_t rows = fieldManager->get_Rows(), columns = fieldManager->get_Columns();
    auto wall = [&](int32_t r, int32_t c) { return fieldManager->IsKind(r, c, Tile::kWall); };
    for (int32_t r = -kBorder; r < rows + kBorder; ++r)
    {
        for (int32_t c = -kBorder; c < columns + kBorder; ++c)
        {
            if (fieldManager->IsInsideGrid(r, c))
                continue;
            // Next to a board cell that is not a wall: the piece facing the board.
            const bool below = r == -1 && c >= 0 && c < columns, above = r == rows && c >= 0 && c < columns;
            const bool left = c == -1 && r >= 0 && r < rows, right = c == columns && r >= 0 && r < rows;
            // Piece 4 has one open side, and the turns match those in kWallPieces: 0 opens
            // upwards, 180 downwards, 270 to the right and 90 to the left, in each case towards
            // the board.
            if (below && !wall(0, c))
                AddSprite(Tileset()->PickWallSprite(4), r, c, 0.0f, false, 0.0f);
            else if (above && !wall(rows - 1, c))
                AddSprite(Tileset()->PickWallSprite(4), r, c, 180.0f, false, 0.0f);
            else if (left && !wall(r, 0))
                AddSprite(Tileset()->PickWallSprite(4), r, c, 270.0f, false, 0.0f);
            else if (right && !wall(r, columns - 1))
                AddSprite(Tileset()->PickWallSprite(4), r, c, 90.0f, false, 0.0f);
            else
                AddSprite(Tileset()->PickWallSprite(5), r, c, 0.0f, false, 0.0f);
            // Where the board's side cell is a wall, corners close its ends.
            if (above && wall(rows - 1, c))
            {
                // An overlay is needed where the wall run along the edge stops, since the outside
                // cell is a full piece there. The column checks keep the neighbour on the board.
                if (c > 0 && !wall(rows - 1, c - 1))
                    AddSprite(Tileset()->PickWallSprite(-1), r, c, 180.0f, false, kOverlayDepth);
                if (c < columns - 1 && !wall(rows - 1, c + 1))
                    AddSprite(Tileset()->PickWallSprite(-1), r, c, 270.0f, false, kOverlayDepth);
            }
            if (left && wall(r, 0))
            {
                if (r > 0 && !wall(r - 1, 0))
                    AddSprite(Tileset()->PickWallSprite(-1), r, c, 270.0f, false, kOverlayDepth);
                if (r < rows - 1 && !wall(r + 1, 0))
                    AddSprite(Tileset()->PickWallSprite(-1), r, c, 0.0f, false, kOverlayDepth);
            }
            if (right && wall(r, columns - 1))
            {
                if (r > 0 && !wall(r - 1, columns - 1))
                    AddSprite(Tileset()->PickWallSprite(-1), r, c, 180.0f, false, kOverlayDepth);
                if (r < rows - 1 && !wall(r + 1, columns - 1))
                    AddSprite(Tileset()->PickWallSprite(-1), r, c, 90.0f, false, kOverlayDepth);
            }
        }
    }
    // The board's corner cells that are not walls: an overlay on the outside diagonal.
    const int32_t corners[4][4] = {{0, 0, -1, -1},
                                   {0, columns - 1, -1, columns},
                                   {rows - 1, columns - 1, rows, columns},
                                   {rows - 1, 0, rows, -1}};
    for (int32_t k = 0; k < 4; ++k)
    {
        // An empty board has no corner cells, so nothing is added for it.
        if (rows > 0 && columns > 0 && !wall(corners[k][0], corners[k][1]))
            AddSprite(Tileset()->PickWallSprite(-1), corners[k][2], corners[k][3], float(90 * k), false,
                      kOverlayDepth);
    }
}

// Adds one box collider for each rectangle from FindWallRectangles and returns how many there are.
// Without an upper object it adds none and returns 0.
int32_t FieldVisualBuilder::BuildWallColliders()
{
    colliderCount = 0;
    List<WallRectangle>* rectangles = fieldManager->FindWallRectangles();
    if (Object::op_Implicit(upperBatcherObject))
    {
        const float w = FieldManager::kCellWidth, h = FieldManager::kCellHeight;
        for (WallRectangle r : *rectangles)
        {
            auto* collider = upperBatcherObject->AddComponent<TavroEngine::BoxCollider2D>();
            collider->set_size(Vector2(float(r.width) * w, float(r.height) * h));
            // The offset is the rectangle's centre, and r.row is its top row. First column 2,
            // width 3, row 4 and height 2 give 2 + 1.5 = 3.5 cell widths and 5 - 1 = 4 cell
            // heights.
            collider->set_offset(Vector2(float(r.firstColumn) * w + float(r.width) * w * 0.5f,
                                         float(r.row + 1) * h - float(r.height) * h * 0.5f));
            collider->set_sharedMaterial(wallMaterial);
            for (int32_t row = r.row - r.height + 1; row <= r.row; ++row)
            {
                for (int32_t col = r.firstColumn; col < r.firstColumn + r.width; ++col)
                {
                    // All tiles under a rectangle share its collider, so a change to it through
                    // one tile affects the others too.
                    if (Tile* tile = fieldManager->GetTile(row, col))
                        tile->set_WallCollider(collider);
                }
            }
            ++colliderCount;
        }
    }
    TavroEngine::Debug::Log(
        String::New("Board walls covered by " + std::to_string(colliderCount) + " colliders"));
    return colliderCount;
}

namespace
{
// The entries of the lists in turn, as the batcher's array.
pravik::Array<px2dBatchEntry*>* Concatenate(std::initializer_list<FieldVisualBuilder::Entries*> lists)
{
    size_t count = 0;
    for (FieldVisualBuilder::Entries* list : lists)
        count += size_t(list->get_Count());
    // The array has a fixed length, hence the counting pass first. The entries keep the order of
    // the lists.
    auto* entries = pravik::Array<px2dBatchEntry*>::New(count);
    size_t next = 0;
    for (FieldVisualBuilder::Entries* list : lists)
    {
        for (px2dBatchEntry* entry : *list)
            entries->Data()[next++] = entry;
    }
    return entries;
}

// The batcher the object carries, added when it has none.
px2dStaticSpriteBatcher* BatcherOf(TavroEngine::GameObject* holder)
{
    auto* batcher = holder->GetComponent<px2dStaticSpriteBatcher>();
    return Object::op_Implicit(batcher) ? batcher : holder->AddComponent<px2dStaticSpriteBatcher>();
}
} // namespace

// Fills both batchers and then adds the colliders. Each half is skipped when its object is
// missing.
void FieldVisualBuilder::Commit()
{
    if (Object::op_Implicit(floorBatcherObject))
    {
        px2dStaticSpriteBatcher* floor = BatcherOf(floorBatcherObject);
        // The batchers make no colliders of their own; the walls get theirs from
        // BuildWallColliders.
        floor->SetBatchFlag(px2dStaticSpriteBatcher::makeColliders, false);
        // Refresh has to come after the new entries are set. The lists run from depth 0 to the
        // deepest offset.
        floor->batchEntries = Concatenate({floorAtZero, floorShallow, floorDeep});
        floor->Refresh();
    }
    // Must stay ahead of the upper batch, which would otherwise be gathered without the border's
    // sprites.
    DrawBorder();
    if (Object::op_Implicit(upperBatcherObject))
    {
        px2dStaticSpriteBatcher* upper = BatcherOf(upperBatcherObject);
        upper->SetBatchFlag(px2dStaticSpriteBatcher::makeColliders, false);
        upper->batchEntries = Concatenate({upperAtZero, upperOffset});
        if (auto* renderer = upperBatcherObject->GetComponent<TavroEngine::Renderer>())
            renderer->set_sortingOrder(kUpperSortingOrder);
        upper->Refresh();
    }
    BuildWallColliders();
}

namespace
{
// The five public fields are references that the builder reads but never sets itself; the private
// ones are its own working state.
pravik::FieldInfo kVisualBuilderFields[] = {
    PRAVIK_FIELD(FieldVisualBuilder, fieldManager, pravik::kFieldPublic),
    PRAVIK_FIELD(FieldVisualBuilder, spriteCollection, pravik::kFieldPublic),
    PRAVIK_FIELD(FieldVisualBuilder, floorBatcherObject, pravik::kFieldPublic),
    PRAVIK_FIELD(FieldVisualBuilder, upperBatcherObject, pravik::kFieldPublic),
    PRAVIK_FIELD(FieldVisualBuilder, wallMaterial, pravik::kFieldPublic),
    PRAVIK_FIELD(FieldVisualBuilder, floorAtZero, pravik::kFieldPrivate),
    PRAVIK_FIELD(FieldVisualBuilder, floorShallow, pravik::kFieldPrivate),
    PRAVIK_FIELD(FieldVisualBuilder, floorDeep, pravik::kFieldPrivate),
    PRAVIK_FIELD(FieldVisualBuilder, upperAtZero, pravik::kFieldPrivate),
    PRAVIK_FIELD(FieldVisualBuilder, upperOffset, pravik::kFieldPrivate),
    PRAVIK_FIELD(FieldVisualBuilder, colliderCount, pravik::kFieldPrivate),
    PRAVIK_FIELD(FieldVisualBuilder, missingSprites, pravik::kFieldPrivate),
};
// The drawing methods are not registered; they are reached through BuildTileVisual and Commit.
pravik::MethodInfo kVisualBuilderMethods[] = {
    PRAVIK_CTOR(FieldVisualBuilder, kPublicMethod),
    PRAVIK_METHOD(FieldVisualBuilder, BuildTileVisual, kPublicMethod),
    PRAVIK_METHOD(FieldVisualBuilder, Commit, kPublicMethod),
    PRAVIK_METHOD(FieldVisualBuilder, BuildWallColliders, kPublicMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(FieldVisualBuilder, {.image = kGameImage,
                                         .name = "FieldVisualBuilder",
                                         .fields = kVisualBuilderFields,
                                         .methods = kVisualBuilderMethods});

} // namespace game
