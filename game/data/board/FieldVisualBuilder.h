#pragma once
// FieldVisualBuilder: the scene behaviour that dresses the board. During the
// build it receives every cell with its kind, chooses sprites from the
// current tileset by the cell's neighbourhood, and collects them for the
// floor and the upper layer (each sorted by depth: base sprites at 0,
// overlays at -0.01, rail bodies at -0.03); its commit adds the wall band
// around the board and finds the rectangles the wall colliders cover.
//
// The two layers are handed to the toolkit's static sprite batchers once
// those are part of the scene; until then the collected placements are the
// builder's result.
#include <cstdint>

#include "game/toolkit2d/sprites/px2dSpriteCollectionData.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/math/Matrix4x4.h"
#include "platform/pravik/Collections/List.h"

namespace game
{

class FieldManager;

// One sprite placed on the board: the collection's sprite and where it goes.
class FieldSpriteEntry final : public pravik::Object
{
    PRAVIK_OBJECT(FieldSpriteEntry, pravik::Object)
public:
    void Ctor() {}

    System::String* spriteName;
    int32_t spriteId; // the collection's id for the name (its default when missing)
    int32_t row;      // may lie outside the board (the border band)
    int32_t col;
    float rotation; // degrees about the viewing axis
    float depth;
    TavroEngine::Matrix4x4 placementMatrix;
};

class FieldVisualBuilder final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(FieldVisualBuilder, TavroEngine::PravikBehaviour)
public:
    using Entries = System::Collections::Generic::List<FieldSpriteEntry*>;
    static constexpr int32_t kBorder = 5;
    static constexpr const char* kPitSprite = "abyss-pit-block";

    void Ctor();

    // Draws one cell (the field manager calls it for every cell, rows and
    // columns from 0 upward).
    void BuildTileVisual(int32_t kind, int32_t row, int32_t col);
    // The border band, then the wall rectangles; the count is logged.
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
    int32_t BuildWallColliders();

    FieldManager* fieldManager;
    px2dSpriteCollectionData* spriteCollection;  // may be null: every sprite gets id 0
    TavroEngine::GameObject* floorBatcherObject; // null: floor sprites go to the upper layer
    TavroEngine::GameObject* upperBatcherObject;
    Entries* floorAtZero;
    Entries* floorShallow;
    Entries* floorDeep;
    Entries* upperAtZero;
    Entries* upperOffset;
    int32_t colliderCount; // wall rectangles found by the last commit
};

} // namespace game
