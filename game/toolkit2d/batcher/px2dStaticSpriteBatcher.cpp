/*
 * Merges sprite and text entries into one mesh with a sub mesh per run of equal material, and
 * gives the game object colliders to match. A rebuild upgrades old data, sorts the entries, writes
 * the geometry and then the colliders, and each step leans on the one before: the write loops take
 * the drawn entries to come first, and the colliders read boxes that the mesh write stores in the
 * entries. The geometry goes through static channels shared by the batchers, so two mesh writes
 * cannot overlap.
 */
#include "game/toolkit2d/batcher/px2dStaticSpriteBatcher.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/sprites/px2dSpriteMeshBuilder.h"
#include "game/toolkit2d/text/px2dTextLayout.h"
#include "managed/engine/core/Debug.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/rendering/Material.h"
#include "managed/engine/rendering/MeshFilter.h"
#include "managed/engine/rendering/Renderer.h"
#include "platform/pravik/collections/Dictionary.h"
#include "platform/pravik/collections/List.h"

namespace game
{

namespace
{
using System::String;
using TavroEngine::Color;
using TavroEngine::Color32;
using TavroEngine::Material;
using TavroEngine::Matrix4x4;
using TavroEngine::Object;
using TavroEngine::Quaternion;
using TavroEngine::Vector2;
using TavroEngine::Vector3;
using TavroEngine::Vector4;
using Builder = px2dSpriteMeshBuilder;
using System::Collections::Generic::List;

const pravik::EnumValue kKindNames[] = {{"emptySlot", 0},    {"plainSprite", 1},   {"tiledSprite", 2},
                                        {"slicedSprite", 3}, {"clippedSprite", 4}, {"textBlock", 5}};
#define FIELD(Type, field) PRAVIK_FIELD(Type, field, pravik::kFieldPublic)
// placementMatrix is a listed field like the others, so a write takes the matrix as it stands in
// the entry. UpgradeFormat recomputes it for data of format 2 and below.
pravik::FieldInfo kStaticSpriteBatcherEntryFields[] = {
    FIELD(px2dBatchEntry, kind),           FIELD(px2dBatchEntry, label),
    FIELD(px2dBatchEntry, parentIndex),    FIELD(px2dBatchEntry, spriteIndex),
    FIELD(px2dBatchEntry, textIndex),      FIELD(px2dBatchEntry, spriteSource),
    FIELD(px2dBatchEntry, localRotation),  FIELD(px2dBatchEntry, localPosition),
    FIELD(px2dBatchEntry, entryScale),     FIELD(px2dBatchEntry, tint),
    FIELD(px2dBatchEntry, spriteScale),    FIELD(px2dBatchEntry, cornerLow),
    FIELD(px2dBatchEntry, cornerHigh),     FIELD(px2dBatchEntry, extent),
    FIELD(px2dBatchEntry, boxDepthOffset), FIELD(px2dBatchEntry, boxDepthExtent),
    FIELD(px2dBatchEntry, textContent),    FIELD(px2dBatchEntry, entryFlags),
    FIELD(px2dBatchEntry, anchor),         FIELD(px2dBatchEntry, placementMatrix),
    FIELD(px2dBatchEntry, boxCentre),      FIELD(px2dBatchEntry, boxExtents),
};
// Gives two rows for one name: PROPERTY(BorderLow) lists get_BorderLow and set_BorderLow. The
// comma between the rows is part of the macro; the one after them belongs to the table.
#define PROPERTY(name)                                                                                       \
    PRAVIK_METHOD(px2dBatchEntry, get_##name, kAccessorMethod),                                              \
        PRAVIK_METHOD(px2dBatchEntry, set_##name, kAccessorMethod)
pravik::MethodInfo kStaticSpriteBatcherEntryMethods[] = {
    PRAVIK_CTOR(px2dBatchEntry, kPublicMethod),
    PRAVIK_METHOD(px2dBatchEntry, IsDrawn, kPublicMethod),
    PRAVIK_METHOD(px2dBatchEntry, HasEntryFlag, kPublicMethod),
    PRAVIK_METHOD(px2dBatchEntry, SetEntryFlag, kPublicMethod),
    PRAVIK_METHOD(px2dBatchEntry, SpriteRecord, kPublicMethod),
    PROPERTY(ClipRegionLow),
    PROPERTY(BorderLow),
    PROPERTY(ClipRegionHigh),
    PROPERTY(BorderHigh),
    PROPERTY(ExtentSize),
    PROPERTY(BoxDepthOffset),
    PROPERTY(BoxDepthExtent),
    PROPERTY(TextContent),
    PROPERTY(BoxCentre),
    PROPERTY(BoxExtents),
};
#undef PROPERTY
// Both meshes are marked as not serialized: they are products of the other fields, and
// RebuildBatch makes the batch mesh anew when it finds none.
pravik::FieldInfo kBatcherFields[] = {
    FIELD(px2dStaticSpriteBatcher, formatVersion),
    FIELD(px2dStaticSpriteBatcher, batchEntries),
    FIELD(px2dStaticSpriteBatcher, textRecords),
    FIELD(px2dStaticSpriteBatcher, legacyCollection),
    FIELD(px2dStaticSpriteBatcher, batchFlags),
    PRAVIK_FIELD(px2dStaticSpriteBatcher, batchMesh, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(px2dStaticSpriteBatcher, collisionMesh, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    FIELD(px2dStaticSpriteBatcher, batchScale),
};
#undef FIELD
pravik::MethodInfo kBatcherMethods[] = {
    PRAVIK_CTOR(px2dStaticSpriteBatcher, kPublicMethod),
    PRAVIK_METHOD(px2dStaticSpriteBatcher, SetBatchFlag, kPublicMethod),
    PRAVIK_METHOD(px2dStaticSpriteBatcher, RebuildBatch, kPublicMethod),
    PRAVIK_METHOD(px2dStaticSpriteBatcher, Refresh, kPublicMethod),
    PRAVIK_METHOD(px2dStaticSpriteBatcher, UpgradeFormat, kPublicMethod),
    PRAVIK_METHOD(px2dStaticSpriteBatcher, WriteBatchMesh, kPublicMethod),
    PRAVIK_METHOD(px2dStaticSpriteBatcher, WriteBatchColliders, kPublicMethod),
    PRAVIK_METHOD(px2dStaticSpriteBatcher, Awake, kPrivateMethod),
    PRAVIK_METHOD(px2dStaticSpriteBatcher, OnDestroy, kPrivateMethod),
};

// The settings of a text entry with a font, or null (an index past the
// records, bad data, draws nothing).
px2dTextSettings* TextOf(px2dBatchEntry* entry, pravik::Array<px2dTextSettings*>* records)
{
    // The sign is tested before the cast, so the -1 of an entry without text stops here. The cast
    // then leaves a single compare against the length.
    if (records == nullptr || entry->textIndex < 0 || uint32_t(entry->textIndex) >= records->Length())
        return nullptr;
    px2dTextSettings* text = records->Data()[entry->textIndex];
    return text != nullptr && text->fontData != nullptr ? text : nullptr;
}

// The records of entries' collections, each collection's platform instance
// looked up once for a stretch of entries of the same collection (the
// lookup prepares the instance's materials every time). An entry's record as
// px2dBatchEntry::SpriteRecord gives it.
inline void Fetch(const void* p)
{
    // A prefetch is a hint and does not fault, so the address may be null or lie past an object's
    // end. FetchAhead relies on this for arrays a record does not have.
    asm volatile("prefetcht0 (%0)" : : "r"(p));
}

// One finder serves one mesh write. It keeps the records array of the last collection, which holds
// as long as the collection's platform instance does not change during the write.
class RecordFinder
{
public:
    px2dSpriteRecord* Find(px2dBatchEntry* entry)
    {
        // Tested before the collection is switched, so an entry without a sprite between two of
        // the same collection does not cost a second lookup.
        if (entry->spriteSource == nullptr || entry->spriteIndex == -1)
            return nullptr;
        if (entry->spriteSource != m_Source)
        {
            m_Source = entry->spriteSource;
            m_Records = m_Source->GetPlatformInstance()->spriteRecords;
        }
        if (entry->spriteIndex < 0 || m_Records == nullptr ||
            uint32_t(entry->spriteIndex) >= m_Records->Length())
            return nullptr;
        return m_Records->Data()[entry->spriteIndex];
    }

    // The entry, record and arrays an entry further on reads, fetched one
    // level at a time while the entries before it are written: an entry
    // eight on, the record of one four on (kept for the arrays two steps
    // later), the arrays of one two on.
    void FetchAhead(pravik::Array<px2dBatchEntry*>* entries, uint32_t e)
    {
        // Has to be called once for each entry, in rising order, since the ring of records below
        // is filled at one step and read two steps later. WritePlainQuads and the general path of
        // WriteBatchMesh share the calls between them.
        const uint32_t count = entries->Length();
        if (e + 8 < count)
        {
            // The fields a plain sprite's write reads, which lie first.
            const char* first = reinterpret_cast<const char*>(&entries->Data()[e + 8]->kind);
            // The address of the last byte of boxExtents, so that its cache line is fetched too:
            // the write compares the boxes and may store them. Only the slot in the array is read
            // here; the entry's own memory is not loaded.
            const char* last = reinterpret_cast<const char*>(&entries->Data()[e + 8]->boxExtents + 1) - 1;
            Fetch(first);
            Fetch(first + 64);
            Fetch(last);
        }
        // The slots for entries 2 and 3 are filled here because no earlier step did so. Peek gives
        // null as long as the finder has no collection, so on a fresh finder these start empty.
        if (e == 0)
            for (uint32_t k = 2; k < 4; ++k)
                m_Ahead[k] = k < count ? Peek(entries->Data()[k]) : nullptr;
        px2dSpriteRecord* record = e + 4 < count ? Peek(entries->Data()[e + 4]) : nullptr;
        // With e = 5 the record of entry 9 goes to slot 1, and two steps later e = 7 reads slot (7
        // + 2) % 4 = 1. Near the end null is stored, which also clears what an earlier entry left
        // in the slot.
        m_Ahead[(e + 4) % kAhead] = record;
        if (record != nullptr)
        {
            Fetch(record);
            Fetch(reinterpret_cast<const char*>(record) + 64);
        }
        // Reading the record's array pointers does load it, which is why the record itself was
        // fetched two steps before.
        if (px2dSpriteRecord* near = m_Ahead[(e + 2) % kAhead])
        {
            Fetch(near->vertexPositions);
            Fetch(near->vertexNormals);
            Fetch(near->vertexTangents);
            Fetch(near->vertexUvs);
            Fetch(near->triangleIndices);
        }
    }

    // The collection found last and its records.
    px2dSpriteCollectionData* Source() const { return m_Source; }
    pravik::Array<px2dSpriteRecord*>* Records() const { return m_Records; }

private:
    // An entry's record within the collection found last, or null.
    px2dSpriteRecord* Peek(px2dBatchEntry* entry)
    {
        // Never looks up a platform instance: an entry of another collection gives null and goes
        // without its fetch. An index of -1 becomes the largest uint32_t in the cast and fails the
        // length test, so the sign needs no test of its own.
        if (entry->spriteSource != m_Source || m_Records == nullptr ||
            uint32_t(entry->spriteIndex) >= m_Records->Length())
            return nullptr;
        return m_Records->Data()[entry->spriteIndex];
    }

    static constexpr uint32_t kAhead = 4;
    px2dSpriteCollectionData* m_Source = nullptr;
    pravik::Array<px2dSpriteRecord*>* m_Records = nullptr;
    px2dSpriteRecord* m_Ahead[kAhead] = {};
};

// An entry's vertices scaled by its sprite scale and placed by its matrix.
// Placement matrices are almost always affine, and for those the projective
// form's divide is by exactly 1, so the affine form gives the same points.
void PlaceVertices(Vector3* points, int32_t count, const Matrix4x4& placement, Vector3 spriteScale,
                   bool flatten)
{
    // Compared exactly, with no tolerance: a bottom row that is off by even one bit takes the
    // projective form, which is right for either kind.
    const bool affine = placement.m30 == 0 && placement.m31 == 0 && placement.m32 == 0 && placement.m33 == 1;
    for (int32_t j = 0; j < count; ++j)
    {
        Vector3 scaled = Vector3::Scale(points[j], spriteScale);
        Vector3 p = affine ? placement.TransformPointAffine(scaled) : placement.TransformPoint(scaled);
        // The depth is dropped after the transform, so a corner's z still has its effect on x and
        // y through a rotated placement.
        if (flatten)
            p.z = 0;
        points[j] = p;
    }
}

bool HasEntries(pravik::Array<Vector3>* array)
{
    return array != nullptr && array->Length() != 0;
}
bool HasEntries(pravik::Array<Vector4>* array)
{
    return array != nullptr && array->Length() != 0;
}
} // namespace

PRAVIK_DEFINE_ENUM(px2dBatchEntryKind, {.image = kGameImage,
                                        .name = "px2dBatchEntryKind",
                                        .enumBase = &pravik::ClassOf<int32_t>,
                                        .enumValues = kKindNames});
PRAVIK_DEFINE_CLASS(px2dBatchEntry, {.image = kGameImage,
                                     .name = "px2dBatchEntry",
                                     .flags = kSerializable,
                                     .fields = kStaticSpriteBatcherEntryFields,
                                     .methods = kStaticSpriteBatcherEntryMethods});
PRAVIK_DEFINE_CLASS(px2dStaticSpriteBatcher, {.image = kGameImage,
                                              .name = "px2dStaticSpriteBatcher",
                                              .fields = kBatcherFields,
                                              .methods = kBatcherMethods});

// Starts an entry that changes nothing by itself: -1 stands for no parent and no text, and the
// scales and the tint are ones, so multiplying by them leaves a sprite as it is. The identity
// matrix places it at the batch's origin until another is stored.
void px2dBatchEntry::Ctor()
{
    kind = px2dBatchEntryKind::plainSprite;
    label = String::Empty();
    parentIndex = -1;
    textIndex = -1;
    localRotation = Quaternion::get_identity();
    entryScale = Vector3(1, 1, 1);
    tint = Color(1, 1, 1, 1);
    spriteScale = Vector3(1, 1, 1);
    boxDepthExtent = 1;
    textContent = String::Empty();
    placementMatrix = Matrix4x4::get_identity();
}

// Looks up the platform instance on every call. The collider passes and EntryMaterial use it; the
// mesh write goes through RecordFinder, which finds the same record with a lookup only when the
// collection changes.
px2dSpriteRecord* px2dBatchEntry::SpriteRecord()
{
    if (spriteSource == nullptr || spriteIndex == -1)
        return nullptr;
    // A stored id past the records (bad data) draws nothing.
    pravik::Array<px2dSpriteRecord*>* records = spriteSource->GetPlatformInstance()->spriteRecords;
    if (spriteIndex < 0 || records == nullptr || uint32_t(spriteIndex) >= records->Length())
        return nullptr;
    return records->Data()[spriteIndex];
}

void px2dStaticSpriteBatcher::Ctor()
{
    TavroEngine::PravikBehaviour::Ctor();
    // Colliders are on from the start and flattenDepth is off.
    batchFlags = makeColliders;
    batchScale = Vector3(1, 1, 1);
}

void px2dStaticSpriteBatcher::SetBatchFlag(int32_t bit, bool on)
{
    // A call that changes nothing ends here, because the rebuild below writes the whole mesh and
    // the colliders again.
    if (HasBatchFlag(bit) == on)
        return;
    batchFlags = on ? (batchFlags | bit) : (batchFlags & ~bit);
    RebuildBatch();
}

bool px2dStaticSpriteBatcher::IsLegacyCollection(Object* object)
{
    // Uses the engine's equality, not a plain pointer compare. Once UpgradeFormat has handed the
    // old collection to the entries the field is null, and the answer is then about null.
    return Object::op_Equality(legacyCollection, object);
}

void px2dStaticSpriteBatcher::RebuildBatch()
{
    // Comes first because it sets the kinds, collections and matrices that ordering and writing
    // read. On data of the current format it returns at once.
    UpgradeFormat();
    if (batchMesh == nullptr)
    {
        batchMesh = pravik::New<TavroEngine::Mesh>();
        batchMesh->set_hideFlags(TavroEngine::HideFlags(52));
        // The filter gets the mesh when it is created. Later rebuilds clear and refill the same
        // object, so the filter is not touched again.
        if (auto* filter = GetComponent<TavroEngine::MeshFilter>())
            filter->set_mesh(batchMesh);
    }
    else
    {
        batchMesh->Clear();
    }
    if (Object::op_Implicit(collisionMesh))
    {
        Object::Destroy(collisionMesh);
        // Set to null so that WriteBatchColliders3D makes a new mesh and does not refill the
        // destroyed one.
        collisionMesh = nullptr;
    }
    // Without entries the batch mesh stays as created or cleared. The steps inside go through
    // batchEntries without a null test of their own.
    if (batchEntries != nullptr && batchEntries->Length() != 0)
    {
        OrderEntries();
        WriteBatchMesh();
        WriteBatchColliders();
    }
}

// Brings stored data up to the current format and tells whether it had to. The steps add up: data
// of version 1 goes through each of them, data of version 2 keeps its parents and gets kinds,
// collections and matrices.
bool px2dStaticSpriteBatcher::UpgradeFormat()
{
    if (formatVersion == currentFormatVersion)
        return false;
    // A batch scale of zero would put every vertex at the origin.
    if (batchScale == Vector3(0, 0, 0))
        batchScale = Vector3(1, 1, 1);
    // Must come before the matrices below: what such data holds in parentIndex would otherwise be
    // followed as a parent.
    if (formatVersion < 2 && batchEntries != nullptr)
        for (px2dBatchEntry* entry : *batchEntries)
            entry->parentIndex = -1;
    if (formatVersion <= 2)
    {
        if (batchEntries != nullptr && batchEntries->Length() != 0)
        {
            for (px2dBatchEntry* entry : *batchEntries)
            {
                // In this data the sprite index alone tells a used entry from an empty one, so the
                // kind is derived from it and whatever was stored there is overwritten.
                entry->kind = entry->spriteIndex == -1 ? px2dBatchEntryKind::emptySlot
                                                       : px2dBatchEntryKind::plainSprite;
                // An entry that names a collection of its own keeps it; the batch's single
                // collection fills the gaps. It is let go after the loop, once the entries have
                // it.
                if (entry->kind == px2dBatchEntryKind::plainSprite && entry->spriteSource == nullptr)
                    entry->spriteSource = legacyCollection;
            }
            UpdatePlacementMatrices();
        }
        legacyCollection = nullptr;
    }
    formatVersion = currentFormatVersion;
    return true;
}

// Computes each placement as the parent's placement times the entry's own translation, rotation
// and scale. batchScale and spriteScale are left out, since the writers apply them. batchEntries
// must not be null.
void px2dStaticSpriteBatcher::UpdatePlacementMatrices()
{
    bool anyParent = false;
    for (px2dBatchEntry* entry : *batchEntries)
        anyParent = anyParent || entry->parentIndex != -1;
    auto local = [](px2dBatchEntry* entry)
    {
        return Matrix4x4::FromTranslationRotationScale(entry->localPosition, entry->localRotation,
                                                       entry->entryScale);
    };
    // With no parents the result is the same as below, a product with the identity, but without
    // the sorted copy.
    if (!anyParent)
    {
        for (px2dBatchEntry* entry : *batchEntries)
            entry->placementMatrix = local(entry);
        return;
    }
    // Sorting by parentIndex puts the entries without a parent first, and puts parents before
    // children as long as a parent's own parentIndex is lower than its position. Entries 0, 1 and
    // 2 with parents -1, 0 and 1 come out in that order, and entry 2 gets local 0 * local 1 *
    // local 2. Siblings may change places, as neither reads the other.
    std::vector<px2dBatchEntry*> sorted(batchEntries->begin(), batchEntries->end());
    std::sort(sorted.begin(), sorted.end(),
              [](px2dBatchEntry* a, px2dBatchEntry* b) { return a->parentIndex < b->parentIndex; });
    for (px2dBatchEntry* entry : sorted)
    {
        // parentIndex counts in batchEntries, not in the sorted copy, so the parent is looked up
        // there. Its matrix has to be the new one by now.
        Matrix4x4 parent = entry->parentIndex == -1 ? Matrix4x4::get_identity()
                                                    : (*batchEntries)[entry->parentIndex]->placementMatrix;
        entry->placementMatrix = parent * local(entry);
    }
}

// Gives null for an empty slot, for text without settings or a font, and for a sprite whose record
// is not found.
Material* px2dStaticSpriteBatcher::EntryMaterial(px2dBatchEntry* entry)
{
    switch (entry->kind)
    {
    case px2dBatchEntryKind::emptySlot:
        return nullptr;
    case px2dBatchEntryKind::textBlock:
    {
        px2dTextSettings* text = TextOf(entry, textRecords);
        return text != nullptr ? text->fontData->liveMaterial : nullptr;
    }
    default:
    {
        px2dSpriteRecord* record = entry->SpriteRecord();
        return record != nullptr ? record->activeMaterial : nullptr;
    }
    }
}

// Groups the entries as opaque, other and undrawn, keeping the order within each group. Entries A
// (blended), B (opaque), C (undrawn, parent 0) and D (opaque) become B, D, A, C, and C's parent
// index changes from 0 to 2 because A has moved there.
void px2dStaticSpriteBatcher::OrderEntries()
{
    std::vector<px2dBatchEntry*> opaque;
    std::vector<px2dBatchEntry*> other;
    std::vector<px2dBatchEntry*> undrawn;
    for (px2dBatchEntry* entry : *batchEntries)
    {
        if (!entry->IsDrawn())
        {
            undrawn.push_back(entry);
            continue;
        }
        Material* material = EntryMaterial(entry);
        // An entry without a live material goes with the first group. The others are split by
        // whether the render queue is exactly 2000.
        if (!Object::op_Implicit(material) || material->get_renderQueue() == 2000)
            opaque.push_back(entry);
        else
            other.push_back(entry);
    }
    auto* ordered = pravik::Array<px2dBatchEntry*>::New(batchEntries->Length());
    auto* newIndex = pravik::New<System::Collections::Generic::Dictionary<px2dBatchEntry*, int32_t>>();
    int32_t next = 0;
    for (auto* group : {&opaque, &other, &undrawn})
        for (px2dBatchEntry* entry : *group)
        {
            newIndex->set_Item(entry, next);
            ordered->Data()[next++] = entry;
        }
    // The parent indices still count in the old array, so that array has to be kept until each one
    // has been turned into an entry and then into its new position.
    pravik::Array<px2dBatchEntry*>* old = batchEntries;
    for (px2dBatchEntry* entry : *ordered)
        if (entry->parentIndex != -1)
            entry->parentIndex = newIndex->get_Item((*old)[entry->parentIndex]);
    batchEntries = ordered;
}

namespace
{
// A batch channel kept from one write to the next. The mesh copies what it
// is handed, so one set of these serves every batcher, growing to the
// largest batch written: a write neither allocates nor clears arrays of its
// own, and it goes over its entries once, growing a channel only where its
// capacity runs out.
template <class T> class BatchChannel
{
public:
    // Room for needed elements, the first kept ones kept.
    pravik::Array<T>* Reserve(int32_t kept, int32_t needed)
    {
        if (m_List == nullptr)
            m_List = pravik::New<List<T>>();
        // When the room suffices the array is handed back as it is, with the values of earlier
        // writes past the kept ones. Callers clear the stretches they do not fill completely.
        if (m_List->get_Capacity() < needed)
        {
            // At least doubles, so a batch that grows entry by entry copies its elements rarely: a
            // capacity of 100 asked for 120 becomes 200, and asked for 500 becomes 500.
            auto* bigger = pravik::Array<T>::New(uint32_t(std::max(needed, 2 * m_List->get_Capacity())));
            if (kept > 0)
                std::copy(m_List->_items->Data(), m_List->_items->Data() + kept, bigger->Data());
            // The list's storage is exchanged directly. An array obtained from an earlier Reserve
            // is out of date from here on, so callers take the returned one.
            m_List->_items = bigger;
        }
        return m_List->_items;
    }
    // Needs an earlier Reserve, which is what creates the list.
    pravik::Array<T>* Items() { return m_List->_items; }
    void Clear(int32_t from, int32_t to)
    {
        // The range excludes its end, and an empty or reversed range does nothing.
        if (to > from)
            std::fill(m_List->_items->Data() + from, m_List->_items->Data() + to, T{});
    }
    // The first count elements as the list the mesh takes.
    List<T>* Upload(int32_t count)
    {
        // After a write the room is already there and nothing is moved. This is for a batch that
        // drew nothing, where the list may not exist yet.
        Reserve(0, count);
        // The size is set without touching the elements, so the list ends at this write's count
        // although its array may hold more from a larger batch.
        m_List->_size = count;
        // Counted up as the list's own methods do on a change, since the size was set behind their
        // back.
        ++m_List->_version;
        return m_List;
    }

private:
    List<T>* m_List = nullptr; // static data: the collector sees it
};

// What these hold has a meaning only during one WriteBatchMesh, from the first Reserve to the last
// Upload.
BatchChannel<Vector3> s_Positions;
BatchChannel<Vector2> s_Uvs;
BatchChannel<Color32> s_Colours;
BatchChannel<Vector3> s_Normals;
BatchChannel<Vector4> s_Tangents;
BatchChannel<Vector2> s_SecondUvs;
BatchChannel<int32_t> s_Indices;
BatchChannel<int32_t> s_RunIndices;

// Turns a channel on at the first entry that needs it: the vertices
// written before it get zeros there.
template <class T> void SwitchOn(bool& on, bool needed, BatchChannel<T>& channel, int32_t written)
{
    // A channel stays on for the rest of the write, so the zeros are filled in once at most.
    if (on || !needed)
        return;
    on = true;
    // Nothing is kept because everything below written is cleared next. If 40 vertices came before
    // the first record with normals, elements 0 to 39 become zero.
    channel.Reserve(0, written);
    channel.Clear(0, written);
}
// Four floats or four integers handled as one value. Comparing two Lanes gives an IndexLanes with
// all bits set in each lane where they are equal.
typedef float Lanes __attribute__((vector_size(16)));
typedef int32_t IndexLanes __attribute__((vector_size(16)));

// One corner scaled and placed by an affine transform's three rows side by
// side, each lane summed in the order the scalar form sums its row: the same
// bits as TransformPointAffine of the scaled corner.
inline Lanes PlaceCorner(const Vector3& corner, Vector3 spriteScale, Lanes c0, Lanes c1, Lanes c2, Lanes c3)
{
    // The sum c0 * x + c1 * y + c2 * z + c3 runs in four lanes at once. With a placement that only
    // moves by (10, 20, 0), a scaled corner (2, 3, 0) comes to (12, 23, 0).
    const Vector3 scaled = Vector3::Scale(corner, spriteScale);
    Lanes p = c0 * scaled.x;
    p = p + c1 * scaled.y;
    p = p + c2 * scaled.z;
    return p + c3;
}

// The matrix's columns as they lie in memory, and whether it is affine;
// their last lanes, the bottom row, only decide that, and what the corners'
// last lanes come to is never written.
inline bool LoadColumns(const Matrix4x4& m, Lanes& c0, Lanes& c1, Lanes& c2, Lanes& c3)
{
    // Each copy takes four floats from the top of a column, which relies on the matrix being
    // stored column by column. memcpy asks for no alignment.
    std::memcpy(&c0, &m.m00, sizeof c0);
    std::memcpy(&c1, &m.m01, sizeof c1);
    std::memcpy(&c2, &m.m02, sizeof c2);
    std::memcpy(&c3, &m.m03, sizeof c3);
    // The inner shuffles take the last lanes of c0 and c1 and of c2 and c3, and the outer one
    // joins them to m30, m31, m32, m33.
    const Lanes bottom = __builtin_shufflevector(__builtin_shufflevector(c0, c1, 3, 7, 3, 7),
                                                 __builtin_shufflevector(c2, c3, 3, 7, 3, 7), 0, 1, 4, 5);
    const IndexLanes isAffine = bottom == Lanes{0, 0, 0, 1};
    uint64_t halves[2];
    std::memcpy(halves, &isAffine, sizeof halves);
    // True when all four lanes matched. A bottom row holding a NaN does not match and leads to the
    // projective path.
    return (halves[0] & halves[1]) == ~uint64_t(0);
}

// A sprite of four corners and two triangles, the batch's usual entry,
// written with its counts known: the four corners' twelve floats go out as
// three stores, the uvs and indices as whole lanes.
inline __attribute__((always_inline)) void
WritePlainQuad(Vector3* __restrict positions, Vector2* __restrict uvs, int32_t* __restrict indices,
               int32_t offset, const Vector3* __restrict corners, const Vector2* __restrict cornerUvs,
               const int32_t* __restrict cornerIndices, Vector3 spriteScale, Lanes c0, Lanes c1, Lanes c2,
               Lanes c3, bool flatten)
{
    // Valid for an affine placement only, since nothing is divided afterwards. positions and uvs
    // are the starts of their arrays and take offset here, while indices already points at the
    // quad's own six.
    Lanes p0 = PlaceCorner(corners[0], spriteScale, c0, c1, c2, c3);
    Lanes p1 = PlaceCorner(corners[1], spriteScale, c0, c1, c2, c3);
    Lanes p2 = PlaceCorner(corners[2], spriteScale, c0, c1, c2, c3);
    Lanes p3 = PlaceCorner(corners[3], spriteScale, c0, c1, c2, c3);
    // Has to come before the lanes are regrouped, while z still sits in lane 2 of each corner.
    if (flatten)
        p0[2] = p1[2] = p2[2] = p3[2] = 0.0f;
    // The groups are x0 y0 z0 x1, then y1 z1 x2 y2, then z2 x3 y3 z3. Together they make 48 bytes,
    // exactly four Vector3, so nothing beyond the quad's own vertices is overwritten, as storing a
    // whole lane per corner would do.
    const Lanes first = {p0[0], p0[1], p0[2], p1[0]};
    const Lanes second = {p1[1], p1[2], p2[0], p2[1]};
    const Lanes third = {p2[2], p3[0], p3[1], p3[2]};
    char* out = reinterpret_cast<char*>(positions + offset);
    std::memcpy(out, &first, sizeof first);
    std::memcpy(out + 16, &second, sizeof second);
    std::memcpy(out + 32, &third, sizeof third);
    std::memcpy(uvs + offset, cornerUvs, 4 * sizeof(Vector2));
    IndexLanes low;
    std::memcpy(&low, cornerIndices, sizeof low);
    // A record's indices count from its own first corner. With offset 8, the indices 0, 3, 1, 2,
    // 3, 0 become 8, 11, 9, 10, 11, 8; the last two do not fit the lanes and follow one by one.
    low += offset;
    std::memcpy(indices, &low, sizeof low);
    indices[4] = offset + cornerIndices[4];
    indices[5] = offset + cornerIndices[5];
}

// A plain sprite's corners scaled, placed and written beside its uvs and
// indices in one go: the same points as the builder's scaled corners placed
// afterwards (a scale by one changes no bit), without writing them twice.
void WritePlainSprite(Vector3* __restrict positions, Vector2* __restrict uvs, int32_t* __restrict indices,
                      int32_t offset, int32_t indexOffset, px2dSpriteRecord* record, Vector3 spriteScale,
                      const Matrix4x4& m, bool flatten)
{
    // The caller makes sure that the uvs match this count, as they are copied without a check
    // below.
    const int32_t count = int32_t(record->vertexPositions->Length());
    const Vector3* __restrict corners = record->vertexPositions->Data();
    const int32_t* __restrict source = record->triangleIndices->Data();
    const int32_t indexCount = int32_t(record->triangleIndices->Length());
    Lanes c0, c1, c2, c3;
    indices += indexOffset;
    if (LoadColumns(m, c0, c1, c2, c3))
    {
        // Both counts matter, because WritePlainQuad reads and writes four corners and six indices
        // without looking. It also writes the uvs and indices, hence the return.
        if (count == 4 && indexCount == 6)
        {
            WritePlainQuad(positions, uvs, indices, offset, corners, record->vertexUvs->Data(), source,
                           spriteScale, c0, c1, c2, c3, flatten);
            return;
        }
        for (int32_t j = 0; j < count; ++j)
        {
            const Lanes p = PlaceCorner(corners[j], spriteScale, c0, c1, c2, c3);
            positions[offset + j] = Vector3(p[0], p[1], flatten ? 0.0f : p[2]);
        }
    }
    else
        for (int32_t j = 0; j < count; ++j)
        {
            // A placement that is not affine needs TransformPoint and its divide, so these corners
            // go one at a time.
            Vector3 p = m.TransformPoint(Vector3::Scale(corners[j], spriteScale));
            if (flatten)
                p.z = 0;
            positions[offset + j] = p;
        }
    // Placement does not change uvs, so this and the index loop serve both kinds of matrix.
    std::copy(record->vertexUvs->Data(), record->vertexUvs->Data() + count, uvs + offset);
    for (int32_t k = 0; k < indexCount; ++k)
        indices[k] = offset + source[k];
}

// Where a stretch of plain quads writes, what it continues from, and where it
// leaves off for the general path.
struct QuadStretch
{
    px2dSpriteCollectionData* source;
    pravik::Array<px2dSpriteRecord*>* records;
    // The material of the open run. An entry with another one would have to open a new run, which
    // a stretch cannot do.
    Material* material;
    Vector3* positions;
    Vector2* uvs;
    Color32* colours;
    int32_t* indices;
    // Counted from the start of the arrays, not from offset: with room for 100 vertices, a quad at
    // offset 96 still fits (96 + 4 = 100) and one at 97 does not.
    int32_t vertexRoom;
    int32_t indexRoom;
    const Matrix4x4* scale; // null: the batch is not scaled
    bool flatten;
    // From here on the fields go both ways: they carry the state in, and the caller takes them
    // back when the stretch has ended.
    int32_t offset;
    int32_t indexOffset;
    Color lastTint;
    bool lastPremultiplied;
    // Belongs to lastTint and lastPremultiplied above; the three have to change together.
    Color32 packed;
};

// The batch's usual stretch: drawn plain sprites of four corners and two
// triangles, of the collection and material of the entry before, with no
// normals or tangents and room left in the channels. Each is written as the
// general path writes it, from the few loads that show it is one of these;
// the first entry that is anything else ends the stretch, and its index is
// returned for the general path to take.
uint32_t WritePlainQuads(QuadStretch& s, RecordFinder& finder, pravik::Array<px2dBatchEntry*>* batchEntries,
                         uint32_t e)
{
    const uint32_t count = batchEntries->Length();
    px2dBatchEntry* const* entries = batchEntries->Data();
    px2dSpriteRecord* const* records = s.records->Data();
    const uint32_t recordCount = s.records->Length();
    // Read once, as every entry of the stretch comes from this one collection.
    const bool premultiplied = s.source->alphaPremultiplied;
    const Vector3 zero(0, 0, 0);
    int32_t offset = s.offset;
    int32_t indexOffset = s.indexOffset;
    for (; e < count; ++e)
    {
        px2dBatchEntry* entry = entries[e];
        // An index of -1 or past the records, or another collection, is the
        // general path's to look up or skip.
        if (entry->kind != px2dBatchEntryKind::plainSprite || entry->spriteSource != s.source ||
            uint32_t(entry->spriteIndex) >= recordCount)
            break;
        px2dSpriteRecord* record = records[entry->spriteIndex];
        // A plain pointer compare is enough. A mismatch just hands the entry to the general path,
        // which asks the engine's own inequality before it opens a run.
        if (record == nullptr || record->activeMaterial != s.material)
            break;
        pravik::Array<Vector3>* corners = record->vertexPositions;
        pravik::Array<Vector2>* cornerUvs = record->vertexUvs;
        pravik::Array<int32_t>* cornerIndices = record->triangleIndices;
        // Each condition covers something the fixed-size write takes for granted: that the arrays
        // exist with the right lengths, that no further channel needs filling and that the shared
        // arrays have room. Nothing has been written for the entry so far, so it can be left to
        // the general path.
        if (corners == nullptr || cornerUvs == nullptr || cornerIndices == nullptr ||
            corners->Length() != 4 || cornerUvs->Length() != 4 || cornerIndices->Length() != 6 ||
            HasEntries(record->vertexNormals) || HasEntries(record->vertexTangents) ||
            offset + 4 > s.vertexRoom || indexOffset + 6 > s.indexRoom)
            break;
        // Placed after the tests because the caller makes this call for the entry that ends the
        // stretch. Otherwise that entry would fetch twice.
        finder.FetchAhead(batchEntries, e);

        Matrix4x4 scaledPlacement;
        // A pointer, so that an unscaled batch uses the entry's matrix without copying it.
        const Matrix4x4* placement = &entry->placementMatrix;
        if (s.scale != nullptr)
        {
            scaledPlacement = *s.scale * entry->placementMatrix;
            placement = &scaledPlacement;
        }
        Lanes c0, c1, c2, c3;
        if (LoadColumns(*placement, c0, c1, c2, c3))
            WritePlainQuad(s.positions, s.uvs, s.indices + indexOffset, offset, corners->Data(),
                           cornerUvs->Data(), cornerIndices->Data(), entry->spriteScale, c0, c1, c2, c3,
                           s.flatten);
        else
            WritePlainSprite(s.positions, s.uvs, s.indices, offset, indexOffset, record, entry->spriteScale,
                             *placement, s.flatten);
        // Packing is skipped while the tint stays the same bit for bit, which is usual among
        // neighbours.
        if (std::memcmp(&entry->tint, &s.lastTint, sizeof s.lastTint) != 0 ||
            premultiplied != s.lastPremultiplied)
        {
            s.lastTint = entry->tint;
            s.lastPremultiplied = premultiplied;
            s.packed = Builder::PackSpriteColor(s.lastTint, s.lastPremultiplied);
        }
        // One packed colour for each of the four corners, written as a single block.
        const Color32 four[4] = {s.packed, s.packed, s.packed, s.packed};
        std::memcpy(s.colours + offset, four, sizeof four);
        // A plain sprite has no box of its own, so both are zero. They are written only where they
        // differ, which spares a store to the entry's memory.
        if (std::memcmp(&entry->boxCentre, &zero, sizeof zero) != 0)
            entry->boxCentre = zero;
        if (std::memcmp(&entry->boxExtents, &zero, sizeof zero) != 0)
            entry->boxExtents = zero;
        offset += 4;
        indexOffset += 6;
    }
    // Kept in locals during the loop and handed back here, also when the first entry tried already
    // ended the stretch.
    s.offset = offset;
    s.indexOffset = indexOffset;
    return e;
}
} // namespace

void px2dStaticSpriteBatcher::WriteBatchMesh()
{
    // One pass over the entries, each entry's record looked up once: the
    // entries and their records outgrow the caches of a large batch, so a
    // second pass over them (to size the arrays first) would cost as much as
    // the geometry itself. The drawn entries come first; the others only say
    // which channels the mesh carries.
    bool needNormals = false;
    bool needTangents = false;
    bool needSecondUv = false;
    const uint32_t entryCount = batchEntries->Length();
    // Multiplied on the left of each placement, so it scales the position as well as the size:
    // with a batchScale.x of 2, an entry placed at x = 3 is drawn at x = 6.
    Matrix4x4 scaleMatrix = Matrix4x4::get_identity();
    scaleMatrix.m00 = batchScale.x;
    scaleMatrix.m11 = batchScale.y;
    scaleMatrix.m22 = batchScale.z;
    const bool scaled = batchScale.x != 1 || batchScale.y != 1 || batchScale.z != 1;
    const bool flatten = HasBatchFlag(flattenDepth);
    const Vector3 unit(1, 1, 1);

    struct Run
    {
        // One stretch of the index list drawn with one material; it becomes one sub mesh. Its
        // indices run from firstIndex up to, but not including, firstIndex + indexCount.
        Material* material;
        int32_t firstIndex;
        int32_t indexCount;
    };
    std::vector<Run> runs;
    bool isOpen = false;
    Material* current = nullptr;
    int32_t runStart = 0;
    int32_t offset = 0;
    int32_t indexOffset = 0;
    // Room left in the channels before one of them must grow.
    int32_t vertexRoom = 0;
    int32_t indexRoom = 0;
    pravik::Array<Vector3>* positions = nullptr;
    pravik::Array<Vector2>* uvs = nullptr;
    pravik::Array<Color32>* colours = nullptr;
    pravik::Array<int32_t>* indices = nullptr;
    pravik::Array<Vector3>* normals = nullptr;
    pravik::Array<Vector4>* tangents = nullptr;
    pravik::Array<Vector2>* secondUvs = nullptr;
    // Neighbouring sprites mostly share their tint and collection.
    Color lastTint(0, 0, 0, 0);
    bool lastPremultiplied = false;
    // Made from the starting values, so that the remembered tint and its packed colour agree from
    // the first comparison on.
    Color32 packed = Builder::PackSpriteColor(lastTint, lastPremultiplied);
    RecordFinder finder;
    // Turns false at the first undrawn entry and stays so, which fits the order OrderEntries
    // leaves. The loop still goes on, for the sake of the channels.
    bool drawing = true;
    for (uint32_t e = 0; e < entryCount; ++e)
    {
        // WritePlainQuads continues from an entry before it: it needs an open run and a known
        // collection, and it writes no normals, tangents or second uvs. Once one of those is on,
        // the entries that follow take the general path.
        if (isOpen && drawing && !needNormals && !needTangents && !needSecondUv &&
            finder.Source() != nullptr && finder.Records() != nullptr)
        {
            // Channels not reserved yet are passed as null with no room. The room test then ends
            // the stretch before such a pointer is used.
            QuadStretch stretch{finder.Source(),
                                finder.Records(),
                                current,
                                positions != nullptr ? positions->Data() : nullptr,
                                uvs != nullptr ? uvs->Data() : nullptr,
                                colours != nullptr ? colours->Data() : nullptr,
                                indices != nullptr ? indices->Data() : nullptr,
                                positions != nullptr ? vertexRoom : 0,
                                indices != nullptr ? indexRoom : 0,
                                scaled ? &scaleMatrix : nullptr,
                                flatten,
                                offset,
                                indexOffset,
                                lastTint,
                                lastPremultiplied,
                                packed};
            // Comes back as the first entry not written, possibly the same e. The rest of this
            // pass handles that one, and the next pass tries a stretch again.
            e = WritePlainQuads(stretch, finder, batchEntries, e);
            offset = stretch.offset;
            indexOffset = stretch.indexOffset;
            lastTint = stretch.lastTint;
            lastPremultiplied = stretch.lastPremultiplied;
            packed = stretch.packed;
            if (e == entryCount)
                break;
        }
        finder.FetchAhead(batchEntries, e);
        px2dBatchEntry* entry = batchEntries->Data()[e];
        drawing = drawing && entry->IsDrawn();
        px2dSpriteRecord* record = nullptr;
        px2dTextSettings* text = nullptr;
        px2dTextLayoutInput* input = nullptr;
        int32_t nv = 0;
        int32_t ni = 0;
        const bool wasNeeding = needNormals || needTangents || needSecondUv;
        if (entry->kind == px2dBatchEntryKind::textBlock)
        {
            text = TextOf(entry, textRecords);
            // Asked before the test for drawing, so an undrawn text with a gradient font turns the
            // channel on too.
            SwitchOn(needSecondUv, text != nullptr && text->fontData->GetResolved()->hasGradientImage,
                     s_SecondUvs, offset);
            if (drawing && text != nullptr)
            {
                // input stays null for text that is not drawn or has no font, and that is what
                // later tells whether there are glyphs to write.
                input =
                    px2dTextLayout::Prepare(text, text->fontData->GetResolved(), entry->get_TextContent());
                px2dTextLayout::QuadBufferSizes(input, nv, ni);
            }
        }
        else if ((record = finder.Find(entry)) != nullptr)
        {
            SwitchOn(needNormals, HasEntries(record->vertexNormals), s_Normals, offset);
            SwitchOn(needTangents, HasEntries(record->vertexTangents), s_Tangents, offset);
            if (drawing)
            {
                // Only the sizes are found here, as the channels must have room before anything is
                // filled. Each size has to agree with what the matching fill below writes.
                switch (entry->kind)
                {
                case px2dBatchEntryKind::plainSprite:
                    // The builder's own description where an array is missing:
                    // it says so.
                    if (record->vertexPositions != nullptr && record->triangleIndices != nullptr)
                    {
                        nv = int32_t(record->vertexPositions->Length());
                        ni = int32_t(record->triangleIndices->Length());
                    }
                    else
                        Builder::DescribePlainSprite(nv, ni, record);
                    break;
                case px2dBatchEntryKind::tiledSprite:
                    Builder::DescribeTiledSprite(nv, ni, record, entry->get_ExtentSize());
                    break;
                case px2dBatchEntryKind::slicedSprite:
                    // The same flag goes to FillSlicedSpriteIndices, so that the indices reserved
                    // are the ones written.
                    Builder::DescribeSlicedSprite(nv, ni, record,
                                                  entry->HasEntryFlag(px2dBatchEntry::frameOnly));
                    break;
                case px2dBatchEntryKind::clippedSprite:
                    Builder::DescribeClippedSprite(nv, ni, record);
                    break;
                default:
                    break;
                }
            }
        }
        if (!drawing)
            continue;

        // For a sprite the record is at hand already; EntryMaterial would look it up a second
        // time.
        Material* material = entry->kind == px2dBatchEntryKind::textBlock
                                 ? EntryMaterial(entry)
                                 : (record != nullptr ? record->activeMaterial : nullptr);
        // The first drawn entry always opens a run, whatever its material; a
        // run of no material closes without being drawn.
        if (!isOpen || Object::op_Inequality(material, current))
        {
            // Three quads with materials A, A and B give the runs {A, 0, 12} and {B, 12, 6}: the
            // change at the third quad closes the first run at index 12.
            if (isOpen && Object::op_Implicit(current))
                runs.push_back({current, runStart, indexOffset - runStart});
            runStart = indexOffset;
            isOpen = true;
            current = material;
        }

        const int32_t end = offset + nv;
        if (end > vertexRoom || wasNeeding != (needNormals || needTangents || needSecondUv))
        {
            // The first offset vertices are already written and have to survive a change of array.
            // The pointers are taken again because Reserve may return another array.
            positions = s_Positions.Reserve(offset, end);
            uvs = s_Uvs.Reserve(offset, end);
            colours = s_Colours.Reserve(offset, end);
            // The arrays may differ in length, so the shortest sets the limit and one number can
            // stand for all of them.
            vertexRoom = std::min({positions->Length(), uvs->Length(), colours->Length()});
            normals = needNormals ? s_Normals.Reserve(offset, end) : nullptr;
            tangents = needTangents ? s_Tangents.Reserve(offset, end) : nullptr;
            secondUvs = needSecondUv ? s_SecondUvs.Reserve(offset, end) : nullptr;
            // A channel that is off counts as unlimited and so does not lower the minimum.
            for (uint32_t room :
                 {normals ? normals->Length() : UINT32_MAX, tangents ? tangents->Length() : UINT32_MAX,
                  secondUvs ? secondUvs->Length() : UINT32_MAX})
                vertexRoom = int32_t(std::min(uint32_t(vertexRoom), room));
        }
        // Indices are tracked apart from the vertices, since entries differ in how many indices
        // they need for each vertex.
        if (indexOffset + ni > indexRoom)
        {
            indices = s_Indices.Reserve(indexOffset, indexOffset + ni);
            indexRoom = int32_t(indices->Length());
        }
        // The builders leave a channel the record lacks as it is: zeros.
        if (normals != nullptr)
            s_Normals.Clear(offset, end);
        if (tangents != nullptr)
            s_Tangents.Clear(offset, end);
        if (secondUvs != nullptr)
            s_SecondUvs.Clear(offset, end);

        Matrix4x4 scaledPlacement;
        const Matrix4x4* placement = &entry->placementMatrix;
        if (scaled)
        {
            scaledPlacement = scaleMatrix * entry->placementMatrix;
            placement = &scaledPlacement;
        }
        // Set when the vertices went out in their final place, so that PlaceVertices does not
        // transform them a second time.
        bool placed = false;
        // Stays zero unless one of the tiled, sliced or clipped fills sets it, so the box an entry
        // had before is replaced as well.
        Vector3 boxCentre(0, 0, 0);
        Vector3 boxExtents(0, 0, 0);
        Vector3 spriteScale = entry->spriteScale;
        if (input != nullptr)
        {
            // The shared arrays still hold an earlier batch. Whatever the glyph writer leaves
            // untouched must read as zero.
            s_Positions.Clear(offset, end);
            s_Uvs.Clear(offset, end);
            s_Colours.Clear(offset, end);
            px2dFontData* font = text->fontData->GetResolved();
            px2dTextLayout::BuildGlyphQuads(positions, uvs, secondUvs, colours, offset, input);
            // Source and target are the same array, so the glyph colours are tinted in place.
            // Fonts with packed channels keep the colours they were given.
            if (!font->channelPacked)
                px2dTextLayout::TintQuadColours(colours, colours, offset, nv, text, font->premultiplied);
            px2dTextLayout::WriteQuadIndices(indices, indexOffset, offset, input, 0);
        }
        else if (record != nullptr && nv > 0)
        {
            switch (entry->kind)
            {
            case px2dBatchEntryKind::plainSprite:
                // WritePlainSprite fills neither normals nor tangents and copies one uv for each
                // corner, so it is used just when that covers the entry completely.
                if (normals == nullptr && tangents == nullptr && record->vertexUvs != nullptr &&
                    int32_t(record->vertexUvs->Length()) == nv)
                {
                    WritePlainSprite(positions->Data(), uvs->Data(), indices->Data(), offset, indexOffset,
                                     record, entry->spriteScale, *placement, flatten);
                    placed = true;
                    break;
                }
                // A record whose uvs do not match its corners leaves the rest
                // of its stretch empty, as a fresh array would be.
                s_Uvs.Clear(offset, end);
                // The builder's own scaling is the sprite scale's product.
                Builder::FillPlainSpriteGeometry(positions, uvs, normals, tangents, offset, record,
                                                 entry->spriteScale);
                // The corners are scaled already. With the entry's scale left in place,
                // PlaceVertices would apply it again and a scale of 2 would come out as 4.
                spriteScale = unit;
                Builder::FillPlainSpriteIndices(indices, indexOffset, offset, record);
                break;
            case px2dBatchEntryKind::tiledSprite:
                s_Positions.Clear(offset, end);
                s_Uvs.Clear(offset, end);
                // The builder is given a scale of one and the entry's spriteScale follows in
                // PlaceVertices. The box comes from the same call, and the 3D colliders apply
                // spriteScale to it later.
                Builder::FillTiledSpriteGeometry(
                    positions, uvs, offset, boxCentre, boxExtents, record, px2dSpriteAnchor(entry->anchor),
                    unit, entry->get_ExtentSize(), entry->get_BoxDepthOffset(), entry->get_BoxDepthExtent());
                Builder::FillTiledSpriteIndices(indices, indexOffset, offset, record,
                                                entry->get_ExtentSize());
                break;
            case px2dBatchEntryKind::slicedSprite:
                s_Positions.Clear(offset, end);
                s_Uvs.Clear(offset, end);
                Builder::FillSlicedSpriteGeometry(
                    positions, uvs, offset, boxCentre, boxExtents, record, px2dSpriteAnchor(entry->anchor),
                    unit, entry->get_ExtentSize(), entry->get_BorderLow(), entry->get_BorderHigh(),
                    entry->get_BoxDepthOffset(), entry->get_BoxDepthExtent());
                Builder::FillSlicedSpriteIndices(indices, indexOffset, offset, record,
                                                 entry->HasEntryFlag(px2dBatchEntry::frameOnly));
                break;
            case px2dBatchEntryKind::clippedSprite:
                s_Positions.Clear(offset, end);
                s_Uvs.Clear(offset, end);
                Builder::FillClippedSpriteGeometry(
                    positions, uvs, offset, boxCentre, boxExtents, record, unit, entry->get_ClipRegionLow(),
                    entry->get_ClipRegionHigh(), entry->get_BoxDepthOffset(), entry->get_BoxDepthExtent());
                Builder::FillClippedSpriteIndices(indices, indexOffset, offset, record);
                break;
            default:
                break;
            }
            // Compared bit for bit: equal bits pack alike, and the rare
            // equal values of other bits (0 and -0) only pack again.
            const bool premultiplied =
                entry->spriteSource != nullptr && entry->spriteSource->alphaPremultiplied;
            // Both parts count: the same tint packs differently for a collection with
            // premultiplied alpha.
            if (std::memcmp(&entry->tint, &lastTint, sizeof lastTint) != 0 ||
                premultiplied != lastPremultiplied)
            {
                lastTint = entry->tint;
                lastPremultiplied = premultiplied;
                packed = Builder::PackSpriteColor(lastTint, lastPremultiplied);
            }
            std::fill(colours->Data() + offset, colours->Data() + end, packed);
        }
        // A batch written again mostly finds its boxes as they were: left
        // alone, the entries' memory stays clean and is not written back.
        if (std::memcmp(&entry->boxCentre, &boxCentre, sizeof boxCentre) != 0)
            entry->set_BoxCentre(boxCentre);
        if (std::memcmp(&entry->boxExtents, &boxExtents, sizeof boxExtents) != 0)
            entry->set_BoxExtents(boxExtents);

        // Text, tiled, sliced and clipped entries come here with positions in their own space.
        // With no vertices the call does nothing.
        if (!placed)
            PlaceVertices(positions->Data() + offset, nv, *placement, spriteScale, flatten);
        // Normals are directions, so they are turned and not moved. A stretch cleared to zero
        // stays zero.
        if (normals != nullptr)
            for (int32_t j = offset; j < end; ++j)
                normals->Data()[j] = entry->localRotation * normals->Data()[j];
        if (tangents != nullptr)
            for (int32_t j = offset; j < end; ++j)
            {
                // The fourth component is not part of the direction and passes through unchanged.
                Vector4 t = tangents->Data()[j];
                Vector3 turned = entry->localRotation * Vector3(t.x, t.y, t.z);
                tangents->Data()[j] = Vector4(turned.x, turned.y, turned.z, t.w);
            }
        // Moved on last, because everything above uses the two offsets as the start of this
        // entry's stretch.
        indexOffset += ni;
        offset = end;
    }
    // A run is otherwise closed by the entry after it, and the last one has none.
    if (isOpen)
        runs.push_back({current, runStart, indexOffset - runStart});

    // Without a live mesh there is nothing to upload, but the entries have their boxes by now, and
    // WriteBatchColliders reads them.
    if (!Object::op_Implicit(batchMesh))
        return;
    const int32_t totalVertices = offset;
    const int32_t totalIndices = indexOffset;
    // The vertices go first, as the other channels run parallel to them and the triangles refer to
    // them.
    batchMesh->SetVertices(s_Positions.Upload(totalVertices));
    batchMesh->SetUVs(0, s_Uvs.Upload(totalVertices));
    if (needSecondUv)
        batchMesh->SetUVs(1, s_SecondUvs.Upload(totalVertices));
    batchMesh->SetColors(s_Colours.Upload(totalVertices));
    if (needNormals)
        batchMesh->SetNormals(s_Normals.Upload(totalVertices));
    if (needTangents)
        batchMesh->SetTangents(s_Tangents.Upload(totalVertices));
    // Set before the loop, which fills the sub meshes by number.
    batchMesh->set_subMeshCount(int32_t(runs.size()));
    auto* materialArray = pravik::Array<Material*>::New(uint32_t(runs.size()));
    for (size_t i = 0; i < runs.size(); ++i)
    {
        const Run& run = runs[i];
        // Material i has to belong to sub mesh i, so both are filled from the same run.
        materialArray->Data()[i] = run.material;
        // One run over every entry takes the index list as it is.
        if (run.indexCount == totalIndices)
        {
            batchMesh->SetTriangles(s_Indices.Upload(totalIndices), int32_t(i));
            continue;
        }
        // With 18 indices in runs of 12 and 6, the second run copies elements 12 to 17. The values
        // already count from the start of the whole mesh and are not changed.
        pravik::Array<int32_t>* triangles = s_RunIndices.Reserve(0, run.indexCount);
        std::copy(s_Indices.Items()->Data() + run.firstIndex,
                  s_Indices.Items()->Data() + run.firstIndex + run.indexCount, triangles->Data());
        batchMesh->SetTriangles(s_RunIndices.Upload(run.indexCount), int32_t(i));
    }
    batchMesh->RecalculateBounds();
    if (auto* renderer = GetComponent<TavroEngine::Renderer>())
        renderer->set_sharedMaterials(materialArray);
}

// ---- Colliders

namespace
{
enum class ColliderSource
{
    // Where an entry's collider geometry comes from. The counting pass and both writers decide it
    // through SourceOf, so the sizes counted fit what is written.
    None,
    // The record's first two collider points, read as the centre and the half size.
    RecordBox,
    // The entry's boxCentre and boxExtents, as WriteBatchMesh left them.
    EntryBox,
    // The record's collider points and triangles in 3D, its edge and polygon paths in 2D.
    Shape,
};

// What an entry collides with; a record box of fewer than two points (bad
// data) gives none, and says so once.
ColliderSource SourceOf(px2dBatchEntry* entry, px2dSpriteRecord* record, bool report)
{
    if (record == nullptr)
        return ColliderSource::None;
    switch (entry->kind)
    {
    case px2dBatchEntryKind::plainSprite:
        if (record->colliderKind == px2dSpriteColliderKind::Box)
        {
            // The box readers take points 0 and 1 without a test, so a shorter array has to be
            // turned away here. report is true in the counting pass alone, which keeps the message
            // to one for each entry and write.
            if (record->colliderPoints == nullptr || record->colliderPoints->Length() < 2)
            {
                if (report)
                    TavroEngine::Debug::LogError(String::Concat(
                        String::New(px2dStaticSpriteBatcher::kShortBoxText), record->spriteName));
                return ColliderSource::None;
            }
            return ColliderSource::RecordBox;
        }
        return record->colliderKind == px2dSpriteColliderKind::Shape ? ColliderSource::Shape
                                                                     : ColliderSource::None;
    case px2dBatchEntryKind::tiledSprite:
    case px2dBatchEntryKind::slicedSprite:
    case px2dBatchEntryKind::clippedSprite:
        // A tiled, sliced or clipped sprite has a size of its own, so the record's collider is not
        // used. The flag decides whether it gets a box.
        return entry->HasEntryFlag(px2dBatchEntry::ownBoxCollider) ? ColliderSource::EntryBox
                                                                   : ColliderSource::None;
    default:
        return ColliderSource::None;
    }
}

int32_t LengthOf(pravik::Array<int32_t>* array)
{
    // A missing array counts as an empty one, for the sizes and the loops alike.
    return array != nullptr ? int32_t(array->Length()) : 0;
}
int32_t LengthOf(pravik::Array<Vector3>* array)
{
    return array != nullptr ? int32_t(array->Length()) : 0;
}
int32_t LengthOf(pravik::Array<px2dColliderPath2D*>* array)
{
    return array != nullptr ? int32_t(array->Length()) : 0;
}

Matrix4x4 ScaleMatrix(Vector3 scale)
{
    Matrix4x4 matrix = Matrix4x4::get_identity();
    matrix.m00 = scale.x;
    matrix.m11 = scale.y;
    matrix.m22 = scale.z;
    return matrix;
}
} // namespace

// Goes over the entries twice: the first pass counts and chooses between 3D and 2D, then a writer
// fills arrays or components of exactly that size. The writers must skip and stop at the same
// entries as the count does.
void px2dStaticSpriteBatcher::WriteBatchColliders()
{
    TavroEngine::GameObject* gameObject = get_gameObject();
    auto* meshCollider = gameObject->GetComponent<TavroEngine::MeshCollider>();
    if (meshCollider != nullptr)
    {
        // Another kind of collider the object carries first is left alone.
        if (gameObject->GetComponent<TavroEngine::Collider>() != meshCollider)
            return;
        if (!HasBatchFlag(makeColliders))
            Object::Destroy(meshCollider);
    }
    // Fetched before anything is added, so the 2D writer can reuse these and the other outcomes
    // can remove them.
    pravik::Array<TavroEngine::EdgeCollider2D*>* edgeShapes =
        gameObject->GetComponents<TavroEngine::EdgeCollider2D>();
    auto destroyEdges = [&]
    {
        for (TavroEngine::EdgeCollider2D* edge : *edgeShapes)
            Object::Destroy(edge);
    };
    if (!HasBatchFlag(makeColliders))
    {
        destroyEdges();
        return;
    }
    bool use3D = true;
    int32_t vertexCount = 0;
    int32_t indexCount = 0;
    int32_t pathCount = 0;
    for (px2dBatchEntry* entry : *batchEntries)
    {
        // Stopping is enough, as OrderEntries has put the undrawn entries last.
        if (!entry->IsDrawn())
            break;
        px2dSpriteRecord* record = entry->SpriteRecord();
        if (record == nullptr || entry->kind == px2dBatchEntryKind::textBlock)
            continue;
        switch (SourceOf(entry, record, true))
        {
        case ColliderSource::RecordBox:
        case ColliderSource::EntryBox:
            // A box has 8 corners and 6 faces of two triangles, 6 * 2 * 3 = 36 indices. In 2D it
            // is one closed outline.
            vertexCount += 8;
            indexCount += 36;
            pathCount += 1;
            break;
        case ColliderSource::Shape:
            // Counted for both worlds, since a later entry can still turn the batch to 2D.
            vertexCount += LengthOf(record->colliderPoints);
            indexCount += LengthOf(record->colliderTrianglesFront);
            pathCount += LengthOf(record->edgePaths2D) + LengthOf(record->polygonPaths2D);
            break;
        default:
            break;
        }
        // A single record with 2D physics switches the whole batch to 2D, even when that entry has
        // no collider itself.
        if (record->physicsKind == px2dSpritePhysicsKind::Physics2D)
            use3D = false;
    }
    // Clearing away the other kind of collider first keeps the object from having both. A batch
    // whose count for the chosen kind is zero goes to the last branch and loses both.
    if (use3D && indexCount > 0)
    {
        destroyEdges();
        WriteBatchColliders3D(meshCollider, HasBatchFlag(flattenDepth), vertexCount, indexCount);
    }
    else if (!use3D && pathCount > 0)
    {
        if (Object::op_Implicit(collisionMesh))
            Object::Destroy(collisionMesh);
        if (Object::op_Implicit(meshCollider))
            Object::Destroy(meshCollider);
        WriteBatchColliders2D(edgeShapes, pathCount);
    }
    else
    {
        if (Object::op_Implicit(collisionMesh))
            Object::Destroy(collisionMesh);
        collisionMesh = nullptr;
        if (Object::op_Implicit(meshCollider))
            Object::Destroy(meshCollider);
        destroyEdges();
    }
}

void px2dStaticSpriteBatcher::WriteBatchColliders3D(TavroEngine::MeshCollider* meshCollider, bool flatten,
                                                    int32_t vertexCount, int32_t indexCount)
{
    if (meshCollider == nullptr)
        meshCollider = get_gameObject()->AddComponent<TavroEngine::MeshCollider>();
    // RebuildBatch has dropped the mesh before it comes here. A direct call to WriteBatchColliders
    // may find the last one and then refills it.
    if (collisionMesh == nullptr)
    {
        collisionMesh = pravik::New<TavroEngine::Mesh>();
        collisionMesh->set_hideFlags(TavroEngine::HideFlags(52));
    }
    else
    {
        collisionMesh->Clear();
    }
    auto* vertices = pravik::Array<Vector3>::New(uint32_t(vertexCount));
    auto* indices = pravik::Array<int32_t>::New(uint32_t(indexCount));
    Matrix4x4 scaleMatrix = ScaleMatrix(batchScale);
    int32_t vertexOffset = 0;
    int32_t indexOffset = 0;
    for (px2dBatchEntry* entry : *batchEntries)
    {
        if (!entry->IsDrawn())
            break;
        px2dSpriteRecord* record = entry->SpriteRecord();
        if (record == nullptr || entry->kind == px2dBatchEntryKind::textBlock)
            continue;
        // The same product as for the visible vertices, so that colliders and sprites line up.
        Matrix4x4 placement = scaleMatrix * entry->placementMatrix;
        // Takes away the placement's depth offset but keeps the box's thickness: unrotated and
        // unscaled, a box of half depth 1 centred on an entry at z = 5 spans -1 to 1, not 4 to 6.
        // Setting each vertex to z = 0, as the visible mesh does, would leave the box flat.
        if (flatten)
            placement.m23 = 0;
        switch (SourceOf(entry, record, false))
        {
        case ColliderSource::Shape:
            Builder::FillColliderMesh(vertices, indices, vertexOffset, indexOffset, vertexOffset, record,
                                      placement, entry->spriteScale);
            // These steps must match what WriteBatchColliders counted, because the arrays were
            // made to that size.
            indexOffset += LengthOf(record->colliderTrianglesFront);
            vertexOffset += LengthOf(record->colliderPoints);
            break;
        case ColliderSource::RecordBox:
        case ColliderSource::EntryBox:
        {
            bool fromRecord = SourceOf(entry, record, false) == ColliderSource::RecordBox;
            // SourceOf has already checked that a record box has its two points.
            Vector3 centre = fromRecord ? record->colliderPoints->Data()[0] : entry->get_BoxCentre();
            Vector3 half = fromRecord ? record->colliderPoints->Data()[1] : entry->get_BoxExtents();
            Builder::FillBoxMesh(vertices, indices, vertexOffset, indexOffset, vertexOffset, placement,
                                 centre, half, entry->spriteScale);
            indexOffset += 36;
            vertexOffset += 8;
            break;
        }
        default:
            break;
        }
    }
    // Vertices before triangles, and the mesh goes to the collider last, when it is complete.
    collisionMesh->set_vertices(vertices);
    collisionMesh->set_triangles(indices);
    // Without a mesh collider (the engine could not make one) the mesh is
    // still kept, for a collider added later.
    if (meshCollider != nullptr)
        meshCollider->set_sharedMesh(collisionMesh);
}

void px2dStaticSpriteBatcher::WriteBatchColliders2D(pravik::Array<TavroEngine::EdgeCollider2D*>* edgeShapes,
                                                    int32_t pathCount)
{
    // Colliders beyond the paths needed are removed; the ones before them are kept and given new
    // points.
    for (uint32_t i = uint32_t(pathCount); i < edgeShapes->Length(); ++i)
        Object::Destroy(edgeShapes->Data()[i]);
    pravik::Array<TavroEngine::EdgeCollider2D*>* colliders = edgeShapes;
    // With 2 colliders present and 5 paths to write, the first two are taken over and three are
    // added. When there are enough, the old array serves as it is, and its slots past pathCount
    // are not used.
    if (int32_t(edgeShapes->Length()) < pathCount)
    {
        colliders = pravik::Array<TavroEngine::EdgeCollider2D*>::New(uint32_t(pathCount));
        for (int32_t i = 0; i < pathCount; ++i)
            colliders->Data()[i] = uint32_t(i) < edgeShapes->Length()
                                       ? edgeShapes->Data()[i]
                                       : get_gameObject()->AddComponent<TavroEngine::EdgeCollider2D>();
    }
    // One buffer for every box, refilled each time. This relies on set_points being done with the
    // array when it returns.
    auto* box = pravik::Array<Vector2>::New(5);
    Matrix4x4 scaleMatrix = ScaleMatrix(batchScale);
    // Goes up by one for each path written and so ends at pathCount, provided this loop takes the
    // same branches as the count.
    int32_t next = 0;
    for (px2dBatchEntry* entry : *batchEntries)
    {
        if (!entry->IsDrawn())
            break;
        px2dSpriteRecord* record = entry->SpriteRecord();
        if (record == nullptr || entry->kind == px2dBatchEntryKind::textBlock)
            continue;
        Matrix4x4 placement = scaleMatrix * entry->placementMatrix;
        auto map = [&](Vector2 point)
        {
            // Paths lie at z = 0 in the entry's space, and the depth that a tilted placement gives
            // them is dropped.
            Vector3 placed = placement.TransformPoint(Vector3(point.x, point.y, 0));
            return Vector2(placed.x, placed.y);
        };
        ColliderSource source = SourceOf(entry, record, false);
        if (source == ColliderSource::Shape)
        {
            // Edge paths stay open: they get as many points as they had.
            for (int32_t p = 0; p < LengthOf(record->edgePaths2D); ++p)
            {
                pravik::Array<Vector2>* points = record->edgePaths2D->Data()[p]->points;
                auto* mapped = pravik::Array<Vector2>::New(points->Length());
                for (uint32_t k = 0; k < points->Length(); ++k)
                    mapped->Data()[k] = map(points->Data()[k]);
                colliders->Data()[next++]->set_points(mapped);
            }
            for (int32_t p = 0; p < LengthOf(record->polygonPaths2D); ++p)
            {
                pravik::Array<Vector2>* points = record->polygonPaths2D->Data()[p]->points;
                uint32_t count = points->Length();
                // One more point than the polygon has, for going back to the start: a triangle
                // gets 4. An empty path stays empty, since it has no first point to repeat.
                auto* mapped = pravik::Array<Vector2>::New(count + (count != 0 ? 1 : 0));
                for (uint32_t k = 0; k < count; ++k)
                    mapped->Data()[k] = map(points->Data()[k]);
                if (count != 0)
                    mapped->Data()[count] = mapped->Data()[0]; // the chain closes
                colliders->Data()[next++]->set_points(mapped);
            }
        }
        else if (source == ColliderSource::RecordBox || source == ColliderSource::EntryBox)
        {
            bool fromRecord = source == ColliderSource::RecordBox;
            Vector3 centre = fromRecord ? record->colliderPoints->Data()[0] : entry->get_BoxCentre();
            Vector3 half = fromRecord ? record->colliderPoints->Data()[1] : entry->get_BoxExtents();
            Vector3 low = centre - half;
            Vector3 high = centre + half;
            // The outline goes round the corners in order. Centre (1, 2) and half size (3, 1) give
            // (-2, 1), (4, 1), (4, 3), (-2, 3) before mapping, and the fifth point repeats the
            // first to close it.
            box->Data()[0] = map(Vector2(low.x, low.y));
            box->Data()[1] = map(Vector2(high.x, low.y));
            box->Data()[2] = map(Vector2(high.x, high.y));
            box->Data()[3] = map(Vector2(low.x, high.y));
            box->Data()[4] = box->Data()[0];
            colliders->Data()[next++]->set_points(box);
        }
    }
}

// The batcher made both meshes itself, so it destroys them along with itself. Either may be
// absent: a batch that was never built has no batch mesh, and one with 2D colliders or none has no
// collision mesh.
void px2dStaticSpriteBatcher::OnDestroy()
{
    if (Object::op_Implicit(batchMesh))
        Object::Destroy(batchMesh);
    if (Object::op_Implicit(collisionMesh))
        Object::Destroy(collisionMesh);
}

} // namespace game
