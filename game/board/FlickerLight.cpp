/*
 * Starts a coroutine that rescales and fades the inherited sprite at a fixed step, without end.
 * Each pass draws fresh values instead of adjusting the last ones, so size and alpha never drift
 * out of range.
 */
#include "game/board/FlickerLight.h"

#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/sprites/px2dBaseSprite.h"
#include "managed/engine/core/Random.h"
#include "managed/engine/core/YieldDirective.h"

namespace game
{

using TavroEngine::Random;

void FlickerLight::Start()
{
    StartCoroutine(System::String::New(kFlickerRoutine));
}

pravik::Routine FlickerLight::Flicker()
{
    // Waiting first leaves the sprite's initial look for one step; sprite must be set by the time
    // this wait ends.
    co_yield pravik::New<TavroEngine::WaitForSeconds>(kStep);
    for (;;)
    {
        // One draw serves all three axes, which keeps the proportions; alpha gets its own.
        const float s = Random::Range(0.85f, 1.05f);
        sprite->SetScale(TavroEngine::Vector3(s, s, s));
        sprite->SetColor(TavroEngine::Color(1.0f, 1.0f, 1.0f, Random::Range(0.8f, 1.0f)));
        co_yield pravik::New<TavroEngine::WaitForSeconds>(kStep);
    }
}

namespace
{
pravik::MethodInfo kFlickerLightMethods[] = {
    PRAVIK_CTOR(FlickerLight, kPublicMethod),
    PRAVIK_METHOD(FlickerLight, Start, kPrivateMethod),
    PRAVIK_METHOD(FlickerLight, Flicker, kPrivateMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(FlickerLight, {.image = kGameImage,
                                   .name = "FlickerLight",
                                   .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                   .methods = kFlickerLightMethods});

} // namespace game
