/*
 * Turns an engine camera's render size into an orthographic or perspective projection just before
 * culling. OnPreCull leads to ApplyProjection, which upgrades old data, measures the target, finds
 * the root camera and, for orthographic setups, hands the root's first matching override to
 * BuildOverrideProjection. Scale, offset and world units come from the root, while zoom, clip
 * rectangle and native extents are the camera's own. The projection step also writes the extents
 * that the getters report, so they hold nothing useful until it has run. Registered cameras share
 * one static list, and the latest unclipped one is kept as the primary camera.
 */
#include "game/toolkit2d/camera/px2dCamera.h"

#include <cmath>

#include "game/toolkit2d/core/px2dCommitQueue.h"
#include "managed/engine/core/Application.h"
#include "managed/engine/core/Debug.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/math/Mathf.h"
#include "managed/engine/math/Quaternion.h"
#include "managed/engine/rendering/RenderTexture.h"
#include "managed/engine/rendering/Screen.h"
#include "managed/engine/rendering/SystemInfo.h"

namespace game
{

namespace
{
using System::String;
using TavroEngine::Camera;
using TavroEngine::Mathf;
using TavroEngine::Matrix4x4;
using TavroEngine::Rect;
using TavroEngine::Vector2;
using TavroEngine::Vector3;
using TavroEngine::Vector4;

constexpr float kCameraDegreesToRadians = 0.017453292f;
// Longer inheritance chains than this are taken for a loop.
constexpr int32_t kMaxInheritance = 64;

#define CAMERA_FIELD(field) PRAVIK_FIELD(px2dCamera, field, pravik::kFieldPublic)
// Marks values that are not stored because they can be made again: ApplyProjection refreshes the
// resolution and both extents, GetRootCamera the cached root, and Ctor the full viewport.
#define CAMERA_RUNTIME_FIELD(field)                                                                          \
    PRAVIK_FIELD(px2dCamera, field, pravik::kFieldPublic | pravik::kFieldNotSerialized)
pravik::FieldInfo kCameraFields[] = {
    CAMERA_FIELD(cameraVersion),
    CAMERA_FIELD(setup),
    CAMERA_FIELD(overrides),
    CAMERA_FIELD(inheritFrom),
    CAMERA_FIELD(nativeWidth),
    CAMERA_FIELD(nativeHeight),
    CAMERA_FIELD(engineCamera),
    CAMERA_FIELD(clipToViewport),
    CAMERA_FIELD(viewportPixels),
    CAMERA_RUNTIME_FIELD(targetResolution),
    CAMERA_FIELD(zoomLevel),
    CAMERA_RUNTIME_FIELD(visibleExtents),
    CAMERA_RUNTIME_FIELD(nativeExtents),
    CAMERA_RUNTIME_FIELD(fullViewport),
    CAMERA_RUNTIME_FIELD(rootCache),
    PRAVIK_STATIC_FIELD(px2dCamera, s_PrimaryCamera, pravik::kFieldPublic),
    PRAVIK_STATIC_FIELD(px2dCamera, s_AllCameras, pravik::kFieldPublic),
};
#undef CAMERA_FIELD
#undef CAMERA_RUNTIME_FIELD
pravik::MethodInfo kCameraMethods[] = {
    PRAVIK_CTOR(px2dCamera, kPublicMethod),
    PRAVIK_METHOD(px2dCamera, GetRootCamera, kPublicMethod),
    PRAVIK_METHOD(px2dCamera, GetEngineCamera, kPublicMethod),
    PRAVIK_METHOD(px2dCamera, ApplyProjection, kPublicMethod),
    PRAVIK_METHOD(px2dCamera, UpgradeCamera, kPublicMethod),
    PRAVIK_METHOD(px2dCamera, PixelSizeAtDistance, kPublicMethod),
    PRAVIK_METHOD(px2dCamera, FirstCameraSeeingLayer, kStaticMethod),
    PRAVIK_METHOD(px2dCamera, Awake, kPrivateMethod),
    PRAVIK_METHOD(px2dCamera, OnEnable, kPrivateMethod),
    PRAVIK_METHOD(px2dCamera, OnDisable, kPrivateMethod),
    PRAVIK_METHOD(px2dCamera, OnDestroy, kPrivateMethod),
    PRAVIK_METHOD(px2dCamera, OnPreCull, kPrivateMethod),
};

bool SameRect(Rect a, Rect b)
{
    // Exact float comparison is enough here: callers only want to know whether a value they are
    // about to set is already in place.
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

bool SameMatrix(const Matrix4x4& a, const Matrix4x4& b)
{
    // The same inputs give the same sixteen floats again, so an unchanged projection compares
    // equal without a tolerance. A NaN element never compares equal, so such a matrix is set again
    // each time.
    for (int32_t i = 0; i < 16; ++i)
        if (a.Data()[i] != b.Data()[i])
            return false;
    return true;
}

// The rotation about z by the angle, as a matrix.
Matrix4x4 TurnAboutZ(float degrees)
{
    Matrix4x4 turn = Matrix4x4::get_identity();
    float radians = degrees * kCameraDegreesToRadians;
    float c = std::cos(radians);
    float s = std::sin(radians);
    // Positive angles turn counter-clockwise: at 90 degrees c is 0 and s is 1, so the point (1, 0)
    // goes to (0, 1).
    turn.m00 = c;
    turn.m01 = -s;
    turn.m10 = s;
    turn.m11 = c;
    return turn;
}
} // namespace

PRAVIK_DEFINE_CLASS(px2dCamera, {.image = kGameImage,
                                 .name = "px2dCamera",
                                 .fields = kCameraFields,
                                 .methods = kCameraMethods});

px2dCamera* px2dCamera::s_PrimaryCamera = nullptr;
System::Collections::Generic::List<px2dCamera*>* px2dCamera::s_AllCameras = nullptr;

void px2dCamera::Ctor()
{
    TavroEngine::PravikBehaviour::Ctor();
    // A camera made now is of the current version; only stored data of an
    // older one (which carries its own version) is upgraded.
    cameraVersion = kCurrentCameraVersion;
    // UpgradeCamera, ApplyProjection and Awake read through setup without a null check, so it has
    // to exist from construction on.
    setup = pravik::New<px2dCameraSetup>();
    overrides = pravik::Array<px2dResolutionOverride*>::New({px2dResolutionOverride::NewDefault()});
    nativeWidth = 960;
    nativeHeight = 640;
    viewportPixels = Vector4(0, 0, 100, 100);
    zoomLevel = 1.0f;
    fullViewport = Rect(0, 0, 1, 1);
}

System::Collections::Generic::List<px2dCamera*>* px2dCamera::AllCameras()
{
    // Made on first use, so the list is there whichever camera asks first. Go through this
    // accessor rather than the static field, which stays null until then.
    if (s_AllCameras == nullptr)
        s_AllCameras = pravik::New<System::Collections::Generic::List<px2dCamera*>>();
    return s_AllCameras;
}

void px2dCamera::Register()
{
    // Awake and OnEnable both register, so the check keeps a camera from being listed twice; a
    // single Remove then takes it out completely.
    if (!AllCameras()->Contains(this))
        AllCameras()->Add(this);
}

void px2dCamera::SetInheritFrom(px2dCamera* camera)
{
    if (inheritFrom == camera)
        return;
    inheritFrom = camera;
    // The cached root belongs to the old chain; without this, GetRootCamera would return it and
    // never walk the new one.
    rootCache = nullptr;
}

px2dCamera* px2dCamera::GetRootCamera()
{
    if (TavroEngine::Object::op_Implicit(rootCache))
        return rootCache;
    // Walked rather than recursed: a chain that comes back on itself would
    // never end, so past a long chain this camera stands as its own root.
    px2dCamera* root = this;
    int32_t hops = 0;
    // The walk ends at a camera that inherits from nothing or from itself, or at one whose own
    // root is already cached, which saves walking the rest of the chain.
    while (root->inheritFrom != nullptr && root->inheritFrom != root &&
           !TavroEngine::Object::op_Implicit(root->rootCache))
    {
        if (++hops > kMaxInheritance)
        {
            TavroEngine::Debug::LogError(String::Concat(String::New("The toolkit camera "), get_name(),
                                                        String::New(" inherits its setup in a loop.")));
            // The fallback is cached below like any other result, so a loop is logged once and not
            // on every call, until SetInheritFrom clears the cache.
            root = this;
            break;
        }
        root = root->inheritFrom;
    }
    // The walk stopped early at a camera with a cached root, so take that root and not the camera
    // in the middle of the chain.
    if (root != this && TavroEngine::Object::op_Implicit(root->rootCache))
        root = root->rootCache;
    rootCache = root;
    return root;
}

Camera* px2dCamera::GetEngineCamera()
{
    // Looked up again whenever the stored reference no longer tests as valid, so a component added
    // or replaced later is picked up on the next call.
    if (!TavroEngine::Object::op_Implicit(engineCamera))
        engineCamera = GetComponent<Camera>();
    if (!TavroEngine::Object::op_Implicit(engineCamera))
    {
        TavroEngine::Debug::LogError(String::Concat(String::New("The toolkit camera "), get_name(),
                                                    String::New(" has no engine camera beside it.")));
        return nullptr;
    }
    return engineCamera;
}

Camera* px2dCamera::GetScreenCamera()
{
    // A clipped camera is measured against the screen of the camera it inherits from, as its own
    // rectangle covers only a part. That holds only while the inherited camera fills the whole
    // target; otherwise, or when it has no engine camera, this camera's own is used.
    if (clipToViewport && inheritFrom != nullptr)
    {
        Camera* inherited = inheritFrom->GetEngineCamera();
        if (inherited != nullptr && SameRect(inherited->get_rect(), Rect(0, 0, 1, 1)))
            return inherited;
    }
    return GetEngineCamera();
}

Vector2 px2dCamera::GetRenderPixelSize()
{
    Camera* camera = pravik::NotNull(GetScreenCamera());
    // A render texture takes precedence over the camera's pixel size, so overrides are matched
    // against the texture's dimensions when there is one.
    TavroEngine::RenderTexture* target = camera->get_targetTexture();
    if (TavroEngine::Object::op_Implicit(target))
        return Vector2(static_cast<float>(target->get_width()), static_cast<float>(target->get_height()));
    return Vector2(static_cast<float>(camera->get_pixelWidth()),
                   static_cast<float>(camera->get_pixelHeight()));
}

px2dResolutionOverride* px2dCamera::FindActiveOverride()
{
    px2dCamera* root = GetRootCamera();
    if (root->overrides == nullptr)
        return nullptr;
    Vector2 size = GetRenderPixelSize();
    // Array order decides: the first match wins, so a catch-all entry must come after the specific
    // ones. The list is the root's, while the size is this camera's, cut to whole pixels.
    for (px2dResolutionOverride* candidate : *root->overrides)
        if (candidate != nullptr &&
            candidate->Matches(static_cast<int32_t>(size.x), static_cast<int32_t>(size.y)))
            return candidate;
    return nullptr;
}

Vector2 px2dCamera::GetExtentsOffset()
{
    return Vector2(visibleExtents.x - nativeExtents.x, visibleExtents.y - nativeExtents.y);
}

Vector2 px2dCamera::GetExtentsMax()
{
    return Vector2(visibleExtents.get_xMax(), visibleExtents.get_yMax());
}

Vector2 px2dCamera::GetExtentsSize()
{
    return Vector2(visibleExtents.width, visibleExtents.height);
}

void px2dCamera::SetZoom(float value)
{
    // The floor keeps the zoom positive, since BuildOverrideProjection divides by it.
    zoomLevel = Mathf::Max(0.01f, value);
}

float px2dCamera::GetZoomScale()
{
    return 1.0f / Mathf::Max(0.001f, zoomLevel);
}

void px2dCamera::SetZoomScale(float value)
{
    // Two limits apply: a scale of 0 counts as 0.001 and gives zoom 1000, while a scale of 200
    // would give zoom 0.005, which SetZoom raises to 0.01, so GetZoomScale then reports 100.
    SetZoom(1.0f / Mathf::Max(0.001f, value));
}

float px2dCamera::PixelSizeAtDistance(float distance)
{
    px2dCamera* root = GetRootCamera();
    px2dCameraSetup* rootSetup = root->setup;
    float nativeHeightOfRoot = static_cast<float>(root->nativeHeight);
    // The view is 2 * tan(angle / 2) * distance high. At 90 degrees and distance 10 that is 20
    // units, and over 640 native pixels 0.03125 units each.
    if (rootSetup->projectionKind == px2dCameraSetup::kPerspective)
        return std::tan(setup->viewAngle * kCameraDegreesToRadians * 0.5f) * distance * 2.0f /
               nativeHeightOfRoot;
    // Without perspective the distance plays no part. In size mode 1 viewHeightUnits is half the
    // view's height: 5 units over 640 native pixels give 10 / 640 = 0.015625.
    if (rootSetup->projectionKind == px2dCameraSetup::kOrthographic)
    {
        if (rootSetup->sizeMode == 0)
            return 1.0f / rootSetup->pixelsPerUnit;
        if (rootSetup->sizeMode == 1)
            return rootSetup->viewHeightUnits * 2.0f / nativeHeightOfRoot;
    }
    return 1.0f;
}

px2dCamera* px2dCamera::FirstCameraSeeingLayer(int32_t layer)
{
    // The mask keeps the shift inside 32 bits, so layer 33 tests the same bit as layer 1.
    int32_t bit = 1 << (layer & 31);
    // Cameras are tried in the order they were registered, and one without an engine camera is
    // passed over after GetEngineCamera has logged it.
    for (px2dCamera* camera : *AllCameras())
    {
        Camera* engine = TavroEngine::Object::op_Implicit(camera) ? camera->GetEngineCamera() : nullptr;
        if (engine != nullptr && (engine->get_cullingMask() & bit) != 0)
            return camera;
    }
    return nullptr;
}

// Render pixels per native pixel on each axis, or 1 to 1 without an override. Rules 1, 2, 3, 5 and
// 7 keep both axes equal, while rule 4 stretches each to fill. At 1920 x 1080 with a native 960 x
// 640, rule 1 gives 2, rule 2 gives 1.6875 and rule 4 gives (2, 1.6875).
Vector2 px2dCamera::OverrideScale(px2dCamera* root, px2dResolutionOverride* active, float width, float height)
{
    if (active == nullptr)
        return Vector2(1, 1);
    float nw = static_cast<float>(root->nativeWidth);
    float nh = static_cast<float>(root->nativeHeight);
    // The tighter axis decides, so the whole native area stays visible. 1920 x 1080 is wider than
    // 960 x 640, so the height governs: 1080 / 640 = 1.6875.
    float fitInside = width / height < nw / nh ? width / nw : height / nh;
    switch (active->scaleRule)
    {
    case 0:
        return Vector2(active->fixedScale, active->fixedScale);
    case 1:
        return Vector2(width / nw, width / nw);
    case 2:
        return Vector2(height / nh, height / nh);
    case 3:
        return Vector2(fitInside, fitInside);
    case 4:
        return Vector2(width / nw, height / nh);
    case 5:
    {
        // Keeps pixels even: whole multiples above 1, powers of two at or below it. 1.6875 becomes
        // 1, and 0.6 has a log2 of about -0.74, floored to -1, which gives 0.5.
        float stepped =
            fitInside > 1.0f ? std::floor(fitInside) : std::pow(2.0f, std::floor(std::log2(fitInside)));
        return Vector2(stepped, stepped);
    }
    case 6:
        return Vector2(1, 1);
    case 7:
    {
        // The looser axis decides, so the native area covers the screen and may run past it on the
        // other axis: the larger of 2 and 1.6875 is 2.
        float fill = Mathf::Max(width / nw, height / nh);
        return Vector2(fill, fill);
    }
    default:
        return Vector2(active->fixedScale, active->fixedScale);
    }
}

// Where the window's lower-left corner lies relative to the native origin, in render pixels. A
// negative value moves the content right and up, which is why the fixed offset is negated.
Vector2 px2dCamera::OverrideOffset(px2dCamera* root, px2dResolutionOverride* active, float scaleX,
                                   float scaleY, float width, float height)
{
    if (active == nullptr)
        return Vector2(0, 0);
    if (active->placement == 0)
        return Vector2(-active->offsetPixels.x, -active->offsetPixels.y);
    // With a native 960 x 640 at scale 1.6875 on 1920 x 1080, x is (1620 - 1920) / 2 = -150,
    // leaving 150 pixels free on each side. Rounding keeps the content on whole pixels. Origin
    // mode 1 needs no offset, as BuildOverrideProjection centres it itself.
    if (active->placement == 1 && root->setup->originMode == 0)
    {
        float nw = static_cast<float>(root->nativeWidth);
        float nh = static_cast<float>(root->nativeHeight);
        return Vector2(Mathf::Round((scaleX * nw - width) * 0.5f),
                       Mathf::Round((scaleY * nh - height) * 0.5f));
    }
    return Vector2(0, 0);
}

float px2dCamera::HalfTexelOffset(int32_t platform, int32_t shaderLevel)
{
    return (platform == 2 || platform == 5 || platform == 7) && shaderLevel < 40 ? 0.5f : 0.0f;
}

float px2dCamera::OrientationTurn(int32_t platform, int32_t orientation)
{
    if (platform != 21)
        return 0.0f;
    return orientation == 3 ? -90.0f : (orientation == 4 ? 90.0f : 0.0f);
}

// Works in render pixels until k turns them into world units. Besides returning the matrix it sets
// the camera's rectangle and writes both extents, so it is not a pure calculation. The caller
// passes the root and the size it measured.
Matrix4x4 px2dCamera::BuildOverrideProjection(px2dCamera* root, px2dResolutionOverride* active, float width,
                                              float height, bool halfTexelAllowed)
{
    Camera* camera = pravik::NotNull(GetEngineCamera());
    Vector2 scale = OverrideScale(root, active, width, height);
    float sx = scale.x;
    float sy = scale.y;
    Vector2 offset = OverrideOffset(root, active, sx, sy, width, height);
    Vector2 nativeOffset(0, 0);
    float rootWidth = static_cast<float>(root->nativeWidth);
    float rootHeight = static_cast<float>(root->nativeHeight);
    bool centred = root->setup->originMode == 1;
    float left = 0, bottom = 0, right = 0, top = 0;
    bool clipped = clipToViewport && inheritFrom != nullptr;
    if (!clipped)
    {
        if (!SameRect(camera->get_rect(), setup->viewportRect))
            camera->set_rect(setup->viewportRect);
        left = offset.x;
        bottom = offset.y;
        right = offset.x + width;
        top = offset.y + height;
        // The origin moves to the middle of the window, and the native extents move by half the
        // native size to match.
        if (centred)
        {
            left -= width / 2;
            right -= width / 2;
            bottom -= height / 2;
            top -= height / 2;
            nativeOffset =
                Vector2(-static_cast<float>(nativeWidth) / 2, -static_cast<float>(nativeHeight) / 2);
        }
    }
    else
    {
        // The clip rectangle is in native pixels, with x and y its lower-left corner and z and w
        // its size. Fractions are dropped so that its edges fall on whole native pixels.
        Vector4 v(std::trunc(viewportPixels.x), std::trunc(viewportPixels.y), std::trunc(viewportPixels.z),
                  std::trunc(viewportPixels.w));
        float pw = width / sx;
        float ph = height / sy;
        // Native pixels become fractions of the screen. At width 1920 and scale 2 the screen is
        // 960 native pixels wide, so a 100-pixel clip takes 100 / 960, about 0.104. Subtracting
        // the offset makes the rectangle follow the shifted content.
        Rect r(v.x / pw - offset.x / width, v.y / ph - offset.y / height, v.z / pw, v.w / ph);
        if (centred)
        {
            // The offset is zero for centred placement in this origin mode, so half of the unused
            // screen is added here to keep the clip aligned with the centred native area.
            r.x += (width - sx * rootWidth) / width * 0.5f;
            r.y += (height - sy * rootHeight) / height * 0.5f;
        }
        if (!SameRect(camera->get_rect(), r))
            camera->set_rect(r);
        left = sx * v.x;
        bottom = sy * v.y;
        if (centred)
        {
            left -= sx * rootWidth / 2;
            bottom -= sy * rootHeight / 2;
        }
        // Only the part of the rectangle inside the screen may count, or the picture would be
        // squeezed. With x at -0.1, width 0.5 and a 1000-pixel screen, left moves in by 100 pixels
        // and 0.4 of the width, 400 pixels, remains.
        float cw = Mathf::Min(1.0f - r.x, r.width);
        float ch = Mathf::Min(1.0f - r.y, r.height);
        if (r.x < 0)
        {
            left -= r.x * width;
            cw = r.x + r.width;
        }
        if (r.y < 0)
        {
            bottom -= r.y * height;
            ch = r.y + r.height;
        }
        right = left + cw * width;
        top = bottom + ch * height;
    }

    float h = halfTexelAllowed
                  ? HalfTexelOffset(static_cast<int32_t>(TavroEngine::Application::get_platform()),
                                    TavroEngine::SystemInfo::get_graphicsShaderLevel())
                  : 0.0f;
    px2dCameraSetup* rootSetup = root->setup;
    float unit = rootSetup->sizeMode == 0   ? 1.0f / rootSetup->pixelsPerUnit
                 : rootSetup->sizeMode == 1 ? rootSetup->viewHeightUnits * 2.0f / rootHeight
                                            : rootSetup->viewHeightUnits;
    // A camera rectangle covering part of the screen raises the scale by the inverse of that part:
    // a width of 0.5 doubles sx and halves the visible width. The test keeps an empty rectangle
    // from dividing by zero.
    if (!clipped)
    {
        Rect c = camera->get_rect();
        float cw = Mathf::Min(c.width, 1.0f - c.x);
        float ch = Mathf::Min(c.height, 1.0f - c.y);
        if (cw > 0 && ch > 0)
        {
            sx /= cw;
            sy /= ch;
        }
    }
    // World units per native pixel after zoom. With 100 pixels per unit and zoom 2, k is 0.005, so
    // 1920 render pixels at scale 2 show 1920 * 0.005 / 2 = 4.8 units.
    float k = 1.0f / zoomLevel * unit;
    visibleExtents = Rect(left * k / sx, bottom * k / sy, (right - left) * k / sx, (top - bottom) * k / sy);
    nativeExtents = Rect(k * nativeOffset.x, k * nativeOffset.y, k * static_cast<float>(nativeWidth),
                         k * static_cast<float>(nativeHeight));

    // The half-texel shift goes into the matrix alone. The extents above were computed without it,
    // so layout code reading them sees unshifted edges.
    float l = (left + h) * k;
    float rr = (right + h) * k;
    float b = (bottom - h) * k;
    float t = (top - h) * k;
    float n = camera->get_nearClipPlane();
    float f = camera->get_farClipPlane();
    Matrix4x4 m{};
    // The scale sits in the numerator because the edges are still in scaled pixels. With k 1, sx 2
    // and edges 0 and 1920, x = 960 gives 960 * 4 / 1920 - 1 = 1, the right edge.
    m.m00 = sx * 2.0f / (rr - l);
    m.m03 = -(rr + l) / (rr - l);
    m.m11 = sy * 2.0f / (t - b);
    m.m13 = -(t + b) / (t - b);
    // Depth maps the near plane to -1 and the far plane to 1, for a view that looks along negative
    // z.
    m.m22 = -2.0f / (f - n);
    m.m23 = -(f + n) / (f - n);
    m.m33 = 1.0f;
    return m;
}

void px2dCamera::ApplyProjection()
{
    // Must come first: everything below reads setup, whose values may still be in the older form.
    UpgradeCamera();
    if (!clipToViewport)
        s_PrimaryCamera = this;
    Camera* camera = GetEngineCamera();
    if (camera == nullptr)
        return;
    // Put in place before GetRenderPixelSize asks the camera for its size. For a clipped
    // orthographic camera BuildOverrideProjection then replaces it with the clip rectangle.
    if (!SameRect(camera->get_rect(), setup->viewportRect))
        camera->set_rect(setup->viewportRect);
    targetResolution = GetRenderPixelSize();
    px2dCamera* root = GetRootCamera();
    if (root->setup->projectionKind == px2dCameraSetup::kPerspective)
    {
        camera->set_orthographic(false);
        // Zooming in narrows the angle: 60 degrees at zoom 2 becomes 30. The cap keeps a small
        // zoom from reaching 180 degrees, where the projection breaks down.
        float fov = Mathf::Min(179.9f, root->setup->viewAngle / Mathf::Max(0.001f, zoomLevel));
        if (camera->get_fieldOfView() != fov)
            camera->set_fieldOfView(fov);
        float aspect = camera->get_aspect();
        // A perspective view has no single world size, so the extents are given as a view 2 high
        // and 2 * aspect wide around the centre.
        visibleExtents = Rect(-aspect, -1, 2 * aspect, 2);
        nativeExtents = visibleExtents;
        // Removes a matrix left by an earlier orthographic pass, which would otherwise override
        // the field of view.
        camera->ResetProjectionMatrix();
        return;
    }
    camera->set_orthographic(true);
    Matrix4x4 m =
        BuildOverrideProjection(root, FindActiveOverride(), targetResolution.x, targetResolution.y, true);
    float turn = OrientationTurn(static_cast<int32_t>(TavroEngine::Application::get_platform()),
                                 static_cast<int32_t>(TavroEngine::Screen::get_orientation()));
    if (turn != 0.0f)
        m = TurnAboutZ(turn) * m;
    if (!SameMatrix(camera->get_projectionMatrix(), m))
        camera->set_projectionMatrix(m);
}

void px2dCamera::UpgradeCamera()
{
    if (cameraVersion == kCurrentCameraVersion)
        return;
    if (cameraVersion == 0)
    {
        setup->projectionKind = px2dCameraSetup::kOrthographic;
        setup->pixelsPerUnit = 1.0f;
        setup->originMode = 0;
        setup->sizeMode = 0;
        if (overrides != nullptr)
            for (px2dResolutionOverride* candidate : *overrides)
                if (candidate != nullptr)
                {
                    // The older data had no match rule, and a size of 0 x 0 or -1 x -1 stood for
                    // every resolution. Such entries get rule 2, the others rule 0.
                    bool any = (candidate->matchWidth == 0 && candidate->matchHeight == 0) ||
                               (candidate->matchWidth == -1 && candidate->matchHeight == -1);
                    candidate->matchRule = any ? 2 : 0;
                }
        // Fetched directly rather than through GetEngineCamera, so a missing camera is passed over
        // here without an error.
        Camera* camera = GetComponent<Camera>();
        if (TavroEngine::Object::op_Implicit(camera))
        {
            setup->viewportRect = camera->get_rect();
            if (!camera->get_orthographic())
            {
                setup->projectionKind = px2dCameraSetup::kPerspective;
                // Multiplied by the zoom because ApplyProjection divides by it: a camera at 60
                // degrees and zoom 2 stores 120 and still shows 60.
                setup->viewAngle = camera->get_fieldOfView() * zoomLevel;
            }
            camera->set_hideFlags(static_cast<TavroEngine::HideFlags>(3));
        }
    }
    if (cameraVersion < kCurrentCameraVersion)
    {
        TavroEngine::Debug::Log(String::Concat(String::Concat(String::New("The toolkit camera "), get_name()),
                                               String::New(" was upgraded from version "),
                                               pravik::Box(cameraVersion)->ToString()));
    }
    // Set even when no engine camera was found, so the conversion runs at most once per camera and
    // never overwrites later edits to the setup.
    cameraVersion = kCurrentCameraVersion;
}

void px2dCamera::Awake()
{
    UpgradeCamera();
    Register();
    px2dCamera* root = GetRootCamera();
    // The root decides the projection kind and the sort mode, but the mode is set on this camera's
    // own engine camera. Orthographic cameras keep the mode they have.
    if (root->setup->projectionKind == px2dCameraSetup::kPerspective)
    {
        Camera* camera = GetEngineCamera();
        if (camera != nullptr)
            camera->set_transparencySortMode(
                static_cast<TavroEngine::TransparencySortMode>(root->setup->sortModeValue));
    }
}

void px2dCamera::OnEnable()
{
    if (GetEngineCamera() != nullptr)
        ApplyProjection();
    // Repeats what ApplyProjection does, for the case where no engine camera was found and that
    // call was skipped.
    if (!clipToViewport)
        s_PrimaryCamera = this;
    // OnDisable took the camera off the list, so enabling it again has to put it back.
    Register();
}

void px2dCamera::OnDisable()
{
    AllCameras()->Remove(this);
}

void px2dCamera::OnDestroy()
{
    // Awake already registers, so a camera can be listed without having been disabled first. If
    // OnDisable has removed it, this second Remove finds nothing and does no harm.
    AllCameras()->Remove(this);
}

void px2dCamera::OnPreCull()
{
    // Queued commits go ahead of the projection, so both are done by the time this camera culls.
    px2dCommitQueue::CommitAll();
    ApplyProjection();
}

} // namespace game
