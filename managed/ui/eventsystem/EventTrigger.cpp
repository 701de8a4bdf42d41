#include "managed/ui/eventsystem/EventTrigger.h"

#include "managed/engine/core/Attributes.h"
#include "managed/ui/UiMetadata.h"
#include "managed/ui/eventsystem/PointerData.h"
#include "platform/pravik/Reflection.h"

namespace TavroEngine::EventSystems
{

namespace
{
const pravik::EnumValue kTriggerEventKindNames[] = {
    {"PointerEnter", 0},    {"PointerExit", 1}, {"PointerDown", 2}, {"PointerUp", 3},
    {"PointerClick", 4},    {"Drag", 5},        {"Drop", 6},        {"Scroll", 7},
    {"UpdateSelected", 8},  {"Select", 9},      {"Deselect", 10},   {"Move", 11},
    {"InitializeDrag", 12}, {"BeginDrag", 13},  {"EndDrag", 14},    {"Submit", 15},
    {"Cancel", 16},
};
pravik::MethodInfo kTriggerActionMethods[] = {PRAVIK_CTOR(TriggerAction, kUiPublicMethod)};
pravik::FieldInfo kTriggerEntryFields[] = {
    PRAVIK_FIELD(TriggerEntry, kind, pravik::kFieldPublic),
    PRAVIK_FIELD(TriggerEntry, action, pravik::kFieldPublic),
};
pravik::MethodInfo kTriggerEntryMethods[] = {PRAVIK_CTOR(TriggerEntry, kUiPublicMethod)};

const pravik::ClassGetter kEventTriggerInterfaces[] = {
    &pravik::ClassOf<IPointerEnterReceiver>, &pravik::ClassOf<IPointerExitReceiver>,
    &pravik::ClassOf<IPointerDownReceiver>,  &pravik::ClassOf<IPointerUpReceiver>,
    &pravik::ClassOf<IPointerClickReceiver>, &pravik::ClassOf<IInitializeDragReceiver>,
    &pravik::ClassOf<IBeginDragReceiver>,    &pravik::ClassOf<IDragReceiver>,
    &pravik::ClassOf<IEndDragReceiver>,      &pravik::ClassOf<IDropReceiver>,
    &pravik::ClassOf<IScrollReceiver>,       &pravik::ClassOf<IUpdateSelectedReceiver>,
    &pravik::ClassOf<ISelectReceiver>,       &pravik::ClassOf<IDeselectReceiver>,
    &pravik::ClassOf<IMoveReceiver>,         &pravik::ClassOf<ISubmitReceiver>,
    &pravik::ClassOf<ICancelReceiver>};
const pravik::AttributeDecl kTriggersAttributes[] = {
    PRAVIK_ATTRIBUTE(SerializeField),
    PRAVIK_ATTRIBUTE(Serialization::FormerlySerializedAsAttribute, System::String::New("delegates")),
};
const pravik::AttributeDecl kDelegatesAttributes[] = {
    PRAVIK_ATTRIBUTE(System::ObsoleteAttribute,
                     System::String::New("Please use triggers instead (TavroUpgradable) -> triggers")),
};
const pravik::AttributeDecl kEventTriggerAttributes[] = {
    PRAVIK_ATTRIBUTE(ComponentMenuPath, System::String::New("Event/Event Trigger"), 0),
};
pravik::FieldInfo kEventTriggerFields[] = {
    PRAVIK_FIELD_ATTR(EventTrigger, triggers, pravik::kFieldPrivate, kTriggersAttributes),
};
pravik::MethodInfo kEventTriggerMethods[] = {
    PRAVIK_CTOR(EventTrigger, pravik::kMethodFamily),
    PRAVIK_METHOD(EventTrigger, get_triggers, kUiAccessor),
    PRAVIK_METHOD(EventTrigger, set_triggers, kUiAccessor),
    PRAVIK_METHOD_ATTR("get_delegates", &EventTrigger::get_delegates,
                       pravik::kMethodFamily | pravik::kMethodSpecialName, kDelegatesAttributes),
    PRAVIK_METHOD_ATTR("set_delegates", &EventTrigger::set_delegates,
                       pravik::kMethodFamily | pravik::kMethodSpecialName, kDelegatesAttributes),
    PRAVIK_METHOD(EventTrigger, OnPointerEnter, kUiVirtualMethod),
    PRAVIK_METHOD(EventTrigger, OnPointerExit, kUiVirtualMethod),
    PRAVIK_METHOD(EventTrigger, OnPointerDown, kUiVirtualMethod),
    PRAVIK_METHOD(EventTrigger, OnPointerUp, kUiVirtualMethod),
    PRAVIK_METHOD(EventTrigger, OnPointerClick, kUiVirtualMethod),
    PRAVIK_METHOD(EventTrigger, OnInitializeDrag, kUiVirtualMethod),
    PRAVIK_METHOD(EventTrigger, OnBeginDrag, kUiVirtualMethod),
    PRAVIK_METHOD(EventTrigger, OnDrag, kUiVirtualMethod),
    PRAVIK_METHOD(EventTrigger, OnEndDrag, kUiVirtualMethod),
    PRAVIK_METHOD(EventTrigger, OnDrop, kUiVirtualMethod),
    PRAVIK_METHOD(EventTrigger, OnScroll, kUiVirtualMethod),
    PRAVIK_METHOD(EventTrigger, OnUpdateSelected, kUiVirtualMethod),
    PRAVIK_METHOD(EventTrigger, OnSelect, kUiVirtualMethod),
    PRAVIK_METHOD(EventTrigger, OnDeselect, kUiVirtualMethod),
    PRAVIK_METHOD(EventTrigger, OnMove, kUiVirtualMethod),
    PRAVIK_METHOD(EventTrigger, OnSubmit, kUiVirtualMethod),
    PRAVIK_METHOD(EventTrigger, OnCancel, kUiVirtualMethod),
    PRAVIK_METHOD(EventTrigger, Execute, pravik::kMethodPrivate),
};
} // namespace

PRAVIK_DEFINE_ENUM(TriggerEventKind, {.image = kUiImage,
                                      .nameSpace = "TavroEngine.EventSystems",
                                      .name = "TriggerEventKind",
                                      .enumBase = &pravik::ClassOf<int32_t>,
                                      .enumValues = kTriggerEventKindNames});
PRAVIK_DEFINE_CLASS(TriggerAction,
                    {.image = kUiImage,
                     .nameSpace = "TavroEngine.EventSystems",
                     .name = "TriggerAction",
                     .flags = pravik::kTypePublic | pravik::kTypeSerializable | pravik::kTypeSealed,
                     .methods = kTriggerActionMethods});
PRAVIK_DEFINE_CLASS(TriggerEntry,
                    {.image = kUiImage,
                     .nameSpace = "TavroEngine.EventSystems",
                     .name = "TriggerEntry",
                     .flags = pravik::kTypePublic | pravik::kTypeSerializable | pravik::kTypeSealed,
                     .fields = kTriggerEntryFields,
                     .methods = kTriggerEntryMethods});
PRAVIK_DEFINE_CLASS(EventTrigger, {.image = kUiImage,
                                   .nameSpace = "TavroEngine.EventSystems",
                                   .name = "EventTrigger",
                                   .interfaces = kEventTriggerInterfaces,
                                   .fields = kEventTriggerFields,
                                   .methods = kEventTriggerMethods,
                                   .attributes = kEventTriggerAttributes});

void TriggerEntry::Ctor()
{
    pravik::Object::Ctor();
    kind = TriggerEventKind::PointerClick;
    action = pravik::New<TriggerAction>();
}

EventTrigger::EntryList* EventTrigger::get_triggers()
{
    if (triggers == nullptr)
        triggers = pravik::New<EntryList>();
    return triggers;
}

void EventTrigger::Execute(TriggerEventKind kind, UIEventData* eventData)
{
    EntryList* entries = get_triggers();
    for (int32_t i = 0; i < entries->get_Count(); ++i)
    {
        TriggerEntry* entry = entries->get_Item(i);
        if (entry->kind == kind && entry->action != nullptr)
            entry->action->Invoke(eventData);
    }
}

#define TAVRO_TRIGGER_METHOD(Method, Data, Kind)                                                             \
    void EventTrigger::Method(Data* eventData)                                                               \
    {                                                                                                        \
        Execute(TriggerEventKind::Kind, eventData);                                                          \
    }
TAVRO_TRIGGER_METHOD(OnPointerEnter, PointerData, PointerEnter)
TAVRO_TRIGGER_METHOD(OnPointerExit, PointerData, PointerExit)
TAVRO_TRIGGER_METHOD(OnPointerDown, PointerData, PointerDown)
TAVRO_TRIGGER_METHOD(OnPointerUp, PointerData, PointerUp)
TAVRO_TRIGGER_METHOD(OnPointerClick, PointerData, PointerClick)
TAVRO_TRIGGER_METHOD(OnInitializeDrag, PointerData, InitializeDrag)
TAVRO_TRIGGER_METHOD(OnBeginDrag, PointerData, BeginDrag)
TAVRO_TRIGGER_METHOD(OnDrag, PointerData, Drag)
TAVRO_TRIGGER_METHOD(OnEndDrag, PointerData, EndDrag)
TAVRO_TRIGGER_METHOD(OnDrop, PointerData, Drop)
TAVRO_TRIGGER_METHOD(OnScroll, PointerData, Scroll)
TAVRO_TRIGGER_METHOD(OnUpdateSelected, UIEventData, UpdateSelected)
TAVRO_TRIGGER_METHOD(OnSelect, UIEventData, Select)
TAVRO_TRIGGER_METHOD(OnDeselect, UIEventData, Deselect)
TAVRO_TRIGGER_METHOD(OnMove, MoveData, Move)
TAVRO_TRIGGER_METHOD(OnSubmit, UIEventData, Submit)
TAVRO_TRIGGER_METHOD(OnCancel, UIEventData, Cancel)
#undef TAVRO_TRIGGER_METHOD

} // namespace TavroEngine::EventSystems
