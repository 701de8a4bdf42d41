#pragma once
// The base of the modules that turn raw input into UI events. The event
// system asks each module every frame whether it wants to be the active one,
// ticks them all and lets the active one process input; the shared routines
// every module needs (first valid hit, navigation direction of an axis pair,
// common ancestor, hover enter and exit) live here.
#include <cstdint>

#include "managed/ui/eventsystem/EventData.h"
#include "managed/ui/eventsystem/RaycastResult.h"
#include "managed/ui/eventsystem/UIComponentBase.h"
#include "platform/pravik/collections/List.h"

namespace TavroEngine
{
class GameObject;
}

namespace TavroEngine::EventSystems
{

class PointerData;

class InputModuleBase : public UIComponentBase
{
    PRAVIK_OBJECT(InputModuleBase, UIComponentBase)
public:
    using RaycastList = System::Collections::Generic::List<RaycastResult>;

    void Ctor();

    virtual void Process() = 0;
    // The module's one move record, cleared of its used flag.
    virtual MoveData* GetMoveData(float x, float y, float deadZone);
    virtual UIEventData* GetUIEventData();
    virtual bool IsPointerOverObject(int32_t /*pointerKey*/) { return false; }
    // Enabled and on an object active in the hierarchy.
    virtual bool ShouldActivate();
    virtual void Deactivate() {}
    virtual void Activate() {}
    virtual void TickModule() {}
    virtual bool IsSupported() { return true; }
    // The module's text form, which the event system's own includes.
    virtual System::String* Describe();

    void OnEnable() override;
    void OnDisable() override;

    // The first result with an object; a zero result when there is none.
    static RaycastResult FirstValidHit(RaycastList* results);
    static NavigationDirection DirectionFromAxes(float x, float y) { return DirectionFromAxes(x, y, 0.6f); }
    // Below the dead zone: None; equal magnitudes count as vertical.
    static NavigationDirection DirectionFromAxes(float x, float y, float deadZone);
    // The nearest object that is a or b or an ancestor of both; may be none.
    static GameObject* CommonAncestor(GameObject* a, GameObject* b);
    // Exits what the pointer left and enters what it came into; the objects
    // the old and the new target share hear nothing.
    void UpdateHoverTarget(PointerData* pointer, GameObject* newTarget);

    RaycastList* raycastScratch; // reused for every raycast, emptied after use
    MoveData* moveDataCache;     // made on first use
    EventSystem* ownerSystem;    // the event system of this object, found on enable
    UIEventData* uiDataCache;    // made on first use
};

} // namespace TavroEngine::EventSystems
