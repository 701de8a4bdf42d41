#pragma once
// The stored records of the toolkit camera: how it projects, and the
// resolution overrides that pick scaling and placement per screen.
#include "game/plugins/GameMetadata.h"
#include "managed/engine/math/Rect.h"
#include "managed/engine/math/Vector2.h"
#include "platform/pravik/String.h"

namespace game
{

class px2dCameraSetup final : public pravik::Object
{
    PRAVIK_OBJECT(px2dCameraSetup, pravik::Object)
public:
    void Ctor();

    static constexpr int32_t kOrthographic = 0;
    static constexpr int32_t kPerspective = 1;

    int32_t projectionKind;
    float viewHeightUnits; // orthographic size when sizeMode is 1
    float pixelsPerUnit;   // when sizeMode is 0
    int32_t originMode;    // 0: the native screen's bottom-left at the origin; 1: its centre
    int32_t sizeMode;      // 0: pixels per unit; 1: orthographic size
    int32_t sortModeValue; // the engine camera's transparency sort mode in perspective
    float viewAngle;       // degrees, perspective
    TavroEngine::Rect viewportRect;
};

class px2dResolutionOverride final : public pravik::Object
{
    PRAVIK_OBJECT(px2dResolutionOverride, pravik::Object)
public:
    void Ctor();
    // The override a new camera holds: any size, fit inside, centred.
    static px2dResolutionOverride* NewDefault();

    // Whether the override applies to a screen of that pixel size.
    bool Matches(int32_t width, int32_t height);

    static constexpr const char* kDefaultName = "Default";

    System::String* overrideName;
    int32_t matchRule; // 0 exact size, 1 aspect ratio, 2 any size
    int32_t matchWidth;
    int32_t matchHeight;
    float aspectX;
    float aspectY;
    float fixedScale;
    TavroEngine::Vector2 offsetPixels;
    int32_t scaleRule; // 0 fixed ... 7 fill screen
    int32_t placement; // 0 offsetPixels, 1 centred
};

} // namespace game
