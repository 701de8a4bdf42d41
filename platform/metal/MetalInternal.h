#pragma once

#include <atomic>
#include <mutex>

#include "platform/metal/MetalDevice.h"

// Shared by the stand-in's sources: the call log (locked, as the "GPU"
// thread logs completions) and the count of live objects.
namespace metal_standin
{
// Whether calls are logged (g_Logging, in MetalDevice.h): read at every
// call, so that a call with the log off costs a load and a branch
// (benchmarks keep it off).
inline bool LoggingOn()
{
    return g_Logging.load(std::memory_order_relaxed);
}
void LogLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
void RecordDraw(const MetalDrawRecord& record);
void CountLive(int delta);

// A new object counted as live.
template <class T> T* Make()
{
    CountLive(1);
    return new T;
}

// Bytes of one level of a texture: blocks for the compressed formats.
size_t LevelBytes(uint32_t pixelFormat, uint32_t width, uint32_t height, uint32_t depth);
size_t RowBytes(uint32_t pixelFormat, uint32_t width);
// Writes a clear value over a whole image of the format.
void FillClear(MetalTexture* texture, uint32_t level, uint32_t slice, const MetalClearColor& color,
               double depth, uint32_t stencil);
std::vector<uint8_t>* Image(MetalTexture* texture, uint32_t level, uint32_t slice);
const std::vector<uint8_t>* Image(const MetalTexture* texture, uint32_t level, uint32_t slice);
uint32_t LevelWidth(const MetalTexture* texture, uint32_t level);
uint32_t LevelHeight(const MetalTexture* texture, uint32_t level);
uint32_t LevelDepth(const MetalTexture* texture, uint32_t level);
} // namespace metal_standin

// One line of the call log, its arguments formatted only while logging.
#define METAL_LOG(...) (metal_standin::LoggingOn() ? metal_standin::LogLine(__VA_ARGS__) : void())
