#pragma once
// MenuLinks: where the menu screens hand over to the windows around them:
// a scene change behind the black fade or behind the door curtain, the
// level-up window, the one- and two-button pop-ups, the cloud-save service
// and the tutorial's steps. Each is one call here, so that a screen reads
// the same whichever window serves it; until a window of its own exists a
// link does the plain thing (a scene change loads the scene at once, a
// pop-up answers nothing). The last scene asked for is kept, so that a
// screen's owner (and its tests) can tell what a screen asked for.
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

class StageInfo;
class UIPanel;

class MenuLinks final : public pravik::Object
{
    PRAVIK_OBJECT(MenuLinks, pravik::Object)
public:
    // The black fade's scene change.
    static void FadeToScene(System::String* name);
    // The door curtain's scene change.
    static void CurtainToScene(System::String* name);
    // The level-up window for the level; `closed` runs when it is closed.
    static void OpenLevelUp(int32_t level, System::Action* closed);
    // A one-button notice; its button runs `confirm` (may be null).
    static void ShowNotice(System::String* text, float width, float height, System::Action* confirm);
    // A two-button choice; the first button runs `confirm`, the second
    // `cancel` (either may be null). Answers the pop-up's game object, or
    // null when none was made.
    static pravik::Object* ShowChoice(System::String* text, float width, float height,
                                      System::Action* confirm, System::Action* cancel);
    // The cloud-save service's refresh (nothing while there is none).
    static void RefreshCloud();
    // The stage map's backup of the local progress to the first cloud slot,
    // under the cloud-save service's rule (nothing while there is none).
    static void BackUpToCloud();
    // Whether a pop-up answered by ShowChoice is still on screen; presses
    // its button (1..3) without running an action.
    static bool IsPopupLive(pravik::Object* popup);
    static void PressPopupButton(pravik::Object* popup, int32_t button);
    // The stage panel opened for a picked stage.
    static void OpenStagePanel(UIPanel* panel, StageInfo* stage);
    // The tutorial: the step completed when it is the current one (answers
    // whether it was), and the start of a tutorial of a kind.
    static bool CompleteTutorialStep(int32_t step);
    static void BeginTutorial(int32_t kind);

    // The transform the tutorial's pointer points at on the stage map.
    static TavroEngine::Transform* tutorialPointerTarget;

    // What was asked for last, and how many scene changes in all.
    static System::String* lastScene;
    static int32_t sceneRequests;
    static int32_t levelUpRequests;
    static int32_t popupRequests;
    // Back to a fresh run.
    static void Reset();
};

} // namespace game
