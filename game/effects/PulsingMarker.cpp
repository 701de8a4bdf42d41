#include "game/effects/PulsingMarker.h"

#include <cmath>

#include "game/plugins/GameMath.h"
#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/sprites/px2dBaseSprite.h"
#include "managed/engine/core/Time.h"

namespace game
{

TavroEngine::Vector2 PulsingMarker::get_Position()
{
    const TavroEngine::Vector3 at = get_transform()->get_localPosition();
    return TavroEngine::Vector2(at.x, at.y);
}

void PulsingMarker::set_Position(float x, float y)
{
    TavroEngine::Transform* own = get_transform();
    own->set_localPosition(TavroEngine::Vector3(x, y, own->get_localPosition().z));
}

// sin(x) for x in [0, pi) is cos(x - pi/2), and on [-pi/2, pi/2] cos is
// within 5e-8 of an even polynomial to the y^8 term (fitted for the least
// greatest error there, so closer than the series of that length). Every
// marker evaluates this each frame just before a sprite tint of some 30 ns
// that needs its result, so it is written for a short chain of dependent
// steps: no division, the 0.75 scale and 0.25 offset folded into the terms,
// and the terms in z = y^2 taken as (c0 + c1 z) + z^2 ((c2 + c3 z) + z^2 c4),
// whose pairs evaluate side by side. The library sine made the marker half
// as dear again as the tint alone.
float PulsingMarker::AlphaAt(float seconds)
{
    constexpr float kScale = 0.75f;
    constexpr float c0 = 0.25f + kScale * 0.99999995f, c1 = kScale * -0.49999905f, c2 = kScale * 0.041663585f,
                    c3 = kScale * -0.0013853704f, c4 = kScale * 2.3153926e-05f;
    const float y = seconds * (kPi / kPeriod) - kPi * 0.5f;
    const float z = y * y;
    const float z2 = z * z;
    const float low = c0 + c1 * z;
    const float middle = c2 + c3 * z;
    return low + z2 * (middle + z2 * c4);
}

void PulsingMarker::Update()
{
    // A frame moves the time on by less than a period; the division that
    // fmod does is needed only when the pulse wraps.
    pulseTime += TavroEngine::Time::get_deltaTime();
    if (pulseTime >= kPeriod)
        pulseTime = std::fmod(pulseTime, kPeriod);
    // The markers a board lays out come alive in one frame and step by the
    // same frame times, so they pulse in step: the last alpha worked out
    // serves the rest of them, and the tint does not wait on the arithmetic
    // (on the main thread, where every behaviour updates).
    static float s_LastTime = -1.0f;
    static float s_LastAlpha = 0.0f;
    if (pulseTime != s_LastTime)
    {
        s_LastTime = pulseTime;
        s_LastAlpha = AlphaAt(pulseTime);
    }
    sprite->SetColor(TavroEngine::Color(1.0f, 1.0f, 1.0f, s_LastAlpha));
}

namespace
{
pravik::FieldInfo kPulsingMarkerFields[] = {
    PRAVIK_FIELD(PulsingMarker, pulseTime, pravik::kFieldPublic),
};
pravik::MethodInfo kPulsingMarkerMethods[] = {
    PRAVIK_CTOR(PulsingMarker, kPublicMethod),
    PRAVIK_METHOD(PulsingMarker, get_Position, kVirtualMethod | pravik::kMethodSpecialName),
    PRAVIK_METHOD(PulsingMarker, set_Position, kVirtualMethod | pravik::kMethodSpecialName),
    PRAVIK_METHOD(PulsingMarker, ResetPulse, kPublicMethod),
    PRAVIK_METHOD(PulsingMarker, Update, kPrivateMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(PulsingMarker, {.image = kGameImage,
                                    .name = "PulsingMarker",
                                    .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                    .fields = kPulsingMarkerFields,
                                    .methods = kPulsingMarkerMethods});

} // namespace game
