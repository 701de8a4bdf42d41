/*
 * Ties a vertex or index buffer to at most one pooled GL data buffer of the matching usage kind.
 * EnsureDataBuffer attaches one on demand and may swap it, so callers must fetch GetDataBuffer
 * again after each call. A change of usage kind drops the buffer at once, and the pointer stays
 * null until the next EnsureDataBuffer acquires one of the new kind.
 */
#include "runtime/gfxdevice/gles/DrawBufferGLES.h"

#include "runtime/gfxdevice/gles/DataBufferGLES.h"

template <class Base, class UsageMapper>
DrawBufferGLES<Base, UsageMapper>::DrawBufferGLES()
    : m_UsageKind(UsageMapper::KindForUsageMode(0)), m_Staging(kMemDynamicArray)
{
}

template <class Base, class UsageMapper> DrawBufferGLES<Base, UsageMapper>::~DrawBufferGLES()
{
    ReleaseDataBuffer();
}

template <class Base, class UsageMapper> void DrawBufferGLES<Base, UsageMapper>::ReleaseDataBuffer()
{
    if (m_DataBuffer != nullptr)
        m_DataBuffer->Release();
    m_DataBuffer = nullptr;
}

template <class Base, class UsageMapper>
void DrawBufferGLES<Base, UsageMapper>::SetUsageKindForMode(int usageMode)
{
    int kind = UsageMapper::KindForUsageMode(usageMode);
    if (kind == m_UsageKind)
        return;
    m_UsageKind = kind;
    ReleaseDataBuffer();
}

template <class Base, class UsageMapper>
void DrawBufferGLES<Base, UsageMapper>::EnsureDataBuffer(int wantedSize)
{
    // Kind 3 buffers are written by the GPU, so their storage must exist
    // before anything is uploaded.
    const bool gpuWritten = m_UsageKind == 3;
    if (m_DataBuffer != nullptr)
    {
        // A 1024-byte buffer serves a request for 512 bytes but is swapped for one of 2048. The
        // old contents are not carried over.
        if (m_DataBuffer->GetSize() < wantedSize || m_DataBuffer->IsInFlight())
            ReleaseDataBuffer();
        else
        {
            if (gpuWritten)
                m_DataBuffer->EnsureStorage(wantedSize);
            return;
        }
    }
    m_DataBuffer = DataBufferPoolGLES::Get().Acquire(wantedSize, m_UsageKind, false);
    if (gpuWritten)
        m_DataBuffer->EnsureStorage(wantedSize);
}

// The member definitions live in this source file, so both instantiations that the header declares
// extern must be emitted here, or users fail to link.
template class DrawBufferGLES<VertexBuffer, VertexBufferUsageMapperGLES>;
template class DrawBufferGLES<IndexBuffer, IndexBufferUsageMapperGLES>;
