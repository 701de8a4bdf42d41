#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/foundation/callbacks/GlobalCallbacks.h"
#include "runtime/player/SceneUnload.h"
#include "tests/support/gfx/RecordingGfxDevice.h"

// The step after a scene load was integrated: the scene-loaded listeners, then
// the device's per-load notification (only when a device exists).
namespace
{
std::vector<std::string> g_Steps;

void OnSceneLoaded()
{
    g_Steps.push_back("scene loaded");
}

class LoadNotedDevice : public RecordingGfxDevice
{
public:
    void ResetDynamicResources() override { g_Steps.push_back("device notified"); }
};
} // namespace

TEST(SceneUnload, AfterASceneLoadTheListenersRunAndThenTheDeviceHears)
{
    g_Steps.clear();
    GlobalCallbacks::Get().sceneLoaded.Register(&OnSceneLoaded);
    AfterSceneLoad();
    EXPECT_EQ(g_Steps, (std::vector<std::string>{"scene loaded"}));

    g_Steps.clear();
    {
        LoadNotedDevice device;
        ScopedCurrentGfxDevice current(&device);
        AfterSceneLoad();
    }
    GlobalCallbacks::Get().sceneLoaded.Unregister(&OnSceneLoaded);
    EXPECT_EQ(g_Steps, (std::vector<std::string>{"scene loaded", "device notified"}));
}
