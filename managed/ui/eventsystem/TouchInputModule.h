#pragma once
// The older touch-only input module, kept for scenes that still carry it.
// Where the platform has no touch it fakes one finger with mouse button 0.
#include <cstdint>

#include "managed/ui/eventsystem/PointerInputModuleBase.h"

namespace TavroEngine::EventSystems
{

class TouchInputModule : public PointerInputModuleBase
{
    PRAVIK_OBJECT(TouchInputModule, PointerInputModuleBase)
public:
    void Ctor() { PointerInputModuleBase::Ctor(); }

    bool get_forceModuleActive() { return forceModuleActive; }
    void set_forceModuleActive(bool value) { forceModuleActive = value; }
    bool get_allowActivationOnStandalone() { return forceModuleActive; }
    void set_allowActivationOnStandalone(bool value) { forceModuleActive = value; }

    void TickModule() override;
    bool IsSupported() override;
    bool ShouldActivate() override;
    void Deactivate() override;
    void Process() override;
    System::String* Describe() override;

    bool UsesFakeTouches();
    void FakeTouches();
    void ProcessTouches();
    void HandleTouchContact(PointerData* pointer, bool pressed, bool released);

    Vector2 lastMousePosition;
    Vector2 mousePosition;
    bool forceModuleActive; // serialized; read from "m_AllowActivationOnStandalone" too
};

} // namespace TavroEngine::EventSystems
