#pragma once
// px2dSpriteFromTexture: shows a plain texture through the sprite machinery
// without a prepared collection. At start-up it has a one-sprite collection
// made that covers the whole texture, anchored as configured, on a hidden
// holder object it owns, and switches the object's sprite to it.
#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/sprites/px2dBaseSprite.h"
#include "game/toolkit2d/sprites/px2dPixelScaleSettings.h"
#include "managed/engine/rendering/Texture.h"

namespace game
{

class px2dSpriteFromTexture final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(px2dSpriteFromTexture, TavroEngine::PravikBehaviour)
public:
    // Default scale settings (density 100), anchored at the centre.
    void Ctor();

    // The object's sprite; a plain sprite is added (with a note) when it has none.
    px2dBaseSprite* GetSprite();
    void Create(px2dPixelScaleSettings* settings, TavroEngine::Texture* texture, px2dSpriteAnchor anchor);
    bool HasCollection() { return generatedCollection != nullptr; }
    void ForceCleanup();
    void Clear() { ForceCleanup(); }
    void Rebuild();

    // Engine messages.
    void Awake();
    void OnDestroy();

    static constexpr const char* kAddedSpriteNote = "The texture sprite had no sprite; a plain one was added";
    static constexpr const char* kHolderPrefix = "px2dTextureSprite ";
    static constexpr const char* kSpriteName = "texture";
    static constexpr const char* kCollectionPrefix = "px2dTextureCollection ";

    TavroEngine::Texture* sourceTexture;
    px2dPixelScaleSettings* scaleSettings;
    px2dSpriteAnchor anchor;
    px2dSpriteCollectionData* generatedCollection; // run time
    px2dBaseSprite* cachedSprite;                  // run time
};

} // namespace game
