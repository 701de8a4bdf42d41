/*
 * Tests the C interface through which the shell queries and notifies the engine: graphics API
 * choice, frame rate and sample limits, pause announcements, MD5 and display info. Several tests
 * put a BuildSettings object from their own stack into the global manager table and take it out
 * again before returning. Platform events are held as process-wide pending flags: a notification
 * raises a flag and DispatchDeferredPlatformEvents delivers and clears it. Tests that use the
 * flags therefore clear them at both ends.
 */
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform-ios/DeferredEvents.h"
#include "platform-ios/TavroEngine.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/player/PlayerPause.h"
#include "runtime/settings/BuildSettings.h"

// The engine's side of the shell interface: what it answers the shell from
// the settings, and the pause hand-shake.
TEST(TavroEngine, ThePreferredAPIsMapTheBuildListInOrderAndFallBackToOpenGLES2)
{
    struct Row
    {
        std::vector<int32_t> list;
        int maximum;
        std::vector<int> apis;
    };
    // Each row gives the build list, the shell's maximum and the expected result. Ids without a
    // mapping are dropped, and an empty result becomes OpenGL ES 2. The fallback ignores the
    // maximum: the last row allows 0 entries and still gets one, so a caller's buffer needs room
    // for at least one.
    const Row rows[] = {
        {{}, 3, {kApiOpenGLES2}},
        {{16, 11, 8}, 3, {kApiMetal, kApiOpenGLES3, kApiOpenGLES2}},
        {{5, 7, 21}, 3, {kApiOpenGLES2}},
        // Cut at the maximum before mapping: the unmapped first entry costs a place.
        {{5, 11, 8}, 2, {kApiOpenGLES3}},
        {{11, 8}, 0, {kApiOpenGLES2}},
    };
    BuildSettings settings(kMemBaseObject, kCreateObjectFromNonMainThread);
    // The table keeps a plain pointer to this stack object, so the slot is emptied before the test
    // returns.
    SetManagerPtrInTable(kManagerBuildSettings, &settings);
    for (const Row& row : rows)
    {
        // The same settings object serves all rows; without the clear, a row would also see the
        // ids of the rows before it.
        settings.m_GraphicsAPIs.clear();
        for (int32_t id : row.list)
            settings.m_GraphicsAPIs.push_back(id);
        int apis[8] = {};
        const int count = TavroGetPreferredRenderingAPIs(row.maximum, apis);
        EXPECT_EQ(std::vector<int>(apis, apis + count), row.apis)
            << row.list.size() << " max " << row.maximum;
    }
    SetManagerPtrInTable(kManagerBuildSettings, nullptr);
}

TEST(TavroEngine, FrameRatesAndSampleCountsAreClampedToWhatTheDisplayCanShow)
{
    struct Row
    {
        int rate, clamped;
    };
    // Zero and negative rates mean no wish and give 30; 1 to 60 pass unchanged, and 120 comes down
    // to 60.
    for (const Row& row : {Row{-1, 30}, Row{0, 30}, Row{1, 1}, Row{45, 45}, Row{60, 60}, Row{120, 60}})
        EXPECT_EQ(TavroClampTargetFrameRate(row.rate), row.clamped) << row.rate;
    // Without quality settings the default holds, within 0 to 4.
    EXPECT_EQ(TavroGetMSAASampleCount(2), 2);
    EXPECT_EQ(TavroGetMSAASampleCount(8), 4);
    EXPECT_EQ(TavroGetMSAASampleCount(-3), 0);
}

TEST(TavroEngine, AnAnnouncedPauseIsDeliveredInTheNextFrameAndNotAgainWhenThePauseComes)
{
    BuildSettings settings(kMemBaseObject, kCreateObjectFromNonMainThread);
    SetManagerPtrInTable(kManagerBuildSettings, &settings);
    ClearDeferredPlatformEvents();
    TavroNotifyWillPause();
    EXPECT_TRUE(IsDeferredPlatformEventPending(kDeferredApplicationWillPause));
    EXPECT_FALSE(IsDeferredPlatformEventPending(kDeferredApplicationWillResume));
    TavroSetPlayerPaused(1);
    EXPECT_TRUE(TavroIsPlayerPaused());
    // Pausing the player delivers nothing by itself: the announcement made before it stays pending
    // until the dispatch below.
    EXPECT_TRUE(IsDeferredPlatformEventPending(kDeferredApplicationWillPause));
    DispatchDeferredPlatformEvents();
    EXPECT_FALSE(IsDeferredPlatformEventPending(kDeferredApplicationWillPause));
    TavroNotifyWillResume();
    TavroSetPlayerPaused(0);
    EXPECT_FALSE(TavroIsPlayerPaused());
    EXPECT_TRUE(IsDeferredPlatformEventPending(kDeferredApplicationWillResume));
    ClearDeferredPlatformEvents();
    // The pause state is global too, so it is put back to running for the tests that follow.
    SetPlayerPause(PlayerPauseState::kRunning, false);
    SetManagerPtrInTable(kManagerBuildSettings, nullptr);
}

TEST(TavroEngine, TheDigestIsMD5AndDisplayInfoStopsAtTheEighthIndex)
{
    uint8_t digest[16];
    ASSERT_TRUE(TavroComputeMD5("abc", 3, digest));
    // Each snprintf writes two digits and a terminator that the next one overwrites. The last
    // starts at offset 30 and ends at index 32, hence 33 characters.
    char text[33];
    for (int i = 0; i < 16; ++i)
        std::snprintf(text + 2 * i, 3, "%02x", digest[i]);
    // The well-known MD5 digest of "abc".
    EXPECT_STREQ(text, "900150983cd24fb0d6963f7d28e17f72");
    // Index 8 is the first one past the end, since displays count from 0 to 7; a negative index
    // gives null as well.
    EXPECT_EQ(TavroGetDisplayRenderingInfo(8), nullptr);
    EXPECT_EQ(TavroGetDisplayRenderingInfo(-1), nullptr);
    EXPECT_NE(TavroGetDisplayRenderingInfo(0), nullptr);
    EXPECT_TRUE(TavroIsMainDisplayIndex(0));
    EXPECT_FALSE(TavroIsMainDisplayIndex(1));
}

TEST(DeferredPlatformEvents, EventsOfOneKindMergeAndEveryFlagIsClearedByTheDelivery)
{
    // A kind of event is pending or not, with no count: the three banner loads below leave one
    // flag, which one delivery clears.
    ClearDeferredPlatformEvents();
    for (int i = 0; i < 3; ++i)
        TavroADBannerWasLoaded();
    TavroPostDisplaysUpdated();
    TavroADBannerWasClicked();
    TavroADBannerFailed();
    TavroInterstitialAdWasLoaded();
    TavroInterstitialAdWasViewed();
    TavroPostApplicationPause();
    TavroPostApplicationResume();
    // Walks the whole enum, so a new kind of event also needs a call above that posts it, or this
    // loop fails.
    for (int event = 0; event < kDeferredPlatformEventCount; ++event)
        EXPECT_TRUE(IsDeferredPlatformEventPending(DeferredPlatformEvent(event))) << event;
    // No engine assembly has these methods here: the managed events call
    // nothing and their flags are cleared all the same.
    DispatchDeferredPlatformEvents();
    for (int event = 0; event < kDeferredPlatformEventCount; ++event)
        EXPECT_FALSE(IsDeferredPlatformEventPending(DeferredPlatformEvent(event))) << event;
    // The count is one past the last event; asking for it answers false.
    EXPECT_FALSE(IsDeferredPlatformEventPending(kDeferredPlatformEventCount));

    // Posted after a delivery: waits for the next one.
    TavroADBannerWasLoaded();
    EXPECT_TRUE(IsDeferredPlatformEventPending(kDeferredBannerWasLoaded));
    ClearDeferredPlatformEvents();
}
