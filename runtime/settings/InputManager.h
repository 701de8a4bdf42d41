#pragma once

#include <cstdint>
#include <vector>

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/foundation/math/Vector2f.h"
#include "runtime/foundation/math/Vector4f.h"
#include "runtime/foundation/memory/LabelAllocator.h"
#include "runtime/foundation/object/GameManager.h"
#include "runtime/persistence/serialize/SerializeTraits.h"
#include "runtime/settings/InputKeyNames.h"

class InputManager;

// One virtual axis: up to four keys, the mouse movement or one joystick axis
// turned into a value (−1..1 for keys and joysticks; mouse axes unbounded)
// with gravity, dead zone, sensitivity, snapping and inversion. The four
// buttons are kept as key codes and stored as key names.
struct InputAxis
{
    enum Type : int32_t
    {
        kKeyOrMouseButton = 0,
        kMouseMovement = 1,
        kJoystickAxis = 2,
    };

    InputAxis() = default;
    explicit InputAxis(const char* name);
    virtual ~InputAxis() = default;
    InputAxis(const InputAxis&) = default;
    InputAxis& operator=(const InputAxis&) = default;

    // Evaluates value and rawValue for a frame of dt seconds.
    virtual void Update(const InputManager& input, float dt);

    const EngineString& GetName() const { return m_Name; }
    void SetName(const char* name);
    // The hash of the name, recomputed whenever the name is read or remapped.
    void UpdateNameHash();

    EngineString m_Name;
    uint32_t nameHash = 0;
    EngineString descriptiveName;
    EngineString descriptiveNegativeName;
    int32_t positiveButton = 0; // key codes, 0 = none
    int32_t negativeButton = 0;
    int32_t altPositiveButton = 0;
    int32_t altNegativeButton = 0;
    int32_t joyNum = 0; // joystick row, 0 = all joysticks
    int32_t type = kKeyOrMouseButton;
    float value = 0.0f;
    float rawValue = 0.0f;
    // Mouse: 0 movement x, 1 movement y, 3 scroll x, other scroll y;
    // joysticks: the column 0..27.
    int32_t axis = 0;
    float gravity = 0.0f;
    float dead = 0.001f;
    float sensitivity = 0.1f;
    bool snap = false;
    bool invert = false;

    // The reference remap visits the axes only to recompute the name hashes.
    static const char* GetTypeString() { return "InputAxis"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// The project's virtual input axes and the per-frame key, mouse and joystick
// state. Platform input writes key states, joystick values and the emulated
// mouse before the frame; the frame evaluates the axes once, scripts read
// them, and the end of the frame clears the transitions. One instance, in
// manager slot 1. Main thread only.
class InputManager : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(InputManager, GlobalGameManager, 13)
    DECLARE_OBJECT_SERIALIZE()
public:
    using AxisList = std::vector<InputAxis, LabelAllocator<InputAxis, kMemInput>>;

    static constexpr int kKeyCount = kInputKeyCount;
    static constexpr int kKeyWordCount = (kKeyCount + 31) / 32; // 18
    static constexpr int kJoystickRows = 12;
    static constexpr int kJoystickColumns = 28;
    static constexpr int kDefaultAxisCount = 18;
    // The "Submit", "Submit", "Cancel" rows of the default axes.
    static constexpr int kSubmitCancelFirstRow = 15;

    InputManager(MemLabelId label, ObjectCreationMode mode);
    ~InputManager() override;

    // The consistency check after loading clears all input state.
    void CheckConsistency() override { ResetInputState(); }
    // The default axes, nothing else.
    void Reset() override;

    // Platform input.
    // Codes outside 1..569 change nothing.
    void SetKeyState(int32_t code, bool pressed);
    void SetJoystickAxis(int32_t row, int32_t column, float value);
    float GetJoystickAxis(int32_t row, int32_t column) const;

    // The frame loop's calls: the axes before the frame's scripts, the end of
    // the frame, and the reset when a text field starts taking the keys.
    void UpdateInputAxes();
    void InputEndOfFrame();
    void ResetInputState();

    // Queries by axis name and key code.
    float GetAxis(const char* name) const;
    float GetAxisRaw(const char* name) const;
    bool GetButtonDown(const char* name) const;
    bool IsAnyKeyDown() const;
    bool GetKey(int32_t code) const { return TestBit(m_KeysHeld, code) || TestBit(m_KeysDown, code); }
    bool GetKeyDown(int32_t code) const { return TestBit(m_KeysDown, code); }
    bool GetKeyUp(int32_t code) const { return TestBit(m_KeysUp, code); }
    bool IsKeyHeld(int32_t code) const { return TestBit(m_KeysHeld, code); }

    AxisList& GetAxes() { return m_Axes; }
    const AxisList& GetAxes() const { return m_Axes; }
    // The eighteen default axes, in their order.
    static void AddDefaultAxes(AxisList& axes);

    // The mouse: position in screen pixels, bottom-left origin; movement x, y
    // and scroll x, y since the last end of frame.
    const Vector2f& GetMousePosition() const { return m_MousePosition; }
    void SetMousePosition(const Vector2f& position) { m_MousePosition = position; }
    float GetMouseX() const { return m_MousePosition.x; }
    float GetMouseY() const { return m_MousePosition.y; }
    const Vector4f& GetMouseDelta() const { return m_MouseDelta; }
    void SetMouseDelta(const Vector4f& delta) { m_MouseDelta = delta; }

    const EngineString& GetInputString() const { return m_InputString; }
    void SetInputString(const EngineString& text) { m_InputString = text; }
    const EngineString& GetCompositionString() const { return m_CompositionString; }
    void SetCompositionString(const EngineString& text) { m_CompositionString = text; }
    const Vector2f& GetCompositionCursorPos() const { return m_CompositionCursorPos; }
    void SetCompositionCursorPos(const Vector2f& position) { m_CompositionCursorPos = position; }
    int32_t GetIMECompositionMode() const { return m_IMECompositionMode; }
    void SetIMECompositionMode(int32_t mode) { m_IMECompositionMode = mode; }
    // A text field of the immediate-mode GUI has the keyboard.
    bool GetTextFieldInput() const { return m_TextFieldInput; }
    void SetTextFieldInput(bool input) { m_TextFieldInput = input; }
    // The game asked to quit; the quit handling may clear it to cancel.
    bool GetQuitRequested() const { return m_QuitRequested; }
    void SetQuitRequested(bool quit) { m_QuitRequested = quit; }
    bool GetEmulateMouseWithTouches() const { return m_EmulateMouseWithTouches; }

private:
    using KeyBits = uint32_t[kKeyWordCount];
    static bool TestBit(const KeyBits& bits, int32_t code)
    {
        return code >= 0 && code < kKeyCount && (bits[code >> 5] & (1u << (code & 31))) != 0;
    }
    static void SetBit(KeyBits& bits, int32_t code, bool on)
    {
        if (on)
            bits[code >> 5] |= 1u << (code & 31);
        else
            bits[code >> 5] &= ~(1u << (code & 31));
    }
    template <class Pick> float LargestMagnitude(const char* name, Pick pick) const;

    AxisList m_Axes;
    KeyBits m_KeysHeld = {};
    KeyBits m_KeysDown = {};
    KeyBits m_KeysUp = {};
    Vector4f m_MouseDelta{0.0f, 0.0f, 0.0f, 0.0f};
    Vector2f m_MousePosition;
    float m_JoystickAxes[kJoystickRows][kJoystickColumns] = {};
    EngineString m_InputString;
    EngineString m_CompositionString;
    Vector2f m_CompositionCursorPos;
    bool m_TextFieldInput = false;
    int32_t m_IMECompositionMode = 0;
    bool m_QuitRequested = false;
    bool m_EmulateMouseWithTouches = true;
};

// The manager in global manager slot 1, or null.
InputManager* GetInputManagerPtr();

// A stored button: the key name read converts to its code (a name not in the
// table is no key); a field missing from the data keeps the code it had.
template <class TransferFunction>
void TransferKeyButton(TransferFunction& transfer, int32_t& code, const char* name)
{
    EngineString keyName;
    if constexpr (!TransferFunction::IsReading())
        keyName = KeyCodeToName(code);
    transfer.Transfer(keyName, name, 0x800);
    if constexpr (TransferFunction::IsReading())
    {
        if (transfer.DidReadLastField())
            code = KeyNameToCode(keyName.c_str());
    }
}

template <class TransferFunction> void InputAxis::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(3);
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
    {
        UpdateNameHash();
        return;
    }
    TRANSFER(m_Name);
    TRANSFER(descriptiveName);
    TRANSFER(descriptiveNegativeName);
    TransferKeyButton(transfer, negativeButton, "negativeButton");
    TransferKeyButton(transfer, positiveButton, "positiveButton");
    TransferKeyButton(transfer, altNegativeButton, "altNegativeButton");
    TransferKeyButton(transfer, altPositiveButton, "altPositiveButton");
    TRANSFER(gravity);
    TRANSFER(dead);
    TRANSFER_WITH_FLAGS(sensitivity, 0x800);
    TRANSFER(snap);
    TRANSFER(invert);
    transfer.Align();
    TRANSFER_WITH_FLAGS(type, 0x800);
    TRANSFER(axis);
    TRANSFER(joyNum);
    if constexpr (TransferFunction::IsReading())
        UpdateNameHash();
}

template <class TransferFunction> void InputManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    TRANSFER_WITH_FLAGS(m_Axes, 0x800);
    if constexpr (TransferFunction::IsReading())
    {
        // Data of the first layout predates the "Submit" and "Cancel" axes.
        if (transfer.FieldVersionAtMost(1))
        {
            AxisList defaults;
            AddDefaultAxes(defaults);
            m_Axes.insert(m_Axes.end(), defaults.begin() + kSubmitCancelFirstRow, defaults.end());
        }
    }
}
