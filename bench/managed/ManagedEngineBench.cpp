// The managed value types' math against the engine's own types, and a call
// through a resolved binding against a direct call of the same native
// function. Each prints "x_peer": the managed time over the engine's.
#include "bench/support/BenchMain.h"

#include <cstring>
#include <vector>

#include "bench/graphics/PeerRatio.h"
#include "managed/engine/core/Binding.h"
#include "managed/engine/core/Object.h"
#include "managed/engine/math/Matrix4x4.h"
#include "managed/engine/math/Quaternion.h"
#include "platform/pravik/Pravik.h"
#include "runtime/foundation/math/Matrix4x4f.h"
#include "runtime/foundation/math/Quaternionf.h"

namespace
{
// Calls or elements per timed pass; reported items are scaled by it.
constexpr int kCount = 4096;

// Repeatable test input from -3 to 3 in steps of 1/16, starting over every 97 values: 50 gives
// 3.125 - 3 = 0.125. The step is exact in binary, so both sides start from identical numbers.
float Value(int i)
{
    return float(i % 97) * 0.0625f - 3.0f;
}

// Rotates the same points by the same quaternions with each side's own types. The inputs are built
// before timing starts.
void RotationsAgainstTheEngine(benchmark::State& state)
{
    std::vector<TavroEngine::Quaternion> managedRotations(kCount);
    std::vector<Quaternionf> rotations(kCount);
    std::vector<TavroEngine::Vector3> managedPoints(kCount), managedOut(kCount);
    std::vector<Vector3f> points(kCount), out(kCount);
    for (int i = 0; i < kCount; ++i)
    {
        // Adding 4 keeps w between 1 and 7, so the quaternion never has zero length and can be
        // normalised.
        rotations[i] = Normalize(Quaternionf(Value(i), Value(i + 11), Value(i + 23), Value(i + 37) + 4.0f));
        // Copied after normalising, so the managed side does not get a slightly different rotation
        // of its own.
        managedRotations[i] =
            TavroEngine::Quaternion(rotations[i].x, rotations[i].y, rotations[i].z, rotations[i].w);
        points[i] = Vector3f(Value(i + 5), Value(i + 7), Value(i + 13));
        managedPoints[i] = TavroEngine::Vector3(points[i].x, points[i].y, points[i].z);
    }
    RunAgainstPeer(
        state,
        [&]
        {
            for (int i = 0; i < kCount; ++i)
                managedOut[i] = managedRotations[i] * managedPoints[i];
            benchmark::DoNotOptimize(managedOut.data());
        },
        [&]
        {
            for (int i = 0; i < kCount; ++i)
                out[i] = rotations[i] * points[i];
            benchmark::DoNotOptimize(out.data());
        });
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(RotationsAgainstTheEngine)->UseManualTime();

// Multiplies each matrix by its neighbour, using the managed operator on one side and the engine's
// on the other.
void MatrixProductsAgainstTheEngine(benchmark::State& state)
{
    constexpr int kMatrices = 1024;
    std::vector<Matrix4x4f> matrices(kMatrices), products(kMatrices);
    std::vector<TavroEngine::Matrix4x4> managed(kMatrices), managedProducts(kMatrices);
    for (int i = 0; i < kMatrices; ++i)
    {
        // The fixed 2 for w keeps the rotation from being zero, and the uneven scale keeps the
        // matrices from being pure rotations.
        matrices[i].SetTRS(Vector3f(Value(i), Value(i + 3), Value(i + 9)),
                           Normalize(Quaternionf(Value(i + 1), Value(i + 2), Value(i + 4), 2.0f)),
                           Vector3f(1.0f, 2.0f, 0.5f));
        // A raw copy, which relies on the managed matrix having the same size and element order as
        // Matrix4x4f. A layout change on either side would give the two sides different inputs or
        // write past the element.
        std::memcpy(&managed[i], &matrices[i], sizeof(Matrix4x4f));
    }
    RunAgainstPeer(
        state,
        [&]
        {
            // The index wraps, so the last matrix, 1023, is multiplied by matrix 0.
            for (int i = 0; i < kMatrices; ++i)
                managedProducts[i] = managed[i] * managed[(i + 1) % kMatrices];
            benchmark::DoNotOptimize(managedProducts.data());
        },
        [&]
        {
            for (int i = 0; i < kMatrices; ++i)
                products[i] = matrices[i] * matrices[(i + 1) % kMatrices];
            benchmark::DoNotOptimize(products.data());
        });
    state.SetItemsProcessed(state.iterations() * kMatrices);
}
BENCHMARK(MatrixProductsAgainstTheEngine)->UseManualTime();

// Kept out of line, with a memory clobber inside, so that calls to it are really made and not
// folded into one addition.
__attribute__((noinline)) int32_t NativeAddOne(int32_t value)
{
    benchmark::ClobberMemory();
    return value + 1;
}

// The name here carries the parameter list, while RegisterBenchNative registers it without one.
// This object is constructed before the set-up function runs, so the native has to be registered
// before the first call through it.
TavroEngine::Binding<int32_t(int32_t)> s_AddOne("Bench.Native::AddOne(System.Int32)");

void ResolvedBindingAgainstADirectCall(benchmark::State& state)
{
    // Reading the pointer once through a volatile hides its target from the compiler. The timed
    // loop then uses the plain copy and pays for an indirect call, not for a volatile load each
    // time.
    int32_t (*volatile direct)(int32_t) = &NativeAddOne;
    int32_t (*call)(int32_t) = direct; // an indirect call the compiler cannot see through
    RunAgainstPeer(
        state,
        [&]
        {
            int32_t v = 0;
            // Each call takes the previous result, so the calls form a chain that cannot be
            // reordered or skipped; v ends at 4096.
            for (int i = 0; i < kCount; ++i)
                v = s_AddOne(v);
            benchmark::DoNotOptimize(v);
        },
        [&]
        {
            int32_t v = 0;
            for (int i = 0; i < kCount; ++i)
                v = call(v);
            benchmark::DoNotOptimize(v);
        });
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(ResolvedBindingAgainstADirectCall)->UseManualTime();

// The null rule and the bool test over a million wrappers, every third one
// destroyed, against the plain pointer test game code would make on native
// objects: the cost of reading the two fields instead of one pointer.
void NullTestsAgainstPointerTests(benchmark::State& state)
{
    constexpr int kWrappers = 1000000;
    static pravik::Array<TavroEngine::Object*>* s_Array = nullptr; // a static: the collector traces it
    static std::vector<void*> s_Pointers;
    // The benchmark library may enter this function several times while it settles on an iteration
    // count, so the million wrappers are built only on the first entry.
    if (!s_Array)
    {
        s_Array = pravik::Array<TavroEngine::Object*>::New(kWrappers);
        s_Pointers.resize(kWrappers);
        for (int i = 0; i < kWrappers; ++i)
        {
            auto* o = pravik::New<TavroEngine::Object>();
            o->m_InstanceID = i + 1;
            // The non-null values are made-up addresses with no object behind them: wrapper 1 gets
            // 0x1001. They serve only to be compared with null and must not be dereferenced.
            // Wrappers 0, 3, 6 and so on get null, 333,334 in all.
            o->m_CachedPtr.m_value = i % 3 == 0 ? nullptr : reinterpret_cast<void*>(uintptr_t(0x1000 + i));
            s_Array->Data()[i] = o;
            // Copied from the wrapper, so both sides see the same pattern of nulls.
            s_Pointers[i] = o->m_CachedPtr.m_value;
        }
    }
    TavroEngine::Object** wrappers = s_Array->Data();
    RunAgainstPeer(
        state,
        [&]
        {
            int live = 0;
            // A live wrapper passes both tests and adds 2; a destroyed one should add nothing.
            for (int i = 0; i < kWrappers; ++i)
                live += TavroEngine::Object::op_Inequality(wrappers[i], nullptr) +
                        TavroEngine::Object::op_Implicit(wrappers[i]);
            benchmark::DoNotOptimize(live);
        },
        [&]
        {
            int live = 0;
            // The comparison is written twice to mirror the two tests on the managed side, which
            // gives 1,333,332 for 666,666 live pointers.
            for (int i = 0; i < kWrappers; ++i)
                live += (s_Pointers[i] != nullptr) + (s_Pointers[i] != nullptr);
            benchmark::DoNotOptimize(live);
        });
    state.SetItemsProcessed(state.iterations() * kWrappers);
}
BENCHMARK(NullTestsAgainstPointerTests)->UseManualTime();

// Runs as the set-up function, ahead of the benchmarks, so that s_AddOne finds its native.
void RegisterBenchNative()
{
    pravik_add_internal_call("Bench.Native::AddOne", reinterpret_cast<const void*>(&NativeAddOne));
}

} // namespace

namespace
{
// Each name must match its benchmark exactly, including the "/manual_time" that UseManualTime
// appends.
const BenchRatio kRatios[] = {
    PeerRatio("managed quaternion-vector rotations vs the engine's", "RotationsAgainstTheEngine/manual_time",
              0),
    PeerRatio("managed matrix products vs the engine's", "MatrixProductsAgainstTheEngine/manual_time", 0),
    PeerRatio("call through a resolved binding vs a direct call",
              "ResolvedBindingAgainstADirectCall/manual_time", 0),
    PeerRatio("null tests of 1,000,000 wrappers vs pointer tests", "NullTestsAgainstPointerTests/manual_time",
              0),
};
} // namespace

// No library start-ups are listed: these benchmarks build no scene and register their one native
// themselves.
TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, RegisterBenchNative, NoBenchmarkSetUp)
