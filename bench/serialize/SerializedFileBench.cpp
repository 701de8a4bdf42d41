// Reading a 50 MB serialized file of many small objects, in objects per second,
// against a plain memcpy of the same bytes (the limit).

#include "bench/support/BenchMain.h"

#include <cstring>
#include <vector>

#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/persistence/files/AsyncReadManager.h"
#include "runtime/persistence/files/FileUtilities.h"
#include "runtime/persistence/serializedfile/SerializedFile.h"
#include "runtime/persistence/serializedfile/SerializedObjectTarget.h"
#include "tools/serializedfile/SampleObjects.h"
#include "tools/serializedfile/SerializedFileWriter.h"

namespace
{
constexpr uint64_t kTargetFileSize = 50ull * 1024 * 1024;

struct BenchFile
{
    std::string path;
    uint64_t size = 0;
    int64_t objects = 0;
    EngineString folder;

    BenchFile()
    {
        folder = CreateUniqueTemporaryDirectory("/tmp/tavro-serialize-bench", 10);
        path = std::string(folder.c_str()) + "/level0";
        SerializedFileWriter writer{SerializedFileWriter::Settings()};
        uint64_t written = 0;
        while (written < kTargetFileSize)
        {
            SampleRecord record = MakeSampleRecord(objects);
            writer.AddValue(objects + 1, kSampleRecordClassID, "SampleRecord", record);
            written += 56 + record.m_Name.size() + record.m_Indices.size() * 2;
            ++objects;
        }
        writer.WriteToFile(path.c_str());
        size = GetFileLength(path.c_str());
    }
    ~BenchFile() { DeletePathRecursive(folder.c_str()); }
};

BenchFile& GetBenchFile()
{
    static BenchFile file;
    return file;
}

void BM_ReadSerializedFile(benchmark::State& state)
{
    BenchFile& bench = GetBenchFile();
    CreateAsyncReadManager();
    int64_t read = 0;
    for (auto _ : state)
    {
        SerializedFile* file = TavroNew<SerializedFile>(kMemSerialization);
        if (file->Open(bench.path.c_str(), nullptr, kSerializedFileCacheBlockSize, 0, 0) != 0)
        {
            state.SkipWithError("open failed");
            file->Release();
            break;
        }
        SampleRecord record;
        ValueReadTarget<SampleRecord> target(record, kSampleRecordClassID, "SampleRecord");
        for (const SerializedObjectInfo& info : file->GetObjects())
            file->ReadObject(info.localIdentifier, true, 1, nullptr, nullptr, target);
        benchmark::DoNotOptimize(record.m_Layer);
        read += int64_t(file->GetObjects().size());
        file->Release();
    }
    DestroyAsyncReadManager();
    state.counters["objects/s"] = benchmark::Counter(double(read), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bench.size));
}
BENCHMARK(BM_ReadSerializedFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MemcpySameBytes(benchmark::State& state)
{
    BenchFile& bench = GetBenchFile();
    std::vector<uint8_t> source(bench.size, 1);
    std::vector<uint8_t> destination(bench.size);
    for (auto _ : state)
    {
        std::memcpy(destination.data(), source.data(), source.size());
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.counters["objects/s"] =
        benchmark::Counter(double(bench.objects) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bench.size));
}
BENCHMARK(BM_MemcpySameBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

const BenchRatio kRatios[] = {
    {"serialized-file read vs memcpy of the same bytes", "BM_ReadSerializedFile/real_time",
     "BM_MemcpySameBytes/real_time", 10.0},
};
} // namespace

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, NoBenchmarkSetUp, NoBenchmarkSetUp, PersistenceStartUp())
