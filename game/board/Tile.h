#pragma once
// Tile: one cell of the dungeon board. The field manager makes it from the
// tile prefab of its cell type (which brings the type and the walkability
// flags), sets its row and column (which moves it to the cell's centre) and
// marks it; the tile holds what the battle reads of the cell: its type,
// whether units may walk on it, what stands on it, its floor height, pit
// pulls and the pieces of its look that depend on its neighbours.
// SpinningTile turns the layers of a route endpoint; ImpactTile kills units
// thrown into it.
#include <cstdint>

#include "game/board/GameBehaviour.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/math/Rect.h"
#include "managed/engine/physics/Collision.h"
#include "managed/engine/physics/Physics2DComponents.h"
#include "platform/pravik/Array.h"
#include "platform/pravik/CountedField.h"

namespace game
{

class Trap;
class TilesetInfo;

// Moves on with every write to any tile's walkable, pit, gate or type
// fields, what the build menu's neighbour rules read: while it stands, none
// of them was written.
struct TileTraitWrites
{
    static inline uint64_t s_Writes = 0;
};

class Tile : public GameBehaviour
{
    PRAVIK_OBJECT(Tile, GameBehaviour)
public:
    // Cell types a tile prefab gives; 9 until set.
    static constexpr int32_t kFloor = 0, kWall = 1, kAbyss = 2, kExitGround = 3, kObstacle = 5, kRail = 6,
                             kSpikedWall = 7, kUnset = 9;
    // The child a type-2 tile hides while the tile set's option is off.
    static constexpr const char* kOptionalChildName = "Optional";
    // The sprite of an endpoint shape other than 1 ({0} is the shape).
    static constexpr const char* kEndpointSpriteFormat = "endpoint_{0}";

    void Ctor();

    int32_t get_Row() { return row; }
    int32_t get_Col() { return col; }
    // Each stores the index and moves the tile to the cell's centre on its
    // axis, through the position setter.
    void set_Row(int32_t value);
    void set_Col(int32_t value);
    TavroEngine::BoxCollider2D* get_WallCollider() { return wallCollider; }
    void set_WallCollider(TavroEngine::BoxCollider2D* value) { wallCollider = value; }
    int32_t get_Direction() { return direction; }
    void set_Direction(int32_t value) { direction = value; }
    Trap* get_SpellObject() { return spellObject; }
    void set_SpellObject(Trap* value) { spellObject = value; }
    int32_t get_RailEnd() { return railEnd; }
    void set_RailEnd(int32_t value) { railEnd = value; }

    bool CanHoldTrap();
    bool CanHoldSpellObject();
    bool IsWalkable(bool includePits) { return walkable || (isPit && includePits); }
    // The board's walking fields: walkable for ground units, or for flying
    // units where the cell lets them over (walkable despite the name).
    bool IsBlocked(bool flying) { return walkable || (walkableFlying && flying); }
    bool IsWalkableWithoutGate() { return (walkable || isPit) && !hasGate; }
    bool IsOccupiedOrWall();
    bool IsWallOrGate() { return type == kWall || hasGate; }
    bool IsWallOrBlocker();
    bool IsImpassable();
    bool IsOpenGround() { return !hasGate && (type == kFloor || type == kRail); }
    bool IsRail() { return type == kRail || railEnd != 0; }
    int32_t GetCellKey();
    // The pull of a sinking unit toward the cell's centre: stronger the
    // deeper it has sunk, none along the sides the pit opens to.
    TavroEngine::Vector2 GetPitPull(TavroEngine::Vector2 point, float height);

    // Engine start: the type's own set-up, then the marker visuals.
    virtual void Start();
    // A gate on a gate cell, or the endpoint look on a route endpoint.
    void BuildMarkerVisuals();

    int32_t row;
    int32_t col;
    pravik::CountedField<bool, TileTraitWrites>
        walkable; // cleared while an obstacle or a blocking trap stands here
    pravik::CountedField<bool, TileTraitWrites> isPit; // walkable when the caller counts pits
    pravik::CountedField<bool, TileTraitWrites> hasGate;
    bool isRouteEndpoint;
    Trap* trap;
    Trap* blockingObject;
    TavroEngine::GameObject* obstacle;
    float floorHeight; // negative for pits
    pravik::CountedField<int32_t, TileTraitWrites> type;
    TavroEngine::GameObject* endpointMarker; // shown for endpoint shapes 2 and 3
    GameBehaviour* gate;
    int32_t gateCode; // 10-15 on a gate cell, else -1
    bool noBuild;
    Trap* rallyOwner;
    int32_t startPointNumber;          // -1 for none
    int32_t endPointNumber;            // -1 for none
    pravik::Array<bool>* pitOpenSides; // [0] down, [1] right, [2] up, [3] left: no pull that way
    int32_t railEnd;                   // 0 none, 1 start, 2 end
    bool hasEdgeWall;
    TavroEngine::Rect edgeWallRect;
    int32_t pitIndex; // -1 outside a sacrificial pit
    TavroEngine::BoxCollider2D* wallCollider;
    int32_t direction; // 0 down, 1 left, 2 up, 3 right
    Trap* spellObject;
    // The board's own marks: whether flying units cross the cell (from the
    // prefab, kept while a blocking trap stands there), a cell next to a
    // route end that counts as reaching it, and the decoration placed on it.
    bool walkableFlying;
    bool isExitZone;
    TavroEngine::GameObject* decoration;

    // The tile set of the level being played.
    static TilesetInfo* CurrentTileSet;
};

// A route endpoint whose six layers spin while it is one.
class SpinningTile final : public Tile
{
    PRAVIK_OBJECT(SpinningTile, Tile)
public:
    static constexpr float kLayerFactors[6] = {1.0f, 0.75f, 0.5f, 0.25f, 0.1f, 0.07f};

    void Ctor();
    void Start() override;
    void Update();

    TavroEngine::GameObject* endpointExtraA;
    TavroEngine::GameObject* endpointExtraB;
    TavroEngine::Transform* layer1;
    TavroEngine::Transform* layer2;
    TavroEngine::Transform* layer3;
    TavroEngine::Transform* layer4;
    TavroEngine::Transform* layer5;
    TavroEngine::Transform* layer6;
    float spinSpeed; // degrees per second
};

// A cell that kills a unit knocked into it fast enough.
class ImpactTile final : public Tile
{
    PRAVIK_OBJECT(ImpactTile, Tile)
public:
    static constexpr float kKillSpeed = 0.3f;
    static constexpr int32_t kKnockedState = 1;
    static constexpr int32_t kImpactDeath = 7;

    void Ctor() { Tile::Ctor(); }
    void OnCollisionEnter2D(TavroEngine::Collision2D* collision) { HandleContact(collision); }
    void OnCollisionStay2D(TavroEngine::Collision2D* collision) { HandleContact(collision); }
    static void HandleContact(TavroEngine::Collision2D* collision);
};

} // namespace game
