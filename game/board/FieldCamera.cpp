/*
 * Moves, zooms, shakes and flashes the view over the board. Movement ends in PanOnFrame, which
 * clamps the kept position to limits derived from level size and zoom, adds the change in shake
 * and writes the result to the view. Focus moves, zooms and shakes therefore change the shared
 * position, zoom or shakeOffset and then pan by zero to have it applied. Focus moves are stepped
 * from Update, while glide, zoom, shake and flash run as routines. Setup comes first, since it
 * supplies the level size, the bounds and the starting position.
 */
#include "game/board/FieldCamera.h"
#include "game/plugins/Live.h"

#include <bit>
#include <cmath>
#include <limits>

#include "game/hud/BuildMenu.h"
#include "game/hud/HudController.h"
#include "game/hud/TrapPanel.h"
#include "game/plugins/GameMath.h"
#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/sprites/px2dBaseSprite.h"
#include "managed/engine/core/Debug.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Random.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/math/Mathf.h"
#include "platform/pravik/Boxing.h"
#include "platform/pravik/String.h"

namespace game
{

using System::String;
using TavroEngine::Color;
using TavroEngine::Mathf;
using TavroEngine::Time;
using TavroEngine::Vector2;
using TavroEngine::Vector3;

namespace
{

// Toward zero, to hundredths.
float Truncate2(float value)
{
    // 1.239 becomes 1.23 and -1.239 becomes -1.23, where flooring would give -1.24.
    return std::trunc(value * 100.0f) / 100.0f;
}

// Built into the pan (always_inline), which asks on every movement.
[[gnu::always_inline]] inline bool UiOpen()
{
    // Without a live HUD nothing counts as open; a missing panel or menu counts as closed.
    HudController* hud = HudController::Instance;
    if (!Live(hud))
        return false;
    if (Live(hud->trapPanel) && hud->trapPanel->IsOpen())
        return true;
    return Live(hud->buildMenu) && hud->buildMenu->IsOpen();
}
} // namespace

void FieldCamera::Ctor()
{
    TavroEngine::PravikBehaviour::Ctor();
    glideDamping = 0.9f;
}

void FieldCamera::Setup(float width, float height, float top, float bottom, float left, float right)
{
    levelSize = Vector2(width, height);
    // Where the level is larger than the view, the centre may run from half a view to the level
    // size less half a view: a width of 20 with a view of 8 gives 4 to 16. A smaller level gives a
    // single point, a width of 6 giving 3 to 3. The margins are added to this afterwards.
    const float vw = std::min(width, kViewWidth);
    const float vh = std::min(height, kViewHeight);
    boundsMin = Vector2(vw / 2.0f, vh / 2.0f);
    boundsMax = Vector2(width > kViewWidth ? width - vw / 2.0f : vw / 2.0f,
                        height > kViewHeight ? height - vh / 2.0f : vh / 2.0f);
    boundsMin.x -= kBoundsCells * kCellWidth + left;
    boundsMin.y -= kBoundsCells * kCellHeight + bottom;
    boundsMax.x += kBoundsCells * kCellWidth + right;
    boundsMax.y += kBoundsCells * kCellHeight + top;
    // Read before the pan, which moves on from this position and writes its z back to the view.
    if (Live(view))
        position = view->get_localPosition();
    zoom = 1.0f;
    Pan((boundsMin.x + boundsMax.x) / 2.0f, (boundsMin.y + boundsMax.y) / 2.0f);
}

// The amounts are subtracted, so a positive dx lowers the view's x. NaN stands for a frame time
// not read yet: PanOnFrame then asks the clock itself, and just when the allowance has to shrink.
void FieldCamera::Pan(float dx, float dy)
{
    PanOnFrame(dx, dy, std::numeric_limits<float>::quiet_NaN());
}

// Zoom divides the visible size: at zoom 2 half as much is seen, so the centre may go nearer to
// the edges. The results are stored with the bits of the inputs they came from, which PanOnFrame
// compares.
void FieldCamera::WorkOutPanLimits()
{
    const float paddedWidth = levelSize.x + 2.0f * kPadX;
    const float paddedHeight = levelSize.y + 2.0f * kPadY;
    const float vw = kViewWidth / zoom;
    const float vh = kViewHeight / zoom;
    float minX = paddedWidth / 2.0f, maxX = paddedWidth / 2.0f;
    if (vw < paddedWidth)
    {
        // The limits lie half a view in from the padded edges: a level of 10, padding of 1 and
        // visible width of 6 give m = 2 and a range of 2 to 8. When the view covers the whole
        // padded level, the equal limits above pin the axis instead.
        const float m = vw / 2.0f - kPadX;
        minX = m;
        maxX = paddedWidth - 2.0f * kPadX - m;
    }
    float minY = paddedHeight / 2.0f, maxY = paddedHeight / 2.0f;
    if (vh < paddedHeight)
    {
        const float n = vh / 2.0f - kPadY;
        minY = n;
        maxY = paddedHeight - 2.0f * kPadY - n;
    }
    panLimits = PanLimits{true,
                          std::bit_cast<uint32_t>(levelSize.x),
                          std::bit_cast<uint32_t>(levelSize.y),
                          std::bit_cast<uint32_t>(zoom),
                          minX,
                          maxX,
                          minY,
                          maxY};
}

// Built into each movement that ends in it (always_inline): a move asked
// for on every opening of a menu pays for little else.
[[gnu::always_inline]] inline void FieldCamera::PanOnFrame(float dx, float dy, float frameStep)
{
    // The limits depend on the level size and zoom alone, and bit for bit:
    // the same bits give the same limits (a zoom of -0 is not one of 0).
    if (!panLimits.known || panLimits.widthBits != std::bit_cast<uint32_t>(levelSize.x) ||
        panLimits.heightBits != std::bit_cast<uint32_t>(levelSize.y) ||
        panLimits.zoomBits != std::bit_cast<uint32_t>(zoom))
        WorkOutPanLimits();
    // Copies, because the allowance widens them for this call and must not build up in the cached
    // limits.
    float minX = panLimits.minX, maxX = panLimits.maxX;
    const float minY = panLimits.minY, maxY = panLimits.maxY;

    // An open menu grants the full extra room at once. After it closes the room shrinks step by
    // step, so the clamp draws the view back gradually instead of in one jump.
    if (UiOpen())
        edgeAllowance.x = kMenuAllowance;
    else
    {
        // A frame of 1/60 s takes off 40 percent, 1.0 becoming 0.6. A frame longer than 1/24 s
        // takes off more than the whole; the test below turns that negative result, or a tiny
        // remainder, into 0.
        edgeAllowance.x -= edgeAllowance.x * 0.4f * 60.0f *
                           (std::isnan(frameStep) ? Time::get_unscaledDeltaTime() : frameStep);
        if (edgeAllowance.x < 0.005f)
            edgeAllowance.x = 0.0f;
    }
    minX -= edgeAllowance.x;
    maxX += edgeAllowance.x;

    position.x = Mathf::Clamp(position.x - dx, minX, maxX);
    position.y = Mathf::Clamp(position.y - dy, minY, maxY);
    // Adds the difference from the shake already contained in position: an offset going from 0.2
    // to 0.3 adds 0.1. Adding the whole offset on each call would make the view drift. It follows
    // the clamp, so a shake can pass the limits.
    position.x += shakeOffset.x - appliedShake.x;
    position.y += shakeOffset.y - appliedShake.y;
    appliedShake = shakeOffset;
    // Truncation touches the written value alone; position keeps its precision, so pans smaller
    // than a hundredth still add up.
    if (Live(view))
        view->set_localPosition(Vector3(Truncate2(position.x), Truncate2(position.y), position.z));
}

void FieldCamera::CenterView()
{
    position.x = (boundsMin.x + boundsMax.x) / 2.0f;
    position.y = (boundsMin.y + boundsMax.y) / 2.0f;
    Pan(0.0f, 0.0f);
}

void FieldCamera::CenterBottom()
{
    position.x = (boundsMin.x + boundsMax.x) / 2.0f;
    position.y = boundsMin.y;
    Pan(0.0f, 0.0f);
}

void FieldCamera::SetVignetteScale(float z)
{
    if (Live(vignette))
        vignette->SetScale(Vector3(z, z, z));
}

// Stores the zoom without moving the view: the new limits take effect at the next pan, which
// ZoomIn makes straight afterwards.
void FieldCamera::SetZoom(float z)
{
    SetVignetteScale(z);
    zoom = z;
}

bool FieldCamera::IsUiOpen()
{
    return UiOpen();
}

void FieldCamera::FocusOn(float x, float y)
{
    FocusOnStepped(x, y, Time::get_unscaledDeltaTime());
}

void FieldCamera::FocusOnStepped(float x, float y, float frameStep)
{
    // Stepped in Update: the build menu asks for it on every opening, and
    // the last request decides where the view goes.
    isMoving = true;
    // A request made during a running move starts over from where the view is now, so the view
    // does not jump back.
    moveStart = Vector2(position.x, position.y);
    moveEnd = Vector2(Mathf::Clamp(x, 0.0f, boundsMax.x), Mathf::Clamp(y, 0.0f, boundsMax.y));
    // A small step on one axis is not worth a glide on it.
    if (std::fabs(x - moveStart.x) < kMoveDeadZone)
        moveEnd.x = moveStart.x;
    if (std::fabs(y - moveStart.y) < kMoveDeadZone)
        moveEnd.y = moveStart.y;
    moveElapsed = 0.0f;
    moveRunning = true;
    if (frameStep != 0.0f)
    {
        StepMoveOnFrame(frameStep, frameStep);
        return;
    }
    // A first step of no time (a move asked for before a frame has passed)
    // stays at the start, where the ease's weight is +0 exactly: the step's
    // own sums with that weight, without working the weight out.
    position.x = moveStart.x + moveEnd.x * 0.0f;
    position.y = moveStart.y + moveEnd.y * 0.0f;
    PanOnFrame(0.0f, 0.0f, frameStep);
}

void FieldCamera::Update()
{
    if (moveRunning)
    {
        const float frameStep = Time::get_unscaledDeltaTime();
        StepMoveOnFrame(frameStep, frameStep);
    }
}

void FieldCamera::StepMove(float dt)
{
    StepMoveOnFrame(dt, std::numeric_limits<float>::quiet_NaN());
}

void FieldCamera::StepMoveOnFrame(float dt, float frameStep)
{
    // The end is noticed one call late: the step that brings moveElapsed to kMoveSeconds still
    // places the view, and the call after it clears the flags without moving anything.
    if (moveElapsed >= kMoveSeconds)
    {
        moveRunning = false;
        isMoving = false;
        return;
    }
    moveElapsed = Mathf::Clamp(moveElapsed + dt, 0.0f, kMoveSeconds);
    const float f = Sine(Sine(moveElapsed / kMoveSeconds * 1.57f) * 1.57f);
    position.x = moveStart.x * (1.0f - f) + moveEnd.x * f;
    position.y = moveStart.y * (1.0f - f) + moveEnd.y * f;
    PanOnFrame(0.0f, 0.0f, frameStep);
}

// Started by name so that StopGlide can end it by the same name; Glide unboxes the Vector2 passed
// here.
void FieldCamera::StartGlide(Vector2 velocity)
{
    StartCoroutine(String::New(kGlideRoutine), pravik::Box(velocity));
}

void FieldCamera::StopGlide()
{
    StopCoroutine(String::New(kGlideRoutine));
}

void FieldCamera::ToggleZoom()
{
    if (isZoomedIn)
        StartCoroutine(ZoomOut(0.0f, 0.0f));
    else
        StartCoroutine(String::New(kZoomInRoutine));
}

void FieldCamera::ZoomOutToward(float x, float y)
{
    if (!isZoomedIn)
        return;
    const float dx = x - position.x;
    const float dy = y - position.y;
    TavroEngine::Debug::Log(
        String::New("Zooming out toward offset (" + std::to_string(dx) + ", " + std::to_string(dy) + ")"));
    StartCoroutine(ZoomOut(dx, dy));
}

void FieldCamera::ResetZoom()
{
    StartCoroutine(ZoomOut(0.0f, 0.0f));
}

void FieldCamera::Shake(float strength)
{
    if (Live(vignette))
        vignette->SetColor(Color(1.0f, 0.0f, 0.0f, 1.0f));
    StartCoroutine(ShakeRoutine(strength));
}

// A running flash is stopped first, so that two do not write the overlay's alpha in turn. The
// colour goes in slot 0 and the peak in slot 1, the order and types that Flash unboxes.
void FieldCamera::StartFlash(Color colour, float peak)
{
    String* name = String::New(kFlashRoutine);
    StopCoroutine(name);
    auto* arguments = pravik::Array<pravik::Object*>::New(2);
    arguments->Data()[0] = pravik::Box(colour);
    arguments->Data()[1] = pravik::Box(peak);
    StartCoroutine(name, arguments);
}

void FieldCamera::FlashRed()
{
    StartFlash(Color(1.0f, 0.0f, 0.0f, 1.0f), 0.05f);
}

void FieldCamera::FlashWhite()
{
    StartFlash(Color(1.0f, 1.0f, 1.0f, 1.0f), 0.01f);
}

pravik::Routine FieldCamera::Glide(pravik::Object* boxedVelocity)
{
    Vector2 v = pravik::Unbox<Vector2>(boxedVelocity);
    for (;;)
    {
        // With a damping of 0.9 and a frame of 1/60 s this keeps 90 percent: 1.0 becomes 0.9, then
        // 0.81. v is a distance per frame, not per second, and the first pan is already damped.
        v = v - v * ((1.0f - glideDamping) * 60.0f * Time::get_unscaledDeltaTime());
        if (v.get_magnitude() < 0.001f)
            co_return;
        Pan(v.x, v.y);
        co_yield nullptr;
    }
}

pravik::Routine FieldCamera::ZoomOut(float dx, float dy)
{
    isZoomedIn = false;
    isMoving = true;
    const Vector2 start(position.x, position.y);
    const Vector2 end(Mathf::Clamp(position.x + dx, boundsMin.x, boundsMax.x),
                      Mathf::Clamp(position.y + dy, boundsMin.y, boundsMax.y));
    const float startZoom = Live(vignette) ? vignette->GetScale().x : zoom;
    float t = 0.0f;
    for (;;)
    {
        t = Mathf::Clamp(t + Time::get_unscaledDeltaTime(), 0.0f, kMoveSeconds);
        const float f = std::sin(t / kMoveSeconds * 1.57f);
        position.x = start.x + (end.x - start.x) * f;
        position.y = start.y + (end.y - start.y) * f;
        // From a zoom of 2, halfway through the time f is about 0.71 and the zoom about 1.29.
        zoom = startZoom * (1.0f - f) + f;
        Pan(0.0f, 0.0f);
        SetVignetteScale(zoom);
        co_yield nullptr;
        if (t >= kMoveSeconds)
            break;
    }
    // sin(1.57) falls just short of 1, so the exact zoom is set here.
    zoom = 1.0f;
    isMoving = false;
}

pravik::Routine FieldCamera::ZoomIn()
{
    isZoomedIn = true;
    isMoving = true;
    const float startZoom = zoom;
    float t = 0.0f;
    for (;;)
    {
        t = Mathf::Clamp(t + Time::get_unscaledDeltaTime(), 0.0f, kMoveSeconds);
        const float f = std::sin(t / kMoveSeconds * 1.57f);
        SetZoom(startZoom + (kZoomedInZoom - startZoom) * f);
        Pan(0.0f, 0.0f);
        co_yield nullptr;
        if (t >= kMoveSeconds)
            break;
    }
    isMoving = false;
}

pravik::Routine FieldCamera::ShakeRoutine(float strength)
{
    constexpr float kSegment = 0.005f;
    float s = strength;
    Vector2 base(0.0f, 0.0f);
    // Strength falls by 1.2 times the scaled frame time after each segment. At 60 frames a second
    // a segment lasts one frame, so 0.6 loses 0.02 each time and is gone after about half a
    // second.
    while (s > 0.0f)
    {
        const Vector2 target(TavroEngine::Random::Range(-s, s), TavroEngine::Random::Range(-s, s));
        float elapsed = 0.0f;
        while (elapsed < kSegment)
        {
            shakeOffset = base + (target - base) * (elapsed / kSegment);
            Pan(0.0f, 0.0f);
            co_yield nullptr;
            elapsed += Time::get_deltaTime();
        }
        base = target;
        s -= 1.2f * Time::get_deltaTime();
    }
    // Clearing the offset is not enough: the pan after it takes the last applied shake back out of
    // position.
    shakeOffset = Vector2(0.0f, 0.0f);
    Pan(0.0f, 0.0f);
}

pravik::Routine FieldCamera::Flash(pravik::Array<pravik::Object*>* colourAndPeak)
{
    const Color colour = pravik::Unbox<Color>(colourAndPeak->Data()[0]);
    const float peak = pravik::Unbox<float>(colourAndPeak->Data()[1]);
    if (!Live(flashOverlay))
        co_return;
    auto setLevel = [this](float level)
    {
        Color shown = flashOverlay->GetColor();
        shown.a = level;
        flashOverlay->SetColor(shown);
    };
    // Both callers pass a colour with full alpha; the first setLevel, with t at 0, brings it to 0
    // before the routine yields.
    flashOverlay->SetColor(colour);
    flashOverlay->get_gameObject()->SetActive(true);
    float t = 0.0f;
    while (t <= 0.05f)
    {
        // Squared for a slow start: at 0.025 s the level is a quarter of the peak.
        const float level = t / 0.05f;
        setLevel(level * level * peak);
        co_yield nullptr;
        t += Time::get_unscaledDeltaTime();
    }
    setLevel(peak);
    for (float pause = 0.0f; pause < 0.05f; pause += Time::get_unscaledDeltaTime())
        co_yield nullptr;
    for (t = 0.0f; t <= 0.3f; t += Time::get_unscaledDeltaTime())
    {
        // Falls from the peak to 0 over 0.3 s, fastest at first: halfway, about 0.29 of the peak
        // is left.
        setLevel((std::sin(-kHalfPi * t / 0.3f) + 1.0f) * peak);
        co_yield nullptr;
    }
    flashOverlay->SetColor(Color(1.0f, 1.0f, 1.0f, 0.0f));
    flashOverlay->get_gameObject()->SetActive(false);
}

namespace
{
// panLimits has no entry: it is a cache that PanOnFrame refills from levelSize and zoom when
// needed.
pravik::FieldInfo kFieldCameraFields[] = {
    PRAVIK_FIELD(FieldCamera, view, pravik::kFieldPublic),
    PRAVIK_FIELD(FieldCamera, boundsMin, pravik::kFieldPublic),
    PRAVIK_FIELD(FieldCamera, boundsMax, pravik::kFieldPublic),
    PRAVIK_FIELD(FieldCamera, levelSize, pravik::kFieldPublic),
    PRAVIK_FIELD(FieldCamera, shakeOffset, pravik::kFieldPrivate),
    PRAVIK_FIELD(FieldCamera, appliedShake, pravik::kFieldPrivate),
    PRAVIK_FIELD(FieldCamera, position, pravik::kFieldPrivate),
    PRAVIK_FIELD(FieldCamera, vignette, pravik::kFieldPublic),
    PRAVIK_FIELD(FieldCamera, flashOverlay, pravik::kFieldPublic),
    PRAVIK_FIELD(FieldCamera, isZoomedIn, pravik::kFieldPrivate),
    PRAVIK_FIELD(FieldCamera, isMoving, pravik::kFieldPrivate),
    PRAVIK_FIELD(FieldCamera, edgeAllowance, pravik::kFieldPrivate),
    PRAVIK_FIELD(FieldCamera, glideDamping, pravik::kFieldPublic),
    PRAVIK_FIELD(FieldCamera, zoom, pravik::kFieldPrivate),
    PRAVIK_FIELD(FieldCamera, moveRunning, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(FieldCamera, moveElapsed, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(FieldCamera, moveStart, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(FieldCamera, moveEnd, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
};
// The routines are listed, including those started by name; inner helpers such as StepMove,
// PanOnFrame and StartFlash are not.
pravik::MethodInfo kFieldCameraMethods[] = {
    PRAVIK_CTOR(FieldCamera, kPublicMethod),
    PRAVIK_METHOD(FieldCamera, Setup, kPublicMethod),
    PRAVIK_METHOD(FieldCamera, Pan, kPublicMethod),
    PRAVIK_METHOD(FieldCamera, CenterView, kPublicMethod),
    PRAVIK_METHOD(FieldCamera, CenterBottom, kPublicMethod),
    PRAVIK_METHOD(FieldCamera, SetZoom, kPublicMethod),
    PRAVIK_METHOD(FieldCamera, get_Zoom, kAccessorMethod),
    PRAVIK_METHOD(FieldCamera, set_Zoom, kAccessorMethod),
    PRAVIK_METHOD(FieldCamera, get_IsZoomedIn, kAccessorMethod),
    PRAVIK_METHOD(FieldCamera, get_IsMoving, kAccessorMethod),
    PRAVIK_METHOD(FieldCamera, IsUiOpen, kPublicMethod),
    PRAVIK_METHOD(FieldCamera, FocusOn, kPublicMethod),
    PRAVIK_METHOD(FieldCamera, StartGlide, kPublicMethod),
    PRAVIK_METHOD(FieldCamera, StopGlide, kPublicMethod),
    PRAVIK_METHOD(FieldCamera, ToggleZoom, kPublicMethod),
    PRAVIK_METHOD(FieldCamera, ZoomOutToward, kPublicMethod),
    PRAVIK_METHOD(FieldCamera, ResetZoom, kPublicMethod),
    PRAVIK_METHOD(FieldCamera, Shake, kPublicMethod),
    PRAVIK_METHOD(FieldCamera, FlashRed, kPublicMethod),
    PRAVIK_METHOD(FieldCamera, FlashWhite, kPublicMethod),
    PRAVIK_METHOD(FieldCamera, Update, kPrivateMethod),
    PRAVIK_METHOD(FieldCamera, Glide, kPrivateMethod),
    PRAVIK_METHOD(FieldCamera, ZoomOut, kPrivateMethod),
    PRAVIK_METHOD(FieldCamera, ZoomIn, kPrivateMethod),
    PRAVIK_METHOD(FieldCamera, ShakeRoutine, kPrivateMethod),
    PRAVIK_METHOD(FieldCamera, Flash, kPrivateMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(FieldCamera, {.image = kGameImage,
                                  .name = "FieldCamera",
                                  .fields = kFieldCameraFields,
                                  .methods = kFieldCameraMethods});

} // namespace game
