// The bundle's identity as the analytics client's natives hand it over: the
// version from "CFBundleVersion" before "CFBundleShortVersionString", the
// identifier, and null for what the bundle lacks; both reachable by name.
#include <gtest/gtest.h>

#include <string>

#include "platform-ios/AnalyticsNatives.h"
#include "platform/pravik/Pravik.h"
#include "platform/uikit/UIKitInfoPlist.h"

namespace analytics_natives_tests
{
std::string InfoList(const std::string& entries)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n" + entries +
           "</dict>\n</plist>\n";
}

// The native's answer, its copy freed; "(null)" for none.
std::string Take(char* copy)
{
    if (copy == nullptr)
        return "(null)";
    std::string text(copy);
    pravik_free(copy);
    return text;
}

TEST(AnalyticsNatives, TheBundleAnswersItsVersionAndIdentifier)
{
    struct Case
    {
        const char* entries;
        const char* version;
        const char* identifier;
    };
    const Case cases[] = {
        {"<key>CFBundleVersion</key><string>42</string>"
         "<key>CFBundleShortVersionString</key><string>1.4</string>"
         "<key>CFBundleIdentifier</key><string>com.example.dungeon</string>",
         "42", "com.example.dungeon"},
        {"<key>CFBundleShortVersionString</key><string>1.4</string>", "1.4", "(null)"},
        {"<key>CFBundleVersion</key><integer>7</integer>", "(null)", "(null)"},
        {"", "(null)", "(null)"},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(UIKitInfoPlistLoadFromMemory(InfoList(c.entries).data(), InfoList(c.entries).size()));
        EXPECT_EQ(Take(AnalyticsNativeAppVersion()), c.version) << c.entries;
        EXPECT_EQ(Take(AnalyticsNativeBundleIdentifier()), c.identifier) << c.entries;
    }
    UIKitSetBundlePath(nullptr);

    RegisterAnalyticsNatives();
    EXPECT_EQ(pravik_resolve_internal_call("AnalyticsNativeAppVersion"),
              reinterpret_cast<const void*>(&AnalyticsNativeAppVersion));
    EXPECT_EQ(pravik_resolve_internal_call("AnalyticsNativeBundleIdentifier"),
              reinterpret_cast<const void*>(&AnalyticsNativeBundleIdentifier));
}

} // namespace analytics_natives_tests
