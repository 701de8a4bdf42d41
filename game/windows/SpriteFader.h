#pragma once
// SpriteFader: fades a toolkit sprite to a target alpha on unscaled time and
// can make it pulse between 0.6 and 1 while no fade runs. A fade to full
// opacity starts from transparent white.
#include "game/plugins/GameMetadata.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "platform/pravik/Array.h"
#include "platform/pravik/Routine.h"

namespace game
{

class px2dBaseSprite;

class SpriteFader final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(SpriteFader, TavroEngine::PravikBehaviour)
public:
    static constexpr const char* kPulseRoutine = "PulseRoutine";

    void Ctor() { TavroEngine::PravikBehaviour::Ctor(); }

    // A new fade replaces one still running, so the last request decides
    // where the sprite ends. It steps in the frame's Update, so that a menu
    // fading in and out again and again makes nothing new.
    void FadeTo(float alpha, float duration);
    // The same with the frame's real time step as the caller read it.
    void FadeToStepped(float alpha, float duration, float frameStep);
    // The running fade stands where it is (the pulse stays held).
    void StopFade();
    void StartPulse();
    void StopPulse();
    void Update();

    pravik::Routine PulseRoutine();
    void StepFade(float dt);
    // The alpha the fade's next step of dt brings the sprite to, the end once
    // it is through (the fade then stops).
    float NextFadeAlpha(float dt);

    px2dBaseSprite* sprite;
    bool fading; // a fade runs: the pulse stands still

    bool fadeRunning;
    float fadeFrom, fadeTarget, fadeSeconds, fadeElapsed;
};

} // namespace game
