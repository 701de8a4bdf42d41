#pragma once
// A scene test of the game's classes: the script manager as the player loads
// it (SceneTest), the delayed calls on a clock the test steps, so that what a
// behaviour destroys goes at the end of the frame the test ends, and nothing
// kept across loads left over for the next test.
#include <cstdint>

#include "managed/engine/core/GameObject.h"
#include "runtime/scene/DelayedCallManager.h"
#include "tests/managed/engine/scene/SceneTestSupport.h"

class GameSceneTest : public SceneTest, public DelayedCallClock
{
protected:
    void SetUp() override;
    void TearDown() override;

    double GetFixedTime() override { return m_Time; }
    double GetFrameTime() override { return m_Time; }
    double GetCurrentTime() override { return m_Time; }
    int32_t GetFrameCount() override { return m_Frame; }

    // The end of a frame: the delayed calls due by then run (destroys
    // without a delay among them); the clock's time stands still.
    void EndFrame();

    // A new game object in the scene, under the parent when one is given.
    static TavroEngine::GameObject* MakeGameObject(const char* name,
                                                   TavroEngine::GameObject* parent = nullptr);

    DelayedCallManager* m_Calls = nullptr;
    double m_Time = 0;
    int32_t m_Frame = 0;
};
