#pragma once
// UnlockNotice: the HUD's notice that traps are waiting in the load-out: it
// drops into view from above its resting place, its "new" badge wobbles
// while something is new in this stage, and a tap opens the load-out panel.
// It lifts away at the first placement of the stage and when the battle
// starts.
//
// Both slides move between two fixed places (raised, where the scene puts
// the notice, and 0.41 below it), and each cancels the other: a second
// show does not sink the notice further, and a lift still running does
// not hide a notice shown after it.
#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/math/Vector3.h"
#include "platform/pravik/Routine.h"

namespace TavroEngine
{
class GameObject;
}

namespace game
{

class HudController;

class UnlockNotice : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(UnlockNotice, TavroEngine::PravikBehaviour)
public:
    static constexpr float kDrop = 0.41f;
    static constexpr float kDropSeconds = 0.15f;
    static constexpr float kLiftSeconds = 0.08f;
    static constexpr float kWobbleRate = 8.0f;
    static constexpr float kWobbleReach = 0.04f;
    static constexpr const char* kDropRoutine = "DropIn";
    static constexpr const char* kLiftRoutine = "LiftOut";
    static constexpr const char* kWobbleRoutine = "Wobble";
    static constexpr const char* kClickSound = "button_click";

    void Ctor() { TavroEngine::PravikBehaviour::Ctor(); }

    void Show(bool badgeVisible);
    void SetBadge(bool visible);
    void Hide();
    void OnTapped();
    // Moves the notice and both of its places (the screen fit).
    void Shift(float dy);

    pravik::Routine DropIn();
    pravik::Routine LiftOut();
    pravik::Routine Wobble();

    HudController* hud;
    TavroEngine::GameObject* badge;
    bool placed;                 // the raised place is known
    TavroEngine::Vector3 raised; // local position out of view

private:
    void TakePlace();
    pravik::Routine Slide(TavroEngine::Vector3 end, float seconds, bool hideAtEnd);
};

} // namespace game
