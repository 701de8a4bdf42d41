#pragma once
// The simplest control: a left click or a submit raises its click event;
// a submit also shows the pressed look for one fade before going back.
#include "managed/engine/events/ScriptEvent.h"
#include "managed/ui/controls/Selectable.h"
#include "platform/pravik/Routine.h"

namespace TavroEngine::UI
{

class Button : public Selectable,
               public EventSystems::IPointerClickReceiver,
               public EventSystems::ISubmitReceiver
{
    PRAVIK_OBJECT(Button, Selectable)
public:
    using ClickEvent = ScriptEvent<>;

    void Ctor();

    ClickEvent* get_onClick() { return m_OnClick; }
    void set_onClick(ClickEvent* value) { m_OnClick = value; }

    // Nothing while inactive or not interactable.
    void FireClick();
    void OnPointerClick(PointerData* eventData) override;
    void OnSubmit(UIEventData* eventData) override;

    ClickEvent* m_OnClick;

private:
    pravik::Routine ReleaseAfterFade();
};

} // namespace TavroEngine::UI
