// The CRC check of a 64 MB bundle (read back through the archive reader in
// the check's 32 KiB pieces) against zlib's crc32 over the same bytes in
// memory, for a bundle as the cache stores it (LZ4 blocks of 128 KiB) and for
// one stored uncompressed. The counter x_peer is the check's time over crc32's.
#include "bench/support/BenchMain.h"
#include "bench/support/BenchTemporaryPath.h"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/graphics/PeerRatio.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/persistence/archive/ArchiveStorageReader.h"
#include "runtime/persistence/archive/ArchiveStorageWriter.h"
#include "runtime/persistence/assetbundle/AssetBundleCRC.h"

namespace
{
// Lays the same generated bytes down as two archives, differing only in the block kind given to
// the writer, and sums each through an open ArchiveStorageReader beside crc32 over the vector
// still in memory. Both benchmarks share one fixture, built by the first GetFixture call before
// any timing starts. The expected sum is computed before the timed runs, and both sides are held
// against it afterwards. The reader is opened before the runs and closed after them, so the times
// cover the summing alone.
constexpr uint64_t kBundleSize = 64ull << 20;
constexpr uint32_t kChunkSize = 131072;

// Serialized-file-like bytes: runs of small numbers and names.
std::vector<uint8_t> MakeData()
{
    static const char* const words[] = {"m_Name", "m_PreloadTable", "AssetInfo", "PPtr", "Texture2D", "Mesh"};
    std::vector<uint8_t> data;
    data.reserve(kBundleSize);
    // The seed must not be zero: the shifts and xors below turn zero into zero for ever. Being
    // fixed, it also gives the same bytes in every run.
    uint32_t state = 2463534242u;
    while (data.size() < kBundleSize)
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Both inner loops test the size, so the data ends at exactly kBundleSize, cutting a
        // number or name short if need be, and never outgrows the reserve.
        for (int i = 0; i < 4 && data.size() < kBundleSize; ++i)
            data.push_back(uint8_t(state >> (8 * i)));
        for (const char* c = words[state % 6]; *c != 0 && data.size() < kBundleSize; ++c)
            data.push_back(uint8_t(*c));
    }
    return data;
}

struct Fixture
{
    std::string folder;
    std::string compressedPath;
    std::string storedPath;
    std::vector<uint8_t> data;

    Fixture()
    {
        // mkdtemp writes the chosen name over the trailing X's, so it needs a writable string of
        // our own.
        std::string pattern = BenchTemporaryPath("tavro-bundle-crc-bench-XXXXXX");
        folder = mkdtemp(pattern.data());
        compressedPath = folder + "/lz4.bundle";
        storedPath = folder + "/stored.bundle";
        data = MakeData();
        // Write reads the data member, so the data has to be made first.
        Write(compressedPath, 2);
        Write(storedPath, 0);
    }
    ~Fixture()
    {
        std::remove(compressedPath.c_str());
        std::remove(storedPath.c_str());
        // The folder can only be removed once it is empty, hence after both files.
        std::remove(folder.c_str());
    }
    void Write(const std::string& path, uint32_t kind) const
    {
        ArchiveStorageWriter writer;
        // The chain stops at the first step that fails, and Finish is then not called. The single
        // node spans the whole data from offset 0.
        bool ok = writer.Initialize(path.c_str(), false, false) && writer.BeginBlock(kind, 1, kChunkSize) &&
                  writer.Write(data.data(), data.size()) && writer.AddNode("CAB-bench", 4, 0, data.size());
        uint32_t crc = 0;
        if (!ok || !writer.Finish(crc))
            std::fprintf(stderr, "could not write %s\n", path.c_str());
    }
};

Fixture& GetFixture()
{
    static Fixture fixture;
    return fixture;
}

void CheckAgainstCrc32(benchmark::State& state, const std::string& path)
{
    Fixture& fixture = GetFixture();
    // The inner call with Z_NULL yields crc32's starting value. The size, 67,108,864, fits uInt's
    // 32 bits.
    uLong expected = crc32(crc32(0L, Z_NULL, 0), fixture.data.data(), uInt(fixture.data.size()));
    ArchiveStorageReader* reader = TavroNew<ArchiveStorageReader>(kMemFile);
    if (reader->OpenArchive(path.c_str(), 0) != 0)
    {
        state.SkipWithError("the bundle did not open");
        ThreadSharedObject::Release(reader, kMemFile);
        return;
    }
    // Declared outside the lambdas so that the sums of the last pass are still there to compare.
    uint32_t checked = 0;
    uLong inMemory = 0;
    RunAgainstPeer(
        state, [&] { checked = ComputeArchiveDataCRC(*reader); },
        [&] { inMemory = crc32(crc32(0L, Z_NULL, 0), fixture.data.data(), uInt(fixture.data.size())); });
    if (checked != uint32_t(expected) || inMemory != expected)
        state.SkipWithError("the sums differ");
    reader->Close();
    ThreadSharedObject::Release(reader, kMemFile);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBundleSize));
}

void CRCCheckOfAnLz4Bundle(benchmark::State& state)
{
    CheckAgainstCrc32(state, GetFixture().compressedPath);
}

void CRCCheckOfAStoredBundle(benchmark::State& state)
{
    CheckAgainstCrc32(state, GetFixture().storedPath);
}
} // namespace

// Manual time puts "/manual_time" into the reported name, and the entries in kRatios must spell it
// the same way.
BENCHMARK(CRCCheckOfAnLz4Bundle)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(CRCCheckOfAStoredBundle)->Unit(benchmark::kMillisecond)->UseManualTime();

namespace
{
const BenchRatio kRatios[] = {
    PeerRatio("CRC check of a 64 MB LZ4 bundle vs crc32 in memory", "CRCCheckOfAnLz4Bundle/manual_time", 0),
    PeerRatio("CRC check of a 64 MB stored bundle vs crc32 in memory", "CRCCheckOfAStoredBundle/manual_time",
              0),
};
} // namespace

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, NoBenchmarkSetUp, NoBenchmarkSetUp, PersistenceStartUp())
