/*
 * Counts down on the game clock and shows the time left on a progress bar. SetDuration starts a
 * run, and each Update takes off the frame's delta time and passes on the share that remains. The
 * bar is optional: the count runs without it.
 */
#include "game/hud/CountdownBar.h"

#include "game/toolkit2d/ui/px2dUIProgressBar.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Time.h"

namespace game
{

using TavroEngine::Object;

void CountdownBar::Ctor()
{
    TavroEngine::PravikBehaviour::Ctor();
    id = -1;
}

void CountdownBar::SetDuration(float seconds)
{
    duration = seconds;
    remaining = seconds;
    if (Object::op_Implicit(bar))
        bar->get_gameObject()->SetActive(seconds != 0.0f);
}

void CountdownBar::Update()
{
    // Zero duration stops here, so the division below never has a zero divisor. A finished count
    // stops too, and its bar stays active until SetDuration is given 0.
    if (duration == 0.0f || remaining <= 0.0f)
        return;
    remaining -= TavroEngine::Time::get_deltaTime();
    if (Object::op_Implicit(bar))
        bar->SetValue(remaining / duration);
}

namespace
{
pravik::FieldInfo kCountdownFields[] = {
    PRAVIK_FIELD(CountdownBar, bar, pravik::kFieldPublic),
    PRAVIK_FIELD(CountdownBar, id, pravik::kFieldPublic),
    PRAVIK_FIELD(CountdownBar, duration, pravik::kFieldPrivate),
    PRAVIK_FIELD(CountdownBar, remaining, pravik::kFieldPrivate),
};
pravik::MethodInfo kCountdownMethods[] = {
    PRAVIK_CTOR(CountdownBar, kPublicMethod),
    PRAVIK_METHOD(CountdownBar, SetDuration, kPublicMethod),
    PRAVIK_METHOD(CountdownBar, Update, kPrivateMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(CountdownBar, {.image = kGameImage,
                                   .name = "CountdownBar",
                                   .fields = kCountdownFields,
                                   .methods = kCountdownMethods});

} // namespace game
