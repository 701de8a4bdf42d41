// Reading a 64 MB archive of LZ4 chunks through the archive reader, against
// the limit (LZ4_decompress_safe over the same blocks in a plain loop) and
// against the lz4 command-line tool decompressing a frame file of the same
// data. The read manager's thread runs, as in the player.
//
// The plain loop is the floor the reader is held to, so it gets exactly the
// reader's work minus the reader: it decodes the very stored blocks of the
// archive file (taken out of it byte for byte, one contiguous piece as the
// file lays them out), block after block in data order, into one caller
// buffer of the reader's read size at the offsets the reader's reads put
// them. Both sides thus touch the same output lines and the same amount of
// stored bytes per iteration, and neither input is hotter than the other:
// 20-odd MB of stored bytes, well past the core's caches, live in the loop's
// memory and in the page cache respectively. What the loop does not do is
// what an archive read costs on top: open and close the archive, find each
// block, and get its stored bytes out of the file.
#include "bench/support/BenchMain.h"
#include "bench/support/BenchTemporaryPath.h"
#include <lz4.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/support/BenchRatio.h"
#include "bench/support/TimedBeside.h"
#include "runtime/foundation/system/Checksums.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/persistence/archive/ArchiveStorageReader.h"
#include "runtime/persistence/archive/ArchiveStorageWriter.h"
#include "runtime/persistence/files/AsyncReadManager.h"
#include "runtime/persistence/files/FileAccessor.h"

namespace
{
constexpr uint64_t kArchiveSize = 64ull << 20;
constexpr uint64_t kNodeSize = 1ull << 20;
constexpr uint32_t kChunkSize = 131072;
constexpr uint64_t kReadPiece = 256 * 1024;

// Text-like bytes that LZ4 shrinks to roughly a third.
std::vector<uint8_t> MakeData()
{
    static const char* const words[] = {"tavro ", "archive ", "block ", "level0 ", "shared ", "asset ",
                                        "mesh ",  "texture ", "node ",  "stream ", "cache ",  "reader "};
    std::vector<uint8_t> data;
    data.reserve(kArchiveSize);
    uint32_t state = 12345;
    while (data.size() < kArchiveSize)
    {
        state = state * 1103515245u + 12345u;
        const char* word = words[(state >> 16) % 12];
        if ((state >> 8) % 7 == 0)
            data.push_back(uint8_t('0' + (state >> 24) % 10));
        for (const char* c = word; *c != 0 && data.size() < kArchiveSize; ++c)
            data.push_back(uint8_t(*c));
    }
    return data;
}

struct Fixture
{
    std::string folder;
    std::string archivePath;
    std::string framePath;
    // The archive's blocks as the file stores them, back to back.
    std::vector<uint8_t> storedBytes;
    std::vector<uint64_t> storedStarts; // block count + 1
    std::vector<uint32_t> blockSizes;
    uint32_t crc = 0;

    Fixture()
    {
        std::string pattern = BenchTemporaryPath("tavro-archive-bench-XXXXXX");
        folder = mkdtemp(pattern.data());
        archivePath = folder + "/bench.tavro";
        framePath = folder + "/bench.lz4";
        std::vector<uint8_t> data = MakeData();
        crc = CRC32Finalize(CRC32Update(CRC32Init(), data.data(), data.size()));

        ArchiveStorageWriter writer;
        writer.Initialize(archivePath.c_str(), false, false);
        writer.BeginBlock(2, 1, kChunkSize);
        writer.Write(data.data(), data.size());
        for (uint64_t offset = 0, i = 0; offset < data.size(); offset += kNodeSize, ++i)
            writer.AddNode(("node" + std::to_string(i)).c_str(), 4, offset, kNodeSize);
        uint32_t written = 0;
        writer.Finish(written);

        TakeStoredBlocks();

        std::string raw = folder + "/bench.bin";
        FILE* file = std::fopen(raw.c_str(), "wb");
        std::fwrite(data.data(), 1, data.size(), file);
        std::fclose(file);
        std::string command = "lz4 -q -1 -f -B4 '" + raw + "' '" + framePath + "'";
        if (std::system(command.c_str()) != 0)
            std::fprintf(stderr, "lz4 could not make the frame file\n");
        std::remove(raw.c_str());
    }
    void TakeStoredBlocks()
    {
        ArchiveStorageReader* reader = TavroNew<ArchiveStorageReader>(kMemFile);
        if (reader->OpenArchive(archivePath.c_str(), 0) == 0)
        {
            storedStarts.push_back(0);
            for (const ArchiveBlockInfo& block : reader->GetBlocksInfo().m_Blocks)
            {
                storedStarts.push_back(storedStarts.back() + block.m_CompressedSize);
                blockSizes.push_back(block.m_UncompressedSize);
            }
            storedBytes.resize(storedStarts.back());
            FILE* file = std::fopen(archivePath.c_str(), "rb");
            bool read = file != nullptr &&
                        fseeko(file, off_t(reader->GetHeader().DataPosition()), SEEK_SET) == 0 &&
                        std::fread(storedBytes.data(), 1, storedBytes.size(), file) == storedBytes.size();
            if (file != nullptr)
                std::fclose(file);
            if (!read)
                std::fprintf(stderr, "could not take the stored blocks out of %s\n", archivePath.c_str());
            reader->Close();
        }
        ThreadSharedObject::Release(reader, kMemFile);
    }
    ~Fixture()
    {
        std::string command = "rm -rf '" + folder + "'";
        if (std::system(command.c_str()) != 0)
            std::fprintf(stderr, "could not remove %s\n", folder.c_str());
    }
};

Fixture& GetFixture()
{
    static Fixture fixture;
    return fixture;
}

// Opens the archive, reads every node of it in read-sized pieces and closes
// it; false when it does not open or read whole.
bool ReadEveryNode(const Fixture& fixture, std::vector<uint8_t>& buffer)
{
    ArchiveStorageReader* reader = TavroNew<ArchiveStorageReader>(kMemFile);
    if (reader->OpenArchive(fixture.archivePath.c_str(), 0) != 0)
    {
        ThreadSharedObject::Release(reader, kMemFile);
        return false;
    }
    uint64_t total = 0;
    for (const ArchiveNode& node : reader->GetDirectory())
        for (uint64_t done = 0; done < node.m_Size;)
        {
            uint64_t count = 0;
            reader->Read(node.m_Offset + done, std::min<uint64_t>(kReadPiece, node.m_Size - done),
                         buffer.data(), count);
            if (count == 0)
                break;
            done += count;
            total += count;
        }
    benchmark::DoNotOptimize(total);
    reader->Close();
    ThreadSharedObject::Release(reader, kMemFile);
    return total == kArchiveSize;
}

// Decodes the stored blocks in data order into the buffer; false when one
// does not decode.
bool DecodeEveryBlock(const Fixture& fixture, std::vector<uint8_t>& buffer)
{
    uint64_t total = 0;
    for (size_t i = 0; i < fixture.blockSizes.size(); ++i)
    {
        uint64_t start = fixture.storedStarts[i];
        int produced =
            LZ4_decompress_safe(reinterpret_cast<const char*>(fixture.storedBytes.data() + start),
                                reinterpret_cast<char*>(buffer.data() + total % kReadPiece),
                                int(fixture.storedStarts[i + 1] - start), int(fixture.blockSizes[i]));
        if (produced != int(fixture.blockSizes[i]))
            return false;
        total += uint64_t(produced);
    }
    benchmark::DoNotOptimize(total);
    benchmark::ClobberMemory();
    return true;
}

// The read and the plain loop timed in turn in one thread, the side that goes
// first alternating: this machine's processors change speed within a minute,
// so two sides timed one after the other in separate runs can land on
// different speeds, and their ratio then says more of the machine than of
// the reader.
void ArchiveReadBesideDecodeLoop(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    // One buffer for both, as both write the same output lines.
    std::vector<uint8_t> buffer(kReadPiece);
    if (fixture.blockSizes.empty())
    {
        state.SkipWithError("no stored blocks");
        return;
    }
    bool readWhole = true;
    bool decoded = true;
    RunBeside(
        state, 1, 1, "loop_ns", [&] { readWhole = ReadEveryNode(fixture, buffer) && readWhole; },
        [&] { decoded = DecodeEveryBlock(fixture, buffer) && decoded; });
    if (!readWhole)
        state.SkipWithError("the archive did not open or read whole");
    else if (!decoded)
        state.SkipWithError("a block did not decode");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kArchiveSize));
}

void Lz4CommandLineFrame(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    std::string command = "lz4 -q -d -c '" + fixture.framePath + "' > /dev/null";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0)
        {
            state.SkipWithError("lz4 failed");
            break;
        }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kArchiveSize));
}
} // namespace

BENCHMARK(ArchiveReadBesideDecodeLoop)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(Lz4CommandLineFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

namespace
{
const BenchRatio kRatios[] = {
    {"LZ4 archive read vs LZ4_decompress_safe loop", "ArchiveReadBesideDecodeLoop/manual_time", "loop_ns",
     1.1, BenchGoal::kAtMost, BenchTime::kReal, true},
    {"LZ4 archive read vs the lz4 tool on a frame file", "ArchiveReadBesideDecodeLoop/manual_time",
     "Lz4CommandLineFrame/real_time", 0},
};
} // namespace

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, CreateAsyncReadManager, DestroyAsyncReadManager,
                                 PersistenceStartUp())
