#pragma once
// px2dStaticSpriteBatcher: many sprites and text blocks that never move
// relative to each other drawn as one mesh, one sub-mesh per run of equal
// materials. Each entry says what to draw, where and with which tint; a
// rebuild orders the entries (drawn opaque-queue ones first, then the other
// drawn ones, then the grouping nodes) so that runs stay long, and writes
// every entry's geometry, placed by its matrix, into arrays sized exactly by
// a counting pass.
#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/sprites/px2dSpriteCollectionData.h"
#include "game/toolkit2d/text/px2dTextSettings.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/math/Color.h"
#include "managed/engine/math/Matrix4x4.h"
#include "managed/engine/math/Quaternion.h"
#include "managed/engine/physics/PhysicsComponents.h"
#include "managed/engine/rendering/Mesh.h"

namespace game
{

enum class px2dBatchEntryKind : int32_t
{
    emptySlot = 0, // nothing drawn: a grouping node
    plainSprite = 1,
    tiledSprite = 2,
    slicedSprite = 3,
    clippedSprite = 4,
    textBlock = 5,
};
PRAVIK_ENUM(px2dBatchEntryKind);

class px2dBatchEntry final : public pravik::Object
{
    PRAVIK_OBJECT(px2dBatchEntry, pravik::Object)
public:
    static constexpr int32_t ownBoxCollider = 1;
    static constexpr int32_t frameOnly = 2;

    void Ctor();

    bool IsDrawn() { return kind != px2dBatchEntryKind::emptySlot; }
    bool HasEntryFlag(int32_t bit) { return (entryFlags & bit) != 0; }
    void SetEntryFlag(int32_t bit, bool on) { entryFlags = on ? (entryFlags | bit) : (entryFlags & ~bit); }
    // Null without a collection or with sprite -1.
    px2dSpriteRecord* SpriteRecord();

    // The fields by what they mean for the entry's kind: a clipped sprite's
    // clip rectangle and a sliced one's borders share the two corners.
    TavroEngine::Vector2 get_ClipRegionLow() { return cornerLow; }
    void set_ClipRegionLow(TavroEngine::Vector2 value) { cornerLow = value; }
    TavroEngine::Vector2 get_BorderLow() { return cornerLow; }
    void set_BorderLow(TavroEngine::Vector2 value) { cornerLow = value; }
    TavroEngine::Vector2 get_ClipRegionHigh() { return cornerHigh; }
    void set_ClipRegionHigh(TavroEngine::Vector2 value) { cornerHigh = value; }
    TavroEngine::Vector2 get_BorderHigh() { return cornerHigh; }
    void set_BorderHigh(TavroEngine::Vector2 value) { cornerHigh = value; }
    TavroEngine::Vector2 get_ExtentSize() { return extent; }
    void set_ExtentSize(TavroEngine::Vector2 value) { extent = value; }
    float get_BoxDepthOffset() { return boxDepthOffset; }
    void set_BoxDepthOffset(float value) { boxDepthOffset = value; }
    float get_BoxDepthExtent() { return boxDepthExtent; }
    void set_BoxDepthExtent(float value) { boxDepthExtent = value; }
    System::String* get_TextContent() { return textContent; }
    void set_TextContent(System::String* value) { textContent = value; }
    TavroEngine::Vector3 get_BoxCentre() { return boxCentre; }
    void set_BoxCentre(TavroEngine::Vector3 value) { boxCentre = value; }
    TavroEngine::Vector3 get_BoxExtents() { return boxExtents; }
    void set_BoxExtents(TavroEngine::Vector3 value) { boxExtents = value; }

    // What a plain sprite's write reads and writes lies first, in as few
    // cache lines as it fits: a large batch's entries stream through the
    // caches once a write.
    px2dBatchEntryKind kind;
    int32_t spriteIndex; // -1: no sprite
    px2dSpriteCollectionData* spriteSource;
    TavroEngine::Matrix4x4 placementMatrix; // entry space to batcher space, parents included
    TavroEngine::Color tint;
    TavroEngine::Vector3 spriteScale;
    TavroEngine::Vector3 boxCentre;
    TavroEngine::Vector3 boxExtents;
    int32_t anchor;
    int32_t entryFlags;
    int32_t parentIndex; // -1: none
    int32_t textIndex;
    System::String* label;
    TavroEngine::Quaternion localRotation;
    TavroEngine::Vector3 localPosition;
    TavroEngine::Vector3 entryScale;
    TavroEngine::Vector2 cornerLow;  // clip lower-left, or left and bottom insets
    TavroEngine::Vector2 cornerHigh; // clip upper-right, or right and top insets
    TavroEngine::Vector2 extent;     // pixels
    float boxDepthOffset;
    float boxDepthExtent;
    System::String* textContent;
};

class px2dStaticSpriteBatcher final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(px2dStaticSpriteBatcher, TavroEngine::PravikBehaviour)
public:
    static constexpr int32_t currentFormatVersion = 3;
    static constexpr int32_t makeColliders = 1;
    static constexpr int32_t flattenDepth = 2;
    static constexpr const char* kShortBoxText =
        "A batched sprite's box collider has fewer than two points: ";

    void Ctor();

    bool HasBatchFlag(int32_t bit) { return (batchFlags & bit) != 0; }
    void SetBatchFlag(int32_t bit, bool on);
    void RebuildBatch();
    void Refresh() { RebuildBatch(); }
    bool UpgradeFormat();
    void UpdatePlacementMatrices();
    void OrderEntries();
    void WriteBatchMesh();
    TavroEngine::Material* EntryMaterial(px2dBatchEntry* entry);
    // The colliders of the entries: one merged mesh collider (3-D) or an
    // edge collider per outline (2-D), after the records' physics.
    void WriteBatchColliders();
    void WriteBatchColliders3D(TavroEngine::MeshCollider* meshCollider, bool flatten, int32_t vertexCount,
                               int32_t indexCount);
    void WriteBatchColliders2D(pravik::Array<TavroEngine::EdgeCollider2D*>* edgeShapes, int32_t pathCount);
    bool IsLegacyCollection(TavroEngine::Object* object);

    // Engine messages.
    void Awake() { RebuildBatch(); }
    void OnDestroy();

    int32_t formatVersion;
    pravik::Array<px2dBatchEntry*>* batchEntries;
    pravik::Array<px2dTextSettings*>* textRecords;
    px2dSpriteCollectionData* legacyCollection;
    int32_t batchFlags;
    TavroEngine::Mesh* batchMesh;     // run time
    TavroEngine::Mesh* collisionMesh; // run time
    TavroEngine::Vector3 batchScale;
};

} // namespace game
