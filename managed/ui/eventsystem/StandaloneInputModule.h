#pragma once
// The input module of touches, the mouse and navigation in one: update,
// move, submit and cancel go to the selected object, and presses, releases,
// movement, drags and scrolling of every pointer become receiver events.
// Touches take the frame when present; the mouse is processed otherwise.
#include <cstdint>

#include "managed/ui/eventsystem/PointerInputModuleBase.h"

namespace TavroEngine::EventSystems
{

class StandaloneInputModule : public PointerInputModuleBase
{
    PRAVIK_OBJECT(StandaloneInputModule, PointerInputModuleBase)
public:
    void Ctor();

    System::String* get_horizontalAxisName() { return horizontalAxisName; }
    void set_horizontalAxisName(System::String* value) { horizontalAxisName = value; }
    System::String* get_verticalAxisName() { return verticalAxisName; }
    void set_verticalAxisName(System::String* value) { verticalAxisName = value; }
    System::String* get_submitButtonName() { return submitButtonName; }
    void set_submitButtonName(System::String* value) { submitButtonName = value; }
    System::String* get_cancelButtonName() { return cancelButtonName; }
    void set_cancelButtonName(System::String* value) { cancelButtonName = value; }
    float get_actionsPerSecond() { return actionsPerSecond; }
    void set_actionsPerSecond(float value) { actionsPerSecond = value; }
    float get_repeatDelaySeconds() { return repeatDelaySeconds; }
    void set_repeatDelaySeconds(float value) { repeatDelaySeconds = value; }
    bool get_forceModuleActive() { return forceModuleActive; }
    void set_forceModuleActive(bool value) { forceModuleActive = value; }
    // Deprecated spellings of the same settings.
    bool get_allowActivationOnMobileDevice() { return forceModuleActive; }
    void set_allowActivationOnMobileDevice(bool value) { forceModuleActive = value; }
    int32_t get_legacyInputMode() { return 0; }

    void TickModule() override;
    bool IsSupported() override;
    bool ShouldActivate() override;
    void Activate() override;
    void Deactivate() override;
    void Process() override;

    // Each returns whether the event was used.
    bool SendUpdateToSelection();
    bool SendMoveToSelection();
    bool SendSubmitToSelection();
    Vector2 RawMoveVector();
    // False when no touch is present.
    bool ProcessTouches();
    void HandleTouchContact(PointerData* pointer, bool pressed, bool released);
    void ProcessMouse() { ProcessMouse(0); }
    void ProcessMouse(int32_t pointerKey);
    void HandleMouseButton(MouseButtonFrame* frame);

    float previousActionTime; // unscaled time of the last move sent
    Vector2 lastMoveVector;
    int32_t consecutiveMoves;
    Vector2 lastMousePosition;
    Vector2 mousePosition;
    System::String* horizontalAxisName;
    System::String* verticalAxisName;
    System::String* submitButtonName;
    System::String* cancelButtonName;
    float actionsPerSecond;
    float repeatDelaySeconds;
    bool forceModuleActive; // serialized; read from "m_AllowActivationOnMobileDevice" too
};

} // namespace TavroEngine::EventSystems
