#pragma once
// The event system's selection: the one selected game object, changed only
// through SetSelectedGameObject, which tells the old selection it lost it
// and then the new one that it has it. A receiver that selects again while
// that runs is refused (and logged), so the two events always pair up.
// Also the receiver interfaces of those two events, the dispatch that calls
// them and the input-module base the system reports.
#include <cstdint>

#include "managed/engine/core/PravikBehaviour.h"
#include "managed/ui/UiMetadata.h"
#include "managed/ui/eventsystem/UiEventData.h"

namespace TavroEngine
{
class GameObject;
}

namespace TavroEngine::EventSystems
{

// What every receiver interface derives.
class IEventReceiver
{
    PRAVIK_INTERFACE(IEventReceiver)
};

class ISelectReceiver : public IEventReceiver
{
    PRAVIK_INTERFACE(ISelectReceiver)
public:
    virtual void OnSelect(UiEventData* eventData) = 0;
};

class IDeselectReceiver : public IEventReceiver
{
    PRAVIK_INTERFACE(IDeselectReceiver)
public:
    virtual void OnDeselect(UiEventData* eventData) = 0;
};

// The event kinds a selection change sends, in the order it sends them.
enum class HandlerKind : int32_t
{
    Deselect = 0,
    Select = 1,
};

// Sends the event of the kind to the target's components that receive it,
// in component order; a behaviour receives only while active and enabled.
// Nothing for an absent target. True when some component received it.
bool ExecuteHandlerEvent(GameObject* target, UiEventData* eventData, HandlerKind kind);

// The base of the modules that turn input into events; the event system
// reports the one processing input. Its raycast list comes with the
// raycasters' results.
class InputModuleBase : public PravikBehaviour
{
    PRAVIK_OBJECT(InputModuleBase, PravikBehaviour)
public:
    void Ctor() { PravikBehaviour::Ctor(); }
};

class EventSystem : public PravikBehaviour
{
    PRAVIK_OBJECT(EventSystem, PravikBehaviour)
public:
    void Ctor() { PravikBehaviour::Ctor(); }

    InputModuleBase* get_CurrentInputModule() { return m_CurrentInputModule; }
    GameObject* get_CurrentSelectedGameObject() { return m_CurrentSelected; }
    bool get_AlreadySelecting() { return m_SelectionGuard; }
    // Selected may be absent (nothing selected then).
    void SetSelectedGameObject(GameObject* selected, UiEventData* eventData);

    InputModuleBase* m_CurrentInputModule;
    GameObject* m_CurrentSelected;
    bool m_SelectionGuard; // set while a selection change runs
};

} // namespace TavroEngine::EventSystems
