#pragma once
// px2dRuntimeCollectionBuilder: a complete sprite collection made at run time
// from one atlas texture, from explicit regions or from the line-based text
// description an atlas packer writes:
//
//   w 256        texture width and height (before the first "~")
//   h 128
//   ~            starts the sprites; each further "~" ends one
//   n hero       name
//   r 1          rotated in the atlas
//   s 0 0 32 16  region: x, y (from the top), width, height in pixels
//   o 0 0 40 20  the untrimmed sprite: where the region lies in it, its size
//   ~
//
// A region's anchor is the centre of its untrimmed rectangle, in whole
// pixels. A description that is not whole (a number that does not read, an
// "s" or "o" line short of its four numbers, a missing or empty texture
// size) is refused with one logged error naming the line, and no collection
// is made; so is any collection while the sprite shader (kShaderName) is not
// in the build.
#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/sprites/px2dPixelScaleSettings.h"
#include "game/toolkit2d/sprites/px2dSpriteCollectionData.h"
#include "managed/engine/rendering/Texture.h"

namespace game
{

class px2dRuntimeCollectionBuilder final : public pravik::Object
{
    PRAVIK_OBJECT(px2dRuntimeCollectionBuilder, pravik::Object)
public:
    using Texture = TavroEngine::Texture;
    using Rect = TavroEngine::Rect;
    using Vector2 = TavroEngine::Vector2;

    static px2dSpriteCollectionData* BuildFromRegion(Texture* texture, px2dPixelScaleSettings* settings,
                                                     Rect region, Vector2 anchor);
    static px2dSpriteCollectionData* BuildFromRegions(Texture* texture, px2dPixelScaleSettings* settings,
                                                      pravik::Array<System::String*>* names,
                                                      pravik::Array<Rect>* regions,
                                                      pravik::Array<Vector2>* anchors);
    static px2dSpriteCollectionData*
    BuildFromRegionsSized(Texture* texture, px2dPixelScaleSettings* settings,
                          pravik::Array<System::String*>* names, pravik::Array<Rect>* regions,
                          pravik::Array<Rect>* fullRects, pravik::Array<Vector2>* anchors,
                          pravik::Array<bool>* rotated, float textureWidth, float textureHeight);
    static px2dSpriteCollectionData* BuildFromDescription(px2dPixelScaleSettings* settings,
                                                          System::String* description, Texture* texture);
    // The common core: a null parent means a new game object.
    static px2dSpriteCollectionData*
    BuildCollection(TavroEngine::GameObject* parent, Texture* texture, px2dPixelScaleSettings* settings,
                    pravik::Array<System::String*>* names, pravik::Array<Rect>* regions,
                    pravik::Array<Rect>* fullRects, pravik::Array<Vector2>* anchors, float textureWidth,
                    float textureHeight, pravik::Array<bool>* rotated);
    static px2dSpriteRecord* BuildRecord(System::String* name, bool rotated, float textureWidth,
                                         float textureHeight, float scale, Rect region, Rect fullRect,
                                         Vector2 anchor);

    static constexpr const char* kObjectName = "px2dRuntimeCollection";
    static constexpr const char* kShaderName = "px2d/Sprite Vertex Colour";
    static constexpr const char* kSpriteName = "sprite";
};

} // namespace game
