/*
 * Turns a wish (wantOpen, flipped by the toggle) into slides, with Update comparing wish and state
 * each frame and starting a routine when they differ. The routines own the state: moving is set
 * during a slide, and isOpen changes only when a slide has finished, so a closing tray still
 * counts as open. Open uses that pair to tell an opening tray from a closing one. Start has to run
 * first, since it records the two end positions the slides aim for.
 */
#include "game/screens/SlideOutTray.h"

#include <algorithm>
#include <cmath>

#include "game/flow/GameGlobals.h"
#include "game/player/PlayerOptions.h"
#include "game/plugins/GameMetadata.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/core/Transform.h"

namespace game
{

using System::String;
using TavroEngine::Time;
using TavroEngine::Vector3;

void SlideOutTray::Ctor()
{
    TavroEngine::PravikBehaviour::Ctor();
    gearSpeed = 2.0f;
}

void SlideOutTray::Start()
{
    restPosition = body->get_localPosition();
    openPosition = Vector3(restPosition.x, restPosition.y + kOpenRise, restPosition.z);
    if (hiddenObjects != nullptr)
        for (int32_t i = 0; i < hiddenObjects->get_Count(); ++i)
            hiddenObjects->get_Item(i)->SetActive(false);
    // The bob routine is started by name because Open later stops it by the same name.
    if (PlayerOptions::GetShowTrayHint())
        StartCoroutine(String::New(kHintBob));
    else
        hint->get_gameObject()->SetActive(false);
}

void SlideOutTray::Update()
{
    // This holds on every frame while the tray is wanted open and no opening runs, so Open must do
    // nothing for a tray that already stands open.
    if (wantOpen && !openRunning)
        Open();
    // A toggle during the opening waits here: the slide finishes first, and only then does the
    // close start. CloseRoutine sets moving before its first yield, which keeps the following
    // frames from starting another.
    if (isOpen && !wantOpen && !moving)
    {
        GameGlobals::PlaySfxScaled(String::New(kSlideSound), 1.0f);
        StartCoroutine(String::New(kCloseRoutine));
    }
}

void SlideOutTray::Open()
{
    if (hint->get_gameObject()->get_activeSelf())
    {
        hint->get_gameObject()->SetActive(false);
        StopCoroutine(String::New(kHintBob));
        if (PlayerOptions::GetShowTrayHint())
            PlayerOptions::SetShowTrayHint(false);
    }
    if (moving)
    {
        // Moving while isOpen is still set means the tray is closing. The close has to be stopped
        // before the opening starts, or both routines would write the body's position.
        if (!isOpen)
            return; // already opening
        GameGlobals::PlaySfxScaled(String::New(kSlideSound), 1.8f);
        StopCoroutine(String::New(kCloseRoutine));
        StartCoroutine(String::New(kOpenRoutine));
        return;
    }
    if (isOpen)
        return;
    GameGlobals::PlaySfxScaled(String::New(kSlideSound), 1.8f);
    StartCoroutine(String::New(kOpenRoutine));
}

void SlideOutTray::SlideStep(Vector3 start, Vector3 end, float& t, float duration, float gearRateA,
                             float gearRateB)
{
    const float step = Time::get_deltaTime();
    // The clamp makes the last step land on t = duration, where the sine is 1 and the body stands
    // at the end point. Halfway, at t = 0.25 of 0.5, f is about 0.71, so an opening from rest has
    // already risen 0.58 of its 0.82 units.
    t = std::min(t + step, duration);
    const float f = std::sin(t / duration * 3.1415927f / 2.0f);
    body->set_localPosition(Vector3(start.x * (1.0f - f) + end.x * f, start.y * (1.0f - f) + end.y * f,
                                    start.z * (1.0f - f) + end.z * f));
    // With gearSpeed 2, gearA turns at 240 degrees a second for the 0.5 s of opening and at -120
    // for the 1 s of closing, about 120 degrees each way.
    gearA->get_transform()->Rotate(0.0f, 0.0f, gearRateA * gearSpeed * step);
    gearB->get_transform()->Rotate(0.0f, 0.0f, gearRateB * gearSpeed * step);
}

// The slides step in the routines themselves: a stop by name ends the
// slide with its routine.
pravik::Routine SlideOutTray::OpenRoutine()
{
    if (openRunning)
        co_return;
    openRunning = true;
    moving = true;
    // The slide starts from where the body is, not from restPosition, so reopening a half-closed
    // tray does not jump. It still takes the full 0.5 s.
    const Vector3 start = body->get_localPosition();
    for (float t = 0.0f; t < 0.5f;)
    {
        SlideStep(start, openPosition, t, 0.5f, 120.0f, -240.0f);
        co_yield nullptr;
    }
    moving = false;
    isOpen = true;
    // openRunning outlasts moving by one frame, during which Update does not call Open.
    co_yield nullptr;
    openRunning = false;
}

pravik::Routine SlideOutTray::CloseRoutine()
{
    moving = true;
    const Vector3 start = body->get_localPosition();
    for (float t = 0.0f; t < 1.0f;)
    {
        SlideStep(start, restPosition, t, 1.0f, -60.0f, 120.0f);
        co_yield nullptr;
    }
    moving = false;
    isOpen = false;
    co_yield nullptr;
}

pravik::Routine SlideOutTray::HintBob()
{
    TavroEngine::Transform* arrow = hint->get_transform();
    const Vector3 start = arrow->get_localPosition();
    // The loop has no end of its own; Open stops it. At 4 radians a second one bob takes about
    // 1.57 s, 0.02 units up and down from the start.
    for (float a = 0.0f;;)
    {
        a += Time::get_deltaTime() * 4.0f;
        arrow->set_localPosition(Vector3(start.x, start.y + 0.02f * std::sin(a), start.z));
        co_yield nullptr;
    }
}

namespace
{
pravik::FieldInfo kTrayFields[] = {
    PRAVIK_FIELD(SlideOutTray, gearA, pravik::kFieldPublic),
    PRAVIK_FIELD(SlideOutTray, gearB, pravik::kFieldPublic),
    PRAVIK_FIELD(SlideOutTray, body, pravik::kFieldPublic),
    PRAVIK_FIELD(SlideOutTray, hiddenObjects, pravik::kFieldPublic),
    PRAVIK_FIELD(SlideOutTray, hint, pravik::kFieldPublic),
    PRAVIK_FIELD(SlideOutTray, gearSpeed, pravik::kFieldPublic),
    PRAVIK_FIELD(SlideOutTray, restPosition, pravik::kFieldPrivate),
    PRAVIK_FIELD(SlideOutTray, openPosition, pravik::kFieldPrivate),
    PRAVIK_FIELD(SlideOutTray, wantOpen, pravik::kFieldPrivate),
    PRAVIK_FIELD(SlideOutTray, moving, pravik::kFieldPrivate),
    PRAVIK_FIELD(SlideOutTray, isOpen, pravik::kFieldPrivate),
    PRAVIK_FIELD(SlideOutTray, openRunning, pravik::kFieldPrivate),
};
pravik::MethodInfo kTrayMethods[] = {
    PRAVIK_CTOR(SlideOutTray, kPublicMethod),
    PRAVIK_METHOD(SlideOutTray, OnToggle, kPublicMethod),
    PRAVIK_METHOD(SlideOutTray, Start, kPrivateMethod),
    PRAVIK_METHOD(SlideOutTray, Update, kPrivateMethod),
    PRAVIK_METHOD(SlideOutTray, Open, kPrivateMethod),
    PRAVIK_METHOD(SlideOutTray, OpenRoutine, kPrivateMethod),
    PRAVIK_METHOD(SlideOutTray, CloseRoutine, kPrivateMethod),
    PRAVIK_METHOD(SlideOutTray, HintBob, kPrivateMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(SlideOutTray, {.image = kGameImage,
                                   .name = "SlideOutTray",
                                   .fields = kTrayFields,
                                   .methods = kTrayMethods});

} // namespace game
