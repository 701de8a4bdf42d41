// Utility's vector turn and number text, and the analytics events: nothing
// before a successful start, then the events at a collector on this machine.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "game/plugins/analytics/AnalyticsEntry.h"
#include "game/plugins/analytics/AnalyticsLog.h"
#include "game/types/Utility.h"
#include "managed/engine/core/PlayerPrefs.h"
#include "tests/game/player/PlayerDataScene.h"
#include "tests/support/Joined.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TemporaryFolder.h"

namespace UtilityTests
{
namespace
{
using game::AnalyticsEvents;
using game::Utility;
using System::String;
using TavroEngine::Vector2;

TEST(UtilityTest, RotateVectorTurnsCounterClockwiseByDegrees)
{
    // With y pointing up, a quarter turn takes (1, 0) to (0, 1), and the negative angle goes the
    // other way. The vector of length 2 shows that the length is kept and not normalised.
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
        // The sine and cosine of these angles are not exact in floats: the cosine of 90 degrees
        // comes out near 4e-8 instead of 0, so the parts are compared within a tolerance.
        EXPECT_NEAR(turned.x, c.out.x, 1e-6f) << c.degrees;
        EXPECT_NEAR(turned.y, c.out.y, 1e-6f) << c.degrees;
    }
    // The same quarter turn, with the angle already in radians; converting it again would turn the
    // vector by less than two degrees.
    const Vector2 radians = Utility::RotateVectorRadians(Vector2(1, 0), 3.14159265f / 2);
    EXPECT_NEAR(radians.y, 1.0f, 1e-6f);
}

TEST(UtilityTest, FormatNumberGivesTheZeroTextAndGroupsThousands)
{
    // 999 and 1000 stand on the two sides of the first separator. The smallest 32-bit number has
    // no positive counterpart in 32 bits, so code that negates the value before grouping its
    // digits would overflow on it.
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

} // namespace

// The engine's platform with its data under the test's folder and the
// network always there (the collector is on this machine).
class UtilityAnalyticsPlatform final : public game::AnalyticsPlatform
{
    PRAVIK_OBJECT(UtilityAnalyticsPlatform, game::AnalyticsPlatform)
public:
    bool IsInternetReachable() override { return true; }
    System::String* PersistentDataPath() override { return System::String::New(dataPath); }
    // SetUp fills this from the temporary folder before the platform is handed to the analytics
    // entry.
    std::string dataPath;
};

PRAVIK_DEFINE_CLASS(UtilityAnalyticsPlatform,
                    {.image = game::kGameImage, .name = "UtilityAnalyticsPlatform"});

namespace
{

class Analytics : public PlayerDataScene
{
protected:
    void SetUp() override
    {
        PlayerDataScene::SetUp();
        // The analytics state is static and outlives a test, so it is cleared before the set-up as
        // well as after the test; a start must not find the session of an earlier one.
        Forget();
        auto* platform = pravik::New<UtilityAnalyticsPlatform>();
        platform->dataPath = m_Folder.Path();
        game::AnalyticsEntry::s_Platform = platform;
        // Both addresses lead to the loopback server, whose requests the tests read back. If they
        // are refused, the fatal assertion in SetUp keeps the test body from running.
        ASSERT_TRUE(game::AnalyticsSettings::SetServiceAddresses(String::New(m_Collector.Url("/events")),
                                                                 String::New(m_Collector.Url("/apps"))));
    }
    void TearDown() override
    {
        // The session is dropped while the folder and the server still exist: they are members of
        // the fixture and are destroyed only after TearDown.
        Forget();
        PlayerDataScene::TearDown();
    }
    static void Forget()
    {
        AnalyticsEvents::Enabled = false;
        // With no saved key, the next start uses the shipped one, which the test below relies on.
        TavroEngine::PlayerPrefs::DeleteKey(String::New(AnalyticsEvents::kApplicationKeySetting));
        game::AnalyticsEntry::s_Session = nullptr;
        game::AnalyticsEntry::s_Platform = nullptr;
        game::AnalyticsSettings::s_EventsUrl = nullptr;
        game::AnalyticsSettings::s_ConfigUrl = nullptr;
        game::AnalyticsLog::SetHandler(nullptr);
        game::AnalyticsLog::ForgetMasks();
    }
    // The bodies posted so far.
    std::string Posted()
    {
        // Requests of other methods are left out. The text is built anew at each call from the
        // collector's whole list, so earlier posts stay in it.
        std::string bodies;
        for (const HttpExchange& exchange : m_Collector.Requests())
            if (exchange.method == "POST")
                bodies += exchange.body + "\n";
        return bodies;
    }
    // Frames of a tenth of a second until a post holds the text.
    bool Reaches(const std::string& text)
    {
        return PollUntil(
            [&]
            {
                // Sending takes place over later frames, so each try moves the scene's clock and
                // runs a frame before it looks at the posts again.
                m_Time += 0.1;
                EndFrame();
                return Posted().find(text) != std::string::npos;
            });
    }

    TemporaryFolder m_Folder;
    // The server answers 200 with no content at both addresses, so the start has to manage without
    // settings from it.
    LoopbackHttpServer m_Collector{[](const HttpExchange&) { return HttpReply(200, ""); }};
};

TEST_F(Analytics, NothingIsSentBeforeASuccessfulStartThenTheEventsReachTheCollector)
{
    // This event comes before any start. The check near the end shows that it is dropped, not kept
    // and sent once a start succeeds.
    AnalyticsEvents::SendEvent(String::New("early"), 1);
    TavroEngine::PlayerPrefs::SetString(String::New(AnalyticsEvents::kApplicationKeySetting),
                                        String::Empty());
    AnalyticsEvents::Initialise();
    EXPECT_FALSE(AnalyticsEvents::Enabled) << "an empty key fails the start";
    TavroEngine::PlayerPrefs::DeleteKey(String::New(AnalyticsEvents::kApplicationKeySetting));
    // A failed start must not block a later one: with the saved key gone, the same call succeeds.
    AnalyticsEvents::Initialise();
    ASSERT_TRUE(AnalyticsEvents::Enabled);
    // The quotation marks in the name test the escaping: they have to arrive in the JSON with a
    // backslash before each.
    AnalyticsEvents::SendEvent(String::New("stage \"1\""), 42);
    ASSERT_TRUE(Reaches("\"game_event\""));
    std::string posted = Posted();
    EXPECT_NE(posted.find("{\"type\":\"custom\""), std::string::npos);
    // The posted event itself is called game_event; the caller's name and number travel as its
    // custom parameters, the number without quotes.
    EXPECT_NE(
        posted.find("\"name\":\"game_event\",\"custom_params\":{\"name\":\"stage \\\"1\\\"\",\"value\":42}"),
        std::string::npos)
        << posted;
    EXPECT_EQ(posted.find("early"), std::string::npos);
    EXPECT_NE(posted.find(Joined({"\"appid\":\"", AnalyticsEvents::kShippedApplicationKey, "\""})),
              std::string::npos)
        << "the key is the application's identifier";
}

} // namespace
} // namespace UtilityTests
