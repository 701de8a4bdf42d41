// Two of the shell's services against their plain peers, timed beside each
// other in one thread:
// - a 16 MiB download from a loopback server through the shell's URL
//   connection (its queue thread, libcurl underneath, the data callback)
//   against libcurl's easy interface fetching the same body into a string;
// - a 16 MiB asset read through the "res:" handler and the file system (open,
//   64 KiB reads, close) against fopen, fread and fclose of the same file.
// The counters curl_ns and fread_ns are the peers' times.
#include "bench/support/BenchMain.h"

#include <curl/curl.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/TimedBeside.h"
#include "platform-ios/AssetCatalogFileSystemHandler.h"
#include "platform/uikit/UIKitInfoPlist.h"
#include "platform/webconnection/WWWConnection.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/persistence/files/File.h"
#include "tests/support/LoopbackHttpServer.h"

namespace
{
constexpr size_t kBodyBytes = size_t(16) << 20;
constexpr size_t kChunkBytes = size_t(64) << 10;

// Filled by SetUp before the timed runs, which then only read the address and the file path.
std::unique_ptr<LoopbackHttpServer> g_Server;
std::string g_Url;
std::filesystem::path g_Bundle;
std::string g_AssetFile;

// What one download collected; the connection's callbacks run on its queue
// thread, and the benchmark reads it only after the wait.
struct Download
{
    std::string body;
    bool failed = false;
};

// libcurl's write callback: returning anything but the number of bytes handed over would make the
// transfer fail.
size_t Collect(char* data, size_t size, size_t count, void* user)
{
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

void SetUp()
{
    TavroWWWConnectionCallbacks callbacks;
    // The callbacks get the Download passed at creation as udata. A status report of any kind
    // marks the download as failed.
    callbacks.setStatus = [](void* udata, int32_t, const char*)
    { static_cast<Download*>(udata)->failed = true; };
    // Reserving the announced length up front keeps the appends from reallocating as the 16 MiB
    // arrive.
    callbacks.receivedResponse = [](void* udata, int64_t, uint64_t expected, const char*)
    { static_cast<Download*>(udata)->body.reserve(size_t(expected)); };
    callbacks.receivedData = [](void* udata, const uint8_t* bytes, uint64_t length, uint64_t)
    { static_cast<Download*>(udata)->body.append(reinterpret_cast<const char*>(bytes), size_t(length)); };
    callbacks.deviceLog = [](const char*) {};
    TavroSetWWWConnectionCallbacks(callbacks);
    curl_global_init(CURL_GLOBAL_DEFAULT);
    LoopbackHttpServer::Options options;
    // The request and time limits are set far above what the runs need, so the server does not
    // stop in the middle of a measurement.
    options.maxRequests = 1 << 30;
    options.maxSeconds = 3600.0;
    // Shared with the server's handler, which holds its own reference and goes on replying from
    // this body after SetUp returns.
    auto body = std::make_shared<std::string>(kBodyBytes, 'd');
    g_Server = std::make_unique<LoopbackHttpServer>(
        [body](const HttpExchange&)
        {
            ScriptedReply reply = HttpReply(200, *body);
            reply.keepAlive = true;
            return reply;
        },
        options);
    g_Url = g_Server->Url("/sixteen");

    // The process id keeps the folders of runs going on at the same time apart.
    g_Bundle = std::filesystem::temp_directory_path() / ("tavro-shell-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(g_Bundle / "AssetCatalog");
    g_AssetFile = (g_Bundle / "AssetCatalog/blob").string();
    std::FILE* file = std::fopen(g_AssetFile.c_str(), "wb");
    std::fwrite(body->data(), 1, body->size(), file);
    std::fclose(file);
    UIKitSetBundlePath(g_Bundle.string().c_str());
    RegisterAssetCatalogFileSystemHandler();
}

void TearDown()
{
    g_Server.reset();
    std::filesystem::remove_all(g_Bundle);
}

void DownloadBesideCurl(benchmark::State& state)
{
    // Set by either side and not cleared again, so one short or failed transfer in any repetition
    // spoils the whole result.
    bool wrong = false;
    RunBeside(
        state, 2, 2, "curl_ns",
        [&]
        {
            // A fresh Download lives on this stack frame while the queue thread writes to it. The
            // wait therefore has to come before the size is read and before the frame ends.
            Download download;
            TavroWWWConnection* connection =
                TavroCreateWWWConnection(&download, "GET", nullptr, g_Url.c_str());
            TavroStartWWWConnection(connection, nullptr, 0, false);
            TavroWaitForWWWConnection(connection);
            TavroDestroyWWWConnection(connection);
            wrong = wrong || download.failed || download.body.size() != kBodyBytes;
        },
        [&]
        {
            std::string received;
            received.reserve(kBodyBytes); // as the connection's user reserves the announced length
            CURL* easy = curl_easy_init();
            curl_easy_setopt(easy, CURLOPT_URL, g_Url.c_str());
            // Keeps libcurl from using signals, which do not mix well with a program that has
            // other threads.
            curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
            curl_easy_setopt(easy, CURLOPT_PROXY, "");
            curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Collect);
            curl_easy_setopt(easy, CURLOPT_WRITEDATA, &received);
            wrong = wrong || curl_easy_perform(easy) != CURLE_OK || received.size() != kBodyBytes;
            curl_easy_cleanup(easy);
        });
    if (wrong)
        state.SkipWithError("a download did not bring its 16 MiB");
}
// The fixed iteration count becomes part of the reported name,
// "DownloadBesideCurl/iterations:4/manual_time". The ratio table looks the run up by that name, so
// both must change together.
BENCHMARK(DownloadBesideCurl)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);

void AssetReadBesideFread(benchmark::State& state)
{
    // One buffer serves both sides and is allocated outside the timed work.
    std::vector<char> buffer(kChunkBytes);
    bool wrong = false;
    RunBeside(
        state, 8, 8, "fread_ns",
        [&]
        {
            File file;
            uint64_t total = 0;
            // The loop ends at the first read of zero bytes: 16 MiB in 64 KiB pieces is 256 full
            // reads and then an empty one. If the open fails, the total stays 0 and the size check
            // below catches it.
            if (file.Open("res:blob", kFileOpenRead))
                while (uint64_t count = file.Read(buffer.data(), buffer.size()))
                    total += count;
            file.Close();
            wrong = wrong || total != kBodyBytes;
        },
        [&]
        {
            std::FILE* file = std::fopen(g_AssetFile.c_str(), "rb");
            uint64_t total = 0;
            // A failed open is not reported here; it leaves the total at 0, which counts as wrong.
            if (file != nullptr)
            {
                while (size_t count = std::fread(buffer.data(), 1, buffer.size(), file))
                    total += count;
                std::fclose(file);
            }
            wrong = wrong || total != kBodyBytes;
        });
    if (wrong)
        state.SkipWithError("a read did not bring its 16 MiB");
}
BENCHMARK(AssetReadBesideFread)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// Each entry pairs a benchmark's full name with the counter that holds its peer's time. The goal
// of 1.2 allows the shell's side at most a fifth more time than the peer.
const BenchRatio kRatios[] = {
    {"16 MiB loopback download: the shell's URL connection vs a libcurl easy handle",
     "DownloadBesideCurl/iterations:4/manual_time", "curl_ns", 1.2, BenchGoal::kAtMost, BenchTime::kReal,
     true},
    {"16 MiB \"res:\" asset read in 64 KiB reads vs fread of the same file",
     "AssetReadBesideFread/iterations:10/manual_time", "fread_ns", 1.2, BenchGoal::kAtMost, BenchTime::kReal,
     true},
};
} // namespace

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, SetUp, TearDown, PersistenceStartUp())
