#pragma once
// FieldVisualBuilder: the scene behaviour that dresses the board. During the
// build it receives every cell with its kind, chooses sprites from the
// current tileset by the cell's neighbourhood, and collects them for the
// floor and the upper layer (each sorted by depth: base sprites at 0,
// overlays at -0.01, rail bodies at -0.03); its commit adds the wall band
// around the board, hands both layers to their static sprite batchers and
// covers the walls and obstacles with as few box colliders as it finds.
// Each entry's label is its sprite's name.
#include <cstdint>

#include "game/toolkit2d/batcher/px2dStaticSpriteBatcher.h"
#include "game/toolkit2d/sprites/px2dSpriteCollectionData.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/physics/Physics2DComponents.h"
#include "platform/pravik/collections/HashSet.h"
#include "platform/pravik/collections/List.h"

namespace game
{

class FieldManager;

class FieldVisualBuilder final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(FieldVisualBuilder, TavroEngine::PravikBehaviour)
public:
    using Entries = System::Collections::Generic::List<px2dBatchEntry*>;
    static constexpr int32_t kBorder = 5;
    static constexpr int32_t kUpperSortingOrder = 15;
    static constexpr const char* kPitSprite = "abyss-pit-block";

    void Ctor();

    // Draws one cell (the field manager calls it for every cell, rows and
    // columns from 0 upward).
    void BuildTileVisual(int32_t kind, int32_t row, int32_t col);
    // The floor batcher, the border band, the upper batcher, then the wall
    // colliders; the count is logged.
    void Commit();

    void AddSprite(System::String* name, int32_t row, int32_t col, float rotation, bool floorLayer,
                   float depth);
    int32_t DrawRailEnd(int32_t row, int32_t col);
    void DrawFloor(int32_t row, int32_t col);
    void DrawWall(int32_t row, int32_t col);
    void DrawAbyss(int32_t row, int32_t col);
    void DrawRail(int32_t row, int32_t col);
    void DrawObstacle(int32_t row, int32_t col);
    void DrawSpikedWall(int32_t row, int32_t col);
    void DrawBorder();
    // A box collider on the upper batcher object per wall rectangle, largest
    // first; each covered tile keeps its collider.
    int32_t BuildWallColliders();

    FieldManager* fieldManager;
    px2dSpriteCollectionData* spriteCollection;  // may be null: every sprite gets id 0
    TavroEngine::GameObject* floorBatcherObject; // null: floor sprites go to the upper layer
    TavroEngine::GameObject* upperBatcherObject; // null: no upper batch and no wall colliders
    TavroEngine::PhysicsMaterial2D* wallMaterial;
    Entries* floorAtZero;
    Entries* floorShallow;
    Entries* floorDeep;
    Entries* upperAtZero;
    Entries* upperOffset;
    int32_t colliderCount; // wall colliders made by the last commit
    System::Collections::Generic::HashSet<System::String*>* missingSprites; // each logged once
};

} // namespace game
