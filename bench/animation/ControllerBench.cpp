// A thousand controllers of two layers, each playing a 1-D blend of three
// clips, evaluated and their clips sampled and blended, against a flat loop
// that times, weighs, samples and blends the same clips itself.
#include "bench/support/BenchMain.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "bench/support/BenchRatio.h"
#include "bench/support/TimedBeside.h"
#include "runtime/animation/kinrova/clip/ClipCurves.h"
#include "tests/support/animation/ControllerBuilder.h"
#include "tests/support/animation/CountingAllocator.h"

namespace
{
using namespace kinrova;
using animation_test::ControllerBuilder;
using animation_test::ControllerInstance;
using animation_test::QuietBehaviourSender;
using animation_test::TestClip;

constexpr int kControllers = 1000;
constexpr uint32_t kLayers = 2;
constexpr uint32_t kClips = 3;
constexpr uint32_t kCurves = 24;
// This is the parameter's ID, not its slot: as the only parameter given to the builder, its value
// is read from float slot 0.
constexpr uint32_t kBlendParameter = 3;
constexpr float kStep = 1.0f / 30;

// Both loops share the clips, sample memories, buffer and the two poses, so they pay the same
// sampling and mixing cost and differ in how times and weights are found.
struct Scene
{
    CountingAllocator allocator;
    ControllerBuilder builder{allocator, {{kBlendParameter, kFloatType}}};
    std::vector<std::unique_ptr<TestClip>> clips;
    std::vector<const ClipMotionConstant*> clipPointers;
    std::vector<ClipSampleMemory*> memories;
    ClipValueBuffer* buffer = nullptr;
    std::vector<std::unique_ptr<ControllerInstance>> instances;
    QuietBehaviourSender sender;
    std::vector<float> pose, layerPose;
    // The flat loop's own time per controller and layer.
    std::vector<float> flatTimes;
    Blend1dDataConstant thresholds{};
    // Clip c sits at threshold c. The thresholds constant points into this vector's storage, so it
    // must not grow once the constructor has taken the pointer.
    std::vector<float> thresholdValues{0, 1, 2};

    Scene()
    {
        for (uint32_t c = 0; c < kClips; ++c)
        {
            TestClip::Description description;
            description.denseCount = kCurves;
            description.framesPerSecond = 30;
            // Clip c has 30 * (c + 1) + 1 frames, that is 31, 61 and 91, so the last one falls
            // exactly on the clip's end at c + 1 seconds.
            for (uint32_t f = 0; f <= 30 * (c + 1); ++f)
                for (uint32_t k = 0; k < kCurves; ++k)
                    description.denseSamples.push_back(std::sin(0.1f * float(f) + float(k + c)));
            description.windowEnd = float(c + 1);
            description.looping = true;
            clips.push_back(std::make_unique<TestClip>(description));
            // Each clip is held by its own heap allocation, so it does not move when the vector of
            // clips grows.
            clipPointers.push_back(&clips.back()->Constant());
            // There is one memory per clip, not per controller, so successive calls on it come
            // from different controllers and layers at different times.
            memories.push_back(CreateClipSampleMemory(*clips.back()->Constant().curves, kCurves, allocator));
        }
        // Every clip has the same kCurves dense curves, so a buffer made for clip 0 holds any
        // clip's values.
        buffer = CreateClipValueBuffer(*clips[0]->Constant().curves, allocator);
        for (uint32_t layer = 0; layer < kLayers; ++layer)
        {
            const uint32_t machine = builder.AddStateMachine();
            // Input k plays clip k; both the sampling of the node's clips and the flat loop's
            // weights rely on that order.
            builder.AddBlendState(machine, kBlendParameter, thresholdValues, {0, 1, 2});
            builder.AddLayer(LayerConstant{machine, 0, 0, 0.5f, false});
        }
        // The layers and states must all be added before this, as the instances below are built
        // from the finished constant.
        builder.Finish();
        for (int i = 0; i < kControllers; ++i)
        {
            instances.push_back(std::make_unique<ControllerInstance>(builder.Constant(), allocator));
            // Blend values step through 0, 0.25 and so on up to 2, covering the whole threshold
            // range; controller 3 gets 0.75. The flat loop repeats this expression, so the two
            // must change together.
            instances.back()->Memory().m_Values->m_FloatValues[0] = float(i % 9) / 4;
            instances.back()->Memory().m_FirstEval = 2;
        }
        thresholds.thresholds.count = kClips;
        thresholds.thresholds.data = thresholdValues.data();
        // AddClip adds into layerPose, so it has to start at zero; AddLayer keeps it so
        // afterwards.
        pose.assign(kCurves, 0);
        layerPose.assign(kCurves, 0);
        flatTimes.assign(size_t(kControllers) * kLayers, 0);
    }
    ~Scene()
    {
        // The instances go before the buffer and memories, and all of them before the allocator,
        // which as a member outlives this body.
        instances.clear();
        DestroyClipValueBuffer(buffer, allocator);
        for (ClipSampleMemory* memory : memories)
            DestroyClipSampleMemory(memory, allocator);
    }

    // The one buffer is refilled by each call, so its values are added to the layer before another
    // clip is sampled.
    void AddClip(uint32_t clip, float time, float weight)
    {
        const ClipMotionConstant& constant = *clipPointers[clip];
        SampleClipCurves(*constant.curves, time, *memories[clip], *buffer);
        for (uint32_t k = 0; k < kCurves; ++k)
            layerPose[k] += weight * buffer->values[k];
    }
    // Moves the pose towards the layer by weight: pose 4, layer 2 and weight 0.5 give 3. A weight
    // of 1 replaces the pose, so nothing of the previous controller remains after a full first
    // layer. The layer is zeroed for the next round of AddClip.
    void AddLayer(float weight)
    {
        for (uint32_t k = 0; k < kCurves; ++k)
        {
            pose[k] += weight * (layerPose[k] - pose[k]);
            layerPose[k] = 0;
        }
    }
};

void ControllersBesideFlatBlendLoop(benchmark::State& state)
{
    Scene scene;
    auto controllers = [&]
    {
        const ControllerFrame frame{kStep, scene.clipPointers.data(), kClips, &scene.sender,
                                    &scene.allocator};
        for (const std::unique_ptr<ControllerInstance>& instance : scene.instances)
        {
            EvaluateController(scene.builder.Constant(), instance->Input(), instance->Memory(),
                               instance->Workspace(), frame);
            // Layers run in rising order because each is mixed over the result of those below it.
            for (uint32_t layer = 0; layer < kLayers; ++layer)
            {
                const StateNode* node = instance->Output(layer).mixers[0].inputs[0];
                for (uint32_t k = 0; k < node->clipCount; ++k)
                    if (node->clips[k].weight > 0) // clip input k plays clip k
                        scene.AddClip(k, node->clips[k].time, node->clips[k].weight);
                scene.AddLayer(ControllerLayerWeight(scene.builder.Constant(), instance->Memory(), layer));
            }
        }
        benchmark::DoNotOptimize(scene.pose.data());
        benchmark::ClobberMemory();
    };
    auto flat = [&]
    {
        float weights[kClips];
        for (int i = 0; i < kControllers; ++i)
        {
            Blend1dWeights(scene.thresholds, float(i % 9) / 4, weights);
            // The blend's length is the weighted mean of clip lengths 1, 2 and 3 s. Weights 0.25,
            // 0.75 and 0 give 1.75 s, so a 1/30 s step advances the normalised time by about
            // 0.019.
            float duration = 0;
            for (uint32_t c = 0; c < kClips; ++c)
                duration += weights[c] * float(c + 1);
            for (uint32_t layer = 0; layer < kLayers; ++layer)
            {
                float& t = scene.flatTimes[size_t(i) * kLayers + layer];
                t += kStep / duration;
                // Normalised time is scaled by each clip's length, which keeps the clips in phase:
                // t = 0.5 samples them at 0.5, 1 and 1.5 s. Clips of no weight are skipped here as
                // on the controller side.
                for (uint32_t c = 0; c < kClips; ++c)
                    if (weights[c] > 0)
                        scene.AddClip(c, t * float(c + 1), weights[c]);
                // The upper layer's 0.5 is written out again here and must follow the value given
                // to LayerConstant.
                scene.AddLayer(layer == 0 ? 1.0f : 0.5f);
            }
        }
        benchmark::DoNotOptimize(scene.pose.data());
        benchmark::ClobberMemory();
    };
    RunBeside(state, 2, 1, "flat_ns", controllers, flat);
}

// The name strings follow the registered function and the counter given to RunBeside; renaming
// either means changing this row too.
const BenchRatio kRatios[] = {
    {"1,000 two-layer controllers of a 1-D tree of 3 clips vs a flat sample-and-blend loop",
     "ControllersBesideFlatBlendLoop/manual_time", "flat_ns", 2.0, BenchGoal::kAtMost, BenchTime::kReal,
     true},
};
} // namespace

BENCHMARK(ControllersBesideFlatBlendLoop)->Unit(benchmark::kMicrosecond)->UseManualTime();

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, NoBenchmarkSetUp, NoBenchmarkSetUp)
