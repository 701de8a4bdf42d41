#pragma once
// px2dSpriteCollectionData: the asset every toolkit sprite draws from, an
// ordered table of sprite records with their materials, atlas textures and
// a name index. A stub with platform variants resolves once to the
// collection of the current asset platform (through the resource registry);
// every query works on that resolved instance, which is prepared (materials
// shared or copied, PNG pages decoded) on first use.
#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/sprites/px2dSpriteRecord.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/core/TextAsset.h"
#include "managed/engine/rendering/Texture2D.h"
#include "platform/pravik/collections/Dictionary.h"

namespace game
{

class px2dPixelScaleSettings;

class px2dSpriteCollectionData final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(px2dSpriteCollectionData, TavroEngine::PravikBehaviour)
public:
    void Ctor();

    px2dSpriteCollectionData* GetPlatformInstance();

    // The index registered under the name, else the default (0 for the
    // one-argument form).
    int32_t FindSpriteIdByName(System::String* name, int32_t defaultId)
    {
        // Sprites look their frames up by name every change: a collection
        // that resolved to itself and is prepared answers at once.
        px2dSpriteCollectionData* instance =
            platformInstance == this && materialInstances != nullptr ? this : GetPlatformInstance();
        if (instance->nameIndex == nullptr)
            instance->BuildNameIndex();
        int32_t id = 0;
        return instance->nameIndex->TryGetValue(name, &id) ? id : defaultId;
    }
    int32_t FindSpriteIdByName(System::String* name) { return FindSpriteIdByName(name, 0); }
    px2dSpriteRecord* FindRecordByName(System::String* name);
    bool IsUsableSpriteId(int32_t id);
    int32_t FirstUsableSpriteId();
    px2dSpriteRecord* FirstUsableRecord();
    int32_t SpriteCount();

    // On this instance: every name with its index, ascending, so that the
    // highest index of a name shared by several records wins.
    void BuildNameIndex();
    void ClearNameIndex() { nameIndex = nullptr; }

    bool GetCreatedAtRuntime() { return createdAtRuntime; }
    void SetCreatedAtRuntime(bool value) { createdAtRuntime = value; }

    void AssignMaterialIndices();
    void PrepareMaterials();
    void ResetPlatformData();
    void DestroyTextureInstances();
    void DestroyMaterialInstances();
    void UnloadTextures();

    // The run-time collection builder's, under the collection's own names.
    static px2dSpriteCollectionData* CreateFromTexture(TavroEngine::Texture* texture,
                                                       px2dPixelScaleSettings* settings,
                                                       pravik::Array<System::String*>* names,
                                                       pravik::Array<TavroEngine::Rect>* regions,
                                                       pravik::Array<TavroEngine::Vector2>* anchors);
    static px2dSpriteCollectionData* CreateFromDescription(px2dPixelScaleSettings* settings,
                                                           System::String* description,
                                                           TavroEngine::Texture* texture);

    // Engine message: a collection made at run time takes its materials
    // along; one that drew with copies destroys them and its decoded pages.
    void OnDestroy();

    int32_t formatVersion;
    bool materialIndicesReady;
    bool instantiateMaterials;
    pravik::Array<px2dSpriteRecord*>* spriteRecords;
    System::Collections::Generic::Dictionary<System::String*, int32_t>* nameIndex; // run time
    bool alphaPremultiplied;
    TavroEngine::Material* primaryMaterial;
    pravik::Array<TavroEngine::Material*>* materialList;
    pravik::Array<TavroEngine::Material*>* materialInstances;    // run time: null until prepared
    pravik::Array<TavroEngine::Texture2D*>* pngTextureInstances; // run time
    pravik::Array<TavroEngine::Texture*>* textureList;
    pravik::Array<TavroEngine::TextAsset*>* pngTextureAssets;
    pravik::Array<int32_t>* materialPngIndex;
    int32_t pngFilterMode;
    bool pngMipMaps;
    int32_t editorBuildFlags; // the collection editor's
    System::String* collectionName;
    System::String* editorNotes; // the collection editor's
    int32_t editorMaterialMode;  // the collection editor's
    float inverseOrthoSize;
    float halfTargetHeight;
    int32_t buildKey;
    System::String* editorSourcePath; // the collection editor's
    bool editorManaged;               // the collection editor's
    bool hasPlatformVariants;
    pravik::Array<System::String*>* platformNames;
    pravik::Array<System::String*>* platformResourceNames;
    px2dSpriteCollectionData* platformInstance; // run time
    bool createdAtRuntime;

    // Kept with the class; nothing reads it.
    static constexpr const char* kFormatNote = "px2d sprite collection";
};

} // namespace game
