/*
 * Shows the player's gems in a text and, while there are any, flashes a sprite and emits particles
 * at intervals. Refresh reads the progress and sets hasGems, which gates the timer in Update; when
 * the timer passes interval, Update starts Pulse. Open and Close start routines that slide the
 * holder between home and a point kSlideDrop away from it, so Start must have stored home before
 * either runs.
 */
#include "game/screens/GemCounter.h"

#include <cmath>

#include "game/player/UserDataManager.h"
#include "game/player/UserProgress.h"
#include "game/plugins/GameMath.h"
#include "game/toolkit2d/sprites/px2dBaseSprite.h"
#include "game/toolkit2d/text/px2dTextMesh.h"
#include "managed/engine/core/Random.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/rendering/Particles.h"

namespace game
{

using System::String;
using TavroEngine::Object;
using TavroEngine::Vector3;

void GemCounter::Ctor()
{
    TavroEngine::PravikBehaviour::Ctor();
    interval = 2.0f;
}

void GemCounter::Start()
{
    home = get_transform()->get_localPosition();
}

void GemCounter::Update()
{
    if (!hasGems)
        return;
    timer += TavroEngine::Time::get_unscaledDeltaTime();
    if (timer <= interval)
        return;
    timer = 0.0f;
    StartCoroutine(String::New(kPulseRoutine));
    const int32_t count = TavroEngine::Random::Range(10, 15);
    if (Object::op_Implicit(particles))
        particles->Emit(count);
}

// SetCount changes only the text. The pulse depends on hasGems, which is set here, and a null
// progress counts as 0 gems.
void GemCounter::Refresh()
{
    UserProgress* progress = UserDataManager::get_Progress();
    const int32_t n = progress != nullptr ? progress->Gems : 0;
    SetCount(n);
    hasGems = n > 0;
}

void GemCounter::SetCount(int32_t n)
{
    if (Object::op_Implicit(countText))
        countText->SetText(String::Format("{0}", n));
}

void GemCounter::Open()
{
    if (!open)
        StartCoroutine(String::New(kOpenRoutine));
}

// open changes when a slide ends, not when it starts, so a Close during the opening slide does
// nothing.
void GemCounter::Close()
{
    if (open)
        StartCoroutine(String::New(kCloseRoutine));
}

void GemCounter::SetFlashAlpha(float alpha)
{
    if (Object::op_Implicit(flashSprite))
        flashSprite->SetColor(TavroEngine::Color(1.0f, 1.0f, 1.0f, alpha));
}

// Runs on scaled time, unlike the timer in Update. The nested sines reach high alphas early:
// halfway through the rise, at 0.05 s, the alpha is already about 0.90.
pravik::Routine GemCounter::Pulse()
{
    for (float t = 0.0f; t < 0.1f; t += TavroEngine::Time::get_deltaTime())
    {
        SetFlashAlpha(std::sin(std::sin(t / 0.1f * 1.57f) * 1.57f));
        co_yield nullptr;
    }
    for (float t = 0.0f; t < 0.3f; t += TavroEngine::Time::get_deltaTime())
    {
        SetFlashAlpha(std::sin(std::sin((1.0f - t / 0.3f) * 1.57f) * 1.57f));
        co_yield nullptr;
    }
    // The fall ends on a frame short of zero, so the remaining alpha is cleared here.
    SetFlashAlpha(0.0f);
}

// Eases out along a quarter sine: at 0.15 s of 0.3 s, f is about 0.71, so a drop of -0.21 has
// reached about -0.15.
pravik::Routine GemCounter::SlideTo(Vector3 from, Vector3 to)
{
    TavroEngine::Transform* holder = get_transform();
    for (float t = 0.0f; t < kSlideTime; t += TavroEngine::Time::get_deltaTime())
    {
        const float f = std::sin(t / kSlideTime * kHalfPi);
        holder->set_localPosition(Vector3(from.x * (1.0f - f) + to.x * f, from.y * (1.0f - f) + to.y * f,
                                          from.z * (1.0f - f) + to.z * f));
        co_yield nullptr;
    }
    // The last pass of the loop has f below 1; this puts the holder exactly on the target.
    holder->set_localPosition(to);
}

pravik::Routine GemCounter::OpenRoutine()
{
    busy = true;
    co_yield StartCoroutine(SlideTo(home, Vector3(home.x, home.y + kSlideDrop, home.z)).Get());
    open = true;
    busy = false;
}

// Starts from the current position, where OpenRoutine starts from home.
pravik::Routine GemCounter::CloseRoutine()
{
    busy = true;
    co_yield StartCoroutine(SlideTo(get_transform()->get_localPosition(), home).Get());
    busy = false;
    open = false;
}

namespace
{
pravik::FieldInfo kGemCounterFields[] = {
    PRAVIK_FIELD(GemCounter, countText, pravik::kFieldPublic),
    PRAVIK_FIELD(GemCounter, flashSprite, pravik::kFieldPublic),
    PRAVIK_FIELD(GemCounter, particles, pravik::kFieldPublic),
    PRAVIK_FIELD(GemCounter, interval, pravik::kFieldPublic),
    PRAVIK_FIELD(GemCounter, busy, pravik::kFieldPrivate),
    PRAVIK_FIELD(GemCounter, open, pravik::kFieldPrivate),
    PRAVIK_FIELD(GemCounter, home, pravik::kFieldPrivate),
    PRAVIK_FIELD(GemCounter, hasGems, pravik::kFieldPrivate),
    PRAVIK_FIELD(GemCounter, timer, pravik::kFieldPrivate),
};
// Pulse, OpenRoutine and CloseRoutine stand here under the names given to StartCoroutine; SlideTo
// is started from its routine object instead.
pravik::MethodInfo kGemCounterMethods[] = {
    PRAVIK_CTOR(GemCounter, kPublicMethod),
    PRAVIK_METHOD(GemCounter, Start, kPrivateMethod),
    PRAVIK_METHOD(GemCounter, Update, kPrivateMethod),
    PRAVIK_METHOD(GemCounter, Refresh, kPublicMethod),
    PRAVIK_METHOD(GemCounter, SetCount, kPublicMethod),
    PRAVIK_METHOD(GemCounter, Open, kPublicMethod),
    PRAVIK_METHOD(GemCounter, Close, kPublicMethod),
    PRAVIK_METHOD(GemCounter, Pulse, kPrivateMethod),
    PRAVIK_METHOD(GemCounter, OpenRoutine, kPrivateMethod),
    PRAVIK_METHOD(GemCounter, CloseRoutine, kPrivateMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(GemCounter, {.image = kGameImage,
                                 .name = "GemCounter",
                                 .fields = kGemCounterFields,
                                 .methods = kGemCounterMethods});

} // namespace game
