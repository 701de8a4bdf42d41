// Utility's vector turn and number text, and the analytics events: nothing
// before a successful start, then JSON lines in the client's file.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "game/battle/player/Utility.h"
#include "managed/engine/core/PlayerPrefs.h"
#include "platform/uikit/LocalAnalytics.h"
#include "tests/game/battle/player/PlayerDataScene.h"

namespace
{
using game::AnalyticsEvents;
using game::Utility;
using System::String;
using TavroEngine::Vector2;

TEST(UtilityTest, RotateVectorTurnsCounterClockwiseByDegrees)
{
    // The two quarter turns fix the sign of the angle, the half turn shows that a length of 2 is
    // kept, and the zero angle must leave the vector alone.
    const struct
    {
        Vector2 in;
        float degrees;
        Vector2 out;
    } cases[] = {
        {{1, 0}, 90, {0, 1}},
        {{1, 0}, -90, {0, -1}},
        {{0, 2}, 180, {0, -2}},
        {{1, 1}, 0, {1, 1}},
    };
    for (const auto& c : cases)
    {
        const Vector2 turned = Utility::RotateVector(c.in, c.degrees);
        EXPECT_NEAR(turned.x, c.out.x, 1e-6f) << c.degrees;
        EXPECT_NEAR(turned.y, c.out.y, 1e-6f) << c.degrees;
    }
    const Vector2 radians = Utility::RotateVectorRadians(Vector2(1, 0), 3.14159265f / 2);
    EXPECT_NEAR(radians.y, 1.0f, 1e-6f);
}

TEST(UtilityTest, FormatNumberGivesTheZeroTextAndGroupsThousands)
{
    // 999 and 1000 stand on either side of the first separator. INT32_MIN has no positive
    // counterpart in int32_t, so a formatter that negates the value first would overflow on it.
    const struct
    {
        int32_t value;
        const char* text;
    } cases[] = {
        {0, Utility::kZeroText},       {7, "7"}, {999, "999"}, {1000, "1,000"}, {-1234567, "-1,234,567"},
        {INT32_MIN, "-2,147,483,648"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utility::FormatNumber(c.value)->ToUtf8(), c.text);
}

class Analytics : public PlayerDataScene
{
protected:
    void SetUp() override
    {
        // The base scene comes up first. Enabled and the stored key are shared by the whole
        // process, so both are cleared, and a file left by an earlier run is removed before its
        // name is set again.
        PlayerDataScene::SetUp();
        m_File = (std::filesystem::temp_directory_path() / "tavro-analytics-test.jsonl").string();
        std::filesystem::remove(m_File);
        UIKitAnalyticsSetFile(m_File);
        AnalyticsEvents::Enabled = false;
        TavroEngine::PlayerPrefs::DeleteKey(String::New(AnalyticsEvents::kApplicationKeySetting));
    }
    void TearDown() override
    {
        AnalyticsEvents::Enabled = false;
        UIKitAnalyticsSetFile("");
        std::filesystem::remove(m_File);
        TavroEngine::PlayerPrefs::DeleteKey(String::New(AnalyticsEvents::kApplicationKeySetting));
        PlayerDataScene::TearDown();
    }
    // Returns the whole file. When it does not exist the stream fails to open, nothing is copied
    // and the result is empty, so an empty result covers both no file and no lines.
    std::string Sent()
    {
        std::ifstream in(m_File);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string m_File;
};

TEST_F(Analytics, NothingIsSentBeforeASuccessfulStartThenOneLinePerEvent)
{
    // This event must be dropped and not queued: the exact comparison at the end would show it if
    // a later start wrote it out.
    AnalyticsEvents::SendEvent(String::New("early"), 1);
    EXPECT_EQ(Sent(), "");
    TavroEngine::PlayerPrefs::SetString(String::New(AnalyticsEvents::kApplicationKeySetting),
                                        String::Empty());
    AnalyticsEvents::Initialise();
    EXPECT_FALSE(AnalyticsEvents::Enabled) << "an empty key fails the start";
    // A stored empty key fails the start, while a setting that is absent lets it succeed, so the
    // key is deleted and not overwritten.
    TavroEngine::PlayerPrefs::DeleteKey(String::New(AnalyticsEvents::kApplicationKeySetting));
    AnalyticsEvents::Initialise();
    ASSERT_TRUE(AnalyticsEvents::Enabled);
    AnalyticsEvents::SendEvent(String::New("stage \"1\""), 42);
    // Compares the complete file: quotes inside the name are escaped, the number stays unquoted
    // and the line ends in one newline.
    EXPECT_EQ(Sent(),
              "{\"event\":\"game_event\",\"parameters\":{\"name\":\"stage \\\"1\\\"\",\"value\":42}}\n");
    EXPECT_EQ(Sent().find(AnalyticsEvents::kShippedApplicationKey), std::string::npos)
        << "the key is never written";
}

} // namespace
