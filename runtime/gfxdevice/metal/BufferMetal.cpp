// Device buffers over rotating Metal buffers, the constant-buffer ring and
// vertex declarations.
#include "runtime/gfxdevice/metal/BufferMetal.h"

#include <cstdio>
#include <cstring>

#include "platform/metal/MetalDevice.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/gfxdevice/metal/GfxDeviceMetalInternal.h"

MetalBuffer* NewMetalBuffer(MetalDevice* device, const void* bytes, size_t length)
{
    return bytes != nullptr ? MetalDeviceNewBufferWithBytes(device, bytes, length, 0)
                            : MetalDeviceNewBuffer(device, length, 0);
}

MetalBuffer* CurrentMetalBuffer(const GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return nullptr;
    if (buffer->GetKind() == GfxBuffer::kKindIndex)
        return static_cast<const IndexBufferMetal*>(buffer)->GetCurrentBuffer();
    return static_cast<const VertexBufferMetal*>(buffer)->GetCurrentBuffer();
}

template <class Base> BufferMetalImpl<Base>::~BufferMetalImpl()
{
    for (MetalBufferSlot& slot : m_Slots)
    {
        MetalRelease(slot.buffer);
        slot = MetalBufferSlot();
    }
}

template <class Base> void BufferMetalImpl<Base>::ResetStorage()
{
    MetalBufferSlot& slot = m_Slots[m_Current];
    MetalRelease(slot.buffer);
    slot.buffer = NewMetalBuffer(m_Device, nullptr, size_t(this->GetSize()));
}

template <class Base>
void BufferMetalImpl<Base>::Update(int usageMode, int tag, size_t size, const void* data)
{
    const bool dynamic = usageMode != 0;
    const int fill = dynamic ? 4 : 1;
    const bool rebuild = (usageMode != 1 && usageMode != 2) || usageMode != this->GetUsageMode();
    const uint32_t frame = MetalFrameCounter.load(std::memory_order_relaxed);
    const uint32_t completed = MetalCompletedFrame.load(std::memory_order_acquire);
    size_t length = 0;
    for (int i = 0; i < fill; ++i)
    {
        MetalBufferSlot& slot = m_Slots[i];
        // A store the GPU may still read is replaced rather than written
        // (same contents, so nothing else notices).
        const bool inFlight = slot.frameStamp > completed;
        if (slot.buffer == nullptr || MetalBufferLength(slot.buffer) != size || rebuild ||
            (data != nullptr && inFlight))
        {
            MetalRelease(slot.buffer);
            slot.buffer = NewMetalBuffer(m_Device, data, size);
        }
        else if (data != nullptr)
            std::memcpy(MetalBufferContents(slot.buffer), data, size);
        if (data != nullptr)
            slot.frameStamp = frame;
        length = MetalBufferLength(slot.buffer);
    }
    for (int i = fill; i < 4; ++i)
    {
        MetalRelease(m_Slots[i].buffer);
        m_Slots[i] = MetalBufferSlot();
    }
    m_Dynamic = dynamic;
    if (!dynamic)
        m_Current = 0;
    this->SetStorage(usageMode, tag, int32_t(length));
}

template <class Base> void* BufferMetalImpl<Base>::BeginWrite(size_t offset, size_t size)
{
    const uint32_t frame = MetalFrameCounter.load(std::memory_order_relaxed);
    if (m_Dynamic && m_RotationFrame != frame)
    {
        m_RotationFrame = frame;
        m_Current = (m_Current + 1) % 4;
        MetalBufferSlot& slot = m_Slots[m_Current];
        if (slot.frameStamp > MetalCompletedFrame.load(std::memory_order_acquire) && slot.buffer != nullptr)
        {
            MetalBuffer* copy =
                NewMetalBuffer(m_Device, MetalBufferContents(slot.buffer), MetalBufferLength(slot.buffer));
            MetalRelease(slot.buffer);
            slot.buffer = copy;
        }
        slot.frameStamp = frame;
    }
    MetalBufferSlot& slot = m_Slots[m_Current];
    if (slot.buffer == nullptr || offset + size > MetalBufferLength(slot.buffer))
        return nullptr;
    slot.writeOffset = int64_t(offset);
    slot.writeSize = int64_t(size);
    return static_cast<uint8_t*>(MetalBufferContents(slot.buffer)) + offset;
}

template <class Base> void BufferMetalImpl<Base>::EndWrite()
{
    m_Slots[m_Current].writeOffset = -1;
    m_Slots[m_Current].writeSize = -1;
}

template class BufferMetalImpl<IndexBuffer>;
template class BufferMetalImpl<VertexBuffer>;

// ---- the constant ring ----

void MetalConstantBufferRing::Release()
{
    for (int i = 0; i < 4; ++i)
    {
        MetalRelease(m_Buffers[i]);
        m_Buffers[i] = nullptr;
        m_Stamps[i] = 0;
    }
    m_Contents = nullptr;
    m_CopyPending = false;
    ForgetBindings();
}

void MetalConstantBufferRing::Advance()
{
    m_Index = (m_Index + 1) % 4;
    TakeBuffer();
    std::memset(m_StageOffsets, 0, sizeof(m_StageOffsets));
    m_BlockSize = 0;
    m_LaidOutAsPlanned = false;
}

void MetalConstantBufferRing::TakeBuffer()
{
    const uint32_t frame = MetalFrameCounter.load(std::memory_order_relaxed);
    if (m_Buffers[m_Index] == nullptr ||
        m_Stamps[m_Index] > MetalCompletedFrame.load(std::memory_order_acquire))
    {
        // The GPU keeps the one it may still read alive through its command
        // buffer; the ring lets go of it.
        MetalRelease(m_Buffers[m_Index]);
        m_Buffers[m_Index] = NewMetalBuffer(m_Device, nullptr, kBufferSize);
        char label[32];
        std::snprintf(label, sizeof(label), "ConstBuffer_%i", int(frame));
        MetalSetLabel(m_Buffers[m_Index], label);
    }
    m_Stamps[m_Index] = frame;
    m_Contents = static_cast<uint8_t*>(MetalBufferContents(m_Buffers[m_Index]));
    ForgetBindings();
    m_BlockBase = 0;
    m_CopyPending = false; // its source is in the buffer let go of
}

void MetalConstantBufferRing::StartBlock()
{
    // A copy not yet made is not needed: the new block takes its place,
    // which no draw was given.
    if (m_CopyPending)
        m_CopyPending = false;
    else
        m_BlockBase += m_BlockSize;
    m_BlockSize = 0;
    std::memset(m_StageOffsets, 0, sizeof(m_StageOffsets));
    m_LaidOutAsPlanned = false;
}

void MetalConstantBufferRing::ReserveStage(int stage, size_t bytes)
{
    if (stage <= 0 || stage >= 6)
        return;
    m_LaidOutAsPlanned = false;
    m_StageOffsets[stage] = m_BlockSize;
    m_BlockSize = (m_BlockSize + bytes + kAlignment - 1) / kAlignment * kAlignment;
}

void MetalConstantBufferRing::FinishReservation()
{
    m_BlockSize = (m_BlockSize + kAlignment - 1) / kAlignment * kAlignment;
    m_LaidOutAsPlanned = false;
    if (m_BlockBase + m_BlockSize > kBufferSize)
        TakeBuffer();
}

void MetalConstantBufferRing::BindStageBuffer(int stage, MetalRenderCommandEncoder* encoder)
{
    if (m_CopyPending)
        MakeCopy();
    MetalBuffer* buffer = m_Buffers[m_Index];
    const bool vertex = stage == 1;
    const size_t offset = m_BlockBase + m_StageOffsets[vertex ? 1 : 2];
    const MetalBuffer*& bound = m_BoundBuffers[vertex ? 0 : 1];
    if (buffer == bound && buffer != nullptr)
    {
        if (vertex)
            MetalRenderEncoderSetVertexBufferOffset(encoder, offset, 0);
        else
            MetalRenderEncoderSetFragmentBufferOffset(encoder, offset, 0);
        return;
    }
    if (vertex)
        MetalRenderEncoderSetVertexBuffer(encoder, buffer, offset, 0);
    else
        MetalRenderEncoderSetFragmentBuffer(encoder, buffer, offset, 0);
    bound = buffer;
    m_BothBound = buffer != nullptr && m_BoundBuffers[0] == buffer && m_BoundBuffers[1] == buffer;
}

void MetalConstantBufferRing::CommitBlockElsewhere()
{
    const size_t n = m_BlockSize;
    if (n == 0 || m_Contents == nullptr)
        return;
    if (m_CopyPending)
        MakeCopy(); // the block committed is itself the copy of one before
    const uint8_t* oldBlock = m_Contents + m_BlockBase;
    m_BlockBase += n;
    if (m_BlockBase + n <= kBufferSize)
    {
        m_CopySource = m_BlockBase - n;
        m_CopyPending = true;
        return;
    }
    MetalBuffer* oldBuffer = m_Buffers[m_Index];
    MetalRetain(oldBuffer); // alive for the copy as the slot moves on
    TakeBuffer();
    std::memcpy(m_Contents + m_BlockBase, oldBlock, n);
    MetalRelease(oldBuffer);
}

void MetalConstantBufferRing::MakeCopy()
{
    m_CopyPending = false;
    std::memcpy(m_Contents + m_BlockBase, m_Contents + m_CopySource, m_BlockSize);
}

// ---- vertex declarations ----

VertexDeclaration* VertexDeclarationCacheMetal::CreateDeclaration(const VertexChannelsLayout& layout)
{
    return TavroNew<VertexDeclarationMetal>(kMemGfxDevice, layout);
}

void VertexDeclarationCacheMetal::DestroyDeclaration(VertexDeclaration* declaration)
{
    TavroDelete(static_cast<VertexDeclarationMetal*>(declaration), kMemGfxDevice);
}

// ---- the device's buffer slots ----

IndexBuffer* GfxDeviceMetal::CreateIndexBuffer()
{
    IndexBufferMetal* buffer = TavroNew<IndexBufferMetal>(kMemGfxDevice, CurrentMetalDevice());
    LinkBuffer(buffer);
    return buffer;
}

VertexBuffer* GfxDeviceMetal::CreateVertexBuffer()
{
    VertexBufferMetal* buffer = TavroNew<VertexBufferMetal>(kMemGfxDevice, CurrentMetalDevice());
    LinkBuffer(buffer);
    return buffer;
}

void GfxDeviceMetal::UpdateBuffer(GfxBuffer* buffer, int usageMode, int tag, size_t size, const void* data)
{
    if (buffer == nullptr || size == 0)
        return;
    if (buffer->GetKind() == GfxBuffer::kKindIndex)
        static_cast<IndexBufferMetal*>(buffer)->Update(usageMode, tag, size, data);
    else
        static_cast<VertexBufferMetal*>(buffer)->Update(usageMode, tag, size, data);
}

void* GfxDeviceMetal::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size)
{
    if (buffer == nullptr)
        return nullptr;
    if (size == 0)
        size = size_t(buffer->GetSize()) > offset ? size_t(buffer->GetSize()) - offset : 0;
    if (buffer->GetKind() == GfxBuffer::kKindIndex)
        return static_cast<IndexBufferMetal*>(buffer)->BeginWrite(offset, size);
    return static_cast<VertexBufferMetal*>(buffer)->BeginWrite(offset, size);
}

void GfxDeviceMetal::EndBufferWrite(GfxBuffer* buffer, size_t)
{
    if (buffer == nullptr)
        return;
    if (buffer->GetKind() == GfxBuffer::kKindIndex)
        static_cast<IndexBufferMetal*>(buffer)->EndWrite();
    else
        static_cast<VertexBufferMetal*>(buffer)->EndWrite();
}

void GfxDeviceMetal::DeleteBuffer(GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    UnlinkBuffer(buffer);
    if (buffer->GetKind() == GfxBuffer::kKindIndex)
        TavroDelete(static_cast<IndexBufferMetal*>(buffer), kMemGfxDevice);
    else
        TavroDelete(static_cast<VertexBufferMetal*>(buffer), kMemGfxDevice);
}

VertexDeclaration* GfxDeviceMetal::GetVertexDeclaration(const VertexChannelsLayout& layout)
{
    return m_VertexDeclarations.GetVertexDeclaration(layout);
}

void GfxDeviceMetal::SetBufferName(GfxBuffer* buffer, const char* name)
{
    MetalSetLabel(CurrentMetalBuffer(buffer), name);
}
