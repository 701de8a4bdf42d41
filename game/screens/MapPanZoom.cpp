/*
 * Turns touches into a zoom and a pan of mapRoot. Start raises minZoom to fit the screen and
 * restores the saved view; then Update reads the touches, limits the zoom, scales the map, turns a
 * drag into velocity, moves the map within its range and saves the view. MoveTo and ZoomTo start
 * routines that set animating, which keeps Update from reading touches and from panning, while it
 * still applies the zoom. The pan range depends on the zoom, so the zoom is settled before the map
 * is moved.
 */
#include "game/screens/MapPanZoom.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "game/screens/DesignScreen.h"
#include "game/screens/StageSelectScreen.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/imgui/Input.h"
#include "managed/engine/math/Ray.h"
#include "managed/engine/physics/Physics.h"
#include "managed/engine/physics/RaycastHit.h"
#include "managed/engine/rendering/Camera.h"
#include "managed/engine/rendering/Screen.h"
#include "platform/pravik/Cast.h"

namespace game
{

using System::String;
using TavroEngine::Object;
using TavroEngine::Vector2;
using TavroEngine::Vector3;

// 0 means that no view has been saved yet; Start reads savedPosition only when this is above 0.
float MapPanZoom::savedZoom = 0.0f;
Vector3 MapPanZoom::savedPosition;

namespace
{
float Unscaled()
{
    return TavroEngine::Time::get_unscaledDeltaTime();
}

// Without a main camera the screen point comes back unchanged, in pixels rather than world units.
Vector3 WorldPoint(Vector3 screen)
{
    TavroEngine::Camera* camera = TavroEngine::Camera::get_main();
    return Object::op_Implicit(camera) ? camera->ScreenToWorldPoint(screen) : screen;
}
} // namespace

void MapPanZoom::StaticCtor()
{
    savedZoom = 0.0f;
    savedPosition = Vector3(FLT_MAX, FLT_MAX, FLT_MAX);
}

void MapPanZoom::Ctor()
{
    TavroEngine::PravikBehaviour::Ctor();
    maxZoom = 1.5f;
    minZoom = 1.0f;
    labelZoom = 1.3f;
    zoom = 1.0f;
    zoomSpringDamping = 0.9f;
    viewWidth = kDesignViewWidth;
    viewHeight = kDesignViewHeight;
    mapWidth = 5.6f;
    mapHeight = 3.5f;
    dragStep = 0.005f;
    inertiaDamping = 0.9f;
    widthZoomBase = 1.0f;
    heightZoomBase = 1.0f;
}

// Adds to the current minZoom, so each call on a screen that is not 16:9 raises it further. At
// 2340 x 1080 the 16:9 part is 1920 wide and the gap 420, so minZoom goes from 1 to 1 + 420 / 1920
// = 1.21875, which also becomes widthZoomBase. At 2048 x 1536 the gap is 384 in height, and
// minZoom and heightZoomBase become 1 + 384 / 1152 = 1.33.
void MapPanZoom::FitToScreen(int32_t width, int32_t height)
{
    // The gaps to the design screen's 16:9 in screen pixels, (c - e) x W and
    // (e - c) x H with c = w / W and e = h / H, taken without the rounding of
    // the two quotients: a 16:9 screen has no gap at all.
    const double w = double(width), h = double(height);
    const double designWidth = double(kDesignScreenWidth), designHeight = double(kDesignScreenHeight);
    int32_t f = 0, g = 0;
    const double wide = w - h * designWidth / designHeight;
    const double tall = h - w * designHeight / designWidth;
    if (wide > 0.0)
    {
        f = int32_t(std::ceil(wide));
        // The gap is a whole, even number of pixels: at 1334 x 750 it is 0.67, which becomes 1 and
        // then 2.
        if (f % 2 != 0)
            ++f;
    }
    else if (tall > 0.0)
    {
        g = int32_t(std::ceil(tall));
        if (g % 2 != 0)
            ++g;
    }
    // At most one of f and g is above zero. On a 16:9 screen both are 0, and the second branch
    // adds nothing.
    if (g < f)
    {
        minZoom += float(f) / float(width - f);
        widthZoomBase = minZoom;
    }
    else
    {
        minZoom += float(g) / float(height - g);
        heightZoomBase = minZoom;
    }
}

// Works out to z * mapWidth - viewWidth * widthZoomBase: the scaled map less the width in view.
// With a map width of 5.6 and a base of 1, a zoom of 1.5 leaves 8.4 - viewWidth to pan over.
float MapPanZoom::RangeWidth(float z)
{
    return viewWidth * (z - widthZoomBase) + z * (mapWidth - viewWidth);
}

float MapPanZoom::RangeHeight(float z)
{
    return viewHeight * (z - heightZoomBase) + z * (mapHeight - viewHeight);
}

void MapPanZoom::Start()
{
    // StaticCtor has to run before the statics are read below.
    pravik::EnsureClassConstructed(pravik::ClassOf<MapPanZoom>());
    // Comes before the choice of zoom, because a first visit starts at the fitted minZoom.
    FitToScreen(TavroEngine::Screen::get_width(), TavroEngine::Screen::get_height());
    if (savedZoom > 0.0f)
    {
        zoom = savedZoom;
        if (Object::op_Implicit(mapRoot))
            mapRoot->set_localPosition(savedPosition);
    }
    else
        zoom = minZoom;
    if (Object::op_Implicit(mapRoot))
        mapRoot->set_localScale(Vector3(zoom, zoom, zoom));
}

// Casts a ray through the touch and looks at what it hits on the blocking layers. A collider whose
// object has kMapMarker in its name lets the touch through to the map, any other blocks it;
// without a main camera nothing blocks.
bool MapPanZoom::IsTouchBlocked(Vector3 screenPoint)
{
    TavroEngine::Camera* camera = TavroEngine::Camera::get_main();
    if (!Object::op_Implicit(camera))
        return false;
    TavroEngine::RaycastHit hit{};
    if (!TavroEngine::Physics::Raycast(camera->ScreenPointToRay(screenPoint), hit, kBlockRayLength,
                                       kBlockingLayers))
        return false;
    TavroEngine::Collider* collider = hit.get_collider();
    if (!Object::op_Implicit(collider))
        return true;
    String* name = collider->get_gameObject()->get_name();
    return !(name != nullptr && name->Contains(String::New(kMapMarker)));
}

void MapPanZoom::HandleTouches()
{
    // Worked out afresh on each call, so a pinch ends as soon as there are no longer exactly two
    // touches.
    pinching = false;
    const int32_t count = TavroEngine::Input::get_touchCount();
    if (count == 0)
    {
        // Also ends a touch that went away without an Ended phase being seen here.
        touchDown = false;
    }
    else if (count == 1)
    {
        const TavroEngine::Touch touch = TavroEngine::Input::GetTouch(0);
        const Vector3 at(touch.get_position().x, touch.get_position().y, 0.0f);
        switch (touch.get_phase())
        {
        // Only a new touch can start a drag. The finger left over from a pinch is past Began, so
        // it does not pan the map until it is lifted and put down again.
        case TavroEngine::TouchPhase::Began:
            if (!IsTouchBlocked(at))
            {
                touchDown = true;
                // moved outlives the end of a drag, and IsBusy with it, until the next touch that
                // is not blocked or until ClearMotion.
                moved = false;
                touchStart = at;
                touchLast = at;
            }
            break;
        case TavroEngine::TouchPhase::Ended:
            touchDown = false;
            break;
        default:
            break;
        }
    }
    else if (count == 2)
    {
        // Two fingers end the drag, so a pinch does not pan the map as well.
        touchDown = false;
        pinching = true;
        const TavroEngine::Touch a = TavroEngine::Input::GetTouch(0);
        const TavroEngine::Touch b = TavroEngine::Input::GetTouch(1);
        const Vector2 p0 = a.get_position(), p1 = b.get_position();
        if (!IsTouchBlocked(Vector3(p0.x, p0.y, 0.0f)) && !IsTouchBlocked(Vector3(p1.x, p1.y, 0.0f)))
        {
            // Taking each finger's delta from its position gives the distance of the frame before.
            // On a screen whose smaller side is 1080 pixels, fingers that moved 54 pixels apart
            // add 54 * 2 / 1080 = 0.1 to the zoom.
            const Vector2 d0 = a.get_deltaPosition(), d1 = b.get_deltaPosition();
            const float now = Vector2::Distance(p0, p1);
            const float before =
                Vector2::Distance(Vector2(p0.x - d0.x, p0.y - d0.y), Vector2(p1.x - d1.x, p1.y - d1.y));
            const float smaller =
                float(std::min(TavroEngine::Screen::get_width(), TavroEngine::Screen::get_height()));
            zoom += (now - before) * 2.0f / smaller;
        }
    }
}

// Uses the current zoom, so zooming out narrows the range and draws a map near its edge back in. z
// passes through unchanged.
Vector3 MapPanZoom::ClampToRange(Vector3 p)
{
    const float halfWidth = RangeWidth(zoom) / 2.0f;
    const float halfHeight = RangeHeight(zoom) / 2.0f;
    p.x = std::max(std::min(p.x, halfWidth), -halfWidth);
    p.y = std::max(std::min(p.y, halfHeight), -halfHeight);
    return p;
}

void MapPanZoom::Update()
{
    if (!animating)
        HandleTouches();
    // The smaller bound first: a screen so tall that the smallest zoom
    // passes the largest keeps the smallest.
    zoom = std::max(std::min(zoom, maxZoom + kZoomMargin), minZoom);
    const float dt = Unscaled();
    // Springs back once the pinch is over. With a damping of 0.9 a frame of 1/60 s takes off a
    // tenth of the excess: 1.8 goes to 1.77 when maxZoom is 1.5. The outer max stops a long frame
    // from carrying the zoom below maxZoom.
    if (zoom > maxZoom && !pinching)
        zoom = std::max(maxZoom, zoom + dt * (zoom - maxZoom) * (1.0f - zoomSpringDamping) * -60.0f);
    if (Object::op_Implicit(mapRoot))
        mapRoot->set_localScale(Vector3(zoom, zoom, zoom));

    if (!touchDown || animating)
        dragActive = false;
    else if (TavroEngine::Input::get_touchCount() > 0)
    {
        const Vector2 position = TavroEngine::Input::GetTouch(0).get_position();
        const Vector3 q(position.x, position.y, 0.0f);
        bool dragging = dragActive;
        // The finger must first move kDragThreshold in world units from touchStart, so a tap that
        // shakes a little is not a drag. Until then velocity is left alone, and an earlier glide
        // goes on.
        if (!dragActive)
        {
            const Vector3 a = WorldPoint(q), b = WorldPoint(touchStart);
            if (Vector2::Distance(Vector2(a.x, a.y), Vector2(b.x, b.y)) > kDragThreshold)
            {
                // Measuring from here makes the first velocity zero, so the map does not jump by
                // the threshold distance.
                touchLast = q;
                dragActive = true;
                moved = true;
                dragging = true;
            }
        }
        if (dragging)
        {
            const Vector3 now = WorldPoint(q), last = WorldPoint(touchLast);
            // This is the distance moved in one frame, not per second. A finger held still sets it
            // to zero; on release the last value stays and becomes the glide.
            velocity = Vector3(now.x - last.x, now.y - last.y, now.z - last.z);
            touchLast = q;
        }
    }
    // During an animation MoveRoutine places the map, and the view is not saved until the
    // animation is over.
    if (animating || !Object::op_Implicit(mapRoot))
        return;

    const Vector3 at = mapRoot->get_localPosition();
    mapRoot->set_localPosition(
        ClampToRange(Vector3(at.x + velocity.x, at.y + velocity.y, at.z + velocity.z)));
    // Despite its name this is the share of velocity taken away: with a damping of 0.9 it is 0.1
    // for a frame of 1/60 s, so 0.5 becomes 0.45.
    const float keep = (1.0f - inertiaDamping) * 60.0f * dt;
    velocity = Vector3(velocity.x - velocity.x * keep, velocity.y - velocity.y * keep,
                       velocity.z - velocity.z * keep);
    savedZoom = zoom;
    // Read back from the transform, so the position saved is the one after clamping.
    savedPosition = mapRoot->get_localPosition();
    if (Object::op_Implicit(stageScreen))
        stageScreen->SetLabelsShown(zoom >= labelZoom);
}

// Zeroing velocity ends the glide; clearing touchDown means that a finger still on the screen must
// touch anew before it can drag.
void MapPanZoom::ClearMotion()
{
    moved = false;
    dragActive = false;
    touchDown = false;
    pinching = false;
    velocity = Vector3(0.0f, 0.0f, 0.0f);
}

// Leaves animating alone, so a MoveRoutine or ZoomRoutine already running goes on.
void MapPanZoom::StopMotion()
{
    ClearMotion();
}

// x and y are a local position of mapRoot. They are boxed as the Vector2 that MoveRoutine takes.
void MapPanZoom::MoveTo(float x, float y)
{
    StartCoroutine(String::New(kMoveRoutine), pravik::Box(Vector2(x, y)));
}

void MapPanZoom::ZoomTo(float target)
{
    StartCoroutine(String::New(kZoomRoutine), pravik::Box(target));
}

// Eases out along a sine: halfway through kAnimationTime, k is about 0.71. A target outside the
// pan range ends at its edge, and z keeps its starting value.
pravik::Routine MapPanZoom::MoveRoutine(Vector2 target)
{
    ClearMotion();
    animating = true;
    const Vector3 s = Object::op_Implicit(mapRoot) ? mapRoot->get_localPosition() : Vector3(0.0f, 0.0f, 0.0f);
    float elapsed = 0.0f;
    for (;;)
    {
        elapsed += Unscaled();
        if (elapsed > kAnimationTime)
            break;
        const float k = std::sin(elapsed / kAnimationTime * 1.57f);
        if (Object::op_Implicit(mapRoot))
            mapRoot->set_localPosition(
                ClampToRange(Vector3(s.x + k * (target.x - s.x), s.y + k * (target.y - s.y), s.z)));
        co_yield nullptr;
    }
    animating = false;
}

// Writes only zoom; Update limits it and scales the map. From 1.0 to 1.5 the zoom is about 1.35 at
// half time.
pravik::Routine MapPanZoom::ZoomRoutine(float target)
{
    ClearMotion();
    animating = true;
    const float s = zoom;
    float elapsed = 0.0f;
    for (;;)
    {
        elapsed += Unscaled();
        if (elapsed > kAnimationTime)
            break;
        const float k = std::sin(elapsed / kAnimationTime * 1.57f);
        zoom = s + k * (target - s);
        co_yield nullptr;
    }
    animating = false;
}

namespace
{
pravik::FieldInfo kMapPanZoomFields[] = {
    PRAVIK_FIELD(MapPanZoom, stageScreen, pravik::kFieldPublic),
    PRAVIK_FIELD(MapPanZoom, maxZoom, pravik::kFieldPublic),
    PRAVIK_FIELD(MapPanZoom, minZoom, pravik::kFieldPublic),
    PRAVIK_FIELD(MapPanZoom, labelZoom, pravik::kFieldPublic),
    PRAVIK_FIELD(MapPanZoom, mapRoot, pravik::kFieldPublic),
    PRAVIK_FIELD(MapPanZoom, zoom, pravik::kFieldPrivate),
    PRAVIK_FIELD(MapPanZoom, zoomSpringDamping, pravik::kFieldPublic),
    PRAVIK_FIELD(MapPanZoom, touchStart, pravik::kFieldPrivate),
    PRAVIK_FIELD(MapPanZoom, touchLast, pravik::kFieldPrivate),
    PRAVIK_FIELD(MapPanZoom, viewWidth, pravik::kFieldPublic),
    PRAVIK_FIELD(MapPanZoom, viewHeight, pravik::kFieldPublic),
    PRAVIK_FIELD(MapPanZoom, mapWidth, pravik::kFieldPublic),
    PRAVIK_FIELD(MapPanZoom, mapHeight, pravik::kFieldPublic),
    PRAVIK_FIELD(MapPanZoom, dragStep, pravik::kFieldPublic),
    PRAVIK_FIELD(MapPanZoom, inertiaDamping, pravik::kFieldPublic),
    PRAVIK_FIELD(MapPanZoom, touchDown, pravik::kFieldPrivate),
    PRAVIK_FIELD(MapPanZoom, velocity, pravik::kFieldPrivate),
    PRAVIK_FIELD(MapPanZoom, widthZoomBase, pravik::kFieldPrivate),
    PRAVIK_FIELD(MapPanZoom, heightZoomBase, pravik::kFieldPrivate),
    PRAVIK_FIELD(MapPanZoom, moved, pravik::kFieldPrivate),
    PRAVIK_FIELD(MapPanZoom, dragActive, pravik::kFieldPrivate),
    PRAVIK_FIELD(MapPanZoom, pinching, pravik::kFieldPrivate),
    PRAVIK_FIELD(MapPanZoom, animating, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(MapPanZoom, savedZoom, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(MapPanZoom, savedPosition, pravik::kFieldPrivate),
};
// MoveRoutine and ZoomRoutine are listed under the names that MoveTo and ZoomTo pass to
// StartCoroutine.
pravik::MethodInfo kMapPanZoomMethods[] = {
    PRAVIK_CTOR(MapPanZoom, kPublicMethod),
    PRAVIK_METHOD(MapPanZoom, Start, kPrivateMethod),
    PRAVIK_METHOD(MapPanZoom, Update, kPrivateMethod),
    PRAVIK_METHOD(MapPanZoom, FitToScreen, kPublicMethod),
    PRAVIK_METHOD(MapPanZoom, IsBusy, kPublicMethod),
    PRAVIK_METHOD(MapPanZoom, get_Zoom, kAccessorMethod),
    PRAVIK_METHOD(MapPanZoom, MoveTo, kPublicMethod),
    PRAVIK_METHOD(MapPanZoom, ZoomTo, kPublicMethod),
    PRAVIK_METHOD(MapPanZoom, StopMotion, kPublicMethod),
    PRAVIK_METHOD(MapPanZoom, IsTouchBlocked, kStaticMethod),
    PRAVIK_METHOD(MapPanZoom, MoveRoutine, kPrivateMethod),
    PRAVIK_METHOD(MapPanZoom, ZoomRoutine, kPrivateMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(MapPanZoom, {.image = kGameImage,
                                 .name = "MapPanZoom",
                                 .fields = kMapPanZoomFields,
                                 .methods = kMapPanZoomMethods,
                                 .staticConstructor = &MapPanZoom::StaticCtor});

} // namespace game
