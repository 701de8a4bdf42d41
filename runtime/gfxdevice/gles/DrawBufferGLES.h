#pragma once

#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/gfxdevice/GfxBuffer.h"

class DataBufferGLES;

// Usage kinds of the data buffers behind vertex and index buffers.
struct VertexBufferUsageMapperGLES
{
    // Modes 0..3 give kinds 0..3, any other mode kind 1.
    static int KindForUsageMode(int mode) { return mode >= 0 && mode <= 3 ? mode : 1; }
};

struct IndexBufferUsageMapperGLES
{
    // Modes 0, 1, 2 give kinds 4, 5, 6, any other mode kind 5.
    static int KindForUsageMode(int mode) { return mode >= 0 && mode <= 2 ? 4 + mode : 5; }
};

// The device's vertex or index buffer: at most one pooled data buffer, and on
// devices without mapped ranges a CPU staging copy.
template <class Base, class UsageMapper> class DrawBufferGLES : public Base
{
public:
    DrawBufferGLES();
    ~DrawBufferGLES() override;

    // Makes sure a data buffer of at least wantedSize bytes is attached: a too
    // small or in-flight one goes back to the pool and another is taken.
    void EnsureDataBuffer(int wantedSize);
    // Recomputes the usage kind for a usage mode; a change releases the data
    // buffer.
    void SetUsageKindForMode(int usageMode);

    DataBufferGLES* GetDataBuffer() const { return m_DataBuffer; }
    int GetUsageKind() const { return m_UsageKind; }
    dynamic_array<uint8_t>& Staging() { return m_Staging; }
    bool mapped = false;
    uint64_t writeOffset = 0;

private:
    void ReleaseDataBuffer();

    DataBufferGLES* m_DataBuffer = nullptr;
    int32_t m_UsageKind;
    dynamic_array<uint8_t> m_Staging;
};

using VertexBufferGLES = DrawBufferGLES<VertexBuffer, VertexBufferUsageMapperGLES>;
using IndexBufferGLES = DrawBufferGLES<IndexBuffer, IndexBufferUsageMapperGLES>;

extern template class DrawBufferGLES<VertexBuffer, VertexBufferUsageMapperGLES>;
extern template class DrawBufferGLES<IndexBuffer, IndexBufferUsageMapperGLES>;
