// Natives of the managed TavroEngine.Camera.
#include <cmath>

#include "runtime/bindings/rendering/RenderingBindingSupport.h"
#include "runtime/bindings/rendering/RenderingBindings.h"
#include "runtime/graphics/camera/Camera.h"
#include "runtime/graphics/camera/CameraRegistry.h"
#include "runtime/graphics/camera/GUILayer.h"
#include "runtime/graphics/texture/RenderTexture.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/SceneQueries.h"
#include "runtime/scene/collision/IPhysXRaycast.h"
#include "runtime/scene/collision/IPhysics2DManager.h"
#include "runtime/scripting/BindingReceiver.h"

namespace
{
// Layer 2, "Ignore Raycast", never takes mouse events.
constexpr uint32_t kIgnoreRaycastLayerBit = 1u << 2;
// PrepareMouseRay accepts a distance equal to this limit, but a direction must be longer than its
// own limit.
constexpr float kMinimumRaycastDistance = 1.1920929e-7f;
constexpr float kMinimumDirectionLength = 1e-5f;

// The mouse rays' casts ask the physics managers the scene declares: the game
// object of the collider hit first within the distance, on the layers of the
// mask, or null without a manager.
GameObject* CameraRaycast3D(const Ray& ray, float distance, uint32_t layerMask, int32_t triggerInteraction)
{
    // Without a manager the cast counts as a miss, so mouse events still work as "nothing hit"
    // when no 3-D physics is present.
    IPhysXRaycast* raycast = GetPhysXRaycast();
    if (raycast == nullptr)
        return nullptr;
    RaycastHit hit;
    // The direction is passed on as it is; the caller has already brought it to unit length in
    // PrepareMouseRay.
    if (!raycast->Raycast(PhysicsRay{ray.origin, ray.direction}, layerMask, triggerInteraction, &hit,
                          distance))
        return nullptr;
    // The hit is read only after a successful cast, since nothing else fills it.
    return raycast->GetHitGameObject(hit);
}

// The 2-D twin of the cast above. It takes no trigger setting, because the 2-D manager's cast has
// no such argument.
GameObject* CameraRaycast2D(const Ray& ray, float distance, uint32_t layerMask)
{
    IPhysics2DManager* physics = GetPhysics2DManager();
    RaycastHit2D hit;
    // The null test has to come first: the short circuit keeps the cast from being called without
    // a manager.
    if (physics == nullptr ||
        !physics->Raycast(PhysicsRay{ray.origin, ray.direction}, layerMask, hit, distance))
        return nullptr;
    return physics->GetHitGameObject(hit);
}

// The shared way from a managed camera to its engine object. It returns a reference, so the
// natives below do no null test of their own.
Camera& CameraSelf(ScriptingObjectPtr self)
{
    return GetBindingReceiver<Camera>(self);
}

float Camera_get_fieldOfView(ScriptingObjectPtr self)
{
    return CameraSelf(self).GetFieldOfView();
}
void Camera_set_fieldOfView(ScriptingObjectPtr self, float value)
{
    CameraSelf(self).SetFieldOfView(value);
}
float Camera_get_nearClipPlane(ScriptingObjectPtr self)
{
    return CameraSelf(self).GetNear();
}
float Camera_get_farClipPlane(ScriptingObjectPtr self)
{
    return CameraSelf(self).GetFar();
}
float Camera_get_orthographicSize(ScriptingObjectPtr self)
{
    return CameraSelf(self).GetOrthographicSize();
}
void Camera_set_orthographicSize(ScriptingObjectPtr self, float value)
{
    CameraSelf(self).SetOrthographicSize(value);
}
// Booleans cross as 32-bit integers here: the getter gives exactly 0 or 1, while the setter takes
// any non-zero value as true, so a 5 switches orthographic on.
int32_t Camera_get_orthographic(ScriptingObjectPtr self)
{
    return CameraSelf(self).GetOrthographic() ? 1 : 0;
}
void Camera_set_orthographic(ScriptingObjectPtr self, int32_t value)
{
    CameraSelf(self).SetOrthographic(value != 0);
}
void Camera_set_transparencySortMode(ScriptingObjectPtr self, int32_t mode)
{
    CameraSelf(self).SetTransparencySortMode(mode);
}
float Camera_get_depth(ScriptingObjectPtr self)
{
    return CameraSelf(self).GetDepth();
}
float Camera_get_aspect(ScriptingObjectPtr self)
{
    return CameraSelf(self).GetAspect();
}
// Masks are unsigned in the engine and signed in script. The casts keep all 32 bits, so a mask
// with every layer set, 0xFFFFFFFF, reads as -1 and goes back unchanged through the setter.
int32_t Camera_get_cullingMask(ScriptingObjectPtr self)
{
    return int32_t(CameraSelf(self).GetCullingMask());
}
void Camera_set_cullingMask(ScriptingObjectPtr self, int32_t value)
{
    CameraSelf(self).SetCullingMask(uint32_t(value));
}
int32_t Camera_get_eventMask(ScriptingObjectPtr self)
{
    return int32_t(CameraSelf(self).GetEventMask());
}
// Structures do not come back as return values: the getter writes through a pointer the caller
// supplies, and the matching setter reads through one.
void Camera_INTERNAL_get_rect(ScriptingObjectPtr self, Rectf* out)
{
    *out = CameraSelf(self).GetNormalizedViewportRect();
}
void Camera_INTERNAL_set_rect(ScriptingObjectPtr self, const Rectf* value)
{
    CameraSelf(self).SetNormalizedViewportRect(*value);
}
void Camera_INTERNAL_get_pixelRect(ScriptingObjectPtr self, Rectf* out)
{
    *out = CameraSelf(self).GetPixelRect();
}
// The camera refers to its target by instance ID, so the wrapper is looked up from the ID and not
// from a texture pointer.
ScriptingObjectPtr Camera_get_targetTexture(ScriptingObjectPtr self)
{
    return ScriptingWrapperForInstanceID(CameraSelf(self).GetTargetTextureID());
}
// Width and height come from the rounded pixel rectangle, while pixelRect above gives the
// unrounded one. With a fractional viewport the two can differ by a fraction of a pixel.
int32_t Camera_get_pixelWidth(ScriptingObjectPtr self)
{
    return CameraSelf(self).GetPixelRectRounded().width;
}
int32_t Camera_get_pixelHeight(ScriptingObjectPtr self)
{
    return CameraSelf(self).GetPixelRectRounded().height;
}
void Camera_INTERNAL_get_projectionMatrix(ScriptingObjectPtr self, Matrix4x4f* out)
{
    *out = CameraSelf(self).GetProjectionMatrix();
}
// Sets an explicit matrix; the reset native below is the counterpart that withdraws it.
void Camera_INTERNAL_set_projectionMatrix(ScriptingObjectPtr self, const Matrix4x4f* value)
{
    CameraSelf(self).SetProjectionMatrix(*value);
}
void Camera_INTERNAL_CALL_ResetProjectionMatrix(ScriptingObjectPtr self)
{
    CameraSelf(self).ResetProjectionMatrix();
}
int32_t Camera_get_clearFlags(ScriptingObjectPtr self)
{
    return int32_t(CameraSelf(self).GetClearFlags());
}
void Camera_INTERNAL_CALL_ScreenToWorldPoint(ScriptingObjectPtr self, const Vector3f* position, Vector3f* out)
{
    *out = CameraSelf(self).ScreenToWorldPoint(*position);
}
void Camera_INTERNAL_CALL_ScreenToViewportPoint(ScriptingObjectPtr self, const Vector3f* position,
                                                Vector3f* out)
{
    *out = CameraSelf(self).ScreenToViewportPoint(*position);
}
void Camera_INTERNAL_CALL_ScreenPointToRay(ScriptingObjectPtr self, const Vector3f* position, Ray* out)
{
    *out = CameraSelf(self).ScreenPointToRay(*position);
}

// The z of the position is not read.
ScriptingObjectPtr GUILayer_INTERNAL_CALL_HitTest(ScriptingObjectPtr self, const Vector3f* position)
{
    // Only x and y take part in the test. Where no element lies under the point, the script gets
    // null.
    GUIElement* element = GetBindingReceiver<GUILayer>(self).HitTest(position->x, position->y);
    return element != nullptr ? BindingWrapperOf(element) : nullptr;
}

// A static property, so there is no receiver. A scene without a main camera gives null, not an
// exception.
ScriptingObjectPtr Camera_get_main()
{
    Component* camera = FindMainCamera();
    return camera != nullptr ? BindingWrapperOf(camera) : nullptr;
}
// Gives the size a script should allocate before it calls GetAllCameras; without a registry it is
// 0.
int32_t Camera_get_allCamerasCount()
{
    CameraRegistry* registry = GetCameraRegistryPtr();
    return registry != nullptr ? registry->GetCameraCount() : 0;
}
// Fills the caller's array and returns how many cameras were written. With 2 on-screen cameras, 1
// off-screen camera and an array of 5, slots 0 to 2 get cameras, slots 3 and 4 get null, and the
// result is 3.
int32_t Camera_GetAllCameras(ScriptingArrayPtr cameras)
{
    // The raise has to leave the function, because the code after it uses the array without
    // another test.
    if (cameras == nullptr)
        ScriptingRaiseNullException("(null)");
    CameraRegistry* registry = GetCameraRegistryPtr();
    // A missing registry counts as zero cameras, so an array of any length, even 0, is long enough
    // and is simply cleared.
    uint32_t count = registry != nullptr ? uint32_t(registry->GetCameraCount()) : 0;
    uint32_t length = ScriptingArrayLength(cameras);
    // Checked before the first write, so an array that is too short is left as it was. The fill
    // loop has no bounds test of its own and relies on the registry's count covering both lists.
    if (length < count)
        ScriptingRaiseArgumentException(
            "Passed in array to fill with cameras is to small to hold the number of "
            "cameras. Use Camera.allCamerasCount to get the needed size.");
    uint32_t written = 0;
    if (registry != nullptr)
    {
        // On-screen cameras come first and off-screen ones after them. One running index spans
        // both lists, so there is no gap between them.
        for (const dynamic_array<int32_t>* list :
             {&registry->GetOnscreenCameras(), &registry->GetOffscreenCameras()})
            for (int32_t id : *list)
                ScriptingArraySetPointer(cameras, written++, ScriptingWrapperForInstanceID(id));
    }
    // Clears the slots past the last camera, so an array reused after cameras have gone does not
    // keep references to them.
    for (uint32_t i = written; i < length; ++i)
        ScriptingArraySetPointer(cameras, i, nullptr);
    return int32_t(written);
}
int32_t Camera_get_depthTextureMode(ScriptingObjectPtr self)
{
    return int32_t(CameraSelf(self).GetDepthTextureMode());
}
void Camera_set_depthTextureMode(ScriptingObjectPtr self, int32_t mode)
{
    CameraSelf(self).SetDepthTextureMode(uint32_t(mode));
}

// The mouse-event cast's ray and mask, or false when the cast finds nothing
// without asking physics.
bool PrepareMouseRay(Camera& camera, const Ray& ray, float distance, Ray& normalized, uint32_t& mask)
{
    // The negated comparison turns away a NaN distance as well as zero, negative and tiny ones.
    if (!(distance >= kMinimumRaycastDistance))
        return false;
    const Vector3f& d = ray.direction;
    // A direction of (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8). A zero vector is refused
    // below, before the divisions.
    float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (!(length > kMinimumDirectionLength))
        return false;
    // The outputs are written only once both tests have passed, so after a false return the caller
    // must not use them.
    normalized.origin = ray.origin;
    normalized.direction = Vector3f(d.x / length, d.y / length, d.z / length);
    // A layer must be both drawn by the camera and open to its events. A culling mask of 0xF and
    // an event mask of 0x7 give 0x7; taking out layer 2 leaves 0x3, layers 0 and 1.
    mask = camera.GetCullingMask() & camera.GetEventMask() & ~kIgnoreRaycastLayerBit;
    return true;
}

// The unnamed integer only keeps its place in the argument list and is not read: the mask is built
// from the camera's own settings. The distance is still measured along the unit direction.
ScriptingObjectPtr Camera_INTERNAL_CALL_RaycastTry(ScriptingObjectPtr self, const Ray* ray, float distance,
                                                   int32_t, int32_t triggerInteraction)
{
    Camera& camera = CameraSelf(self);
    Ray normalized;
    uint32_t mask = 0;
    if (!PrepareMouseRay(camera, *ray, distance, normalized, mask))
        return nullptr;
    return BindingWrapperOf(CameraRaycast3D(normalized, distance, mask, triggerInteraction));
}
// Takes the same path through PrepareMouseRay, so 2-D and 3-D mouse casts agree on which rays and
// layers count. Here too the unnamed integer is not read.
ScriptingObjectPtr Camera_INTERNAL_CALL_RaycastTry2D(ScriptingObjectPtr self, const Ray* ray, float distance,
                                                     int32_t)
{
    Camera& camera = CameraSelf(self);
    Ray normalized;
    uint32_t mask = 0;
    if (!PrepareMouseRay(camera, *ray, distance, normalized, mask))
        return nullptr;
    return BindingWrapperOf(CameraRaycast2D(normalized, distance, mask));
}

// Properties with only a getter row, such as the clip planes, depth and aspect, cannot be set
// through this table. The last row belongs to GUILayer, which has no table of its own here.
const ScriptingBindingEntry kCameraBindings[] = {
    TAVRO_BINDING(Camera, get_fieldOfView),
    TAVRO_BINDING(Camera, set_fieldOfView),
    TAVRO_BINDING(Camera, get_nearClipPlane),
    TAVRO_BINDING(Camera, get_farClipPlane),
    TAVRO_BINDING(Camera, get_orthographicSize),
    TAVRO_BINDING(Camera, set_orthographicSize),
    TAVRO_BINDING(Camera, get_orthographic),
    TAVRO_BINDING(Camera, set_orthographic),
    TAVRO_BINDING(Camera, set_transparencySortMode),
    TAVRO_BINDING(Camera, get_depth),
    TAVRO_BINDING(Camera, get_aspect),
    TAVRO_BINDING(Camera, get_cullingMask),
    TAVRO_BINDING(Camera, set_cullingMask),
    TAVRO_BINDING(Camera, get_eventMask),
    TAVRO_BINDING(Camera, INTERNAL_get_rect),
    TAVRO_BINDING(Camera, INTERNAL_set_rect),
    TAVRO_BINDING(Camera, INTERNAL_get_pixelRect),
    TAVRO_BINDING(Camera, get_targetTexture),
    TAVRO_BINDING(Camera, get_pixelWidth),
    TAVRO_BINDING(Camera, get_pixelHeight),
    TAVRO_BINDING(Camera, INTERNAL_get_projectionMatrix),
    TAVRO_BINDING(Camera, INTERNAL_set_projectionMatrix),
    TAVRO_BINDING(Camera, INTERNAL_CALL_ResetProjectionMatrix),
    TAVRO_BINDING(Camera, get_clearFlags),
    TAVRO_BINDING(Camera, INTERNAL_CALL_ScreenToWorldPoint),
    TAVRO_BINDING(Camera, INTERNAL_CALL_ScreenToViewportPoint),
    TAVRO_BINDING(Camera, INTERNAL_CALL_ScreenPointToRay),
    TAVRO_BINDING(Camera, get_main),
    TAVRO_BINDING(Camera, get_allCamerasCount),
    TAVRO_BINDING(Camera, GetAllCameras),
    TAVRO_BINDING(Camera, get_depthTextureMode),
    TAVRO_BINDING(Camera, set_depthTextureMode),
    TAVRO_BINDING(Camera, INTERNAL_CALL_RaycastTry),
    TAVRO_BINDING(Camera, INTERNAL_CALL_RaycastTry2D),
    TAVRO_BINDING(GUILayer, INTERNAL_CALL_HitTest),
};
} // namespace

// The count is worked out from the array, so a new row needs no other change. The entries are
// static and stay valid after the return.
ScriptingBindingTable GetCameraBindings()
{
    return {kCameraBindings, int(sizeof(kCameraBindings) / sizeof(kCameraBindings[0]))};
}
