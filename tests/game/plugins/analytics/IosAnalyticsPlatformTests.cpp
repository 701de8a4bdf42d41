// The phone's analytics platform asks the bundle through the shell's two
// natives by name: their copies become managed strings (a null one none),
// and a missing native gives the fixed fallback text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "game/plugins/analytics/IosAnalyticsPlatform.h"
#include "platform/pravik/Pravik.h"

namespace IosAnalyticsPlatformTests
{
namespace
{
char* Copy(const char* text)
{
    char* copy = static_cast<char*>(std::malloc(std::strlen(text) + 1));
    std::strcpy(copy, text);
    return copy;
}
char* Version()
{
    return Copy("3.1");
}
char* NoIdentifier()
{
    return nullptr;
}

std::string Text(System::String* s)
{
    return s != nullptr ? s->ToUtf8() : std::string("(null)");
}

class IosAnalyticsPlatformTest : public testing::Test
{
protected:
    void TearDown() override
    {
        pravik_add_internal_call("AnalyticsNativeAppVersion", nullptr);
        pravik_add_internal_call("AnalyticsNativeBundleIdentifier", nullptr);
    }
};

TEST_F(IosAnalyticsPlatformTest, AsksTheBundleThroughTheNativesAndFallsBackWithoutThem)
{
    auto* platform = pravik::New<game::IosAnalyticsPlatform>();
    // Nothing registered: both answer the fallback text.
    EXPECT_EQ(Text(platform->AppVersion()), game::IosAnalyticsPlatform::kUnknownIdentity);
    EXPECT_EQ(Text(platform->BundleIdentifier()), game::IosAnalyticsPlatform::kUnknownIdentity);

    pravik_add_internal_call("AnalyticsNativeAppVersion", reinterpret_cast<const void*>(&Version));
    pravik_add_internal_call("AnalyticsNativeBundleIdentifier", reinterpret_cast<const void*>(&NoIdentifier));
    EXPECT_EQ(Text(platform->AppVersion()), "3.1");
    EXPECT_EQ(Text(platform->BundleIdentifier()), "(null)");
    // The base platform knows no bundle at all.
    auto* neutral = pravik::New<game::AnalyticsPlatform>();
    EXPECT_EQ(neutral->AppVersion(), nullptr);
}

} // namespace
} // namespace IosAnalyticsPlatformTests
