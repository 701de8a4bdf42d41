#pragma once
// A scene of the menu screens: the sample game's documents and texts (the
// flow scene's resources and preferences), a 960 x 640 screen, the real
// input manager fed by the test (mouse, button 0) with scripted touches, a
// time manager on a clock the test steps, 2-D and 3-D physics, and the menu
// links' records cleared. Frame() runs one frame: the clock, the starts
// due, every behaviour's update, the routines due.
#include <initializer_list>
#include <memory>
#include <vector>

#include "managed/engine/imgui/Touch.h"
#include "runtime/bindings/scripting/TouchSource.h"
#include "tests/game/flow/FlowScene.h"
#include "tests/support/ScopedSettings.h"

namespace game
{
class px2dFontData;
class px2dSpriteCollectionData;
class px2dTextMesh;
} // namespace game

class InputManager;
class TimeManager;
class PhysicsManager;
class Physics2DSettings;

namespace menu_tests
{

class MenuTouches final : public ITouchSource
{
public:
    uint32_t GetTouchCount() override { return uint32_t(touches.size()); }
    bool GetTouch(uint32_t index, void* record) override;
    bool IsMultiTouchEnabled() override { return true; }
    std::vector<TavroEngine::Touch> touches;
};

} // namespace menu_tests

class MenuScene : public FlowScene
{
public:
    static double s_Now; // the test's real-time clock, seconds

protected:
    static constexpr double kFrame = 0.01;

    void SetUp() override;
    void TearDown() override;

    // A screen of another size (the screen manager is made anew).
    void SetScreen(int32_t width, int32_t height);
    // The mouse at a screen pixel; button 0 down or up (seen in the next
    // frame).
    void MouseAt(float x, float y);
    void MouseButton(bool down);
    // A touch of the finger at a screen pixel with its phase and delta.
    void Touch(int32_t finger, int32_t phase, float x, float y, float dx = 0, float dy = 0);
    void ClearTouches() { m_Touches.touches.clear(); }
    void SetTimeScale(float scale);

    // A game object that draws (a mesh filter and renderer), under the
    // parent when one is given.
    static TavroEngine::GameObject* Drawn(const char* name, TavroEngine::GameObject* parent = nullptr);
    // A fixed-advance font: glyphs 0..127, each `step` units wide and
    // high, one pixel `texel` units (its texel width).
    game::px2dFontData* MakeFont(float step, float texel);
    // A drawn text mesh of class T in the font.
    template <typename T>
    T* MakeText(const char* name, TavroEngine::GameObject* parent, game::px2dFontData* font)
    {
        T* text = Drawn(name, parent)->AddComponent<T>();
        SetFontAndCommit(text, font);
        return text;
    }
    static void SetFontAndCommit(game::px2dTextMesh* text, game::px2dFontData* font);

    void Frame(double seconds = kFrame);
    void RunFor(double seconds, double step = kFrame);

    std::unique_ptr<ScopedTestScreen> m_Screen;
    InputManager* m_Input = nullptr;
    TimeManager* m_Clock = nullptr;
    PhysicsManager* m_Physics = nullptr;
    Physics2DSettings* m_Physics2D = nullptr;
    menu_tests::MenuTouches m_Touches;
};
