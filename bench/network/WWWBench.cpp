// 1,000 sequential GETs of 1 KiB from a loopback server through CreateWWW
// (the request, the shell's queue thread and its connection, the handlers)
// against libcurl's easy interface with a new handle per request, timed
// beside each other in one thread. The counter curl_ns is the peer's time for
// the same thousand requests.
#include "bench/support/BenchMain.h"

#include <curl/curl.h>

#include <memory>
#include <string>

#include "bench/support/TimedBeside.h"
#include "platform/webconnection/WWWConnection.h"
#include "runtime/network/web/NetworkWebLibrary.h"
#include "runtime/network/web/WWW.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/scene/SceneModule.h"
#include "tests/support/LoopbackHttpServer.h"

namespace
{
constexpr int kRequests = 1000;
constexpr size_t kBodyBytes = 1024;

std::unique_ptr<LoopbackHttpServer> g_Server;
std::string g_Url;

size_t Collect(char* data, size_t size, size_t count, void* user)
{
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

void StartServer()
{
    // The warning about plain-http downloads goes to the device log once per
    // request; the benchmark measures the transfers, not the console.
    TavroWWWConnectionCallbacks callbacks = TavroGetWWWConnectionCallbacks();
    callbacks.deviceLog = [](const char*) {};
    TavroSetWWWConnectionCallbacks(callbacks);
    curl_global_init(CURL_GLOBAL_DEFAULT);
    LoopbackHttpServer::Options options;
    options.maxRequests = 1 << 30;
    options.maxSeconds = 3600.0;
    std::string body(kBodyBytes, 'k');
    g_Server = std::make_unique<LoopbackHttpServer>(
        [body](const HttpExchange&)
        {
            ScriptedReply reply = HttpReply(200, body);
            reply.keepAlive = true;
            return reply;
        },
        options);
    g_Url = g_Server->Url("/kilobyte");
}

void StopServer()
{
    g_Server.reset();
}

void ThousandGetsBesideCurl(benchmark::State& state)
{
    bool wrong = false;
    RunBeside(
        state, kRequests, kRequests, "curl_ns",
        [&]
        {
            WWW* request = CreateWWW(g_Url, nullptr, -1, {});
            request->BlockUntilDone();
            wrong = wrong || request->GetSize() != kBodyBytes || request->GetError() != nullptr;
            request->Release();
        },
        [&]
        {
            std::string received;
            CURL* easy = curl_easy_init();
            curl_easy_setopt(easy, CURLOPT_URL, g_Url.c_str());
            curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
            curl_easy_setopt(easy, CURLOPT_PROXY, "");
            curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Collect);
            curl_easy_setopt(easy, CURLOPT_WRITEDATA, &received);
            wrong = wrong || curl_easy_perform(easy) != CURLE_OK || received.size() != kBodyBytes;
            curl_easy_cleanup(easy);
        });
    if (wrong)
        state.SkipWithError("a request did not bring its kilobyte");
}
// A stretch is a thousand requests a side; one a repetition is enough.
BENCHMARK(ThousandGetsBesideCurl)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(1);

const BenchRatio kRatios[] = {
    {"1,000 loopback GETs of 1 KiB: CreateWWW vs a libcurl easy handle per request",
     "ThousandGetsBesideCurl/iterations:1/manual_time", "curl_ns", 1.2, BenchGoal::kAtMost, BenchTime::kReal,
     true},
};
} // namespace

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, StartServer, StopServer, PersistenceStartUp(), SceneStartUp(),
                                 NetworkWebStartUp())
