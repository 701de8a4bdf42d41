#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/animation/kinrova/memory/Allocator.h"
#include "runtime/animation/kinrova/memory/OffsetPtr.h"

// A clip's float curves in three blocks: streamed cubic keys in one
// time-ordered stream, densely sampled frames, and constants. The curve
// index space runs streamed, then dense, then constant. Sampling keeps a
// per-instance cache of the streamed keys last read.
namespace kinrova
{
struct StreamedCurves
{
    uint32_t streamDataCount; // 4-byte words of the stream
    uint32_t padding0;
    OffsetPtr<uint32_t> streamData;
    uint32_t curveCount;
    uint32_t padding1;
};
static_assert(sizeof(StreamedCurves) == 24);

struct DenseCurves
{
    uint32_t frameCount;
    uint32_t curveCount;
    float framesPerSecond;
    float firstFrameTime;
    uint32_t sampleCount;
    uint32_t padding;
    OffsetPtr<float> samples; // frame-major
};
static_assert(sizeof(DenseCurves) == 32);

struct ConstantCurves
{
    uint32_t valueCount;
    uint32_t padding;
    OffsetPtr<float> values;
};
static_assert(sizeof(ConstantCurves) == 16);

struct ClipCurves
{
    StreamedCurves streamed;
    DenseCurves dense;
    ConstantCurves constant;

    uint32_t CurveCount() const { return streamed.curveCount + dense.curveCount + constant.valueCount; }
};
static_assert(sizeof(ClipCurves) == 72 && offsetof(ClipCurves, dense) == 24 &&
              offsetof(ClipCurves, constant) == 56);

// One frame of the stream: time, key count, then the keys.
struct StreamedFrameHeader
{
    float frameTime;
    uint32_t keyCount;
};
struct StreamedKey
{
    uint32_t curveIndex;
    float c3, c2, c1, c0;
};
static_assert(sizeof(StreamedKey) == 20);

struct StreamedKeyCache
{
    float keyTime;
    float c3, c2, c1, c0;
};
static_assert(sizeof(StreamedKeyCache) == 20);

struct ClipSampleMemory
{
    StreamedKeyCache* keyCache;
    uint32_t cachedCurveCount;
    float cacheTime;         // -infinity after creation and after a rewind
    uint32_t streamPosition; // byte offset of the next unread frame
    uint32_t padding;
    uint32_t constantCount;
    uint32_t padding1;
};
static_assert(sizeof(ClipSampleMemory) == 32);

struct ClipValueBuffer
{
    float* values;
};

// evaluatedCurveCount below streamed + dense counts copies no constants.
ClipSampleMemory* CreateClipSampleMemory(const ClipCurves& curves, uint32_t evaluatedCurveCount,
                                         memory::Allocator& allocator);
void DestroyClipSampleMemory(ClipSampleMemory* memory, memory::Allocator& allocator);
ClipValueBuffer* CreateValueBuffer(uint32_t count, memory::Allocator& allocator);
ClipValueBuffer* CreateClipValueBuffer(const ClipCurves& curves, memory::Allocator& allocator);
void DestroyClipValueBuffer(ClipValueBuffer* buffer, memory::Allocator& allocator);

// Reads the stream up to time (a repeated time costs nothing; an earlier one
// starts again from the first frame, keeping the keys read).
void AdvanceStreamedCache(const ClipCurves& curves, float time, ClipSampleMemory& memory);

struct DenseFrames
{
    uint32_t frame0, frame1;
    float fraction;
};
DenseFrames FindDenseFrames(const DenseCurves& dense, float time);

// Streamed values to [0, S), dense to [S, S + D), then the memory's constants.
void SampleClipCurves(const ClipCurves& curves, float time, ClipSampleMemory& memory,
                      ClipValueBuffer& buffer);
float SampleClipCurve(const ClipCurves& curves, float time, ClipSampleMemory& memory, uint32_t index);
} // namespace kinrova
