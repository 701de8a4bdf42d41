// The analytics settings over a test folder and a scripted service: the
// defaults, a settings file, the configuration request and its answers, and
// the addresses a document may and may not set; the request sender's
// headers and bodies.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "game/plugins/analytics/AnalyticsSettings.h"
#include "platform/pravik/text/Encoding.h"
#include "tests/support/RaisedFailure.h"
#include "tests/support/TemporaryFolder.h"

namespace AnalyticsSettingsTests
{

// A finished request of the test's making.
class ScriptedResponse final : public game::WebResponse
{
    PRAVIK_OBJECT(ScriptedResponse, game::WebResponse)
public:
    pravik::Array<uint8_t>* get_Bytes() override { return bytes; }
    System::String* get_Error() override { return error; }
    game::AnalyticsHeaders* get_ResponseHeaders() override { return headers; }
    // The response doubles as its own request object, so whoever asks gets a non-null value
    // without a second scripted type.
    pravik::Object* get_Request() override { return this; }
    void Dispose() override { ++disposed; }

    pravik::Array<uint8_t>* bytes = nullptr;
    System::String* error = nullptr;
    game::AnalyticsHeaders* headers = nullptr;
    // A count rather than a flag, so that a second Dispose would show: the sender test expects
    // exactly 1.
    int disposed = 0;
};

// Records the requests and routines; the test answers and steps them.
class ScriptedService final : public pravik::Object,
                              public game::IAnalyticsWebFactory,
                              public game::IAnalyticsCoroutineRunner
{
    PRAVIK_OBJECT(ScriptedService, pravik::Object)
public:
    // One call adds one entry to each of the three lists, so urls[i], bodies[i] and headerLines[i]
    // describe the same request. The response comes back unfilled and stays reachable through last
    // until the next request replaces it; a test that needs an earlier response must keep its own
    // pointer.
    game::WebResponse* CreateWebRequest(System::String* url, pravik::Array<uint8_t>* body,
                                        game::AnalyticsHeaders* headers) override
    {
        urls.push_back(System::String::ToUtf8(url));
        bodies.push_back(body == nullptr
                             ? "<none>"
                             : std::string(reinterpret_cast<const char*>(body->Data()), body->Length()));
        std::string lines;
        // The headers are joined in the order the table yields them, and the tests compare the
        // whole text, so adding the same headers in another order fails them.
        for (auto pair : *headers)
            lines += System::String::ToUtf8(pair.key) + "=" + System::String::ToUtf8(pair.value) + ";";
        headerLines.push_back(lines);
        last = pravik::New<ScriptedResponse>();
        last->headers = pravik::New<game::AnalyticsHeaders>();
        return last;
    }
    // Only stores the routine. Nothing of it runs until Start or Finish, which gives a test the
    // time to fill in the answer between the request and its handling.
    void StartCoroutine(System::Collections::IEnumerator* routine) override { routines->Add(routine); }
    // The wait time is ignored and null is yielded, so a waiting routine goes on at its next
    // MoveNext and no test sleeps.
    pravik::Object* WaitFor(int64_t) override { return nullptr; }

    // Takes every started routine to its request.
    void Start()
    {
        // A routine is stepped here once, however often Start is called. The second settings test
        // calls Start to look at the headers and then Answer, which calls it again; without the
        // set that second step would carry the routine past its request before the answer is
        // filled in.
        for (int32_t i = 0; i < routines->get_Count(); ++i)
            if (started.insert(routines->get_Item(i)).second)
                routines->get_Item(i)->MoveNext();
    }
    // Runs every started routine to its end.
    void Finish()
    {
        // The count is read again on each pass, so a routine started by another one while this
        // loop runs is run too.
        for (int32_t i = 0; i < routines->get_Count(); ++i)
            while (routines->get_Item(i)->MoveNext())
            {
            }
        routines->Clear();
        // The set holds bare pointers. Entries left in it would make a new routine at a reused
        // address count as started, and its request would not be made by Start.
        started.clear();
    }

    std::vector<std::string> urls, bodies, headerLines;
    ScriptedResponse* last = nullptr;
    std::set<System::Collections::IEnumerator*> started; // the routines live in `routines` too
    System::Collections::Generic::List<System::Collections::IEnumerator*>* routines =
        pravik::New<System::Collections::Generic::List<System::Collections::IEnumerator*>>();
};

PRAVIK_DEFINE_CLASS(ScriptedResponse, {.image = game::kGameImage, .name = "ScriptedResponse"});
PRAVIK_DEFINE_CLASS(ScriptedService, {.image = game::kGameImage, .name = "ScriptedService"});

namespace
{
using namespace game;
using System::String;

String* Str(const std::string& s)
{
    return String::New(s);
}

class AnalyticsSettingsTest : public ::testing::Test
{
protected:
    // The two addresses are static and outlive a test. Left set, the loopback address of the
    // events address test would reach the test that expects kDefaultEventsUrl.
    void TearDown() override
    {
        AnalyticsSettings::s_EventsUrl = nullptr;
        AnalyticsSettings::s_ConfigUrl = nullptr;
    }
    // Builds the settings anew over the same folder, so a second call in one test acts as the next
    // start of the game: it finds the settings.json and state files the first one left. The
    // service is shared, and its recorded requests add up over the calls.
    AnalyticsSettings* Make()
    {
        AnalyticsDirectory* root =
            pravik::New<AnalyticsDirectory>(pravik::New<DiskFileSystem>(), Str(m_Folder.Path()));
        m_State = pravik::New<PersistentDictionary>(root, Str("state"));
        // The service is passed twice because it plays both parts, the maker of requests and the
        // runner of routines.
        auto* sender = pravik::New<AnalyticsRequestSender>(m_Service, m_Service);
        // Construction alone queues the configuration request: the defaults test calls nothing but
        // Start afterwards and finds one address recorded.
        return pravik::New<AnalyticsSettings>(Str("IPhonePlayer"), false, Str("app7"), m_State, root,
                                              Str("settings.json"), sender, Str("device-1"));
    }
    // Plays one whole exchange. Start has to come first because it creates the response that last
    // points to, and Finish has to come last because it lets the routine read what was filled in.
    // Without a tag the response has no ETAG header; without an error it counts as a success.
    void Answer(const std::string& body, const char* tag = nullptr, const char* error = nullptr)
    {
        m_Service->Start();
        m_Service->last->bytes = System::Text::Encoding::get_UTF8()->GetBytes(Str(body));
        if (tag != nullptr)
            m_Service->last->headers->set_Item(Str("ETAG"), Str(tag));
        if (error != nullptr)
            m_Service->last->error = Str(error);
        m_Service->Finish();
    }

    TemporaryFolder m_Folder;
    ScriptedService* m_Service = pravik::New<ScriptedService>();
    PersistentDictionary* m_State = nullptr;
};

TEST_F(AnalyticsSettingsTest, WithoutAFileOrAnAnswerEverySettingKeepsItsDefault)
{
    AnalyticsSettings* s = Make();
    EXPECT_TRUE(s->Enabled);
    EXPECT_EQ(s->MinLinesForImmediatePost, 1);
    EXPECT_EQ(s->MaxLinesPerPost, 30);
    EXPECT_EQ(s->MaxDeferrals, 300);
    EXPECT_EQ(s->MaxEventsPerBatch, 300);
    EXPECT_EQ(s->SessionTimeoutMs, 1800000);
    ASSERT_EQ(s->RetryDelaysSeconds->Length(), 3u);
    EXPECT_EQ(s->RetryDelaysSeconds->Data()[0], 1);
    EXPECT_EQ(s->RetryDelaysSeconds->Data()[2], 2);
    // The eight limits are compared as one list, in the order of the members named, so a failure
    // prints them all together.
    EXPECT_EQ((std::vector<int64_t>{s->MaxAppIdLength, s->MaxUserIdLength, s->MaxCurrencyLength,
                                    s->MaxProductIdLength, s->MaxEventNameLength, s->MaxCustomEventsPerHour,
                                    s->MaxEventParameters, s->MaxEventParametersSize}),
              (std::vector<int64_t>{100, 100, 20, 100, 100, 100, 10, 500}));
    EXPECT_EQ(String::ToUtf8(s->EventsUrl), AnalyticsSettings::kDefaultEventsUrl);
    EXPECT_FALSE(s->TestMode);

    // Start without Finish leaves the request unanswered, which is enough to look at what was
    // sent.
    m_Service->Start();
    ASSERT_EQ(m_Service->urls.size(), 1u);
    // The app id given in Make becomes a part of the path: "app7" gives "/app7/settings" after the
    // default address.
    EXPECT_EQ(m_Service->urls[0], std::string(AnalyticsSettings::kDefaultConfigUrl) + "/app7/settings");
    EXPECT_EQ(m_Service->bodies[0], "<none>");
    // There is no If-None-Match header here because no tag has been kept yet in this fresh folder.
    EXPECT_EQ(m_Service->headerLines[0],
              "Content-Type=application/json;X-Tavro-Platform=IPhonePlayer;"
              "X-Tavro-Client-Version=tavro-analytics-1.0;X-Tavro-Device-Id=device-1;");
}

TEST_F(AnalyticsSettingsTest, ANewConfigurationIsWrittenAppliedAndItsTagKeptAndTheSameTagChangesNothing)
{
    AnalyticsSettings* s = Make();
    Answer(
        R"({"analytics":{"dispatch":{"session_timeout":60,"retry_delays":[],"batching":{"lines_per_post":0,"events_per_batch":50}},"custom_events":{"limits":{"per_hour":7}}}})",
        "\"v1\"");
    // The document counts in seconds and the setting in milliseconds: 60 becomes 60000, just as
    // the default of 1800000 stands for 1800 seconds.
    EXPECT_EQ(s->SessionTimeoutMs, 60000);
    EXPECT_EQ(s->RetryDelaysSeconds->Length(), 3u) << "an empty list keeps the delays";
    EXPECT_EQ(s->MaxLinesPerPost, 30) << "a value below 1 keeps the setting";
    EXPECT_EQ(s->MaxEventsPerBatch, 50);
    EXPECT_EQ(s->MaxCustomEventsPerHour, 7);
    EXPECT_NE(ReadTestFile(m_Folder / "settings.json").find("session_timeout"), std::string::npos);
    EXPECT_NE(ReadTestFile(m_Folder / "state").find("config_tag"), std::string::npos);

    // The next start reads the file and sends the tag; the same tag answered
    // writes nothing.
    AnalyticsSettings* next = Make();
    // Nothing has been answered to this object yet, so the 60000 can only come from the file.
    EXPECT_EQ(next->SessionTimeoutMs, 60000);
    m_Service->Start();
    // The tag goes back with its quotes, exactly as the ETAG header brought it.
    EXPECT_NE(m_Service->headerLines.back().find("If-None-Match=\"v1\""), std::string::npos);
    // Start has already run for this routine, so Answer fills the response of that same request.
    // The document differs from the stored one on purpose: were it applied, Enabled would turn
    // false, and were it written, the file would contain "enabled", which the first document does
    // not.
    Answer(R"({"analytics":{"enabled":false}})", "\"v1\"");
    EXPECT_TRUE(next->Enabled);
    EXPECT_EQ(ReadTestFile(m_Folder / "settings.json").find("enabled"), std::string::npos);

    // An error with a body changes nothing either.
    AnalyticsSettings* third = Make();
    // The tag is new this time, so it is the error alone that keeps the document out.
    Answer(R"({"analytics":{"enabled":false}})", "\"v2\"", "500 Internal Server Error");
    EXPECT_TRUE(third->Enabled);
}

TEST_F(AnalyticsSettingsTest, APlatformListWithoutThisPlatformTurnsItOffAndAWrongMemberStopsThere)
{
    AnalyticsSettings* s = Make();
    // The settings are made for IPhonePlayer, so a list naming only Android overrules the
    // document's own "enabled":true. The tags "a", "b" and "c" differ so that none of the three
    // answers is dropped as unchanged.
    Answer(R"({"analytics":{"enabled":true,"platforms":["Android"]}})", "\"a\"");
    EXPECT_FALSE(s->Enabled);
    ASSERT_NE(s->AllowedPlatforms, nullptr);
    EXPECT_EQ(String::ToUtf8(s->AllowedPlatforms->Data()[0]), "Android");

    AnalyticsSettings* t = Make();
    Answer(R"({"analytics":{"enabled":true,"platforms":[]}})", "\"b\"");
    // An empty list restricts nothing, so "enabled":true stands.
    EXPECT_TRUE(t->Enabled);

    AnalyticsSettings* u = Make();
    // The members before the wrong one keep their effect, with no return to the old values:
    // enabled and app_id apply, the text in user_id ends the reading, and the session timeout of 9
    // seconds never becomes 9000.
    Answer(
        R"({"analytics":{"enabled":false,"limits":{"app_id":5,"user_id":"long"},"dispatch":{"session_timeout":9}}})",
        "\"c\"");
    EXPECT_FALSE(u->Enabled);
    EXPECT_EQ(u->MaxAppIdLength, 5);
    EXPECT_EQ(u->MaxUserIdLength, 100);
    EXPECT_EQ(u->SessionTimeoutMs, 1800000) << "nothing after the wrong member applies";
}

TEST_F(AnalyticsSettingsTest, ADocumentMovesTheEventsAddressOnlyToHttpsOnTheServicesHostsOrToThisMachine)
{
    struct Case
    {
        const char* url;
        bool taken;
    };
    // Plain http passes only for this machine, with or without a port. The host is compared whole,
    // so "127.0.0.1.example" is refused although it begins like the loopback address, and a user
    // name before the host is refused even over https to the service's own host.
    const Case cases[] = {
        {"https://analytics.tavro.invalid/v2/events", true},
        {"https://elsewhere.example/collect", false},
        {"http://analytics.tavro.invalid/v1/events", false},
        {"http://127.0.0.1:8080/events", true},
        {"http://localhost/events", true},
        {"http://[::1]:81/e", true},
        {"http://127.0.0.1.example/e", false},
        {"https://user@analytics.tavro.invalid/e", false},
        {"ftp://analytics.tavro.invalid/e", false},
    };
    for (const Case& c : cases)
    {
        AnalyticsSettings* s = Make();
        // The address serves as the tag too. That gives each case a tag of its own; a repeated one
        // would have the answer ignored as unchanged.
        Answer(std::string(R"({"analytics":{"events_url":")") + c.url + "\"}}", c.url);
        // The check asks whether this very address is now in force. A refused address leaves
        // whatever was set before it, so no fixed value is expected there.
        EXPECT_EQ(String::ToUtf8(s->EventsUrl) == c.url, c.taken) << c.url;
    }
    // One unfit address refuses the pair: the second is https, but the first is plain http to
    // another machine.
    EXPECT_FALSE(
        AnalyticsSettings::SetServiceAddresses(Str("http://collector.example/e"), Str("https://a/c")));
    EXPECT_TRUE(
        AnalyticsSettings::SetServiceAddresses(Str("http://127.0.0.1:9/e"), Str("http://127.0.0.1:9/c")));
    // Settings made after the call start from the static address in place of the default one.
    EXPECT_EQ(String::ToUtf8(Make()->EventsUrl), "http://127.0.0.1:9/e");
}

TEST_F(AnalyticsSettingsTest, TheSenderAddsItsHeadersSendsBytesOnlyWithAPostAndDisposesTheResponse)
{
    auto* sender = pravik::New<AnalyticsRequestSender>(m_Service, m_Service);
    auto* post = pravik::New<AnalyticsRequest>();
    post->Method = AnalyticsRequestMethod::Post;
    post->Url = Str("http://127.0.0.1/e");
    // The two escaped bytes are one character in UTF-8. Finding the same two bytes in the recorded
    // body shows that the sender encodes the text as UTF-8.
    post->Body = Str("{\"a\":\"\xC3\xA9\"}");
    post->Headers->set_Item(Str("X-Test"), Str("1"));
    int called = 0;
    // Adds 1 for a response without an error and 100 for one with an error, so a total of 1 means
    // exactly one successful call; two calls would give 2.
    post->Callback = pravik::NewDelegate<AnalyticsResponseCallback>(
        [&called](WebResponse* r) { called += r->get_Error() == nullptr ? 1 : 100; });
    sender->Send(post);
    m_Service->Start();
    EXPECT_EQ(m_Service->bodies.back(), "{\"a\":\"\xC3\xA9\"}");
    // The order is the content type, then the request's own headers, then the sender's body
    // header.
    EXPECT_EQ(m_Service->headerLines.back(),
              "Content-Type=application/json;X-Test=1;X-Tavro-Analytics-Body=json;");
    ScriptedResponse* response = m_Service->last;
    m_Service->Finish();
    EXPECT_EQ(called, 1);
    EXPECT_EQ(response->disposed, 1);

    // The method is left at its default, which is not a post, so the body is dropped. The null
    // content type drops the Content-Type header, which the post above got as application/json
    // without asking.
    auto* get = pravik::New<AnalyticsRequest>();
    get->Body = Str("ignored");
    get->ContentType = nullptr;
    sender->Send(get);
    m_Service->Start();
    EXPECT_EQ(m_Service->bodies.back(), "<none>");
    EXPECT_EQ(m_Service->headerLines.back(), "X-Tavro-Analytics-Body=json;");
    m_Service->Finish(); // no callback given: nothing happens

    // The request still has its default content type, so its own Content-Type header names the
    // same key a second time. The failure comes out of Send itself and not later out of a routine.
    auto* twice = pravik::New<AnalyticsRequest>();
    twice->Headers->set_Item(Str("Content-Type"), Str("text/plain"));
    size_t before = m_Service->urls.size();
    EXPECT_EQ(RaisedFailure([&] { sender->Send(twice); }), "ArgumentException");
    EXPECT_EQ(m_Service->urls.size(), before);
}

} // namespace
} // namespace AnalyticsSettingsTests
