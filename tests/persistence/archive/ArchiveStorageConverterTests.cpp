/*
 * Feeds intact, damaged and half-delivered archives to ArchiveStorageConverter and checks what it
 * writes. The listener begins the output from inside the header callback, so bytes pass from Feed
 * through the header step into either a plain copy or a re-encoding into chunks. Finish then tells
 * whether the conversion succeeded and gives a checksum: 0 for a copy, the CRC of the decoded
 * stream for a re-encoding. Good output is compared byte for byte or opened again through a reader
 * and compared node by node. With the worker thread on, Feed may return before an error is met, so
 * threaded runs are judged by Finish.
 */
#include "runtime/persistence/archive/ArchiveStorageConverter.h"

#include <atomic>

#include "runtime/foundation/threads/Semaphore.h"

#include "runtime/foundation/system/Checksums.h"
#include "tests/persistence/archive/ArchiveTestSupport.h"

namespace
{
// Chooses the output when the header is read, as the bundle stream loader does.
class RecordingListener : public IArchiveStorageConverterListener
{
public:
    RecordingListener(std::string path, uint32_t kind, uint32_t chunkSize, bool accept = true)
        : m_Path(std::move(path)), m_Kind(kind), m_ChunkSize(chunkSize), m_Accept(accept)
    {
    }
    bool OnHeaderRead(ArchiveStorageConverter& converter, ArchiveStorageReader&) override
    {
        // Counted before the refusal check, so a refused header still shows up as one call.
        ++headerCalls;
        if (!m_Accept)
            return false;
        // The result is handed on, so an output that cannot be begun has the same effect as a
        // refused header.
        return converter.BeginOutput(m_Path.c_str(), m_Kind, m_ChunkSize);
    }
    bool OnDirectoryRead(ArchiveStorageConverter& converter, ArchiveStorageReader&) override
    {
        ++directoryCalls;
        // Looks at the directory during the callback itself: a directory that only turned up later
        // would leave this false.
        directoryAtReport = converter.GetDirectory() != nullptr;
        return true;
    }
    // Atomic because a threaded converter can call the listener from its own thread while the test
    // thread reads the values.
    std::atomic<int> headerCalls{0};
    std::atomic<int> directoryCalls{0};
    std::atomic<bool> directoryAtReport{false};

private:
    std::string m_Path;
    uint32_t m_Kind;
    uint32_t m_ChunkSize;
    bool m_Accept;
};

// Gives the result of the last Feed, or the first negative one without feeding the rest. The last
// piece is clipped: 250000 bytes in pieces of 100000 go in as 100000, 100000 and 50000. Empty
// input feeds nothing and gives 1, the value that stands for "more bytes wanted".
int FeedInPieces(ArchiveStorageConverter& converter, const Bytes& bytes, size_t piece)
{
    int result = 1;
    for (size_t at = 0; at < bytes.size(); at += piece)
    {
        result = converter.Feed(bytes.data() + at, std::min(piece, bytes.size() - at));
        if (result < 0)
            return result;
    }
    return result;
}

// The checksum a re-encoding must report, computed over the decoded stream in one go. The
// converter has to arrive at the same value however its input was cut into pieces.
uint32_t Crc(const Bytes& bytes)
{
    return CRC32Finalize(CRC32Update(CRC32Init(), bytes.data(), bytes.size()));
}

// The output archive's nodes must hold the expected bytes.
void ExpectArchiveHolds(const std::string& path, const std::vector<TestNode>& nodes)
{
    // Comparing the node counts first catches extra nodes, which the loop over the expected ones
    // would miss. A failed ASSERT leaves only this helper; the calling test goes on.
    ReaderHandle reader;
    ASSERT_EQ(reader->OpenArchive(path.c_str(), 0), 0);
    ASSERT_EQ(reader->GetDirectory().size(), nodes.size());
    for (const TestNode& node : nodes)
    {
        const ArchiveNode* found = FindNode(*reader, node.path);
        ASSERT_NE(found, nullptr) << node.path;
        Bytes read;
        ASSERT_TRUE(ReadNode(*reader, *found, read)) << node.path;
        EXPECT_EQ(read, node.data) << node.path;
    }
}

// The 370000 bytes of node data fill five chunks of 65536 and part of a sixth, so nodes cross
// chunk borders. The node without data checks that a size of zero survives the conversion.
std::vector<TestNode> WebNodes()
{
    return {{"CAB-1", PatternBytes(300000, 1), 0},
            {"CAB-1.resS", PatternBytes(70000, 2), 0},
            {"empty.resource", {}, 0}};
}

TEST(ArchiveStorageConverterTest, CurrentFormFedByteByByteIsCopiedUnchanged)
{
    TemporaryFolder folder;
    std::vector<TestNode> nodes = {{"CAB-9", PatternBytes(20000, 7), 4},
                                   {"CAB-9.resS", NoiseBytes(3000, 8), 0}};
    WriterLayout layout;
    // With the blocks info ahead of the data, the header step can finish long before the last
    // byte; the checks in the loop depend on that.
    layout.blocksInfoAtStart = true;
    layout.chunkSize = 8192;
    ASSERT_TRUE(WriteTestArchive(folder / "source", nodes, layout));
    Bytes source = ReadWholeFile(folder / "source");

    RecordingListener listener(folder / "__data", 2, 131072);
    ArchiveStorageConverter converter(&listener, false);
    // A separate reader tells where the blocks info ends, the exact byte at which the callbacks
    // are due.
    ReaderHandle probe;
    ASSERT_EQ(probe->OpenArchive((folder / "source").c_str(), 0), 0);
    uint64_t blocksInfoEnd = probe->GetHeader().BlocksInfoEnd();
    for (size_t i = 0; i < source.size(); ++i)
    {
        // After this call i + 1 bytes have been fed, which is why the conditions below compare i +
        // 1 and not i.
        int result = converter.Feed(&source[i], 1);
        ASSERT_GE(result, 0) << i;
        if (i + 1 < blocksInfoEnd)
        {
            ASSERT_EQ(listener.headerCalls.load(), 0) << i;
            EXPECT_EQ(converter.GetSourceSize(), 0u);
            EXPECT_EQ(converter.GetProgress(), 0.0f);
        }
        else if (i + 1 == blocksInfoEnd)
        {
            EXPECT_EQ(listener.headerCalls.load(), 1);
            EXPECT_EQ(listener.directoryCalls.load(), 1);
            EXPECT_EQ(converter.GetSourceSize(), source.size());
        }
        // Inline, Feed gives 1 while bytes are still missing and 0 at the very byte that completes
        // the archive.
        EXPECT_EQ(result, i + 1 == source.size() ? 0 : 1) << i;
    }
    EXPECT_EQ(converter.GetProgress(), 1.0f);
    // Starts at 1 so that the expected 0 can only come from Finish.
    uint32_t crc = 1;
    ASSERT_TRUE(converter.Finish(crc));
    EXPECT_EQ(crc, 0u);
    EXPECT_EQ(listener.headerCalls.load(), 1);
    EXPECT_EQ(listener.directoryCalls.load(), 1);
    // The copy keeps the source's 8192-byte chunks; the 131072 given to the listener has no effect
    // when nothing is re-encoded.
    EXPECT_EQ(ReadWholeFile(folder / "__data"), source);
}

TEST(ArchiveStorageConverterTest, WebStreamBecomesLz4ChunksWithTheSameNodes)
{
    TemporaryFolder folder;
    std::vector<TestNode> nodes = WebNodes();
    Bytes source = LegacyStreamedArchive("TavroWeb", 3, nodes);
    Bytes stream = LegacyStream(nodes);
    struct FeedCase
    {
        bool threaded;
        size_t piece;
    };
    const FeedCase cases[] = {{false, 1}, {false, 100000}, {true, 1000}, {true, 1 << 20}};
    for (const FeedCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.threaded ? "threaded " : "") + std::to_string(c.piece));
        std::string output = folder / "__data";
        RecordingListener listener(output, 2, 65536);
        uint32_t crc = 0;
        {
            // Lives in an inner block, so the converter is gone before the output is opened for
            // reading.
            ArchiveStorageConverter converter(&listener, c.threaded);
            int result = FeedInPieces(converter, source, c.piece);
            ASSERT_GE(result, 0);
            // Only an inline Feed has done its work by the time it returns. In a threaded run
            // these values would depend on how far the worker had got.
            if (!c.threaded)
            {
                EXPECT_EQ(result, 0);
                EXPECT_GT(converter.GetRequiredSpace(), stream.size());
            }
            ASSERT_TRUE(converter.Finish(crc));
        }
        // Covers the decoded stream, neither the LZMA bytes fed in nor the LZ4 bytes written out.
        EXPECT_EQ(crc, Crc(stream));
        EXPECT_EQ(listener.headerCalls.load(), 1);
        EXPECT_EQ(listener.directoryCalls.load(), 1);
        EXPECT_TRUE(listener.directoryAtReport.load());

        ReaderHandle reader;
        ASSERT_EQ(reader->OpenArchive(output.c_str(), 0), 0);
        EXPECT_EQ(std::string(reader->GetHeader().m_Signature.c_str()), "TavroFS");
        EXPECT_NE(reader->GetHeader().m_Flags & 0x80, 0u) << "blocks info at the end";
        const dynamic_array<ArchiveBlockInfo>& blocks = reader->GetBlocksInfo().m_Blocks;
        // The division rounds up: 65536 bytes make one block, 65537 make two.
        ASSERT_EQ(blocks.size(), (stream.size() + 65535) / 65536);
        // Leaves out the last block, which may be shorter. Writing i + 1 < size instead of i <
        // size - 1 also keeps an empty unsigned size from wrapping around.
        for (uint64_t i = 0; i + 1 < blocks.size(); ++i)
        {
            EXPECT_EQ(blocks[i].m_UncompressedSize, 65536u);
            EXPECT_EQ(blocks[i].Kind(), 2u);
        }
        reader->Close();
        ExpectArchiveHolds(output, nodes);
    }
}

TEST(ArchiveStorageConverterTest, BlockLargerThanTheThrottleDoesNotStallTheThreads)
{
    // One whole LZMA block far larger than the bytes the ring buffer lets a
    // feeder get ahead: the worker needs all of it before it can decode.
    TemporaryFolder folder;
    Bytes data = NoiseBytes(1500000, 5);
    Bytes block = LzmaBlock(data);
    // Kind 0x01 lacks the 0x40 that marks a streamed block, so the block can only be decoded as a
    // whole.
    Bytes source = CurrentFormArchive({{0x01, block, uint32_t(data.size())}}, {{"big", 0, data.size(), 0}});
    for (bool threaded : {true, false})
    {
        SCOPED_TRACE(threaded);
        std::string output = folder / (threaded ? "threaded" : "inline");
        RecordingListener listener(output, 2, 131072);
        ArchiveStorageConverter converter(&listener, threaded);
        // Unthreaded, one feed of everything: the feeder does the work and
        // must never be made to wait.
        ASSERT_GE(FeedInPieces(converter, source, threaded ? 65536 : source.size()), 0);
        uint32_t crc = 0;
        ASSERT_TRUE(converter.Finish(crc));
        EXPECT_EQ(crc, Crc(data));
        ExpectArchiveHolds(output, {{"big", data, 0}});
    }
}

TEST(ArchiveStorageConverterTest, RawStreamsAreCopiedOnlyWhenTheirSizeIsKnown)
{
    TemporaryFolder folder;
    std::vector<TestNode> nodes = {{"level1", PatternBytes(5000, 1), 0},
                                   {"a.resource", PatternBytes(200, 2), 0}};
    // Version 1 has no total size in its header and version 3 has one, which decides between
    // re-encoding and copying.
    for (uint32_t version : {1u, 3u})
    {
        SCOPED_TRACE(version);
        Bytes source = LegacyStreamedArchive("TavroRaw", version, nodes);
        std::string output = folder / ("raw" + std::to_string(version));
        RecordingListener listener(output, 2, 4096);
        ArchiveStorageConverter converter(&listener, false);
        ASSERT_GE(converter.Feed(source.data(), source.size()), 0);
        uint32_t crc = 0;
        ASSERT_TRUE(converter.Finish(crc));
        // The signature is followed by a zero byte in the file, so the string built from the raw
        // pointer below ends right after it.
        Bytes written = ReadWholeFile(output);
        if (version == 1)
        {
            // No total size: re-encoded, never copied as an empty file.
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(written.data())), "TavroFS");
            EXPECT_EQ(crc, Crc(LegacyStream(nodes)));
        }
        else
        {
            EXPECT_EQ(written, source);
            EXPECT_EQ(crc, 0u);
        }
        // ExpectArchiveHolds compares paths and bytes only; the 4 given for level1 is not checked
        // here.
        ExpectArchiveHolds(output, {{"level1", nodes[0].data, 4}, {"a.resource", nodes[1].data, 0}});
    }
}

TEST(ArchiveStorageConverterTest, RefusedHeaderAndEarlyFinishFail)
{
    TemporaryFolder folder;
    std::vector<TestNode> nodes = WebNodes();
    Bytes source = LegacyStreamedArchive("TavroWeb", 3, nodes);

    // With accept set to false the listener returns before BeginOutput, so no output is ever begun
    // at this path.
    RecordingListener refusing(folder / "refused", 2, 65536, false);
    ArchiveStorageConverter refused(&refusing, false);
    EXPECT_EQ(refused.Feed(source.data(), source.size()), -1);
    // The failure sticks: a further byte after the refusal gets -1 as well, without a second
    // chance for the header.
    EXPECT_EQ(refused.Feed(source.data(), 1), -1);
    EXPECT_TRUE(ReadWholeFile(folder / "refused").empty());

    RecordingListener listener(folder / "early", 2, 65536);
    ArchiveStorageConverter early(&listener, true);
    // A threaded Feed gives 0 for half an archive too, so here 0 means the bytes were taken, not
    // that the archive is complete. Finish has to notice the missing half.
    ASSERT_EQ(early.Feed(source.data(), source.size() / 2), 0);
    uint32_t crc = 0;
    EXPECT_FALSE(early.Finish(crc));
}

TEST(ArchiveStorageConverterTest, CorruptDownloadFailsOnceItsBytesArePresent)
{
    TemporaryFolder folder;
    ReportCapture log;
    std::vector<TestNode> nodes = WebNodes();
    Bytes web = LegacyStreamedArchive("TavroWeb", 3, nodes);
    Bytes damagedStream = web;
    // XOR with a nonzero value changes each of the 64 bytes for certain; writing a constant could
    // leave some of them as they were.
    for (size_t i = web.size() / 2; i < web.size() / 2 + 64; ++i)
        damagedStream[i] ^= 0x5A;
    WriterLayout atStart;
    atStart.blocksInfoAtStart = true;
    ASSERT_TRUE(WriteTestArchive(folder / "fs", nodes, atStart));
    Bytes fs = ReadWholeFile(folder / "fs");
    Bytes damagedRecord = fs;
    ReaderHandle probe;
    ASSERT_EQ(probe->OpenArchive((folder / "fs").c_str(), 0), 0);
    uint64_t recordAt = probe->GetHeader().BlocksInfoPosition();
    damagedRecord[recordAt + 17] ^= 0x80; // the block count
    // The header claims 2 leading levels but only 1 level. The 100 zero bytes behind it make sure
    // the failure is not just a wait for more input.
    Bytes leading = ByteBuilder()
                        .Str("TavroWeb")
                        .U32(3)
                        .Str("5.x.x")
                        .Str("t")
                        .U32(0)
                        .U32(60)
                        .U32(2)
                        .U32(1)
                        .U32(0)
                        .U32(0)
                        .U32(0)
                        .U32(0)
                        .Zeros(100)
                        .Get();
    // The total size is 0, meaning unknown, while 0xC0 includes the 0x80 that puts the blocks info
    // at the end. Without a total there is no way to find that end.
    Bytes infoAtEndUnknownSize = ByteBuilder()
                                     .Str("TavroFS")
                                     .U32(6)
                                     .Str("5.x.x")
                                     .Str("t")
                                     .U64(0)
                                     .U32(20)
                                     .U32(20)
                                     .U32(0xC0)
                                     .Zeros(100)
                                     .Get();
    struct CorruptCase
    {
        const char* name;
        Bytes bytes;
    };
    const CorruptCase cases[] = {
        {"damaged lzma stream", damagedStream},
        {"blocks info that cannot be parsed", damagedRecord},
        {"more leading levels than levels", leading},
        {"blocks info at the end of an archive of unknown size", infoAtEndUnknownSize},
        {"not an archive", NoiseBytes(5000, 3)},
    };
    for (const CorruptCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        RecordingListener inlineListener(folder / "inline", 2, 65536);
        ArchiveStorageConverter inlineConverter(&inlineListener, false);
        // FeedInPieces stops at the first negative result, so the damage is reported by Feed
        // itself, and Finish must then fail as well.
        EXPECT_EQ(FeedInPieces(inlineConverter, c.bytes, 777), -1);
        uint32_t crc = 0;
        EXPECT_FALSE(inlineConverter.Finish(crc));

        RecordingListener threadedListener(folder / "threaded", 2, 65536);
        ArchiveStorageConverter threadedConverter(&threadedListener, true);
        // The result is dropped on purpose: the worker may not have reached the damage when a Feed
        // returns. Finish is the call that has to report it.
        FeedInPieces(threadedConverter, c.bytes, 4096);
        EXPECT_FALSE(threadedConverter.Finish(crc));
    }
}
} // namespace

namespace
{
// Holds the worker between a read that came up short and its look at how much
// has arrived until the feeder has delivered the last bytes: the window in
// which a count taken after the read would take the short read for damage.
// Holds the converting thread in the window after the first short read of
// the phase asked for, until the test has fed the last bytes.
class ShortReadWindow final : public RecordingListener
{
public:
    using RecordingListener::RecordingListener;
    // Runs on the converting thread. The phase is tested first, so a short read in the other phase
    // returns without using up the trigger: with inDataPhase set and no header call yet, armed
    // stays true. The exchange then lets exactly one short read through, and later ones pass
    // without waiting.
    void OnShortRead() override
    {
        if ((headerCalls.load() != 0) != inDataPhase || !armed.exchange(false))
            return;
        // Signals before it waits; the other way round, this thread and the test would wait for
        // each other forever.
        inWindow.Signal();
        lastFed.WaitForSignal();
    }

    // A plain bool is enough because the test sets it before it constructs the converter, and so
    // before the worker can read it.
    bool inDataPhase = false; // the header read already; else still reading it
    std::atomic<bool> armed{true};
    Semaphore inWindow;
    Semaphore lastFed;
};
} // namespace

TEST(ArchiveStorageConverterTest, BytesArrivingAfterAShortReadAreNotTakenForDamage)
{
    TemporaryFolder folder;
    std::vector<TestNode> nodes = {{"CAB-3", PatternBytes(20000, 3), 4},
                                   {"CAB-3.resS", NoiseBytes(3000, 4), 0}};
    std::vector<TestNode> webNodes = {{"CAB-4", PatternBytes(30000, 5), 0}};
    struct Case
    {
        const char* name;
        bool blocksInfoAtStart; // else the header step waits for the whole file
        bool inDataPhase;
        bool web; // a stream that is re-encoded rather than copied
    } cases[] = {
        {"header step", false, false, false},
        {"raw copy", true, true, false},
        {"re-encoding", false, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Bytes source;
        std::vector<TestNode> expected = c.web ? webNodes : nodes;
        if (c.web)
        {
            source = LegacyStreamedArchive("TavroWeb", 3, webNodes);
        }
        else
        {
            WriterLayout layout;
            layout.blocksInfoAtStart = c.blocksInfoAtStart;
            layout.chunkSize = 8192;
            ASSERT_TRUE(WriteTestArchive(folder / "source", nodes, layout));
            source = ReadWholeFile(folder / "source");
        }
        std::string output = folder / "__data";
        ShortReadWindow window(output, 2, 65536);
        window.inDataPhase = c.inDataPhase;
        // Declared after the window, so it is destroyed first and cannot call a listener that is
        // already gone.
        ArchiveStorageConverter converter(&window, true);

        const size_t last = 16;
        // Holding back 16 bytes makes sure that the converting thread runs short in the phase
        // under test.
        ASSERT_EQ(converter.Feed(source.data(), source.size() - last), 0);
        window.inWindow.WaitForSignal();
        ASSERT_EQ(converter.Feed(source.data() + source.size() - last, last), 0);
        // Given only after the last bytes are in. The worker now finds them present although its
        // read came up short, and must read again instead of reporting damage.
        window.lastFed.Signal();
        uint32_t crc = 0;
        ASSERT_TRUE(converter.Finish(crc));
        ExpectArchiveHolds(output, expected);
    }
}
