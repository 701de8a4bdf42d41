#pragma once

#include "runtime/foundation/object/GameManager.h"

// The input axes of the project.
// Its settings come with the player's own code; until then it is the global
// manager the start-up load puts in its slot, with no stored fields of its
// own, and the run-time state the frame loop and the quit handshake use.
class InputManager : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(InputManager, GlobalGameManager, 13)
public:
    InputManager(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}
    ~InputManager() override;
    DECLARE_OBJECT_SERIALIZE()
public:
    // The frame loop's calls: the axes before the frame's scripts, the end of
    // the frame, and the reset when a text field starts taking the keys.
    void UpdateInputAxes() {}
    void InputEndOfFrame() {}
    void ResetInputState() {}

    // The game asked to quit; a quit handler may clear it to cancel.
    bool GetQuitRequested() const { return m_QuitRequested; }
    void SetQuitRequested(bool quit) { m_QuitRequested = quit; }
    // A text field has the keyboard: key input goes to it, not to the axes.
    bool GetTextFieldInput() const { return m_TextFieldInput; }
    void SetTextFieldInput(bool input) { m_TextFieldInput = input; }
    // The emulated mouse in screen pixels.
    float GetMouseX() const { return m_MouseX; }
    float GetMouseY() const { return m_MouseY; }
    void SetMousePosition(float x, float y)
    {
        m_MouseX = x;
        m_MouseY = y;
    }

private:
    float m_MouseX = 0.0f;
    float m_MouseY = 0.0f;
    bool m_QuitRequested = false;
    bool m_TextFieldInput = false;
};

// The manager in global manager slot 1, or null.
InputManager* GetInputManagerPtr();

template <class TransferFunction> void InputManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
