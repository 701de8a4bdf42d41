// Feeds arbitrary bytes to the clip check as one clip block; a block it lets
// through is sampled at several times, read into a human pose and evaluated
// with and without one, which must never read outside the bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "runtime/animation/kinrova/clip/ClipEvaluation.h"
#include "runtime/animation/kinrova/clip/ClipMotionConstant.h"
#include "runtime/animation/kinrova/memory/Allocator.h"
#include "runtime/foundation/logging/Logging.h"

namespace
{
// Swallows log messages, which would otherwise flood the output over many inputs.
int Quiet(int, const char*, va_list)
{
    return 0;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace kinrova;
    SetConsoleOutputHook(Quiet);
    // The reader places a clip at 16-byte alignment.
    std::vector<math::float4> block((size + 15) / 16);
    // An empty input gives an empty block whose data pointer may be null, so nothing is copied.
    if (size > 0)
        std::memcpy(block.data(), data, size);
    // Gets the true size, not the rounded one: 17 bytes occupy two 16-byte elements, but the last
    // 15 bytes are padding and not part of the clip. The cast below relies on this check having
    // passed.
    if (!CheckClipMotionConstant(block.data(), size))
        return 0;
    const auto& constant = *reinterpret_cast<const ClipMotionConstant*>(block.data());
    memory::KinrovaAllocator allocator(kMemAnimation);
    ClipSampleMemory* memory =
        CreateClipSampleMemory(*constant.curves, GetClipCurveCount(constant), allocator);
    ClipValueBuffer* buffer = CreateClipValueBuffer(*constant.curves, allocator);
    // Sampling needs both allocations; if either is null it is skipped, but both destroy calls
    // still run.
    if (memory != nullptr && buffer != nullptr)
    {
        HumanPose pose;
        InitHumanPose(pose);
        // Includes a negative and an infinite time, so that the search for a curve position meets
        // values outside any clip.
        for (float t : {0.0f, 0.5f, 2.0f, -1.0f, std::numeric_limits<float>::infinity()})
        {
            SampleClipCurves(*constant.curves, t, *memory, *buffer);
            ReadHumanPoseFromValues(constant, buffer->values, pose);
            SampleGoalXform(constant, *memory, kRightHandGoal, t);
        }
        ReadHumanPoseFromStartValues(constant, pose);
        MotionStopXform(constant);

        const ClipTimeInput inputs[] = {{1.1f, 0.9f, 5, 0.5f, 1, true, 0},
                                        {-0.25f, 2.1f, 1, 1, -1, false, 0.3f},
                                        {0.5f, 0.5f, 3, 2.5f, 0, false, 0}};
        const ClipEvaluationRequest requests[] = {{true, true, true, false, false, nullptr},
                                                  {false, true, true, true, true, nullptr}};
        HumanPose second;
        // Two requests with three inputs make six evaluations, which share one sample memory and
        // buffer, so each starts from what the last one left.
        for (const ClipEvaluationRequest& request : requests)
            for (const ClipTimeInput& input : inputs)
            {
                ClipMotionOutput output;
                ResetMotionOutput(output);
                EvaluateClipMotion(constant, input, request, *memory, *buffer, output, &pose, &second);
            }
    }
    DestroyClipValueBuffer(buffer, allocator);
    DestroyClipSampleMemory(memory, allocator);
    return 0;
}
