#pragma once
// Lets scene data hang listeners on any UI event of an object without code:
// the trigger hears all seventeen events and, for each, invokes the actions
// of the entries configured for that kind, in list order. A trigger with no
// entries still counts as a receiver of every kind.
#include <cstdint>

#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/events/ScriptEvent.h"
#include "managed/ui/eventsystem/EventData.h"
#include "managed/ui/eventsystem/ReceiverInterfaces.h"
#include "platform/pravik/collections/List.h"

namespace TavroEngine::EventSystems
{

// The kinds as scene data stores them; not the dispatch's functor order.
enum class TriggerEventKind : int32_t
{
    PointerEnter = 0,
    PointerExit = 1,
    PointerDown = 2,
    PointerUp = 3,
    PointerClick = 4,
    Drag = 5,
    Drop = 6,
    Scroll = 7,
    UpdateSelected = 8,
    Select = 9,
    Deselect = 10,
    Move = 11,
    InitializeDrag = 12,
    BeginDrag = 13,
    EndDrag = 14,
    Submit = 15,
    Cancel = 16,
};
PRAVIK_ENUM(TriggerEventKind);

// The listeners of one entry; they take the event's data.
class TriggerAction final : public ScriptEvent<UIEventData*>
{
    PRAVIK_OBJECT(TriggerAction, ScriptEvent<UIEventData*>)
public:
    void Ctor() { ScriptEvent<UIEventData*>::Ctor(); }
};

class TriggerEntry final : public pravik::Object
{
    PRAVIK_OBJECT(TriggerEntry, pravik::Object)
public:
    void Ctor();

    TriggerEventKind kind; // a new entry fires on clicks
    TriggerAction* action; // may be none in data
};

class EventTrigger : public PravikBehaviour,
                     public IPointerEnterReceiver,
                     public IPointerExitReceiver,
                     public IPointerDownReceiver,
                     public IPointerUpReceiver,
                     public IPointerClickReceiver,
                     public IInitializeDragReceiver,
                     public IBeginDragReceiver,
                     public IDragReceiver,
                     public IEndDragReceiver,
                     public IDropReceiver,
                     public IScrollReceiver,
                     public IUpdateSelectedReceiver,
                     public ISelectReceiver,
                     public IDeselectReceiver,
                     public IMoveReceiver,
                     public ISubmitReceiver,
                     public ICancelReceiver
{
    PRAVIK_OBJECT(EventTrigger, PravikBehaviour)
public:
    using EntryList = System::Collections::Generic::List<TriggerEntry*>;

    void Ctor() { PravikBehaviour::Ctor(); }

    // Made empty when missing.
    EntryList* get_triggers();
    void set_triggers(EntryList* value) { triggers = value; }
    // Deprecated spelling of triggers.
    EntryList* get_delegates() { return get_triggers(); }
    void set_delegates(EntryList* value) { triggers = value; }

    void OnPointerEnter(PointerData* eventData) override;
    void OnPointerExit(PointerData* eventData) override;
    void OnPointerDown(PointerData* eventData) override;
    void OnPointerUp(PointerData* eventData) override;
    void OnPointerClick(PointerData* eventData) override;
    void OnInitializeDrag(PointerData* eventData) override;
    void OnBeginDrag(PointerData* eventData) override;
    void OnDrag(PointerData* eventData) override;
    void OnEndDrag(PointerData* eventData) override;
    void OnDrop(PointerData* eventData) override;
    void OnScroll(PointerData* eventData) override;
    void OnUpdateSelected(UIEventData* eventData) override;
    void OnSelect(UIEventData* eventData) override;
    void OnDeselect(UIEventData* eventData) override;
    void OnMove(MoveData* eventData) override;
    void OnSubmit(UIEventData* eventData) override;
    void OnCancel(UIEventData* eventData) override;

    // Every entry of the kind with an action, in list order.
    void Execute(TriggerEventKind kind, UIEventData* eventData);

    EntryList* triggers; // serialized; read from "delegates" too
};

} // namespace TavroEngine::EventSystems
