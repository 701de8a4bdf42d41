/*
 * Runs the cooldown of an action and the smoothing of a heading, and registers both classes with
 * the runtime. ResetCooldown fills the timer, TickCooldown drains it frame by frame, and the
 * action is ready once it stands at zero. The tables at the end repeat the member names of the
 * classes, so a rename has to be made in both places.
 */
#include "game/units/UnitAction.h"

#include <algorithm>

#include "game/plugins/GameMetadata.h"
#include "managed/engine/core/Time.h"

namespace game
{

// cooldownTimer is not set here; the defaults cover the animation, the outer range, the cooldown
// and two empty parameter lists.
void UnitAction::Ctor()
{
    animationId = kNoAnimation;
    maxRange = 0.12f;
    cooldown = 3.0f;
    parametersA = pravik::New<System::Collections::Generic::List<float>>();
    parametersB = pravik::New<System::Collections::Generic::List<float>>();
}

// A pace of 0 freezes the timer and 2 drains it twice as fast: 1.0 s left, a 0.1 s frame and pace
// 2 leave 0.8 s.
void UnitAction::TickCooldown(float pace)
{
    const float next = cooldownTimer - TavroEngine::Time::get_deltaTime() * pace;
    // std::clamp needs its bounds in order, so a negative cooldown is treated as 0.
    cooldownTimer = std::clamp(next, 0.0f, std::max(cooldown, 0.0f));
}

// Older headings fade by 0.6 per call: (1, 0) followed by (0, 1) gives (0.6, 0.4). The result is
// not normalized.
void HeadingSmoother::Add(TavroEngine::Vector2 v)
{
    value = TavroEngine::Vector2(0.6f * value.x + 0.4f * v.x, 0.6f * value.y + 0.4f * v.y);
}

namespace
{
pravik::FieldInfo kActionFields[] = {
    PRAVIK_FIELD(UnitAction, targetFilter, kField),  PRAVIK_FIELD(UnitAction, effectKind, kField),
    PRAVIK_FIELD(UnitAction, animationId, kField),   PRAVIK_FIELD(UnitAction, minRange, kField),
    PRAVIK_FIELD(UnitAction, maxRange, kField),      PRAVIK_FIELD(UnitAction, cooldown, kField),
    PRAVIK_FIELD(UnitAction, parametersA, kField),   PRAVIK_FIELD(UnitAction, parametersB, kField),
    PRAVIK_FIELD(UnitAction, cooldownTimer, kField), PRAVIK_FIELD(UnitAction, sharesCooldown, kField),
};
pravik::MethodInfo kActionMethods[] = {
    PRAVIK_CTOR(UnitAction, kPublicMethod),
    PRAVIK_METHOD(UnitAction, TickCooldown, kPublicMethod),
    PRAVIK_METHOD(UnitAction, ResetCooldown, kPublicMethod),
    PRAVIK_METHOD(UnitAction, get_IsReady, kAccessorMethod),
    PRAVIK_METHOD(UnitAction, get_SharesCooldown, kAccessorMethod),
    PRAVIK_METHOD(UnitAction, set_SharesCooldown, kAccessorMethod),
};
pravik::FieldInfo kSmootherFields[] = {PRAVIK_FIELD(HeadingSmoother, value, kField)};
pravik::MethodInfo kSmootherMethods[] = {
    PRAVIK_CTOR(HeadingSmoother, kPublicMethod),
    PRAVIK_METHOD(HeadingSmoother, Add, kPublicMethod),
    PRAVIK_METHOD(HeadingSmoother, get_Value, kAccessorMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(UnitAction, {.image = kGameImage,
                                 .name = "UnitAction",
                                 .flags = pravik::kTypePublic | pravik::kTypeSerializable,
                                 .fields = kActionFields,
                                 .methods = kActionMethods});
PRAVIK_DEFINE_CLASS(HeadingSmoother, {.image = kGameImage,
                                      .name = "HeadingSmoother",
                                      .fields = kSmootherFields,
                                      .methods = kSmootherMethods});

} // namespace game
