#pragma once
// A scene of the toolkit UI: the real input manager fed by the test (mouse
// position, button 0, typed text, axes) and scripted touches behind the
// touch natives; the time manager on a clock the test steps; 3-D and 2-D
// physics for the UI cameras' picks; orthographic UI cameras 10 world units
// high on the 960 x 640 screen (64 pixels to the unit, the origin at the
// centre). Frame() runs one frame: time, the behaviours' updates, the end
// of the frame.
#include <memory>
#include <string>
#include <vector>

#include "game/toolkit2d/text/px2dTextMesh.h"
#include "game/toolkit2d/ui/px2dUICamera.h"
#include "game/toolkit2d/ui/px2dUIItem.h"
#include "game/toolkit2d/ui/px2dUIManager.h"
#include "managed/engine/imgui/Touch.h"
#include "runtime/bindings/scripting/TouchSource.h"
#include "tests/game/toolkit2d/ToolkitSceneTest.h"
#include "tests/support/ScopedSettings.h"

class InputManager;
class TimeManager;
class PhysicsManager;
class Physics2DSettings;

namespace ui_tests
{

// The touches of the frame, as the shell would publish them.
class ScriptedTouches final : public ITouchSource
{
public:
    uint32_t GetTouchCount() override { return uint32_t(touches.size()); }
    bool GetTouch(uint32_t index, void* record) override;
    bool IsMultiTouchEnabled() override { return true; }
    std::vector<TavroEngine::Touch> touches;
};

class UISceneTest : public ToolkitSceneTest
{
public:
    static double s_Now; // the test's real-time clock, seconds

protected:
    static constexpr float kPixelsPerUnit = 64.0f;
    static constexpr double kFrame = 1.0 / 60.0;

    void SetUp() override;
    void TearDown() override;

    // An orthographic camera at (0, 0, -10) looking along +z, with a UI
    // camera beside it.
    game::px2dUICamera* MakeUICamera(const char* name, float depth,
                                     game::px2dUIPickMode mode = game::px2dUIPickMode::Ray3D,
                                     int32_t cullingMask = -1);
    // A game object at the world point with a box collider (3-D, or 2-D
    // with `flat`) of that size and a UI item.
    game::px2dUIItem* MakeItem(const char* name, TavroEngine::Vector3 position, TavroEngine::Vector2 size,
                               TavroEngine::GameObject* parent = nullptr, bool flat = false);
    // The screen pixel of a world point on the UI cameras.
    static TavroEngine::Vector2 Screen(float x, float y)
    {
        return TavroEngine::Vector2(480.0f + kPixelsPerUnit * x, 320.0f + kPixelsPerUnit * y);
    }

    // The mouse at a world point; button 0 down or up (the change shows in
    // the next frame, then holds).
    void MouseAt(float x, float y);
    void MouseButton(bool down);
    void Touch(int32_t finger, int32_t phase, float x, float y);
    void ClearTouches() { m_Touches.touches.clear(); }
    // Button 0 pressed at a world point for a frame, and let go for one.
    void Press(float x, float y)
    {
        MouseAt(x, y);
        MouseButton(true);
        Frame();
    }
    void Release()
    {
        MouseButton(false);
        Frame();
    }
    void TypeText(const char* text);
    // A drawn text mesh under the parent, in a font of unit-square glyphs
    // 0..127 each advancing one unit.
    game::px2dTextMesh* MakeLabel(const char* name, TavroEngine::GameObject* parent = nullptr);
    void SetAxis(const char* name, float value);
    void SetTimeScale(float scale);

    // One frame of `seconds` real time: the clock, every behaviour's update
    // (the UI manager's among them), the end of the frame.
    void Frame(double seconds = kFrame);
    game::px2dUIManager* Manager() { return game::px2dUIManager::get_Instance(); }

    std::unique_ptr<ScopedTestScreen> m_Screen;
    InputManager* m_Input = nullptr;
    TimeManager* m_Clock = nullptr;
    PhysicsManager* m_Physics = nullptr;
    Physics2DSettings* m_Physics2D = nullptr;
    ScriptedTouches m_Touches;
    game::px2dFontData* m_Font = nullptr;
};

// A behaviour that receives the UI's messages by name and notes each, with
// the sender, in `received` ("OnClick").
class MessageReceiver final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(MessageReceiver, TavroEngine::PravikBehaviour)
public:
    void OnPress(pravik::Object* sender) { Note("OnPress", sender); }
    void OnLift(pravik::Object* sender) { Note("OnLift", sender); }
    void OnClick(pravik::Object* sender) { Note("OnClick", sender); }
    void OnRelease(pravik::Object* sender) { Note("OnRelease", sender); }
    void OnChange(pravik::Object* sender) { Note("OnChange", sender); }
    static void Note(const char* name, pravik::Object* sender)
    {
        received.push_back(name);
        lastSender = sender;
    }
    static std::string Joined();
    static std::vector<std::string> received;
    static pravik::Object* lastSender;
};

// Counts every event of an item in the order they come, by name.
class ItemLog
{
public:
    explicit ItemLog(game::px2dUIItem* item, const char* label = "");
    std::vector<std::string> events;
    std::string Joined() const;
};

} // namespace ui_tests
