#include "managed/ui/eventsystem/EventSystem.h"

#include "managed/engine/core/Component.h"
#include "managed/engine/core/Debug.h"
#include "managed/engine/core/GameObject.h"

namespace TavroEngine::EventSystems
{

namespace
{

pravik::MethodInfo kSelectReceiverMethods[] = {
    PRAVIK_METHOD(ISelectReceiver, OnSelect,
                  pravik::kMethodPublic | pravik::kMethodVirtual | pravik::kMethodAbstract),
};
pravik::MethodInfo kDeselectReceiverMethods[] = {
    PRAVIK_METHOD(IDeselectReceiver, OnDeselect,
                  pravik::kMethodPublic | pravik::kMethodVirtual | pravik::kMethodAbstract),
};
const pravik::ClassGetter kReceiverBases[] = {&pravik::ClassOf<IEventReceiver>};
pravik::MethodInfo kInputModuleMethods[] = {
    PRAVIK_CTOR(InputModuleBase, kUiPublicMethod),
};
pravik::FieldInfo kEventSystemFields[] = {
    PRAVIK_FIELD(EventSystem, activeModule, pravik::kFieldPrivate),
    PRAVIK_FIELD(EventSystem, currentSelection, pravik::kFieldPrivate),
    PRAVIK_FIELD(EventSystem, selectionInProgress, pravik::kFieldPrivate),
};
pravik::MethodInfo kEventSystemMethods[] = {
    PRAVIK_CTOR(EventSystem, kUiPublicMethod),
    PRAVIK_METHOD(EventSystem, get_activeModule, kUiAccessor),
    PRAVIK_METHOD(EventSystem, get_currentSelection, kUiAccessor),
    PRAVIK_METHOD(EventSystem, get_selectionInProgress, kUiAccessor),
    PRAVIK_METHOD(EventSystem, SetSelection, kUiPublicMethod),
};

// A behaviour hears events only while it runs; other components always.
bool Receives(Component* component)
{
    auto* behaviour = pravik::As<Behaviour>(component);
    return behaviour == nullptr || behaviour->get_isActiveAndEnabled();
}
} // namespace

PRAVIK_DEFINE_CLASS(IEventReceiver,
                    {.image = kUiImage, .nameSpace = "TavroEngine.EventSystems", .name = "IEventReceiver"});
PRAVIK_DEFINE_CLASS(ISelectReceiver, {.image = kUiImage,
                                      .nameSpace = "TavroEngine.EventSystems",
                                      .name = "ISelectReceiver",
                                      .interfaces = kReceiverBases,
                                      .methods = kSelectReceiverMethods});
PRAVIK_DEFINE_CLASS(IDeselectReceiver, {.image = kUiImage,
                                        .nameSpace = "TavroEngine.EventSystems",
                                        .name = "IDeselectReceiver",
                                        .interfaces = kReceiverBases,
                                        .methods = kDeselectReceiverMethods});
PRAVIK_DEFINE_CLASS(InputModuleBase, {.image = kUiImage,
                                      .nameSpace = "TavroEngine.EventSystems",
                                      .name = "InputModuleBase",
                                      .flags = pravik::kTypePublic | pravik::kTypeAbstract,
                                      .methods = kInputModuleMethods});
PRAVIK_DEFINE_CLASS(EventSystem, {.image = kUiImage,
                                  .nameSpace = "TavroEngine.EventSystems",
                                  .name = "EventSystem",
                                  .fields = kEventSystemFields,
                                  .methods = kEventSystemMethods});

bool ExecuteHandlerEvent(GameObject* target, UIEventData* eventData, HandlerKind kind)
{
    if (!Object::op_Implicit(target))
        return false;
    bool received = false;
    pravik::Array<Component*>* components = target->GetComponents<Component>();
    for (uint32_t i = 0; i < components->Length(); ++i)
    {
        Component* component = components->Data()[i];
        if (!Object::op_Implicit(component) || !Receives(component))
            continue;
        if (kind == HandlerKind::Select)
        {
            if (auto* receiver = pravik::As<ISelectReceiver>(component))
            {
                receiver->OnSelect(eventData);
                received = true;
            }
        }
        else if (auto* receiver = pravik::As<IDeselectReceiver>(component))
        {
            receiver->OnDeselect(eventData);
            received = true;
        }
    }
    return received;
}

void EventSystem::SetSelection(GameObject* selected, UIEventData* eventData)
{
    if (selectionInProgress)
    {
        Debug::LogError(System::String::Format("The selection is changing already: {0} was not selected.",
                                               static_cast<Object*>(selected)));
        return;
    }
    selectionInProgress = true;
    // A receiver that fails still ends the change, or every later one would
    // be refused.
    try
    {
        if (!Object::op_Equality(selected, currentSelection))
        {
            ExecuteHandlerEvent(currentSelection, eventData, HandlerKind::Deselect);
            currentSelection = selected;
            ExecuteHandlerEvent(currentSelection, eventData, HandlerKind::Select);
        }
    }
    catch (...)
    {
        selectionInProgress = false;
        throw;
    }
    selectionInProgress = false;
}

} // namespace TavroEngine::EventSystems
