/*
 * Places a text, lifts it, fades it and switches its object off. Show and ShowAt both go through
 * Restart, which cancels a running rise, sets the starting point and launches RiseRoutine by name.
 * The resting place is read once in Awake, so Awake must come before Show.
 */
#include "game/windows/FloatingNotice.h"

#include <algorithm>

#include "game/flow/GameGlobals.h"
#include "game/toolkit2d/text/px2dTextMesh.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/core/Transform.h"

namespace game
{

namespace
{
using TavroEngine::Vector3;
} // namespace

void FloatingNotice::Awake()
{
    const Vector3 at = get_transform()->get_localPosition();
    home = TavroEngine::Vector2(at.x, at.y);
}

void FloatingNotice::Show()
{
    Restart(home.x, home.y);
}

void FloatingNotice::ShowAt(System::String* text, float x, float y, TavroEngine::Color colour)
{
    label->SetText(text);
    label->SetColor(colour);
    Restart(x, y);
}

void FloatingNotice::Restart(float x, float y)
{
    // The routine ends by deactivating the object, so each new showing has to wake it first.
    get_gameObject()->SetActive(true);
    // Two rises left running together would both move the text, and the older would hide it early.
    StopAllCoroutines();
    const Vector3 at = get_transform()->get_localPosition();
    // Set before the routine starts, because the routine takes its starting height from here.
    // Depth is kept.
    get_transform()->set_localPosition(Vector3(x, y, at.z));
    StartCoroutine(System::String::New(kRiseRoutine));
}

pravik::Routine FloatingNotice::RiseRoutine()
{
    TavroEngine::Transform* moved = get_transform();
    const float y0 = moved->get_localPosition().y;
    const float y1 = y0 + kRise;
    float elapsed = 0.0f;
    while (elapsed < kRiseSeconds)
    {
        // The clamp makes the last step land on k = 1, so a long frame cannot overshoot the rise.
        elapsed = std::clamp(elapsed + TavroEngine::Time::get_deltaTime(), 0.0f, kRiseSeconds);
        const float k = elapsed / kRiseSeconds;
        const Vector3 at = moved->get_localPosition();
        moved->set_localPosition(Vector3(at.x, GameGlobals::Round2(y0 * (1.0f - k) + y1 * k), at.z));
        co_yield nullptr;
    }
    // Opaque until the last five ticks, then gone in a few frames.
    for (int32_t n = kBlinkTicks; n >= 1; --n)
    {
        // The alpha is 1.0 at n = 5, 0.8 at n = 4 and 0.2 at n = 1.
        label->SetColor(TavroEngine::Color(1.0f, 1.0f, 1.0f, float(n) * 0.2f));
        co_yield pravik::New<TavroEngine::WaitForSeconds>(kBlinkSeconds);
    }
    get_gameObject()->SetActive(false);
}

namespace
{
pravik::FieldInfo kFloatingNoticeFields[] = {
    PRAVIK_FIELD(FloatingNotice, home, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(FloatingNotice, label, pravik::kFieldPublic),
};
pravik::MethodInfo kFloatingNoticeMethods[] = {
    PRAVIK_CTOR(FloatingNotice, kPublicMethod),
    PRAVIK_METHOD(FloatingNotice, Awake, kPrivateMethod),
    PRAVIK_METHOD(FloatingNotice, Show, kPublicMethod),
    PRAVIK_METHOD(FloatingNotice, ShowAt, kPublicMethod),
    PRAVIK_METHOD(FloatingNotice, RiseRoutine, kPrivateMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(FloatingNotice, {.image = kGameImage,
                                     .name = "FloatingNotice",
                                     .fields = kFloatingNoticeFields,
                                     .methods = kFloatingNoticeMethods});

} // namespace game
