/*
 * Evaluates the curves of an animation clip at a given time, either all into a buffer or one by
 * index. Curves come in three kinds numbered one after another: streamed cubic keys, dense frames
 * blended linearly, and constants. ClipSampleMemory keeps the latest key of each streamed curve
 * and a position in the key stream, so sampling forward in time reads just the new frames, while
 * going back restarts at the beginning. Both sampling functions move that shared state, so a
 * memory must be used with the curves it was created for.
 */
#include "runtime/animation/kinrova/clip/ClipCurves.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "runtime/animation/kinrova/math/Simd.h"
#include "runtime/animation/kinrova/memory/BlobAllocation.h"

namespace kinrova
{
using namespace math;
using memory::Allocator;

namespace
{
// Lies below every finite time, so the next advance to one walks the stream from its start.
constexpr float kNoTime = -std::numeric_limits<float>::infinity();

void InitStreamedCache(const ClipCurves& curves, ClipSampleMemory& memory)
{
    // Clears by the old cachedCurveCount, which must match the allocated size at this point;
    // CreateClipSampleMemory sets it just before calling. A zeroed entry evaluates to 0 until a
    // key arrives for its curve.
    if (memory.keyCache != nullptr)
        std::memset(memory.keyCache, 0, sizeof(StreamedKeyCache) * memory.cachedCurveCount);
    memory.cachedCurveCount = curves.streamed.curveCount;
    memory.cacheTime = kNoTime;
    memory.streamPosition = 0;
}

float Cubic(const StreamedKeyCache& key, float time)
{
    // The polynomial runs on the time since the key, not on clip time. With c3..c0 = 0, 1, 2, 3
    // and u = 2 it gives ((0·2 + 1)·2 + 2)·2 + 3 = 11.
    const float u = time - key.keyTime;
    return ((key.c3 * u + key.c2) * u + key.c1) * u + key.c0;
}

float DenseValue(const DenseCurves& dense, const DenseFrames& frames, uint32_t curve)
{
    const float* samples = dense.samples.Get();
    // Samples are stored frame by frame, so with 5 curves, curve 3 of frame 2 is at index 13. The
    // caller must have checked that there is at least one frame.
    const float a = samples[size_t(frames.frame0) * dense.curveCount + curve];
    const float b = samples[size_t(frames.frame1) * dense.curveCount + curve];
    return a + frames.fraction * (b - a);
}
} // namespace

ClipSampleMemory* CreateClipSampleMemory(const ClipCurves& curves, uint32_t evaluatedCurveCount,
                                         Allocator& allocator)
{
    ClipSampleMemory* memory = memory::NewRecord<ClipSampleMemory>(allocator);
    if (memory == nullptr)
        return nullptr;
    const uint32_t s = curves.streamed.curveCount;
    // Summed in 64 bits so that two large counts cannot wrap. With 4 streamed and 3 dense curves,
    // evaluating 10 leaves 3 constants, capped below at the number the clip has.
    const uint64_t streamedAndDense = uint64_t(s) + curves.dense.curveCount;
    // A count that does not even reach the constants copies none of them.
    memory->constantCount =
        evaluatedCurveCount > streamedAndDense ? uint32_t(evaluatedCurveCount - streamedAndDense) : 0;
    if (memory->constantCount > curves.constant.valueCount)
        memory->constantCount = curves.constant.valueCount;
    if (s > 0)
    {
        memory->keyCache =
            static_cast<StreamedKeyCache*>(allocator.Allocate(sizeof(StreamedKeyCache) * s, 4));
        if (memory->keyCache == nullptr)
        {
            allocator.Deallocate(memory);
            return nullptr;
        }
    }
    memory->cachedCurveCount = s;
    InitStreamedCache(curves, *memory);
    return memory;
}

void DestroyClipSampleMemory(ClipSampleMemory* memory, Allocator& allocator)
{
    if (memory == nullptr)
        return;
    if (memory->keyCache != nullptr)
        allocator.Deallocate(memory->keyCache);
    allocator.Deallocate(memory);
}

ClipValueBuffer* CreateValueBuffer(uint32_t count, Allocator& allocator)
{
    ClipValueBuffer* buffer = memory::NewRecord<ClipValueBuffer>(allocator);
    // A count of 0 still yields a valid buffer, with null values, so a null result means that an
    // allocation failed.
    if (buffer == nullptr || count == 0)
        return buffer;
    buffer->values = static_cast<float*>(allocator.Allocate(sizeof(float) * count, 4));
    if (buffer->values == nullptr)
    {
        allocator.Deallocate(buffer);
        return nullptr;
    }
    // Slots that sampling skips read as 0 rather than as leftover memory.
    std::memset(buffer->values, 0, sizeof(float) * count);
    return buffer;
}

ClipValueBuffer* CreateClipValueBuffer(const ClipCurves& curves, Allocator& allocator)
{
    return CreateValueBuffer(curves.CurveCount(), allocator);
}

void DestroyClipValueBuffer(ClipValueBuffer* buffer, Allocator& allocator)
{
    if (buffer == nullptr)
        return;
    if (buffer->values != nullptr)
        allocator.Deallocate(buffer->values);
    allocator.Deallocate(buffer);
}

void AdvanceStreamedCache(const ClipCurves& curves, float time, ClipSampleMemory& memory)
{
    // Sampling many curves at the same time walks the stream once.
    if (time == memory.cacheTime)
        return;
    // The stream can only be read forward, so an earlier time has to begin again at the first
    // frame.
    if (time < memory.cacheTime)
    {
        memory.cacheTime = kNoTime;
        memory.streamPosition = 0;
    }
    const uint8_t* stream = reinterpret_cast<const uint8_t*>(curves.streamed.streamData.Get());
    // The stream's own length bounds the walk: a time at or past the last
    // frame's (+infinity included) stops at the end instead of reading on.
    const uint64_t end = stream != nullptr ? uint64_t(curves.streamed.streamDataCount) * 4 : 0;
    const uint32_t cached = memory.cachedCurveCount;
    uint64_t position = memory.streamPosition;
    while (position + sizeof(StreamedFrameHeader) <= end)
    {
        StreamedFrameHeader header;
        // Copied out of the bytes rather than read through a cast pointer, which avoids alignment
        // and aliasing trouble.
        std::memcpy(&header, stream + position, sizeof(header));
        // A frame exactly at the requested time is included. The negated test also stops on a NaN
        // time.
        if (!(time >= header.frameTime))
            break;
        const uint64_t keysEnd = position + sizeof(header) + uint64_t(header.keyCount) * sizeof(StreamedKey);
        // A frame claiming more keys than the stream holds is dropped whole and the walk ends
        // there. The 64-bit sum keeps a huge keyCount from wrapping past this test.
        if (keysEnd > end)
        {
            position = end;
            break;
        }
        for (uint32_t k = 0; k < header.keyCount; ++k)
        {
            StreamedKey key;
            std::memcpy(&key, stream + position + sizeof(header) + uint64_t(k) * sizeof(StreamedKey),
                        sizeof(key));
            // A key naming no streamed curve has no entry to fill.
            if (key.curveIndex < cached)
                memory.keyCache[key.curveIndex] =
                    StreamedKeyCache{header.frameTime, key.c3, key.c2, key.c1, key.c0};
        }
        position = keysEnd;
    }
    // The saved position is that of the first frame not yet applied, where a later time resumes.
    memory.cacheTime = time;
    memory.streamPosition = uint32_t(position);
}

DenseFrames FindDenseFrames(const DenseCurves& dense, float time)
{
    // At 30 frames per second from time 0, a time of 0.25 gives x = 7.5: frames 7 and 8 with
    // fraction 0.5. If there are just 5 frames, both indices clamp to 4 and the fraction no longer
    // matters.
    const float x = (time - dense.firstFrameTime) * dense.framesPerSecond;
    float whole;
    const float fraction = std::modf(x, &whole);
    int32_t i;
    // Converting a NaN or out-of-range float to an integer is undefined in C++, so those cases are
    // settled by hand first.
    if (!(whole == whole))
        i = 0;
    else if (whole >= 2147483647.0f)
        i = std::numeric_limits<int32_t>::max();
    else if (whole <= -2147483648.0f)
        i = std::numeric_limits<int32_t>::min();
    else
        i = int32_t(whole);
    const int32_t last = int32_t(dense.frameCount) - 1;
    DenseFrames frames;
    frames.frame0 = uint32_t(std::min(std::max(i, 0), std::max(last, 0)));
    // Adding 1 to the largest integer would overflow, so frame1 becomes 0 there. A value that
    // large has no fractional part, so the blend still returns frame0.
    frames.frame1 = (i == std::numeric_limits<int32_t>::max() || i + 1 <= 0)
                        ? 0u
                        : uint32_t(std::min(i + 1, std::max(last, 0)));
    frames.fraction = fraction;
    return frames;
}

// Writes streamed values first, then dense, then constants, so the buffer needs room for all
// three; CreateClipValueBuffer sizes it from the curves. A kind that is absent or has no data
// leaves its slots as they were.
void SampleClipCurves(const ClipCurves& curves, float time, ClipSampleMemory& memory, ClipValueBuffer& buffer)
{
    float* out = buffer.values;
    const uint32_t s = curves.streamed.curveCount;
    if (s > 0 && memory.keyCache != nullptr)
    {
        AdvanceStreamedCache(curves, time, memory);
        const StreamedKeyCache* keys = memory.keyCache;
        const uint32_t count = std::min(s, memory.cachedCurveCount);
        const float4 t = Splat(time);
        uint32_t i = 0;
        // Four curves per step, lane for lane the one-curve arithmetic.
        for (; i + 4 <= count; i += 4)
        {
            const StreamedKeyCache& k0 = keys[i];
            const StreamedKeyCache& k1 = keys[i + 1];
            const StreamedKeyCache& k2 = keys[i + 2];
            const StreamedKeyCache& k3 = keys[i + 3];
            const float4 u = t - float4{k0.keyTime, k1.keyTime, k2.keyTime, k3.keyTime};
            const float4 c3{k0.c3, k1.c3, k2.c3, k3.c3};
            const float4 c2{k0.c2, k1.c2, k2.c2, k3.c2};
            const float4 c1{k0.c1, k1.c1, k2.c1, k3.c1};
            const float4 c0{k0.c0, k1.c0, k2.c0, k3.c0};
            const float4 v = ((c3 * u + c2) * u + c1) * u + c0;
            std::memcpy(out + i, &v, sizeof(v));
        }
        // The one to three curves left over after the groups of four.
        for (; i < count; ++i)
            out[i] = Cubic(keys[i], time);
    }
    const DenseCurves& dense = curves.dense;
    if (dense.curveCount > 0 && dense.frameCount > 0 && !dense.samples.IsNull())
    {
        const DenseFrames frames = FindDenseFrames(dense, time);
        for (uint32_t j = 0; j < dense.curveCount; ++j)
            out[s + j] = DenseValue(dense, frames, j);
    }
    const uint32_t constants = std::min(memory.constantCount, curves.constant.valueCount);
    if (constants > 0)
        std::memcpy(out + s + dense.curveCount, curves.constant.values.Get(), sizeof(float) * constants);
}

// Uses the same numbering as the buffer of SampleClipCurves. With 4 streamed and 3 dense curves,
// index 5 is dense curve 1 and index 8 is constant 1. An index past the end, or a curve without
// data, gives 0. Constants are bounded by the clip's own count here, not by the memory's
// constantCount.
float SampleClipCurve(const ClipCurves& curves, float time, ClipSampleMemory& memory, uint32_t index)
{
    const uint32_t s = curves.streamed.curveCount;
    if (index < s)
    {
        if (memory.keyCache == nullptr || index >= memory.cachedCurveCount)
            return 0;
        AdvanceStreamedCache(curves, time, memory);
        return Cubic(memory.keyCache[index], time);
    }
    const DenseCurves& dense = curves.dense;
    if (index < s + dense.curveCount)
        return dense.frameCount > 0 && !dense.samples.IsNull()
                   ? DenseValue(dense, FindDenseFrames(dense, time), index - s)
                   : 0.0f;
    const uint32_t c = index - s - dense.curveCount;
    return c < curves.constant.valueCount ? curves.constant.values[c] : 0.0f;
}
} // namespace kinrova
