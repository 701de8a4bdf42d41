/*
 * Forwards the scripts' input and clock calls to the input and time managers, which are looked up
 * again on every call. The hooks can therefore be installed before the managers exist and will
 * follow a manager that appears later. While one is missing, queries return a neutral value and
 * setters do nothing.
 */
#include "runtime/player/PlayerScriptBindingHooks.h"

#include "runtime/scripting/bindings/InputBindingHooks.h"
#include "runtime/scripting/bindings/TimeBindingHooks.h"
#include "runtime/settings/InputManager.h"
#include "runtime/settings/TimeManager.h"

namespace
{
class PlayerInputBindingHooks final : public InputBindingHooks
{
public:
    bool GetKey(int32_t code) override
    {
        InputManager* input = GetInputManagerPtr();
        // The null test comes first and short-circuits, so without a manager the key reads as not
        // held. The other yes-or-no queries work the same way.
        return input != nullptr && input->GetKey(code);
    }
    bool GetKeyDown(int32_t code) override
    {
        InputManager* input = GetInputManagerPtr();
        return input != nullptr && input->GetKeyDown(code);
    }
    bool GetKeyUp(int32_t code) override
    {
        InputManager* input = GetInputManagerPtr();
        return input != nullptr && input->GetKeyUp(code);
    }
    bool IsAnyKeyDown() override
    {
        InputManager* input = GetInputManagerPtr();
        return input != nullptr && input->IsAnyKeyDown();
    }
    float GetAxis(const char* name) override
    {
        InputManager* input = GetInputManagerPtr();
        // Zero is an axis at rest, so a missing manager looks like an untouched control.
        return input != nullptr ? input->GetAxis(name) : 0.0f;
    }
    float GetAxisRaw(const char* name) override
    {
        InputManager* input = GetInputManagerPtr();
        return input != nullptr ? input->GetAxisRaw(name) : 0.0f;
    }
    bool GetButtonDown(const char* name) override
    {
        InputManager* input = GetInputManagerPtr();
        return input != nullptr && input->GetButtonDown(name);
    }
    Vector2f GetMousePosition() override
    {
        InputManager* input = GetInputManagerPtr();
        return input != nullptr ? input->GetMousePosition() : Vector2f(0.0f, 0.0f);
    }
    // The scroll pair of the frame's mouse movement.
    Vector2f GetMouseScrollDelta() override
    {
        InputManager* input = GetInputManagerPtr();
        if (input == nullptr)
            return Vector2f(0.0f, 0.0f);
        // The scroll amounts are the last two of the four components: a delta of (3, -1, 0, 2)
        // gives (0, 2). The reference points to the manager's data, and the result is a copy.
        const Vector4f& delta = input->GetMouseDelta();
        return Vector2f(delta.z, delta.w);
    }
    EngineString GetInputString() override
    {
        InputManager* input = GetInputManagerPtr();
        return input != nullptr ? input->GetInputString() : EngineString();
    }
    EngineString GetCompositionString() override
    {
        InputManager* input = GetInputManagerPtr();
        return input != nullptr ? input->GetCompositionString() : EngineString();
    }
    void SetIMECompositionMode(int32_t mode) override
    {
        // A mode set while there is no manager is dropped, not remembered, so the caller has to
        // set it again later. The cursor position below behaves alike.
        if (InputManager* input = GetInputManagerPtr())
            input->SetIMECompositionMode(mode);
    }
    void SetCompositionCursorPos(const Vector2f& position) override
    {
        if (InputManager* input = GetInputManagerPtr())
            input->SetCompositionCursorPos(position);
    }
};

class PlayerTimeBindingHooks final : public TimeBindingHooks
{
public:
    double GetTime() override { return Read(&TimeManager::GetCurTime, 0.0); }
    float GetDeltaTime() override { return Read(&TimeManager::GetDeltaTime, 0.0f); }
    double GetUnscaledTime() override { return Read(&TimeManager::GetUnscaledTime, 0.0); }
    double GetUnscaledDeltaTime() override { return Read(&TimeManager::GetUnscaledDeltaTime, 0.0); }
    float GetMaximumDeltaTime() override { return Read(&TimeManager::GetMaximumDeltaTime, 0.0f); }
    // The fallback is one, not zero as for the clocks: without a manager, scripts see normal speed
    // rather than a stopped game.
    float GetTimeScale() override { return Read(&TimeManager::GetTimeScale, 1.0f); }
    void SetTimeScale(float scale) override
    {
        if (TimeManager* time = GetTimeManagerPtr())
            time->SetTimeScale(scale);
    }
    double GetRealtimeSinceStartup() override { return Read(&TimeManager::GetRealtimeSinceStartup, 0.0); }

private:
    // T is deduced from both the getter's return type and the fallback, and the two must agree
    // exactly. GetUnscaledDeltaTime returns double and needs 0.0; passing 0.0f there would not
    // compile.
    template <class T> static T Read(T (TimeManager::*getter)() const, T missing)
    {
        TimeManager* time = GetTimeManagerPtr();
        return time != nullptr ? (time->*getter)() : missing;
    }
};

// Both objects are without state and have static storage, so the addresses handed over below stay
// valid while the player runs.
PlayerInputBindingHooks g_InputHooks;
PlayerTimeBindingHooks g_TimeHooks;
} // namespace

void InstallPlayerScriptBindingHooks()
{
    SetInputBindingHooks(&g_InputHooks);
    SetTimeBindingHooks(&g_TimeHooks);
}
