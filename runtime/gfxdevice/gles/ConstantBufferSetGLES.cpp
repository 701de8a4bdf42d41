/*
 * Keeps each uniform block as CPU bytes plus a pooled GL buffer, with keys and records at matching
 * indices of two arrays. Writes change only the CPU bytes and set a dirty flag; Upload later sends
 * dirty blocks whole and binds them. MarkUsed belongs after the draw, because the next Upload's
 * in-flight test relies on it.
 */
#include "runtime/gfxdevice/gles/ConstantBufferSetGLES.h"

#include <cstring>

#include "runtime/gfxdevice/gles/CallLayerGLES.h"
#include "runtime/gfxdevice/gles/DataBufferGLES.h"

namespace
{
constexpr int kUniformUsageKind = 8;
}

ConstantBufferSetGLES::Record* ConstantBufferSetGLES::FindRecord(ConstantBufferKey key)
{
    for (uint64_t i = 0; i < m_Keys.size(); ++i)
    {
        if (m_Keys[i] == key)
            return &m_Records[i];
    }
    return nullptr;
}

const ConstantBufferSetGLES::Record* ConstantBufferSetGLES::Find(ConstantBufferKey key) const
{
    return const_cast<ConstantBufferSetGLES*>(this)->FindRecord(key);
}

void ConstantBufferSetGLES::Register(int32_t name, int32_t size)
{
    ConstantBufferKey key = MakeConstantBufferKey(name, size);
    if (size <= 0 || FindRecord(key) != nullptr)
        return;
    Record record;
    record.shadow = static_cast<uint8_t*>(TAVRO_MALLOC(kMemGfxDevice, size_t(size)));
    std::memset(record.shadow, 0, size_t(size));
    record.buffer = DataBufferPoolGLES::Get().Acquire(size, kUniformUsageKind, false);
    record.size = size;
    record.binding = -1;
    // Starts dirty so that the zeroed shadow reaches the GPU even if nothing is written before the
    // first Upload.
    record.dirty = 1;
    m_Keys.push_back(key);
    m_Records.push_back(record);
}

void ConstantBufferSetGLES::Write(ConstantBufferKey key, int binding, int offset, const void* bytes, int size)
{
    Record* record = FindRecord(key);
    // Subtracting avoids overflow in the range test: in a 64-byte block, offset 48 with size 16
    // passes, while size 20 fails (48 > 44).
    if (record == nullptr || offset < 0 || size < 0 || offset > record->size - size)
        return;
    // Stored before the comparison, so a write of unchanged bytes can still bind the block; a
    // negative binding keeps the earlier one.
    if (binding >= 0)
        record->binding = int16_t(binding);
    uint8_t* target = record->shadow + offset;
    if (std::memcmp(target, bytes, size_t(size)) == 0)
        return;
    std::memcpy(target, bytes, size_t(size));
    record->dirty = 1;
}

void ConstantBufferSetGLES::Upload(CallLayerGLES& layer)
{
    for (Record& record : m_Records)
    {
        if (record.dirty != 0)
        {
            if (record.buffer->IsInFlight())
            {
                // An in-flight buffer goes to the pool's waiting list, so Acquire cannot hand the
                // same one back.
                record.buffer->Release();
                record.buffer = DataBufferPoolGLES::Get().Acquire(record.size, kUniformUsageKind, false);
            }
            record.buffer->Upload(0, size_t(record.size), record.shadow);
            record.dirty = 0;
            ++m_Uploads;
        }
        if (record.binding >= 0)
            layer.BindUniformBuffer(record.binding, record.buffer->GetName());
    }
}

void ConstantBufferSetGLES::MarkUsed()
{
    for (Record& record : m_Records)
    {
        if (record.binding >= 0)
            record.buffer->MarkUsed();
    }
}

void ConstantBufferSetGLES::Clear()
{
    for (Record& record : m_Records)
    {
        TAVRO_FREE(kMemGfxDevice, record.shadow);
        // Release goes through the buffer's reference to its pool, so it is skipped once the pool
        // is destroyed.
        if (record.buffer != nullptr && DataBufferPoolGLES::Exists())
            record.buffer->Release();
    }
    m_Records.clear_dealloc();
    m_Keys.clear_dealloc();
}
