/*
 * Raises a click event from a left pointer click or a submit, provided the control is active and
 * can be interacted with. Both inputs meet in FireClick, which holds that check. A submit has no
 * press and release of its own, so OnSubmit also shows the pressed state and starts a coroutine
 * that restores the look after the fade time.
 */
#include "managed/ui/controls/Button.h"

#include "managed/engine/core/Attributes.h"
#include "managed/engine/core/Time.h"
#include "managed/ui/UiMetadata.h"
#include "managed/ui/eventsystem/PointerData.h"

namespace TavroEngine::UI
{

namespace
{
const pravik::AttributeDecl kOnClickAttributes[] = {
    PRAVIK_ATTRIBUTE(Serialization::FormerlySerializedAsAttribute, System::String::New("onClick")),
    PRAVIK_ATTRIBUTE(SerializeField),
};
const pravik::AttributeDecl kButtonAttributes[] = {
    PRAVIK_ATTRIBUTE(ComponentMenuPath, System::String::New("UI/Button"), 30),
};
const pravik::ClassGetter kButtonInterfaces[] = {&pravik::ClassOf<EventSystems::IPointerClickReceiver>,
                                                 &pravik::ClassOf<EventSystems::ISubmitReceiver>};
pravik::FieldInfo kButtonFields[] = {
    PRAVIK_FIELD_ATTR(Button, m_OnClick, pravik::kFieldPrivate, kOnClickAttributes),
};
pravik::MethodInfo kButtonMethods[] = {
    PRAVIK_CTOR(Button, pravik::kMethodFamily),
    PRAVIK_METHOD(Button, get_onClick, kUiAccessor),
    PRAVIK_METHOD(Button, set_onClick, kUiAccessor),
    PRAVIK_METHOD(Button, FireClick, pravik::kMethodPrivate),
    PRAVIK_METHOD(Button, OnPointerClick, kUiVirtualMethod),
    PRAVIK_METHOD(Button, OnSubmit, kUiVirtualMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(Button, {.image = kUiImage,
                             .nameSpace = "TavroEngine.UI",
                             .name = "Button",
                             .interfaces = kButtonInterfaces,
                             .fields = kButtonFields,
                             .methods = kButtonMethods,
                             .attributes = kButtonAttributes});

void Button::Ctor()
{
    m_OnClick = pravik::New<ClickEvent>();
    Selectable::Ctor();
}

void Button::FireClick()
{
    if (!IsActiveAndEnabled() || !CanInteract())
        return;
    m_OnClick->Invoke();
}

void Button::OnPointerClick(PointerData* eventData)
{
    if (eventData->get_pointerButton() != EventSystems::PointerButton::Left)
        return;
    FireClick();
}

void Button::OnSubmit(UIEventData*)
{
    FireClick();
    // The click may have disabled the button: then the look stays as it is.
    if (!IsActiveAndEnabled() || !CanInteract())
        return;
    ApplyStateTransition(InteractionState::Pressed, false);
    StartCoroutine(ReleaseAfterFade());
}

pravik::Routine Button::ReleaseAfterFade()
{
    // Read once at the start, so a change to the fade duration during the wait doesn't affect this
    // release. With 0.1 s and frames of 0.04 s, elapsed goes 0.04, 0.08, 0.12 and the loop yields
    // three times; a duration of 0 restores the look without waiting.
    const float fadeTime = m_Colours.fadeDuration;
    float elapsed = 0.0f;
    while (elapsed < fadeTime)
    {
        elapsed += Time::get_unscaledDeltaTime();
        co_yield nullptr;
    }
    // Uses the state at this moment, not the one at submit time, since it may have changed during
    // the fade.
    ApplyStateTransition(m_CurrentState, false);
}

} // namespace TavroEngine::UI
