#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <map>

#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/gfxdevice/ComputeTypes.h"
#include "runtime/gfxdevice/GfxBuffer.h"
#include "runtime/gfxdevice/GfxDeviceResources.h"
#include "runtime/gfxdevice/GfxDeviceTypes.h"

// What the threaded client hands out at once for objects that only the render
// thread can make: each holds the real device's object, which stays null until
// the worker (or, without forwarding, the client itself) has created it. Only
// the side that executes the device calls ever reads or writes that field.

// Render-state records: the caller sees the device state (its description
// first); the worker binds the real state held behind it.
struct ClientBlendState : DeviceBlendState
{
    const DeviceBlendState* device = nullptr;
};
struct ClientDepthState : DeviceDepthState
{
    const DeviceDepthState* device = nullptr;
};
struct ClientStencilState : DeviceStencilState
{
    const DeviceStencilState* device = nullptr;
};
struct ClientRasterState : DeviceRasterState
{
    const DeviceRasterState* device = nullptr;
};

// Client records, one per distinct description, keyed by the description's
// first KeySize bytes compared as unsigned bytes. Records live as long as the
// map.
template <class Record, size_t KeySize> class ClientRenderStateMap
{
public:
    ClientRenderStateMap() = default;
    ~ClientRenderStateMap();
    ClientRenderStateMap(const ClientRenderStateMap&) = delete;
    ClientRenderStateMap& operator=(const ClientRenderStateMap&) = delete;

    // The record of the description, and whether it is new.
    template <class Desc> Record* FindOrInsert(const Desc& description, bool& inserted);
    size_t GetCount() const { return m_Records.size(); }

private:
    using Key = std::array<uint8_t, KeySize>;
    std::map<Key, Record*> m_Records;
};

// Surface records of the client (48 bytes): the shared description, the real
// device's record and the usage state (0 nothing since the last reset,
// 1 cleared, 2 drawn to, 3 unbound after use).
struct ClientSurface : RenderSurfaceBase
{
    RenderSurfaceBase* device;
    int32_t usage;
    int32_t reserved;
};
static_assert(sizeof(ClientSurface) == 48, "a client surface record is 48 bytes");

inline ClientSurface* AsClientSurface(RenderSurfaceBase* surface)
{
    return static_cast<ClientSurface*>(surface);
}

// The fields every client buffer adds: the real buffer and the staging block
// of an open BeginBufferWrite.
struct ThreadedBuffer
{
    GfxBuffer* real = nullptr;
    uint8_t* staging = nullptr;
    size_t stagingOffset = 0;
    size_t stagingSize = 0;
};

class ThreadedVertexBuffer final : public VertexBuffer, public ThreadedBuffer
{
};
class ThreadedIndexBuffer final : public IndexBuffer, public ThreadedBuffer
{
};

// The client fields of a client buffer, whichever its kind; null for null.
ThreadedBuffer* AsThreadedBuffer(GfxBuffer* buffer);
// The real buffer behind a client buffer (null for null).
GfxBuffer* RealBuffer(GfxBuffer* buffer);
VertexBuffer* RealVertexBuffer(VertexBuffer* buffer);
IndexBuffer* RealIndexBuffer(IndexBuffer* buffer);
// Runs the wrapper's destructor and frees it.
void DestroyThreadedBuffer(GfxBuffer* buffer);

class ThreadedGPUSkinPoseBuffer final : public GPUSkinPoseBuffer
{
public:
    int GetBoneCount() const override { return boneCount; }

    int boneCount = 0;
    GPUSkinPoseBuffer* real = nullptr;
};

class ThreadedVertexDeclaration final : public VertexDeclaration
{
public:
    VertexDeclaration* real = nullptr;
    bool created = false;
};

// One wrapper per layout; the real declarations belong to the real device's
// own cache, so clearing this one sends nothing to the device.
class ThreadedVertexDeclarationCache final : public VertexDeclarationCache
{
public:
    ~ThreadedVertexDeclarationCache() override { Clear(); }
    VertexDeclaration* CreateDeclaration(const VertexChannelsLayout& layout) override;
    void DestroyDeclaration(VertexDeclaration* declaration) override;
};

inline VertexDeclaration* RealDeclaration(VertexDeclaration* declaration)
{
    return declaration != nullptr ? static_cast<ThreadedVertexDeclaration*>(declaration)->real : nullptr;
}

// A compute program handed out by the client: the real device's program.
struct ClientComputeProgram : ComputeProgramHandle
{
    ComputeProgramHandle* device = nullptr;
};

inline ComputeProgramHandle* RealComputeProgram(ComputeProgramHandle* program)
{
    return program != nullptr ? static_cast<ClientComputeProgram*>(program)->device : nullptr;
}

template <class Record, size_t KeySize> ClientRenderStateMap<Record, KeySize>::~ClientRenderStateMap()
{
    for (auto& entry : m_Records)
        TavroDelete(entry.second, kMemGfxDevice);
}

template <class Record, size_t KeySize>
template <class Desc>
Record* ClientRenderStateMap<Record, KeySize>::FindOrInsert(const Desc& description, bool& inserted)
{
    static_assert(sizeof(Desc) >= KeySize, "the key is the first bytes of the description");
    Key key;
    std::memcpy(key.data(), &description, KeySize);
    auto found = m_Records.find(key);
    if (found != m_Records.end())
    {
        inserted = false;
        return found->second;
    }
    Record* record = TavroNew<Record>(kMemGfxDevice);
    record->sourceState = description;
    m_Records.emplace(key, record);
    inserted = true;
    return record;
}
