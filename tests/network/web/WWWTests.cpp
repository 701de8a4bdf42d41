#include <string>
#include <vector>

#include "platform/webconnection/WWWConnection.h"
#include "runtime/network/web/iPhoneWWW.h"
#include "runtime/persistence/serializedfile/SerializedFileFormat.h"
#include "tests/network/web/WebTestSupport.h"
#include "tests/support/TemporaryFolder.h"

namespace
{
using WWWTest = WebRequestTest;

ScriptedReply Echo(const HttpExchange& request)
{
    return HttpReply(200, request.body, {{"X-Seen", request.method}});
}

TEST_F(WWWTest, APostCarriesItsLengthOneSpellingOfEachHeaderAndTheEngineVersion)
{
    LoopbackHttpServer server(&Echo);
    WWWHeaders headers{{"x-foo", "2"}, {"X-Foo", "1"}, {"X-Tavro-Version", "old"}};
    RequestHolder request(CreateWWW(server.Url("/e"), "abc", 3, headers));
    Finish(*request);
    ASSERT_EQ(server.Requests().size(), 1u);
    HttpExchange sent = server.Requests()[0];
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.body, "abc");
    ASSERT_NE(sent.Header("Content-Length"), nullptr);
    EXPECT_EQ(*sent.Header("Content-Length"), "3");
    EXPECT_EQ(sent.CountHeader("X-Foo"), 1);
    bool upperSpelling = false;
    for (const auto& header : sent.headers)
        upperSpelling = upperSpelling || (header.first == "X-Foo" && header.second == "1");
    EXPECT_TRUE(upperSpelling);
    ASSERT_NE(sent.Header("X-Tavro-Version"), nullptr);
    EXPECT_EQ(*sent.Header("X-Tavro-Version"), GetTavroVersionString());
    EXPECT_EQ(DataOf(*request), "abc");
    EXPECT_EQ(request->GetError(), nullptr);
    EXPECT_FLOAT_EQ(request->GetUploadProgress(), 1.0f);
}

TEST_F(WWWTest, OnlyUrlsStartingWithLowerCaseHttpCarryTheEngineVersion)
{
    LoopbackHttpServer server(&Echo);
    std::string address = "://127.0.0.1:" + std::to_string(server.Port()) + "/v";
    struct Case
    {
        std::string url;
        bool versioned;
    };
    const Case cases[] = {{"http" + address, true}, {"HTTP" + address, false}, {"Http" + address, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.url);
        size_t before = server.Requests().size();
        RequestHolder request(CreateWWW(c.url, nullptr, -1, {{"X-Tavro-Version", "mine"}}));
        Finish(*request);
        std::vector<HttpExchange> requests = server.Requests();
        ASSERT_EQ(requests.size(), before + 1);
        const std::string* version = requests.back().Header("X-Tavro-Version");
        ASSERT_NE(version, nullptr);
        EXPECT_EQ(*version, c.versioned ? std::string(GetTavroVersionString()) : std::string("mine"));
    }
    // Too short, another scheme, a file: no version header added.
    TemporaryFolder folder;
    WriteTestFile(folder / "f.txt", "file body");
    RequestHolder file(CreateWWW("file://" + (folder / "f.txt"), nullptr, -1, {}));
    Finish(*file);
    EXPECT_EQ(DataOf(*file), "file body");
    EXPECT_EQ(file->GetError(), nullptr);
    RequestHolder shortUrl(CreateWWW("htt", nullptr, -1, {}));
    Finish(*shortUrl);
    EXPECT_NE(shortUrl->GetError(), nullptr);
}

TEST_F(WWWTest, AnErrorStatusSetsTheErrorKeepsTheBodyAndListsTheStatusHeader)
{
    LoopbackHttpServer server(
        [](const HttpExchange&) {
            return HttpReply(404, "nope", {{"content-type", "text/plain"}}, "Not Found");
        });
    RequestHolder request(CreateWWW(server.Url("/missing"), nullptr, -1, {}));
    Finish(*request);
    ASSERT_NE(request->GetError(), nullptr);
    EXPECT_STREQ(request->GetError(), "not found");
    EXPECT_EQ(DataOf(*request), "nope");
    std::string headers = request->GetResponseHeaders().c_str();
    EXPECT_EQ(headers, "Content-Length: 4\r\ncontent-type: text/plain\r\nStatus: HTTP/1.1 404 not found\r\n");
    EXPECT_EQ(server.Requests()[0].method, "GET");
    EXPECT_DOUBLE_EQ(request->GetETA(), 0.0);
    EXPECT_FLOAT_EQ(request->GetProgress(), 1.0f);
}

TEST_F(WWWTest, ASelfSignedServerFailsWithTheCertificateCode)
{
    TestCertificate selfSigned = MakeTestCertificate("127.0.0.1");
    LoopbackHttpServer::Options options;
    options.tls = &selfSigned;
    LoopbackHttpServer server([](const HttpExchange&) { return HttpReply(200, "secret"); }, options);
    RequestHolder request(CreateWWW(server.Url("/"), nullptr, -1, {}));
    Finish(*request);
    auto& transport = static_cast<iPhoneWWW&>(*request);
    EXPECT_EQ(transport.GetRecord().GetErrorCode(), kWebRequestErrorSSLCertificate);
    EXPECT_NE(request->GetError(), nullptr);
    EXPECT_EQ(request->GetSize(), 0u);
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(WWWTest, UnsafeHeadersOrUrlsSendNothingAndEndDoneWithAnError)
{
    LoopbackHttpServer server(&Echo);
    struct Case
    {
        const char* name;
        std::string url;
        WWWHeaders headers;
    };
    const Case cases[] = {
        {"a value with a line break", server.Url("/"), {{"X-A", "a\r\nb"}}},
        {"a bare carriage return", server.Url("/"), {{"X-A", "a\rb"}}},
        {"a NUL in a value", server.Url("/"), {{"X-A", EngineString("a\0b", 3)}}},
        {"a name that is no token", server.Url("/"), {{"X A", "1"}}},
        {"a line feed in a name", server.Url("/"), {{"X\nA", "1"}}},
        {"a line break in the URL", server.Url("/x\r\nHost: elsewhere"), {}},
        {"a NUL in the URL", server.Url("/x") + std::string("\0/y", 3), {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RequestHolder request(CreateWWW(c.url, "body", 4, c.headers));
        EXPECT_TRUE(request->IsDone());
        ASSERT_NE(request->GetError(), nullptr);
        EXPECT_NE(std::string(request->GetError()), "");
        EXPECT_EQ(request->GetSize(), 0u);
        request->BlockUntilDone();
    }
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(WWWTest, CredentialsInTheUrlNeverShowInGetUrlOrErrors)
{
    LoopbackHttpServer server([](const HttpExchange&) { return HttpReply(500, "", {}, "Oops"); });
    std::string url = "http://someone:hunter2@127.0.0.1:" + std::to_string(server.Port()) + "/p?q=1";
    RequestHolder request(CreateWWW(url, nullptr, -1, {}));
    Finish(*request);
    std::string shown = request->GetUrl();
    EXPECT_EQ(shown, "http://127.0.0.1:" + std::to_string(server.Port()) + "/p?q=1");
    ASSERT_NE(request->GetError(), nullptr);
    EXPECT_EQ(std::string(request->GetError()).find("hunter2"), std::string::npos);
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].target, "/p?q=1");
    EXPECT_EQ(server.Requests()[0].Header("Authorization"), nullptr);
}

struct WaitLog
{
    int calls = 0;
    int cleanups = 0;
};

void CountCall(Object*, void* userData)
{
    ++static_cast<WaitLog*>(userData)->calls;
}

void CountCleanup(void* userData)
{
    ++static_cast<WaitLog*>(userData)->cleanups;
}

TEST_F(WWWTest, CallWhenDoneCallsInTheNextFrameEvenWhenDoneAndHoldsTheRequest)
{
    LoopbackHttpServer server([](const HttpExchange&) { return HttpReply(200, "payload"); });
    WWW* request = CreateWWW(server.Url("/done"), nullptr, -1, {});
    Finish(*request);
    WaitLog log;
    WWW::CallWhenDone(request, &CountCall, nullptr, &log, &CountCleanup);
    EXPECT_EQ(log.calls, 0); // not at once
    // The creator lets go while the wait is pending: the wait keeps it alive.
    request->Release();
    GetDelayedCallManager()->Update(kDelayedCallAfterUpdate); // same frame: not yet
    EXPECT_EQ(log.calls, 0);
    Frame();
    EXPECT_EQ(log.calls, 1);
    EXPECT_EQ(log.cleanups, 1);
    Frame();
    EXPECT_EQ(log.calls, 1);
    EXPECT_EQ(m_Manager->GetCallCount(), 0);
}

TEST_F(WWWTest, CallWhenDoneWaitsFramesUntilTheTransferEnds)
{
    LoopbackHttpServer server(
        [](const HttpExchange&)
        {
            ScriptedReply reply = HttpReply(200, "slow body");
            reply.pauseAfter = reply.bytes.size() - 4;
            return reply;
        });
    RequestHolder request(CreateWWW(server.Url("/slow"), nullptr, -1, {}));
    WaitLog log;
    WWW::CallWhenDone(request.request, &CountCall, nullptr, &log, &CountCleanup);
    ASSERT_TRUE(server.WaitForPause());
    for (int frame = 0; frame < 3; ++frame)
        Frame();
    EXPECT_EQ(log.calls, 0);
    EXPECT_FALSE(request->IsDone());
    server.Resume();
    Finish(*request);
    Frame();
    EXPECT_EQ(log.calls, 1);
    EXPECT_EQ(log.cleanups, 1);
    EXPECT_EQ(DataOf(*request), "slow body");
}

// One coroutine at a time waits for a request: a second one is refused while
// the first wait is pending, and may wait once that wait has ended.
TEST_F(WWWTest, OnlyOneCoroutineWaitsForARequestAtATime)
{
    LoopbackHttpServer server([](const HttpExchange&) { return HttpReply(200, "payload"); });
    RequestHolder request(CreateWWW(server.Url("/once"), nullptr, -1, {}));
    Finish(*request);
    WaitLog first, second;
    EXPECT_TRUE(WWW::CallWhenDoneForCoroutine(request.request, &CountCall, nullptr, &first, &CountCleanup));
    EXPECT_TRUE(request->HasCoroutineWait());
    EXPECT_FALSE(WWW::CallWhenDoneForCoroutine(request.request, &CountCall, nullptr, &second, &CountCleanup));
    EXPECT_EQ(second.cleanups, 0) << "a refused wait registers nothing";
    Frame();
    EXPECT_EQ(first.calls, 1);
    EXPECT_FALSE(request->HasCoroutineWait());
    EXPECT_TRUE(WWW::CallWhenDoneForCoroutine(request.request, &CountCall, nullptr, &second, &CountCleanup));
    Frame();
    EXPECT_EQ(second.calls, 1);
    EXPECT_EQ(second.cleanups, 1);
}

TEST_F(WWWTest, ReleasingARequestInFlightAbortsItAndNothingArrivesAfterwards)
{
    std::string body(8192, 'z');
    LoopbackHttpServer server(
        [&](const HttpExchange&)
        {
            ScriptedReply reply = HttpReply(200, body);
            reply.pauseAfter = reply.bytes.size() - body.size() / 2;
            reply.keepAlive = true;
            return reply;
        });
    WWW* request = CreateWWW(server.Url("/big"), nullptr, -1, {});
    ASSERT_TRUE(server.WaitForPause());
    EXPECT_FALSE(request->IsDone());
    request->Release();
    server.Resume();
    // The client closed the connection: its transfer is over, and it did not
    // write into the released request (the sanitizers would see it).
    EXPECT_TRUE(server.WaitForClosedConnections(1));
}

TEST_F(WWWTest, CancelEndsTheRequestAtOnce)
{
    LoopbackHttpServer server(
        [](const HttpExchange&)
        {
            ScriptedReply reply = HttpReply(200, "never all of it");
            reply.pauseAfter = reply.bytes.size() - 5;
            reply.keepAlive = true;
            return reply;
        });
    RequestHolder request(CreateWWW(server.Url("/cancel"), nullptr, -1, {}));
    ASSERT_TRUE(server.WaitForPause());
    request->Cancel();
    EXPECT_TRUE(request->IsDone());
    request->BlockUntilDone();
    server.Resume();
    EXPECT_TRUE(server.WaitForClosedConnections(1));
    EXPECT_EQ(static_cast<iPhoneWWW&>(*request).GetRecord().GetErrorCode(), kWebRequestErrorAborted);
}

TEST_F(WWWTest, ACutReplyEndsDoneWithAnErrorAndTheBytesThatCame)
{
    LoopbackHttpServer server(
        [](const HttpExchange&)
        {
            ScriptedReply reply;
            reply.bytes = "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nonly this";
            return reply;
        });
    RequestHolder request(CreateWWW(server.Url("/cut"), nullptr, -1, {}));
    Finish(*request);
    EXPECT_TRUE(request->IsDone());
    EXPECT_NE(request->GetError(), nullptr);
    EXPECT_EQ(DataOf(*request), "only this");
    EXPECT_EQ(static_cast<iPhoneWWW&>(*request).GetExpectedLength(), 1000u);
}

TEST_F(WWWTest, AGetHasNoUploadAndItsUploadProgressTurnsCompleteWithTheFirstData)
{
    LoopbackHttpServer server(
        [](const HttpExchange&)
        {
            ScriptedReply reply = HttpReply(200, "0123456789");
            reply.pauseAfter = reply.bytes.size() - 10;
            return reply;
        });
    RequestHolder request(CreateWWW(server.Url("/get"), "", 0, {}));
    ASSERT_TRUE(server.WaitForPause());
    EXPECT_FLOAT_EQ(request->GetUploadProgress(), 0.0f);
    server.Resume();
    Finish(*request);
    EXPECT_FLOAT_EQ(request->GetUploadProgress(), 1.0f);
    EXPECT_EQ(server.Requests()[0].method, "GET");
    EXPECT_EQ(server.Requests()[0].Header("Content-Length"), nullptr);
}
} // namespace
