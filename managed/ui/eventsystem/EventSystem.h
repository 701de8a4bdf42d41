#pragma once
// The component that owns UI input for a scene: it keeps the input modules
// of its object and lets the one that wants it process input each frame,
// holds the one selected object (changed only through SetSelection, which
// tells the old selection it lost it and then the new one that it has it;
// a change from inside those events is refused, so they always pair up) and
// answers what lies under a pointer by asking every enabled raycaster and
// sorting their hits. One system is the active one at a time.
#include <cstdint>

#include "managed/ui/UiMetadata.h"
#include "managed/ui/eventsystem/EventData.h"
#include "managed/ui/eventsystem/InputModuleBase.h"
#include "managed/ui/eventsystem/RaycastResult.h"
#include "managed/ui/eventsystem/ReceiverInterfaces.h"
#include "managed/ui/eventsystem/UIComponentBase.h"
#include "platform/pravik/collections/List.h"

namespace TavroEngine
{
class GameObject;
}

namespace TavroEngine::EventSystems
{

class PointerData;

class EventSystem : public UIComponentBase
{
    PRAVIK_OBJECT(EventSystem, UIComponentBase)
public:
    using ModuleList = System::Collections::Generic::List<InputModuleBase*>;
    using RaycastList = System::Collections::Generic::List<RaycastResult>;

    void Ctor();

    static EventSystem* get_Active() { return s_Active; }
    static void set_Active(EventSystem* value) { s_Active = value; }
    bool get_navigationEventsEnabled() { return navigationEventsEnabled; }
    void set_navigationEventsEnabled(bool value) { navigationEventsEnabled = value; }
    int32_t get_dragThresholdPixels() { return dragThresholdPixels; }
    void set_dragThresholdPixels(int32_t value) { dragThresholdPixels = value; }
    GameObject* get_firstSelected() { return firstSelected; }
    void set_firstSelected(GameObject* value) { firstSelected = value; }
    InputModuleBase* get_activeModule() { return activeModule; }
    GameObject* get_currentSelection() { return currentSelection; }
    bool get_selectionInProgress() { return selectionInProgress; }
    // Deprecated; always none.
    GameObject* get_lastSelectedGameObject() { return nullptr; }

    // The enabled input modules of this object, in component order.
    void RefreshModules();
    // Selected may be none (nothing selected then).
    void SetSelection(GameObject* selected, UIEventData* eventData);
    void SetSelection(GameObject* selected);
    // Fills the list with every enabled raycaster's hits, front-most first.
    void CollectHits(PointerData* pointer, RaycastList* results);
    // Negative when a sorts before b.
    static int32_t CompareRaycastResults(RaycastResult a, RaycastResult b);
    bool IsPointerOverObject() { return IsPointerOverObject(-1); }
    bool IsPointerOverObject(int32_t pointerKey);

    virtual void Update();
    void OnEnable() override;
    void OnDisable() override;
    void TickAllModules();
    void ChangeActiveModule(InputModuleBase* module);
    System::String* Describe();

    ModuleList* moduleList;
    InputModuleBase* activeModule;
    GameObject* firstSelected; // serialized; read from "m_Selected" too
    bool navigationEventsEnabled;
    int32_t dragThresholdPixels;
    GameObject* currentSelection;
    bool selectionInProgress; // set while a selection change runs
    UIEventData* selectionDataCache;

    static inline EventSystem* s_Active = nullptr;
};

} // namespace TavroEngine::EventSystems
