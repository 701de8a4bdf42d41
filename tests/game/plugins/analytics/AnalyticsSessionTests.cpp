// The analytics session over a test folder, a frozen clock, a platform of
// fixed facts and a collector the test answers: the first start's batch and
// its upload, the event calls' checks, restarts within and past the
// time-out, and the device identifier.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/plugins/analytics/AnalyticsLog.h"
#include "game/plugins/analytics/AnalyticsSession.h"
#include "platform/pravik/Boxing.h"
#include "tests/support/TemporaryFolder.h"

namespace AnalyticsSessionTests
{

class Device final : public game::AnalyticsPlatform
{
    PRAVIK_OBJECT(Device, game::AnalyticsPlatform)
public:
    System::String* AppVersion() override { return Str("1.2"); }
    System::String* BundleIdentifier() override { return Str("com.example.dungeon"); }
    System::String* PlatformName() override { return Str("IPhonePlayer"); }
    bool IsInternetReachable() override { return true; }
    bool IsWebPlayer() override { return false; }
    bool IsAlternateWebPlatform() override { return false; }
    bool IsEditor() override { return false; }
    int32_t LevelCount() override { return 3; }
    int32_t ActiveSceneIndex() override { return 0; }
    System::String* ActiveSceneName() override { return Str("Title"); }
    System::String* PersistentDataPath() override { return Str(dataPath); }
    System::String* EngineVersion() override { return Str("1.0"); }
    // Counts up from 1, so an identifier is positive and differs from those given before; the
    // restart test depends on both.
    int64_t NewSessionId() override { return ++lastSessionId; }
    System::String* DeviceModel() override { return Str("Phone1,1"); }
    System::String* DeviceUniqueIdentifier() override { return Str(deviceId); }
    System::String* OperatingSystem() override { return Str("Phone OS 9.3"); }
    System::String* ProcessorType() override { return Str("arm64"); }
    int32_t SystemMemorySize() override { return 2048; }
    game::WebResponse* CreateWebRequest(System::String* url, pravik::Array<uint8_t>* body,
                                        game::AnalyticsHeaders* headers) override
    {
        // Needs a collector in place, which is why NewSession sets it before it builds the
        // session.
        return web->CreateWebRequest(url, body, headers);
    }

    static System::String* Str(const std::string& s) { return System::String::New(s); }
    std::string dataPath;
    // Tests change this before they start a session, to try one that is too long, missing or
    // recognizable.
    std::string deviceId = "device-1";
    game::IAnalyticsWebFactory* web = nullptr; // the collector, kept alive by the test
    // Static, so the count runs on from one test's device to the next.
    static inline int64_t lastSessionId = 0;
};

// A plain success: no error, no body and an empty header table. Its request is the reply itself,
// so callers get an object and not null.
class Reply final : public game::WebResponse
{
    PRAVIK_OBJECT(Reply, game::WebResponse)
public:
    pravik::Array<uint8_t>* get_Bytes() override { return nullptr; }
    System::String* get_Error() override { return nullptr; }
    game::AnalyticsHeaders* get_ResponseHeaders() override { return pravik::New<game::AnalyticsHeaders>(); }
    pravik::Object* get_Request() override { return this; }
    void Dispose() override {}
};

// Answers every request with a 200 when the test pumps it; the
// dispatcher's loop is left to the test, which ticks it itself.
class Collector final : public pravik::Object,
                        public game::IAnalyticsWebFactory,
                        public game::IAnalyticsCoroutineRunner
{
    PRAVIK_OBJECT(Collector, pravik::Object)
public:
    game::WebResponse* CreateWebRequest(System::String*, pravik::Array<uint8_t>* body,
                                        game::AnalyticsHeaders*) override
    {
        // Copies the bytes into a string, so the record outlives the request. A request without a
        // body is still answered but leaves no entry in the posts.
        if (body != nullptr)
            posts.push_back(std::string(reinterpret_cast<const char*>(body->Data()), body->Length()));
        return pravik::New<Reply>();
    }
    // Only queues the routine; nothing runs until Pump, which gives the test control over when a
    // request completes.
    void StartCoroutine(System::Collections::IEnumerator* routine) override { routines->Add(routine); }
    // Null stands for no wait, and Pump ignores what a routine yields anyway, so delays take no
    // real time.
    pravik::Object* WaitFor(int64_t) override { return nullptr; }
    void Pump(System::Collections::IEnumerator* loop)
    {
        // Repeats until a full pass runs nothing, because a routine may start others while it
        // runs.
        for (bool stepped = true; stepped;)
        {
            stepped = false;
            for (int32_t i = 0; i < routines->get_Count(); ++i)
            {
                System::Collections::IEnumerator* routine = routines->get_Item(i);
                // The dispatcher's loop stays in the queue untouched; Upload steps the dispatcher
                // with Tick instead.
                if (routine == loop)
                    continue;
                // Taken out before it runs, so it cannot be run twice. The decrement cancels the
                // loop's increment: after removing entry 1, i goes to 0 and back to 1, where the
                // next routine now sits.
                routines->RemoveAt(i--);
                while (routine->MoveNext())
                {
                }
                stepped = true;
            }
        }
    }

    System::Collections::Generic::List<System::Collections::IEnumerator*>* routines =
        pravik::New<System::Collections::Generic::List<System::Collections::IEnumerator*>>();
    std::vector<std::string> posts;
};

class Lines final : public pravik::Object, public game::IAnalyticsLogHandler
{
    PRAVIK_OBJECT(Lines, pravik::Object)
public:
    // Keeps the text of every level, one entry per line, so a test can search the whole log at
    // once.
    void Log(int32_t, System::String* text) override { all += System::String::ToUtf8(text) + "\n"; }
    std::string all;
};

PRAVIK_DEFINE_CLASS(Lines, {.image = game::kGameImage, .name = "Lines"});
PRAVIK_DEFINE_CLASS(Device, {.image = game::kGameImage, .name = "Device"});
PRAVIK_DEFINE_CLASS(Reply, {.image = game::kGameImage, .name = "Reply"});
PRAVIK_DEFINE_CLASS(Collector, {.image = game::kGameImage, .name = "Collector"});

namespace
{
using namespace game;
using System::String;
using Parameters = AnalyticsSession::Parameters;

String* Str(const std::string& s)
{
    return String::New(s);
}

int Events(const std::string& body)
{
    int n = 0;
    // Each event writes its "type" key once, so counting the key counts the events. A custom
    // parameter named "type" would be counted as well, so tests that use this should not add one.
    for (size_t at = body.find("\"type\""); at != std::string::npos; at = body.find("\"type\"", at + 1))
        ++n;
    return n;
}

class AnalyticsSessions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AnalyticsTimeStamp::s_FrozenNowSet = true;
        AnalyticsTimeStamp::s_FrozenNow = System::DateTime::New(2016, 5, 1, 12, 0, 0);
        // The temporary folder is fresh for each test, so no state or batch is left over from
        // another one.
        m_Device->dataPath = m_Folder.Path();
    }
    void TearDown() override { AnalyticsTimeStamp::s_FrozenNowSet = false; }

    // May be called several times in one test. Each call replaces the collector, so m_Collector
    // holds the posts of the newest session only, while device and folder stay the same.
    AnalyticsSession* NewSession()
    {
        m_Collector = pravik::New<Collector>();
        m_Device->web = m_Collector;
        return pravik::New<AnalyticsSession>(m_Device, m_Collector, pravik::New<DiskFileSystem>());
    }
    std::filesystem::path Data() const { return m_Folder / "TavroAnalytics/app/v1/data"; }
    void Later(double seconds)
    {
        // Steps add up: 10 minutes and then 31 put the clock 41 minutes after the start.
        AnalyticsTimeStamp::s_FrozenNow = AnalyticsTimeStamp::s_FrozenNow.AddSeconds(seconds);
    }
    // One wake of the dispatcher and every request answered.
    void Upload(AnalyticsSession* session)
    {
        // The first pump finishes what is already queued, Tick then lets the dispatcher start its
        // requests, and the second pump answers those. Without the last one, a request would stay
        // open and its batch would not be deleted.
        m_Collector->Pump(session->Dispatcher->LoopHandle->Inner);
        session->Dispatcher->Tick();
        m_Collector->Pump(session->Dispatcher->LoopHandle->Inner);
    }
    // Gives keys k0, k1 and so on, all with the same value, for tests of the limit on the number
    // of parameters.
    static Parameters* Values(int count, const std::string& value = "v")
    {
        auto* values = pravik::New<Parameters>();
        for (int i = 0; i < count; ++i)
            values->set_Item(Str("k" + std::to_string(i)), Str(value));
        return values;
    }

    TemporaryFolder m_Folder;
    Device* m_Device = pravik::New<Device>();
    Collector* m_Collector = nullptr;
};

TEST_F(AnalyticsSessions, TheFirstStartSavesItsBatchAtOnceAndTheCollectorsAnswerDeletesIt)
{
    AnalyticsSession* session = NewSession();
    // A refused start must leave the session unstarted, so that the valid start after it still
    // succeeds.
    EXPECT_EQ(session->StartSession(String::Empty()), AnalyticsResult::InvalidArgument);
    EXPECT_EQ(session->StartSession(Str("app")), AnalyticsResult::Success);
    EXPECT_EQ(session->StartSession(Str("app")), AnalyticsResult::Success) << "running already";

    // Read before any upload, which proves the batch was saved during the start. Folder and file
    // carry the frozen time in milliseconds.
    std::string lines = ReadTestFile(Data() / "1462104000000/events_1462104000000");
    // Index of the second line. If there were no line break, npos + 1 would wrap to 0, the first
    // line would be empty and the check for session_start would fail.
    size_t second = lines.find('\n') + 1;
    EXPECT_EQ(lines.substr(0, 3), "@1|");
    EXPECT_NE(lines.substr(0, second).find("\"type\":\"session_start\""), std::string::npos) << lines;
    EXPECT_EQ(lines.substr(second, 3), "@2|");
    EXPECT_NE(lines.find("\"type\":\"device_info\""), std::string::npos) << lines;
    // The folder was empty, so there are no earlier values to compare with and these four are
    // reported as changed.
    EXPECT_NE(lines.find("\"changed\":[\"app_version\",\"os\",\"utc_offset\",\"client_version\"]"),
              std::string::npos)
        << lines;

    Later(1);
    Upload(session);
    ASSERT_EQ(m_Collector->posts.size(), 1u);
    const std::string& body = m_Collector->posts[0];
    EXPECT_EQ(body.substr(0, 10), "{\"header\":");
    // The session start, the device info and the level_loaded event that the start adds.
    EXPECT_EQ(Events(body), 3) << body;
    EXPECT_NE(body.find("\"name\":\"level_loaded\""), std::string::npos) << body;
    EXPECT_FALSE(std::filesystem::exists(Data() / "1462104000000")) << "the 200 deleted the batch";
}

TEST_F(AnalyticsSessions, TheEventCallsCheckTheirLimitsInOrder)
{
    AnalyticsSession* session = NewSession();
    // An event before the start is refused; the count further down shows that it does not use up
    // the hourly allowance either.
    EXPECT_EQ(session->CustomEvent(Str("early"), nullptr), AnalyticsResult::NotStarted);
    ASSERT_EQ(session->StartSession(Str("app")), AnalyticsResult::Success);

    // The limit is inclusive: 100 characters pass, 101 do not. The currency below is tested in the
    // same way with 20 and 21.
    EXPECT_EQ(session->SetUserId(Str(std::string(101, 'u'))), AnalyticsResult::TooLarge);
    EXPECT_EQ(session->SetUserId(Str(std::string(100, 'u'))), AnalyticsResult::Success);

    // The last part holds the scale in bits 16 to 23, so 199 with scale 2 is 1.99.
    System::Decimal price{199, 0, 0, 2u << 16};
    EXPECT_EQ(session->Transaction(Str("gems"), price, Str(std::string(21, 'c')), nullptr, nullptr),
              AnalyticsResult::TooLarge);
    EXPECT_EQ(session->Transaction(Str("gems"), price, Str(std::string(20, 'c')), nullptr, nullptr),
              AnalyticsResult::Success);
    // The clock has not moved since the start, so the transaction is found in the same file as the
    // first events.
    std::string lines = ReadTestFile(Data() / "1462104000000/events_1462104000000");
    EXPECT_NE(lines.find("\"type\":\"transaction\""), std::string::npos) << "flagged: saved at once";
    EXPECT_NE(lines.find("\"transaction\":1"), std::string::npos) << lines;

    EXPECT_EQ(session->CustomEvent(Str("wave"), Values(11)), AnalyticsResult::TooManyParameters);
    // A single parameter is well within the allowed number, so this refusal is about size, with
    // the key's length counted in.
    auto* large = pravik::New<Parameters>();
    large->set_Item(Str("k"), Str(std::string(500, 'x'))); // 1 + 500 units
    EXPECT_EQ(session->CustomEvent(Str("wave"), large), AnalyticsResult::TooLarge);
    // A list is refused even when empty: its type decides, not its content.
    auto* listed = pravik::New<Parameters>();
    listed->set_Item(Str("cells"), pravik::New<System::Collections::Generic::List<int32_t>>());
    EXPECT_EQ(session->CustomEvent(Str("wave"), listed), AnalyticsResult::InvalidArgument);

    // One parameter of each number kind tried here plus a bool, all accepted. This call is also
    // the first of the hundred counted below.
    auto* kinds = pravik::New<Parameters>();
    kinds->set_Item(Str("gold"), pravik::Box(int32_t{40}));
    kinds->set_Item(Str("ratio"), pravik::Box(0.5));
    kinds->set_Item(Str("boss"), pravik::Box(true));
    kinds->set_Item(Str("price"), pravik::Box(price));
    EXPECT_EQ(session->CustomEvent(Str("wave"), kinds), AnalyticsResult::Success);
    // Starts at 1 because the event above was the first, so 99 more make 100. Had any refused call
    // been counted, one of these would already be rate limited. Ten parameters each also show that
    // 10 is allowed where 11 was not.
    for (int i = 1; i < 100; ++i)
        ASSERT_EQ(session->CustomEvent(Str("wave"), Values(10)), AnalyticsResult::Success) << i;
    EXPECT_EQ(session->CustomEvent(Str("wave"), nullptr), AnalyticsResult::RateLimited) << "the 101st";
    // A full hour on, the allowance is open again.
    Later(3600);
    EXPECT_EQ(session->CustomEvent(Str("wave"), nullptr), AnalyticsResult::Success) << "a new hour";
}

TEST_F(AnalyticsSessions, ARestartWithinTheTimeOutContinuesTheSessionAndOnePastItStartsAnew)
{
    AnalyticsSession* first = NewSession();
    ASSERT_EQ(first->StartSession(Str("app")), AnalyticsResult::Success);
    int64_t id = first->Buffer->CurrentSessionId();

    // Ten minutes is within the 30-minute default time-out, so the new session must take up the
    // stored identifier instead of asking the device for another.
    Later(10 * 60);
    AnalyticsSession* again = NewSession();
    ASSERT_EQ(again->StartSession(Str("app")), AnalyticsResult::Success);
    EXPECT_EQ(again->Buffer->CurrentSessionId(), id);

    // Counted from the second start, this is one minute past the time-out. The device then hands
    // out a higher number, which is why the identifiers must differ.
    Later(31 * 60);
    AnalyticsSession* later = NewSession();
    ASSERT_EQ(later->StartSession(Str("app")), AnalyticsResult::Success);
    EXPECT_NE(later->Buffer->CurrentSessionId(), id);
    EXPECT_GT(later->Buffer->CurrentSessionId(), 0);
}

TEST_F(AnalyticsSessions, FortyFiveLinesPostAsThirtyThenFifteen)
{
    AnalyticsSession* session = NewSession();
    ASSERT_EQ(session->StartSession(Str("app")), AnalyticsResult::Success);
    // 42 events and the three from the start make 45, still below the hourly limit of 100, so none
    // is refused.
    for (int i = 0; i < 42; ++i) // after the session start, device info and level
        ASSERT_EQ(session->CustomEvent(Str("e" + std::to_string(i)), nullptr), AnalyticsResult::Success);
    // Two wakes are given for the two bodies: one filled to the default of 30 lines, then one with
    // the remaining 15.
    Upload(session);
    Upload(session);
    ASSERT_EQ(m_Collector->posts.size(), 2u);
    EXPECT_EQ(Events(m_Collector->posts[0]), 30);
    EXPECT_EQ(Events(m_Collector->posts[1]), 15);
}

TEST_F(AnalyticsSessions, TheDeviceIdentifierIsCheckedAndAMissingOneIsMadeUpUnstored)
{
    // One character over the limit refuses the start itself, unlike a missing identifier, which is
    // replaced.
    m_Device->deviceId = std::string(101, 'd');
    EXPECT_EQ(NewSession()->StartSession(Str("app")), AnalyticsResult::InvalidArgument);

    m_Device->deviceId.clear();
    AnalyticsSession* session = NewSession();
    ASSERT_EQ(session->StartSession(Str("app")), AnalyticsResult::Success);
    EXPECT_FALSE(String::IsNullOrEmpty(session->DeviceId));
    // The replacement must not reach the stored state, or a later start could mistake it for the
    // device's own.
    EXPECT_EQ(ReadTestFile(Data() / "state.json").find("device_id"), std::string::npos);

    m_Device->deviceId = "device-1";
    Later(1);
    // Once the device reports an identifier, a restart over the same folder uses it and, this
    // time, stores it.
    AnalyticsSession* stored = NewSession();
    ASSERT_EQ(stored->StartSession(Str("app")), AnalyticsResult::Success);
    EXPECT_EQ(String::ToUtf8(stored->DeviceId), "device-1");
    EXPECT_NE(ReadTestFile(Data() / "state.json").find("device-1"), std::string::npos);
}

TEST_F(AnalyticsSessions, DamagedFilesGiveDefaultsAnEmptyStoreOrADroppedBatch)
{
    // The files are laid out before the session exists, since it is the start that has to cope
    // with them. Both JSON files break off in the middle, and the batch has an unreadable header,
    // a bad flag prefix and a broken line.
    std::filesystem::create_directories(Data() / "1000");
    WriteTestFile(Data() / "state.json", "{\"session_id\": [1, 2");
    WriteTestFile(Data() / "settings.json", "{\"analytics\": {\"max_lines_per_post\": \"many\"");
    WriteTestFile(Data() / "1000/header_1000", "\x01\x02 not a header");
    WriteTestFile(Data() / "1000/events_1000", "@zz|{\"type\":\"custom\"}\n{broken\n");
    AnalyticsSession* session = NewSession();
    ASSERT_EQ(session->StartSession(Str("app")), AnalyticsResult::Success);
    // The damaged settings name this very value, so 30 shows that the default was used and not a
    // partly read one.
    EXPECT_EQ(session->Settings->MaxLinesPerPost, 30);
    EXPECT_EQ(session->Settings->SessionTimeoutMs, 1800000);
    EXPECT_EQ(session->CustomEvent(Str("after"), nullptr), AnalyticsResult::Success);
    Later(1);
    Upload(session);
    // Exactly one post: the session's own events go out, and the damaged batch neither blocks them
    // nor produces a body.
    ASSERT_EQ(m_Collector->posts.size(), 1u);
    EXPECT_EQ(m_Collector->posts[0].find("broken"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(Data() / "1000")) << "the damaged batch was dropped";
    EXPECT_NE(ReadTestFile(Data() / "state.json").find("session_id"), std::string::npos) << "stored anew";
}

TEST_F(AnalyticsSessions, DebugLinesMaskTheDeviceTheKeyAndTheReceipts)
{
    auto* lines = pravik::New<Lines>();
    // Set up before the session is created, so that lines written during its start are captured
    // too. Level 3 together with the switch is what lets debug lines through.
    AnalyticsLog::SetHandler(lines);
    AnalyticsLog::Enabled = true;
    AnalyticsLog::SetLevel(3);
    m_Device->deviceId = "device-secret-1";
    AnalyticsSession* session = NewSession();
    ASSERT_EQ(session->StartSession(Str("key-of-the-game")), AnalyticsResult::Success);
    session->Transaction(Str("gems"), System::Decimal{1, 0, 0, 0}, Str("EUR"), Str("receipt-text"),
                         Str("signature-text"));
    Upload(session);
    // Log settings and masks are static, so they are put back before the checks: a failing ASSERT
    // would leave the test at once and carry them into the next one.
    AnalyticsLog::Enabled = false;
    AnalyticsLog::SetLevel(0);
    AnalyticsLog::SetHandler(nullptr);
    AnalyticsLog::ForgetMasks();
    ASSERT_FALSE(m_Collector->posts.empty());
    // Masking applies to the log alone; the posted body must still hold the real identifier.
    EXPECT_NE(m_Collector->posts[0].find("device-secret-1"), std::string::npos) << "the service gets it";
    // Proves that masked lines were written at all. With an empty log, the loop below would pass
    // without testing anything.
    EXPECT_NE(lines->all.find("****"), std::string::npos);
    for (const char* secret : {"device-secret-1", "key-of-the-game", "receipt-text", "signature-text"})
        EXPECT_EQ(lines->all.find(secret), std::string::npos) << secret;
}

} // namespace
} // namespace AnalyticsSessionTests
