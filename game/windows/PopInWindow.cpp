/*
 * Shows and hides a small window through coroutines that share one flag, busy. Show and Hide
 * refuse to start while it is set; PopIn and ShrinkOut set it when they begin and clear it when
 * they finish. The dimmer routines test the flag but never set it, so they have to be started
 * before the window's own routine. A derived window adds its behaviour in OnShown and OnHidden.
 */
#include "game/windows/PopInWindow.h"

#include <algorithm>
#include <cmath>

#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/sprites/px2dBaseSprite.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/math/Mathf.h"

namespace game
{

using System::String;
using TavroEngine::Color;
using TavroEngine::Object;
using TavroEngine::Time;
using TavroEngine::Vector3;

// Still true while the window shrinks, since ShrinkOut deactivates the object at its end.
bool PopInWindow::IsShown()
{
    return get_gameObject()->get_activeSelf();
}

void PopInWindow::Show()
{
    if (busy)
        return;
    get_gameObject()->SetActive(true);
    // The dimmer goes first: DimmerIn gives up when busy is set, and PopIn sets it as soon as it
    // runs. The other order would leave the stage undimmed.
    if (Object::op_Implicit(dimmer))
        StartCoroutine(String::New(kDimmerIn));
    StartCoroutine(String::New(kPopIn));
}

void PopInWindow::Hide()
{
    if (busy)
        return;
    if (Object::op_Implicit(dimmer))
        StartCoroutine(String::New(kDimmerOut));
    StartCoroutine(String::New(kShrinkOut));
}

pravik::Routine PopInWindow::PopIn()
{
    busy = true;
    windowTransform->set_localScale(Vector3(0.0f, 0.0f, 0.0f));
    float timer = 0.0f;
    float s = 0.0f;
    do
    {
        timer = TavroEngine::Mathf::Clamp(timer + Time::get_unscaledDeltaTime(), 0.0f, 0.3f);
        // A sine inside a sine gives a quick rise and a soft arrival. Halfway, at 0.15 s, the
        // inner sine is 0.707 and the scale about 0.94; at 0.3 s it is 1.05.
        s = 1.05f * std::sin(1.57f * std::sin(1.57f * timer / 0.3f));
        windowTransform->set_localScale(Vector3(s, s, s));
        co_yield nullptr;
    } while (timer < 0.3f);
    // Held at the overshoot for at least a frame.
    while (s >= 1.0f)
    {
        // From here s is a countdown and is not written to the window, which keeps its 1.05. At 60
        // frames per second one step takes off 0.33 and ends the hold.
        s -= 20.0f * Time::get_unscaledDeltaTime();
        co_yield nullptr;
    }
    windowTransform->set_localScale(Vector3(1.0f, 1.0f, 1.0f));
    // The flag is cleared before the hook, so an OnShown that calls Hide is heard.
    busy = false;
    OnShown();
}

pravik::Routine PopInWindow::ShrinkOut()
{
    busy = true;
    float x = 1.0f;
    while (x > 0.0f)
    {
        x -= 15.0f * Time::get_deltaTime();
        windowTransform->set_localScale(Vector3(x, x, x));
        co_yield nullptr;
    }
    // The hook runs with busy still set and the object still active, so a call to Show from
    // OnHidden is ignored.
    OnHidden();
    get_gameObject()->SetActive(false);
    busy = false;
}

pravik::Routine PopInWindow::DimmerIn()
{
    // A dimmer that is already up keeps its alpha, so a repeated Show does not restart the fade
    // from clear.
    if (dimmer->get_gameObject()->get_activeSelf() || busy)
        co_return;
    dimmer->get_gameObject()->SetActive(true);
    for (float t = 0.0f; t < 0.2f;)
    {
        t += Time::get_unscaledDeltaTime();
        // The cap keeps a long last step from passing kDimmedAlpha; at 0.1 s the alpha is 0.3. The
        // first value is written before the first yield, so the dimmer just switched on does not
        // appear with an old alpha.
        dimmer->SetColor(Color(0.0f, 0.0f, 0.0f, kDimmedAlpha * std::min(t / 0.2f, 1.0f)));
        co_yield nullptr;
    }
}

pravik::Routine PopInWindow::DimmerOut()
{
    if (!dimmer->get_gameObject()->get_activeSelf() || busy)
        co_return;
    for (float t = 0.0f; t < 0.2f;)
    {
        t += Time::get_unscaledDeltaTime();
        dimmer->SetColor(Color(0.0f, 0.0f, 0.0f, kDimmedAlpha * (1.0f - std::min(t / 0.2f, 1.0f))));
        co_yield nullptr;
    }
    dimmer->get_gameObject()->SetActive(false);
}

namespace
{
pravik::FieldInfo kPopInFields[] = {
    PRAVIK_FIELD(PopInWindow, windowTransform, pravik::kFieldPublic),
    PRAVIK_FIELD(PopInWindow, dimmer, pravik::kFieldPublic),
    PRAVIK_FIELD(PopInWindow, busy, pravik::kFieldPrivate),
};
// The two hooks are marked as new slots because this class introduces them; the routines are
// listed under the names the header's constants hold.
pravik::MethodInfo kPopInMethods[] = {
    PRAVIK_CTOR(PopInWindow, kPublicMethod),
    PRAVIK_METHOD(PopInWindow, IsShown, kPublicMethod),
    PRAVIK_METHOD(PopInWindow, Show, kPublicMethod),
    PRAVIK_METHOD(PopInWindow, Hide, kPublicMethod),
    PRAVIK_METHOD(PopInWindow, OnShown, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(PopInWindow, OnHidden, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(PopInWindow, PopIn, kPrivateMethod),
    PRAVIK_METHOD(PopInWindow, ShrinkOut, kPrivateMethod),
    PRAVIK_METHOD(PopInWindow, DimmerIn, kPrivateMethod),
    PRAVIK_METHOD(PopInWindow, DimmerOut, kPrivateMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(PopInWindow, {.image = kGameImage,
                                  .name = "PopInWindow",
                                  .fields = kPopInFields,
                                  .methods = kPopInMethods});

} // namespace game
