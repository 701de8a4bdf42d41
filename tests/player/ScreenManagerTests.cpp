/*
 * Drives the ScreenManager base through a fixed 640x480 screen whose overrides write down what
 * they are asked, so that the checks compare whole call histories. Requests, cursor rules and
 * orientations run on a local TestScreen, while the single-instance test goes through the
 * platform's factory and has to release what it created. Player settings reach the screen through
 * the manager table, which that test fills and empties itself. The last test reads vtable
 * positions out of member pointers and calls no screen at all.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/settings/ScreenManager.h"
#include "tests/player/ManagersTestSupport.h"
#include "tests/support/ReportCapture.h"

namespace
{
// A platform screen of a fixed size that notes what the base asks of it.
class TestScreen : public ScreenManager
{
public:
    int32_t GetWidth() const override { return 640; }
    int32_t GetHeight() const override { return 480; }
    // The rate of 50 appears nowhere else in this class, so a 50 in a result shows that the base
    // took it from here.
    Resolution GetCurrentResolution() override { return Resolution{640, 480, 50}; }
    bool SetResolutionImmediate(int32_t width, int32_t height, bool full, int32_t rate) override
    {
        applied.push_back(std::to_string(width) + "x" + std::to_string(height) +
                          (full ? " full " : " window ") + std::to_string(rate));
        // False here does not stop UpdatePendingResolution from answering true: its answer tells
        // that a request was taken up, not that the platform changed anything.
        return false;
    }
    bool GetShowCursor() const override { return showCursor; }
    // Only noted. showCursor stays as it was, so GetShowCursor keeps answering what the test
    // chose.
    void SetShowCursor(bool show) override { shown.push_back(show); }
    int32_t GetCursorLockMode() const override { return lockMode; }
    void SetCursorLockMode(int32_t mode) override { lockModes.push_back(mode); }

    std::vector<std::string> applied;
    std::vector<bool> shown;
    std::vector<int32_t> lockModes;
    bool showCursor = true;
    int32_t lockMode = 0;
};

TEST(ScreenManager, ARequestIsAppliedOnceWithTheMissingValuesFromTheCurrentState)
{
    TestScreen screen;
    EXPECT_FALSE(screen.UpdatePendingResolution());
    screen.RequestResolution(1024, 768, true, 30);
    EXPECT_TRUE(screen.UpdatePendingResolution());
    // The first update used the request up, so this one finds none and adds nothing to applied.
    EXPECT_FALSE(screen.UpdatePendingResolution());
    EXPECT_EQ(screen.applied, (std::vector<std::string>{"1024x768 full 30"}));

    // Only the width: the height, the windowed state and the refresh rate are the current ones.
    screen.applied.clear();
    screen.RequestResolution(800, -1, false, -1);
    EXPECT_TRUE(screen.UpdatePendingResolution());
    EXPECT_EQ(screen.applied, (std::vector<std::string>{"800x480 window 50"}));

    // Reapplying uses the current state and keeps no request.
    screen.applied.clear();
    screen.ReapplyResolution();
    // The entry is there before any update ran, so reapplying does not wait for
    // UpdatePendingResolution.
    EXPECT_EQ(screen.applied, (std::vector<std::string>{"640x480 window 50"}));
    EXPECT_FALSE(screen.UpdatePendingResolution());
}

TEST(ScreenManager, TheCursorIsShownOnlyWhenShownAndNotLocked)
{
    TestScreen screen;
    screen.SetCursorInside(true);
    EXPECT_TRUE(screen.GetCursorInside());
    screen.lockMode = 1;
    screen.SetCursorInside(true);
    screen.SetCursorInside(false);
    screen.lockMode = 2;
    screen.showCursor = false;
    screen.SetCursorInside(true);
    // One entry for each SetCursorInside call: lock mode 0 gives true, lock mode 1 gives false
    // twice, whether the cursor is inside or not, and lock mode 2 with a hidden cursor gives
    // false.
    EXPECT_EQ(screen.shown, (std::vector<bool>{true, false, false, false}));

    screen.SetAllowCursorLock(true);
    // Allowing the lock leaves the platform's mode alone; withdrawing it below sets mode 0 once.
    EXPECT_TRUE(screen.lockModes.empty());
    screen.SetAllowCursorLock(false);
    EXPECT_FALSE(screen.GetAllowCursorLock());
    EXPECT_EQ(screen.lockModes, std::vector<int32_t>{0});
}

TEST(ScreenManager, TheBaseAnswersOfAScreenThatCannotChange)
{
    TestScreen screen;
    dynamic_array<Resolution> resolutions(kMemTempAlloc);
    // A leftover entry, so that the empty list below proves GetResolutions clears what it is
    // given.
    resolutions.push_back(Resolution{1, 1, 1});
    screen.GetResolutions(resolutions);
    EXPECT_TRUE(resolutions.empty());
    EXPECT_EQ(screen.GetDesktopResolution().refreshRate, 50);
    EXPECT_EQ(screen.GetSleepTimeout(), -1);
    EXPECT_EQ(screen.GetDPI(), 0.0f);
    EXPECT_FALSE(screen.IsFullScreen());
    EXPECT_FALSE(screen.IsStereoEnabled());
    EXPECT_EQ(screen.GetScreenOrientation(), kPortrait);
    screen.SetScreenOrientation(kLandscapeRight);
    EXPECT_EQ(screen.GetScreenOrientation(), kLandscapeRight);
    // Setting an orientation is not a request for one, so the requested value stays unknown.
    EXPECT_EQ(screen.GetRequestedOrientation(), kOrientationUnknown);
    EXPECT_TRUE(screen.ReservedQuery14() && screen.ReservedQuery18());
    EXPECT_FALSE(screen.ReservedQuery28());

    // A platform without a present blit has no blit texture.
    EXPECT_EQ(screen.GetLowerResBlitTexture(), nullptr);
}

TEST(ScreenManager, PlayerSettingsOrientationsMapOntoTheScreensValues)
{
    RecordingPlatform platform;
    PlayerSettings settings(kMemBaseObject, kCreateObjectFromNonMainThread);
    settings.Reset();
    // Reset leaves portrait and landscape right on, as the mask below shows; with the other two
    // off it comes to 1 | 8 = 9.
    settings.allowedAutorotateToPortraitUpsideDown = false;
    settings.allowedAutorotateToLandscapeLeft = false;
    SetManagerPtrInTable(kManagerPlayerSettings, &settings);
    TestScreen screen;
    screen.EnableOrientationsFromPlayerSettings();
    // Portrait 1, landscape right 8; each change asks the shell to rotate again.
    EXPECT_EQ(screen.GetAllowedOrientations(), kAllowPortrait | kAllowLandscapeRight);
    // One call raised all four requests although only two orientations end up allowed.
    EXPECT_EQ(platform.rotationRequests, 4);
    screen.SetAllowedOrientation(kAllowPortrait, false);
    EXPECT_EQ(screen.GetAllowedOrientations(), uint32_t(kAllowLandscapeRight));
    // The table holds a plain pointer to the local settings object, so the slot is emptied before
    // that object goes away.
    SetManagerPtrInTable(kManagerPlayerSettings, nullptr);

    struct Row
    {
        int32_t setting;
        int32_t requested;
    };
    // All rows run on one screen, so a request is still there when the next row starts: 4 and -1
    // are expected to show landscape left, which 3 has just requested.
    const Row rows[] = {{0, kPortrait},      {1, kPortraitUpsideDown}, {2, kLandscapeRight},
                        {3, kLandscapeLeft}, {4, kLandscapeLeft},      {-1, kLandscapeLeft}};
    for (const Row& row : rows)
    {
        screen.RequestOrientationFromSetting(row.setting);
        EXPECT_EQ(screen.GetRequestedOrientation(), row.requested) << row.setting;
    }
}

TEST(ScreenManager, TheOneInstanceComesFromThePlatformLayer)
{
    {
        ReportCapture log;
        CreateScreenManager();
        // No platform has supplied a factory yet, so creation reports once and leaves no instance.
        EXPECT_EQ(GetScreenManager(), nullptr);
        EXPECT_EQ(log.Count(), 1u);
    }
    RecordingPlatform platform;
    // The screen comes from the heap because it has to outlive the lambda, until
    // ReleaseScreenManager.
    platform.factory = []() -> ScreenManager* { return TavroNew<TestScreen>(kMemManager); };
    CreateScreenManager();
    ScreenManager* screen = GetScreenManager();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->GetWidth(), 640);
    CreateScreenManager();
    // Creating again keeps the instance that exists. That is also why the test releases it at the
    // end: a later test would otherwise get this screen and not one from its own factory.
    EXPECT_EQ(GetScreenManager(), screen);
    ReleaseScreenManager();
    EXPECT_EQ(GetScreenManager(), nullptr);
}

// The slot of a virtual operation, from its member pointer (the Itanium C++
// ABI stores a virtual function's vtable offset plus one; the two destructor
// entries come first).
template <class F> ptrdiff_t SlotOf(F function)
{
    // The two words of a member function pointer under this ABI. The assertion below stops the
    // build where the size differs.
    struct Representation
    {
        ptrdiff_t pointer;
        ptrdiff_t adjustment;
    };
    static_assert(sizeof(F) == sizeof(Representation));
    Representation representation;
    // A member pointer cannot be cast to an integer, so its bytes are copied.
    std::memcpy(&representation, &function, sizeof(representation));
    // Slots count from 1. With 8-byte pointers the third entry lies at offset 16 and is stored as
    // 17: (17 - 1) / 8 + 1 = 3.
    return (representation.pointer - 1) / ptrdiff_t(sizeof(void*)) + 1;
}

TEST(ScreenManager, TheVirtualOperationsKeepTheirSlots)
{
    // Listed in the expected vtable order, where entry i must have slot i + 3; ReservedQuery14 is
    // entry 11 and so has slot 14. A virtual inserted, removed or moved in the base shifts the
    // ones behind it, and the first failing index shows where.
    const ptrdiff_t slots[] = {
        SlotOf(&ScreenManager::RequestResolution),
        SlotOf(&ScreenManager::UpdatePendingResolution),
        SlotOf(&ScreenManager::SetResolutionImmediate),
        SlotOf(&ScreenManager::SelectDisplay),
        SlotOf(&ScreenManager::GetResolutions),
        SlotOf(&ScreenManager::GetDesktopResolution),
        SlotOf(&ScreenManager::GetCurrentResolution),
        SlotOf(&ScreenManager::GetShowCursor),
        SlotOf(&ScreenManager::SetShowCursor),
        SlotOf(&ScreenManager::GetCursorLockMode),
        SlotOf(&ScreenManager::SetCursorLockMode),
        SlotOf(&ScreenManager::ReservedQuery14),
        SlotOf(&ScreenManager::ReservedSetter15),
        SlotOf(&ScreenManager::GetSleepTimeout),
        SlotOf(&ScreenManager::SetSleepTimeout),
        SlotOf(&ScreenManager::ReservedQuery18),
        SlotOf(&ScreenManager::ReservedSetter19),
        SlotOf(&ScreenManager::GetCursorInside),
        SlotOf(&ScreenManager::SetCursorInside),
        SlotOf(&ScreenManager::GetWidth),
        SlotOf(&ScreenManager::GetHeight),
        SlotOf(&ScreenManager::ReapplyResolution),
        SlotOf(&ScreenManager::GetDPI),
        SlotOf(&ScreenManager::IsFullScreen),
        SlotOf(&ScreenManager::IsStereoEnabled),
        SlotOf(&ScreenManager::ReservedQuery28),
        SlotOf(&ScreenManager::RequestOrientation),
        SlotOf(&ScreenManager::GetScreenOrientation),
        SlotOf(&ScreenManager::SetScreenOrientation),
        SlotOf(&ScreenManager::SetAllowedOrientation),
        SlotOf(&ScreenManager::ReservedOperation33),
    };
    // Slots 1 and 2 are the destructors.
    for (size_t i = 0; i < sizeof(slots) / sizeof(slots[0]); ++i)
        EXPECT_EQ(slots[i], ptrdiff_t(i) + 3) << i;
}
} // namespace
