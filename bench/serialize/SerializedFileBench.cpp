// Reading a 50 MB serialized file of about 620,000 small objects as the loading
// thread reads one: each object produced through the class registry under its
// persistent instance ID (left to integration to register) and read through its
// transfer, with the memory manager up; against a plain memcpy of the file's
// own bytes (the limit), timed beside the read in the same thread.

#include "bench/support/BenchMain.h"
#include "bench/support/BenchTemporaryPath.h"
#include "bench/support/TimedBeside.h"

#include <cstring>
#include <string>
#include <vector>

#include "runtime/foundation/containers/inline_dynamic_array.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/NamedObject.h"
#include "runtime/foundation/object/PPtr.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/persistence/files/AsyncReadManager.h"
#include "runtime/persistence/files/FileAccessor.h"
#include "runtime/persistence/files/FileUtilities.h"
#include "runtime/persistence/serialize/BinaryReadTransfer.h"
#include "runtime/persistence/serialize/BinaryWriteTransfer.h"
#include "runtime/persistence/serialize/ObjectSerialization.h"
#include "runtime/persistence/serialize/ReferenceRemapTransfer.h"
#include "runtime/persistence/serialize/SerializeTraits.h"
#include "runtime/persistence/serialize/SwappedReadTransfer.h"
#include "runtime/persistence/serialize/TolerantReadTransfer.h"
#include "runtime/persistence/serialize/TypeTreeBuildTransfer.h"
#include "runtime/persistence/serializedfile/SerializedFile.h"
#include "tools/serializedfile/SampleObjects.h"
#include "tools/serializedfile/SerializedFileWriter.h"

// An engine object of the sample record's shape (a name, scalars that need
// alignment, an array and a reference), standing in for the text-asset row.
// Like engine classes with short lists, it keeps a few indices inside itself.
class SampleRecordObject : public NamedObject
{
    DECLARE_OBJECT_CLASS(SampleRecordObject, NamedObject, 49)
public:
    SampleRecordObject(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode), m_Indices(label)
    {
    }
    DECLARE_OBJECT_SERIALIZE()
public:
    bool m_Enabled = true;
    int32_t m_Layer = 0;
    float m_Position[3] = {0, 0, 0};
    inline_dynamic_array<uint16_t, 8> m_Indices;
    PPtr<Object> m_Target;
};

template <class TransferFunction> void SampleRecordObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    TRANSFER(m_Enabled);
    transfer.Align();
    TRANSFER(m_Layer);
    transfer.Transfer(m_Position[0], "x");
    transfer.Transfer(m_Position[1], "y");
    transfer.Transfer(m_Position[2], "z");
    TRANSFER(m_Indices);
    transfer.Align();
    TRANSFER(m_Target);
}

IMPLEMENT_STAND_IN_CLASS(SampleRecordObject, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(SampleRecordObject)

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
        folder = CreateUniqueTemporaryDirectory(BenchTemporaryPath("tavro-serialize-bench").c_str(), 10);
        path = std::string(folder.c_str()) + "/level0";
        SerializedFileWriter writer{SerializedFileWriter::Settings()};
        TypeTree tree;
        uint64_t written = 0;
        while (written < kTargetFileSize)
        {
            SampleRecord record = MakeSampleRecord(objects);
            auto* object = static_cast<SampleRecordObject*>(
                CreateObjectOfClass(SampleRecordObject::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
            object->SetName(record.m_Name.c_str());
            object->m_Enabled = record.m_Enabled;
            object->m_Layer = record.m_Layer;
            std::memcpy(object->m_Position, record.m_Position, sizeof(record.m_Position));
            object->m_Indices = record.m_Indices;
            if (objects == 0)
                GenerateTypeTree(*object, tree, 0);
            dynamic_array<uint8_t> bytes(kMemSerialization);
            MemoryCacheWriter cache(bytes);
            BinaryWriteTransfer transfer(kReadWriteFromSerializedFile);
            transfer.SetupWrite(cache);
            object->VirtualRedirectTransfer(transfer);
            transfer.EndWriting();
            writer.AddObject(objects + 1, SampleRecordObject::kClassID, tree, bytes);
            written += bytes.size() + 24;
            DeleteObjectLocked(object);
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

// One read of the whole file: every object made through its class record and
// read through its transfer. The objects are kept in produced.
bool ReadWholeFile(const BenchFile& bench, std::vector<Object*>& produced, bool& tolerant, std::string& error)
{
    SerializedFile* file = TavroNew<SerializedFile>(kMemSerialization);
    if (file->Open(bench.path.c_str(), nullptr, kSerializedFileCacheBlockSize, 0, 0) != 0)
    {
        error = "open failed";
        file->Release();
        return false;
    }
    // The class record is looked up once per run of objects of one class.
    const RTTI* record = nullptr;
    for (const SerializedObjectInfo& info : file->GetObjects())
    {
        if (record == nullptr || record->classID != info.classID)
            record = GetObjectRegistry().FindClassRecord(info.classID);
        Object* object = record != nullptr
                             ? CreateObjectOfClassRecord(*record, int32_t(info.localIdentifier * 2),
                                                         kMemBaseObject, kCreateObjectFromNonMainThread)
                             : nullptr;
        if (object == nullptr)
        {
            error = "a stored class is not registered";
            file->Release();
            return false;
        }
        bool didTolerantRead = false;
        file->ReadObject(info.localIdentifier, true, 1, nullptr, &didTolerantRead, *object);
        tolerant = tolerant || didTolerantRead;
        produced.push_back(object);
    }
    file->Release();
    return true;
}

// The read and a memcpy of the file's own bytes, timed alternately in one
// thread (the reference's time per read is the counter memcpy_ns); the objects
// a read made are deleted, untimed, before the next.
void BM_ReadSerializedFileBesideMemcpy(benchmark::State& state)
{
    BenchFile& bench = GetBenchFile();
    CreateAsyncReadManager();
    std::vector<Object*> produced;
    produced.reserve(size_t(bench.objects));
    std::vector<uint8_t> source(bench.size);
    std::vector<uint8_t> destination(bench.size);
    {
        FileAccessor file;
        uint64_t count = 0;
        if (!file.Open(bench.path.c_str(), kFileOpenRead) ||
            !file.ReadAt(0, bench.size, source.data(), count) || count != bench.size)
            state.SkipWithError("the file's bytes could not be read");
        file.Close();
    }
    int64_t read = 0;
    bool tolerant = false;
    std::string error;
    // One read first, untimed, so that the runs compare reads of a file the
    // system holds in memory into a heap that has grown once.
    auto deleteProduced = [&]
    {
        for (Object* object : produced)
            DeleteObjectLocked(object);
        produced.clear();
    };
    ReadWholeFile(bench, produced, tolerant, error);
    deleteProduced();
    // The objects of the last read are deleted, untimed, before the next.
    RunBesidePrepared(
        state, 1, 1, "memcpy_ns", deleteProduced,
        [&]
        {
            if (error.empty() && ReadWholeFile(bench, produced, tolerant, error))
                read += int64_t(produced.size());
        },
        NothingToPrepare{},
        [&]
        {
            std::memcpy(destination.data(), source.data(), source.size());
            benchmark::DoNotOptimize(destination.data());
            benchmark::ClobberMemory();
        });
    deleteProduced();
    DestroyAsyncReadManager();
    if (!error.empty())
        state.SkipWithError(error.c_str());
    else if (tolerant)
        state.SkipWithError("the objects were read through the tolerant reader");
    state.counters["objects"] = double(bench.objects);
    state.counters["objects/s"] = benchmark::Counter(double(read), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bench.size));
}
// A fixed count of reads per repetition: a repetition's figure is then the
// mean of as many reads whatever the first one cost.
BENCHMARK(BM_ReadSerializedFileBesideMemcpy)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(8);

void SupplyBenchClasses()
{
    RegisterClassImplementations<SampleRecordObject>();
}

const BenchRatio kRatios[] = {
    {"serialized-file read vs memcpy of the same bytes",
     "BM_ReadSerializedFileBesideMemcpy/iterations:8/manual_time", "memcpy_ns", 10.0, BenchGoal::kAtMost,
     BenchTime::kReal, true},
};
} // namespace

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, NoBenchmarkSetUp, NoBenchmarkSetUp, PersistenceStartUp(),
                                 EngineLibraryStartUp{SupplyBenchClasses, nullptr})
