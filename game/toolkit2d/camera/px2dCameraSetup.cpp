/*
 * Gives two serializable records their starting values and decides whether a resolution override
 * applies to a screen. An override's Ctor sets only the aspect and the fixed scale; NewDefault
 * adds the name and the three rules, which turns it into one that Matches accepts for every size.
 */
#include "game/toolkit2d/camera/px2dCameraSetup.h"

#include "game/plugins/GameMetadata.h"
#include "managed/engine/math/Mathf.h"

namespace game
{

namespace
{

pravik::FieldInfo kCameraSetupFields[] = {
    PRAVIK_FIELD(px2dCameraSetup, projectionKind, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dCameraSetup, viewHeightUnits, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dCameraSetup, pixelsPerUnit, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dCameraSetup, originMode, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dCameraSetup, sizeMode, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dCameraSetup, sortModeValue, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dCameraSetup, viewAngle, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dCameraSetup, viewportRect, pravik::kFieldPublic),
};
pravik::MethodInfo kCameraSetupMethods[] = {PRAVIK_CTOR(px2dCameraSetup, kPublicMethod)};
pravik::FieldInfo kOverrideFields[] = {
    PRAVIK_FIELD(px2dResolutionOverride, overrideName, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dResolutionOverride, matchRule, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dResolutionOverride, matchWidth, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dResolutionOverride, matchHeight, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dResolutionOverride, aspectX, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dResolutionOverride, aspectY, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dResolutionOverride, fixedScale, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dResolutionOverride, offsetPixels, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dResolutionOverride, scaleRule, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dResolutionOverride, placement, pravik::kFieldPublic),
};
pravik::MethodInfo kOverrideMethods[] = {
    PRAVIK_CTOR(px2dResolutionOverride, kPublicMethod),
    PRAVIK_METHOD(px2dResolutionOverride, Matches, kPublicMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(px2dCameraSetup, {.image = kGameImage,
                                      .name = "px2dCameraSetup",
                                      .flags = kSerializable,
                                      .fields = kCameraSetupFields,
                                      .methods = kCameraSetupMethods});
PRAVIK_DEFINE_CLASS(px2dResolutionOverride, {.image = kGameImage,
                                             .name = "px2dResolutionOverride",
                                             .flags = kSerializable,
                                             .fields = kOverrideFields,
                                             .methods = kOverrideMethods});

void px2dCameraSetup::Ctor()
{
    projectionKind = kOrthographic;
    viewHeightUnits = 10.0f;
    // In force while sizeMode is 0: at 100, an image 200 pixels wide spans 2 units.
    // viewHeightUnits is filled as well, so a switch to sizeMode 1 starts from a set size.
    pixelsPerUnit = 100.0f;
    originMode = 1;
    sizeMode = 0;
    sortModeValue = 0;
    viewAngle = 60.0f;
    viewportRect = TavroEngine::Rect(0, 0, 1, 1);
}

void px2dResolutionOverride::Ctor()
{
    // Matches divides by aspectX under rule 1, so it must not be 0.
    aspectX = 4.0f;
    aspectY = 3.0f;
    fixedScale = 1.0f;
}

px2dResolutionOverride* px2dResolutionOverride::NewDefault()
{
    auto* value = pravik::New<px2dResolutionOverride>();
    value->overrideName = System::String::New(kDefaultName);
    // Rule 2 accepts any screen, so the match size and the aspect of this record are not
    // consulted.
    value->matchRule = 2;
    value->scaleRule = 3;
    value->placement = 1;
    return value;
}

bool px2dResolutionOverride::Matches(int32_t width, int32_t height)
{
    switch (matchRule)
    {
    case 0:
        return width == matchWidth && height == matchHeight;
    case 1:
        // Compares the height that the width implies with the real one, nearly and not exactly
        // because the division can round. With 4 by 3, a width of 1024 gives 768, so 1024x768
        // matches; 1280x720 gives 960 and does not. Orientation counts: 768x1024 gives 576 and
        // fails.
        return TavroEngine::Mathf::NearlyEqual(static_cast<float>(width) * aspectY / aspectX,
                                               static_cast<float>(height));
    case 2:
        return true;
    // An unknown rule matches no screen, so the override is passed over instead of applied by
    // accident.
    default:
        return false;
    }
}

} // namespace game
