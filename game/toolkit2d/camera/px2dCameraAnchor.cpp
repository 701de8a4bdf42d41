/*
 * Places a transform at one of nine points of a camera's view: a corner, an edge middle or the
 * centre. PlaceNow takes the camera, the toolkit camera beside it and the anchor index from the
 * three getters, then writes a local position for an orthographic toolkit camera and a world
 * position in other cases. The getters also move old stored values into the current fields at the
 * first read, so anchorPoint and anchorCamera should be read through them, not directly.
 */
#include "game/toolkit2d/camera/px2dCameraAnchor.h"

#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Transform.h"

namespace game
{

namespace
{
using TavroEngine::Object;
using TavroEngine::Rect;
using TavroEngine::Vector3;

pravik::FieldInfo kCameraAnchorFields[] = {
    PRAVIK_FIELD(px2dCameraAnchor, legacyAnchor, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dCameraAnchor, anchorPoint, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dCameraAnchor, useNativeExtents, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dCameraAnchor, offsetPixels, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dCameraAnchor, legacyCamera, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dCameraAnchor, anchorCamera, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dCameraAnchor, toolkitCameraCache, pravik::kFieldPrivate),
    PRAVIK_FIELD(px2dCameraAnchor, toolkitCameraCachedFor, pravik::kFieldPrivate),
    PRAVIK_FIELD(px2dCameraAnchor, transformCache, pravik::kFieldPrivate),
};
pravik::MethodInfo kCameraAnchorMethods[] = {
    PRAVIK_CTOR(px2dCameraAnchor, kPublicMethod),
    PRAVIK_METHOD(px2dCameraAnchor, GetAnchorPoint, kPublicMethod),
    PRAVIK_METHOD(px2dCameraAnchor, PlaceNow, kPublicMethod),
    PRAVIK_METHOD(px2dCameraAnchor, Start, kPrivateMethod),
    PRAVIK_METHOD(px2dCameraAnchor, Update, kPrivateMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(px2dCameraAnchor, {.image = kGameImage,
                                       .name = "px2dCameraAnchor",
                                       .fields = kCameraAnchorFields,
                                       .methods = kCameraAnchorMethods});

void px2dCameraAnchor::Ctor()
{
    TavroEngine::PravikBehaviour::Ctor();
    legacyAnchor = -1;
    anchorPoint = 6;
}

int32_t px2dCameraAnchor::GetAnchorPoint()
{
    if (legacyAnchor != -1)
    {
        // A stored 1 becomes 7, and 3 to 5 match neither range and pass unchanged.
        int32_t converted = legacyAnchor;
        if (legacyAnchor >= 0 && legacyAnchor <= 2)
            converted = legacyAnchor + 6;
        else if (legacyAnchor >= 6 && legacyAnchor <= 8)
            converted = legacyAnchor - 6;
        anchorPoint = converted;
        // -1 means nothing is left to convert. Without this reset, each call would convert again
        // and overwrite a value given later through SetAnchorPoint.
        legacyAnchor = -1;
    }
    return anchorPoint;
}

TavroEngine::Camera* px2dCameraAnchor::GetAnchorCamera()
{
    if (Object::op_Implicit(legacyCamera))
    {
        anchorCamera = legacyCamera->GetComponent<TavroEngine::Camera>();
        legacyCamera = nullptr;
    }
    return anchorCamera;
}

void px2dCameraAnchor::SetAnchorCamera(TavroEngine::Camera* camera)
{
    anchorCamera = camera;
    toolkitCameraCache = nullptr;
    toolkitCameraCachedFor = nullptr;
}

px2dCamera* px2dCameraAnchor::GetAnchorToolkitCamera()
{
    TavroEngine::Camera* camera = GetAnchorCamera();
    // The cache belongs to the camera it was filled for, so a changed camera forces a new lookup.
    // A camera without a px2dCamera is looked up at each call, which lets one added later be
    // found.
    if (toolkitCameraCachedFor != camera || !Object::op_Implicit(toolkitCameraCache))
    {
        toolkitCameraCache = Object::op_Implicit(camera) ? camera->GetComponent<px2dCamera>() : nullptr;
        toolkitCameraCachedFor = camera;
    }
    return toolkitCameraCache;
}

void px2dCameraAnchor::PlaceNow()
{
    TavroEngine::Camera* camera = GetAnchorCamera();
    if (!Object::op_Implicit(camera))
        return;
    px2dCamera* toolkit = GetAnchorToolkitCamera();
    bool orthographic =
        Object::op_Implicit(toolkit) &&
        toolkit->GetRootCamera()->GetSetup()->projectionKind == px2dCameraSetup::kOrthographic;
    Rect area = orthographic ? (useNativeExtents ? toolkit->GetNativeExtents() : toolkit->GetVisibleExtents())
                             : Rect(0, 0, static_cast<float>(camera->get_pixelWidth()),
                                    static_cast<float>(camera->get_pixelHeight()));
    // The toolkit areas are not in screen pixels, so the pixel offset is scaled to match them; the
    // plain camera's rectangle is in pixels already.
    float factor = orthographic ? toolkit->PixelSizeAtDistance(1.0f) : 1.0f;

    int32_t anchor = GetAnchorPoint();
    // Anchor 5 gives column 2 and row 1: the right edge at half height. The default 6 gives column
    // 0 and row 2, the xMin, yMax corner.
    int32_t column = anchor % 3;
    int32_t row = anchor / 3;
    float x = column == 0 ? area.x : (column == 1 ? area.x + area.width * 0.5f : area.get_xMax());
    float y = row == 0 ? area.y : (row == 1 ? area.y + area.height * 0.5f : area.get_yMax());
    if (!Object::op_Implicit(transformCache))
        transformCache = get_transform();
    Vector3 local = transformCache->get_localPosition();
    // z is kept from the current local position; outside orthographic it goes into
    // ScreenToWorldPoint with the point.
    Vector3 place(x + offsetPixels.x * factor, y + offsetPixels.y * factor, local.z);
    if (orthographic)
    {
        // Update comes here every frame, so the transform is written only when the place has
        // changed.
        if (!(local == place))
            transformCache->set_localPosition(place);
        return;
    }
    Vector3 world = camera->ScreenToWorldPoint(place);
    if (!(transformCache->get_position() == world))
        transformCache->set_position(world);
}

} // namespace game
