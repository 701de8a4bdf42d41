#include <pthread.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/uikit/UIKitAssert.h"
#include "platform/webconnection/WWWConnection.h"
#include "platform/webconnection/WWWOperationQueue.h"
#include "platform/webconnection/WWWPlatformErrors.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TemporaryFolder.h"

namespace
{
// What one connection told its udata, in order.
struct Recorder
{
    std::mutex mutex;
    std::vector<std::string> events;
    std::string headerText;
    bool headerTextNull = false;
    uint64_t expected = 0;
    std::string data;
    int32_t statusCode = 0;
    std::string statusText;
    uint64_t sent = 0;
    std::string threadName;

    void Note(const std::string& event)
    {
        std::lock_guard<std::mutex> lock(mutex);
        events.push_back(event);
    }
    std::vector<std::string> Events()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return events;
    }
};

Recorder& Of(void* udata)
{
    return *static_cast<Recorder*>(udata);
}

void InstallRecorders()
{
    TavroWWWConnectionCallbacks callbacks;
    callbacks.setStatus = [](void* udata, int32_t code, const char* text)
    {
        Recorder& r = Of(udata);
        {
            std::lock_guard<std::mutex> lock(r.mutex);
            r.statusCode = code;
            r.statusText = text != nullptr ? text : "";
        }
        r.Note("status " + std::to_string(code));
    };
    callbacks.receivedResponse = [](void* udata, int64_t status, uint64_t expected, const char* text)
    {
        Recorder& r = Of(udata);
        {
            std::lock_guard<std::mutex> lock(r.mutex);
            r.headerTextNull = text == nullptr;
            r.headerText = text != nullptr ? text : "";
            r.expected = expected;
            char name[32] = {};
            pthread_getname_np(pthread_self(), name, sizeof(name));
            r.threadName = name;
        }
        r.Note("response " + std::to_string(status));
    };
    callbacks.receivedData = [](void* udata, const uint8_t* bytes, uint64_t length, uint64_t)
    {
        Recorder& r = Of(udata);
        std::lock_guard<std::mutex> lock(r.mutex);
        r.data.append(reinterpret_cast<const char*>(bytes), size_t(length));
        if (r.events.empty() || r.events.back() != "data")
            r.events.push_back("data");
    };
    callbacks.requestDone = [](void* udata) { Of(udata).Note("done"); };
    callbacks.sentBodyData = [](void* udata, uint64_t written, uint64_t)
    {
        Recorder& r = Of(udata);
        std::lock_guard<std::mutex> lock(r.mutex);
        r.sent = written;
    };
    callbacks.deviceLog = [](const char*) {};
    TavroSetWWWConnectionCallbacks(callbacks);
}

class WWWConnectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstallRecorders();
        TavroSetWWWCertificateAuthorities("");
    }
    void TearDown() override { TavroSetWWWCertificateAuthorities(""); }

    // Runs one transfer to its end.
    void Fetch(Recorder& recorder, const std::string& url, const char* method = "GET",
               const std::vector<std::pair<std::string, std::string>>& headers = {},
               const std::string& body = "", bool synchronous = false)
    {
        TavroHeaderDictionary* dictionary = CreateMutableDictionary(headers.size());
        for (const auto& header : headers)
            SetDictionaryString(dictionary, header.first.c_str(), header.second.c_str());
        TavroWWWConnection* connection = TavroCreateWWWConnection(&recorder, method, dictionary, url.c_str());
        ReleaseMutableDictionary(dictionary);
        TavroStartWWWConnection(connection, body.data(), body.size(), synchronous);
        TavroWaitForWWWConnection(connection);
        EXPECT_TRUE(TavroWWWConnectionIsDone(connection));
        // Waiting on a finished connection returns at once.
        TavroWaitForWWWConnection(connection);
        TavroDestroyWWWConnection(connection);
    }
};

using Events = std::vector<std::string>;

TEST_F(WWWConnectionTest, AGetDeliversTheStatusLineTheFieldsTheBodyAndDoneOnAWebQueueThread)
{
    LoopbackHttpServer server(
        [](const HttpExchange&) {
            return HttpReply(200, "hello", {{"Content-Type", "text/plain"}});
        });
    Recorder recorder;
    Fetch(recorder, server.Url("/greeting?lang=en&x=1"));
    EXPECT_EQ(recorder.Events(), (Events{"response 200", "data", "done"}));
    EXPECT_EQ(recorder.headerText,
              "Status: HTTP/1.1 200 no error\nContent-Type: text/plain\nContent-Length: 5\n");
    EXPECT_EQ(recorder.expected, 5u);
    EXPECT_EQ(recorder.data, "hello");
    EXPECT_EQ(recorder.threadName, "TavroWWWWeb");
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].target, "/greeting?lang=en&x=1");
    EXPECT_EQ(TavroWWWWebQueueWidth(), 5 * TavroWWWFileQueueWidth());
}

TEST_F(WWWConnectionTest, AnErrorStatusIsReportedBeforeTheResponseAndTheBodyStillArrives)
{
    LoopbackHttpServer server([](const HttpExchange&) { return HttpReply(404, "nope", {}, "Not Found"); });
    Recorder recorder;
    Fetch(recorder, server.Url("/missing"));
    EXPECT_EQ(recorder.Events(), (Events{"status 404", "response 404", "data", "done"}));
    EXPECT_EQ(recorder.statusText, "not found");
    EXPECT_EQ(recorder.data, "nope");
}

TEST_F(WWWConnectionTest, RedirectsAreFollowedAndOnlyTheFinalResponseArrives)
{
    struct Case
    {
        int status;
        const char* method;
        const char* finalMethod;
    };
    const Case cases[] = {
        {301, "POST", "GET"},  {302, "POST", "GET"}, {303, "PUT", "GET"},
        {307, "POST", "POST"}, {308, "PUT", "PUT"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.status);
        LoopbackHttpServer server(
            [&](const HttpExchange& request)
            {
                if (request.target == "/final")
                    return HttpReply(200, "arrived");
                return HttpReply(c.status, "moved body", {{"Location", "/final"}});
            });
        Recorder recorder;
        Fetch(recorder, server.Url("/start"), c.method, {}, "payload");
        EXPECT_EQ(recorder.Events(), (Events{"response 200", "data", "done"}));
        EXPECT_EQ(recorder.data, "arrived");
        std::vector<HttpExchange> requests = server.Requests();
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_EQ(requests[1].method, c.finalMethod);
        EXPECT_EQ(requests[1].body, std::string(c.finalMethod) == "GET" ? "" : "payload");
    }
}

TEST_F(WWWConnectionTest, ASynchronousStartReportsARedirectAsAResponseWithAnAbsoluteLocation)
{
    LoopbackHttpServer server(
        [](const HttpExchange&) {
            return HttpReply(302, "elsewhere", {{"Location", "/there?x=1"}});
        });
    Recorder recorder;
    Fetch(recorder, server.Url("/here"), "GET", {}, "", true);
    EXPECT_EQ(recorder.Events(), (Events{"response 302", "done"}));
    EXPECT_NE(recorder.headerText.find("Location: " + server.Url("/there?x=1") + "\n"), std::string::npos)
        << recorder.headerText;
    // A 3xx announces no length, whatever the server sent.
    EXPECT_EQ(recorder.expected, 0u);
    EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(WWWConnectionTest, RedirectAndNotModifiedResponsesAnnounceNoLength)
{
    for (int status : {304, 300})
    {
        SCOPED_TRACE(status);
        LoopbackHttpServer server(
            [&](const HttpExchange&) {
                return HttpReply(status, "", {{"Content-Length", "0"}});
            });
        Recorder recorder;
        Fetch(recorder, server.Url("/cached"));
        EXPECT_EQ(recorder.Events(), (Events{"response " + std::to_string(status), "done"}));
        EXPECT_EQ(recorder.expected, 0u);
    }
}

TEST_F(WWWConnectionTest, UrlCredentialsAnswerOneChallengeOfTheSameHostOverHttpsOnly)
{
    TestCertificate authority = MakeTestCertificate("Tavro Test Authority", nullptr, true);
    TestCertificate leaf = MakeTestCertificate("127.0.0.1", &authority);
    TemporaryFolder folder;
    WriteTestFile(folder / "authority.pem", authority.certificatePem);
    TavroSetWWWCertificateAuthorities((folder / "authority.pem").c_str());

    auto challenge = [](const HttpExchange& request)
    {
        if (request.Header("Authorization") != nullptr &&
            *request.Header("Authorization") == "Basic dTpwQHNz")
            return HttpReply(200, "welcome");
        return HttpReply(401, "who?", {{"WWW-Authenticate", "Basic realm=\"test\""}}, "Unauthorized");
    };
    LoopbackHttpServer::Options tls;
    tls.tls = &leaf;
    {
        SCOPED_TRACE("https, same host");
        LoopbackHttpServer server(challenge, tls);
        Recorder recorder;
        std::string url = "https://u:p%40ss@127.0.0.1:" + std::to_string(server.Port()) + "/vault?k=v";
        Fetch(recorder, url);
        EXPECT_EQ(recorder.Events(), (Events{"response 200", "data", "done"}));
        std::vector<HttpExchange> requests = server.Requests();
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_EQ(requests[0].Header("Authorization"), nullptr);
        EXPECT_EQ(requests[1].target, "/vault?k=v");
    }
    {
        SCOPED_TRACE("https, wrong credentials: the second challenge is cancelled");
        LoopbackHttpServer server(challenge, tls);
        Recorder recorder;
        Fetch(recorder, "https://u:wrong@127.0.0.1:" + std::to_string(server.Port()) + "/vault");
        EXPECT_EQ(recorder.Events(),
                  (Events{"status " + std::to_string(kWWWErrorUserCancelledAuthentication), "done"}));
        EXPECT_EQ(server.Requests().size(), 2u);
    }
    {
        SCOPED_TRACE("plain http: never sent");
        LoopbackHttpServer server(challenge);
        Recorder recorder;
        Fetch(recorder, "http://u:p%40ss@127.0.0.1:" + std::to_string(server.Port()) + "/vault");
        EXPECT_EQ(recorder.statusCode, kWWWErrorUserCancelledAuthentication);
        for (const HttpExchange& request : server.Requests())
            EXPECT_EQ(request.Header("Authorization"), nullptr);
    }
    {
        SCOPED_TRACE("https, redirected to another host: not sent there");
        LoopbackHttpServer other(challenge, tls);
        std::string target = "https://localhost:" + std::to_string(other.Port()) + "/vault";
        LoopbackHttpServer first(
            [&](const HttpExchange&) {
                return HttpReply(302, "", {{"Location", target}});
            },
            tls);
        Recorder recorder;
        Fetch(recorder, "https://u:p%40ss@127.0.0.1:" + std::to_string(first.Port()) + "/start");
        EXPECT_EQ(recorder.statusCode, kWWWErrorUserCancelledAuthentication);
        for (const HttpExchange& request : other.Requests())
            EXPECT_EQ(request.Header("Authorization"), nullptr);
    }
}

TEST_F(WWWConnectionTest, CertificatesAreCheckedAgainstTheSystemAndTheGivenAuthorities)
{
    TestCertificate authority = MakeTestCertificate("Tavro Test Authority", nullptr, true);
    TestCertificate trusted = MakeTestCertificate("127.0.0.1", &authority);
    TestCertificate selfSigned = MakeTestCertificate("127.0.0.1");
    TemporaryFolder folder;
    WriteTestFile(folder / "authority.pem", authority.certificatePem);
    struct Case
    {
        const char* name;
        const TestCertificate* certificate;
        bool authorityGiven;
        const char* host;
        int32_t code; // 0: success
    };
    const Case cases[] = {
        {"signed by the given authority", &trusted, true, "127.0.0.1", 0},
        {"signed, authority not given", &trusted, false, "127.0.0.1",
         kWWWErrorServerCertificateHasUnknownRoot},
        {"self-signed", &selfSigned, true, "127.0.0.1", kWWWErrorServerCertificateUntrusted},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TavroSetWWWCertificateAuthorities(c.authorityGiven ? (folder / "authority.pem").c_str() : "");
        LoopbackHttpServer::Options options;
        options.tls = c.certificate;
        LoopbackHttpServer server([](const HttpExchange&) { return HttpReply(200, "secret"); }, options);
        Recorder recorder;
        Fetch(recorder, std::string("https://") + c.host + ":" + std::to_string(server.Port()) + "/");
        if (c.code == 0)
        {
            EXPECT_EQ(recorder.Events(), (Events{"response 200", "data", "done"}));
            EXPECT_EQ(recorder.data, "secret");
        }
        else
        {
            EXPECT_EQ(recorder.Events(), (Events{"status " + std::to_string(c.code), "done"}));
            EXPECT_TRUE(recorder.data.empty());
        }
    }
}

TEST_F(WWWConnectionTest, BrokenRepliesEndDoneWithAnErrorAndTheBytesThatCame)
{
    struct Case
    {
        const char* name;
        std::string reply;
        bool reset;
        int32_t code;
        const char* data;
        uint64_t expected;
    };
    const Case cases[] = {
        {"length larger than the body", "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nshort", false,
         kWWWErrorNetworkConnectionLost, "short", 1000},
        {"a 4 GiB length", "HTTP/1.1 200 OK\r\nContent-Length: 4294967296\r\n\r\nabc", false,
         kWWWErrorNetworkConnectionLost, "abc", 4294967296ull},
        {"reset in the body", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\npartial", true,
         kWWWErrorNetworkConnectionLost, "partial", 100},
        {"reset before any reply", "", true, kWWWErrorNetworkConnectionLost, "", 0},
        {"no status line", "garbage\r\n\r\n", false, kWWWErrorBadServerResponse, "", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LoopbackHttpServer server(
            [&](const HttpExchange&)
            {
                ScriptedReply reply;
                reply.bytes = c.reply;
                reply.reset = c.reset;
                return reply;
            });
        Recorder recorder;
        Fetch(recorder, server.Url("/broken"));
        Events events = recorder.Events();
        ASSERT_GE(events.size(), 2u);
        EXPECT_EQ(events[events.size() - 2], "status " + std::to_string(c.code));
        EXPECT_EQ(events.back(), "done");
        EXPECT_EQ(recorder.data, c.data);
        EXPECT_EQ(recorder.expected, c.expected);
        EXPECT_FALSE(recorder.statusText.empty());
    }
}

TEST_F(WWWConnectionTest, MalformedResponseFieldsAreLeftOutOrFailTheReply)
{
    struct Case
    {
        const char* name;
        const char* fields;
        const char* headerText; // null: the reply fails as a bad server response
    };
    const Case cases[] = {
        {"a line without a colon", "No colon here\r\n", nullptr},
        {"a name that is no token", "Bad Name: x\r\nX-Ok: 1\r\n", "X-Ok: 1\n"},
        {"a bare carriage return", "X-Cr: a\rStatus: forged\r\nX-Ok: 1\r\n", "X-Ok: 1\n"},
        {"one name twice", "X-Ok:  fine \r\nx-ok: again\r\n", "X-Ok: fine, again\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LoopbackHttpServer server(
            [&](const HttpExchange&)
            {
                ScriptedReply reply;
                reply.bytes = std::string("HTTP/1.1 200 OK\r\n") + c.fields + "Content-Length: 2\r\n\r\nok";
                return reply;
            });
        Recorder recorder;
        Fetch(recorder, server.Url("/odd"));
        if (c.headerText == nullptr)
        {
            EXPECT_EQ(recorder.Events(),
                      (Events{"status " + std::to_string(kWWWErrorBadServerResponse), "done"}));
            continue;
        }
        EXPECT_EQ(recorder.Events(), (Events{"response 200", "data", "done"}));
        EXPECT_EQ(recorder.headerText,
                  std::string("Status: HTTP/1.1 200 no error\n") + c.headerText + "Content-Length: 2\n");
        EXPECT_EQ(recorder.data, "ok");
    }
}

TEST_F(WWWConnectionTest, AFileUrlRunsOnTheFileQueueWithStatus200AndNoHeaderText)
{
    TemporaryFolder folder;
    WriteTestFile(folder / "local.txt", "from disk");
    Recorder recorder;
    Fetch(recorder, "file://" + (folder / "local.txt"));
    EXPECT_EQ(recorder.Events(), (Events{"response 200", "data", "done"}));
    EXPECT_TRUE(recorder.headerTextNull);
    EXPECT_EQ(recorder.data, "from disk");
    EXPECT_EQ(recorder.threadName, "TavroWWWFile");

    Recorder missing;
    Fetch(missing, "file://" + (folder / "absent.txt"));
    EXPECT_EQ(missing.Events(), (Events{"status " + std::to_string(kWWWErrorFileDoesNotExist), "done"}));
}

TEST_F(WWWConnectionTest, AnAbortStopsEveryLaterCallbackAndReleasesWaiters)
{
    std::string body(4096, 'x');
    LoopbackHttpServer server(
        [&](const HttpExchange&)
        {
            ScriptedReply reply = HttpReply(200, body);
            reply.pauseAfter = reply.bytes.size() - body.size() + 100;
            reply.keepAlive = true;
            return reply;
        });
    Recorder recorder;
    TavroWWWConnection* connection =
        TavroCreateWWWConnection(&recorder, "GET", nullptr, server.Url("/big").c_str());
    TavroStartWWWConnection(connection, nullptr, 0, false);
    ASSERT_TRUE(server.WaitForPause());
    TavroAbortWWWConnection(connection);
    EXPECT_TRUE(TavroWWWConnectionIsDone(connection));
    TavroWaitForWWWConnection(connection);
    Events atAbort = recorder.Events();
    size_t bytesAtAbort = recorder.data.size();
    server.Resume();
    // The transfer has ended once the client closed its side.
    ASSERT_TRUE(server.WaitForClosedConnections(1));
    TavroDestroyWWWConnection(connection);
    EXPECT_EQ(recorder.Events(), atAbort);
    EXPECT_EQ(recorder.data.size(), bytesAtAbort);
    EXPECT_LT(bytesAtAbort, body.size());
}

TEST_F(WWWConnectionTest, TheBodyIsSentAndItsProgressReported)
{
    LoopbackHttpServer server([](const HttpExchange& request) { return HttpReply(200, request.body); });
    Recorder recorder;
    std::string body(100000, 'b');
    Fetch(recorder, server.Url("/echo"), "POST", {{"X-Foo", "1"}, {"X-Empty", ""}}, body);
    EXPECT_EQ(recorder.data, body);
    EXPECT_EQ(recorder.sent, body.size());
    std::vector<HttpExchange> requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(*requests[0].Header("Content-Length"), "100000");
    EXPECT_EQ(*requests[0].Header("X-Foo"), "1");
    ASSERT_NE(requests[0].Header("X-Empty"), nullptr);
    EXPECT_EQ(*requests[0].Header("X-Empty"), "");
    EXPECT_EQ(requests[0].Header("Expect"), nullptr);
}

TEST_F(WWWConnectionTest, HeaderTablesAndMethodsReachTheServerAsGiven)
{
    LoopbackHttpServer server([](const HttpExchange&) { return HttpReply(200, ""); });
    Recorder none, empty, custom;
    TavroWWWConnection* connection =
        TavroCreateWWWConnection(&none, "GET", nullptr, server.Url("/none").c_str());
    TavroStartWWWConnection(connection, nullptr, 0, true);
    TavroDestroyWWWConnection(connection);
    Fetch(empty, server.Url("/empty"), "GET", {});
    Fetch(custom, server.Url("/custom"), "unknown", {{"X-A", "1"}, {"X-A", "2"}});
    std::vector<HttpExchange> requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[2].method, "unknown");
    EXPECT_EQ(requests[2].CountHeader("X-A"), 1);
    EXPECT_EQ(*requests[2].Header("X-A"), "2");
    for (const HttpExchange& request : requests)
        EXPECT_EQ(request.Header("Authorization"), nullptr);
}

TEST_F(WWWConnectionTest, UnsafeRequestsFailWithoutTraffic)
{
    LoopbackHttpServer server([](const HttpExchange&) { return HttpReply(200, ""); });
    struct Case
    {
        const char* name;
        std::string url;
        const char* method;
        std::string headerName;
        std::string headerValue;
    };
    const Case cases[] = {
        {"line break in a value", server.Url("/"), "GET", "X-A", "a\r\nX-B: b"},
        {"name not a token", server.Url("/"), "GET", "X A", "1"},
        {"method not a token", server.Url("/"), "GET /x HTTP/1.1\r\n", "X-A", "1"},
        {"line break in the URL", server.Url("/a\r\nX-B: b"), "GET", "X-A", "1"},
        {"no URL", "not a url at all", "GET", "X-A", "1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Recorder recorder;
        Fetch(recorder, c.url, c.method, {{c.headerName, c.headerValue}});
        EXPECT_EQ(recorder.Events(), (Events{"status " + std::to_string(kWWWErrorBadURL), "done"}));
    }
    EXPECT_TRUE(server.Requests().empty());
}

TEST(WWWConnectionUrlTest, CredentialsAreTakenOutAndTheRestKept)
{
    struct Case
    {
        const char* url;
        const char* shown;
    };
    const Case cases[] = {
        {"https://user:secret@example.org:8443/a/b?q=1#frag", "https://example.org:8443/a/b?q=1#frag"},
        {"http://user@example.org/x", "http://example.org/x"},
        {"http://example.org/plain?x=@", "http://example.org/plain?x=@"},
        {"HTTP://Example.org", "HTTP://Example.org"},
        {"odd://user:pw@host with space/p", "odd://host with space/p"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TavroWWWURLWithoutCredentials(c.url), c.shown) << c.url;
}

TEST(WWWConnectionErrorTest, CurlResultsAndCertificateChecksMapToPlatformCodes)
{
    struct Case
    {
        int curl;
        long verify;
        int32_t code;
    };
    const Case cases[] = {
        {7, 0, kWWWErrorCannotConnectToHost},
        {6, 0, kWWWErrorCannotFindHost},
        {28, 0, kWWWErrorTimedOut},
        {60, 18, kWWWErrorServerCertificateUntrusted},
        {60, 10, kWWWErrorServerCertificateHasBadDate},
        {60, 20, kWWWErrorServerCertificateHasUnknownRoot},
        {35, 0, kWWWErrorSecureConnectionFailed},
        {9999, 0, kWWWErrorUnknown},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TavroWWWErrorFromCurl(c.curl, c.verify), c.code) << c.curl;
    EXPECT_STREQ(TavroWWWStatusText(404), "not found");
    EXPECT_STREQ(TavroWWWStatusText(499), "client error");
}
} // namespace

namespace
{
std::vector<std::string> g_Assertions;
void NoteAssertion(const char* message)
{
    g_Assertions.push_back(message);
}

// A plug-in's request provider: the request as given, with a field of its own.
TavroWWWRequest TaggingProvider(const char* method, const std::string& url,
                                const std::vector<std::pair<std::string, std::string>>& headers)
{
    TavroWWWRequest request{method, url, headers};
    request.headers.emplace_back("X-Plugin", "tagged");
    return request;
}

// The class-name settings choose the provider that builds each request; a
// name of the wrong kind is reported through the platform's assertion
// handler and the built-in class serves the request.
TEST_F(WWWConnectionTest, TheClassNameSettingsChooseTheRequestProviderAndRefuseWrongClasses)
{
    LoopbackHttpServer server([](const HttpExchange&) { return HttpReply(200, "ok"); });
    UIKitAssertionHandler previous = UIKitSetAssertionHandler(&NoteAssertion);
    g_Assertions.clear();
    EXPECT_EQ(TavroGetWWWConnectionDelegateClassName(), "TavroWWWConnectionDelegate");
    EXPECT_EQ(TavroGetWWWRequestProviderClassName(), "TavroWWWRequestDefaultProvider");

    TavroRegisterWWWRequestProviderClass(
        TavroWWWRequestProviderClass{"TaggingProvider", true, &TaggingProvider});
    TavroSetWWWRequestProviderClassName("TaggingProvider");
    Recorder tagged;
    Fetch(tagged, server.Url("/tagged"), "GET", {{"X-Game", "1"}});
    ASSERT_EQ(server.Requests().size(), 1u);
    ASSERT_NE(server.Requests()[0].Header("X-Plugin"), nullptr);
    EXPECT_EQ(*server.Requests()[0].Header("X-Plugin"), "tagged");
    ASSERT_NE(server.Requests()[0].Header("X-Game"), nullptr);
    EXPECT_TRUE(g_Assertions.empty());

    TavroRegisterWWWRequestProviderClass(
        TavroWWWRequestProviderClass{"NotAProvider", false, &TaggingProvider});
    TavroSetWWWRequestProviderClassName("NotAProvider");
    TavroRegisterWWWConnectionDelegateClass(TavroWWWConnectionDelegateClass{"NotADelegate", false, nullptr});
    TavroSetWWWConnectionDelegateClassName("NotADelegate");
    Recorder refused;
    Fetch(refused, server.Url("/plain"));
    EXPECT_EQ(refused.Events(), (Events{"response 200", "data", "done"}));
    ASSERT_EQ(server.Requests().size(), 2u);
    EXPECT_EQ(server.Requests()[1].Header("X-Plugin"), nullptr) << "the built-in provider built it";
    ASSERT_EQ(g_Assertions.size(), 2u);
    EXPECT_NE(g_Assertions[0].find("You MUST subclass TavroWWWConnectionDelegate"), std::string::npos);
    EXPECT_NE(g_Assertions[1].find("You MUST implement TavroWWWRequestProvider protocol"), std::string::npos);

    TavroSetWWWConnectionDelegateClassName("TavroWWWConnectionSelfSignedCertDelegate");
    TavroSetWWWRequestProviderClassName("TavroWWWRequestDefaultProvider");
    g_Assertions.clear();
    Recorder selfSigned;
    Fetch(selfSigned, server.Url("/plain"));
    EXPECT_TRUE(g_Assertions.empty());
    TavroSetWWWConnectionDelegateClassName("TavroWWWConnectionDelegate");
    UIKitSetAssertionHandler(previous);
}
} // namespace

namespace
{
// The plug-ins' asynchronous send: the request goes out on the given queue's
// thread, follows redirects, and the handler gets the response and the body;
// a transfer that fails gives its error text.
TEST(CustomSendAsynchronousRequest, TheHandlerGetsTheResponseAndTheBodyOnTheQueuesThread)
{
    LoopbackHttpServer server(
        [](const HttpExchange& request)
        {
            if (request.target == "/old")
                return HttpReply(302, "", {{"Location", "/new"}});
            return HttpReply(201, "made " + request.body, {{"X-Kind", "plug-in"}});
        });
    WWWOperationQueue queue("TavroPlugins", 1);
    std::mutex mutex;
    std::condition_variable arrived;
    bool done = false;
    TavroURLResponse response;
    std::string data, error, thread;
    TavroCustomSendAsynchronousRequest(
        TavroWWWRequest{"POST", server.Url("/old"), {{"X-From", "plugin"}}}, "it", queue,
        [&](const TavroURLResponse& r, const std::string& d, const std::string& e)
        {
            char name[32] = {};
            pthread_getname_np(pthread_self(), name, sizeof(name));
            std::lock_guard<std::mutex> lock(mutex);
            response = r;
            data = d;
            error = e;
            thread = name;
            done = true;
            arrived.notify_all();
        });
    {
        std::unique_lock<std::mutex> lock(mutex);
        arrived.wait(lock, [&] { return done; });
    }
    EXPECT_EQ(response.status, 201);
    EXPECT_NE(response.headerText.find("X-Kind: plug-in"), std::string::npos);
    EXPECT_EQ(error, "");
    EXPECT_EQ(thread, "TavroPlugins");
    ASSERT_EQ(server.Requests().size(), 2u);
    EXPECT_EQ(*server.Requests()[0].Header("X-From"), "plugin");

    done = false;
    TavroCustomSendAsynchronousRequest(
        TavroWWWRequest{"GET", "http://127.0.0.1:1/closed", {}}, "", queue,
        [&](const TavroURLResponse& r, const std::string&, const std::string& e)
        {
            std::lock_guard<std::mutex> lock(mutex);
            response = r;
            error = e;
            done = true;
            arrived.notify_all();
        });
    std::unique_lock<std::mutex> lock(mutex);
    arrived.wait(lock, [&] { return done; });
    EXPECT_EQ(response.status, 0);
    EXPECT_FALSE(error.empty());
}
} // namespace
