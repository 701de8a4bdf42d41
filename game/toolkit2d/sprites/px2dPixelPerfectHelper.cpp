/*
 * Turns a camera's view size and the design and screen heights into scaleSlope and scaleOffset.
 * Setup does the calculation, from Awake or when GetInstance first finds an object in the scene.
 * The results are a snapshot: after a change to the camera's size, field of view or z, or to the
 * height fields, Setup must run again.
 */
#include "game/toolkit2d/sprites/px2dPixelPerfectHelper.h"

#include <cmath>

#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Transform.h"

namespace game
{

namespace
{
using TavroEngine::Camera;
using TavroEngine::Object;

// Pi / 180. The callers also multiply by 0.5, because the tangent needs half the view angle.
constexpr float kPixelPerfectHelperDegreesToRadians = 0.017453292f;

pravik::FieldInfo kPixelPerfectHelperFields[] = {
    PRAVIK_FIELD(px2dPixelPerfectHelper, scaleCamera, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dPixelPerfectHelper, designHeight, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dPixelPerfectHelper, designOrthoSize, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dPixelPerfectHelper, screenHeight, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dPixelPerfectHelper, scaleSlope, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dPixelPerfectHelper, scaleOffset, pravik::kFieldPublic),
    PRAVIK_STATIC_FIELD(px2dPixelPerfectHelper, s_SharedInstance, pravik::kFieldPrivate),
};
pravik::MethodInfo kPixelPerfectHelperMethods[] = {
    PRAVIK_CTOR(px2dPixelPerfectHelper, kPublicMethod),
    PRAVIK_METHOD(px2dPixelPerfectHelper, GetInstance, kStaticMethod),
    PRAVIK_METHOD(px2dPixelPerfectHelper, Setup, kVirtualMethod),
    PRAVIK_METHOD(px2dPixelPerfectHelper, IsOrthographic, kPublicMethod),
    PRAVIK_METHOD(px2dPixelPerfectHelper, ScaleForPerspective, kStaticMethod),
    PRAVIK_METHOD(px2dPixelPerfectHelper, Awake, kPrivateMethod),
    PRAVIK_METHOD(px2dPixelPerfectHelper, Start, kPrivateMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(px2dPixelPerfectHelper, {.image = kGameImage,
                                             .name = "px2dPixelPerfectHelper",
                                             .fields = kPixelPerfectHelperFields,
                                             .methods = kPixelPerfectHelperMethods});

px2dPixelPerfectHelper* px2dPixelPerfectHelper::s_SharedInstance = nullptr;

// Equal design and screen heights make their ratio 1, so by default the scale depends on the
// camera alone.
void px2dPixelPerfectHelper::Ctor()
{
    TavroEngine::PravikBehaviour::Ctor();
    designHeight = 640;
    designOrthoSize = 1.0f;
    screenHeight = 640.0f;
}

px2dPixelPerfectHelper* px2dPixelPerfectHelper::GetInstance()
{
    if (s_SharedInstance == nullptr)
    {
        px2dPixelPerfectHelper* found = Object::FindObjectOfType<px2dPixelPerfectHelper>();
        if (found == nullptr)
            return nullptr;
        // Stored before Setup runs, and later calls return it without searching the scene again.
        s_SharedInstance = found;
        found->Setup();
    }
    return s_SharedInstance;
}

void px2dPixelPerfectHelper::Setup()
{
    // A camera on the same object wins even over an assigned scaleCamera; the main camera is the
    // last resort.
    Camera* own = GetComponent<Camera>();
    if (Object::op_Implicit(own))
        scaleCamera = own;
    else if (!Object::op_Implicit(scaleCamera))
        scaleCamera = Camera::get_main();
    Camera* camera = pravik::NotNull(scaleCamera);
    // Both screenHeight here and designOrthoSize below are divisors, so neither may be zero. A
    // design height of 640 on a 1280 screen gives 0.5.
    float k = static_cast<float>(designHeight) / screenHeight;
    if (camera->get_orthographic())
    {
        // With a ratio of 0.5, a camera size of 2 and a design size of 1, the scale is 1 at any
        // depth.
        scaleOffset = k * camera->get_orthographicSize() / designOrthoSize;
        scaleSlope = 0.0f;
        return;
    }
    float t = std::tan(camera->get_fieldOfView() * kPixelPerfectHelperDegreesToRadians * 0.5f);
    scaleSlope = k * t / designOrthoSize;
    // Puts the zero of the rule at the camera's own z. For a 60 degree view, ratio 1 and design
    // size 1, the slope is about 0.577; a camera at z -10 gives an offset of 5.77, the scale of a
    // sprite at z 0.
    scaleOffset = -scaleSlope * camera->get_transform()->get_position().z;
}

bool px2dPixelPerfectHelper::IsOrthographic()
{
    return pravik::NotNull(scaleCamera)->get_orthographic();
}

// Half the visible height at a distance: 90 degrees at 10 units gives 10. The sign of the distance
// does not matter.
float px2dPixelPerfectHelper::ScaleForPerspective(float fieldOfView, float distance)
{
    return std::fabs(std::tan(fieldOfView * kPixelPerfectHelperDegreesToRadians * 0.5f) * distance);
}

void px2dPixelPerfectHelper::Awake()
{
    Setup();
    // Registered after Setup, so the scale values are ready first. The latest object to wake
    // replaces an earlier one.
    s_SharedInstance = this;
}

} // namespace game
