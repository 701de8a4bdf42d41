/*
 * Checks how the bundle's Info.plist is read, how damaged lists are refused and how system
 * versions compare. The list is kept for the whole process: setting the bundle path makes the next
 * question read the file again, and loading from memory puts a list in place without a file. The
 * version flags are process-wide too and are computed from the version set just before. For that
 * reason the tests put this shared state back, or leave it at a definite value, before they end.
 */
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/uikit/UIKitDeviceVersion.h"
#include "platform/uikit/UIKitInfoPlist.h"
#include "platform/uikit/UIKitReport.h"
#include "tests/platform/uikit/UIKitReportCapture.h"
#include "tests/support/TemporaryFolder.h"

namespace UIKitInfoPlistTests
{
namespace
{
// Four keys with three kinds of value: a boolean, two strings and an integer. The key count of 4
// below depends on it, and the damage test cuts and flips these same bytes.
const char kInfoPlist[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>UIStatusBarHidden</key><false/>
  <key>UIStatusBarStyle</key><string>UIStatusBarStyleBlackTranslucent</string>
  <key>Tavro_LoadingActivityIndicatorStyle</key><integer>2</integer>
  <key>UILaunchStoryboardName</key><string>LaunchScreen</string>
</dict>
</plist>
)";

// Written in binary mode so the bytes reach the disk unchanged. ASSERT_NE needs a function that
// returns void; on failure it leaves this helper only, with the test marked as failed.
void Write(const std::string& path, const std::string& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}
} // namespace

TEST(UIKitInfoPlist, TheBundlesListIsReadOnceWithItsKindsOfValue)
{
    TemporaryFolder folder;
    Write(folder / "Info.plist", kInfoPlist);
    UIKitSetBundlePath(folder.Path().c_str());
    // Each variable starts with a value the file does not hold (true, empty, -1), so a getter that
    // answered true without writing would be noticed.
    bool hidden = true;
    EXPECT_TRUE(UIKitInfoPlistGetBool("UIStatusBarHidden", hidden));
    EXPECT_FALSE(hidden);
    std::string style;
    EXPECT_TRUE(UIKitInfoPlistGetString("UIStatusBarStyle", style));
    EXPECT_EQ(style, "UIStatusBarStyleBlackTranslucent");
    int64_t indicator = -1;
    EXPECT_TRUE(UIKitInfoPlistGetInteger("Tavro_LoadingActivityIndicatorStyle", indicator));
    EXPECT_EQ(indicator, 2);
    // A key of another kind, or none, answers false and leaves the value.
    EXPECT_FALSE(UIKitInfoPlistGetBool("UIStatusBarStyle", hidden));
    EXPECT_FALSE(UIKitInfoPlistHasKey("UISupportedInterfaceOrientations"));
    EXPECT_EQ(UIKitInfoPlistKeyCount(), 4u);
    // Read once: the file going away changes nothing until the bundle is set again.
    std::remove((folder / "Info.plist").c_str());
    EXPECT_EQ(UIKitInfoPlistKeyCount(), 4u);
    UIKitSetBundlePath(folder.Path().c_str());
    // Setting even the same path again drops the list that was read, and with the file gone the
    // next read finds no keys.
    EXPECT_EQ(UIKitInfoPlistKeyCount(), 0u);
    // The path outlives this test, so it is cleared here rather than left pointing at a temporary
    // folder.
    UIKitSetBundlePath(nullptr);
}

TEST(UIKitInfoPlist, DamagedListsReadAsNoKeysWithOneReportAndNeverCrash)
{
    const std::string bytes = kInfoPlist;
    // Four lists that cannot be read as a dictionary: one cut in half, one cut just after the XML
    // declaration (38 characters, a line feed and a single "<"), a bare header without content,
    // and a sound list whose root is an array.
    std::vector<std::string> damaged = {bytes.substr(0, bytes.size() / 2), bytes.substr(0, 40), "bplist00",
                                        "<plist><array><string>x</string></array></plist>"};
    // A fixed seed gives the same damage on every run, so a failing index can be reproduced.
    std::mt19937 random(99);
    for (int round = 0; round < 40; ++round)
    {
        std::string flipped = bytes;
        // One to four flips: round 7 gives 1 + 7 % 4 = 4.
        for (int i = 0; i < 1 + round % 4; ++i)
        {
            // Picks one bit of the whole text: bit 13 is bit 5 of byte 1.
            size_t bit = random() % (flipped.size() * 8);
            flipped[bit / 8] = char(flipped[bit / 8] ^ (1 << (bit % 8)));
        }
        damaged.push_back(flipped);
    }
    for (size_t i = 0; i < damaged.size(); ++i)
    {
        // One capture for each list. Its destructor empties the collected text, so a report about
        // one list cannot answer for the next.
        UIKitReportCapture reports;
        const bool parsed = UIKitInfoPlistLoadFromMemory(damaged[i].data(), damaged[i].size());
        // Only the first four are certain to be unreadable; for the flipped ones neither outcome
        // is checked.
        if (i < 4)
        {
            EXPECT_FALSE(parsed) << i;
            EXPECT_EQ(UIKitInfoPlistKeyCount(), 0u) << i;
            EXPECT_TRUE(reports.Contains("no keys are read")) << i;
        }
        // A flip may leave a readable list; either way the reader answers.
        std::string value;
        UIKitInfoPlistGetString("UIStatusBarStyle", value);
    }
    UIKitSetBundlePath(nullptr);
}

// Parts compare as numbers, so 8.10 is above 8.9 although text order would say otherwise. Missing
// parts count as zero, which makes 8 equal to 8.0 and 9 equal to 9.0.0.
TEST(UIKitDeviceVersion, VersionsCompareNumericallyAndSetTheFlagsAtOrBelowThem)
{
    struct Row
    {
        const char *a, *b;
        int sign;
    };
    for (const Row& row : {Row{"8.10", "8.9", 1}, Row{"8.0", "8", 0}, Row{"7.1.2", "8.0", -1},
                           Row{"9", "9.0.0", 0}, Row{"10.0", "9.3", 1}})
    {
        const int compared = UIKitCompareVersions(row.a, row.b);
        // Reduces the result to -1, 0 or 1, so the comparison may return any positive or negative
        // number.
        EXPECT_EQ((compared > 0) - (compared < 0), row.sign) << row.a << " " << row.b;
    }
    UIKitSetDeviceSystemVersion("8.0.2");
    // The flags follow the version only once they are computed. From 8.0.2 they must hold for 7.0
    // and 8.0, but not for 8.1.
    UIKitComputeSystemVersionFlags();
    EXPECT_TRUE(UIKitSystemVersionAtLeast(7, 0));
    EXPECT_TRUE(UIKitSystemVersionAtLeast(8, 0));
    EXPECT_FALSE(UIKitSystemVersionAtLeast(8, 1));
    EXPECT_FALSE(UIKitSystemVersionAtLeast(9, 0));
    // Leaves version 9.3 with flags to match for whatever runs later in this process.
    UIKitSetDeviceSystemVersion("9.3");
    UIKitComputeSystemVersionFlags();
}
} // namespace UIKitInfoPlistTests
