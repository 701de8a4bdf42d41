#pragma once
// What the input natives read from above the scripting bridge. The player
// installs the input manager's side (keys, axes, mouse, text, composition);
// the shell installs the touch side. Until then the defaults stand in: no key
// is down, every axis reads 0, no text is typed and no finger touches.
#include <cstdint>

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/foundation/math/Vector2f.h"

class InputBindingHooks
{
public:
    virtual ~InputBindingHooks() = default;
    // Codes are already checked (1..569, mouse buttons at 323..329).
    virtual bool GetKey(int32_t code);     // held or went down this frame
    virtual bool GetKeyDown(int32_t code); // went down this frame
    virtual bool GetKeyUp(int32_t code);   // went up this frame
    virtual bool IsAnyKeyDown();
    virtual float GetAxis(const char* name);
    virtual float GetAxisRaw(const char* name);
    virtual bool GetButtonDown(const char* name);
    // Screen pixels, bottom-left origin.
    virtual Vector2f GetMousePosition();
    virtual Vector2f GetMouseScrollDelta();
    virtual EngineString GetInputString();
    virtual EngineString GetCompositionString();
    virtual void SetIMECompositionMode(int32_t mode);
    virtual void SetCompositionCursorPos(const Vector2f& position);
};

// The record of one touch as scripts receive it, byte for byte.
constexpr int kScriptTouchRecordSize = 68;

class TouchBindingHooks
{
public:
    virtual ~TouchBindingHooks() = default;
    virtual uint32_t GetTouchCount();
    // Copies the record of touch `index` (below the count) into `record`;
    // false when the slot cannot be read.
    virtual bool GetTouch(uint32_t index, void* record);
    virtual bool IsMultiTouchEnabled();
};

// Null restores the defaults; the caller keeps ownership.
void SetInputBindingHooks(InputBindingHooks* hooks);
InputBindingHooks& GetInputBindingHooks();
void SetTouchBindingHooks(TouchBindingHooks* hooks);
TouchBindingHooks& GetTouchBindingHooks();
