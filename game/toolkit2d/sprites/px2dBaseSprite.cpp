/*
 * Keeps a sprite's visible state (collection, record index, tint, scale, sorting order) in step
 * with its mesh, material and colliders. Setters store the new value first and then call the
 * refresh operations, because the fill methods, bounds and collider code read spriteScale and
 * spriteIndex back from the object. Work on a sprite goes through GetCurrentRecord, which resolves
 * collectionInstance, the platform's version of spriteCollection, and picks the record by
 * spriteIndex. BuildCollider adds what 3-D physics needs, while RefreshCollider fits the colliders
 * to the record after a switch or a rescale. The last part moves, resizes and pixel-fits the
 * sprite, and swaps box colliders between the two physics systems.
 */
#include "game/toolkit2d/sprites/px2dBaseSprite.h"

#include <algorithm>
#include <cmath>

#include "game/toolkit2d/camera/px2dCamera.h"
#include "managed/engine/core/Application.h"
#include "managed/engine/core/Debug.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/math/Mathf.h"
#include "managed/engine/rendering/Camera.h"
#include "managed/engine/rendering/MeshFilter.h"

namespace game
{

namespace
{
using System::String;
using System::Collections::Generic::List;
using TavroEngine::BoxCollider;
using TavroEngine::BoxCollider2D;
using TavroEngine::EdgeCollider2D;
using TavroEngine::MeshCollider;
using TavroEngine::Object;
using TavroEngine::PolygonCollider2D;
using TavroEngine::Vector2;
using TavroEngine::Vector3;

// The two macros split saved settings from run-time state: the second marks a field private and
// not serialized, so instances, caches and the packed tint are worked out again after loading.
#define SPRITE_FIELD(field) PRAVIK_FIELD(px2dBaseSprite, field, pravik::kFieldPublic)
#define SPRITE_RUNTIME_FIELD(field)                                                                          \
    PRAVIK_FIELD(px2dBaseSprite, field, pravik::kFieldPrivate | pravik::kFieldNotSerialized)
pravik::FieldInfo kBaseSpriteFields[] = {
    SPRITE_FIELD(spriteCollection),
    SPRITE_RUNTIME_FIELD(collectionInstance),
    SPRITE_FIELD(tint),
    SPRITE_FIELD(spriteScale),
    SPRITE_FIELD(spriteIndex),
    SPRITE_FIELD(boxCollider2D),
    SPRITE_FIELD(polygonColliders2D),
    SPRITE_FIELD(edgeColliders2D),
    SPRITE_FIELD(boxCollider3D),
    SPRITE_FIELD(meshCollider3D),
    SPRITE_RUNTIME_FIELD(colliderMeshPoints),
    SPRITE_RUNTIME_FIELD(colliderMesh),
    SPRITE_RUNTIME_FIELD(cachedRenderer),
    SPRITE_FIELD(sortingOrderValue),
    SPRITE_RUNTIME_FIELD(SpriteSwitched),
    SPRITE_RUNTIME_FIELD(packedFrom),
    SPRITE_RUNTIME_FIELD(packedTint),
    SPRITE_RUNTIME_FIELD(tintPacked),
};
#undef SPRITE_FIELD
#undef SPRITE_RUNTIME_FIELD
pravik::MethodInfo kBaseSpriteMethods[] = {
    PRAVIK_CTOR(px2dBaseSprite, kPublicMethod),
    PRAVIK_METHOD(px2dBaseSprite, ApplyMaterial, kVirtualMethod | pravik::kMethodAbstract),
    PRAVIK_METHOD(px2dBaseSprite, RefreshColors, kVirtualMethod | pravik::kMethodAbstract),
    PRAVIK_METHOD(px2dBaseSprite, RefreshPositions, kVirtualMethod | pravik::kMethodAbstract),
    PRAVIK_METHOD(px2dBaseSprite, RefreshGeometry, kVirtualMethod | pravik::kMethodAbstract),
    PRAVIK_METHOD(px2dBaseSprite, VertexCount, kVirtualMethod | pravik::kMethodAbstract),
    PRAVIK_METHOD(px2dBaseSprite, Build, kVirtualMethod | pravik::kMethodAbstract),
    PRAVIK_METHOD(px2dBaseSprite, ResizeBy, kVirtualMethod),
    PRAVIK_METHOD(px2dBaseSprite, WantsBoxCollider, kVirtualMethod),
    PRAVIK_METHOD(px2dBaseSprite, RefreshCollider, kVirtualMethod),
    PRAVIK_METHOD(px2dBaseSprite, BuildCollider, kVirtualMethod),
    PRAVIK_METHOD(px2dBaseSprite, Rebuild, kVirtualMethod),
    PRAVIK_METHOD(px2dBaseSprite, UsesCollection, kVirtualMethod),
    PRAVIK_METHOD(px2dBaseSprite, GetColor, kPublicMethod),
    PRAVIK_METHOD(px2dBaseSprite, SetColor, kPublicMethod),
    PRAVIK_METHOD(px2dBaseSprite, GetScale, kPublicMethod),
    PRAVIK_METHOD(px2dBaseSprite, SetScale, kPublicMethod),
    PRAVIK_METHOD(px2dBaseSprite, IsFlippedX, kPublicMethod),
    PRAVIK_METHOD(px2dBaseSprite, SetFlippedX, kPublicMethod),
    PRAVIK_METHOD(px2dBaseSprite, IsFlippedY, kPublicMethod),
    PRAVIK_METHOD(px2dBaseSprite, SetFlippedY, kPublicMethod),
    PRAVIK_METHOD(px2dBaseSprite, GetCollection, kPublicMethod),
    PRAVIK_METHOD(px2dBaseSprite, SetCollection, kPublicMethod),
    PRAVIK_METHOD(px2dBaseSprite, GetSpriteIndex, kPublicMethod),
    PRAVIK_METHOD(px2dBaseSprite, SetSpriteIndex, kPublicMethod),
    PRAVIK_METHOD(px2dBaseSprite, ShowSprite, kPublicMethod),
    PRAVIK_METHOD(px2dBaseSprite, SetSpriteByName, kPublicMethod),
    PRAVIK_METHOD(px2dBaseSprite, SetSpriteFrom, kPublicMethod),
    PRAVIK_METHOD(px2dBaseSprite, SetSpriteFromByName, kPublicMethod),
    PRAVIK_METHOD(px2dBaseSprite, IndexOfSpriteName, kPublicMethod),
    PRAVIK_METHOD(px2dBaseSprite, GetCurrentRecord, kPublicMethod),
    PRAVIK_METHOD(px2dBaseSprite, GetBounds, kPublicMethod),
    PRAVIK_METHOD(px2dBaseSprite, GetFullBounds, kPublicMethod),
    PRAVIK_METHOD(px2dBaseSprite, MeshBoundsForOrder, kStaticMethod),
    PRAVIK_METHOD(px2dBaseSprite, GetSortingOrder, kPublicMethod),
    PRAVIK_METHOD(px2dBaseSprite, SetSortingOrder, kPublicMethod),
    PRAVIK_METHOD(px2dBaseSprite, FitToPixelGrid, kPublicMethod),
    PRAVIK_METHOD(px2dBaseSprite, MatchColliderToPhysics, kPublicMethod),
    PRAVIK_METHOD(px2dBaseSprite, AddSpriteSwitchedHandler, kPublicMethod),
    PRAVIK_METHOD(px2dBaseSprite, RemoveSpriteSwitchedHandler, kPublicMethod),
};

// Bounds-checked, as the managed indexer is.
template <typename T> T& Item(pravik::Array<T>* array, int64_t index)
{
    return (*pravik::NotNull(array))[index];
}

// Asks by the base type, so BuildCollider can skip its two specific lookups with one call when the
// object has no such collider.
bool HasAnyCollider(TavroEngine::GameObject* gameObject)
{
    return gameObject->GetComponent<TavroEngine::Collider>() != nullptr;
}
} // namespace

PRAVIK_DEFINE_CLASS(px2dSpriteSwitchedHandler, {.image = kGameImage, .name = "px2dSpriteSwitchedHandler"});
PRAVIK_DEFINE_CLASS(px2dBaseSprite, {.image = kGameImage,
                                     .name = "px2dBaseSprite",
                                     .fields = kBaseSpriteFields,
                                     .methods = kBaseSpriteMethods});

void px2dBaseSprite::Ctor()
{
    TavroEngine::PravikBehaviour::Ctor();
    tint = Color(1, 1, 1, 1);
    spriteScale = Vector3(1, 1, 1);
    // Both lists must exist before the first collider refresh: FitOutlines and RefreshCollider2D
    // walk them without testing for null. An empty list simply means that no outline collider has
    // been made yet.
    polygonColliders2D = pravik::New<List<PolygonCollider2D*>>(1);
    edgeColliders2D = pravik::New<List<EdgeCollider2D*>>(1);
}

// Does nothing here; a kind that can be resized overrides it and can build on ResizeArea or
// ResizeScale.
void px2dBaseSprite::ResizeBy(Vector3, Vector3) {}

// Compares the assigned collection, not the platform instance made from it, so passing an instance
// that is a different object gives false.
bool px2dBaseSprite::UsesCollection(px2dSpriteCollectionData* collection)
{
    return Object::op_Equality(spriteCollection, collection);
}

void px2dBaseSprite::SetScale(Vector3 value)
{
    if (value == spriteScale)
        return;
    // Stored before the refreshes, since both the vertex positions and the collider sizes are
    // multiplied by spriteScale when they are rebuilt.
    spriteScale = value;
    ResolveCollectionInstance();
    RefreshPositions();
    RefreshCollider();
    RaiseSpriteSwitched();
}

void px2dBaseSprite::SetFlippedX(bool flipped)
{
    Vector3 scale = spriteScale;
    // Works from the magnitude, so repeated calls do not toggle: x = -2 with flipped true stays
    // -2, and with flipped false becomes 2. SetScale then does the refresh, or nothing when the
    // sign was already right.
    scale.x = flipped ? -std::fabs(scale.x) : std::fabs(scale.x);
    SetScale(scale);
}

void px2dBaseSprite::SetFlippedY(bool flipped)
{
    Vector3 scale = spriteScale;
    scale.y = flipped ? -std::fabs(scale.y) : std::fabs(scale.y);
    SetScale(scale);
}

// Swaps the references only. The index, mesh, material and colliders stay as they are until
// something rebuilds them; SetSpriteFrom is the call that also shows a sprite of the new
// collection.
void px2dBaseSprite::SetCollection(px2dSpriteCollectionData* collection)
{
    spriteCollection = collection;
    collectionInstance = pravik::NotNull(collection)->GetPlatformInstance();
}

// The slow half of ResolveCollectionInstance, reached when the instance is null or destroyed.
// Without a live collection the field keeps its dead value, which is why callers test
// collectionInstance again afterwards.
void px2dBaseSprite::ResolveCollectionInstanceAgain()
{
    if (Object::op_Implicit(spriteCollection))
        collectionInstance = spriteCollection->GetPlatformInstance();
}

void px2dBaseSprite::SetSpriteIndex(int32_t newIndex)
{
    if (newIndex == spriteIndex)
        return;
    ResolveCollectionInstance();
    // A collection without records (or one destroyed) leaves the sprite as
    // it is: there is no record to clamp to.
    if (!Object::op_Implicit(collectionInstance) || collectionInstance->SpriteCount() == 0)
        return;
    pravik::Array<px2dSpriteRecord*>* records = collectionInstance->spriteRecords;
    int32_t count = int32_t(records->Length());
    // With 10 records a request for 12 shows record 9 and one for -3 shows record 0. The early
    // return above compares the request before clamping, so asking for 12 again while 9 is shown
    // still runs the refreshes.
    int32_t index = TavroEngine::Mathf::Clamp(newIndex, 0, count - 1);
    px2dSpriteRecord* next = records->Data()[index];
    // The old index may be -1 (SetSpriteFrom and AttachSprite set it so) or may lie past the end
    // of a shorter collection; either way there is no old record to compare with and the geometry
    // is rebuilt in full.
    bool oldValid = spriteIndex >= 0 && spriteIndex < count;
    // Compared before spriteIndex moves, because the old record is read through it. An equal
    // vertex count and an equal irregularGeometry flag let the cheaper position update do; a
    // change from 4 to 6 vertices needs new arrays and takes RefreshGeometry.
    bool sameShape = oldValid && VertexCount() == int32_t(next->vertexPositions->Length()) &&
                     records->Data()[spriteIndex]->irregularGeometry == next->irregularGeometry;
    // Must change before the refreshes below, which find the new record through GetCurrentRecord.
    spriteIndex = index;
    if (sameShape)
        RefreshPositions();
    else
        RefreshGeometry();
    ApplyMaterial();
    RefreshCollider();
    // Raised last, so that handlers see the new mesh, material and colliders.
    RaiseSpriteSwitched();
}

bool px2dBaseSprite::SetSpriteByName(String* name)
{
    // A collection that did not load (its file missing or damaged) reaches
    // the sprite as none.
    if (!Object::op_Implicit(spriteCollection))
    {
        TavroEngine::Debug::LogError(String::Concat(String::New(kNoCollectionText), name));
        return false;
    }
    // The -1 is the answer for an unknown name, which keeps it apart from a real index 0. Both
    // failures log one error, return false and leave the shown sprite alone.
    int32_t index = spriteCollection->FindSpriteIdByName(name, -1);
    if (index == -1)
    {
        TavroEngine::Debug::LogError(String::Concat(String::New(kMissingSpriteText), name));
        return false;
    }
    SetSpriteIndex(index);
    return true;
}

void px2dBaseSprite::SetSpriteFrom(px2dSpriteCollectionData* collection, int32_t index)
{
    if (Object::op_Inequality(collection, spriteCollection))
    {
        spriteCollection = collection;
        // Cleared first because ResolveCollectionInstance keeps any instance that is still alive;
        // without this the sprite would go on reading records of the previous collection.
        collectionInstance = nullptr;
        ResolveCollectionInstance();
        // An index of -1 defeats the "same index" return in SetSpriteIndex, so showing record 3 of
        // the new collection works even when record 3 of the old one was up. It also forces
        // RefreshGeometry, since shapes of two collections are not compared.
        spriteIndex = -1;
        SetSpriteIndex(index);
        // SetSpriteIndex returns before its own ApplyMaterial when the new collection has no
        // records, so the call is made here as well.
        ApplyMaterial();
        return;
    }
    SetSpriteIndex(index);
}

bool px2dBaseSprite::SetSpriteFromByName(px2dSpriteCollectionData* collection, String* name)
{
    if (!Object::op_Implicit(collection))
    {
        TavroEngine::Debug::LogError(String::Concat(String::New(kNoCollectionText), name));
        return false;
    }
    // The name is looked up before anything is changed, so a missing sprite leaves the old
    // collection and the old record showing.
    int32_t index = collection->FindSpriteIdByName(name, -1);
    if (index == -1)
    {
        TavroEngine::Debug::LogError(String::Concat(String::New(kMissingSpriteText), name));
        return false;
    }
    SetSpriteFrom(collection, index);
    return true;
}

int32_t px2dBaseSprite::IndexOfSpriteName(String* name)
{
    ResolveCollectionInstance();
    // Falls back to 0, so an unknown name gives the same result as the first sprite. Callers that
    // must tell the two apart need the -1 lookup used by SetSpriteByName.
    return pravik::NotNull(collectionInstance)->FindSpriteIdByName(name, 0);
}

void px2dBaseSprite::ReportMissingSpriteIn(String* name, px2dSpriteCollectionData* collection)
{
    TavroEngine::Debug::LogError(
        String::Format(kMissingSpriteInPattern, name, pravik::NotNull(collection)->collectionName));
}

px2dSpriteRecord* px2dBaseSprite::CheckedCurrentRecord()
{
    // GetCurrentRecord comes here only after its own range test failed, for example with
    // spriteIndex at -1 or a null record array, so the indexer's error is the expected outcome
    // rather than a record.
    return Item(pravik::NotNull(collectionInstance)->spriteRecords, spriteIndex);
}

int32_t px2dBaseSprite::RecordVertexCount()
{
    // GetCurrentRecord gives null without a collection; NotNull turns that into a raise here
    // instead of a count of zero.
    return int32_t(pravik::NotNull(GetCurrentRecord())->vertexPositions->Length());
}

int32_t px2dBaseSprite::RecordIndexCount()
{
    return int32_t(pravik::NotNull(GetCurrentRecord())->triangleIndices->Length());
}

int32_t px2dBaseSprite::FillPositions(pravik::Array<Vector3>* positions, pravik::Array<Vector3>* normals,
                                      pravik::Array<Vector4>* tangents)
{
    return FillPositionsFrom(pravik::NotNull(GetCurrentRecord()), positions, normals, tangents);
}

// Writes each record vertex times spriteScale, so a vertex at x = 0.5 under a scale of -2 lands at
// -1. The transform plays no part. The result is the record's vertex count, not the length of the
// array passed in.
int32_t px2dBaseSprite::FillPositionsFrom(px2dSpriteRecord* record, pravik::Array<Vector3>* positions,
                                          pravik::Array<Vector3>* normals, pravik::Array<Vector4>* tangents)
{
    int32_t count = int32_t(record->vertexPositions->Length());
    const Vector3* source = record->vertexPositions->Data();
    // Checked once for the run: the indexer throws at the first index past the end.
    const int32_t inRange = count > 0 ? std::min(count, int32_t(pravik::NotNull(positions)->Length())) : 0;
    Vector3* out = inRange > 0 ? positions->Data() : nullptr;
    const Vector3 scale = spriteScale;
    for (int32_t i = 0; i < inRange; ++i)
        out[i] = Vector3::Scale(source[i], scale);
    // A destination that is too short is filled as far as it goes and then raises. With 4 vertices
    // and room for 3, items 0 to 2 are written and the checked access at index 3 throws.
    if (inRange < count)
        Item(positions, inRange) = Vector3::Scale(source[inRange], scale);
    // Normals and tangents are optional and copied unscaled. A null array, an empty one or one
    // whose length differs from the record's is skipped without an error.
    if (normals != nullptr && record->vertexNormals != nullptr && normals->Length() != 0 &&
        normals->Length() == record->vertexNormals->Length())
    {
        for (uint32_t i = 0; i < normals->Length(); ++i)
            normals->Data()[i] = record->vertexNormals->Data()[i];
    }
    if (tangents != nullptr && record->vertexTangents != nullptr && tangents->Length() != 0 &&
        tangents->Length() == record->vertexTangents->Length())
    {
        for (uint32_t i = 0; i < tangents->Length(); ++i)
            tangents->Data()[i] = record->vertexTangents->Data()[i];
    }
    return count;
}

px2dBaseSprite::Color32 px2dBaseSprite::PackTint()
{
    Color color = tint;
    // The premultiplied result is returned without being kept. PackedTint's short cut replaces the
    // alpha byte alone, but here the colour bytes depend on alpha too: red at alpha 0.5 packs from
    // (0.5, 0, 0, 0.5).
    if (pravik::NotNull(collectionInstance)->alphaPremultiplied)
        return Color32::op_Implicit(Color(color.r * color.a, color.g * color.a, color.b * color.a, color.a));
    // These three go together: packedFrom tells PackedTint which colour the bytes in packedTint
    // came from, and tintPacked says that the pair has been filled at all.
    packedTint = Color32::op_Implicit(color);
    packedFrom = color;
    tintPacked = true;
    return packedTint;
}

void px2dBaseSprite::FillColors(pravik::Array<Color32>* colors)
{
    // Taken once for the whole run, as all vertices share one tint. PackedTint also resolves the
    // collection instance, whose premultiply flag it needs.
    Color32 packed = PackedTint();
    int32_t count = RecordVertexCount();
    const int32_t inRange = count > 0 ? std::min(count, int32_t(pravik::NotNull(colors)->Length())) : 0;
    Color32* out = inRange > 0 ? colors->Data() : nullptr;
    for (int32_t i = 0; i < inRange; ++i)
        out[i] = packed;
    // As with positions, an array shorter than the record's vertex count raises at the first index
    // past its end, after the part that fits has been written.
    if (inRange < count)
        Item(colors, inRange) = packed;
}

px2dBaseSprite::Bounds px2dBaseSprite::GetBounds()
{
    return BoundsOf(GetCurrentRecord());
}

px2dBaseSprite::Bounds px2dBaseSprite::BoundsOf(px2dSpriteRecord* record)
{
    // A rescale asks every frame: the two values are read where they lie
    // once the array is known to hold them (else through the indexer's
    // checks and raises).
    pravik::Array<Vector3>* trimmed = pravik::NotNull(record)->trimmedBounds;
    if (trimmed != nullptr && trimmed->Length() >= 2)
    {
        const Vector3* values = trimmed->Data();
        const Vector3 absScale(std::fabs(spriteScale.x), std::fabs(spriteScale.y), std::fabs(spriteScale.z));
        // Item 0 is the centre and item 1 the size. The centre takes the signed scale and the size
        // the absolute one, so a flip moves the box to the other side without a negative size:
        // centre 1 and size 4 at scale -2 give centre -2 and size 8.
        return Bounds(Vector3::Scale(values[0], spriteScale), Vector3::Scale(values[1], absScale));
    }
    // Only a null array or one with fewer than two items gets this far, so this access at index 1
    // raises; it is read first for that reason.
    Vector3 size = Item(record->trimmedBounds, 1);
    Vector3 absScale(std::fabs(spriteScale.x), std::fabs(spriteScale.y), std::fabs(spriteScale.z));
    return Bounds(Vector3::Scale(Item(record->trimmedBounds, 0), spriteScale),
                  Vector3::Scale(size, absScale));
}

// Follows the same rule as BoundsOf, signed centre and absolute size, but starts from the record's
// fullBounds instead of its trimmedBounds.
px2dBaseSprite::Bounds px2dBaseSprite::GetFullBounds()
{
    px2dSpriteRecord* record = GetCurrentRecord();
    Vector3 size = Item(record->fullBounds, 1);
    Vector3 absScale(std::fabs(spriteScale.x), std::fabs(spriteScale.y), std::fabs(spriteScale.z));
    return Bounds(Vector3::Scale(Item(record->fullBounds, 0), spriteScale), Vector3::Scale(size, absScale));
}

px2dBaseSprite::Bounds px2dBaseSprite::MeshBoundsForOrder(Bounds bounds, int32_t sortingOrder)
{
    Vector3 centre = bounds.get_center();
    // Replaces the depth rather than adding to it: order 3 gives z = -0.03 whatever the centre
    // was. The bounds come in by value, so the caller's copy does not change.
    centre.z = -0.01f * float(sortingOrder);
    bounds.set_center(centre);
    return bounds;
}

TavroEngine::Renderer* px2dBaseSprite::GetCachedRenderer()
{
    // A destroyed renderer fails this test and is looked up again. A lookup that finds none is not
    // remembered, so each later call searches again.
    if (!Object::op_Implicit(cachedRenderer))
        cachedRenderer = GetComponent<TavroEngine::Renderer>();
    return cachedRenderer;
}

int32_t px2dBaseSprite::GetSortingOrder()
{
    return GetCachedRenderer()->get_sortingOrder();
}

void px2dBaseSprite::SetSortingOrder(int32_t value)
{
    TavroEngine::Renderer* renderer = GetCachedRenderer();
    if (renderer->get_sortingOrder() == value)
        return;
    // Kept beside the renderer's own value because this field is the serialized one:
    // InitialiseBase puts it back on the renderer, and PushAreaBounds derives the mesh depth from
    // it.
    sortingOrderValue = value;
    renderer->set_sortingOrder(value);
}

void px2dBaseSprite::InitialiseBase()
{
    if (spriteCollection != nullptr)
        ResolveCollectionInstance();
    if (TavroEngine::Renderer* renderer = GetCachedRenderer())
        renderer->set_sortingOrder(sortingOrderValue);
}

void px2dBaseSprite::Rebuild()
{
    if (!Object::op_Implicit(spriteCollection))
        return;
    // Fetched even when the present instance is alive, unlike ResolveCollectionInstance, so a
    // rebuild picks up whatever instance the collection now gives.
    collectionInstance = spriteCollection->GetPlatformInstance();
    // Brings an index left over from a longer collection back to the first record before Build
    // reads it. When this switch goes through, handlers are called once by SetSpriteIndex and once
    // more at the end.
    if (spriteIndex < 0 || spriteIndex >= collectionInstance->SpriteCount())
        SetSpriteIndex(0);
    Build();
    RaiseSpriteSwitched();
}

void px2dBaseSprite::AddSpriteSwitchedHandler(px2dSpriteSwitchedHandler* handler)
{
    pravik::EventAdd(SpriteSwitched, handler);
}

void px2dBaseSprite::RemoveSpriteSwitchedHandler(px2dSpriteSwitchedHandler* handler)
{
    pravik::EventRemove(SpriteSwitched, handler);
}

void px2dBaseSprite::InvokeSpriteSwitched()
{
    // Needs a handler to be present; RaiseSpriteSwitched makes that test in line, so sprites
    // without listeners do not pay for a call.
    SpriteSwitched->Invoke(this);
}

TavroEngine::Mesh* px2dBaseSprite::NewSpriteMesh()
{
    auto* mesh = pravik::New<TavroEngine::Mesh>();
    // Positions and colours are rewritten as the sprite changes, so the mesh is declared as one
    // that is updated often.
    mesh->MarkDynamic();
    mesh->set_hideFlags(TavroEngine::HideFlags(52));
    return mesh;
}

void px2dBaseSprite::GiveMeshToFilter(TavroEngine::Mesh* mesh)
{
    if (auto* filter = GetComponent<TavroEngine::MeshFilter>())
        filter->set_mesh(mesh);
}

void px2dBaseSprite::AreaBoxDepth(float& offsetZ, float& extentZ)
{
    offsetZ = 0;
    extentZ = 0.5f;
    if (Object::op_Implicit(boxCollider3D))
    {
        offsetZ = boxCollider3D->get_center().z;
        // A half size, the unit in which RefreshAreaCollider takes its extents: a box 3 deep gives
        // 1.5 and is doubled back to 3 there.
        extentZ = boxCollider3D->get_size().z * 0.5f;
    }
}

void px2dBaseSprite::ApplyRecordMaterial()
{
    TavroEngine::Renderer* renderer = GetCachedRenderer();
    px2dSpriteRecord* record = GetCurrentRecord();
    // With no renderer, or no collection to supply a record, there is nothing to apply and the
    // material stays as it is.
    if (renderer == nullptr || record == nullptr)
        return;
    if (Object::op_Inequality(renderer->get_sharedMaterial(), record->activeMaterial))
        renderer->set_material(record->activeMaterial);
}

void px2dBaseSprite::PushAreaBounds(TavroEngine::Mesh* mesh)
{
    // Has to come first: MeshBoundsForOrder replaces only the centre's z, so x, y and the size
    // must already fit the current vertices, and a later recalculation would wipe out the depth
    // offset.
    mesh->RecalculateBounds();
    mesh->set_bounds(MeshBoundsForOrder(mesh->get_bounds(), sortingOrderValue));
}

// Sizes a box that already exists and never adds one. Half extents are doubled on the way in, so
// (2, 1, 0.5) becomes a 3-D size of (4, 2, 1); the 2-D box drops the depth.
void px2dBaseSprite::RefreshAreaCollider(bool makeBox, Vector3 centre, Vector3 halfSize)
{
    if (!makeBox)
        return;
    px2dSpriteRecord* record = GetCurrentRecord();
    if (record == nullptr)
        return;
    if (record->physicsKind == px2dSpritePhysicsKind::Physics3D && Object::op_Implicit(boxCollider3D))
    {
        boxCollider3D->set_size(halfSize * 2.0f);
        boxCollider3D->set_center(centre);
    }
    else if (record->physicsKind == px2dSpritePhysicsKind::Physics2D && Object::op_Implicit(boxCollider2D))
    {
        boxCollider2D->set_size(Vector2(halfSize.x * 2, halfSize.y * 2));
        boxCollider2D->set_offset(Vector2(centre.x, centre.y));
    }
}

// Worked along x: 100 texels of 0.01 at scale 2 are 2 units wide, running from -1 to 1 about a
// centre anchor. With maxDelta 1 the factor is 1.5, so the result is 150 texels, and the object
// moves by 0.5. The box then spans -1 to 2: the left edge stays and the right one follows the
// delta.
Vector2 px2dBaseSprite::ResizeArea(Vector2 dimensions, px2dSpriteAnchor anchor, Vector3 minDelta,
                                   Vector3 maxDelta)
{
    px2dSpriteRecord* record = GetCurrentRecord();
    Vector2 texel = record->unitsPerTexel;
    const float size0[2] = {dimensions.x * texel.x, dimensions.y * texel.y};
    const float scale[2] = {spriteScale.x, spriteScale.y};
    const float texels[2] = {texel.x, texel.y};
    // Anchors count left to right, then upwards, three to a row: 5 gives 5 % 3 = 2 and 5 / 3 = 1,
    // hence fractions 1 and 0.5, the middle of the right side. A value outside 0 to 8 is treated
    // as the lower left.
    int32_t anchorValue = int32_t(anchor);
    bool known = anchorValue >= 0 && anchorValue <= 8;
    // The anchor as a fraction of the box: 0 left or bottom .. 1 right or top.
    const float fractions[2] = {known ? 0.5f * float(anchorValue % 3) : 0,
                                known ? 0.5f * float(anchorValue / 3) : 0};
    const float maxD[2] = {maxDelta.x, maxDelta.y};
    float* minD[2] = {&minDelta.x, &minDelta.y};
    float origin[2];
    float factor[2];
    for (int axis = 0; axis < 2; ++axis)
    {
        float scaled = size0[axis] * scale[axis];
        // Where the box's starting edge lies relative to the anchor, in local units and with the
        // sign of the scale.
        origin[axis] = -fractions[axis] * scaled;
        float k = (scaled + maxD[axis] - *minD[axis]) / size0[axis];
        // Refuses to shrink below a tenth of a texel, which would leave nothing to grow back from.
        // The old scale is restored, giving a factor of 1, and the lower delta is dropped so that
        // the object does not move on this axis either. Growth from such a tiny size is let
        // through.
        if (std::fabs(size0[axis] * k) < 0.1f * texels[axis] && std::fabs(k) < std::fabs(scale[axis]))
        {
            k = scale[axis];
            *minD[axis] = 0;
        }
        // A scale of zero has no ratio to form, so the factor is 0 instead of a division by zero.
        factor[axis] = TavroEngine::Mathf::NearlyEqual(scale[axis], 0) ? 0 : k / scale[axis];
    }
    // Moves the anchor so that the starting edge ends at its old place plus minDelta, once the
    // distance from edge to anchor has been multiplied by the factor.
    Vector3 local(minDelta.x + origin[0] - origin[0] * factor[0],
                  minDelta.y + origin[1] - origin[1] * factor[1], 0);
    TavroEngine::Transform* transform = get_transform();
    transform->set_position(transform->TransformPoint(local));
    return Vector2(factor[0] * dimensions.x, factor[1] * dimensions.y);
}

// With a centred box 4 wide at scale 1 and maxDelta 2, n is (4 + 2) / 4 = 1.5. The object moves by
// 0 - 2 + 3 = 1, so the box goes from -2..2 to -2..4, and the returned x scale is 1.5.
px2dBaseSprite::Vector3 px2dBaseSprite::ResizeScale(Vector3 minDelta, Vector3 maxDelta)
{
    px2dSpriteRecord* record = GetCurrentRecord();
    Vector3 centre = (*record->fullBounds)[0];
    Vector3 size = (*record->fullBounds)[1];
    Vector3 absScale(std::fabs(spriteScale.x), std::fabs(spriteScale.y), std::fabs(spriteScale.z));
    Vector3 oldMin = Vector3::Scale(centre, spriteScale) - Vector3::Scale(size, absScale) * 0.5f;
    const float sizes[2] = {size.x, size.y};
    const float absolute[2] = {absScale.x, absScale.y};
    const float texel[2] = {record->unitsPerTexel.x, record->unitsPerTexel.y};
    const float maxD[2] = {maxDelta.x, maxDelta.y};
    float* minD[2] = {&minDelta.x, &minDelta.y};
    float factor[2];
    for (int axis = 0; axis < 2; ++axis)
    {
        // Calculated on absolute scales, so n is a magnitude; a flip comes back only at the end,
        // when the signed spriteScale is multiplied by the factor.
        float n = (sizes[axis] * absolute[axis] + maxD[axis] - *minD[axis]) / sizes[axis];
        // The test is signed, unlike the one in ResizeArea. Dragging one edge past the other gives
        // a negative n, which is also refused: width 4 with maxDelta -5 gives -0.25, and the old
        // scale stays.
        if (n * sizes[axis] < 0.1f * texel[axis] && n < absolute[axis])
        {
            n = absolute[axis];
            *minD[axis] = 0;
        }
        factor[axis] = TavroEngine::Mathf::NearlyEqual(absolute[axis], 0) ? 0 : n / absolute[axis];
    }
    Vector3 local = minDelta + oldMin - Vector3(oldMin.x * factor[0], oldMin.y * factor[1], 0);
    // Resizing is flat: the depth of the old corner entered the sum above and must not push the
    // object along z.
    local.z = 0;
    TavroEngine::Transform* transform = get_transform();
    transform->set_position(transform->TransformPoint(local));
    return Vector3(spriteScale.x * factor[0], spriteScale.y * factor[1], spriteScale.z);
}

// ---- Pixel fitting

void px2dBaseSprite::FitToPixelGrid()
{
    TavroEngine::Transform* transform = get_transform();
    float spriteZ = transform->get_position().z;
    // Stays 1 when no camera is found, so after the error the sprite still goes to a scale of 1 or
    // -1 on each axis.
    float size = 1;
    px2dCamera* toolkitCamera = px2dCamera::FirstCameraSeeingLayer(get_gameObject()->get_layer());
    pravik::NotNull(spriteCollection);
    if (toolkitCamera != nullptr)
    {
        // An old collection is reported but not refused; the calculation below goes on with the
        // values it has.
        if (spriteCollection->formatVersion <= 1)
            TavroEngine::Debug::LogError(String::New(kOldCollectionText));
        float distance = spriteZ - toolkitCamera->get_transform()->get_position().z;
        size = toolkitCamera->PixelSizeAtDistance(distance) * spriteCollection->inverseOrthoSize *
               spriteCollection->halfTargetHeight;
    }
    else if (TavroEngine::Camera* main = TavroEngine::Camera::get_main())
    {
        // Both branches give half the visible height at the sprite's depth. For a perspective
        // camera that is tan(half the angle) times the distance, the constant turning degrees into
        // radians: 60 degrees at distance 10 gives about 5.77.
        if (main->get_orthographic())
            size = main->get_orthographicSize();
        else
            size = std::fabs(std::tan(main->get_fieldOfView() * 0.5f * 0.017453292f) *
                             (spriteZ - main->get_transform()->get_position().z));
        size *= spriteCollection->inverseOrthoSize;
    }
    else
    {
        TavroEngine::Debug::LogError(String::New(kNoCameraText));
    }
    // One magnitude goes to all three axes, while the signs keep existing flips. The previous
    // magnitudes are lost, and SetScale refreshes the mesh and the colliders.
    SetScale(Vector3(size * TavroEngine::Mathf::Sign(spriteScale.x),
                     size * TavroEngine::Mathf::Sign(spriteScale.y),
                     size * TavroEngine::Mathf::Sign(spriteScale.z)));
}

// ---- Colliders

void px2dBaseSprite::BuildCollider()
{
    px2dSpriteRecord* record = GetCurrentRecord();
    if (record == nullptr || record->colliderKind == px2dSpriteColliderKind::Unspecified)
        return;
    // The 2-D path needs no separate build step, since RefreshCollider2D adds the components it is
    // missing.
    if (record->physicsKind == px2dSpritePhysicsKind::Physics2D)
    {
        RefreshCollider();
        return;
    }
    TavroEngine::GameObject* gameObject = get_gameObject();
    if (HasAnyCollider(gameObject))
    {
        // Colliders already on the object are adopted, so a second build does not add duplicates.
        boxCollider3D = gameObject->GetComponent<BoxCollider>();
        meshCollider3D = gameObject->GetComponent<MeshCollider>();
    }
    bool wantsBox = WantsBoxCollider() || record->colliderKind == px2dSpriteColliderKind::Box;
    // A mesh collider on the object rules out this branch, and a box rules out the next one. A
    // record that wants the other kind then falls through to the error below, which is logged only
    // while playing.
    if (wantsBox && !Object::op_Implicit(meshCollider3D))
    {
        if (!Object::op_Implicit(boxCollider3D))
            boxCollider3D = gameObject->AddComponent<BoxCollider>();
    }
    else if (record->colliderKind == px2dSpriteColliderKind::Shape && !Object::op_Implicit(boxCollider3D))
    {
        if (!Object::op_Implicit(meshCollider3D))
            meshCollider3D = gameObject->AddComponent<MeshCollider>();
        // The mesh is reused across builds and emptied first, so that triangles of the former
        // shape cannot refer to vertices a smaller shape no longer has.
        if (colliderMesh == nullptr)
            colliderMesh = pravik::New<TavroEngine::Mesh>();
        else
            colliderMesh->Clear();
        pravik::Array<Vector3>* points = record->colliderPoints;
        colliderMeshPoints = pravik::Array<Vector3>::New(points->Length());
        for (uint32_t i = 0; i < points->Length(); ++i)
            colliderMeshPoints->Data()[i] = Vector3::Scale(points->Data()[i], spriteScale);
        colliderMesh->set_vertices(colliderMeshPoints);
        // An odd number of negative components turns the triangles inside out, so the list with
        // the opposite winding is used. Scale (-1, 1, 1) gives a product of -1 and counts as
        // mirrored; (-1, -1, 1) gives 1 and does not.
        bool mirrored = spriteScale.x * spriteScale.y * spriteScale.z < 0;
        colliderMesh->set_triangles(mirrored ? record->colliderTrianglesMirrored
                                             : record->colliderTrianglesFront);
        // Handed over only when vertices and triangles are both in place, so the collider takes a
        // finished mesh.
        meshCollider3D->set_sharedMesh(colliderMesh);
        meshCollider3D->set_convex(record->colliderConvex);
        // Sets the body's centre of mass to the object's origin instead of leaving it to follow
        // the collider's shape.
        if (auto* body = gameObject->GetComponent<TavroEngine::Rigidbody>())
            body->set_centerOfMass(Vector3(0, 0, 0));
    }
    else if (record->colliderKind != px2dSpriteColliderKind::Disabled &&
             TavroEngine::Application::get_isPlaying())
    {
        TavroEngine::Debug::LogError(String::Concat(String::New(kColliderConflictText),
                                                    gameObject->get_name(),
                                                    String::New(kColliderConflictSuffix)));
    }
    // The branches above add components but give a box no dimensions; this call fits it to the
    // record.
    RefreshCollider();
}

void px2dBaseSprite::RefreshCollider()
{
    px2dSpriteRecord* record = GetCurrentRecord();
    if (record == nullptr)
        return;
    // A 3-D record of no collider kind leaves any box as it is.
    if (record->physicsKind == px2dSpritePhysicsKind::Physics3D)
    {
        if (record->colliderKind != px2dSpriteColliderKind::Unspecified)
            RefreshCollider3D(record);
    }
    else if (record->physicsKind == px2dSpritePhysicsKind::Physics2D)
        RefreshCollider2D(record);
}

// Deals with the box alone. The mesh of a Shape record is made in BuildCollider and is not touched
// here.
void px2dBaseSprite::RefreshCollider3D(px2dSpriteRecord* record)
{
    px2dSpriteColliderKind kind = record->colliderKind;
    // Only a Box record may add the component. The other kinds work with a box that is already
    // known and return below when there is none.
    if (kind == px2dSpriteColliderKind::Box && !Object::op_Implicit(boxCollider3D))
    {
        boxCollider3D = GetComponent<BoxCollider>();
        if (!Object::op_Implicit(boxCollider3D))
            boxCollider3D = get_gameObject()->AddComponent<BoxCollider>();
    }
    if (!Object::op_Implicit(boxCollider3D) || kind == px2dSpriteColliderKind::Unspecified)
        return;
    if (kind == px2dSpriteColliderKind::Box)
    {
        boxCollider3D->set_center(Vector3::Scale(Item(record->colliderPoints, 0), spriteScale));
        // Item 1 holds half extents, hence the doubling: (1, 2, 0.5) at a scale of 2 gives a size
        // of (4, 8, 2).
        boxCollider3D->set_size(Vector3::Scale(Item(record->colliderPoints, 1) * 2.0f, spriteScale));
    }
    else if (kind == px2dSpriteColliderKind::Disabled || kind == px2dSpriteColliderKind::Shape)
    {
        // Parked far behind everything rather than removed, so that a later
        // record with a box finds it again.
        boxCollider3D->set_center(Vector3(0, 0, -100000));
        boxCollider3D->set_size(Vector3(0, 0, 0));
    }
}

template <typename C>
void px2dBaseSprite::FitOutlines(List<C*>* colliders, pravik::Array<px2dColliderPath2D*>* paths)
{
    // A record without paths counts as zero, which skips the fitting and disables whatever
    // colliders the list holds.
    int32_t count = paths != nullptr ? int32_t(paths->Length()) : 0;
    // Fills empty slots first, because the loops below use the items without a test.
    for (int32_t i = 0; i < colliders->get_Count(); ++i)
        if (colliders->get_Item(i) == nullptr)
            colliders->set_Item(i, get_gameObject()->AddComponent<C>());
    while (colliders->get_Count() < count)
        colliders->Add(get_gameObject()->AddComponent<C>());
    bool unitScale = spriteScale.x == 1 && spriteScale.y == 1;
    for (int32_t i = 0; i < count; ++i)
    {
        C* collider = colliders->get_Item(i);
        collider->set_enabled(true);
        pravik::Array<Vector2>* points = paths->Data()[i]->points;
        // At unit scale the record's own array is passed on. Otherwise the points go into a new
        // array, because scaling in place would alter the record shared by other sprites and would
        // compound with each refresh.
        if (!unitScale)
        {
            pravik::Array<Vector2>* scaled = pravik::Array<Vector2>::New(points->Length());
            for (uint32_t k = 0; k < points->Length(); ++k)
                scaled->Data()[k] =
                    Vector2(points->Data()[k].x * spriteScale.x, points->Data()[k].y * spriteScale.y);
            points = scaled;
        }
        collider->set_points(points);
    }
    // Surplus colliders are switched off and stay in the list for reuse: with 3 colliders and 2
    // paths the third is disabled, and a later record with 3 paths enables it again.
    for (int32_t i = count; i < colliders->get_Count(); ++i)
        colliders->get_Item(i)->set_enabled(false);
}

void px2dBaseSprite::RefreshCollider2D(px2dSpriteRecord* record)
{
    auto disableAll = [](auto* list)
    {
        for (int32_t i = 0; i < list->get_Count(); ++i)
        {
            auto* collider = list->get_Item(i);
            // Passes over empty or destroyed entries, and writes only where the state really
            // changes.
            if (Object::op_Implicit(collider) && collider->get_enabled())
                collider->set_enabled(false);
        }
    };
    switch (record->colliderKind)
    {
    case px2dSpriteColliderKind::Disabled:
        if (Object::op_Implicit(boxCollider2D))
            boxCollider2D->set_enabled(false);
        disableAll(polygonColliders2D);
        disableAll(edgeColliders2D);
        break;
    case px2dSpriteColliderKind::Box:
    {
        if (!Object::op_Implicit(boxCollider2D))
        {
            boxCollider2D = GetComponent<BoxCollider2D>();
            if (!Object::op_Implicit(boxCollider2D))
                boxCollider2D = get_gameObject()->AddComponent<BoxCollider2D>();
        }
        // Outlines of an earlier Shape record would otherwise go on colliding beside the box.
        disableAll(polygonColliders2D);
        disableAll(edgeColliders2D);
        if (!boxCollider2D->get_enabled())
            boxCollider2D->set_enabled(true);
        Vector3 p0 = Item(record->colliderPoints, 0);
        Vector3 p1 = Item(record->colliderPoints, 1);
        boxCollider2D->set_offset(Vector2(p0.x * spriteScale.x, p0.y * spriteScale.y));
        // The offset keeps the sign of the scale and the size does not: centre (1, 0) and half
        // extents (2, 1) at scale (-2, 1) give offset (-2, 0) and size (8, 2).
        boxCollider2D->set_size(
            Vector2(std::fabs(2 * p1.x * spriteScale.x), std::fabs(2 * p1.y * spriteScale.y)));
        break;
    }
    case px2dSpriteColliderKind::Shape:
        if (Object::op_Implicit(boxCollider2D))
            boxCollider2D->set_enabled(false);
        // Both lists are fitted for each shape, so a record with polygons alone also turns off the
        // edges left by the one before.
        FitOutlines(polygonColliders2D, record->polygonPaths2D);
        FitOutlines(edgeColliders2D, record->edgePaths2D);
        break;
    // Any other kind leaves the 2-D colliders exactly as they were.
    default:
        break;
    }
}

void px2dBaseSprite::MatchColliderToPhysics()
{
    px2dSpriteRecord* record = GetCurrentRecord();
    if (record == nullptr)
        return;
    TavroEngine::GameObject* gameObject = get_gameObject();
    if (record->physicsKind == px2dSpritePhysicsKind::Physics3D)
    {
        // The other system's box is destroyed at once, not at the end of the frame, so it is gone
        // before this system's box is looked up or added. Only boxes are exchanged; mesh, polygon
        // and edge colliders stay.
        if (auto* flat = gameObject->GetComponent<BoxCollider2D>())
            Object::DestroyImmediate(flat, true);
        boxCollider3D = gameObject->GetComponent<BoxCollider>();
        if (!Object::op_Implicit(boxCollider3D))
            boxCollider3D = gameObject->AddComponent<BoxCollider>();
    }
    else if (record->physicsKind == px2dSpritePhysicsKind::Physics2D)
    {
        if (auto* box = gameObject->GetComponent<BoxCollider>())
            Object::DestroyImmediate(box, true);
        // An existing box is kept and only a missing one is added, so running this twice changes
        // nothing the second time. Its size is not set here.
        boxCollider2D = gameObject->GetComponent<BoxCollider2D>();
        if (!Object::op_Implicit(boxCollider2D))
            boxCollider2D = gameObject->AddComponent<BoxCollider2D>();
    }
}

} // namespace game
