/*
 * Decides what may stand on or cross a board cell, works out the pull inside pits, and sets up the
 * look of a cell when the engine starts it. The row and column setters place the tile, and Start
 * then reads the type, direction, position and marks, so these must be filled in first. Start ends
 * in BuildMarkerVisuals, which asks the FieldManager for the placement of a gate or the shape of a
 * route endpoint. SpinningTile adds extras and a per-frame turn for endpoints, while ImpactTile
 * reacts to physics contacts alone. The tables at the end describe the members to the runtime.
 */
#include "game/board/Tile.h"

#include "game/board/FieldManager.h"
#include "game/board/GateObject.h"
#include "game/board/PrefabLibrary.h"
#include "game/data/TilesetInfo.h"
#include "game/toolkit2d/sprites/px2dBaseSprite.h"
#include "game/traps/Trap.h"
#include "game/units/Unit.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/math/Quaternion.h"
#include "managed/engine/rendering/Renderer.h"
#include "platform/pravik/Cast.h"

namespace game
{

using TavroEngine::Object;
using TavroEngine::Vector2;

TilesetInfo* Tile::CurrentTileSet = nullptr;

namespace
{
// Asks the engine's inequality operator instead of comparing the pointer, so whatever the engine
// counts as equal to null counts as absent in the tests below.
bool Present(Object* object)
{
    return Object::op_Inequality(object, nullptr);
}
} // namespace

void Tile::Ctor()
{
    GameBehaviour::Ctor();
    walkable = true;
    // No case in Start matches this value, so a tile that was never given a type gets no set-up of
    // its own.
    type = kUnset;
    gateCode = -1;
    startPointNumber = -1;
    endPointNumber = -1;
    // GetPitPull reads entries 0 to 3 through the raw data, so the length has to stay at four.
    pitOpenSides = pravik::Array<bool>::New(4);
    pitIndex = -1;
}

void Tile::set_Row(int32_t value)
{
    row = value;
    // The half moves the tile from the cell's edge to its centre: row 0 lies at 0.5 cell heights,
    // row 3 at 3.5.
    set_Y((float(value) + 0.5f) * FieldManager::kCellHeight);
}

void Tile::set_Col(int32_t value)
{
    col = value;
    set_X((float(value) + 0.5f) * FieldManager::kCellWidth);
}

// Made from the indices, not the position, so the shift that BuildMarkerVisuals gives endpoints of
// shape 2 leaves the key alone.
int32_t Tile::GetCellKey()
{
    return FieldManager::CellKey(row, col);
}

// Of the cell types only exit ground is ruled out here; other types are kept free of traps through
// noBuild.
bool Tile::CanHoldTrap()
{
    return !noBuild && type != kExitGround && !Present(trap) && !hasGate && !isRouteEndpoint;
}

// Looks at the spellObject slot and not at trap, so one cell can hold a trap and a spell object
// together.
bool Tile::CanHoldSpellObject()
{
    return !noBuild && type != kExitGround && !Present(spellObject) && !hasGate && !isRouteEndpoint;
}

bool Tile::IsOccupiedOrWall()
{
    if (type == kWall)
        return true;
    // What stands here counts only while it makes the cell unwalkable: a trap that units can step
    // on gives false.
    if (Present(trap) || Present(blockingObject))
        return !walkable;
    return false;
}

// Unlike IsOccupiedOrWall, a blocker counts here even while the cell is walkable.
bool Tile::IsWallOrBlocker()
{
    return type == kWall || Present(blockingObject);
}

bool Tile::IsImpassable()
{
    if (type == kWall || type == kObstacle)
        return true;
    // Barricade is the one trap kind that closes a cell by itself; the walkable flag is not
    // consulted.
    if (Present(trap) && trap->kind == TrapType::Barricade)
        return true;
    return Present(blockingObject);
}

Vector2 Tile::GetPitPull(Vector2 point, float height)
{
    // Only a point below ground level over a pit is pulled. The test also keeps the division below
    // from meeting a floor height of 0.
    if (height >= 0.0f || floorHeight >= 0.0f)
        return Vector2(0.0f, 0.0f);
    const Vector2 d = get_Position() - point;
    // The share of the pit's depth already sunk: at height -0.5 over a floor of -2 it is 0.25, so
    // an offset of 0.4 gives a pull of 0.1.
    const float m = height / floorHeight;
    bool* open = pravik::NotNull(pitOpenSides)->Data();
    // The sign of d is the direction of the pull, not the side the point is on: left of the centre
    // d.x is above 0, and an open right side, entry 1, cancels it.
    const float x = (d.x > 0.0f && open[1]) || (d.x < 0.0f && open[3]) ? 0.0f : d.x * m;
    const float y = (d.y < 0.0f && open[0]) || (d.y > 0.0f && open[2]) ? 0.0f : d.y * m;
    return Vector2(x, y);
}

void Tile::Start()
{
    switch (type)
    {
    case kAbyss:
        // The tile set must be chosen before an abyss tile starts. The child is looked up only
        // when it has to be hidden.
        if (!pravik::NotNull(CurrentTileSet)->IsOptionOn())
        {
            TavroEngine::Transform* child =
                CachedTransform()->FindChildByName(System::String::New(kOptionalChildName));
            pravik::NotNull(child)->get_gameObject()->SetActive(false);
        }
        break;
    case kExitGround:
        pravik::NotNull(GetComponent<TavroEngine::Renderer>())->set_enabled(false);
        break;
    case kSpikedWall:
    {
        hasEdgeWall = true;
        // The strip is fixed from the position at this moment; moving the tile later does not move
        // it.
        const float x = get_X(), y = get_Y();
        // A strip 0.06 thick along one side of the cell, whose corner is
        // at (x - 0.12, y - 0.12).
        switch (direction)
        {
        case 0:
            edgeWallRect = TavroEngine::Rect(x - 0.12f, y - 0.12f, 0.24f, 0.06f);
            break;
        case 1:
            edgeWallRect = TavroEngine::Rect(x - 0.12f, y - 0.12f, 0.06f, 0.24f);
            break;
        case 2:
            // Starts 0.06 above the centre and is 0.06 high, so it ends at the cell's upper edge,
            // y + 0.12.
            edgeWallRect = TavroEngine::Rect(x - 0.12f, y + 0.06f, 0.24f, 0.06f);
            break;
        case 3:
            edgeWallRect = TavroEngine::Rect(x + 0.06f, y - 0.12f, 0.06f, 0.24f);
            break;
        default:
            break;
        }
        break;
    }
    default:
        break;
    }
    // Has to follow the switch: an exit ground tile has just turned its renderer off, and an
    // endpoint turns it on again.
    BuildMarkerVisuals();
}

void Tile::BuildMarkerVisuals()
{
    FieldManager* board = FieldManager::Instance;
    // A gate takes precedence: a cell marked as both gate and endpoint never gets the endpoint
    // look.
    if (hasGate)
    {
        const CellPlacement placement = pravik::NotNull(board)->GetGatePlacement(row, col);
        // An id of -1 means that no gate object is made for this cell, and the gate field keeps
        // its value.
        if (placement.id == -1)
            return;
        // The gate becomes a child of this tile, so a turn left on the tile would add to the
        // gate's own.
        CachedTransform()->set_localRotation(TavroEngine::Quaternion::get_identity());
        auto* made = pravik::Cast<TavroEngine::GameObject>(
            Object::Instantiate(PrefabLibrary::GetGatePrefab(placement.id)));
        GateObject* behaviour = pravik::NotNull(pravik::NotNull(made)->GetComponent<GateObject>());
        // Attached before the local rotation is set, because that rotation counts from the parent.
        // Three turns give 270 degrees.
        behaviour->get_transform()->set_parent(CachedTransform());
        behaviour->set_Position(0.0f, 0.0f);
        behaviour->get_transform()->set_localRotation(
            TavroEngine::Quaternion::FromEulerDegrees(0.0f, 0.0f, float(placement.turns) * 90.0f));
        behaviour->Init(get_name(), this, gateCode);
        // Stored after Init, so code run by Init does not find the new gate through this field
        // yet.
        gate = behaviour;
        return;
    }
    if (!isRouteEndpoint)
        return;
    const CellPlacement shape = pravik::NotNull(board)->GetEndpointShape(row, col);
    px2dBaseSprite* look = pravik::NotNull(sprite);
    // Shape 1 keeps the sprite it came with; shape 3 asks for "endpoint_3".
    if (shape.id != 1)
        look->SetSpriteByName(System::String::Format(kEndpointSpriteFormat, shape.id));
    pravik::NotNull(GetComponent<TavroEngine::Renderer>())->set_enabled(true);
    // Adds to the present turn, where the gate branch sets it, so a second call would turn the
    // sprite again.
    look->get_transform()->Rotate(0.0f, 0.0f, float(shape.turns) * 90.0f);
    if (shape.id == 2)
    {
        // From here on the position is no longer the centre that set_Row and set_Col gave, though
        // row and col still hold.
        CachedTransform()->Translate(-0.5f * FieldManager::kCellWidth, -0.5f * FieldManager::kCellHeight,
                                     0.0f);
        pravik::NotNull(endpointMarker)->SetActive(true);
    }
    else if (shape.id == 3)
    {
        pravik::NotNull(endpointMarker)->SetActive(true);
    }
}

void SpinningTile::Ctor()
{
    Tile::Ctor();
    spinSpeed = 100.0f;
}

void SpinningTile::Start()
{
    Tile::Start();
    // Other cells leave the extras as they are, and their references may then stay unset.
    if (!isRouteEndpoint)
        return;
    pravik::NotNull(endpointExtraA)->SetActive(true);
    pravik::NotNull(endpointExtraB)->SetActive(true);
}

void SpinningTile::Update()
{
    if (!isRouteEndpoint)
        return;
    // The order must match kLayerFactors, and an endpoint needs all six layers.
    TavroEngine::Transform* layers[6] = {layer1, layer2, layer3, layer4, layer5, layer6};
    // Scaled by the frame time to be independent of the frame rate: at 100 degrees per second,
    // 0.02 seconds turn layer1 by 2 degrees and layer6 by 0.14.
    const float step = spinSpeed * TavroEngine::Time::get_deltaTime();
    for (int32_t i = 0; i < 6; ++i)
        pravik::NotNull(layers[i])->Rotate(0.0f, 0.0f, step * kLayerFactors[i]);
}

// Called for new and for lasting contacts, so a unit already touching the cell is still caught
// when it is knocked later.
void ImpactTile::HandleContact(TavroEngine::Collision2D* collision)
{
    TavroEngine::GameObject* hit = pravik::NotNull(collision)->get_gameObject();
    if (!Present(hit))
        return;
    Unit* unit = hit->GetComponent<Unit>();
    // The death test keeps lasting contacts from killing the same unit again. A speed of exactly
    // kKillSpeed is enough to kill.
    if (!Present(unit) || unit->get_IsDead() || unit->get_State() != kKnockedState ||
        unit->get_Speed() < kKillSpeed)
        return;
    unit->Kill(kImpactDeath);
}

namespace
{
constexpr uint16_t kTileField = pravik::kFieldPublic;
// Four fields carry the private flag here although the C++ class declares them public.
pravik::FieldInfo kTileFields[] = {
    PRAVIK_FIELD(Tile, row, kTileField),
    PRAVIK_FIELD(Tile, col, kTileField),
    PRAVIK_FIELD(Tile, walkable, kTileField),
    PRAVIK_FIELD(Tile, isPit, kTileField),
    PRAVIK_FIELD(Tile, hasGate, kTileField),
    PRAVIK_FIELD(Tile, isRouteEndpoint, kTileField),
    PRAVIK_FIELD(Tile, trap, kTileField),
    PRAVIK_FIELD(Tile, blockingObject, kTileField),
    PRAVIK_FIELD(Tile, obstacle, kTileField),
    PRAVIK_FIELD(Tile, floorHeight, kTileField),
    PRAVIK_FIELD(Tile, type, kTileField),
    PRAVIK_FIELD(Tile, endpointMarker, kTileField),
    PRAVIK_FIELD(Tile, gate, kTileField),
    PRAVIK_FIELD(Tile, gateCode, kTileField),
    PRAVIK_FIELD(Tile, noBuild, kTileField),
    PRAVIK_FIELD(Tile, rallyOwner, kTileField),
    PRAVIK_FIELD(Tile, startPointNumber, kTileField),
    PRAVIK_FIELD(Tile, endPointNumber, kTileField),
    PRAVIK_FIELD(Tile, pitOpenSides, kTileField),
    PRAVIK_FIELD(Tile, railEnd, kTileField),
    PRAVIK_FIELD(Tile, hasEdgeWall, kTileField),
    PRAVIK_FIELD(Tile, edgeWallRect, kTileField),
    PRAVIK_FIELD(Tile, pitIndex, kTileField),
    PRAVIK_FIELD(Tile, wallCollider, pravik::kFieldPrivate),
    PRAVIK_FIELD(Tile, direction, pravik::kFieldPrivate),
    PRAVIK_FIELD(Tile, spellObject, pravik::kFieldPrivate),
    PRAVIK_FIELD(Tile, walkableFlying, kTileField),
    PRAVIK_FIELD(Tile, isExitZone, kTileField),
    PRAVIK_FIELD(Tile, decoration, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(Tile, CurrentTileSet, kTileField),
};
pravik::MethodInfo kTileMethods[] = {
    PRAVIK_CTOR(Tile, kPublicMethod),
    PRAVIK_METHOD(Tile, get_Row, kAccessorMethod),
    PRAVIK_METHOD(Tile, set_Row, kAccessorMethod),
    PRAVIK_METHOD(Tile, get_Col, kAccessorMethod),
    PRAVIK_METHOD(Tile, set_Col, kAccessorMethod),
    PRAVIK_METHOD(Tile, get_WallCollider, kAccessorMethod),
    PRAVIK_METHOD(Tile, set_WallCollider, kAccessorMethod),
    PRAVIK_METHOD(Tile, get_Direction, kAccessorMethod),
    PRAVIK_METHOD(Tile, set_Direction, kAccessorMethod),
    PRAVIK_METHOD(Tile, get_SpellObject, kAccessorMethod),
    PRAVIK_METHOD(Tile, set_SpellObject, kAccessorMethod),
    PRAVIK_METHOD(Tile, get_RailEnd, kAccessorMethod),
    PRAVIK_METHOD(Tile, set_RailEnd, kAccessorMethod),
    PRAVIK_METHOD(Tile, CanHoldTrap, kPublicMethod),
    PRAVIK_METHOD(Tile, CanHoldSpellObject, kPublicMethod),
    PRAVIK_METHOD(Tile, IsWalkable, kPublicMethod),
    PRAVIK_METHOD(Tile, IsBlocked, kPublicMethod),
    PRAVIK_METHOD(Tile, IsWalkableWithoutGate, kPublicMethod),
    PRAVIK_METHOD(Tile, IsOccupiedOrWall, kPublicMethod),
    PRAVIK_METHOD(Tile, IsWallOrGate, kPublicMethod),
    PRAVIK_METHOD(Tile, IsWallOrBlocker, kPublicMethod),
    PRAVIK_METHOD(Tile, IsImpassable, kPublicMethod),
    PRAVIK_METHOD(Tile, IsOpenGround, kPublicMethod),
    PRAVIK_METHOD(Tile, IsRail, kPublicMethod),
    PRAVIK_METHOD(Tile, GetCellKey, kPublicMethod),
    PRAVIK_METHOD(Tile, GetPitPull, kPublicMethod),
    PRAVIK_METHOD(Tile, Start, kVirtualMethod),
    PRAVIK_METHOD(Tile, BuildMarkerVisuals, kPublicMethod),
};
// Holds only what SpinningTile adds; the inherited fields are in Tile's table.
pravik::FieldInfo kSpinningTileFields[] = {
    PRAVIK_FIELD(SpinningTile, endpointExtraA, kTileField),
    PRAVIK_FIELD(SpinningTile, endpointExtraB, kTileField),
    PRAVIK_FIELD(SpinningTile, layer1, kTileField),
    PRAVIK_FIELD(SpinningTile, layer2, kTileField),
    PRAVIK_FIELD(SpinningTile, layer3, kTileField),
    PRAVIK_FIELD(SpinningTile, layer4, kTileField),
    PRAVIK_FIELD(SpinningTile, layer5, kTileField),
    PRAVIK_FIELD(SpinningTile, layer6, kTileField),
    PRAVIK_FIELD(SpinningTile, spinSpeed, kTileField),
};
pravik::MethodInfo kSpinningTileMethods[] = {
    PRAVIK_CTOR(SpinningTile, kPublicMethod),
    PRAVIK_METHOD(SpinningTile, Start, kVirtualMethod),
    PRAVIK_METHOD(SpinningTile, Update, kPrivateMethod),
};
pravik::MethodInfo kImpactTileMethods[] = {
    PRAVIK_CTOR(ImpactTile, kPublicMethod),
    PRAVIK_METHOD(ImpactTile, OnCollisionEnter2D, kPrivateMethod),
    PRAVIK_METHOD(ImpactTile, OnCollisionStay2D, kPrivateMethod),
    PRAVIK_METHOD(ImpactTile, HandleContact, kStaticMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(Tile,
                    {.image = kGameImage, .name = "Tile", .fields = kTileFields, .methods = kTileMethods});
PRAVIK_DEFINE_CLASS(SpinningTile, {.image = kGameImage,
                                   .name = "SpinningTile",
                                   .fields = kSpinningTileFields,
                                   .methods = kSpinningTileMethods});
PRAVIK_DEFINE_CLASS(ImpactTile, {.image = kGameImage, .name = "ImpactTile", .methods = kImpactTileMethods});

} // namespace game
