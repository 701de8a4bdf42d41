// The analytics client as the game reaches it: assembled on the first call
// over the engine's objects, routines and web requests, its events posted to
// a collector on the loopback; and the host's forwarding of the engine's
// application messages.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/plugins/analytics/AnalyticsEntry.h"
#include "game/plugins/analytics/AnalyticsLog.h"
#include "managed/engine/imgui/Touch.h"
#include "platform/pravik/Boxing.h"
#include "runtime/bindings/scripting/TouchSource.h"
#include "tests/game/support/GameSceneTest.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TemporaryFolder.h"

namespace AnalyticsEntryTests
{

// The engine's platform, but with its data under the test's folder and the
// network always there (the collector is on this machine).
class TestPlatform final : public game::AnalyticsPlatform
{
    PRAVIK_OBJECT(TestPlatform, game::AnalyticsPlatform)
public:
    bool IsInternetReachable() override { return true; }
    System::String* PersistentDataPath() override { return System::String::New(dataPath); }
    std::string dataPath;
};

class Listener final : public pravik::Object, public game::IAnalyticsHostListener
{
    PRAVIK_OBJECT(Listener, pravik::Object)
public:
    void Pause() override { calls.push_back("pause"); }
    void Resume() override { calls.push_back("resume"); }
    void UserInput() override { calls.push_back("input"); }
    void LevelLoaded(int32_t level) override { calls.push_back("level " + std::to_string(level)); }
    std::vector<std::string> calls;
};

PRAVIK_DEFINE_CLASS(TestPlatform, {.image = game::kGameImage, .name = "TestPlatform"});
PRAVIK_DEFINE_CLASS(Listener, {.image = game::kGameImage, .name = "Listener"});

namespace
{
using namespace game;
using System::String;

String* Str(const std::string& s)
{
    return String::New(s);
}

class AnalyticsEntryScene : public GameSceneTest
{
protected:
    void SetUp() override
    {
        GameSceneTest::SetUp();
        Forget();
        m_Platform->dataPath = m_Folder.Path();
        AnalyticsEntry::s_Platform = m_Platform;
    }
    void TearDown() override
    {
        Forget();
        GameSceneTest::TearDown();
    }
    static void Forget()
    {
        AnalyticsEntry::s_Session = nullptr;
        AnalyticsEntry::s_Platform = nullptr;
        AnalyticsSettings::s_EventsUrl = nullptr;
        AnalyticsSettings::s_ConfigUrl = nullptr;
        AnalyticsLog::Enabled = false;
        AnalyticsLog::SetLevel(0);
        AnalyticsLog::SetHandler(nullptr);
        AnalyticsLog::ForgetMasks();
    }
    // Frames until the collector has a post holding the text. The clock
    // moves a tenth of a second a frame, but stands still while a post is in
    // flight: the answer comes on a thread in its own time, and were the
    // clock to run on meanwhile, the dispatcher's next wake could fall in
    // the frame the answer lands in, find nothing left and go idle before
    // the test adds its next event, which then waits for a wake that never
    // comes. With the clock held, that wake always comes a frame after the
    // answer, when the test has seen the post and added what it adds.
    bool Posted(LoopbackHttpServer& collector, const std::string& text)
    {
        UploadDispatcher* dispatcher = AnalyticsEntry::s_Session->Dispatcher;
        return PollUntil(
            [&]
            {
                if (dispatcher->InFlightLines == 0)
                    m_Time += 0.1;
                EndFrame();
                for (const HttpExchange& exchange : collector.Requests())
                    if (exchange.method == "POST" && exchange.body.find(text) != std::string::npos)
                        return true;
                return false;
            });
    }

    TemporaryFolder m_Folder;
    TestPlatform* m_Platform = pravik::New<TestPlatform>();
};

TEST_F(AnalyticsEntryScene, LoggingIsSetWithoutMakingTheClient)
{
    AnalyticsEntry::SetLogging(2, true);
    EXPECT_TRUE(AnalyticsLog::Enabled);
    EXPECT_EQ(AnalyticsLog::s_Level, 2);
    EXPECT_EQ(AnalyticsEntry::s_Session, nullptr);
}

TEST_F(AnalyticsEntryScene, TheFirstCallMakesTheClientAndACallBeforeTheStartGetsTheSessionsAnswer)
{
    EXPECT_EQ(AnalyticsEntry::CustomEvent(Str("early"), nullptr), AnalyticsResult::NotStarted);
    AnalyticsSession* made = AnalyticsEntry::s_Session;
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(AnalyticsEntry::SetUserGender(7), AnalyticsResult::NotStarted);
    EXPECT_EQ(AnalyticsEntry::s_Session, made) << "made once";
}

TEST_F(AnalyticsEntryScene, TheGamesEventsReachTheCollector)
{
    LoopbackHttpServer collector([](const HttpExchange&) { return HttpReply(200, ""); });
    ASSERT_TRUE(
        AnalyticsSettings::SetServiceAddresses(Str(collector.Url("/events")), Str(collector.Url("/apps"))));
    ASSERT_EQ(AnalyticsEntry::StartSession(Str("app")), AnalyticsResult::Success);
    ASSERT_TRUE(Posted(collector, "\"session_start\""));

    auto* values = pravik::New<AnalyticsEntry::Parameters>();
    values->set_Item(Str("gold"), pravik::Box(int32_t{40}));
    ASSERT_EQ(AnalyticsEntry::CustomEvent(Str("wave_won"), values), AnalyticsResult::Success);
    ASSERT_TRUE(Posted(collector, "\"wave_won\""));

    bool asked = false;
    for (const HttpExchange& exchange : collector.Requests())
    {
        if (exchange.method == "GET")
        {
            asked = exchange.target == "/apps/app/settings";
            EXPECT_TRUE(exchange.body.empty()) << "a Get sends no bytes";
        }
        if (exchange.method == "POST" && exchange.body.find("\"wave_won\"") != std::string::npos)
        {
            EXPECT_NE(exchange.body.find("\"gold\":40"), std::string::npos) << exchange.body;
            EXPECT_EQ(exchange.target, "/events");
        }
    }
    EXPECT_TRUE(asked) << "the configuration is asked for at the start";
}

TEST_F(AnalyticsEntryScene, TheHostForwardsTheApplicationsMessages)
{
    auto* listener = pravik::New<Listener>();
    AnalyticsHost* host = AnalyticsHost::Create(m_Platform, listener);
    EXPECT_EQ(static_cast<int32_t>(host->get_gameObject()->get_hideFlags()), 13);
    EXPECT_EQ(static_cast<int32_t>(host->get_hideFlags()), 3);
    EXPECT_EQ(host->HostObject, host->get_gameObject());
    host->OnApplicationPause(false);
    host->OnApplicationPause(true);
    host->OnLevelWasLoaded(2);
    host->OnApplicationQuit();
    host->OnDestroy();
    EXPECT_EQ(listener->calls, (std::vector<std::string>{"resume", "pause", "level 2", "pause"}));
}

// Touches as the engine's input reads them, set by the test.
class ScriptedTouches final : public ITouchSource
{
public:
    uint32_t GetTouchCount() override { return uint32_t(touches.size()); }
    bool GetTouch(uint32_t index, void* record) override
    {
        if (index >= touches.size())
            return false;
        std::memcpy(record, &touches[index], sizeof(TavroEngine::Touch));
        return true;
    }
    bool IsMultiTouchEnabled() override { return true; }
    std::vector<TavroEngine::Touch> touches;
};

TEST_F(AnalyticsEntryScene, TheHostHearsATouchThatBeganThroughTheEnginesInput)
{
    ScriptedTouches touches;
    SetTouchSource(&touches);
    auto* listener = pravik::New<Listener>();
    AnalyticsHost* host = AnalyticsHost::Create(m_Platform, listener);
    ASSERT_FALSE(host->UseMouse);
    auto frame = [&](std::vector<int32_t> phases)
    {
        touches.touches.clear();
        for (int32_t phase : phases)
        {
            TavroEngine::Touch touch{};
            touch.m_FingerId = int32_t(touches.touches.size());
            touch.m_Phase = phase;
            touches.touches.push_back(touch);
        }
        host->Update();
    };
    const int32_t began = 0, moved = 1, ended = 3;
    frame({});
    frame({began});
    frame({moved});
    frame({ended, began}); // only the first touch counts
    frame({began, moved});
    SetTouchSource(nullptr);
    EXPECT_EQ(listener->calls, (std::vector<std::string>{"input", "input"}));
}

TEST(AnalyticsHostInput, OnlyAPressThatBeganThisFrameCounts)
{
    const int32_t began = 0, moved = 1, ended = 3;
    EXPECT_TRUE(AnalyticsHost::IsNewInput(false, false, 1, began));
    EXPECT_FALSE(AnalyticsHost::IsNewInput(false, false, 1, moved));
    EXPECT_FALSE(AnalyticsHost::IsNewInput(false, false, 2, ended));
    EXPECT_FALSE(AnalyticsHost::IsNewInput(false, true, 0, began)) << "no touch";
    EXPECT_TRUE(AnalyticsHost::IsNewInput(true, true, 0, -1));
    EXPECT_FALSE(AnalyticsHost::IsNewInput(true, false, 1, began))
        << "a held button or a touch, with the mouse";
}

} // namespace
} // namespace AnalyticsEntryTests
