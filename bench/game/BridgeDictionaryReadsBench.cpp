// 100,000 BridgeDictionaryReads::ReadOrDefault<int> of boxed 64-bit values
// from a decoded native result, against the same lookups with the unboxing
// and range check written out, each run timed beside the other. The ratio
// against its goal prints after the table.
#include "bench/support/BenchMain.h"

#include <cstdint>
#include <limits>
#include <string>

#include "bench/support/TimedBeside.h"
#include "game/plugins/platform_formats/BridgeDictionaryReads.h"
#include "platform/pravik/Boxing.h"
#include "platform/pravik/GCHandle.h"
#include "platform/pravik/Pravik.h"
#include "platform/pravik/Throw.h"
#include "runtime/bindings/scene/SceneBindings.h"
#include "runtime/bindings/scripting/ScriptingBindings.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scripting/ScriptingClasses.h"
#include "tests/support/ManagedRuntimeStartUp.h"

namespace
{
using game::BridgeDictionaryReads;
using Untyped = BridgeDictionaryReads::Untyped;

constexpr int kReads = 100000;
// Reads walk the keys in turn by i % 16, so 100,000 reads pass over the whole set exactly 6,250
// times.
constexpr int kKeys = 16;
Untyped* g_Values = nullptr;                      // kept alive by a GC handle
pravik::Array<System::String*>* g_Keys = nullptr; // likewise
uint32_t g_Handles[2] = {};

void SetUp()
{
    g_Values = pravik::New<Untyped>();
    g_Keys = pravik::Array<System::String*>::New(kKeys);
    for (int i = 0; i < kKeys; ++i)
    {
        (*g_Keys)[i] = System::String::New("field" + std::to_string(i));
        // Boxed as 64-bit although the reads ask for int32_t, so each read has to narrow. The
        // values run from -5000 (field0) to 10000 (field15), inside the Int32 range, so the direct
        // read's overflow branch is never taken.
        g_Values->set_Item((*g_Keys)[i], pravik::Box<int64_t>(i * 1000 - 5000));
    }
    g_Handles[0] = pravik::GCHandleNew(g_Values, pravik::GCHandleKind::Normal);
    g_Handles[1] = pravik::GCHandleNew(g_Keys, pravik::GCHandleKind::Normal);
}

void TearDown()
{
    for (uint32_t handle : g_Handles)
        pravik::GCHandleFree(handle);
}

// A missing key or a null value gives 0; otherwise the value is unboxed at its boxed width first
// and narrowed afterwards.
int32_t DirectRead(Untyped* values, System::String* key)
{
    pravik::Object* value = nullptr;
    if (!values->TryGetValue(key, &value) || value == nullptr)
        return 0;
    int64_t wide = pravik::Unbox<int64_t>(value);
    // The check has to come before the cast, which would drop the high bits silently: 4294967301
    // would turn into 5.
    if (wide < std::numeric_limits<int32_t>::min() || wide > std::numeric_limits<int32_t>::max())
        pravik::ThrowOverflow("Value was either too large or too small for an Int32.");
    return static_cast<int32_t>(wide);
}

void ReadOrDefaultBesideDirectLookup(benchmark::State& state)
{
    int64_t sum = 0;
    int64_t directSum = 0;
    RunBeside(
        state, 1, 1, "direct_ns",
        [&]
        {
            // Cleared at the start of each run, so the sum holds one run's total however often the
            // lambda is called.
            sum = 0;
            for (int i = 0; i < kReads; ++i)
                sum += BridgeDictionaryReads::ReadOrDefault<int32_t>(g_Values, (*g_Keys)[i % kKeys]);
        },
        [&]
        {
            directSum = 0;
            for (int i = 0; i < kReads; ++i)
                directSum += DirectRead(g_Values, (*g_Keys)[i % kKeys]);
            benchmark::DoNotOptimize(directSum);
        });
    // One pass over the 16 keys adds up to 40,000, so each side should reach 250,000,000. A
    // difference means the two sides did not do the same work, and their ratio would mean nothing.
    if (sum != directSum)
        state.SkipWithError("the reads disagree");
}
// UseManualTime adds /manual_time to the reported name, and kRatios has to spell that full name.
BENCHMARK(ReadOrDefaultBesideDirectLookup)->UseManualTime();

const BenchRatio kRatios[] = {
    {"100,000 ReadOrDefault<int> of boxed 64-bit values vs the lookup and conversion written out",
     "ReadOrDefaultBesideDirectLookup/manual_time", "direct_ns", 1.5, BenchGoal::kAtMost, BenchTime::kReal,
     true},
};

} // namespace

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, SetUp, TearDown, PersistenceStartUp(), SceneStartUp(),
                                 ScriptingStartUp(), ScriptingBindingsStartUp(), SceneBindingsStartUp(),
                                 ManagedRuntimeStartUp());
