#pragma once
// The event system's selection: the one selected game object, changed only
// through SetSelection, which tells the old selection it lost it
// and then the new one that it has it. A receiver that selects again while
// that runs is refused (and logged), so the two events always pair up.
// Also the receiver interfaces of those two events, the dispatch that calls
// them and the input-module base the system reports.
#include <cstdint>

#include "managed/ui/UiMetadata.h"
#include "managed/ui/eventsystem/EventData.h"
#include "managed/ui/eventsystem/UIComponentBase.h"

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
    virtual void OnSelect(UIEventData* eventData) = 0;
};

class IDeselectReceiver : public IEventReceiver
{
    PRAVIK_INTERFACE(IDeselectReceiver)
public:
    virtual void OnDeselect(UIEventData* eventData) = 0;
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
bool ExecuteHandlerEvent(GameObject* target, UIEventData* eventData, HandlerKind kind);

// The base of the modules that turn input into events; the event system
// reports the one processing input. Its raycast list comes with the
// raycasters' results.
class InputModuleBase : public UIComponentBase
{
    PRAVIK_OBJECT(InputModuleBase, UIComponentBase)
public:
    void Ctor() { UIComponentBase::Ctor(); }
};

class EventSystem : public UIComponentBase
{
    PRAVIK_OBJECT(EventSystem, UIComponentBase)
public:
    void Ctor() { UIComponentBase::Ctor(); }

    InputModuleBase* get_activeModule() { return activeModule; }
    GameObject* get_currentSelection() { return currentSelection; }
    bool get_selectionInProgress() { return selectionInProgress; }
    // Selected may be absent (nothing selected then).
    void SetSelection(GameObject* selected, UIEventData* eventData);

    InputModuleBase* activeModule;
    GameObject* currentSelection;
    bool selectionInProgress; // set while a selection change runs
};

} // namespace TavroEngine::EventSystems
