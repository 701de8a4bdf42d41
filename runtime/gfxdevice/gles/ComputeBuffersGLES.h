#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

#include "runtime/foundation/memory/LabelAllocator.h"
#include "runtime/gfxdevice/GfxDeviceTypes.h"

class DataBufferGLES;

// A compute buffer of the OpenGL ES device: a shader storage buffer and, for
// append and counter buffers, the 4-byte home of its hidden counter. While a
// kernel uses the counter it lives in one slot of the device's shared
// atomic-counter buffer; it is copied home when another buffer takes the slot.
struct ComputeBufferGLES
{
    DataBufferGLES* data = nullptr; // count x stride bytes, usage kind 9
    size_t count = 0;
    size_t stride = 0;
    uint32_t flags = 0;                // ComputeBufferFlags
    uint64_t writeGeneration = 0;      // barrier counter + 1 at the last write; 0 never
    DataBufferGLES* counter = nullptr; // only for flags 2 and 4
    int32_t counterBinding = -1;
    int32_t counterOffset = -1;     // byte offset in the shared atomic buffer
    int32_t atomicSlot = -1;        // the shared slot holding the live counter
    uint64_t counterGeneration = 0; // barrier counter when the counter was last bound
};

constexpr int kAtomicCounterSlotCountGLES = 256;
constexpr int kRandomWriteTargetCountGLES = 8;

// The device's compute tables.
struct ComputeStateGLES
{
    using BufferMap =
        std::map<ComputeBufferID, ComputeBufferGLES*, std::less<ComputeBufferID>,
                 LabelAllocator<std::pair<const ComputeBufferID, ComputeBufferGLES*>, kMemGfxDevice>>;
    using ConstantBufferMap =
        std::map<ComputeBufferID, DataBufferGLES*, std::less<ComputeBufferID>,
                 LabelAllocator<std::pair<const ComputeBufferID, DataBufferGLES*>, kMemGfxDevice>>;

    BufferMap buffers;
    ConstantBufferMap constantBuffers;
    DataBufferGLES* atomicCounters = nullptr; // 1024 bytes, kind 10, made on first need
    ComputeBufferGLES* slotOwners[kAtomicCounterSlotCountGLES] = {};
    TextureID randomWriteTextures[kRandomWriteTargetCountGLES] = {};
    ComputeBufferID randomWriteBuffers[kRandomWriteTargetCountGLES] = {};
    int highestRandomWrite = -1;
};

// How a dispatch or a draw uses a bound compute buffer.
enum ComputeBufferUseGLES
{
    // Read: marked used, waits for earlier writes.
    kComputeBufferRead,
    // Written by a dispatch: the next read waits for this write, the bind
    // itself does not (writes of successive dispatches need no barrier).
    kComputeBufferWrite,
    // Read and written by a draw (random-write target): waits for earlier
    // writes, and the next read waits for it.
    kComputeBufferReadWrite,
};
