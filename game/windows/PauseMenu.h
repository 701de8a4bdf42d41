#pragma once
// PauseMenu: the window the in-stage HUD opens and closes with Toggle.
// Opening pauses the stage, lowers the music to 30 % of the stored volume,
// dims the stage, shows a random tip and pops the window in; closing
// reverses each step. Its buttons open the HUD's options and ask, through
// two-button pop-ups, before the HUD leaves or restarts the stage. Every
// animation runs on unscaled time, so it plays with the stage stopped. The
// menu sits on an object that stays active; the window part it scales is
// shown and hidden, so the fades outlive the shrink.
#include <cstdint>

#include "managed/engine/core/PravikBehaviour.h"
#include "platform/pravik/Array.h"
#include "platform/pravik/Delegate.h"
#include "platform/pravik/Routine.h"

namespace TavroEngine
{
class Transform;
} // namespace TavroEngine

namespace game
{

class HudController;
class px2dBaseSprite;
class px2dTextMesh;

class PauseMenu : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(PauseMenu, TavroEngine::PravikBehaviour)
public:
    static constexpr const char* kClickSound = "click";
    static constexpr const char* kTipPrefix = "- ";
    static constexpr const char* kTipTitleKey = "#tip_title";
    static constexpr const char* kTipSeparator = ": ";
    static constexpr const char* kConfirmKey = "#pause_confirm";
    static constexpr const char* kLeaveKey = "#pause_leave";
    static constexpr const char* kRetryKey = "#pause_retry";
    static constexpr const char* kDeclineKey = "#pause_stay";
    static constexpr const char* kPopupParent = "PopupRoot"; // the HUD's pop-up root
    static constexpr float kMusicShare = 0.3f;
    static constexpr float kDimmedAlpha = 0.6f;
    static constexpr const char* kPopIn = "PopIn";
    static constexpr const char* kShrinkOut = "ShrinkOut";
    static constexpr const char* kTweenSpriteAlpha = "TweenSpriteAlpha";
    static constexpr const char* kTweenTextAlpha = "TweenTextAlpha";

    void Ctor() { TavroEngine::PravikBehaviour::Ctor(); }

    void Toggle();
    void OnOptions();
    void ConfirmFirst();
    void ConfirmSecond();

    void FadeInDimmer();
    void FadeOutDimmer();
    void ShowTip();
    void HideTip();

    pravik::Routine PopIn();
    pravik::Routine ShrinkOut();
    // (target, alpha, seconds): a sprite, a text mesh.
    pravik::Routine TweenSpriteAlpha(pravik::Array<pravik::Object*>* arguments);
    pravik::Routine TweenTextAlpha(pravik::Array<pravik::Object*>* arguments);

    HudController* hud;
    TavroEngine::Transform* windowTransform;
    px2dBaseSprite* dimmer;
    pravik::Array<px2dTextMesh*>* tipTexts;
    bool isOpen;

private:
    // The music volume the player stored (0 when none).
    static float StoredMusicVolume();
    static pravik::Array<pravik::Object*>* Tween(pravik::Object* target, float alpha, float seconds);
    void Confirm(const char* confirmKey, System::Action* action);
};

} // namespace game
