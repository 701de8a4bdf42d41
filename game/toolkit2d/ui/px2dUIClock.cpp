#include "game/toolkit2d/ui/px2dUIClock.h"

#include <algorithm>

#include "managed/engine/core/Time.h"

namespace game
{

namespace
{
using TavroEngine::Time;

pravik::FieldInfo kClockFields[] = {
    PRAVIK_STATIC_FIELD(px2dUIClock, deltaTime, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(px2dUIClock, lastRealTime, pravik::kFieldPrivate),
};
pravik::MethodInfo kClockMethods[] = {
    PRAVIK_METHOD(px2dUIClock, DeltaTime, kStaticMethod),
    PRAVIK_METHOD(px2dUIClock, Reset, kStaticMethod),
    PRAVIK_METHOD(px2dUIClock, Tick, kStaticMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(px2dUIClock, {.image = kGameImage,
                                  .name = "px2dUIClock",
                                  .flags = pravik::kTypePublic | pravik::kTypeSealed | pravik::kTypeAbstract,
                                  .fields = kClockFields,
                                  .methods = kClockMethods});

float px2dUIClock::deltaTime = px2dUIClock::kInitialDeltaTime;
double px2dUIClock::lastRealTime = 0.0;

void px2dUIClock::Reset()
{
    lastRealTime = double(Time::get_realtimeSinceStartup());
    deltaTime = Time::get_maximumDeltaTime();
}

void px2dUIClock::Tick()
{
    const double now = double(Time::get_realtimeSinceStartup());
    const float scale = Time::get_timeScale();
    if (scale < kPausedScale)
        deltaTime = std::min(kLongestPausedStep, float(now - lastRealTime));
    else
        deltaTime = Time::get_deltaTime() / scale;
    lastRealTime = now;
}

} // namespace game
