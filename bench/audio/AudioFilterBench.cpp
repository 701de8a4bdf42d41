// One block of 1024 stereo frames through a script filter whose
// OnAudioFilterRead doubles every sample, called as the kit's mixer calls it
// (the filter's read callback: the managed array, the script, the copies),
// beside a C++ loop that doubles the same block.

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/support/BenchMain.h"
#include "bench/support/BenchRatio.h"
#include "bench/support/BenchScriptManager.h"
#include "bench/support/TimedBeside.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "platform/audiokit/AudioKitControl.h"
#include "platform/pravik/Pravik.h"
#include "runtime/audio/AudioCustomFilter.h"
#include "runtime/audio/AudioLibrary.h"
#include "runtime/audio/AudioManager.h"
#include "runtime/audio/AudioModule.h"
#include "runtime/bindings/scene/SceneBindings.h"
#include "runtime/bindings/scripting/ScriptingBindings.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scripting/PravikBehaviour.h"
#include "runtime/scripting/ScriptingClasses.h"
#include "runtime/scripting/ScriptingWrappers.h"
#include "tests/support/ManagedRuntimeStartUp.h"

namespace BenchScripts
{
// Puts a script class through the custom filter's DSP read callback and times that beside a bare
// loop over the same input. SetUp runs the chain once: script manager, audio manager, a
// GameObject, the script added to it through its managed wrapper, and last the DSP made for that
// behaviour, kept in g_Filter. The benchmark then only points a DSP state at g_Filter and calls
// the callback directly, with no mixer running around it. SetUp therefore has to come before the
// benchmark.
class DoublingFilter final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(DoublingFilter, TavroEngine::PravikBehaviour)
public:
    // Works in place: the array brings the input and carries the result back. The loop goes by the
    // array's length, so the channel count is not needed and stays unnamed.
    void OnAudioFilterRead(pravik::Array<float>* data, int32_t)
    {
        float* samples = data->Data();
        for (uint32_t i = 0; i < data->Length(); ++i)
            samples[i] *= 2.0f;
    }
};
pravik::MethodInfo kDoublingFilterMethods[] = {
    PRAVIK_METHOD(DoublingFilter, OnAudioFilterRead, pravik::kMethodPrivate),
};
PRAVIK_DEFINE_CLASS(DoublingFilter, {.image = "Bench.dll",
                                     .nameSpace = "BenchScripts",
                                     .name = "DoublingFilter",
                                     .methods = kDoublingFilterMethods});
} // namespace BenchScripts

namespace
{
constexpr unsigned kFrames = 1024;
constexpr int kChannels = 2;

AudioManager* g_Audio = nullptr;
FMOD::DSP* g_Filter = nullptr;

void SetUp()
{
    // The same image name as in DoublingFilter's class definition above.
    LoadBenchScriptManager("tavro_audio_filter_bench", {"Bench.dll"});
    audiokit::SetAutodetectOutput(FMOD_OUTPUTTYPE_MANUAL);
    g_Audio = dynamic_object_cast<AudioManager>(CreateObjectOfClass(AudioManager::kClassID));
    SetManagerPtrInTable(kManagerAudioManager, g_Audio);
    // Set before OnLoaded, and equal to the block length the benchmark hands to the callback.
    g_Audio->m_DSPBufferSize = int(kFrames);
    g_Audio->OnLoaded(0);
    CreateAudioModule();
    GameObject* holder = CreateGameObject("filtered", "Transform", nullptr);
    // The script is added by its managed type through the wrapper; the native behaviour that the
    // DSP call needs is then taken from the script's cached pointer.
    auto* managed = static_cast<TavroEngine::GameObject*>(ToPravik(ScriptingWrapperForObject(holder)));
    auto* script = managed->AddComponent(pravik::Typeof<BenchScripts::DoublingFilter>());
    auto* behaviour =
        script != nullptr ? static_cast<::PravikBehaviour*>(script->m_CachedPtr.m_value) : nullptr;
    // A script or behaviour that did not come up leaves this null too, so the one test below
    // covers each of these failures.
    g_Filter = behaviour != nullptr ? GetOrCreateCustomFilterDSP(*behaviour) : nullptr;
    if (g_Filter == nullptr)
    {
        std::fputs("The script filter did not come up.\n", stderr);
        std::exit(1);
    }
}

void FilterBesideCppLoop(benchmark::State& state)
{
    std::vector<float> in(kFrames * kChannels), filtered(in.size()), doubled(in.size());
    // The input runs from -0.25 to 0.2475, so doubled it stays well inside -1 to 1. Sample 3 is 3
    // / 400 - 0.25 = -0.2425.
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = float(i % 200) / 400.0f - 0.25f;
    FMOD_DSP_STATE dspState{};
    dspState.instance = g_Filter;
    auto filter = [&]
    {
        AudioCustomFilter::ReadCallback(&dspState, in.data(), filtered.data(), kFrames, kChannels, kChannels);
        benchmark::DoNotOptimize(filtered.data());
    };
    auto loop = [&]
    {
        for (size_t i = 0; i < in.size(); ++i)
            doubled[i] = in[i] * 2.0f;
        benchmark::DoNotOptimize(doubled.data());
    };
    // The 64 calls of each side per iteration are counted again in the items below: 64 * 1024 =
    // 65,536 frames, not samples.
    RunBeside(state, 64, 64, "cpp_ns", filter, loop);
    // Exact comparison holds because doubling a float of this size loses nothing. Sample 3 should
    // be -0.485, so an output left at its initial zeros is caught.
    if (filtered[3] != doubled[3])
        state.SkipWithError("the filter did not double the block");
    state.SetItemsProcessed(state.iterations() * 64 * kFrames);
}

// MinTime(0.05) adds "min_time:0.050" to the benchmark's name, so a change there has to be
// repeated in this string.
const BenchRatio kRatios[] = {
    {"script filter block of 1024 x 2 vs C++ doubling", "FilterBesideCppLoop/min_time:0.050/manual_time",
     "cpp_ns", 3.0, BenchGoal::kAtMost, BenchTime::kReal, true},
};
} // namespace

BENCHMARK(FilterBesideCppLoop)->Unit(benchmark::kMicrosecond)->UseManualTime()->MinTime(0.05);

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, SetUp, NoBenchmarkSetUp, PersistenceStartUp(), SceneStartUp(),
                                 ScriptingStartUp(), ScriptingBindingsStartUp(), SceneBindingsStartUp(),
                                 AudioStartUp(), ManagedRuntimeStartUp())
