#pragma once
// A scene of the game's windows and scene changes: the sample game data and
// texts as resources, preferences in memory, the game clock and its time
// scale on a real-time clock the test steps, the keys the test presses, a
// 16:9 screen, the windows'
// prefabs (made by WindowPrefabs) in the resources and kept across loads,
// and a two-level build for scene loads. Frame() runs one frame: the clock,
// the behaviours' updates, the routines due, the end of the frame; a scene
// load asked for in the frame completes at its end.
#include <memory>
#include <string>

#include "tests/game/flow/FlowScene.h"
#include "tests/managed/engine/RecordingApplicationHooks.h"
#include "tests/managed/engine/scene/LevelBuild.h"
#include "tests/support/ScopedSettings.h"

class InputManager;
class TimeManager;

namespace game
{
class px2dSpriteCollectionData;
}

// The application as the windows see it: the fixture's resources and
// language, and a screen of the test's size, full-screen state and display
// modes, which a resolution request changes.
class WindowHooks final : public managed_tests::RecordingApplicationHooks
{
public:
    explicit WindowHooks(PathResources& resources) : m_Resources(resources) {}
    void FindResources(const char* path, dynamic_array<int32_t>& instanceIDs) override
    {
        m_Resources.FindResources(path, instanceIDs);
    }
    int32_t GetSystemLanguage() override { return m_Resources.language; }
    int32_t GetScreenWidth() override { return width; }
    int32_t GetScreenHeight() override { return height; }
    bool IsFullScreen() override { return fullScreen; }
    void GetResolutions(dynamic_array<ScreenResolutionRecord>& resolutions) override
    {
        for (const ScreenResolutionRecord& mode : modes)
            resolutions.push_back(mode);
    }
    void RequestResolution(int32_t w, int32_t h, bool full, int32_t refreshRate) override
    {
        RecordingApplicationHooks::RequestResolution(w, h, full, refreshRate);
        width = w;
        height = h;
        fullScreen = full;
    }

    int32_t width = 1920;
    int32_t height = 1080;
    bool fullScreen = false;
    std::vector<ScreenResolutionRecord> modes;

private:
    PathResources& m_Resources;
};

class WindowScene : public FlowScene
{
public:
    static double s_Now; // the test's real-time clock, seconds

protected:
    static constexpr double kFrame = 1.0 / 60.0;

    void SetUp() override;
    void TearDown() override;

    void Frame(double seconds = kFrame);
    void Run(double seconds, double step = kFrame);
    void SetTimeScale(float scale);
    // Publishes the documents and the prefabs.
    void PublishAll();
    void AddPrefab(const std::string& path, TavroEngine::GameObject* prefab);
    // The active scene's name, or empty.
    static std::string ActiveScene();

    // The windows' sprites: quads "panel" (3.2 x 1.2), "icon_spikes",
    // "icon_gem", "icon_slot" and "icon_level" (0.4 x 0.4); kept across
    // loads.
    game::px2dSpriteCollectionData* MakeSprites();

    game::px2dSpriteCollectionData* m_Sprites = nullptr;
    TimeManager* m_Clock = nullptr;
    InputManager* m_Input = nullptr;
    std::unique_ptr<ScopedTestScreen> m_Screen;
    std::unique_ptr<WindowHooks> m_App;
    std::unique_ptr<TwoLevelBuild> m_Build;
};
