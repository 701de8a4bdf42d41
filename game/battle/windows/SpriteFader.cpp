/*
 * Drives a sprite's alpha from two named coroutines that share the fading flag. FadeTo raises the
 * flag before its routine starts, and the routine lowers it only after writing the exact target.
 * The pulse keeps running meanwhile but leaves the sprite alone, since both write the same colour
 * and would overwrite each other.
 */
#include "game/battle/windows/SpriteFader.h"

#include <cmath>

#include "game/toolkit2d/sprites/px2dBaseSprite.h"
#include "managed/engine/core/Time.h"
#include "platform/pravik/Boxing.h"

namespace game
{

namespace
{
using System::String;
using TavroEngine::Color;

constexpr float kHalfPi = 1.5707964f;

void SetAlpha(px2dBaseSprite* sprite, float alpha)
{
    Color colour = sprite->GetColor();
    colour.a = alpha;
    sprite->SetColor(colour);
}
} // namespace

void SpriteFader::FadeTo(float alpha, float duration)
{
    fading = true;
    // Has to come before the routine starts, which reads its starting alpha from the sprite: a
    // fade to exactly 1 thus runs from 0.
    if (alpha == 1.0f)
        sprite->SetColor(Color(1.0f, 1.0f, 1.0f, 0.0f));
    auto* arguments = pravik::Array<pravik::Object*>::New(3);
    arguments->Data()[0] = sprite;
    arguments->Data()[1] = pravik::Box(alpha);
    arguments->Data()[2] = pravik::Box(duration);
    String* name = String::New(kFadeRoutine);
    // Stopping by name ends a running fade before it can lower the flag, so fading stays true
    // until the new routine finishes.
    StopCoroutine(name);
    StartCoroutine(name, arguments);
}

void SpriteFader::StartPulse()
{
    StartCoroutine(String::New(kPulseRoutine));
}

void SpriteFader::StopPulse()
{
    StopCoroutine(String::New(kPulseRoutine));
}

pravik::Routine SpriteFader::FadeRoutine(pravik::Array<pravik::Object*>* arguments)
{
    px2dBaseSprite* faded = pravik::As<px2dBaseSprite>((*arguments)[0]);
    const float target = pravik::Unbox<float>((*arguments)[1]);
    const float length = pravik::Unbox<float>((*arguments)[2]);
    const float start = faded->GetColor().a;
    float elapsed = 0.0f;
    while (elapsed <= length)
    {
        elapsed += TavroEngine::Time::get_unscaledDeltaTime();
        // A quarter sine eases out: from 0 to 1, half the length gives sin(pi/4), an alpha near
        // 0.71. The last step can overshoot length, hence the exact write after the loop.
        const float t = std::sin(elapsed / length * kHalfPi);
        SetAlpha(faded, start - (start - target) * t);
        co_yield nullptr;
    }
    SetAlpha(faded, target);
    fading = false;
}

pravik::Routine SpriteFader::PulseRoutine()
{
    float elapsed = 0.0f;
    for (;;)
    {
        if (!fading)
        {
            // Time counts only while no fade runs, so the pulse resumes at the phase where it
            // stopped. One cycle takes 2 pi / 4, about 1.57 s.
            elapsed += TavroEngine::Time::get_unscaledDeltaTime();
            sprite->SetColor(Color(1.0f, 1.0f, 1.0f, 0.8f + 0.2f * std::sin(4.0f * elapsed)));
        }
        co_yield nullptr;
    }
}

namespace
{
pravik::FieldInfo kFaderFields[] = {
    PRAVIK_FIELD(SpriteFader, sprite, pravik::kFieldPublic),
    PRAVIK_FIELD(SpriteFader, fading, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
};
pravik::MethodInfo kFaderMethods[] = {
    PRAVIK_CTOR(SpriteFader, kPublicMethod),
    PRAVIK_METHOD(SpriteFader, FadeTo, kPublicMethod),
    PRAVIK_METHOD(SpriteFader, StartPulse, kPublicMethod),
    PRAVIK_METHOD(SpriteFader, StopPulse, kPublicMethod),
    PRAVIK_METHOD(SpriteFader, FadeRoutine, kPrivateMethod),
    PRAVIK_METHOD(SpriteFader, PulseRoutine, kPrivateMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(SpriteFader, {.image = kGameImage,
                                  .name = "SpriteFader",
                                  .fields = kFaderFields,
                                  .methods = kFaderMethods});

} // namespace game
