#pragma once
// PopInWindow: a small window for screens outside the panel base: Show
// fades a dimmer in and pops the window in with an overshoot, Hide fades
// the dimmer out and shrinks the window away. A request while an animation
// runs is ignored; two hooks run after each animation for windows built on
// it. The pop-in and the dimmer run on unscaled time, the shrink on game
// time.
#include "managed/engine/core/PravikBehaviour.h"
#include "platform/pravik/Routine.h"

namespace TavroEngine
{
class Transform;
} // namespace TavroEngine

namespace game
{

class px2dBaseSprite;

class PopInWindow : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(PopInWindow, TavroEngine::PravikBehaviour)
public:
    static constexpr const char* kPopIn = "PopIn";
    static constexpr const char* kShrinkOut = "ShrinkOut";
    static constexpr const char* kDimmerIn = "DimmerIn";
    static constexpr const char* kDimmerOut = "DimmerOut";
    static constexpr float kDimmedAlpha = 0.6f;

    void Ctor() { TavroEngine::PravikBehaviour::Ctor(); }

    bool IsShown();
    void Show();
    void Hide();
    virtual void OnShown() {}
    virtual void OnHidden() {}

    pravik::Routine PopIn();
    pravik::Routine ShrinkOut();
    pravik::Routine DimmerIn();
    pravik::Routine DimmerOut();

    TavroEngine::Transform* windowTransform;
    px2dBaseSprite* dimmer; // may be null: no dimming
    bool busy;
};

} // namespace game
