// Reading a 64 MB archive of LZ4 chunks through the archive reader, against
// the limit (LZ4_decompress_safe over the same blocks in a plain loop) and
// against the lz4 command-line tool decompressing a frame file of the same
// data. The read manager's thread runs, as in the player.
#include "bench/support/BenchMain.h"
#include <lz4.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/support/BenchRatio.h"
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
    std::vector<std::vector<uint8_t>> storedBlocks;
    std::vector<uint32_t> blockSizes;
    uint32_t crc = 0;

    Fixture()
    {
        char pattern[] = "/tmp/tavro-archive-bench-XXXXXX";
        folder = mkdtemp(pattern);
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

        // The same blocks as stored bytes, for the plain decode loop.
        for (uint64_t offset = 0; offset < data.size(); offset += kChunkSize)
        {
            int size = int(std::min<uint64_t>(kChunkSize, data.size() - offset));
            std::vector<uint8_t> block(LZ4_compressBound(size));
            int stored = LZ4_compress_default(reinterpret_cast<const char*>(data.data() + offset),
                                              reinterpret_cast<char*>(block.data()), size, int(block.size()));
            block.resize(size_t(stored));
            storedBlocks.push_back(std::move(block));
            blockSizes.push_back(uint32_t(size));
        }

        std::string raw = folder + "/bench.bin";
        FILE* file = std::fopen(raw.c_str(), "wb");
        std::fwrite(data.data(), 1, data.size(), file);
        std::fclose(file);
        std::string command = "lz4 -q -1 -f -B4 '" + raw + "' '" + framePath + "'";
        if (std::system(command.c_str()) != 0)
            std::fprintf(stderr, "lz4 could not make the frame file\n");
        std::remove(raw.c_str());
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

void ArchiveReaderReadsEveryNode(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    std::vector<uint8_t> buffer(kReadPiece);
    for (auto _ : state)
    {
        ArchiveStorageReader* reader = TavroNew<ArchiveStorageReader>(kMemFile);
        if (reader->OpenArchive(fixture.archivePath.c_str(), 0) != 0)
        {
            state.SkipWithError("archive did not open");
            ThreadSharedObject::Release(reader, kMemFile);
            break;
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
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kArchiveSize));
}

void Lz4DecompressSafeLoop(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    std::vector<uint8_t> output(kChunkSize);
    for (auto _ : state)
    {
        uint64_t total = 0;
        for (size_t i = 0; i < fixture.storedBlocks.size(); ++i)
        {
            const std::vector<uint8_t>& block = fixture.storedBlocks[i];
            int produced = LZ4_decompress_safe(reinterpret_cast<const char*>(block.data()),
                                               reinterpret_cast<char*>(output.data()), int(block.size()),
                                               int(fixture.blockSizes[i]));
            total += uint64_t(produced);
        }
        benchmark::DoNotOptimize(total);
        benchmark::ClobberMemory();
    }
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

BENCHMARK(ArchiveReaderReadsEveryNode)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Lz4DecompressSafeLoop)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Lz4CommandLineFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

namespace
{
const BenchRatio kRatios[] = {
    {"LZ4 archive read vs LZ4_decompress_safe loop", "ArchiveReaderReadsEveryNode/real_time",
     "Lz4DecompressSafeLoop/real_time", 1.1},
    {"LZ4 archive read vs the lz4 tool on a frame file", "ArchiveReaderReadsEveryNode/real_time",
     "Lz4CommandLineFrame/real_time", 0},
};
} // namespace

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, CreateAsyncReadManager, DestroyAsyncReadManager,
                                 PersistenceStartUp())
