#pragma once
// HudMessageLabel: one message line of the HUD: a coloured text over a
// black shadow that stays 2 s of game time and 2 s more of real time, then
// fades over 0.5 s. A new message restarts the hold.
#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/math/Color.h"
#include "platform/pravik/Array.h"
#include "platform/pravik/Routine.h"

namespace game
{

class px2dTextMesh;

class HudMessageLabel : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(HudMessageLabel, TavroEngine::PravikBehaviour)
public:
    static constexpr float kGameHold = 2.0f;    // seconds of game time
    static constexpr float kRealHold = 2.0f;    // then of unscaled time
    static constexpr float kFadeSeconds = 0.5f; // unscaled
    static constexpr const char* kFadeRoutine = "FadeOut";

    void Ctor() { TavroEngine::PravikBehaviour::Ctor(); }

    void Show(System::String* text, TavroEngine::Color colour);
    pravik::Routine FadeOut();

    // [0] the coloured text, [1] its shadow.
    pravik::Array<px2dTextMesh*>* texts;
};

} // namespace game
