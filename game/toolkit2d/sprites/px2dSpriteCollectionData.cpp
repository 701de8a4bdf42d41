/*
 * Gives access to a collection's sprite records and materials at run time, by way of the instance
 * that suits the current platform. The lookups go through GetPlatformInstance, which picks that
 * instance, caches it and runs PrepareMaterials on it before returning it. PrepareMaterials builds
 * the material and texture instances once, with materialInstances doubling as the mark that this
 * is done. The teardown methods set that array back to null, so the next access builds everything
 * again. Whether the materials are copies or the shared originals depends on instantiateMaterials,
 * and this decides what may be destroyed.
 */
#include "game/toolkit2d/sprites/px2dSpriteCollectionData.h"

#include "game/toolkit2d/collections/px2dResourceRegistry.h"
#include "game/toolkit2d/collections/px2dRuntimeCollectionBuilder.h"
#include "managed/engine/core/Debug.h"
#include "managed/engine/core/Resources.h"

namespace game
{

namespace
{
using System::String;
using TavroEngine::Material;
using TavroEngine::Object;
using TavroEngine::Texture2D;

#define COLLECTION_FIELD(field) PRAVIK_FIELD(px2dSpriteCollectionData, field, pravik::kFieldPublic)
// For fields that hold caches built on demand: the name index, the material and texture instances
// and the chosen platform instance. They are marked as not serialized, so that such run-time state
// is not stored with the collection.
#define COLLECTION_RUNTIME_FIELD(field)                                                                      \
    PRAVIK_FIELD(px2dSpriteCollectionData, field, pravik::kFieldPublic | pravik::kFieldNotSerialized)
pravik::FieldInfo kSpriteCollectionDataFields[] = {
    COLLECTION_FIELD(formatVersion),
    COLLECTION_FIELD(materialIndicesReady),
    COLLECTION_FIELD(instantiateMaterials),
    COLLECTION_FIELD(spriteRecords),
    COLLECTION_RUNTIME_FIELD(nameIndex),
    COLLECTION_FIELD(alphaPremultiplied),
    COLLECTION_FIELD(primaryMaterial),
    COLLECTION_FIELD(materialList),
    COLLECTION_RUNTIME_FIELD(materialInstances),
    COLLECTION_RUNTIME_FIELD(pngTextureInstances),
    COLLECTION_FIELD(textureList),
    COLLECTION_FIELD(pngTextureAssets),
    COLLECTION_FIELD(materialPngIndex),
    COLLECTION_FIELD(pngFilterMode),
    COLLECTION_FIELD(pngMipMaps),
    COLLECTION_FIELD(editorBuildFlags),
    COLLECTION_FIELD(collectionName),
    COLLECTION_FIELD(editorNotes),
    COLLECTION_FIELD(editorMaterialMode),
    COLLECTION_FIELD(inverseOrthoSize),
    COLLECTION_FIELD(halfTargetHeight),
    COLLECTION_FIELD(buildKey),
    COLLECTION_FIELD(editorSourcePath),
    COLLECTION_FIELD(editorManaged),
    COLLECTION_FIELD(hasPlatformVariants),
    COLLECTION_FIELD(platformNames),
    COLLECTION_FIELD(platformResourceNames),
    COLLECTION_RUNTIME_FIELD(platformInstance),
    COLLECTION_FIELD(createdAtRuntime),
};
#undef COLLECTION_FIELD
#undef COLLECTION_RUNTIME_FIELD
pravik::MethodInfo kSpriteCollectionDataMethods[] = {
    PRAVIK_CTOR(px2dSpriteCollectionData, kPublicMethod),
    PRAVIK_METHOD(px2dSpriteCollectionData, GetPlatformInstance, kPublicMethod),
    PRAVIK_METHOD_AS("FindSpriteIdByName",
                     static_cast<int32_t (px2dSpriteCollectionData::*)(String*, int32_t)>(
                         &px2dSpriteCollectionData::FindSpriteIdByName),
                     kPublicMethod),
    PRAVIK_METHOD(px2dSpriteCollectionData, FindRecordByName, kPublicMethod),
    PRAVIK_METHOD(px2dSpriteCollectionData, IsUsableSpriteId, kPublicMethod),
    PRAVIK_METHOD(px2dSpriteCollectionData, FirstUsableSpriteId, kPublicMethod),
    PRAVIK_METHOD(px2dSpriteCollectionData, SpriteCount, kPublicMethod),
    PRAVIK_METHOD(px2dSpriteCollectionData, AssignMaterialIndices, kPublicMethod),
    PRAVIK_METHOD(px2dSpriteCollectionData, PrepareMaterials, kPublicMethod),
    PRAVIK_METHOD(px2dSpriteCollectionData, ResetPlatformData, kPublicMethod),
    PRAVIK_METHOD(px2dSpriteCollectionData, UnloadTextures, kPublicMethod),
    PRAVIK_METHOD(px2dSpriteCollectionData, OnDestroy, kPrivateMethod),
};

// Accepts a null array and skips elements that are null or no longer alive. The array keeps its
// old pointers, so the caller has to drop or replace it.
void DestroyAllNow(pravik::Array<Material*>* materials)
{
    if (materials == nullptr)
        return;
    for (Material* material : *materials)
        if (Object::op_Implicit(material))
            Object::DestroyImmediate(material);
}
} // namespace

PRAVIK_DEFINE_CLASS(px2dSpriteCollectionData, {.image = kGameImage,
                                               .name = "px2dSpriteCollectionData",
                                               .fields = kSpriteCollectionDataFields,
                                               .methods = kSpriteCollectionDataMethods});

void px2dSpriteCollectionData::Ctor()
{
    TavroEngine::PravikBehaviour::Ctor();
    // The three empty arrays mean "no PNG pages": with pngTextureAssets empty, PrepareMaterials
    // leaves the textures of the materials alone.
    pngTextureInstances = pravik::Array<Texture2D*>::New(0);
    pngTextureAssets = pravik::Array<TavroEngine::TextAsset*>::New(0);
    materialPngIndex = pravik::Array<int32_t>::New(0);
    pngFilterMode = static_cast<int32_t>(TavroEngine::FilterMode::Bilinear);
    editorNotes = String::Empty();
    editorSourcePath = String::Empty();
    inverseOrthoSize = 1.0f;
    halfTargetHeight = 1.0f;
}

// Returns the instance that the current platform should draw from, with its materials ready. That
// is this object itself when there are no platform variants, and otherwise a collection loaded by
// resource name. The platform is read only when nothing usable is cached, so a later platform
// change has no effect until ResetPlatformData clears the cache.
px2dSpriteCollectionData* px2dSpriteCollectionData::GetPlatformInstance()
{
    if (Object::op_Implicit(platformInstance))
    {
        // Needed even for a cached instance, because its materials may have been dropped since;
        // when they are still there, the call returns at once.
        platformInstance->PrepareMaterials();
        return platformInstance;
    }
    if (!hasPlatformVariants)
    {
        // Caching the object in its own field sends later calls through the first branch.
        platformInstance = this;
        PrepareMaterials();
        return this;
    }
    String* current = px2dResourceRegistry::GetCurrentPlatform();
    String* resource = String::Empty();
    pravik::NotNull(platformNames);
    pravik::NotNull(platformResourceNames);
    for (uint32_t i = 0; i < platformNames->Length(); ++i)
    {
        if (String::Equals(platformNames->Data()[i], current))
        {
            resource = platformResourceNames->Data()[i];
            break;
        }
    }
    // Falls back to the first resource when the platform is not listed or its resource name is
    // empty. With platforms "1x" and "2x" and a current platform "4x", the loop finds nothing and
    // slot 0, the "1x" resource, is loaded. There must be at least one resource name, and one for
    // each platform name.
    if (String::IsNullOrEmpty(resource))
        resource = (*platformResourceNames)[0];
    platformInstance = px2dResourceRegistry::LoadNamed<px2dSpriteCollectionData>(resource);
    pravik::NotNull(platformInstance)->PrepareMaterials();
    return platformInstance;
}

// Maps each sprite name to its position in spriteRecords. It is built once and then kept, so after
// a change to the records nameIndex has to be set to null before the map is built afresh. No
// record and no sprite name may be null.
void px2dSpriteCollectionData::BuildNameIndex()
{
    if (nameIndex != nullptr)
        return;
    int32_t count = static_cast<int32_t>(pravik::NotNull(spriteRecords)->Length());
    auto* index = pravik::New<System::Collections::Generic::Dictionary<String*, int32_t>>(count);
    // set_Item overwrites where Add would throw on a repeated key, so the last of two equal names
    // wins: "coin" at 2 and 7 is found as 7.
    for (int32_t i = 0; i < count; ++i)
        index->set_Item(pravik::NotNull(spriteRecords->Data()[i])->spriteName, i);
    // Published only when complete; if the loop throws, the field is still null and the next call
    // starts over.
    nameIndex = index;
}

px2dSpriteRecord* px2dSpriteCollectionData::FindRecordByName(String* name)
{
    // -1 is passed as the fallback because no record can have that id, whereas 0 is a real sprite.
    int32_t id = FindSpriteIdByName(name, -1);
    return id == -1 ? nullptr : (*GetPlatformInstance()->spriteRecords)[id];
}

// Checks the id against the platform instance's records, so ids below 0 or past the end give false
// instead of a bad read. An id inside the range still has to name a record that reports itself
// usable.
bool px2dSpriteCollectionData::IsUsableSpriteId(int32_t id)
{
    px2dSpriteCollectionData* instance = GetPlatformInstance();
    if (id < 0 || id >= static_cast<int32_t>(instance->spriteRecords->Length()))
        return false;
    return pravik::NotNull(instance->spriteRecords->Data()[id])->IsUsable();
}

int32_t px2dSpriteCollectionData::FirstUsableSpriteId()
{
    px2dSpriteCollectionData* instance = GetPlatformInstance();
    for (uint32_t i = 0; i < instance->spriteRecords->Length(); ++i)
        if (pravik::NotNull(instance->spriteRecords->Data()[i])->IsUsable())
            return static_cast<int32_t>(i);
    // No usable record, which includes an empty collection; FirstUsableRecord turns this into
    // null.
    return -1;
}

px2dSpriteRecord* px2dSpriteCollectionData::FirstUsableRecord()
{
    int32_t id = FirstUsableSpriteId();
    return id < 0 ? nullptr : (*GetPlatformInstance()->spriteRecords)[id];
}

int32_t px2dSpriteCollectionData::SpriteCount()
{
    // Counts every slot, usable or not, so it is the upper bound for ids and not the number of
    // sprites that can be drawn.
    return static_cast<int32_t>(GetPlatformInstance()->spriteRecords->Length());
}

// Gives each record the position of its source material in materialList. With the list {null, A,
// B}, a record with source B gets 2, while one with no source or an unlisted one gets 1, the first
// usable slot. The result is written to the platform instance, and its ready flag makes later
// calls return early.
void px2dSpriteCollectionData::AssignMaterialIndices()
{
    px2dSpriteCollectionData* instance = GetPlatformInstance();
    if (instance->materialIndicesReady)
        return;
    auto* indices = pravik::New<System::Collections::Generic::Dictionary<Material*, int32_t>>();
    int32_t firstUsable = -1;
    for (uint32_t i = 0; i < instance->materialList->Length(); ++i)
    {
        Material* material = instance->materialList->Data()[i];
        if (!Object::op_Implicit(material))
            continue;
        if (firstUsable < 0)
            firstUsable = static_cast<int32_t>(i);
        // A material listed twice ends up with its last position.
        indices->set_Item(material, static_cast<int32_t>(i));
    }
    if (firstUsable < 0)
    {
        TavroEngine::Debug::LogError(String::Concat(String::New("The sprite collection "),
                                                    instance->collectionName,
                                                    String::New(" has no material to draw with.")));
        // Leaves before the ready flag is set, so the work is tried again on the next call.
        return;
    }
    for (px2dSpriteRecord* record : *instance->spriteRecords)
    {
        int32_t index = 0;
        Material* source = pravik::NotNull(record)->sourceMaterial;
        record->materialIndex =
            Object::op_Implicit(source) && indices->TryGetValue(source, &index) ? index : firstUsable;
    }
    instance->materialIndicesReady = true;
}

// Builds materialInstances, with one slot per entry of materialList, and points each record's
// activeMaterial at its material. Does nothing when the array already exists.
void px2dSpriteCollectionData::PrepareMaterials()
{
    if (materialInstances != nullptr)
        return;
    // Missing arrays become empty ones here, so the lookups that run after GetPlatformInstance can
    // read their lengths without a null test.
    if (spriteRecords == nullptr)
        spriteRecords = pravik::Array<px2dSpriteRecord*>::New(0);
    if (materialList == nullptr)
        materialList = pravik::Array<Material*>::New(0);
    auto* instances = pravik::Array<Material*>::New(materialList->Length());
    if (!instantiateMaterials)
    {
        // Shared mode: the slots hold the original materials, not copies, which is why
        // DestroyMaterialInstances destroys nothing unless instantiateMaterials is set.
        for (uint32_t i = 0; i < materialList->Length(); ++i)
            instances->Data()[i] = materialList->Data()[i];
        for (px2dSpriteRecord* record : *spriteRecords)
            pravik::NotNull(record)->activeMaterial = record->sourceMaterial;
        materialInstances = instances;
        return;
    }
    bool decoded = pngTextureAssets != nullptr && pngTextureAssets->Length() > 0;
    if (decoded)
    {
        pngTextureInstances = pravik::Array<Texture2D*>::New(pngTextureAssets->Length());
        for (uint32_t i = 0; i < pngTextureAssets->Length(); ++i)
        {
            auto* page = pravik::New<Texture2D>(4, 4, TavroEngine::TextureFormat::ARGB32, pngMipMaps);
            if (!page->LoadImage(pravik::NotNull(pngTextureAssets->Data()[i])->get_bytes()))
            {
                TavroEngine::Debug::LogError(
                    String::Concat(String::New("A PNG page of the sprite collection "), collectionName,
                                   String::New(" does not decode; it stays blank.")));
                // The failed load leaves its own stand-in image: the page is
                // made again, blank at 4 x 4.
                Object::DestroyImmediate(page);
                page = pravik::New<Texture2D>(4, 4, TavroEngine::TextureFormat::ARGB32, pngMipMaps);
            }
            // Stored only after a failed page has been replaced, so the array never keeps the
            // destroyed one.
            pngTextureInstances->Data()[i] = page;
            page->set_filterMode(static_cast<TavroEngine::FilterMode>(pngFilterMode));
            page->Apply(pngMipMaps, true);
        }
    }
    for (uint32_t i = 0; i < materialList->Length(); ++i)
    {
        Material* copy = Object::Instantiate<Material>(materialList->Data()[i]);
        instances->Data()[i] = copy;
        if (decoded)
        {
            // Without an index table all materials use page 0. With the table {0, 0, 1}, the third
            // material gets page 1. A non-empty table needs an entry for each material, and each
            // entry must be a valid page number.
            int32_t page =
                materialPngIndex == nullptr || materialPngIndex->Length() == 0 ? 0 : (*materialPngIndex)[i];
            copy->set_mainTexture((*pngTextureInstances)[page]);
        }
    }
    // Has to follow the loop above, since it reads the finished copies. Each materialIndex must be
    // a valid slot of materialList.
    for (px2dSpriteRecord* record : *spriteRecords)
        pravik::NotNull(record)->activeMaterial = (*instances)[record->materialIndex];
    // Set last because it is the mark that the work is done; a failure further up leaves it null,
    // so the next call tries again.
    materialInstances = instances;
}

void px2dSpriteCollectionData::DestroyTextureInstances()
{
    if (pngTextureInstances != nullptr)
        for (Texture2D* page : *pngTextureInstances)
            if (Object::op_Implicit(page))
                Object::DestroyImmediate(page);
    // An empty array instead of null, so that a second call finds nothing left to destroy.
    pngTextureInstances = pravik::Array<Texture2D*>::New(0);
}

void px2dSpriteCollectionData::DestroyMaterialInstances()
{
    if (instantiateMaterials)
        DestroyAllNow(materialInstances);
    // Null and not empty: only null lets PrepareMaterials run again.
    materialInstances = nullptr;
}

void px2dSpriteCollectionData::ResetPlatformData()
{
    if (platformInstance != nullptr)
        platformInstance->DestroyTextureInstances();
    // When platformInstance is this object, the call above has already emptied the array and this
    // one does nothing. Otherwise it releases the pages this object holds itself.
    DestroyTextureInstances();
    if (Object::op_Implicit(platformInstance))
        platformInstance = nullptr;
    materialInstances = nullptr;
}

void px2dSpriteCollectionData::UnloadTextures()
{
    px2dSpriteCollectionData* instance = GetPlatformInstance();
    if (instance->textureList != nullptr)
        for (TavroEngine::Texture* texture : *instance->textureList)
            TavroEngine::Resources::UnloadAsset(pravik::Cast<Texture2D>(texture));
    // Both are dropped together, because the material copies may use the decoded pages as their
    // main texture.
    instance->DestroyMaterialInstances();
    instance->DestroyTextureInstances();
}

void px2dSpriteCollectionData::OnDestroy()
{
    if (createdAtRuntime)
    {
        // A collection made at run time owns the materials in its list, so they go with it. In the
        // other cases the list is left alone and only the copies are destroyed.
        DestroyAllNow(materialList);
    }
    else if (instantiateMaterials)
    {
        // Has to happen before ResetPlatformData, which sets materialInstances to null without
        // destroying what it holds.
        DestroyAllNow(materialInstances);
        DestroyTextureInstances();
        materialInstances = pravik::Array<Material*>::New(0);
        pngTextureInstances = pravik::Array<Texture2D*>::New(0);
    }
    ResetPlatformData();
}

// Passes its arguments on unchanged, in the same order; the building is done by
// px2dRuntimeCollectionBuilder.
px2dSpriteCollectionData* px2dSpriteCollectionData::CreateFromTexture(
    TavroEngine::Texture* texture, px2dPixelScaleSettings* settings, pravik::Array<String*>* names,
    pravik::Array<TavroEngine::Rect>* regions, pravik::Array<TavroEngine::Vector2>* anchors)
{
    return px2dRuntimeCollectionBuilder::BuildFromRegions(texture, settings, names, regions, anchors);
}

px2dSpriteCollectionData* px2dSpriteCollectionData::CreateFromDescription(px2dPixelScaleSettings* settings,
                                                                          String* description,
                                                                          TavroEngine::Texture* texture)
{
    return px2dRuntimeCollectionBuilder::BuildFromDescription(settings, description, texture);
}

} // namespace game
