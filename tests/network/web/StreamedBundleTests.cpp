#include <cstring>
#include <string>

#include "runtime/network/web/StreamedBundleRegistry.h"
#include "runtime/network/web/WWW.h"
#include "runtime/network/web/iPhoneWWW.h"
#include "tests/persistence/assetbundle/BundleTestSupport.h"
#include "tests/support/LoopbackHttpServer.h"

namespace
{
using StreamedBundleTest = BundleLoadTest;

std::string Text(const Bytes& bytes)
{
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// The reply, paused after the head and the first few body bytes.
ScriptedReply BodyReply(const std::string& body, size_t firstBodyBytes = std::string::npos)
{
    ScriptedReply reply = HttpReply(200, body, {{"Content-Type", "application/octet-stream"}});
    if (firstBodyBytes != std::string::npos)
        reply.pauseAfter = reply.bytes.size() - body.size() + firstBodyBytes;
    return reply;
}

// The transfer's end, without the registry's wait that BlockUntilDone adds.
void WaitForTransfer(WWW& request)
{
    static_cast<iPhoneWWW&>(request).GetRecord().Wait();
}

PersistentTestAsset* AssetNamed(AssetBundle& bundle, const char* name)
{
    auto found = bundle.GetNameIndex().find(EngineString(name));
    if (found == bundle.GetNameIndex().end())
        return nullptr;
    return dynamic_object_cast<PersistentTestAsset>(InstanceIDToObject(found->second.asset.GetInstanceID()));
}

TEST_F(StreamedBundleTest, ABundleIsDoneAtTheLoopStepAfterItsLastByteAndThenItsAssetLoads)
{
    Bytes archive = SampleBundleArchive(Path("source.bundle"), SampleBundleFileBytes());
    ASSERT_EQ(std::memcmp(archive.data(), "TavroFS\0", 8), 0);
    // The first chunk is shorter than any signature: the test waits for more.
    LoopbackHttpServer server([&](const HttpExchange&) { return BodyReply(Text(archive), 3); });
    WWW* request = CreateWWW(server.Url("/sample.bundle"), nullptr, -1, {});
    ASSERT_TRUE(server.WaitForPause());
    server.Resume();
    WaitForTransfer(*request);
    EXPECT_TRUE(request->IsTransferDone());
    StreamedBundleEntry* entry = request->GetStreamedBundle();
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->IsAllReceived());
    EXPECT_EQ(entry->GetFedBytes(), archive.size());
    EXPECT_FALSE(request->IsDone()) << "done before the player loop's step";
    StreamedBundleRegistry::Update();
    ASSERT_TRUE(request->IsDone());
    EXPECT_EQ(request->GetError(), nullptr) << request->GetError();
    EXPECT_FALSE(request->IsCached());
    // Integrated and unlinked: a wait for its data returns at once.
    StreamedBundleRegistry::WaitForAllData(entry);

    AssetBundleLoadFromStreamAsyncOperation* operation = entry->GetLoadOperation();
    operation->IntegrateMainThread();
    AssetBundle* bundle = Track(*operation);
    ASSERT_NE(bundle, nullptr) << operation->GetErrorMessage();
    ASSERT_NE(AssetNamed(*bundle, "first"), nullptr);
    EXPECT_EQ(AssetNamed(*bundle, "first")->m_Value, 11);
    request->Release();
}

TEST_F(StreamedBundleTest, ACachedBundleIsWrittenToTheCacheAndBlockUntilDoneIntegratesIt)
{
    Bytes archive = SampleBundleArchive(Path("source.bundle"), SampleBundleFileBytes());
    LoopbackHttpServer server([&](const HttpExchange&) { return BodyReply(Text(archive)); });
    std::string url = server.Url("/cached/sample.bundle?v=2");
    WWW* request = CreateWWW(url, nullptr, -1, {}, true, 0x1234, 0x5678, 0);
    request->BlockUntilDone();
    ASSERT_TRUE(request->IsDone());
    ASSERT_NE(request->GetStreamedBundle(), nullptr);
    EXPECT_EQ(request->GetError(), nullptr) << request->GetError();
    EXPECT_TRUE(request->IsCached());
    AssetBundleLoadFromStreamAsyncOperation* operation = request->GetStreamedBundle()->GetLoadOperation();
    EXPECT_TRUE(operation->IsExtractionFolderCached());
    operation->IntegrateMainThread();
    AssetBundle* bundle = Track(*operation);
    ASSERT_NE(bundle, nullptr) << operation->GetErrorMessage();
    EXPECT_EQ(AssetNamed(*bundle, "second")->m_Value, 22);
    request->Release();
}

TEST_F(StreamedBundleTest, CutOrFlippedBundlesEndDoneWithAnErrorAndTheBytesThatCame)
{
    Bytes archive = SampleBundleArchive(Path("source.bundle"), SampleBundleFileBytes());
    Bytes flipped = archive;
    for (size_t i = 8; i < flipped.size(); i += 3)
        flipped[i] ^= 0x5A;
    struct Case
    {
        const char* name;
        std::string reply;
        size_t bytes;
        bool bundleError; // the bundle's own error, naming its URL
    };
    std::string head = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(archive.size()) + "\r\n\r\n";
    const Case cases[] = {
        {"cut in half", head + Text(archive).substr(0, archive.size() / 2), archive.size() / 2, false},
        {"flipped bytes", head + Text(flipped), flipped.size(), true},
        {"signature only",
         head.substr(0, head.find("Content-Length")) + "Content-Length: 8\r\n\r\n" +
             std::string("TavroFS\0", 8),
         8, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        int linked = StreamedBundleRegistry::GetLinkedCount();
        LoopbackHttpServer server(
            [&](const HttpExchange&)
            {
                ScriptedReply reply;
                reply.bytes = c.reply;
                return reply;
            });
        WWW* request = CreateWWW(server.Url("/broken.bundle"), nullptr, -1, {});
        WaitForTransfer(*request);
        StreamedBundleEntry* entry = request->GetStreamedBundle();
        ASSERT_NE(entry, nullptr);
        EXPECT_TRUE(entry->IsFailed());
        // A failed bundle is done at its last chunk, and stays linked.
        EXPECT_TRUE(request->IsDone());
        StreamedBundleRegistry::Update();
        EXPECT_EQ(StreamedBundleRegistry::GetLinkedCount(), linked + 1);
        ASSERT_NE(request->GetError(), nullptr);
        EXPECT_NE(std::string(request->GetError()), "");
        EXPECT_EQ(request->GetSize(), c.bytes);
        EXPECT_EQ(std::string(request->GetError()).find(" URL: " + server.Url("/broken.bundle")) !=
                      std::string::npos,
                  c.bundleError)
            << request->GetError();
        request->Release();
        EXPECT_EQ(StreamedBundleRegistry::GetLinkedCount(), linked);
    }
}

TEST_F(StreamedBundleTest, OnlyABodyThatBeginsWithASignatureIsStreamed)
{
    struct Case
    {
        const char* name;
        std::string body;
        bool streamed;
    };
    const Case cases[] = {
        {"other text first", std::string("hello TavroFS\0rest", 18), false},
        {"a longer word", std::string("TavroFSX\0", 9), false},
        {"empty", "", false},
        {"the signature alone", "TavroWeb", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LoopbackHttpServer server([&](const HttpExchange&) { return BodyReply(c.body); });
        WWW* request = CreateWWW(server.Url("/body"), nullptr, -1, {});
        WaitForTransfer(*request);
        EXPECT_EQ(request->GetStreamedBundle() != nullptr, c.streamed);
        EXPECT_EQ(request->GetSize(), c.body.size());
        request->Release();
    }
}

TEST_F(StreamedBundleTest, ShutdownDropsTheRequestsReferenceAndDetachesIt)
{
    Bytes archive = SampleBundleArchive(Path("source.bundle"), SampleBundleFileBytes());
    LoopbackHttpServer server([&](const HttpExchange&) { return BodyReply(Text(archive)); });
    WWW* only = CreateWWW(server.Url("/one.bundle"), nullptr, -1, {});
    WWW* shared = CreateWWW(server.Url("/two.bundle"), nullptr, -1, {});
    WaitForTransfer(*only);
    WaitForTransfer(*shared);
    ASSERT_NE(only->GetStreamedBundle(), nullptr);
    StreamedBundleEntry* held = shared->GetStreamedBundle();
    ASSERT_NE(held, nullptr);
    held->AddRef();
    EXPECT_EQ(StreamedBundleRegistry::GetLinkedCount(), 2);

    StreamedBundleRegistry::Shutdown();
    EXPECT_EQ(StreamedBundleRegistry::GetLinkedCount(), 0);
    // The requests no longer reach their entries; they still answer.
    EXPECT_EQ(only->GetStreamedBundle(), nullptr);
    EXPECT_EQ(shared->GetStreamedBundle(), nullptr);
    EXPECT_TRUE(only->IsDone());
    EXPECT_EQ(only->GetError(), nullptr);
    only->Release();
    shared->Release();
    // The second holder's entry outlived the shutdown, unlinked.
    EXPECT_TRUE(held->IsAllReceived());
    held->Release();
    StreamedBundleRegistry::Initialize();
}

TEST(ArchiveSignatureTest, TheSignatureIsDecidedOnceThirteenBytesANulOrTheEndAreIn)
{
    struct Case
    {
        std::string bytes;
        bool final;
        bool decided;
        bool bundle;
    };
    const Case cases[] = {
        {"Tav", false, false, false},
        {"Tav", true, true, false},
        {"TavroFS", false, false, false},
        {"TavroFS", true, true, true},
        {std::string("TavroFS\0", 8), false, true, true},
        {std::string("TavroRaw\0xyz", 12), false, true, true},
        {std::string("TavroArchive\0", 13), false, true, true},
        {"TavroArchive!", false, true, false},
        {std::string("Tav\0", 4), false, true, false},
        {"", true, true, false},
        {"HTTP/1.1 200 OK", false, true, false},
    };
    for (const Case& c : cases)
    {
        bool decided = false;
        bool bundle = TestArchiveSignature(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(),
                                           c.final, decided);
        EXPECT_EQ(decided, c.decided) << c.bytes;
        EXPECT_EQ(bundle, c.bundle) << c.bytes;
    }
}
} // namespace
