// Screen, SystemInfo, Display and Resolution over the bridge's own natives,
// down to recording application hooks.
#include <gtest/gtest.h>

#include "managed/engine/rendering/Display.h"
#include "managed/engine/rendering/Screen.h"
#include "managed/engine/rendering/SystemInfo.h"
#include "tests/managed/engine/RecordingApplicationHooks.h"
#include "tests/managed/engine/TestHelpers.h"

namespace ScreenTests
{
namespace
{
using namespace TavroEngine;
using managed_tests::RaisedMessage;
using managed_tests::RecordingApplicationHooks;

// The hooks object is never passed to Screen; constructing it is enough for the calls to reach it,
// so it has to exist before the first one.
TEST(Screen, MembersReachTheScreenManager)
{
    RecordingApplicationHooks hooks;
    Screen::SetResolution(1024, 768, true);
    Screen::SetResolution(800, 600, false, 60);
    Screen::set_sleepTimeout(-1);
    Screen::set_sleepTimeout(0);
    // The form without a refresh rate sends 0, and the two sleep values arrive unchanged.
    EXPECT_EQ(hooks.calls, (std::vector<std::string>{"resolution 1024x768 full 0",
                                                     "resolution 800x600 window 60", "sleep -1", "sleep 0"}));
    // The hooks only record resolution requests, so the size read back is their fixed 640 by 960
    // and not the 800 by 600 last asked for.
    EXPECT_EQ(Screen::get_width(), 640);
    EXPECT_EQ(Screen::get_height(), 960);
    EXPECT_EQ(Screen::get_dpi(), 326.0f);
    EXPECT_TRUE(Screen::get_fullScreen());
    EXPECT_EQ(Screen::get_orientation(), ScreenOrientation::LandscapeLeft);
}

// Valid formats run from 0 to 21, so 21 and 22 test the upper edge and -1 the lower. Format 5 lies
// inside the range yet gives false even when the device has render textures. The row with -1 and
// no render textures shows that the range is checked before the device flag.
TEST(SystemInfo, RenderTextureFormatsOutsideTheTableRaiseAndInsideGiveTheDevicesFlag)
{
    RecordingApplicationHooks hooks;
    struct Case
    {
        int32_t format;
        bool renderTextures;
        const char* result; // "true", "false" or the exception's message
    };
    const char* kInvalid = "Failed SupportsRenderTextureFormat; format is not a valid RenderTextureFormat";
    // The smallest integer is written as -2147483647 - 1 because 2147483648 doesn't fit an int
    // before the minus sign is applied.
    const Case cases[] = {
        {0, true, "true"},     {21, true, "true"},           {5, true, "false"},
        {21, false, "false"},  {22, true, kInvalid},         {-1, true, kInvalid},
        {-1, false, kInvalid}, {2147483647, true, kInvalid}, {-2147483647 - 1, true, kInvalid},
    };
    for (const Case& c : cases)
    {
        hooks.renderTextures = c.renderTextures;
        bool supported = false;
        std::string raised = RaisedMessage(
            [&] { supported = SystemInfo::SupportsRenderTextureFormat(c.format); }, "ArgumentException");
        // Folds both outcomes into one string so a single comparison covers them; the flag counts
        // only when nothing was raised.
        std::string answer = raised == "no exception" ? (supported ? "true" : "false") : raised;
        EXPECT_EQ(answer, c.result) << c.format;
    }
}

TEST(SystemInfo, DeviceFactsComeFromTheHooksAndMemoryAndModelAreReadOnce)
{
    RecordingApplicationHooks hooks;
    EXPECT_EQ(SystemInfo::get_systemMemorySize(), 2048);
    // Changing the hook after the first read shows the cache at work: the second read must still
    // give 2048, and the read counter must stay at 1.
    hooks.memoryMB = 1;
    EXPECT_EQ(SystemInfo::get_systemMemorySize(), 2048);
    EXPECT_EQ(hooks.memoryReads, 1);
    EXPECT_EQ(SystemInfo::get_deviceModel()->ToUtf8(), "Phone7,2");
    EXPECT_EQ(SystemInfo::get_deviceModel()->ToUtf8(), "Phone7,2");
    EXPECT_EQ(hooks.modelReads, 1);
    EXPECT_EQ(SystemInfo::get_deviceUniqueIdentifier()->ToUtf8(), "device-id");
    EXPECT_EQ(SystemInfo::get_operatingSystem()->ToUtf8(), "Tavros 9.1");
    EXPECT_EQ(SystemInfo::get_processorType()->ToUtf8(), "UNKNOWN");
    EXPECT_EQ(SystemInfo::get_graphicsDeviceType(), 11);
    EXPECT_EQ(SystemInfo::get_graphicsShaderLevel(), 30);
    EXPECT_TRUE(SystemInfo::get_supportsRenderTextures());
    EXPECT_FALSE(SystemInfo::get_supportsComputeShaders());
    // Image effects need render textures and some non-power-of-two support.
    EXPECT_TRUE(SystemInfo::get_supportsImageEffects());
    // Each requirement is removed on its own: first no non-power-of-two support with render
    // textures still on, then support restored to 2 with render textures off. Either one missing
    // has to give false.
    hooks.npotRenderTextures = 0;
    EXPECT_FALSE(SystemInfo::get_supportsImageEffects());
    hooks.npotRenderTextures = 2;
    hooks.renderTextures = false;
    EXPECT_FALSE(SystemInfo::get_supportsImageEffects());
}

TEST(SystemInfo, OtherHooksAreAskedAgain)
{
    {
        // The inner scope destroys the first hooks before the second are made. A value cached for
        // the first, 2048, must not be served once others are in place.
        RecordingApplicationHooks first;
        EXPECT_EQ(SystemInfo::get_systemMemorySize(), 2048);
    }
    RecordingApplicationHooks second;
    second.memoryMB = 512;
    EXPECT_EQ(SystemInfo::get_systemMemorySize(), 512);
}

// A global counter, because the delegate is built from a plain function named as a template
// argument, which can't capture a local.
int g_DisplayUpdates = 0;
void CountUpdate()
{
    ++g_DisplayUpdates;
}

TEST(Display, TheEngineRebuildsTheListAndTheFirstHandleIsMain)
{
    // Before any rebuild there is one display with a null handle. This relies on the static state
    // being untouched, which is why the test restores it at the end.
    ASSERT_NE(Display::get_main(), nullptr);
    EXPECT_EQ(Display::get_displays()->Length(), 1u);
    EXPECT_EQ(Display::get_main()->nativeDisplay.m_value, nullptr);

    // The two locals only lend their addresses as distinct, non-null handles; their values don't
    // matter.
    int first = 0, second = 0;
    auto* handles = pravik::Array<pravik::IntPtr>::New(2);
    handles->Data()[0] = pravik::IntPtr{&first};
    handles->Data()[1] = pravik::IntPtr{&second};
    Display::RecreateDisplayList(handles);
    ASSERT_EQ(Display::get_displays()->Length(), 2u);
    EXPECT_EQ(Display::get_main(), Display::get_displays()->Data()[0]);
    EXPECT_EQ(Display::get_main()->nativeDisplay.m_value, &first);
    EXPECT_EQ(Display::get_displays()->Data()[1]->nativeDisplay.m_value, &second);

    // No handle: the list is replaced, then the missing first element raises.
    Display* previousMain = Display::get_main();
    // An empty handle array still replaces the list, so its length drops to 0, but the raise comes
    // before the main display is reassigned. Main therefore keeps pointing at a display that is no
    // longer in the list.
    EXPECT_EQ(managed_tests::RaisedClass(
                  [] { Display::RecreateDisplayList(pravik::Array<pravik::IntPtr>::New(0)); }),
              "IndexOutOfRangeException");
    EXPECT_EQ(Display::get_displays()->Length(), 0u);
    EXPECT_EQ(Display::get_main(), previousMain);

    g_DisplayUpdates = 0;
    // With no listener set, firing has to do nothing rather than raise.
    Display::FireDisplaysUpdated(); // nobody listens
    Display::onDisplaysUpdated = pravik::NewDelegate<Display::DisplayListChangedHandler, &CountUpdate>();
    Display::FireDisplaysUpdated();
    EXPECT_EQ(g_DisplayUpdates, 1);
    // The delegate is static and would outlive the test, so it is removed before the display list
    // is put back to its starting state.
    Display::onDisplaysUpdated = nullptr;
    Display::StaticConstructor(); // as it was for the other tests
}

TEST(Resolution, ReadsItsFieldsAndFormatsAllThree)
{
    // Three different numbers, so fields swapped in the getters or in the text would show: width,
    // height, then the refresh rate before Hz.
    Resolution mode{1136, 640, 60};
    EXPECT_EQ(mode.get_width(), 1136);
    EXPECT_EQ(mode.get_height(), 640);
    EXPECT_EQ(mode.ToString()->ToUtf8(), "1136 x 640 @ 60Hz");
}

} // namespace
} // namespace ScreenTests
