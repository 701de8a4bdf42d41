/*
 * Builds message pop-ups from prefabs and puts them on screen one at a time. Two statics hold the
 * state: the current pop-up, and a queue of inactive clones behind it. The Show methods go through
 * Clone, which decides between the two, then fill in labels and one action per button. PressButton
 * runs the chosen action, destroys the pop-up and lets ShowNext bring up the oldest one waiting.
 * Both statics are shared by all callers, so a pop-up from one screen can wait behind another
 * screen's.
 */
#include "game/windows/PopupSpawner.h"

#include <cmath>

#include "game/flow/GameGlobals.h"
#include "game/plugins/GameMetadata.h"
#include "game/text/TextLocalizer.h"
#include "game/toolkit2d/sprites/px2dBaseSprite.h"
#include "game/toolkit2d/sprites/px2dSlicedSprite.h"
#include "game/toolkit2d/text/px2dTextMesh.h"
#include "managed/engine/core/Debug.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Resources.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/math/Mathf.h"
#include "platform/pravik/Cast.h"

namespace game
{

using System::String;
using TavroEngine::GameObject;
using TavroEngine::Object;
using TavroEngine::Transform;
using TavroEngine::Vector3;

// The pop-up on screen is not in this list; ShowNext takes an entry out before making it current.
System::Collections::Generic::List<GameObject*>* PopupSpawner::waitingPopups = nullptr;
PopupSpawner* PopupSpawner::currentPopup = nullptr;

namespace
{
// The list is made on first use, so the code here reaches it through this function and not through
// the static, which may still be null.
System::Collections::Generic::List<GameObject*>* Waiting()
{
    if (PopupSpawner::waitingPopups == nullptr)
        PopupSpawner::waitingPopups = pravik::New<System::Collections::Generic::List<GameObject*>>();
    return PopupSpawner::waitingPopups;
}
} // namespace

void PopupSpawner::Ctor()
{
    TavroEngine::PravikBehaviour::Ctor();
}

PopupSpawner* PopupSpawner::Clone(const char* prefabPath, String* message, Transform* parent)
{
    auto* prefab = TavroEngine::Resources::Load<GameObject>(String::New(prefabPath));
    GameObject* clone = Object::Instantiate<GameObject>(prefab);
    Transform* transform = clone->get_transform();
    // The local position is read before the parent changes and written back after, so the pop-up
    // keeps the prefab's offset under whatever parent it is given.
    const Vector3 placed = transform->get_localPosition();
    transform->set_parent(parent);
    transform->set_localPosition(placed);
    auto* popup = pravik::NotNull(clone->GetComponent<PopupSpawner>());
    pravik::NotNull(popup->messageText)->SetText(message);
    // A pop-up on screen (a destroyed one counts as none) keeps its place;
    // the new one waits, inactive, behind the others.
    if (Object::op_Implicit(currentPopup))
    {
        clone->SetActive(false);
        Waiting()->Add(clone);
    }
    else
    {
        currentPopup = popup;
    }
    return popup;
}

// The pop-up returned may be a queued, inactive one; the caller can still fill it in, and ShowNext
// plays its opening when its turn comes.
PopupSpawner* PopupSpawner::CreatePopup(String* message, Transform* parent)
{
    PopupSpawner* popup = Clone(kPopupPrefabPath, message, parent);
    currentPopup->PlayOpen();
    return popup;
}

PopupSpawner* PopupSpawner::ShowNotice(String* message, Transform* parent, String* buttonLabel,
                                       System::Action* action)
{
    PopupSpawner* popup = CreatePopup(message, parent);
    // The one-button layout uses slot 0 for the button, the label and the action, so that the
    // index PressButton receives finds all three.
    popup->SetButtonsActive(true, false, false);
    (*pravik::NotNull(popup->buttonLabels))[0]->SetText(buttonLabel);
    // The array has a place for each button, though one is filled; the others stay null, and
    // PressButton accepts that.
    popup->buttonActions = pravik::Array<System::Action*>::New(kButtonCount);
    (*popup->buttonActions)[0] = action;
    return popup;
}

// Uses slots 1 and 2 and hides the single button of slot 0. Either action may be null: the pause
// menu passes null for its declining button, which then just closes the pop-up.
PopupSpawner* PopupSpawner::ShowChoice(String* message, Transform* parent, String* secondLabel,
                                       System::Action* secondAction, String* thirdLabel,
                                       System::Action* thirdAction)
{
    PopupSpawner* popup = CreatePopup(message, parent);
    popup->SetButtonsActive(false, true, true);
    (*pravik::NotNull(popup->buttonLabels))[1]->SetText(secondLabel);
    (*popup->buttonLabels)[2]->SetText(thirdLabel);
    popup->buttonActions = pravik::Array<System::Action*>::New(kButtonCount);
    (*popup->buttonActions)[1] = secondAction;
    (*popup->buttonActions)[2] = thirdAction;
    return popup;
}

// Works on a prefab of its own, which must have the caption and icon fields set. The buttons'
// active states are left as that prefab has them, and slot 0 takes the label and the action.
PopupSpawner* PopupSpawner::ShowIconNotice(String* message, Transform* parent, String* caption,
                                           String* iconSprite, System::Action* action)
{
    PopupSpawner* popup = Clone(kIconPopupPrefabPath, message, parent);
    popup->buttonActions = pravik::Array<System::Action*>::New(kButtonCount);
    (*popup->buttonActions)[0] = action;
    (*pravik::NotNull(popup->buttonLabels))[0]->SetText(TextLocalizer::Get(String::New(kIconButtonKey)));
    pravik::NotNull(popup->captionText)->SetText(caption);
    pravik::NotNull(popup->iconSprite)->SetSpriteByName(iconSprite);
    currentPopup->PlayOpen();
    return popup;
}

// Expects at least three entries in buttons, in the same order as the labels and the actions.
void PopupSpawner::SetButtonsActive(bool first, bool second, bool third)
{
    pravik::Array<GameObject*>* all = pravik::NotNull(buttons);
    (*all)[0]->SetActive(first);
    (*all)[1]->SetActive(second);
    (*all)[2]->SetActive(third);
}

// Drops the pop-ups not yet shown, without running their actions; the one on screen stays.
void PopupSpawner::ClearWaiting()
{
    auto* waiting = Waiting();
    if (waiting->get_Count() == 0)
        return;
    // Destroying an object does not take it out of the list, so the indices hold until the Clear
    // below.
    for (int32_t i = 0; i < waiting->get_Count(); ++i)
        Object::Destroy(waiting->get_Item(i));
    waiting->Clear();
}

// First in, first out. It does not look at currentPopup itself, so a caller must make sure that
// none is up, as PressButton does.
void PopupSpawner::ShowNext()
{
    auto* waiting = Waiting();
    if (waiting->get_Count() == 0)
        return;
    GameObject* next = waiting->get_Item(0);
    waiting->RemoveAt(0);
    // The clone was made inactive when it was queued and has to be active before its opening
    // coroutine can start.
    next->SetActive(true);
    currentPopup = next->GetComponent<PopupSpawner>();
    currentPopup->PlayOpen();
}

void PopupSpawner::PressButton(int32_t index)
{
    GameGlobals::PlaySfx(String::New(kClickSound));
    // Cleared before the action runs, so that a pop-up the action opens finds the place free and
    // is shown at once. With A on screen and B waiting, an A whose action opens C leaves C
    // current, and B waits until C is pressed.
    currentPopup = nullptr;
    // Both a pop-up without an action array and an empty slot in it mean that the button only
    // closes.
    System::Action* action = buttonActions != nullptr ? (*buttonActions)[index] : nullptr;
    if (action != nullptr)
        action->Invoke();
    // Destroyed after the action, so the pop-up still exists while the action runs.
    Object::Destroy(get_gameObject());
    // An action that opened a pop-up of its own has made that one current; a
    // second would come up over it, so the queue moves only when none is.
    if (!Object::op_Implicit(currentPopup))
        ShowNext();
}

// A size under either minimum is logged and changes nothing. The buttons are moved from where they
// stand by an amount measured from kLaidOutHeight, so the method expects them still at the
// prefab's positions.
void PopupSpawner::SetWindowSize(int32_t width, int32_t height)
{
    if (width < kMinWidth || height < kMinHeight)
    {
        TavroEngine::Debug::Log(String::New(kSmallSizeMessage));
        return;
    }
    pravik::NotNull(get_gameObject()->GetComponent<px2dSlicedSprite>())
        ->SetDimensions(TavroEngine::Vector2(float(width), float(height)));
    // Leaves 40 pixels of the width free of text: a 600 wide window wraps at 560.
    pravik::NotNull(messageText)->SetWrapWidth(width - 40);
    // Sprite pixels to scene units: 0.01.
    const float shift = float(kLaidOutHeight - height) * 0.5f * 0.01f;
    for (GameObject* button : *pravik::NotNull(buttons))
    {
        Transform* transform = button->get_transform();
        Vector3 position = transform->get_localPosition();
        position.y += shift;
        transform->set_localPosition(position);
    }
}

void PopupSpawner::PlayOpen()
{
    StartCoroutine(String::New(kOpenRoutine));
}

pravik::Routine PopupSpawner::OpenAnimation()
{
    using TavroEngine::Mathf;
    using TavroEngine::Time;
    Transform* transform = get_transform();
    transform->set_localScale(Vector3(0.4f, 0.4f, 0.4f));
    const float overshoot = 0.05f;
    float duration = 0.25f;
    float t = 0.05f; // the grow starts a twentieth in, at about a third of the size
    do
    {
        // Unscaled time matters here because the pause menu opens pop-ups while the stage is
        // stopped. The clamp ends the phase exactly on its duration, at a scale of about 1.05.
        t = Mathf::Clamp(t + Time::get_unscaledDeltaTime(), 0.0f, duration);
        const float s = std::sin(t / duration * 1.57f) * (1.0f + overshoot);
        transform->set_localScale(Vector3(s, s, s));
        co_yield nullptr;
    } while (t < duration);
    // The settling phase begins at the 1.05 the first one reached and falls to 1 in 0.05 s. Both
    // loops test at the end, so even a very long frame shows one step of each.
    duration = 0.05f;
    t = 0.0f;
    do
    {
        t = Mathf::Clamp(t + Time::get_unscaledDeltaTime(), 0.0f, duration);
        const float s = 1.0f + overshoot * (1.0f + std::sin(t / duration * -1.57f));
        transform->set_localScale(Vector3(s, s, s));
        co_yield nullptr;
    } while (t < duration);
    // 1.57 is a little short of a quarter turn, so the curve stops just off 1; this sets the exact
    // size.
    transform->set_localScale(Vector3(1.0f, 1.0f, 1.0f));
}

namespace
{
pravik::FieldInfo kPopupFields[] = {
    PRAVIK_FIELD(PopupSpawner, messageText, pravik::kFieldPublic),
    PRAVIK_FIELD(PopupSpawner, captionText, pravik::kFieldPublic),
    PRAVIK_FIELD(PopupSpawner, iconSprite, pravik::kFieldPublic),
    PRAVIK_FIELD(PopupSpawner, buttons, pravik::kFieldPublic),
    PRAVIK_FIELD(PopupSpawner, buttonLabels, pravik::kFieldPublic),
    PRAVIK_FIELD(PopupSpawner, buttonActions, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(PopupSpawner, waitingPopups, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(PopupSpawner, currentPopup, pravik::kFieldPrivate),
};
// OpenAnimation is listed because PlayOpen starts it by name and not by a direct call.
pravik::MethodInfo kPopupMethods[] = {
    PRAVIK_CTOR(PopupSpawner, kPublicMethod),
    PRAVIK_METHOD(PopupSpawner, CreatePopup, kStaticMethod),
    PRAVIK_METHOD(PopupSpawner, ShowNotice, kStaticMethod),
    PRAVIK_METHOD(PopupSpawner, ShowChoice, kStaticMethod),
    PRAVIK_METHOD(PopupSpawner, ShowIconNotice, kStaticMethod),
    PRAVIK_METHOD(PopupSpawner, ClearWaiting, kStaticMethod),
    PRAVIK_METHOD(PopupSpawner, ShowNext, kStaticMethod),
    PRAVIK_METHOD(PopupSpawner, SetWindowSize, kPublicMethod),
    PRAVIK_METHOD(PopupSpawner, OnFirstButton, kPublicMethod),
    PRAVIK_METHOD(PopupSpawner, OnSecondButton, kPublicMethod),
    PRAVIK_METHOD(PopupSpawner, OnThirdButton, kPublicMethod),
    PRAVIK_METHOD(PopupSpawner, PlayOpen, kPublicMethod),
    PRAVIK_METHOD(PopupSpawner, OpenAnimation, kPrivateMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(PopupSpawner, {.image = kGameImage,
                                   .name = "PopupSpawner",
                                   .fields = kPopupFields,
                                   .methods = kPopupMethods});

} // namespace game
