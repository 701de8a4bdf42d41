#include <gtest/gtest.h>

#include "runtime/network/web/StreamedBundleRegistry.h"
#include "runtime/player/PlayerLoop.h"
#include "runtime/player/PlayerManagerClasses.h"

// Downloaded bundles are integrated by the frame loop's early step: the
// player installs the registry's step there.
TEST(StreamedBundleStepTest, ThePlayerStepsTheStreamedBundlesEveryFrame)
{
    PlayerLoopServices saved = GetPlayerLoopServices();
    SetPlayerLoopServices(PlayerLoopServices());
    InstallStreamedBundleStep();
    EXPECT_EQ(GetPlayerLoopServices().updateStreamedBundles, &StreamedBundleRegistry::Update);
    SetPlayerLoopServices(saved);
}
