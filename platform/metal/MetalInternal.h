#pragma once

#include <mutex>

#include "platform/metal/MetalDevice.h"

// Shared by the stand-in's sources: the call log (locked, as the "GPU"
// thread logs completions) and the count of live objects.
namespace metal_standin
{
void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
bool LoggingOn();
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
