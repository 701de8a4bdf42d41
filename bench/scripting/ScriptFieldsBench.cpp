// Writing and reading the fields of 10,000 script instances of 20 mixed
// fields (integers, floats, booleans, strings, vectors, a rotation, a colour,
// an integer array) through the script-field transfers on the class's cached
// command lists, against a memcpy of the bytes they make; the native read on
// cached lists against the same read building a temporary list per transfer.
// The tolerant read of the same data against the native read. Prints the ratios.
#include "bench/support/BenchMain.h"
#include "bench/support/BenchScriptManager.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/math/Color.h"
#include "managed/engine/math/Quaternion.h"
#include "managed/engine/math/Vector3.h"
#include "platform/pravik/Array.h"
#include "platform/pravik/String.h"
#include "runtime/bindings/scene/SceneBindings.h"
#include "runtime/bindings/scripting/ScriptingBindings.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/persistence/persistentmanager/PersistentManager.h"
#include "runtime/persistence/serialize/BinaryReadTransfer.h"
#include "runtime/persistence/serialize/BinaryWriteTransfer.h"
#include "runtime/persistence/serialize/TolerantReadTransfer.h"
#include "runtime/persistence/serialize/TypeTreeBuildTransfer.h"
#include "runtime/persistence/streams/MemoryCacheReader.h"
#include "runtime/persistence/streams/MemoryCacheWriter.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scripting/PravikManager.h"
#include "runtime/scripting/PravikScriptCache.h"
#include "runtime/scripting/ScriptingClasses.h"
#include "runtime/scripting/serialization/TransferScriptFields.h"
#include "tests/support/ManagedRuntimeStartUp.h"
#include "tools/serializedfile/SerializedFileWriter.h"

namespace BenchShapes
{

// Twenty fields: six integers, four floats, two booleans, two strings, two vectors, a rotation, a
// colour, an array and a double. A field added here also needs an entry in kMixedFields, and the
// ratio titles name the count.
class Mixed final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(Mixed, TavroEngine::PravikBehaviour)
public:
    int32_t m_A, m_B, m_C, m_D, m_E, m_F;
    float m_Speed, m_Range, m_Weight, m_Scale;
    bool m_Alive, m_Visible;
    System::String* m_Name;
    System::String* m_Tag;
    TavroEngine::Vector3 m_Position, m_Velocity;
    TavroEngine::Quaternion m_Rotation;
    TavroEngine::Color m_Tint;
    pravik::Array<int32_t>* m_Slots;
    double m_Time;
};

namespace
{
constexpr uint16_t kPublic = pravik::kFieldPublic;
// Lists the fields in the order of their declaration, all public.
pravik::FieldInfo kMixedFields[] = {
    PRAVIK_FIELD(Mixed, m_A, kPublic),        PRAVIK_FIELD(Mixed, m_B, kPublic),
    PRAVIK_FIELD(Mixed, m_C, kPublic),        PRAVIK_FIELD(Mixed, m_D, kPublic),
    PRAVIK_FIELD(Mixed, m_E, kPublic),        PRAVIK_FIELD(Mixed, m_F, kPublic),
    PRAVIK_FIELD(Mixed, m_Speed, kPublic),    PRAVIK_FIELD(Mixed, m_Range, kPublic),
    PRAVIK_FIELD(Mixed, m_Weight, kPublic),   PRAVIK_FIELD(Mixed, m_Scale, kPublic),
    PRAVIK_FIELD(Mixed, m_Alive, kPublic),    PRAVIK_FIELD(Mixed, m_Visible, kPublic),
    PRAVIK_FIELD(Mixed, m_Name, kPublic),     PRAVIK_FIELD(Mixed, m_Tag, kPublic),
    PRAVIK_FIELD(Mixed, m_Position, kPublic), PRAVIK_FIELD(Mixed, m_Velocity, kPublic),
    PRAVIK_FIELD(Mixed, m_Rotation, kPublic), PRAVIK_FIELD(Mixed, m_Tint, kPublic),
    PRAVIK_FIELD(Mixed, m_Slots, kPublic),    PRAVIK_FIELD(Mixed, m_Time, kPublic),
};
} // namespace
PRAVIK_DEFINE_CLASS(
    Mixed, {.image = "Bench.dll", .nameSpace = "BenchShapes", .name = "Mixed", .fields = kMixedFields});

} // namespace BenchShapes

namespace
{
constexpr int kInstances = 10000;

// A static: the collector scans static data, so the instances stay alive.
pravik::Array<pravik::Object*>* g_Keep = nullptr;
// The instances' fields in binary form, made once by SetUp. The reads and the memcpy take their
// input from it, so it must not change while benchmarks run.
dynamic_array<uint8_t>* g_Bytes = nullptr;
PravikScriptCache* g_Cache = nullptr;
// The layout one instance's fields are stored with; every instance's bytes are the same size.
TypeTree* g_Tree = nullptr;
// Turns an index into an offset for the tolerant read: instance i starts at i times this size.
uint64_t g_InstanceSize = 0;

ScriptingObjectPtr Instance(int i)
{
    // Valid once SetUp has filled g_Keep. The cast turns the managed object into the engine's
    // opaque script object pointer.
    return reinterpret_cast<ScriptingObjectPtr>(g_Keep->Data()[i]);
}

ScriptingClassPtr MixedClass()
{
    return FromPravik(pravik::ClassOf<BenchShapes::Mixed>());
}

void LoadScriptingManager()
{
    LoadBenchScriptManager("tavro_script_fields_bench", {"Bench.dll"});
}

// Clears first, so a repeated call rewrites the same bytes instead of appending to them. The
// instances follow one another in index order within a single transfer, and EndWriting closes it
// before the caller looks at the size.
void WriteAll(dynamic_array<uint8_t>& bytes)
{
    bytes.clear();
    MemoryCacheWriter cache(bytes);
    BinaryWriteTransfer transfer;
    transfer.SetupWrite(cache);
    for (int i = 0; i < kInstances; ++i)
        TransferScriptFieldsWrite(transfer, Instance(i), MixedClass(), g_Cache);
    transfer.EndWriting();
}

// Each step needs the one before: the script manager is loaded before the cache is made for the
// class, the instances exist before they are written, and the bytes are there before the size of
// one instance is worked out.
void SetUp()
{
    LoadScriptingManager();
    g_Cache = PravikScriptCache::Create(GetScriptClassKey(MixedClass()), MixedClass(), nullptr);
    g_Keep = pravik::Array<pravik::Object*>::New(kInstances);
    for (int i = 0; i < kInstances; ++i)
    {
        auto* mixed = pravik::New<BenchShapes::Mixed>();
        // What differs between instances is of fixed width: an integer, a float, a boolean and a
        // double. The strings and the four-element array, whose stored length depends on their
        // content, are the same in all of them, so all instances take up equal space.
        mixed->m_A = i;
        mixed->m_Speed = float(i) * 0.5f;
        mixed->m_Alive = (i & 1) != 0;
        mixed->m_Name = System::String::New("runner");
        mixed->m_Tag = System::String::New("enemy");
        mixed->m_Position = TavroEngine::Vector3(1, 2, 3);
        mixed->m_Rotation = TavroEngine::Quaternion(0, 0, 0, 1);
        mixed->m_Slots = pravik::Array<int32_t>::New({1, 2, 3, 4});
        mixed->m_Time = i;
        g_Keep->Data()[i] = mixed;
    }
    g_Bytes = new dynamic_array<uint8_t>(kMemTempAlloc);
    WriteAll(*g_Bytes);
    // Exact only because the instances are equally large. With names of different lengths this
    // would be an average, and the tolerant read would start most instances at a wrong offset.
    g_InstanceSize = g_Bytes->size() / kInstances;
    g_Tree = new TypeTree();
    // The first instance serves for all, as they share one class and one cache. The fields are
    // placed under a "Base" node, and ReadScriptFieldsTolerant has to open a field of the same
    // name and type to reach them.
    TypeTreeBuildTransfer builder(*g_Tree, 0, nullptr, 0);
    builder.BeginField("Base", "PravikBehaviour", nullptr, 0);
    TransferScriptFieldsTypeTree(builder, Instance(0), MixedClass(), g_Cache);
    builder.EndField();
    // An empty buffer also means an instance size of 0, and the reads and the memcpy would have
    // nothing to work on.
    if (g_Bytes->empty())
    {
        std::fputs("The script fields wrote nothing.\n", stderr);
        std::exit(1);
    }
}

// The cache is given back through Release, the counterpart of Create, while the two plain
// allocations are deleted. g_Keep belongs to the collector and is left alone.
void TearDown()
{
    delete g_Bytes;
    delete g_Tree;
    g_Cache->Release();
}

void WriteScriptFields(benchmark::State& state)
{
    // A buffer of its own leaves g_Bytes intact for the other benchmarks. Reserving the full size
    // beforehand keeps the growth of the buffer out of the timing.
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.reserve(g_Bytes->size());
    for (auto _ : state)
    {
        WriteAll(bytes);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(g_Bytes->size()));
}
BENCHMARK(WriteScriptFields);

// Reads the fields back into the instances they were written from, so the values stay the same
// however often it runs and the benchmarks do not depend on their order. A null cache makes each
// transfer build its command list anew.
void ReadAll(PravikScriptCache* cache)
{
    MemoryCacheReader source(*g_Bytes);
    BinaryReadTransfer transfer;
    // One reader spans the whole buffer, and each instance begins where the previous one ended. No
    // offsets are needed, but the read must consume exactly what the write produced.
    transfer.GetReader().InitRead(source, 0, g_Bytes->size());
    for (int i = 0; i < kInstances; ++i)
        TransferScriptFieldsRead(transfer, Instance(i), MixedClass(), cache);
    transfer.GetReader().EndRead();
}

void ReadScriptFields(benchmark::State& state)
{
    for (auto _ : state)
        ReadAll(g_Cache);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(g_Bytes->size()));
}
BENCHMARK(ReadScriptFields);

// Every transfer walks the class again, as a behaviour without a script cache does.
void ReadScriptFieldsTemporaryLists(benchmark::State& state)
{
    for (auto _ : state)
        ReadAll(nullptr);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(g_Bytes->size()));
}
BENCHMARK(ReadScriptFieldsTemporaryLists);

// Each instance found field by field in its stored tree.
void ReadScriptFieldsTolerant(benchmark::State& state)
{
    for (auto _ : state)
    {
        MemoryCacheReader source(*g_Bytes);
        TolerantReadTransfer transfer;
        for (int i = 0; i < kInstances; ++i)
        {
            // Unlike ReadAll, this places each instance explicitly: with a size of S bytes,
            // instance 3 covers 3 * S up to 4 * S. The transfer and the reader get the same start
            // and length and must agree on them.
            int64_t start = int64_t(g_InstanceSize) * i;
            transfer.Setup(g_Tree->Root(), start, int64_t(g_InstanceSize), 0, kMemDefault);
            transfer.GetReader().InitRead(source, uint64_t(start), g_InstanceSize);
            // Opens the node that SetUp built around the fields, with the same name and type.
            // EndField closes it before EndRead, and the transfer is then set up again for the
            // next instance.
            transfer.BeginField("Base", "PravikBehaviour", nullptr, true);
            TransferScriptFieldsTolerantRead(transfer, Instance(i), MixedClass(), g_Cache);
            transfer.EndField();
            transfer.GetReader().EndRead();
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(g_Bytes->size()));
}
BENCHMARK(ReadScriptFieldsTolerant);

void MemcpyFieldBytes(benchmark::State& state)
{
    // The vector zero-fills its storage here, so its pages have been touched before the timing
    // starts and the first copy does not pay for them.
    std::vector<uint8_t> copy(g_Bytes->size());
    for (auto _ : state)
    {
        std::memcpy(copy.data(), g_Bytes->data(), g_Bytes->size());
        benchmark::DoNotOptimize(copy.data());
        // Tells the compiler that the copied bytes may be read, so that it cannot drop or merge
        // the repeated copies.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(g_Bytes->size()));
}
BENCHMARK(MemcpyFieldBytes);

// The names must match the registered functions exactly. ReadScriptFields is measured once and
// used three times: against the memcpy, against the temporary lists, and as the base for the
// tolerant read.
const BenchRatio kRatios[] = {
    {"write of 10,000 behaviours' 20 fields / memcpy of their bytes", "WriteScriptFields", "MemcpyFieldBytes",
     0},
    {"read of 10,000 behaviours' 20 fields / memcpy of their bytes", "ReadScriptFields", "MemcpyFieldBytes",
     0},
    {"native read on cached lists / with a temporary list per transfer", "ReadScriptFields",
     "ReadScriptFieldsTemporaryLists", 0},
    {"tolerant read / native read, 10,000 behaviours", "ReadScriptFieldsTolerant", "ReadScriptFields", 0},
};
} // namespace

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, SetUp, TearDown, PersistenceStartUp(), SceneStartUp(),
                                 ScriptingStartUp(), ScriptingBindingsStartUp(), SceneBindingsStartUp(),
                                 ManagedRuntimeStartUp())
