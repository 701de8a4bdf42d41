#pragma once
// PopupSpawner: the game's modal message pop-ups, and the queue that keeps
// them one at a time. A screen asks for a pop-up through one of the static
// Show operations and forgets it: the pop-up opens, waits for one of its
// buttons, runs that button's action and destroys itself. A pop-up asked for
// while another is on screen waits, inactive, and comes up (first in, first
// out) when the one before it is closed. The behaviour sits on the pop-up
// prefab; the queue and the current pop-up are static and outlive scenes.
#include <cstdint>

#include "managed/engine/core/PravikBehaviour.h"
#include "platform/pravik/Array.h"
#include "platform/pravik/Delegate.h"
#include "platform/pravik/Routine.h"
#include "platform/pravik/collections/List.h"

namespace TavroEngine
{
class GameObject;
class Transform;
} // namespace TavroEngine

namespace game
{

class px2dBaseSprite;
class px2dTextMesh;

class PopupSpawner : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(PopupSpawner, TavroEngine::PravikBehaviour)
public:
    static constexpr const char* kPopupPrefabPath = "ui/popup";
    static constexpr const char* kIconPopupPrefabPath = "ui/popup_icon";
    static constexpr const char* kClickSound = "click";
    static constexpr const char* kIconButtonKey = "#popup_ok";
    static constexpr const char* kSmallSizeMessage =
        "A pop-up cannot be smaller than 320 x 120; its size is kept.";
    static constexpr const char* kOpenRoutine = "OpenAnimation";
    static constexpr int32_t kMinWidth = 320;
    static constexpr int32_t kMinHeight = 120;
    static constexpr int32_t kLaidOutHeight = 120; // the height the prefab's buttons are placed for
    static constexpr int32_t kButtonCount = 3;

    void Ctor();

    // The common first half of the standard pop-ups: clone, parent, message
    // and the queue; starts the current pop-up's opening.
    static PopupSpawner* CreatePopup(System::String* message, TavroEngine::Transform* parent);
    // One button (the first); the action may be null.
    static PopupSpawner* ShowNotice(System::String* message, TavroEngine::Transform* parent,
                                    System::String* buttonLabel, System::Action* action);
    // Two buttons (the second and third).
    static PopupSpawner* ShowChoice(System::String* message, TavroEngine::Transform* parent,
                                    System::String* secondLabel, System::Action* secondAction,
                                    System::String* thirdLabel, System::Action* thirdAction);
    // The icon pop-up: a message, a caption and an icon over one button.
    static PopupSpawner* ShowIconNotice(System::String* message, TavroEngine::Transform* parent,
                                        System::String* caption, System::String* iconSprite,
                                        System::Action* action);
    // Drops every waiting pop-up; the one on screen stays.
    static void ClearWaiting();
    static void ShowNext();

    // Sizes in the background sprite's pixels; below 320 x 120 logged and
    // ignored.
    void SetWindowSize(int32_t width, int32_t height);
    void OnFirstButton() { PressButton(0); }
    void OnSecondButton() { PressButton(1); }
    void OnThirdButton() { PressButton(2); }
    void PlayOpen();
    pravik::Routine OpenAnimation();

    px2dTextMesh* messageText;
    px2dTextMesh* captionText;
    px2dBaseSprite* iconSprite;
    pravik::Array<TavroEngine::GameObject*>* buttons;
    pravik::Array<px2dTextMesh*>* buttonLabels;
    pravik::Array<System::Action*>* buttonActions; // an empty slot only closes

    static System::Collections::Generic::List<TavroEngine::GameObject*>* waitingPopups;
    static PopupSpawner* currentPopup;

private:
    static PopupSpawner* Clone(const char* prefabPath, System::String* message,
                               TavroEngine::Transform* parent);
    void SetButtonsActive(bool first, bool second, bool third);
    void PressButton(int32_t index);
};

} // namespace game
