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
    static constexpr const char* kFadeRoutine = "FadeRoutine";
    static constexpr const char* kPulseRoutine = "PulseRoutine";

    void Ctor() { TavroEngine::PravikBehaviour::Ctor(); }

    // A new fade replaces one still running, so the last request decides
    // where the sprite ends.
    void FadeTo(float alpha, float duration);
    void StartPulse();
    void StopPulse();

    // (sprite, target alpha, duration) boxed.
    pravik::Routine FadeRoutine(pravik::Array<pravik::Object*>* arguments);
    pravik::Routine PulseRoutine();

    px2dBaseSprite* sprite;
    bool fading; // a fade runs: the pulse stands still
};

} // namespace game
