/*
 * Slides two parts of a HUD panel in opposite directions and flashes a sprite, using coroutines
 * started by name. Open, Close and Toggle all lead to Begin, which records the rest places once,
 * flips isOpen and starts the flash, the panel slide and the move of the second part. The flag
 * changes as the move starts, so a caller of get_IsOpen sees the new state while the parts are
 * still travelling. Both slides share one easing step, and nothing waits for the flash.
 */
#include "game/hud/SlidingPanel.h"
#include "game/plugins/Live.h"

#include <algorithm>
#include <cmath>

#include "game/hud/ScreenEdgeAnchor.h"
#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/sprites/px2dBaseSprite.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/core/Transform.h"
#include "platform/pravik/Boxing.h"

namespace game
{

namespace
{
using System::String;
using TavroEngine::Object;
using TavroEngine::Vector3;

constexpr float kSlidingPanelQuarterTurn = 1.5707964f;
constexpr float kFlashQuarterTurn = 1.57f;

// One eased step of a slide from `start` to `target`, `t` seconds in.
Vector3 Eased(Vector3 start, Vector3 target, float t)
{
    // The clamp lets the last step overshoot the time and still land on the target. Halfway, at t
    // = 0.15, e is 0.5 and f is sin(0.785), about 0.71, so the part has already covered 71 % of
    // the way and slows towards the end.
    const float e = std::clamp(t / SlidingPanel::kSlideSeconds, 0.0f, 1.0f);
    const float f = std::sin(e * kSlidingPanelQuarterTurn);
    return target * f + start * (1.0f - f);
}

void SetFlashAlpha(px2dBaseSprite* sprite, float alpha)
{
    sprite->SetColor(TavroEngine::Color(1.0f, 1.0f, 1.0f, alpha));
}
} // namespace

void SlidingPanel::CachePositions()
{
    // The closed places must be read just once: a second reading, taken while the panel is open or
    // moving, would make that spot the new rest place.
    if (positionsCached)
        return;
    panelClosedPosition = get_transform()->get_localPosition();
    secondClosedPosition = secondTransform->get_localPosition();
    if (Live(get_gameObject()->GetComponent<ScreenEdgeAnchor>()))
    {
        panelOpenPosition = panelClosedPosition + Vector3(0.0f, kTravel, 0.0f);
        secondOpenPosition = secondClosedPosition + Vector3(0.0f, -kTravel, 0.0f);
    }
    else
    {
        panelOpenPosition = panelClosedPosition;
        secondOpenPosition = secondClosedPosition;
    }
    positionsCached = true;
}

void SlidingPanel::Toggle()
{
    if (isOpen)
        Close();
    else
        Open();
}

void SlidingPanel::Open()
{
    if (!isOpen)
        Begin(true);
}

void SlidingPanel::Close()
{
    if (isOpen)
        Begin(false);
}

void SlidingPanel::Begin(bool opening)
{
    CachePositions();
    px2dBaseSprite* flash = opening ? openFlash : closeFlash;
    if (Live(flash))
        StartCoroutine(String::New(kFlashRoutine), flash);
    String* slide = String::New(kSlideRoutine);
    StopCoroutine(slide);
    // SlideRoutine picks its target from isOpen when its body runs, so the flag has to be set
    // before the start. The old slide is stopped first, or two of them would write the panel's
    // position in the same frame.
    isOpen = opening;
    StartCoroutine(slide);
    // A move still running is left to run: a quick second toggle moves the
    // second part by two routines at once, the later one ending last.
    auto* arguments = pravik::Array<pravik::Object*>::New(2);
    arguments->Data()[0] = secondTransform;
    arguments->Data()[1] = pravik::Box(opening ? secondOpenPosition : secondClosedPosition);
    StartCoroutine(String::New(kMoveRoutine), arguments);
}

pravik::Routine SlidingPanel::SlideRoutine()
{
    TavroEngine::Transform* moved = get_transform();
    // Starting from the present place lets a reversed slide turn back without a jump; it still
    // takes the full time, however short the way.
    const Vector3 start = moved->get_localPosition();
    const Vector3 target = isOpen ? panelOpenPosition : panelClosedPosition;
    float t = 0.0f;
    while (t <= kSlideSeconds)
    {
        t += TavroEngine::Time::get_unscaledDeltaTime();
        moved->set_localPosition(Eased(start, target, t));
        co_yield nullptr;
    }
}

pravik::Routine SlidingPanel::MoveRoutine(pravik::Array<pravik::Object*>* arguments)
{
    auto* moved = pravik::As<TavroEngine::Transform>((*arguments)[0]);
    const Vector3 target = pravik::Unbox<Vector3>((*arguments)[1]);
    const Vector3 start = moved->get_localPosition();
    float t = 0.0f;
    while (t <= kSlideSeconds)
    {
        t += TavroEngine::Time::get_unscaledDeltaTime();
        moved->set_localPosition(Eased(start, target, t));
        co_yield nullptr;
    }
}

pravik::Routine SlidingPanel::FlashRoutine(px2dBaseSprite* sprite)
{
    float t = 0.0f;
    for (;;)
    {
        // While game time stands still the flash keeps its current alpha. The cap keeps the sine
        // from passing its peak.
        t = std::min(t + TavroEngine::Time::get_deltaTime(), kFlashRise);
        SetFlashAlpha(sprite, std::sin(t / kFlashRise * kFlashQuarterTurn));
        if (t >= kFlashRise)
            break;
        co_yield nullptr;
    }
    // The fall's first step is in the frame the rise completes.
    t = 0.0f;
    for (;;)
    {
        t = std::min(t + TavroEngine::Time::get_deltaTime(), kFlashFall);
        // Runs the quarter wave backwards: at t = 0.05 the alpha is sin(0.785), about 0.71, and at
        // the cap it is sin(0), so the sprite ends fully transparent.
        SetFlashAlpha(sprite, std::sin((1.0f - t / kFlashFall) * kFlashQuarterTurn));
        if (t >= kFlashFall)
            break;
        co_yield nullptr;
    }
}

namespace
{
pravik::FieldInfo kSlidingFields[] = {
    PRAVIK_FIELD(SlidingPanel, positionsCached, kRunTime),
    PRAVIK_FIELD(SlidingPanel, isOpen, kRunTime),
    PRAVIK_FIELD(SlidingPanel, panelOpenPosition, kRunTime),
    PRAVIK_FIELD(SlidingPanel, panelClosedPosition, kRunTime),
    PRAVIK_FIELD(SlidingPanel, secondClosedPosition, kRunTime),
    PRAVIK_FIELD(SlidingPanel, secondOpenPosition, kRunTime),
    PRAVIK_FIELD(SlidingPanel, secondTransform, pravik::kFieldPublic),
    PRAVIK_FIELD(SlidingPanel, openFlash, pravik::kFieldPublic),
    PRAVIK_FIELD(SlidingPanel, closeFlash, pravik::kFieldPublic),
};
// The strings in kSlideRoutine, kMoveRoutine and kFlashRoutine spell three of these names, so a
// rename has to change both places.
pravik::MethodInfo kSlidingMethods[] = {
    PRAVIK_CTOR(SlidingPanel, kPublicMethod),
    PRAVIK_METHOD(SlidingPanel, get_IsOpen, kAccessorMethod),
    PRAVIK_METHOD(SlidingPanel, Toggle, kPublicMethod),
    PRAVIK_METHOD(SlidingPanel, Open, kPublicMethod),
    PRAVIK_METHOD(SlidingPanel, Close, kPublicMethod),
    PRAVIK_METHOD(SlidingPanel, CachePositions, kPublicMethod),
    PRAVIK_METHOD(SlidingPanel, SlideRoutine, kPrivateMethod),
    PRAVIK_METHOD(SlidingPanel, MoveRoutine, kPrivateMethod),
    PRAVIK_METHOD(SlidingPanel, FlashRoutine, kPrivateMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(SlidingPanel, {.image = kGameImage,
                                   .name = "SlidingPanel",
                                   .fields = kSlidingFields,
                                   .methods = kSlidingMethods});

} // namespace game
