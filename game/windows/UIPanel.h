#pragma once
// UIPanel: the base of every window, menu and pop-up that opens and closes as
// a whole. The panel's game object is shown while active; a show or hide
// animates the window content (the body: a drop from above or a growth from
// nothing, with an overshoot that settles) and fades a dimming sprite laid
// over the game behind. Subclasses react through six hooks. Requests at the
// wrong time (a show of a shown or busy panel, a hide of a hidden or busy
// one) are ignored, never queued.
#include <cstdint>

#include "game/plugins/GameMetadata.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "platform/pravik/Routine.h"

namespace game
{

class px2dBaseSprite;

enum class UIPanelAnimation : int32_t
{
    None = 0,  // shown and hidden at once
    Scale = 1, // grows from (0, 0, 1) to (1, 1, 1)
    Slide = 2, // drops in from 3.8 units above its rest
};
PRAVIK_ENUM(UIPanelAnimation);

class UIPanel : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(UIPanel, TavroEngine::PravikBehaviour)
public:
    static constexpr float kDimmerAlpha = 0.6f;
    static constexpr float kDimmerTimeFactor = 0.7f;
    static constexpr float kSlideHeight = 3.8f;

    // Duration 0.4, settle 0.1, overshoot 0.1, unscaled time, dimmer on.
    void Ctor();

    // The game object's own active flag, not the hierarchy's.
    bool IsShown();
    void SetBody(TavroEngine::GameObject* value) { body = value; }
    // ShowAnimated(dim, 0).
    void Show(bool dim) { ShowAnimated(dim, 0.0f); }
    // The animation starts after `delay` seconds of game time (none when 0).
    void ShowAnimated(bool dim, float delay);
    void Hide();

    // The hooks, in slot order; only the last does something in the base.
    // `firstTime` is true until the panel has initialised: an override may set
    // the body on the first show and its resting height is then recorded.
    virtual void OnShow(bool firstTime);
    virtual void OnShowAnimationBegin();
    virtual void OnShown();
    virtual void OnHideAnimationBegin();
    virtual void OnHidden();
    // Bound to the dimmer's click: a tap beside the window closes it.
    virtual void OnDimmerClicked();

    bool IsBusy() { return busy; }
    bool IsInitialised() { return initialised; }
    float GetRestY() { return restY; }

    TavroEngine::GameObject* body; // may be null
    px2dBaseSprite* dimmer;        // may be null
    UIPanelAnimation animation;
    float duration;   // seconds of one show or hide
    float settleTime; // seconds of the settle and the anticipation
    float overshoot;  // fraction of the travel
    bool useUnscaledTime;
    bool busy;          // an animated show or hide runs
    bool dimBackground; // set by every ShowAnimated, used by the next Hide
    bool initialised;
    float restY; // the body's local y when the panel initialised

    // Runs once, on the first show or hide: the resting height and the
    // dimmer's click binding are fixed from then on.
    void Initialize();
    // The body's value: its local y for a slide, its scale for a growth.
    void ApplyBodyValue(float value);
    float TimeStep();

    pravik::Routine AnimateShow(float from, float to, float length, float delay);
    pravik::Routine AnimateHide(float from, float to, float length, float delay);
    pravik::Routine FadeDimmer(float from, float to, float length, float delay);

    void SetDimmerAlpha(float alpha);
    void StartFade(float from, float to, float delay);
};

} // namespace game
