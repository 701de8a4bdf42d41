#pragma once

#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/gfxdevice/GpuProgramParameters.h"

class CallLayerGLES;
class DataBufferGLES;

// The device's uniform blocks: a CPU shadow per block (name, size), written by
// value buffers and the built-in matrices, uploaded before a draw only when a
// write changed its bytes, into a fresh pooled buffer when the old one may
// still be read by the GPU.
class ConstantBufferSetGLES
{
public:
    struct Record
    {
        uint8_t* shadow;        // size bytes, zero-filled at first
        DataBufferGLES* buffer; // usage kind 8, from the pool
        int32_t size;
        int16_t binding; // -1: not bound yet
        uint8_t dirty;
    };

    ConstantBufferSetGLES() = default;
    ~ConstantBufferSetGLES() { Clear(); }
    ConstantBufferSetGLES(const ConstantBufferSetGLES&) = delete;
    ConstantBufferSetGLES& operator=(const ConstantBufferSetGLES&) = delete;

    // A block seen again (same name and size) is kept as it is.
    void Register(int32_t name, int32_t size);
    // Copies bytes into the block at offset when they differ; nothing for an
    // unknown block or a write outside it.
    void Write(ConstantBufferKey key, int binding, int offset, const void* bytes, int size);
    // Uploads the changed blocks and binds every bound one.
    void Upload(CallLayerGLES& layer);
    // Marks the bound blocks' buffers used by the draw just issued.
    void MarkUsed();
    // Frees the shadows and hands the buffers back to the pool.
    void Clear();

    size_t GetCount() const { return m_Keys.size(); }
    const Record* Find(ConstantBufferKey key) const;
    int GetUploadCount() const { return m_Uploads; }

private:
    Record* FindRecord(ConstantBufferKey key);

    dynamic_array<ConstantBufferKey> m_Keys = dynamic_array<ConstantBufferKey>(kMemGfxDevice);
    dynamic_array<Record> m_Records = dynamic_array<Record>(kMemGfxDevice);
    int m_Uploads = 0;
};
