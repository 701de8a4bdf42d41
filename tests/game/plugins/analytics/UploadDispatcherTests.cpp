// The upload dispatcher over a test folder, a platform whose network the
// test switches and a service the test answers: what it posts, when it
// waits, retries and goes idle.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/plugins/analytics/UploadDispatcher.h"
#include "platform/pravik/text/Encoding.h"
#include "tests/support/TemporaryFolder.h"

namespace UploadDispatcherTests
{

class Network final : public game::AnalyticsPlatform
{
    PRAVIK_OBJECT(Network, game::AnalyticsPlatform)
public:
    bool IsInternetReachable() override { return reachable; }
    bool reachable = true;
};

class Answer final : public game::WebResponse
{
    PRAVIK_OBJECT(Answer, game::WebResponse)
public:
    pravik::Array<uint8_t>* get_Bytes() override { return nullptr; }
    System::String* get_Error() override { return error; }
    game::AnalyticsHeaders* get_ResponseHeaders() override { return nullptr; }
    pravik::Object* get_Request() override { return this; }
    void Dispose() override {}
    System::String* error = nullptr;
};

// Keeps the loop and the requests apart: the test ticks the dispatcher
// itself and answers the requests one at a time.
class Service final : public pravik::Object,
                      public game::IAnalyticsWebFactory,
                      public game::IAnalyticsCoroutineRunner
{
    PRAVIK_OBJECT(Service, pravik::Object)
public:
    game::WebResponse* CreateWebRequest(System::String*, pravik::Array<uint8_t>* body,
                                        game::AnalyticsHeaders* headers) override
    {
        bodies.push_back(std::string(reinterpret_cast<const char*>(body->Data()), body->Length()));
        System::String* state = nullptr;
        headers->TryGetValue(System::String::New("X-Tavro-Analytics-State"), &state);
        states.push_back(System::String::ToUtf8(state));
        answer = pravik::New<Answer>();
        return answer;
    }
    void StartCoroutine(System::Collections::IEnumerator* routine) override
    {
        if (loop == nullptr)
            loop = routine; // the dispatcher's own loop comes first
        else
            requests->Add(routine);
    }
    pravik::Object* WaitFor(int64_t seconds) override
    {
        waits.push_back(seconds);
        return nullptr;
    }
    // Puts every started request on the wire.
    void Deliver()
    {
        for (int32_t i = delivered; i < requests->get_Count(); ++i)
            requests->get_Item(i)->MoveNext();
        delivered = requests->get_Count();
    }
    void Respond(const char* error = nullptr)
    {
        Deliver();
        answer->error = error == nullptr ? nullptr : System::String::New(error);
        requests->get_Item(requests->get_Count() - 1)->MoveNext();
    }

    System::Collections::IEnumerator* loop = nullptr;
    System::Collections::Generic::List<System::Collections::IEnumerator*>* requests =
        pravik::New<System::Collections::Generic::List<System::Collections::IEnumerator*>>();
    int32_t delivered = 0;
    Answer* answer = nullptr;
    std::vector<std::string> bodies, states;
    std::vector<int64_t> waits;
};

PRAVIK_DEFINE_CLASS(Network, {.image = game::kGameImage, .name = "Network"});
PRAVIK_DEFINE_CLASS(Answer, {.image = game::kGameImage, .name = "Answer"});
PRAVIK_DEFINE_CLASS(Service, {.image = game::kGameImage, .name = "Service"});

namespace
{
using namespace game;
using System::String;

String* Str(const std::string& s)
{
    return String::New(s);
}

int Events(const std::string& body)
{
    int n = 0;
    for (size_t at = body.find("\"type\""); at != std::string::npos; at = body.find("\"type\"", at + 1))
        ++n;
    return n;
}

class Uploads : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto* files = pravik::New<DiskFileSystem>();
        auto* root = pravik::New<AnalyticsDirectory>(files, Str(m_Folder.Path()));
        auto* store = pravik::New<BatchStore>(root, files, pravik::New<BatchHeaderFactory>(),
                                              pravik::New<EventQueueFactory>());
        m_Settings = pravik::New<AnalyticsSettings>(Str("IPhonePlayer"), false, Str("app"), nullptr, nullptr,
                                                    Str("settings.json"), nullptr, Str("device"));
        m_Buffer =
            pravik::New<EventBuffer>(Str("IPhonePlayer"), m_Settings, store,
                                     pravik::New<BatchHeaderFactory>(), pravik::New<EventQueueFactory>());
        m_Buffer->StartSession(Str("app"), Str("u"), 1);
    }
    UploadDispatcher* Dispatcher()
    {
        auto* sender = pravik::New<AnalyticsRequestSender>(m_Service, m_Service);
        return pravik::New<UploadDispatcher>(m_Network, m_Service, m_Settings, m_Buffer, sender);
    }
    void Record(int n)
    {
        for (int i = 0; i < n; ++i)
            m_Buffer->AddEvent(pravik::New<CustomEvent>(Str("e" + std::to_string(i))));
    }

    TemporaryFolder m_Folder;
    AnalyticsSettings* m_Settings = nullptr;
    EventBuffer* m_Buffer = nullptr;
    Network* m_Network = pravik::New<Network>();
    Service* m_Service = pravik::New<Service>();
};

TEST_F(Uploads, FortyFiveLinesPostAsThirtyThenFifteenOneRequestAtATime)
{
    UploadDispatcher* d = Dispatcher();
    Record(45);
    d->Start();
    d->Tick();
    d->Tick(); // one in flight: no second request
    m_Service->Deliver();
    ASSERT_EQ(m_Service->bodies.size(), 1u);
    EXPECT_EQ(Events(m_Service->bodies[0]), 30);
    EXPECT_EQ(m_Service->states[0], "started");
    m_Service->Respond();
    EXPECT_EQ(m_Buffer->PendingLineCount(), 15);
    d->Tick();
    m_Service->Respond();
    ASSERT_EQ(m_Service->bodies.size(), 2u);
    EXPECT_EQ(Events(m_Service->bodies[1]), 15);
    EXPECT_EQ(m_Buffer->PendingLineCount(), 0);
    d->Tick();
    EXPECT_FALSE(d->Active) << "nothing left: idle";
}

TEST_F(Uploads, FailuresStepThroughTheDelaysAndTheLastOneLeavesItIdleUntilSendNow)
{
    UploadDispatcher* d = Dispatcher();
    Record(2);
    for (int failure = 0; failure < 3; ++failure)
    {
        d->Tick();
        m_Service->Respond("503 Service Unavailable");
    }
    EXPECT_EQ(d->RetryIndex, 2);
    EXPECT_FALSE(d->Active);
    EXPECT_EQ(m_Buffer->PendingLineCount(), 2) << "nothing is lost";
    d->Tick();
    EXPECT_EQ(m_Service->bodies.size(), 3u);
    d->SendNow();
    EXPECT_EQ(d->RetryIndex, 0);
    d->Tick();
    m_Service->Respond();
    EXPECT_EQ(m_Buffer->PendingLineCount(), 0);

    // The loop waits the delay of its retry index.
    m_Service->loop->MoveNext();
    EXPECT_EQ(m_Service->waits.back(), 1);
}

TEST_F(Uploads, ABatchThatMayWaitIsDeferredUntilEnoughLinesOrTooManyDeferrals)
{
    m_Settings->MinLinesForImmediatePost = 10;
    m_Settings->MaxDeferrals = 4;
    UploadDispatcher* d = Dispatcher();
    Record(3);
    d->Tick();
    EXPECT_EQ(m_Service->bodies.size(), 0u);
    EXPECT_EQ(d->Deferrals, 2);
    EXPECT_FALSE(d->Active);
    d->Resume();
    d->Tick();
    EXPECT_EQ(d->Deferrals, 4);
    d->SendNow();
    d->Tick();
    m_Service->Deliver();
    EXPECT_EQ(m_Service->bodies.size(), 1u) << "deferred often enough: posted";

    // A session start cannot wait.
    m_Service->Respond();
    m_Buffer->AddEvent(pravik::New<SessionStartEvent>());
    d->SendNow();
    d->Tick();
    m_Service->Deliver();
    EXPECT_EQ(m_Service->bodies.size(), 2u);
}

TEST_F(Uploads, WithoutNetworkNothingIsSentAndStopMakesNoSecondRequest)
{
    UploadDispatcher* d = Dispatcher();
    Record(2);
    m_Network->reachable = false;
    d->Tick();
    EXPECT_EQ(m_Service->bodies.size(), 0u);
    EXPECT_FALSE(d->Active);
    d->Resume();
    EXPECT_TRUE(d->Active);

    m_Network->reachable = true;
    d->Tick();
    d->Stop(); // a request in flight: no second one
    m_Service->Deliver();
    EXPECT_EQ(m_Service->bodies.size(), 1u);
    m_Service->Respond("timeout");
    d->Stop(); // none in flight now: one last try, marked stopped
    m_Service->Deliver();
    ASSERT_EQ(m_Service->bodies.size(), 2u);
    EXPECT_EQ(m_Service->states[1], "stopped");
}

} // namespace
} // namespace UploadDispatcherTests
