#pragma once
// A build of two levels, "Level0" and "Level1" (files "level0" and
// "level1"), each one root game object, so that tests load real scenes
// through the player's loading hooks.
#include <cstdint>
#include <string>

#include "runtime/persistence/loading/LoadingHooks.h"

// While it lives, the build's levels are the player's: a scene load by name
// or index finds them, and the previous level is torn down as the player
// tears it down.
class TwoLevelBuild : public PlayerLoadingHooks
{
public:
    TwoLevelBuild() { SetPlayerLoadingHooks(this); }
    ~TwoLevelBuild() override { SetPlayerLoadingHooks(nullptr); }
    void PreloadWaitStep() override {}
    // The player's teardown of the previous level.
    void DestroyPreviousLevel() override;
    int32_t FindSceneIndex(const char* nameOrPath) override
    {
        std::string name(nameOrPath);
        if (name == "Level0" || name == "Assets/Level0.scene")
            return 0;
        if (name == "Level1" || name == "Assets/Level1.scene")
            return 1;
        return -1;
    }
    int32_t GetBuildSceneCount() override { return 2; }
    EngineString GetBuildScenePath(int32_t index) override
    {
        return EngineString(index == 0 ? "Assets/Level0.scene" : "Assets/Level1.scene");
    }
    EngineString GetBuildLevelFile(int32_t index) override
    {
        return EngineString(index == 0 ? "level0" : "level1");
    }
};

// Writes a level file holding one active root game object of that name.
bool WriteLevel(const std::string& path, const char* rootName);
