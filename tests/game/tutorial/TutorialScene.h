#pragma once
// A stage scene for the tutorial: the trap scene's board, clock, flow manager
// and HUD, preferences in memory and the save in the test's folder; the real
// input manager fed by the test (mouse position and button 0, keys), 3-D
// physics for the overlay's blockers and the tap ray, a 960 x 540 screen and
// an orthographic HUD camera that shows the 4.8 x 2.7 design screen on it
// (200 pixels to the unit). The game's spotlight, text-box, window and pop-up
// prefab trees are in the resources under an inactive holder, drawn from the
// test collection, their texts in a fixed-width font. Frame() runs one frame: time, starts and routines, the
// behaviours' updates, the end of the frame.
#include <memory>
#include <string>

#include "game/tutorial/TutorialController.h"
#include "game/tutorial/TutorialSpotlight.h"
#include "game/tutorial/TutorialTextBox.h"
#include "game/tutorial/TutorialWindow.h"
#include "tests/game/flow/FlowScene.h"
#include "tests/game/traps/TrapScene.h"
#include "tests/support/ScopedSettings.h"

class InputManager;
class PhysicsManager;

namespace game
{
class px2dFontData;
class px2dTextMesh;
} // namespace game

// The resources of the fixture it is given, on a screen of the size the test
// sets (the recording hooks' own is a portrait phone's).
class SizedScreenHooks final : public PathResources
{
public:
    explicit SizedScreenHooks(PathResources& resources) : m_Resources(resources) {}
    void FindResources(const char* path, dynamic_array<int32_t>& instanceIDs) override
    {
        m_Resources.FindResources(path, instanceIDs);
    }
    int32_t GetScreenWidth() override { return width; }
    int32_t GetScreenHeight() override { return height; }

    int32_t width = 960;
    int32_t height = 540;

private:
    PathResources& m_Resources;
};

class TutorialScene : public TrapScene
{
protected:
    static constexpr double kFrame = 1.0 / 60.0;
    static constexpr int32_t kScreenWidth = 960;
    static constexpr int32_t kScreenHeight = 540;

    void SetUp() override;
    void TearDown() override;

    // One frame of `seconds`.
    void Frame(double seconds = kFrame);
    void RunFrames(double seconds);
    // A tap (button 0 down for one frame) at the point of the design screen,
    // in layout units from its bottom left.
    void TapAt(float layoutX, float layoutY);
    // Escape down for one frame.
    void PressEscape();
    // The saved step as the progress entry on disk holds it.
    int32_t SavedStep();
    // A new process: the statics read afresh.
    void Restart();

    // A fixed-width font: glyphs 0.05 wide, lines 0.1 apart.
    game::px2dFontData* Font();
    game::px2dTextMesh* MakeLabel(const char* name, TavroEngine::GameObject* parent);
    // A build card of the trap kind at the world point, as the build menu
    // shows it.
    TavroEngine::Transform* MakeCard(int32_t kind, TavroEngine::Vector3 at = TavroEngine::Vector3(0, 0, 0));
    game::TutorialSpotlight* Spotlight();
    // The holes of the current spotlight in layout units.
    std::string HolesOf(game::TutorialSpotlight* spotlight);

    // The screen the game's code asks for its size.
    void SetScreen(int32_t width, int32_t height)
    {
        m_Screen.width = width;
        m_Screen.height = height;
    }

    TypedMemoryPreferences m_Preferences;
    SizedScreenHooks m_Screen{m_Resources};
    std::unique_ptr<ScopedTestScreen> m_EngineScreen;
    InputManager* m_Input = nullptr;
    PhysicsManager* m_Physics3D = nullptr;
    TavroEngine::GameObject* m_Prefabs = nullptr; // inactive holder
    TavroEngine::GameObject* m_WindowPrefab = nullptr;
    TavroEngine::GameObject* m_HudChild = nullptr;
    game::px2dFontData* m_Font = nullptr;
    TavroEngine::Camera* m_HudCamera = nullptr;
};
