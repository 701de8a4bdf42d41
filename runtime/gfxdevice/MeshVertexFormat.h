#pragma once

#include <cstdint>
#include <map>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/memory/LabelAllocator.h"
#include "runtime/gfxdevice/VertexChannels.h"

class GfxDevice;
class VertexDeclaration;
struct VertexStream;

// One distinct vertex layout that meshes, batching or immediate mode draw with,
// interned once by the manager. It hands out the device declarations for the
// channels a draw asks for, filling texture coordinates a layout lacks from its
// highest lower set and the channels the device requires from constant default
// streams, and caches them by (channels, extra format).
//
// Declarations belong to the device that made them; when a device goes away
// (GfxDevice's destructor) every cache forgets them.
class MeshVertexFormat
{
public:
    MeshVertexFormat(int32_t id, const VertexChannelsLayout& layout, bool useRealDevice);
    ~MeshVertexFormat() = default;
    MeshVertexFormat(const MeshVertexFormat&) = delete;
    MeshVertexFormat& operator=(const MeshVertexFormat&) = delete;

    // The declaration for the requested channels, with the streams of an extra
    // format (another mesh's additional streams) after this one's. Made on the
    // given device, else on the real device (useRealDevice) or the current one.
    VertexDeclaration* GetVertexDeclaration(ChannelMask requestedChannels,
                                            const MeshVertexFormat* extraFormat, GfxDevice* device = nullptr);

    int32_t GetID() const { return m_ID; }
    ChannelMask GetChannelMask() const { return m_ChannelMask; }
    const VertexChannelsLayout& GetLayout() const { return m_Layout; }
    // Streams the layout uses: the highest stream of a present channel plus one.
    int GetStreamCount() const;
    // The 8 entries a declaration for (requested, extra) is made from.
    VertexChannelsLayout BuildDeclarationLayout(ChannelMask requestedChannels,
                                                const MeshVertexFormat* extraFormat) const;
    size_t GetCachedDeclarationCount() const { return m_Cache.size(); }
    void ForgetDeclarations() { m_Cache.clear(); }

private:
    // The requested channels the declaration serves: present ones, required
    // ones (from default streams) and texture coordinates (from a lower set).
    ChannelMask EffectiveChannels(ChannelMask requestedChannels, const MeshVertexFormat* extraFormat) const;

    struct CacheEntry
    {
        uint64_t key;
        VertexDeclaration* declaration;
    };

    int32_t m_ID;
    ChannelMask m_ChannelMask;
    VertexChannelsLayout m_Layout;
    dynamic_array<CacheEntry> m_Cache = dynamic_array<CacheEntry>(kMemGeometry);
    bool m_UseRealDevice;
};

// Interns layouts: one format per distinct 32-byte channel layout, with ids 1,
// 2, ... in order of creation; formats live until shutdown. Reached from the
// main thread (the device runs without a render thread).
class MeshVertexFormatManager
{
public:
    MeshVertexFormatManager() = default;
    ~MeshVertexFormatManager();
    MeshVertexFormatManager(const MeshVertexFormatManager&) = delete;
    MeshVertexFormatManager& operator=(const MeshVertexFormatManager&) = delete;

    MeshVertexFormat* GetOrCreateVertexFormat(const VertexChannelsLayout& layout);
    // The default formats packed into stream 0 in channel order.
    MeshVertexFormat* GetOrCreateVertexFormatForMask(ChannelMask channelMask);
    void ForgetDeclarations();
    size_t GetFormatCount() const { return m_Formats.size(); }

private:
    using Map =
        std::map<VertexChannelsLayout, MeshVertexFormat*, std::less<VertexChannelsLayout>,
                 LabelAllocator<std::pair<const VertexChannelsLayout, MeshVertexFormat*>, kMemGeometry>>;
    Map m_Formats;
    int32_t m_LastID = 0;
};

MeshVertexFormatManager& GetMeshVertexFormatManager();
// Called by every device as it goes away.
void ForgetVertexFormatDeclarations();

// Appends to streams (streamCount entries used, room for 4) one default stream
// per kind the channels requested & ~present & requiredVertexChannels need, in
// ascending channel order: the normal/tangent buffer for "NORMAL" and
// "TANGENT", the other buffer for the rest, stride 8. Returns the new count.
int AddDefaultVertexStreams(GfxDevice& device, VertexStream* streams, int streamCount, uint32_t vertexCount,
                            ChannelMask requestedChannels, ChannelMask presentChannels);
