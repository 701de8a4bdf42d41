/*
 * Wraps GL buffer objects and recycles them through one pool. MarkUsed stamps a buffer with the
 * pool's frame number, and Release compares that stamp with the last completed frame to choose
 * between a waiting list and a free list. EndFrame closes a frame: it advances the counters, moves
 * finished buffers to the free lists and trims idle ones every tenth frame. GL work goes through
 * whichever call layer is current.
 */
#include "runtime/gfxdevice/gles/DataBufferGLES.h"

#include <algorithm>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/gfxdevice/GraphicsCaps.h"
#include "runtime/gfxdevice/gles/CallLayerGLES.h"

namespace
{
DataBufferPoolGLES* g_Pool = nullptr;

const uint32_t kUsageHints[DataBufferGLES::kUsageKindCount] = {
    GL_STATIC_DRAW, GL_DYNAMIC_DRAW, GL_STREAM_DRAW,  GL_STATIC_COPY,  GL_STATIC_DRAW, GL_DYNAMIC_DRAW,
    GL_STREAM_DRAW, GL_STATIC_DRAW,  GL_DYNAMIC_DRAW, GL_DYNAMIC_DRAW, GL_DYNAMIC_DRAW};

bool IsValidKind(int kind)
{
    return kind >= 0 && kind < DataBufferGLES::kUsageKindCount;
}
} // namespace

DataBufferGLES::DataBufferGLES(DataBufferPoolGLES& pool, int size, int usageKind, bool clear)
    : m_Pool(pool), m_Size(size), m_UsageKind(usageKind)
{
    if (IsValidKind(usageKind))
        m_UsageHint = kUsageHints[usageKind];
    else
    {
        ConsolePrintf("ERROR: Invalid DataBufferGLES usage: %d", usageKind);
        m_UsageHint = GL_DYNAMIC_DRAW;
    }
    // Without clear no GL object is made here: m_Size only records the wanted size, and the first
    // call that needs storage creates it.
    if (clear)
    {
        Allocate(size, nullptr);
        CallLayerGLES& layer = m_Pool.Layer();
        if (layer.Caps().gles.hasClearBufferData)
            layer.ClearBuffer(m_Name, GetBindTarget());
        else
            layer.ClearBufferSubData(m_Name, GetBindTarget(), 0, size_t(size));
    }
}

DataBufferGLES::~DataBufferGLES()
{
    // Layer() dereferences the current layer, so the GL name can be deleted only while there is
    // one.
    if (m_Name != 0 && GetCurrentCallLayerGLES() != nullptr)
        m_Pool.Layer().DeleteBuffer(m_Name);
}

int DataBufferGLES::GetBindTarget() const
{
    const GraphicsCapsGLES& gles = m_Pool.Layer().Caps().gles;
    const int generic = gles.hasCopyBuffer ? kBufferTargetCopyWrite : kBufferTargetArray;
    if (m_UsageKind >= 0 && m_UsageKind <= 2)
        return gles.bindsBuffersToTheirTarget ? kBufferTargetArray : generic;
    if (m_UsageKind >= 4 && m_UsageKind <= 6)
        return gles.bindsBuffersToTheirTarget ? kBufferTargetElementArray
               : gles.hasCopyBuffer           ? kBufferTargetCopyWrite
                                              : kBufferTargetElementArray;
    if (m_UsageKind == 3 || (m_UsageKind >= 7 && m_UsageKind <= 10))
        return generic;
    return -1;
}

void DataBufferGLES::Allocate(int size, const void* data)
{
    CallLayerGLES& layer = m_Pool.Layer();
    if (m_Name == 0)
        m_Name = layer.CreateBuffer(GetBindTarget(), size_t(size), data, m_UsageHint);
    else
        layer.BufferData(m_Name, GetBindTarget(), size_t(size), data, m_UsageHint);
    m_Size = size;
    m_StorageValid = true;
}

void DataBufferGLES::EnsureStorage(int size)
{
    // Growing replaces the storage without keeping the old contents; a smaller request leaves the
    // buffer and m_Size as they are.
    if (!m_StorageValid || m_Size < size)
        Allocate(size, nullptr);
}

void DataBufferGLES::Upload(size_t offset, size_t size, const void* data)
{
    if (!m_StorageValid)
    {
        // A full-size first upload creates and fills the storage in one call; a partial one first
        // needs storage of the full size to write into.
        if (offset == 0 && size == size_t(m_Size))
        {
            Allocate(m_Size, data);
            return;
        }
        Allocate(m_Size, nullptr);
    }
    if (data != nullptr)
        m_Pool.Layer().BufferSubData(m_Name, GetBindTarget(), offset, size, data);
}

void* DataBufferGLES::Map(size_t offset, size_t size, uint32_t access)
{
    EnsureStorage(m_Size);
    return m_Pool.Layer().MapBufferRange(m_Name, GetBindTarget(), offset, size, access);
}

void DataBufferGLES::FlushMapped(size_t offset, size_t size)
{
    CallLayerGLES& layer = m_Pool.Layer();
    if (layer.Caps().gles.hasMapBufferRange)
        layer.FlushMappedBufferRange(m_Name, GetBindTarget(), offset, size);
}

void DataBufferGLES::Unmap()
{
    m_Pool.Layer().UnmapBuffer(m_Name, GetBindTarget());
}

void DataBufferGLES::CopyFrom(const DataBufferGLES& source, size_t sourceOffset, size_t destinationOffset,
                              size_t size)
{
    // Only the destination gets storage here; the source must already have its own.
    EnsureStorage(m_Size);
    m_Pool.Layer().CopyBufferSubData(source.m_Name, m_Name, sourceOffset, destinationOffset, size);
}

void DataBufferGLES::MarkUsed()
{
    m_LastUseFrame = m_Pool.GetFrame();
}

bool DataBufferGLES::IsInFlight() const
{
    // Stamp 0 means never used. With frame 10 and completed frame 6, a buffer last used in frame 7
    // is in flight and one last used in frame 6 is not.
    return m_LastUseFrame != 0 && m_LastUseFrame <= m_Pool.GetFrame() &&
           m_LastUseFrame > m_Pool.GetCompletedFrame();
}

void DataBufferGLES::Release()
{
    m_Pool.Release(this);
}

DataBufferPoolGLES& DataBufferPoolGLES::Get()
{
    if (g_Pool == nullptr)
        g_Pool = TavroNew<DataBufferPoolGLES>(kMemGfxDevice);
    return *g_Pool;
}

void DataBufferPoolGLES::Destroy()
{
    TavroDelete(g_Pool, kMemGfxDevice);
    g_Pool = nullptr;
}

bool DataBufferPoolGLES::Exists()
{
    return g_Pool != nullptr;
}

DataBufferPoolGLES::~DataBufferPoolGLES()
{
    DestroyAll();
}

CallLayerGLES& DataBufferPoolGLES::Layer() const
{
    return *GetCurrentCallLayerGLES();
}

DataBufferGLES* DataBufferPoolGLES::Acquire(int size, int usageKind, bool clear)
{
    if (IsValidKind(usageKind))
    {
        FreeList& list = m_Free[usageKind];
        FreeList::iterator found = list.lower_bound(size);
        // The smallest free buffer that fits is tried, and the cap limits waste: for size 100, one
        // of 100 to 149 bytes is taken and one of 150 is not. The buffer keeps its own m_Size,
        // which may exceed the request.
        if (found != list.end() && found->first < (3 * size) / 2)
        {
            DataBufferGLES* buffer = found->second;
            list.erase(found);
            if (clear)
                Layer().ClearBufferSubData(buffer->m_Name, buffer->GetBindTarget(), 0,
                                           size_t(buffer->m_Size));
            return buffer;
        }
    }
    return TavroNew<DataBufferGLES>(kMemGfxDevice, *this, size, usageKind, clear);
}

void DataBufferPoolGLES::Release(DataBufferGLES* buffer)
{
    if (buffer == nullptr)
        return;
    // An in-flight buffer waits here until EndFrame finds its frame completed; otherwise it can be
    // reused at once, keyed by its size.
    if (buffer->IsInFlight())
        m_InFlight.push_back(buffer);
    else if (IsValidKind(buffer->m_UsageKind))
        m_Free[buffer->m_UsageKind].insert({buffer->m_Size, buffer});
    else
        DeleteBuffer(buffer);
}

void DataBufferPoolGLES::EndFrame()
{
    CallLayerGLES& layer = Layer();
    const EntryPointsGLES& gl = layer.GL();
    if (layer.Caps().gles.hasFenceSync)
    {
        size_t done = 0;
        // Fences are stored in frame order, so the first unsignalled one ends the scan. The zero
        // timeout makes this a poll that does not wait for the GPU.
        for (; done < m_Fences.size(); ++done)
        {
            GLenum result = gl.glClientWaitSync(static_cast<GLsync>(m_Fences[done].sync), 0, 0);
            if (result != GL_ALREADY_SIGNALED)
                break;
            m_CompletedFrame = m_Fences[done].frame;
            gl.glDeleteSync(static_cast<GLsync>(m_Fences[done].sync));
        }
        m_Fences.erase(m_Fences.begin(), m_Fences.begin() + std::ptrdiff_t(done));
        // Created before m_Frame advances, so the fence carries the number of the frame now
        // ending; it is first polled at the next EndFrame.
        m_Fences.push_back(Fence{gl.glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0), m_Frame});
    }
    else
        ++m_CompletedFrame;
    // Without fences both counters step together and stay 4 apart, so a buffer last used in frame
    // 10 leaves the waiting list when m_Frame reaches 14.
    ++m_Frame;

    for (size_t i = 0; i < m_InFlight.size();)
    {
        DataBufferGLES* buffer = m_InFlight[i];
        if (buffer->IsInFlight())
        {
            ++i;
            continue;
        }
        // The last entry fills the gap, so i stays put to test the entry just moved in.
        m_InFlight[i] = m_InFlight.back();
        m_InFlight.pop_back();
        m_Free[buffer->m_UsageKind].insert({buffer->m_Size, buffer});
    }
    if (m_Frame % 10 == 0)
        Trim();
}

void DataBufferPoolGLES::Trim()
{
    for (FreeList& list : m_Free)
    {
        for (FreeList::iterator it = list.begin(); it != list.end();)
        {
            DataBufferGLES* buffer = it->second;
            float idle = float(uint32_t(m_Frame - buffer->m_LastUseFrame));
            // Size counts as extra age, about one point per 6000 bytes up to 50: a 6000-byte
            // buffer qualifies after about 58 idle frames, one of 600000 bytes after 9.
            float score = idle + std::min(float(buffer->m_Size) * 0.00016666666f, 50.0f);
            if (score >= 59.0f && !buffer->IsInFlight())
            {
                it = list.erase(it);
                DeleteBuffer(buffer);
            }
            else
                ++it;
        }
    }
}

void DataBufferPoolGLES::DeleteBuffer(DataBufferGLES* buffer)
{
    TavroDelete(buffer, kMemGfxDevice);
}

void DataBufferPoolGLES::DestroyAll()
{
    for (DataBufferGLES* buffer : m_InFlight)
        DeleteBuffer(buffer);
    m_InFlight.clear();
    for (FreeList& list : m_Free)
    {
        for (auto& entry : list)
            DeleteBuffer(entry.second);
        list.clear();
    }
    // Sync objects can be deleted only through a current layer that has the entry point; the fence
    // list is emptied either way.
    if (CallLayerGLES* layer = GetCurrentCallLayerGLES();
        layer != nullptr && layer->GL().glDeleteSync != nullptr)
    {
        for (const Fence& fence : m_Fences)
            layer->GL().glDeleteSync(static_cast<GLsync>(fence.sync));
    }
    m_Fences.clear();
}

size_t DataBufferPoolGLES::GetFreeCount(int usageKind) const
{
    return IsValidKind(usageKind) ? m_Free[usageKind].size() : 0;
}
