// The per-class record of script-field command lists: built once on the
// first transfer of a class, shared by every later transfer of any cached
// variant, installed once when two threads build it at the same time.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "runtime/persistence/serialize/BinaryReadTransfer.h"
#include "runtime/persistence/serialize/BinaryWriteTransfer.h"
#include "runtime/persistence/streams/MemoryCacheReader.h"
#include "runtime/persistence/streams/MemoryCacheWriter.h"
#include "runtime/scripting/EngineScriptingClassTable.h"
#include "runtime/scripting/PravikScriptCache.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/scripting/serialization/ScriptSerializationCache.h"
#include "runtime/scripting/serialization/TransferScriptFields.h"
#include "tests/managed/engine/scene/SceneTestSupport.h"
#include "tests/scripting/serialization/FieldShapes.h"
#include "tests/support/ReportCapture.h"

namespace ScriptSerializationCacheTests
{
namespace
{
using namespace FieldShapes;

template <class T> ScriptingClassPtr ClassOfScript()
{
    return FromPravik(pravik::ClassOf<T>());
}

// A script cache of its own for the class, released at the end of the test.
class Holder
{
public:
    // Create is paired with the Release in the destructor. A cache made here starts without a
    // record, so each test sees the first build for its class.
    explicit Holder(ScriptingClassPtr klass)
        : m_Cache(PravikScriptCache::Create(GetScriptClassKey(klass), klass, nullptr))
    {
    }
    ~Holder() { m_Cache->Release(); }
    PravikScriptCache* Get() const { return m_Cache; }
    ScriptSerializationCache* Record() const
    {
        // The acquire load makes the contents of a record installed by another thread visible
        // along with its pointer. The result is null until a first transfer has built the record.
        return m_Cache->GetSerializationCacheSlot().load(std::memory_order_acquire);
    }

private:
    PravikScriptCache* m_Cache;
};

// Builds a list directly, past any cache, as the yardstick for the size of a cached one.
int32_t TemporaryListSize(const ScriptFieldVariant& variant, ScriptingClassPtr klass)
{
    ScriptFieldCommandList list;
    ScriptClassWalk walk{klass, klass, &GetEngineScriptingClassTable(), 0, variant.kind};
    BuildScriptFieldCommands(variant, walk, list, false);
    return list.Size();
}

class ScriptSerializationCacheTest : public SceneTest
{
};

TEST_F(ScriptSerializationCacheTest, TheFirstTransferBuildsTheRecordEveryLaterOneUses)
{
    Holder holder(ClassOfScript<Nested>());
    EXPECT_EQ(holder.Record(), nullptr);
    auto* script = pravik::New<Nested>();
    script->m_Point = {7, 1.0f};
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter cache(bytes);
    BinaryWriteTransfer writer;
    writer.SetupWrite(cache);
    TransferScriptFieldsWrite(writer, reinterpret_cast<ScriptingObjectPtr>(script), ClassOfScript<Nested>(),
                              holder.Get());
    // Writing has to be ended before bytes is read back further down.
    writer.EndWriting();
    ScriptSerializationCache* record = holder.Record();
    ASSERT_NE(record, nullptr);
    // One write fills the entries of all cached kinds, not just the one it needed. The loop below
    // also fixes their order.
    EXPECT_EQ(record->entryCount, kScriptSerializationCachedKinds);
    const ScriptTransferKind kOrder[] = {1, 3, 6, 263, 5};
    for (uint32_t i = 0; i < record->entryCount; ++i)
        EXPECT_EQ(record->entries[i].kind, kOrder[i]);
    bool flag = false;
    // A kind outside the cached set gives null even though the record exists, so a caller has to
    // be ready to build a list itself.
    EXPECT_EQ(ScriptSerializationCache::GetCommandList(holder.Get(), kScriptTransferSwappedRead, &flag),
              nullptr);
    EXPECT_EQ(
        ScriptSerializationCache::GetCommandList(holder.Get(), kScriptTransferNativeRead, &flag)->Size(),
        TemporaryListSize(kScriptFieldReadVariant, ClassOfScript<Nested>()));

    // A read of another object of the class runs the cached list: same record, same values.
    auto* copy = pravik::New<Nested>();
    MemoryCacheReader source(bytes.data(), bytes.size());
    BinaryReadTransfer reader;
    reader.GetReader().InitRead(source, 0, bytes.size());
    TransferScriptFieldsRead(reader, reinterpret_cast<ScriptingObjectPtr>(copy), ClassOfScript<Nested>(),
                             holder.Get());
    reader.GetReader().EndRead();
    // Comparing the pointer shows that the read reused the record the write had built. The 7
    // written from script arrives in copy, and m_After counts one read.
    EXPECT_EQ(holder.Record(), record);
    EXPECT_EQ(copy->m_Point.x, 7);
    EXPECT_EQ(copy->m_After, 1);
}

TEST_F(ScriptSerializationCacheTest, ADeepClassReportsTheDepthLimitOncePerRecord)
{
    // The capture starts before the list is built, since the report comes during the build.
    ReportCapture capture;
    Holder holder(ClassOfScript<Chain>());
    bool flag = false;
    ASSERT_NE(ScriptSerializationCache::GetCommandList(holder.Get(), kScriptTransferNativeRead, &flag),
              nullptr);
    EXPECT_TRUE(flag);
    EXPECT_EQ(capture.CountContaining("Serialization depth limit exceeded"), 1);
    // A different kind is requested, but the first call already built all lists of the record. The
    // report count stays at 1, so neither the other kinds nor a later lookup repeat it.
    ScriptSerializationCache::GetCommandList(holder.Get(), kScriptTransferWrite, &flag);
    EXPECT_EQ(capture.CountContaining("Serialization depth limit exceeded"), 1);
}

// Both threads build a record; one is installed and both use its lists.
TEST_F(ScriptSerializationCacheTest, TwoThreadsFillingOneClassInstallOneRecord)
{
    Holder holder(ClassOfScript<Values>());
    std::atomic<int> ready{0};
    // Each thread writes its own slot and the test reads them after both joins, so no lock is
    // needed.
    const ScriptFieldCommandList* seen[2] = {nullptr, nullptr};
    auto fill = [&](int index)
    {
        // A thread has to be attached to the scripting runtime before it works with script
        // classes. Attaching before the counter goes up keeps that cost out of the race.
        ScriptingAttachThreadCounted(ScriptingGetDomain());
        ready.fetch_add(1);
        // Spins until both threads have arrived, so that they enter GetCommandList as close
        // together as possible.
        while (ready.load() < 2)
        {
        }
        bool flag = false;
        seen[index] =
            ScriptSerializationCache::GetCommandList(holder.Get(), kScriptTransferNativeRead, &flag);
        ScriptingDetachThreadCounted();
    };
    std::thread first(fill, 0);
    std::thread second(fill, 1);
    first.join();
    second.join();
    ASSERT_NE(seen[0], nullptr);
    // Equal pointers mean that the thread whose record was not installed got the list of the other
    // one. The list is the first entry, the native read, and its size matches a single build, so
    // nothing was added twice.
    EXPECT_EQ(seen[0], seen[1]);
    ASSERT_NE(holder.Record(), nullptr);
    EXPECT_EQ(seen[0], &holder.Record()->entries[0].list);
    EXPECT_EQ(seen[0]->Size(), TemporaryListSize(kScriptFieldReadVariant, ClassOfScript<Values>()));
}

TEST_F(ScriptSerializationCacheTest, WithoutAScriptCacheEveryTransferBuildsItsOwnList)
{
    bool flag = false;
    // Null tells the caller that there is nowhere to keep a record.
    EXPECT_EQ(ScriptSerializationCache::GetCommandList(nullptr, kScriptTransferNativeRead, &flag), nullptr);
}

} // namespace
} // namespace ScriptSerializationCacheTests
