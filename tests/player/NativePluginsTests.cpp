/*
 * Registers plug-ins whose event callbacks write lines of text into one global log, then compares
 * that log with the expected sequence. The callbacks are plain function pointers, so the log and
 * the watched device are globals, which the fixture clears around each test. Note copies the
 * device's recorded calls into the log ahead of each event, which puts device calls and callbacks
 * into a single order.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/foundation/callbacks/GlobalCallbacks.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gfxdevice/GfxPluginEvents.h"
#include "runtime/player/NativePlugins.h"
#include "tests/support/gfx/RecordingGfxDevice.h"

// Native plug-ins: device events reach the engine's listeners with or without
// plug-ins, then each plug-in in list order; render events only once a device
// exists, each between the device's plug-in brackets; the audio listing by index.
namespace
{
std::vector<std::string> g_Events;
RecordingGfxDevice* g_Device = nullptr;

// Device calls made since the last note go in before the event, so a "device InvalidateState"
// ahead of "first render 7" happened before that callback ran. With no device watched, the event
// alone is logged.
void Note(const std::string& event)
{
    if (g_Device != nullptr)
        for (const RecordingGfxDevice::Call& call : g_Device->Calls())
            g_Events.push_back("device " + call.name);
    // Each call is logged once; kept, the calls before the first callback would be listed again
    // before the second.
    if (g_Device != nullptr)
        g_Device->ClearCalls();
    g_Events.push_back(event);
}

// The event type comes first here, while the plug-in callbacks take the device type first: one
// initialisation reads "engine 0 11" here and "first context 11 0" there.
void EngineListener(int eventType, int deviceType)
{
    Note("engine " + std::to_string(eventType) + " " + std::to_string(deviceType));
}

// Only its address counts: it is the opaque context that FirstDeviceEvent compares, and it also
// poses as an audio definition below.
int g_Context = 0;
void FirstDeviceEvent(void* context, int32_t deviceType, int32_t eventType)
{
    Note(std::string("first ") + (context == &g_Context ? "context " : "other ") +
         std::to_string(deviceType) + " " + std::to_string(eventType));
}
void SecondDeviceEvent(void*, int32_t deviceType, int32_t eventType)
{
    Note("second " + std::to_string(deviceType) + " " + std::to_string(eventType));
}
void FirstRenderEvent(int eventID)
{
    Note("first render " + std::to_string(eventID));
}
void SecondRenderEvent(int eventID)
{
    Note("second render " + std::to_string(eventID));
}

// The tests compare only the array's address, so the entries need not point to real definitions
// and must not be read through.
NativeAudioEffectDefinition* g_Definitions[2] = {reinterpret_cast<NativeAudioEffectDefinition*>(&g_Context),
                                                 nullptr};
int32_t TwoDefinitions(NativeAudioEffectDefinition*** definitions)
{
    *definitions = g_Definitions;
    return 2;
}

class NativePluginsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        g_Events.clear();
        GlobalCallbacks::Get().gfxDeviceEvent.Register(&EngineListener);
    }
    void TearDown() override
    {
        // The listener and the plug-in list outlive the fixture, so both are emptied here; the
        // first test expects a plug-in count of 0.
        GlobalCallbacks::Get().gfxDeviceEvent.Unregister(&EngineListener);
        UnregisterAllNativePlugins();
        SetCurrentGfxDevice(nullptr);
        g_Device = nullptr;
    }

    // Registration order gives the first plug-in index 0 and the second index 1. The second leaves
    // its audio listing unset, which the listing test relies on.
    void RegisterBoth()
    {
        NativePluginRecord first;
        first.deviceEventCallback = &FirstDeviceEvent;
        first.renderEventCallback = &FirstRenderEvent;
        first.getAudioEffectDefinitions = &TwoDefinitions;
        NativePluginRecord second;
        second.deviceEventCallback = &SecondDeviceEvent;
        second.renderEventCallback = &SecondRenderEvent;
        RegisterNativePlugin(first);
        RegisterNativePlugin(second);
    }
};
} // namespace

TEST_F(NativePluginsTest, WithoutPluginsDeviceEventsStillReachTheEngineAndRecordTheType)
{
    EXPECT_EQ(GetNativePluginCount(), 0);
    // The log reads event, then device type: "engine 0 8" is this initialisation and "engine 1 17"
    // the shutdown after it. The shutdown names another type, so a type recorded from it would
    // show.
    SendDeviceEventToPlugins(&g_Context, kGfxRendererOpenGLES20, kGfxDeviceEventInitialize);
    EXPECT_EQ(GetCurrentDeviceType(), kGfxRendererOpenGLES20);
    // A shutdown does not change the recorded type.
    SendDeviceEventToPlugins(&g_Context, kGfxRendererOpenGLCore, kGfxDeviceEventShutdown);
    EXPECT_EQ(GetCurrentDeviceType(), kGfxRendererOpenGLES20);
    EXPECT_EQ(g_Events, (std::vector<std::string>{"engine 0 8", "engine 1 17"}));
}

TEST_F(NativePluginsTest, DeviceEventsReachTheEngineFirstThenEachPluginInListOrder)
{
    RegisterBoth();
    EXPECT_EQ(GetNativePluginCount(), 2);
    SendDeviceEventToPlugins(&g_Context, kGfxRendererOpenGLES3x, kGfxDeviceEventInitialize);
    EXPECT_EQ(g_Events, (std::vector<std::string>{"engine 0 11", "first context 11 0", "second 11 0"}));

    // Once forgotten, the plug-ins hear nothing more.
    UnregisterAllNativePlugins();
    g_Events.clear();
    SendDeviceEventToPlugins(&g_Context, kGfxRendererOpenGLES3x, kGfxDeviceEventShutdown);
    EXPECT_EQ(g_Events, (std::vector<std::string>{"engine 1 11"}));
    EXPECT_EQ(GetNativePluginCount(), 0);
}

TEST_F(NativePluginsTest, RenderEventsWaitForADeviceAndRunBetweenItsPluginBrackets)
{
    RegisterBoth();
    // Without a device the event is dropped rather than held back: the same ID issued again below
    // reaches each plug-in once.
    IssuePluginRenderEvent(7);
    EXPECT_TRUE(g_Events.empty());

    RecordingGfxDevice device;
    SetCurrentGfxDevice(&device);
    // Whatever the device logged while being made current would otherwise stand ahead of the first
    // bracket.
    device.ClearCalls();
    g_Device = &device;
    IssuePluginRenderEvent(7);
    // This last note brings in the calls made after the second callback; without it the closing
    // InvalidateState would stay in the device's own log.
    Note("end");
    // Each plug-in's callback sits between the before- and after-event state resets.
    EXPECT_EQ(g_Events, (std::vector<std::string>{"device InvalidateState", "first render 7",
                                                  "device InvalidateState", "device InvalidateState",
                                                  "second render 7", "device InvalidateState", "end"}));
}

TEST_F(NativePluginsTest, AudioEffectDefinitionsByPluginIndex)
{
    RegisterBoth();
    struct Case
    {
        int32_t index;
        int32_t count;
    };
    // The second plug-in has no listing; past either end there is none.
    for (Case c : {Case{0, 2}, Case{1, 0}, Case{2, 0}, Case{-1, 0}})
    {
        // Starting from null, a count of 0 passes whether the pointer is left alone or set to
        // null; index 0 must hand back the very array TwoDefinitions stored.
        NativeAudioEffectDefinition** definitions = nullptr;
        EXPECT_EQ(GetPluginAudioEffectDefinitions(c.index, &definitions), c.count) << c.index;
        EXPECT_EQ(definitions, c.count > 0 ? g_Definitions : nullptr) << c.index;
    }
}
