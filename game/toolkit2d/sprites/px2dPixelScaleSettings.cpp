/*
 * Builds and copies the settings that decide how many world units one pixel covers. scaleKind
 * selects which fields count: kDensity uses pixelDensity with a fixed half height of 0.5, and
 * kExplicit uses viewHalfHeight and targetHeight. Fields of the kind not in use keep their values
 * but have no effect on the scale.
 */
#include "game/toolkit2d/sprites/px2dPixelScaleSettings.h"

#include "game/toolkit2d/camera/px2dCamera.h"

namespace game
{

namespace
{
pravik::FieldInfo kPixelScaleSettingsFields[] = {
    PRAVIK_FIELD(px2dPixelScaleSettings, scaleKind, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dPixelScaleSettings, viewHalfHeight, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dPixelScaleSettings, pixelDensity, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dPixelScaleSettings, targetWidth, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dPixelScaleSettings, targetHeight, pravik::kFieldPublic),
};
pravik::MethodInfo kPixelScaleSettingsMethods[] = {
    PRAVIK_CTOR(px2dPixelScaleSettings, kPublicMethod),
    PRAVIK_METHOD(px2dPixelScaleSettings, ForDensity, kStaticMethod),
    PRAVIK_METHOD(px2dPixelScaleSettings, ForCamera, kStaticMethod),
    PRAVIK_METHOD(px2dPixelScaleSettings, AssignFromOldForm, kPublicMethod),
    PRAVIK_METHOD(px2dPixelScaleSettings, CopyFrom, kPublicMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(px2dPixelScaleSettings, {.image = kGameImage,
                                             .name = "px2dPixelScaleSettings",
                                             .flags = pravik::kTypePublic | pravik::kTypeSerializable,
                                             .fields = kPixelScaleSettingsFields,
                                             .methods = kPixelScaleSettingsMethods});

// The starting kind gives 2 x 0.5 / 100 = 0.01 units per pixel. Switching only scaleKind to
// kExplicit would give 2 x 10 / 640 = 0.03125.
void px2dPixelScaleSettings::Ctor()
{
    scaleKind = kDensity;
    viewHalfHeight = 10.0f;
    pixelDensity = 100.0f;
    targetWidth = 960.0f;
    targetHeight = 640.0f;
}

px2dPixelScaleSettings* px2dPixelScaleSettings::ForDensity(float density)
{
    auto* settings = pravik::New<px2dPixelScaleSettings>();
    settings->scaleKind = kDensity;
    // Ends up as the divisor of the scale, so it must not be zero; a density of 50 gives 0.02
    // units per pixel.
    settings->pixelDensity = density;
    return settings;
}

// The width is stored but takes no part in the scale, which comes from the two heights: a half
// height of 5 over 500 pixels gives 0.02.
px2dPixelScaleSettings* px2dPixelScaleSettings::Explicit(float halfHeight, float width, float height)
{
    auto* settings = pravik::New<px2dPixelScaleSettings>();
    settings->scaleKind = kExplicit;
    settings->viewHalfHeight = halfHeight;
    settings->targetWidth = width;
    settings->targetHeight = height;
    return settings;
}

px2dPixelScaleSettings* px2dPixelScaleSettings::ForCamera(px2dCamera* camera)
{
    auto* settings = pravik::New<px2dPixelScaleSettings>();
    // The setup comes from the root camera, so a camera that takes its settings from another one
    // gets that one's projection.
    px2dCameraSetup* setup = pravik::NotNull(pravik::NotNull(camera)->GetRootCamera())->GetSetup();
    pravik::NotNull(setup);
    // A perspective view has no single size to derive a scale from, so a fixed 100 pixels per unit
    // is used.
    if (setup->projectionKind == px2dCameraSetup::kPerspective)
    {
        settings->scaleKind = kDensity;
        settings->pixelDensity = 100.0f;
    }
    else if (setup->projectionKind == px2dCameraSetup::kOrthographic && setup->sizeMode == 0)
    {
        settings->scaleKind = kDensity;
        settings->pixelDensity = setup->pixelsPerUnit;
    }
    else if (setup->projectionKind == px2dCameraSetup::kOrthographic && setup->sizeMode == 1)
    {
        settings->scaleKind = kExplicit;
        settings->viewHalfHeight = setup->viewHeightUnits;
        // The pixel height is read from the camera passed in, not from its root. targetWidth is
        // left alone, as the scale does not use it.
        settings->targetHeight = static_cast<float>(camera->nativeHeight);
    }
    // A projection kind or size mode that matches no branch returns the settings just as they were
    // created.
    return settings;
}

// Converts an older set of arguments in place. With useDensity the two heights are ignored and one
// pixel becomes one unit (2 x 0.5 / 1); otherwise they are taken as the explicit form, and
// pixelDensity and targetWidth keep their old values.
void px2dPixelScaleSettings::AssignFromOldForm(bool useDensity, float halfHeight, float height)
{
    if (useDensity)
    {
        scaleKind = kDensity;
        pixelDensity = 1.0f;
        return;
    }
    scaleKind = kExplicit;
    viewHalfHeight = halfHeight;
    targetHeight = height;
}

// Copies all five fields, including those the current kind ignores, so changing scaleKind later
// behaves the same on both objects. A field added to the class needs a line here too.
void px2dPixelScaleSettings::CopyFrom(px2dPixelScaleSettings* other)
{
    pravik::NotNull(other);
    scaleKind = other->scaleKind;
    viewHalfHeight = other->viewHalfHeight;
    pixelDensity = other->pixelDensity;
    targetWidth = other->targetWidth;
    targetHeight = other->targetHeight;
}

} // namespace game
