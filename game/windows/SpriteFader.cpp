#include "game/windows/SpriteFader.h"

#include <cmath>

#include "game/plugins/GameMath.h"
#include "game/toolkit2d/sprites/px2dBaseSprite.h"
#include "managed/engine/core/Time.h"

namespace game
{

namespace
{
using System::String;
using TavroEngine::Color;

void SetAlpha(px2dBaseSprite* sprite, float alpha)
{
    Color colour = sprite->GetColor();
    colour.a = alpha;
    sprite->SetColor(colour);
}
} // namespace

void SpriteFader::FadeTo(float alpha, float duration)
{
    FadeToStepped(alpha, duration, TavroEngine::Time::get_unscaledDeltaTime());
}

void SpriteFader::FadeToStepped(float alpha, float duration, float frameStep)
{
    fading = true;
    // A fade to full starts from clear white: that colour goes in one write
    // with the alpha of the first step, which the fade takes now.
    Color colour = alpha == 1.0f ? Color(1.0f, 1.0f, 1.0f, 0.0f) : sprite->GetColor();
    // A new fade replaces the running one.
    fadeFrom = colour.a;
    fadeTarget = alpha;
    fadeSeconds = duration;
    fadeElapsed = 0.0f;
    fadeRunning = true;
    // A first step of no time (a fade begun before a frame has passed) stays
    // at the start, where the ease's weight is +0 exactly: the step's own
    // sum with that weight, without working the weight out.
    if (frameStep == 0.0f && duration > 0.0f)
        colour.a = fadeFrom - (fadeFrom - fadeTarget) * 0.0f;
    else
        colour.a = NextFadeAlpha(frameStep);
    sprite->SetColor(colour);
}

void SpriteFader::StopFade()
{
    fadeRunning = false;
}

void SpriteFader::Update()
{
    if (fadeRunning)
        StepFade(TavroEngine::Time::get_unscaledDeltaTime());
}

void SpriteFader::StepFade(float dt)
{
    SetAlpha(sprite, NextFadeAlpha(dt));
}

float SpriteFader::NextFadeAlpha(float dt)
{
    if (fadeElapsed <= fadeSeconds)
    {
        fadeElapsed += dt;
        const float t = Sine(fadeElapsed / fadeSeconds * kHalfPi);
        return fadeFrom - (fadeFrom - fadeTarget) * t;
    }
    fading = false;
    fadeRunning = false;
    return fadeTarget;
}

void SpriteFader::StartPulse()
{
    StartCoroutine(String::New(kPulseRoutine));
}

void SpriteFader::StopPulse()
{
    StopCoroutine(String::New(kPulseRoutine));
}

pravik::Routine SpriteFader::PulseRoutine()
{
    float elapsed = 0.0f;
    for (;;)
    {
        if (!fading)
        {
            elapsed += TavroEngine::Time::get_unscaledDeltaTime();
            sprite->SetColor(Color(1.0f, 1.0f, 1.0f, 0.8f + 0.2f * std::sin(4.0f * elapsed)));
        }
        co_yield nullptr;
    }
}

namespace
{
pravik::FieldInfo kSpriteFaderFields[] = {
    PRAVIK_FIELD(SpriteFader, sprite, pravik::kFieldPublic),
    PRAVIK_FIELD(SpriteFader, fading, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(SpriteFader, fadeRunning, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(SpriteFader, fadeFrom, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(SpriteFader, fadeTarget, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(SpriteFader, fadeSeconds, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(SpriteFader, fadeElapsed, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
};
pravik::MethodInfo kSpriteFaderMethods[] = {
    PRAVIK_CTOR(SpriteFader, kPublicMethod),
    PRAVIK_METHOD(SpriteFader, FadeTo, kPublicMethod),
    PRAVIK_METHOD(SpriteFader, StartPulse, kPublicMethod),
    PRAVIK_METHOD(SpriteFader, StopPulse, kPublicMethod),
    PRAVIK_METHOD(SpriteFader, StopFade, kPublicMethod),
    PRAVIK_METHOD(SpriteFader, Update, kPrivateMethod),
    PRAVIK_METHOD(SpriteFader, PulseRoutine, kPrivateMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(SpriteFader, {.image = kGameImage,
                                  .name = "SpriteFader",
                                  .fields = kSpriteFaderFields,
                                  .methods = kSpriteFaderMethods});

} // namespace game
