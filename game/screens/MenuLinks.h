#pragma once
// MenuLinks: where the menu screens hand over to the windows around them:
// a scene change behind the black fade or behind the door curtain, the
// one- and two-button pop-ups, the level-up window, the tutorial's steps and
// the cloud-save service. Each is one call here, so that a screen reads the
// same whichever window serves it. A window whose prefab the resources lack
// is logged and the link does the plain thing (the scene loads at once, no
// pop-up shows, the level-up window counts as closed at once); a failure of
// the cloud is logged and costs only the cloud's part. The last scene asked
// for is kept, so that a screen's owner (and its tests) can tell what a
// screen asked for.
#include <cstdint>

#include "game/plugins/GameMetadata.h"
#include "platform/pravik/Delegate.h"
#include "platform/pravik/String.h"

namespace TavroEngine
{
class Transform;
}

namespace game
{

class MenuLinks final : public pravik::Object
{
    PRAVIK_OBJECT(MenuLinks, pravik::Object)
public:
    static constexpr const char* kOkKey = "$popup.ok";
    static constexpr const char* kYesKey = "$popup.yes";
    static constexpr const char* kNoKey = "$popup.no";

    // The black fade's scene change.
    static void FadeToScene(System::String* name);
    // The door curtain's scene change.
    static void CurtainToScene(System::String* name);
    // The level-up window for the level; `closed` runs when it is closed.
    static void OpenLevelUp(int32_t level, System::Action* closed);
    // A one-button notice; its button runs `confirm` (may be null).
    static pravik::Object* ShowNotice(System::String* text, float width, float height,
                                      System::Action* confirm);
    // A two-button choice; the first button runs `confirm`, the second
    // `cancel` (either may be null). Answers the pop-up, or null when none
    // was made.
    static pravik::Object* ShowChoice(System::String* text, float width, float height,
                                      System::Action* confirm, System::Action* cancel);
    // The cloud-save service's refresh: the first makes it ready, later ones
    // synchronise (nothing while there is no cloud).
    static void RefreshCloud();
    // The stage map's backup of the local progress to the automatic cloud
    // slot: a refresh, then the service's upload rule.
    static void BackUpToCloud();
    // Whether a pop-up answered by ShowChoice is still on screen; presses
    // its button (1..3), which runs that button's action and closes it.
    static bool IsPopupLive(pravik::Object* popup);
    static void PressPopupButton(pravik::Object* popup, int32_t button);
    // Moves a pop-up's button (1..3) to a place of its own in the pop-up,
    // after the sizing has laid the buttons out; nothing without a pop-up.
    static void PlacePopupButton(pravik::Object* popup, int32_t button, float x, float y, float z);
    // The tutorial: its current step, a step started when it follows it,
    // a step completed when it is the current one (answers whether it was),
    // the start of a one-time tutorial of a kind, and the transform its
    // pointer points at on the stage map.
    static int32_t TutorialStep();
    static void StartTutorialStep(int32_t step);
    static bool CompleteTutorialStep(int32_t step);
    static void BeginTutorial(int32_t kind);
    static void SetTutorialPointerTarget(TavroEngine::Transform* target);

    // What was asked for last, and how many scene changes in all.
    static System::String* lastScene;
    static int32_t sceneRequests;
    static int32_t levelUpRequests;
    static int32_t popupRequests;
    // Back to a fresh run.
    static void Reset();
};

} // namespace game
