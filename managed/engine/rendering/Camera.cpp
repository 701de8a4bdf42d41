/*
 * Gives managed code its camera object by forwarding calls to the engine through named bindings.
 * An accessor passes this and its argument straight on; structures such as Rect, Matrix4x4,
 * Vector3 and Ray travel by reference, so wrappers hold them in a local and return a copy. The
 * class keeps no camera settings of its own, and a getter therefore asks the engine anew on each
 * call. Control also runs the other way: the FireOn methods pass a camera to the handlers held in
 * three static fields. The tables in the middle describe the class, its enums and its delegate to
 * the runtime.
 */
#include "managed/engine/rendering/Camera.h"

#include "managed/engine/core/Binding.h"
#include "managed/engine/core/EngineMetadata.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/rendering/RenderTexture.h"

namespace TavroEngine
{

// Static, so one handler field serves all cameras and a handler tells them apart by its argument.
// They start out null, which Fire treats as having nobody to call.
Camera::CameraEventHandler* Camera::onPreCull;
Camera::CameraEventHandler* Camera::onPreRender;
Camera::CameraEventHandler* Camera::onPostRender;

namespace
{
// A binding pairs a C++ signature with the text that names the engine function. The two describe
// the same parameters in different notations (float is System.Single, int32_t is System.Int32,
// bool is System.Boolean), so a change to one has to be made in the other. Instance functions take
// the camera as an extra first C++ parameter; the get_ and set_ texts do not list it.
Binding<float(Camera*)> s_GetFieldOfView("TavroEngine.Camera::get_fieldOfView()");
Binding<void(Camera*, float)> s_SetFieldOfView("TavroEngine.Camera::set_fieldOfView(System.Single)");
Binding<float(Camera*)> s_GetNearClipPlane("TavroEngine.Camera::get_nearClipPlane()");
Binding<float(Camera*)> s_GetFarClipPlane("TavroEngine.Camera::get_farClipPlane()");
Binding<float(Camera*)> s_GetOrthographicSize("TavroEngine.Camera::get_orthographicSize()");
Binding<void(Camera*, float)>
    s_SetOrthographicSize("TavroEngine.Camera::set_orthographicSize(System.Single)");
Binding<bool(Camera*)> s_GetOrthographic("TavroEngine.Camera::get_orthographic()");
Binding<void(Camera*, bool)> s_SetOrthographic("TavroEngine.Camera::set_orthographic(System.Boolean)");
Binding<void(Camera*, TransparencySortMode)> s_SetTransparencySortMode(
    "TavroEngine.Camera::set_transparencySortMode(TavroEngine.TransparencySortMode)");
Binding<float(Camera*)> s_GetDepth("TavroEngine.Camera::get_depth()");
Binding<float(Camera*)> s_GetAspect("TavroEngine.Camera::get_aspect()");
Binding<int32_t(Camera*)> s_GetCullingMask("TavroEngine.Camera::get_cullingMask()");
Binding<void(Camera*, int32_t)> s_SetCullingMask("TavroEngine.Camera::set_cullingMask(System.Int32)");
Binding<int32_t(Camera*)> s_GetEventMask("TavroEngine.Camera::get_eventMask()");
// Structures are not returned by value across this boundary: getter and setter alike take a Rect&,
// which the engine fills or reads. The same holds for the matrix bindings below.
Binding<void(Camera*, Rect&)> s_GetRect("TavroEngine.Camera::INTERNAL_get_rect(TavroEngine.Rect&)");
Binding<void(Camera*, Rect&)> s_SetRect("TavroEngine.Camera::INTERNAL_set_rect(TavroEngine.Rect&)");
Binding<void(Camera*, Rect&)> s_GetPixelRect("TavroEngine.Camera::INTERNAL_get_pixelRect(TavroEngine.Rect&)");
Binding<RenderTexture*(Camera*)> s_GetTargetTexture("TavroEngine.Camera::get_targetTexture()");
Binding<int32_t(Camera*)> s_GetPixelWidth("TavroEngine.Camera::get_pixelWidth()");
Binding<int32_t(Camera*)> s_GetPixelHeight("TavroEngine.Camera::get_pixelHeight()");
Binding<void(Camera*, Matrix4x4&)>
    s_GetProjectionMatrix("TavroEngine.Camera::INTERNAL_get_projectionMatrix(TavroEngine.Matrix4x4&)");
Binding<void(Camera*, Matrix4x4&)>
    s_SetProjectionMatrix("TavroEngine.Camera::INTERNAL_set_projectionMatrix(TavroEngine.Matrix4x4&)");
// The INTERNAL_CALL_ texts name static functions, so unlike the accessors they do list the camera
// as their first parameter.
Binding<void(Camera*)>
    s_ResetProjectionMatrix("TavroEngine.Camera::INTERNAL_CALL_ResetProjectionMatrix(TavroEngine.Camera)");
Binding<CameraClearFlags(Camera*)> s_GetClearFlags("TavroEngine.Camera::get_clearFlags()");
// The adjacent literals join into one text. It has no space after the commas, and a split must not
// add one.
Binding<void(Camera*, Vector3&, Vector3&)> s_ScreenToWorldPoint(
    "TavroEngine.Camera::INTERNAL_CALL_ScreenToWorldPoint(TavroEngine.Camera,TavroEngine.Vector3&,"
    "TavroEngine.Vector3&)");
Binding<void(Camera*, Vector3&, Vector3&)> s_ScreenToViewportPoint(
    "TavroEngine.Camera::INTERNAL_CALL_ScreenToViewportPoint(TavroEngine.Camera,TavroEngine.Vector3&,"
    "TavroEngine.Vector3&)");
Binding<void(Camera*, Vector3&, Ray&)>
    s_ScreenPointToRay("TavroEngine.Camera::INTERNAL_CALL_ScreenPointToRay(TavroEngine.Camera,TavroEngine."
                       "Vector3&,TavroEngine.Ray&)");
// The static functions take no camera, and their C++ signatures have no leading Camera* either.
Binding<Camera*()> s_GetMain("TavroEngine.Camera::get_main()");
Binding<int32_t()> s_GetAllCamerasCount("TavroEngine.Camera::get_allCamerasCount()");
Binding<int32_t(pravik::Array<Camera*>*)>
    s_GetAllCameras("TavroEngine.Camera::GetAllCameras(TavroEngine.Camera[])");
Binding<DepthTextureMode(Camera*)> s_GetDepthTextureMode("TavroEngine.Camera::get_depthTextureMode()");
Binding<void(Camera*, DepthTextureMode)>
    s_SetDepthTextureMode("TavroEngine.Camera::set_depthTextureMode(TavroEngine.DepthTextureMode)");
// The 3D query takes one argument more than the 2D one below: how trigger colliders are treated.
Binding<GameObject*(Camera*, Ray&, float, int32_t, QueryTriggerInteraction)>
    s_RaycastTry("TavroEngine.Camera::INTERNAL_CALL_RaycastTry(TavroEngine.Camera,TavroEngine.Ray&,System."
                 "Single,System.Int32,"
                 "TavroEngine.QueryTriggerInteraction)");
Binding<GameObject*(Camera*, Ray&, float, int32_t)> s_RaycastTry2D(
    "TavroEngine.Camera::INTERNAL_CALL_RaycastTry2D(TavroEngine.Camera,TavroEngine.Ray&,System.Single,"
    "System.Int32)");

// The numbers are written out here rather than taken from the C++ enumerators, so an enum value
// that changes has to change in both places.
const pravik::EnumValue kTransparencySortModeNames[] = {
    {"Default", 0}, {"Perspective", 1}, {"Orthographic", 2}};
const pravik::EnumValue kDepthTextureModeNames[] = {{"None", 0}, {"Depth", 1}, {"DepthNormals", 2}};
// These values start at 1, so a zero-initialised CameraClearFlags matches none of the names.
const pravik::EnumValue kCameraClearFlagsNames[] = {
    {"Skybox", 1}, {"SolidColor", 2}, {"Depth", 3}, {"Nothing", 4}};

// Only the three handler fields are listed, since this class adds no other state to describe.
pravik::FieldInfo kCameraFields[] = {
    PRAVIK_STATIC_FIELD(Camera, onPreCull, pravik::kFieldPublic),
    PRAVIK_STATIC_FIELD(Camera, onPreRender, pravik::kFieldPublic),
    PRAVIK_STATIC_FIELD(Camera, onPostRender, pravik::kFieldPublic),
};
// Describes the methods to the runtime, with flags that separate accessors, plain methods and
// statics. The two RaycastTry methods carry assembly visibility, and the FireOn and INTERNAL_CALL_
// helpers are private statics. A method added to the class needs its own row here to be described.
pravik::MethodInfo kCameraMethods[] = {
    PRAVIK_METHOD(Camera, get_fieldOfView, kAccessorMethod),
    PRAVIK_METHOD(Camera, set_fieldOfView, kAccessorMethod),
    PRAVIK_METHOD(Camera, get_nearClipPlane, kAccessorMethod),
    PRAVIK_METHOD(Camera, get_farClipPlane, kAccessorMethod),
    PRAVIK_METHOD(Camera, get_orthographicSize, kAccessorMethod),
    PRAVIK_METHOD(Camera, set_orthographicSize, kAccessorMethod),
    PRAVIK_METHOD(Camera, get_orthographic, kAccessorMethod),
    PRAVIK_METHOD(Camera, set_orthographic, kAccessorMethod),
    PRAVIK_METHOD(Camera, set_transparencySortMode, kAccessorMethod),
    PRAVIK_METHOD(Camera, get_depth, kAccessorMethod),
    PRAVIK_METHOD(Camera, get_aspect, kAccessorMethod),
    PRAVIK_METHOD(Camera, get_cullingMask, kAccessorMethod),
    PRAVIK_METHOD(Camera, set_cullingMask, kAccessorMethod),
    PRAVIK_METHOD(Camera, get_eventMask, kAccessorMethod),
    PRAVIK_METHOD(Camera, get_rect, kAccessorMethod),
    PRAVIK_METHOD(Camera, set_rect, kAccessorMethod),
    PRAVIK_METHOD(Camera, get_pixelRect, kAccessorMethod),
    PRAVIK_METHOD(Camera, get_targetTexture, kAccessorMethod),
    PRAVIK_METHOD(Camera, get_pixelWidth, kAccessorMethod),
    PRAVIK_METHOD(Camera, get_pixelHeight, kAccessorMethod),
    PRAVIK_METHOD(Camera, get_projectionMatrix, kAccessorMethod),
    PRAVIK_METHOD(Camera, set_projectionMatrix, kAccessorMethod),
    PRAVIK_METHOD(Camera, ResetProjectionMatrix, kPublicMethod),
    PRAVIK_METHOD(Camera, get_clearFlags, kAccessorMethod),
    PRAVIK_METHOD(Camera, ScreenToWorldPoint, kPublicMethod),
    PRAVIK_METHOD(Camera, ScreenToViewportPoint, kPublicMethod),
    PRAVIK_METHOD(Camera, ScreenPointToRay, kPublicMethod),
    PRAVIK_METHOD(Camera, get_main, kStaticAccessor),
    PRAVIK_METHOD(Camera, get_allCamerasCount, kStaticAccessor),
    PRAVIK_METHOD(Camera, GetAllCameras, kStaticMethod),
    PRAVIK_METHOD(Camera, get_depthTextureMode, kAccessorMethod),
    PRAVIK_METHOD(Camera, set_depthTextureMode, kAccessorMethod),
    PRAVIK_METHOD(Camera, RaycastTry, pravik::kMethodAssembly),
    PRAVIK_METHOD(Camera, RaycastTry2D, pravik::kMethodAssembly),
    PRAVIK_METHOD(Camera, FireOnPreCull, kPrivateStatic),
    PRAVIK_METHOD(Camera, FireOnPreRender, kPrivateStatic),
    PRAVIK_METHOD(Camera, FireOnPostRender, kPrivateStatic),
    PRAVIK_METHOD(Camera, INTERNAL_CALL_ResetProjectionMatrix, kPrivateStatic),
    PRAVIK_METHOD(Camera, INTERNAL_CALL_ScreenToWorldPoint, kPrivateStatic),
    PRAVIK_METHOD(Camera, INTERNAL_CALL_ScreenToViewportPoint, kPrivateStatic),
    PRAVIK_METHOD(Camera, INTERNAL_CALL_ScreenPointToRay, kPrivateStatic),
    PRAVIK_METHOD(Camera, INTERNAL_CALL_RaycastTry, kPrivateStatic),
    PRAVIK_METHOD(Camera, INTERNAL_CALL_RaycastTry2D, kPrivateStatic),
};

// The handler arrives as a parameter, so the null test and the call use the same delegate even if
// the static field is replaced in the meantime, for example by the handler itself.
void Fire(Camera::CameraEventHandler* handler, Camera* camera)
{
    if (handler != nullptr)
        handler->Invoke(camera);
}
} // namespace

// The three enums have int32_t as their underlying type, matching the 32-bit numbers in the name
// tables.
PRAVIK_DEFINE_ENUM(TransparencySortMode, {.image = kEngineImage,
                                          .nameSpace = "TavroEngine",
                                          .name = "TransparencySortMode",
                                          .enumBase = &pravik::ClassOf<int32_t>,
                                          .enumValues = kTransparencySortModeNames});
PRAVIK_DEFINE_ENUM(DepthTextureMode, {.image = kEngineImage,
                                      .nameSpace = "TavroEngine",
                                      .name = "DepthTextureMode",
                                      .enumBase = &pravik::ClassOf<int32_t>,
                                      .enumValues = kDepthTextureModeNames});
PRAVIK_DEFINE_ENUM(CameraClearFlags, {.image = kEngineImage,
                                      .nameSpace = "TavroEngine",
                                      .name = "CameraClearFlags",
                                      .enumBase = &pravik::ClassOf<int32_t>,
                                      .enumValues = kCameraClearFlagsNames});
PRAVIK_DEFINE_CLASS(Camera, {.image = kEngineImage,
                             .nameSpace = "TavroEngine",
                             .name = "Camera",
                             .flags = pravik::kTypePublic | pravik::kTypeSealed,
                             .fields = kCameraFields,
                             .methods = kCameraMethods});
// The delegate type is nested: it is described through its declaring type Camera and carries
// nested visibility instead of the plain public flag.
PRAVIK_DEFINE_CLASS(Camera::CameraEventHandler, {.image = kEngineImage,
                                                 .nameSpace = "",
                                                 .name = "CameraEventHandler",
                                                 .declaringType = &pravik::ClassOf<Camera>,
                                                 .flags = pravik::kTypeNestedPublic | pravik::kTypeSealed});

// Like the other simple getters, this is a call into the engine and not a field read, so a loop
// that needs the value often is better off keeping it in a local.
float Camera::get_fieldOfView()
{
    return s_GetFieldOfView(this);
}

// The value is passed on unchanged: no range is checked here, and this applies to the other
// setters too.
void Camera::set_fieldOfView(float value)
{
    s_SetFieldOfView(this, value);
}

float Camera::get_nearClipPlane()
{
    return s_GetNearClipPlane(this);
}

float Camera::get_farClipPlane()
{
    return s_GetFarClipPlane(this);
}

float Camera::get_orthographicSize()
{
    return s_GetOrthographicSize(this);
}

void Camera::set_orthographicSize(float value)
{
    s_SetOrthographicSize(this, value);
}

bool Camera::get_orthographic()
{
    return s_GetOrthographic(this);
}

void Camera::set_orthographic(bool value)
{
    s_SetOrthographic(this, value);
}

// This setting can only be written through this class; there is no matching getter.
void Camera::set_transparencySortMode(TransparencySortMode value)
{
    s_SetTransparencySortMode(this, value);
}

float Camera::get_depth()
{
    return s_GetDepth(this);
}

float Camera::get_aspect()
{
    return s_GetAspect(this);
}

// The mask is a signed 32-bit number, so one with the top bit set comes back negative: 0x80000000
// reads as -2147483648. Test a bit with & and compare against 0 for inequality rather than with
// greater-than.
int32_t Camera::get_cullingMask()
{
    return s_GetCullingMask(this);
}

void Camera::set_cullingMask(int32_t value)
{
    s_SetCullingMask(this, value);
}

int32_t Camera::get_eventMask()
{
    return s_GetEventMask(this);
}

// The local starts zeroed and the engine writes into it through the reference. The caller gets a
// copy, so changing a member of the result does not move the camera's rectangle; it has to be
// passed to set_rect.
Rect Camera::get_rect()
{
    Rect value{};
    s_GetRect(this, value);
    return value;
}

// The binding needs a reference it may write to. Taking the parameter by value gives it one to
// this function's own copy, so the caller's Rect stays as it was.
void Camera::set_rect(Rect value)
{
    s_SetRect(this, value);
}

Rect Camera::get_pixelRect()
{
    Rect value{};
    s_GetPixelRect(this, value);
    return value;
}

RenderTexture* Camera::get_targetTexture()
{
    return s_GetTargetTexture(this);
}

int32_t Camera::get_pixelWidth()
{
    return s_GetPixelWidth(this);
}

int32_t Camera::get_pixelHeight()
{
    return s_GetPixelHeight(this);
}

// Returns a copy as get_rect does: editing an element takes effect only after the whole matrix
// goes back through set_projectionMatrix.
Matrix4x4 Camera::get_projectionMatrix()
{
    Matrix4x4 value{};
    s_GetProjectionMatrix(this, value);
    return value;
}

void Camera::set_projectionMatrix(Matrix4x4 value)
{
    s_SetProjectionMatrix(this, value);
}

// Goes through the static helper instead of calling the binding directly, because the engine
// function is itself a static that takes the camera as an argument.
void Camera::ResetProjectionMatrix()
{
    INTERNAL_CALL_ResetProjectionMatrix(this);
}

// The engine's number becomes the enum as it stands; nothing here checks that it is one of the
// four named values.
CameraClearFlags Camera::get_clearFlags()
{
    return s_GetClearFlags(this);
}

// Two references go out, the input point and the result. Both refer to locals of this call, so the
// engine must be done with them when it returns, which holds for the other conversions as well.
Vector3 Camera::ScreenToWorldPoint(Vector3 position)
{
    Vector3 result{};
    INTERNAL_CALL_ScreenToWorldPoint(this, position, result);
    return result;
}

Vector3 Camera::ScreenToViewportPoint(Vector3 position)
{
    Vector3 result{};
    INTERNAL_CALL_ScreenToViewportPoint(this, position, result);
    return result;
}

// Same pattern as the point conversions, except that the result is a Ray, so the out parameter has
// a different type from the input.
Ray Camera::ScreenPointToRay(Vector3 position)
{
    Ray result{};
    INTERNAL_CALL_ScreenPointToRay(this, position, result);
    return result;
}

Camera* Camera::get_main()
{
    return s_GetMain();
}

int32_t Camera::get_allCamerasCount()
{
    return s_GetAllCamerasCount();
}

// The array belongs to the caller and is handed on without a test for null or length here; the
// returned number is the engine's own.
int32_t Camera::GetAllCameras(pravik::Array<Camera*>* cameras)
{
    return s_GetAllCameras(cameras);
}

DepthTextureMode Camera::get_depthTextureMode()
{
    return s_GetDepthTextureMode(this);
}

void Camera::set_depthTextureMode(DepthTextureMode value)
{
    s_SetDepthTextureMode(this, value);
}

// Callers cannot choose the trigger behaviour: UseGlobal is always passed, which leaves the
// decision to the global setting. A different choice has to go through INTERNAL_CALL_RaycastTry,
// whose last parameter takes it.
GameObject* Camera::RaycastTry(Ray ray, float distance, int32_t layerMask)
{
    return INTERNAL_CALL_RaycastTry(this, ray, distance, layerMask, QueryTriggerInteraction::UseGlobal);
}

// The ray is a by-value copy, so the reference passed on cannot alter the caller's ray.
GameObject* Camera::RaycastTry2D(Ray ray, float distance, int32_t layerMask)
{
    return INTERNAL_CALL_RaycastTry2D(this, ray, distance, layerMask);
}

// This and the next two methods differ only in the static field they read. The field is read at
// the time of the call, so a handler set beforehand is picked up without any registration step.
void Camera::FireOnPreCull(Camera* cam)
{
    Fire(onPreCull, cam);
}

void Camera::FireOnPreRender(Camera* cam)
{
    Fire(onPreRender, cam);
}

void Camera::FireOnPostRender(Camera* cam)
{
    Fire(onPostRender, cam);
}

// The helpers from here on add no logic. They are static with the camera as an explicit first
// parameter, mirroring the engine's signature, and they do not test it for null.
void Camera::INTERNAL_CALL_ResetProjectionMatrix(Camera* self)
{
    s_ResetProjectionMatrix(self);
}

void Camera::INTERNAL_CALL_ScreenToWorldPoint(Camera* self, Vector3& position, Vector3& result)
{
    s_ScreenToWorldPoint(self, position, result);
}

void Camera::INTERNAL_CALL_ScreenToViewportPoint(Camera* self, Vector3& position, Vector3& result)
{
    s_ScreenToViewportPoint(self, position, result);
}

void Camera::INTERNAL_CALL_ScreenPointToRay(Camera* self, Vector3& position, Ray& result)
{
    s_ScreenPointToRay(self, position, result);
}

// The argument order must stay that of the binding: distance and layerMask are both numbers, so
// swapping them would compile through implicit conversion and send wrong values.
GameObject* Camera::INTERNAL_CALL_RaycastTry(Camera* self, Ray& ray, float distance, int32_t layerMask,
                                             QueryTriggerInteraction queryTriggerInteraction)
{
    return s_RaycastTry(self, ray, distance, layerMask, queryTriggerInteraction);
}

GameObject* Camera::INTERNAL_CALL_RaycastTry2D(Camera* self, Ray& ray, float distance, int32_t layerMask)
{
    return s_RaycastTry2D(self, ray, distance, layerMask);
}

} // namespace TavroEngine
