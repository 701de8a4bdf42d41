#pragma once
// How a sprite collection made at run time maps pixels to world units:
// world units per pixel are always 2 x EffectiveHalfHeight /
// EffectiveTargetHeight.
#include "game/plugins/GameMetadata.h"

namespace game
{

class px2dCamera;

class px2dPixelScaleSettings final : public pravik::Object
{
    PRAVIK_OBJECT(px2dPixelScaleSettings, pravik::Object)
public:
    // Kind 1 at 100 pixels per unit, a view half height of 10 over 960 x 640.
    void Ctor();

    float EffectiveHalfHeight() { return scaleKind == kDensity ? 0.5f : viewHalfHeight; }
    float EffectiveTargetHeight() { return scaleKind == kDensity ? pixelDensity : targetHeight; }

    static px2dPixelScaleSettings* ForDensity(float density);
    static px2dPixelScaleSettings* Default() { return ForDensity(100.0f); }
    static px2dPixelScaleSettings* ForUnitDensity() { return ForDensity(1.0f); }
    static px2dPixelScaleSettings* Explicit(float halfHeight, float width, float height);
    static px2dPixelScaleSettings* Explicit(float halfHeight, float targetHeight)
    {
        return Explicit(halfHeight, targetHeight, targetHeight);
    }
    // The defaults, then what the root of the camera's setup says.
    static px2dPixelScaleSettings* ForCamera(px2dCamera* camera);
    void AssignFromOldForm(bool useDensity, float halfHeight, float height);
    void CopyFrom(px2dPixelScaleSettings* other);

    static constexpr int32_t kExplicit = 0;
    static constexpr int32_t kDensity = 1;

    int32_t scaleKind;
    float viewHalfHeight;
    float pixelDensity;
    float targetWidth;
    float targetHeight;
};

} // namespace game
