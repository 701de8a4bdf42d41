#pragma once
// The input modules that follow pointers: one PointerData per pointer key
// (finger identifiers, or the three mouse keys), kept from frame to frame,
// the per-frame state of the mouse buttons, and hover, drag, press and
// release handling shared by the concrete modules.
#include <cstdint>

#include "managed/engine/imgui/Touch.h"
#include "managed/ui/eventsystem/InputModuleBase.h"
#include "managed/ui/eventsystem/PointerData.h"
#include "platform/pravik/collections/Dictionary.h"
#include "platform/pravik/collections/List.h"

namespace TavroEngine::EventSystems
{

// What a mouse button did this frame.
enum class ButtonFrameState : int32_t
{
    Pressed = 0,
    Released = 1,
    PressedAndReleased = 2,
    Unchanged = 3,
};
PRAVIK_ENUM(ButtonFrameState);

class MouseButtonFrame final : public pravik::Object
{
    PRAVIK_OBJECT(MouseButtonFrame, pravik::Object)
public:
    void Ctor() { pravik::Object::Ctor(); }
    bool WasPressed()
    {
        return frameState == ButtonFrameState::Pressed || frameState == ButtonFrameState::PressedAndReleased;
    }
    bool WasReleased()
    {
        return frameState == ButtonFrameState::Released || frameState == ButtonFrameState::PressedAndReleased;
    }

    ButtonFrameState frameState;
    PointerData* pointerData;
};

class MouseButtonSlot final : public pravik::Object
{
    PRAVIK_OBJECT(MouseButtonSlot, pravik::Object)
public:
    void Ctor() { pravik::Object::Ctor(); }
    PointerButton get_button() { return button; }
    void set_button(PointerButton value) { button = value; }
    MouseButtonFrame* get_frame() { return frame; }
    void set_frame(MouseButtonFrame* value) { frame = value; }

    PointerButton button;
    MouseButtonFrame* frame;
};

// The three mouse buttons' frames, a slot made on first use of a button.
class MouseStateSet final : public pravik::Object
{
    PRAVIK_OBJECT(MouseStateSet, pravik::Object)
public:
    void Ctor();
    MouseButtonSlot* SlotFor(PointerButton button);
    void SetFrame(PointerButton button, ButtonFrameState state, PointerData* data);
    bool AnyPressed();
    bool AnyReleased();

    System::Collections::Generic::List<MouseButtonSlot*>* slots;
};

class PointerInputModuleBase : public InputModuleBase
{
    PRAVIK_OBJECT(PointerInputModuleBase, InputModuleBase)
public:
    using PointerTable = System::Collections::Generic::Dictionary<int32_t, PointerData*>;

    static constexpr int32_t MouseLeftKey = -1;
    static constexpr int32_t MouseRightKey = -2;
    static constexpr int32_t MouseMiddleKey = -3;
    // Presses on one target closer together than this count as one series.
    static constexpr float kMultiClickSeconds = 0.3f;

    void Ctor();

    MouseStateSet* GetMouseState() { return GetMouseState(0); }
    // Builds the three mouse pointers of this frame; the key is not used.
    virtual MouseStateSet* GetMouseState(int32_t pointerKey);
    virtual void HandlePointerMove(PointerData* pointer);
    virtual void HandlePointerDrag(PointerData* pointer);
    bool IsPointerOverObject(int32_t pointerKey) override;
    System::String* Describe() override;

    // True only when the entry was created now.
    bool LookupPointerData(int32_t key, PointerData** data, bool create);
    void DropPointerData(PointerData* data);
    PointerData* TouchPointerData(Touch touch, bool* pressed, bool* released);
    static void CopyPointerState(PointerData* from, PointerData* to);
    static ButtonFrameState FrameStateForMouseButton(int32_t button);
    // None when the key has no data.
    PointerData* LastPointerData(int32_t key);
    static bool ShouldBeginDrag(Vector2 pressPosition, Vector2 currentPosition, float threshold,
                                bool applyThreshold);
    // Exits everything hovered, forgets every pointer and selects nothing.
    void ClearSelection();
    void DropSelectionIfChanged(GameObject* target, UIEventData* eventData);

    // The press and release steps both concrete modules share; `hover`
    // updates the hover chain at the press, `leave` exits the object under
    // a lifted finger.
    void PressPointer(PointerData* pointer, GameObject* hitObject, bool hover);
    void ReleasePointer(PointerData* pointer, GameObject* hitObject, bool leave);

    PointerTable* pointerTable;
    MouseStateSet* mouseButtons;
};

} // namespace TavroEngine::EventSystems
