#pragma once
// px2dBaseSprite: what every drawable toolkit sprite shares. It knows which
// collection and record it shows, its tint, the sprite scale (applied to the
// geometry, never to the transform; negative components flip), the
// renderer's sorting order and the colliders that follow the record's
// collider data. Each setter compares first and triggers the narrowest
// rebuild (colours, positions or the whole geometry); the kinds supply the
// mesh through the abstract operations.
#include <bit>
#include <cstddef>
#include <cstring>

#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/sprites/px2dSpriteCollectionData.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/math/Color.h"
#include "managed/engine/math/Color32.h"
#include "managed/engine/math/VectorMath.h"
#include "managed/engine/physics/PhysicsComponents.h"
#include "managed/engine/rendering/Mesh.h"
#include "managed/engine/rendering/Renderer.h"
#include "platform/pravik/Delegate.h"
#include "platform/pravik/collections/List.h"

namespace game
{

class px2dBaseSprite;

// Raised after a sprite switch, a scale change or a rebuild.
class px2dSpriteSwitchedHandler final : public pravik::DelegateOf<void(px2dBaseSprite*)>
{
    PRAVIK_OBJECT(px2dSpriteSwitchedHandler, pravik::DelegateOf<void(px2dBaseSprite*)>)
};

class px2dBaseSprite : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(px2dBaseSprite, TavroEngine::PravikBehaviour)
public:
    using Vector2 = TavroEngine::Vector2;
    using Vector3 = TavroEngine::Vector3;
    using Vector4 = TavroEngine::Vector4;
    using Color = TavroEngine::Color;
    using Color32 = TavroEngine::Color32;
    using Bounds = TavroEngine::Bounds;

    // White, unit scale, sprite 0, empty collider lists of room for one.
    void Ctor();

    // The ten overridable operations, in their slot order.
    virtual void ApplyMaterial() = 0;
    virtual void RefreshColors() = 0;
    virtual void RefreshPositions() = 0;
    virtual void RefreshGeometry() = 0;
    virtual int32_t VertexCount() = 0;
    virtual void Build() = 0;
    virtual void ResizeBy(Vector3 minDelta, Vector3 maxDelta);
    virtual bool WantsBoxCollider() { return false; }
    virtual void RefreshCollider();
    virtual void BuildCollider();
    virtual void Rebuild();
    virtual bool UsesCollection(px2dSpriteCollectionData* collection);

    // Asks for the lines a change of colour or scale reads past the first
    // (the base's and the two after its fields, where the plain kind keeps
    // its mesh, the kept colour place and what it uploaded), so that a
    // caller about to make such changes has their misses overlap its own
    // work instead of meeting them one after another.
    void WarmForChanges()
    {
        const char* at = reinterpret_cast<const char*>(this);
        __builtin_prefetch(at + 64);
        __builtin_prefetch(at + 192);
        __builtin_prefetch(at + 256);
    }
    // The same for a colour change alone (a fade's frame): the tint's line
    // and the plain kind's mesh and kept colour place, not the line of what
    // a rescale uploads.
    void WarmForColourChange()
    {
        const char* at = reinterpret_cast<const char*>(this);
        __builtin_prefetch(at + 64);
        __builtin_prefetch(at + 192);
    }
    Color GetColor() { return tint; }
    // In line: a fade sets its colour every frame.
    void SetColor(Color value)
    {
        if (!AlphaClearlyMoved(value) && value == tint)
            return;
        tint = value;
        ResolveCollectionInstance();
        RefreshColors();
    }
    Vector3 GetScale() { return spriteScale; }
    void SetScale(Vector3 value);
    bool IsFlippedX() { return spriteScale.x < 0; }
    void SetFlippedX(bool flipped);
    bool IsFlippedY() { return spriteScale.y < 0; }
    void SetFlippedY(bool flipped);

    px2dSpriteCollectionData* GetCollection() { return spriteCollection; }
    void SetCollection(px2dSpriteCollectionData* collection);
    // A destroyed collection instance counts as none.
    void ResolveCollectionInstance()
    {
        if (!TavroEngine::Object::op_Implicit(collectionInstance))
            ResolveCollectionInstanceAgain();
    }
    int32_t GetSpriteIndex() { return spriteIndex; }
    void SetSpriteIndex(int32_t newIndex);
    void ShowSprite(int32_t newIndex) { SetSpriteIndex(newIndex); }
    bool SetSpriteByName(System::String* name);
    void SetSpriteFrom(px2dSpriteCollectionData* collection, int32_t index);
    bool SetSpriteFromByName(px2dSpriteCollectionData* collection, System::String* name);
    int32_t IndexOfSpriteName(System::String* name);

    // Null without a collection instance. Built into its callers: a fade's
    // and a rescale's every frame look the record up.
    [[gnu::always_inline]] px2dSpriteRecord* GetCurrentRecord()
    {
        ResolveCollectionInstance();
        if (!TavroEngine::Object::op_Implicit(collectionInstance))
            return nullptr;
        pravik::Array<px2dSpriteRecord*>* records = collectionInstance->spriteRecords;
        if (records != nullptr && spriteIndex >= 0 && uint32_t(spriteIndex) < records->Length())
            return records->Data()[spriteIndex];
        return CheckedCurrentRecord();
    }
    int32_t RecordVertexCount();
    int32_t RecordIndexCount();
    int32_t FillPositions(pravik::Array<Vector3>* positions, pravik::Array<Vector3>* normals,
                          pravik::Array<Vector4>* tangents);
    // The same from a record already looked up (the current one).
    int32_t FillPositionsFrom(px2dSpriteRecord* record, pravik::Array<Vector3>* positions,
                              pravik::Array<Vector3>* normals, pravik::Array<Vector4>* tangents);
    void FillColors(pravik::Array<Color32>* colors);
    // The tint as every vertex stores it (premultiplied where the collection
    // is). In line for a fade, which changes the alpha alone every frame:
    // the colour bytes packed last stand when the colour's own bytes are
    // those they were packed from (equal bytes pack alike).
    static constexpr uint32_t kPackedAlphaShift =
        8 * uint32_t(std::endian::native == std::endian::little ? offsetof(Color32, a)
                                                                : sizeof(Color32) - 1 - offsetof(Color32, a));
    static_assert(sizeof(Color32) == sizeof(uint32_t));
    Color32 PackedTint()
    {
        ResolveCollectionInstance();
        if (tintPacked && !pravik::NotNull(collectionInstance)->alphaPremultiplied &&
            std::memcmp(&tint, &packedFrom, 3 * sizeof(float)) == 0)
        {
            // The new alpha goes into the packed word as the word: a byte
            // store then four byte loads to hand it back would cost a dozen.
            const uint32_t alpha = Color32::op_Implicit(Color(0.0f, 0.0f, 0.0f, tint.a)).a;
            uint32_t word;
            std::memcpy(&word, &packedTint, sizeof(word));
            word = (word & ~(0xFFu << kPackedAlphaShift)) | (alpha << kPackedAlphaShift);
            std::memcpy(&packedTint, &word, sizeof(word));
            packedFrom.a = tint.a;
            Color32 packed;
            std::memcpy(&packed, &word, sizeof(word));
            return packed;
        }
        return PackTint();
    }
    Bounds GetBounds();
    Bounds BoundsOf(px2dSpriteRecord* record);
    Bounds GetFullBounds();
    // The bounds with their centre pushed to z = -0.01 x the sorting order,
    // so that sprites of one order sort alike however the camera looks.
    static Bounds MeshBoundsForOrder(Bounds bounds, int32_t sortingOrder);

    TavroEngine::Renderer* GetCachedRenderer();
    int32_t GetSortingOrder();
    void SetSortingOrder(int32_t value);

    // Makes one atlas pixel cover one screen pixel.
    void FitToPixelGrid();
    // An editing utility: leaves the box collider of the record's physics.
    void MatchColliderToPhysics();

    // Each kind's start-up calls this first.
    void InitialiseBase();

    // A new sprite of kind T on the game object, showing the record.
    template <typename T>
    static T* AttachSprite(TavroEngine::GameObject* gameObject, px2dSpriteCollectionData* collection,
                           int32_t index)
    {
        T* sprite = gameObject->AddComponent<T>();
        sprite->spriteIndex = -1;
        sprite->SetSpriteFrom(collection, index);
        sprite->Build();
        return sprite;
    }
    // Null, with one error naming the sprite and the collection, when the
    // collection has no sprite of that name.
    template <typename T>
    static T* AttachSprite(TavroEngine::GameObject* gameObject, px2dSpriteCollectionData* collection,
                           System::String* name)
    {
        int32_t index = collection->FindSpriteIdByName(name, -1);
        if (index == -1)
        {
            ReportMissingSpriteIn(name, collection);
            return nullptr;
        }
        return AttachSprite<T>(gameObject, collection, index);
    }

    void AddSpriteSwitchedHandler(px2dSpriteSwitchedHandler* handler);
    void RemoveSpriteSwitchedHandler(px2dSpriteSwitchedHandler* handler);

    static constexpr const char* kMissingSpriteText = "Sprite not found in the collection: ";
    static constexpr const char* kNoCollectionText = "A sprite without a collection cannot show ";
    static constexpr const char* kMissingSpriteInPattern = "Sprite \"{0}\" not found in collection \"{1}\"";
    static constexpr const char* kNoCameraText = "Fitting a sprite to the pixel grid needs a camera";
    static constexpr const char* kOldCollectionText =
        "The sprite's collection is too old to fit the pixel grid; rebuild it";
    static constexpr const char* kColliderConflictText = "Sprite ";
    static constexpr const char* kColliderConflictSuffix =
        " has a collider of another kind than its sprite asks for; remove it";

    // What a change of colour or scale reads lies first, beside the
    // object's own header: a fading piece of debris changes its colour
    // every frame and its scale every frame it flies, and the collection
    // asset and the colliders are read only when the shape changes.
    px2dSpriteSwitchedHandler* SpriteSwitched;
    px2dSpriteCollectionData* collectionInstance; // run time
    Color tint;
    // Run time: the last tint packed (straight alpha) and its bytes.
    Color packedFrom;
    Color32 packedTint;
    bool tintPacked;
    Vector3 spriteScale;
    int32_t spriteIndex;
    int32_t sortingOrderValue;
    // Run time, the plain kind's alone (px2dSprite registers it): the
    // length of its colour array, which is its position array's too. It
    // fills the padding of the line above, which a colour change reads
    // anyway, since no field of a kind can lie before the base's collider
    // fields: a fade's frame then finds it without another line.
    uint32_t colorsLength;
    TavroEngine::Renderer* cachedRenderer;
    px2dSpriteCollectionData* spriteCollection;
    TavroEngine::BoxCollider2D* boxCollider2D;
    System::Collections::Generic::List<TavroEngine::PolygonCollider2D*>* polygonColliders2D;
    System::Collections::Generic::List<TavroEngine::EdgeCollider2D*>* edgeColliders2D;
    TavroEngine::BoxCollider* boxCollider3D;
    TavroEngine::MeshCollider* meshCollider3D;
    pravik::Array<Vector3>* colliderMeshPoints;
    TavroEngine::Mesh* colliderMesh;

protected:
    void RaiseSpriteSwitched()
    {
        if (SpriteSwitched != nullptr)
            InvokeSpriteSwitched();
    }
    static void ReportMissingSpriteIn(System::String* name, px2dSpriteCollectionData* collection);
    // Hide flags 52: not saved in the editor or in builds, and kept from the
    // engine's clean-up of unreferenced assets.
    static TavroEngine::Mesh* NewSpriteMesh();
    void GiveMeshToFilter(TavroEngine::Mesh* mesh);
    // The area box's depth for the sized kinds: the 3-D box's centre z and
    // half its size z while it lives, else 0 and 0.5.
    void AreaBoxDepth(float& offsetZ, float& extentZ);
    // What the kinds share: the record's material on the renderer (only when
    // it shows another), and for the sized kinds the mesh's recalculated
    // bounds with the order offset, the area box collider and the resize
    // that moves and sizes the area (returns the new dimensions).
    void ApplyRecordMaterial();
    void PushAreaBounds(TavroEngine::Mesh* mesh);
    void RefreshAreaCollider(bool makeBox, Vector3 centre, Vector3 halfSize);
    // For the kinds sized by their scale: moves the object and returns the
    // new scale, so that the record's box grows by the deltas.
    Vector3 ResizeScale(Vector3 minDelta, Vector3 maxDelta);
    Vector2 ResizeArea(Vector2 dimensions, px2dSpriteAnchor anchor, Vector3 minDelta, Vector3 maxDelta);
    // A sized kind's new size or anchor: the mesh and the collider follow. An
    // unchanged value rebuilds nothing.
    template <typename T> void ChangeArea(T& field, T value)
    {
        if (value == field)
            return;
        field = value;
        RefreshPositions();
        RefreshCollider();
    }
    // Whether a box collider is made: only the collider follows.
    void ChangeBoxCollider(bool& field, bool value)
    {
        if (value == field)
            return;
        field = value;
        RefreshCollider();
    }

private:
    // True only where the colours' approximate equality would be false: its
    // sum of squared differences, in float, is never below its last term,
    // the alpha's. A fade's frame then skips the rest of the sum.
    bool AlphaClearlyMoved(Color value) const
    {
        const float d = value.a - tint.a;
        return d * d >= TavroEngine::kEqualityTolerance;
    }
    void ResolveCollectionInstanceAgain();
    Color32 PackTint();
    // The current record through the managed indexer's checks (and raises).
    px2dSpriteRecord* CheckedCurrentRecord();
    void InvokeSpriteSwitched();
    void RefreshCollider3D(px2dSpriteRecord* record);
    void RefreshCollider2D(px2dSpriteRecord* record);
    template <typename C>
    void FitOutlines(System::Collections::Generic::List<C*>* colliders,
                     pravik::Array<px2dColliderPath2D*>* paths);
};

} // namespace game
