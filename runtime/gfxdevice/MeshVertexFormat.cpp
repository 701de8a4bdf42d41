/*
 * Turns vertex channel layouts into device vertex declarations and supplies the constant streams
 * that stand in for required channels a mesh lacks. The manager interns one format per layout, and
 * each format keeps a sorted cache of the declarations it has obtained. A draw's vertex streams
 * have to follow the numbering chosen in BuildDeclarationLayout: the format's own streams first,
 * then those of the extra format, then the defaults. Cached pointers belong to a device, so they
 * are dropped when a device goes away.
 */
#include "runtime/gfxdevice/MeshVertexFormat.h"

#include "runtime/foundation/statics/RuntimeStatic.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gfxdevice/GraphicsCaps.h"

namespace
{
RuntimeStatic<MeshVertexFormatManager> g_MeshVertexFormatManager("MeshVertexFormatManager", "Managers",
                                                                 kMemGeometry, kRuntimeStaticCreateOnInit);

int StreamCountOf(const VertexChannelsLayout& layout)
{
    // Starting at -1 makes a layout without present channels count 0 streams. Gaps are counted:
    // channels on streams 0 and 2 give 3.
    int highest = -1;
    for (const ChannelInfo& channel : layout.channels)
        if (channel.dimension != 0 && channel.stream > highest)
            highest = channel.stream;
    return highest + 1;
}
} // namespace

MeshVertexFormat::MeshVertexFormat(int32_t id, const VertexChannelsLayout& layout, bool useRealDevice)
    : m_ID(id), m_ChannelMask(0), m_Layout(layout), m_UseRealDevice(useRealDevice)
{
    for (int c = 0; c < kVertexChannelCount; ++c)
        if (layout.channels[c].dimension != 0)
            m_ChannelMask |= 1u << c;
}

int MeshVertexFormat::GetStreamCount() const
{
    return StreamCountOf(m_Layout);
}

ChannelMask MeshVertexFormat::EffectiveChannels(ChannelMask requestedChannels,
                                                const MeshVertexFormat* extraFormat) const
{
    // The extra format's channels count as present too: its streams are bound
    // for exactly those.
    ChannelMask present = m_ChannelMask | (extraFormat != nullptr ? extraFormat->m_ChannelMask : 0);
    // Texture coordinate bits survive even when absent here, because a lower set may fill them.
    // Other channels that are neither present nor required are dropped from the request.
    return requestedChannels &
           (present | GetGraphicsCapabilities().requiredVertexChannels | kChannelMaskTexCoords);
}

VertexChannelsLayout MeshVertexFormat::BuildDeclarationLayout(ChannelMask requestedChannels,
                                                              const MeshVertexFormat* extraFormat) const
{
    ChannelMask defaultChannels = GetGraphicsCapabilities().requiredVertexChannels;
    ChannelMask effective = EffectiveChannels(requestedChannels, extraFormat);
    VertexChannelsLayout layout = {};
    int ownStreams = StreamCountOf(m_Layout);
    // An empty layout still reserves stream 0, so later streams start at 1 or above. With one own
    // stream and a one-stream extra format, the extra's stream 0 becomes 1 and the first default
    // stream is 2.
    int nextStream = ownStreams > 0 ? ownStreams : 1;
    VertexChannelsLayout extra = {};
    if (extraFormat != nullptr)
    {
        extra = extraFormat->m_Layout;
        for (ChannelInfo& channel : extra.channels)
            if (channel.dimension != 0)
                channel.stream = uint8_t(channel.stream + nextStream);
        nextStream += extraFormat->GetStreamCount();
    }
    int defaultStream[2] = {-1, -1};
    ChannelInfo lastTexCoord;
    // The loop stops above the highest effective bit, and an effective mask of 0 skips it
    // entirely.
    for (int c = 0; c < kVertexChannelCount && (1u << c) <= effective; ++c)
    {
        ChannelInfo candidate = m_Layout.channels[c];
        // Where both formats have a channel, the extra format's entry wins.
        if (extra.channels[c].dimension != 0)
            candidate = extra.channels[c];
        bool isTexCoord = (kChannelMaskTexCoords & (1u << c)) != 0;
        // Recorded before the request test below, so a set that is present but not requested can
        // still feed a higher one. If only set 1 is requested and only set 0 exists, set 1 reads
        // set 0's data.
        if (isTexCoord && candidate.dimension != 0)
            lastTexCoord = candidate;
        if ((effective & (1u << c)) == 0)
            continue;
        if (candidate.dimension != 0)
            layout.channels[c] = candidate;
        else if (isTexCoord && lastTexCoord.dimension != 0)
            layout.channels[c] = lastTexCoord;
        else if ((defaultChannels & (1u << c)) != 0)
        {
            int kind = GfxDevice::GetDefaultChannelBufferIndex(c);
            // Each kind gets its stream number at its first use in ascending channel order.
            // AddDefaultVertexStreams walks the channels in the same direction, and the two orders
            // must stay matched for the buffers to meet their declaration entries.
            if (defaultStream[kind] < 0)
                defaultStream[kind] = nextStream++;
            uint8_t offset = c == kVertexChannelNormal || c == kVertexChannelColor ? 0 : 4;
            layout.channels[c] = ChannelInfo{uint8_t(defaultStream[kind]), offset, kChannelFormatColor, 4};
        }
    }
    return layout;
}

VertexDeclaration* MeshVertexFormat::GetVertexDeclaration(ChannelMask requestedChannels,
                                                          const MeshVertexFormat* extraFormat,
                                                          GfxDevice* device)
{
    ChannelMask effective = EffectiveChannels(requestedChannels, extraFormat);
    // The effective mask fills the low 32 bits and the extra format's id the high ones: mask 5
    // with id 3 gives 0x300000005. Manager ids start at 1, which leaves 0 for no extra format.
    // Requests differing only in dropped channels share an entry.
    uint64_t key =
        uint64_t(effective) | (uint64_t(extraFormat != nullptr ? uint32_t(extraFormat->m_ID) : 0) << 32);
    // Lower-bound search: low ends at the first key not less than the wanted one, which is also
    // where a new entry must be inserted to keep the cache sorted.
    size_t low = 0, high = m_Cache.size();
    while (low < high)
    {
        size_t middle = (low + high) / 2;
        if (m_Cache[middle].key < key)
            low = middle + 1;
        else
            high = middle;
    }
    if (low < m_Cache.size() && m_Cache[low].key == key)
        return m_Cache[low].declaration;
    // The device matters only on a miss, since the key does not include it. That is why the cache
    // has to be cleared when a device goes away.
    if (device == nullptr)
        device = m_UseRealDevice ? GetRealGfxDevice() : CurrentGfxDeviceUnchecked();
    // Nothing is cached without a device, so a later call can still create the declaration.
    if (device == nullptr)
        return nullptr;
    VertexDeclaration* declaration =
        device->GetVertexDeclaration(BuildDeclarationLayout(requestedChannels, extraFormat));
    CacheEntry entry{key, declaration};
    m_Cache.insert(m_Cache.begin() + low, entry);
    return declaration;
}

MeshVertexFormatManager::~MeshVertexFormatManager()
{
    for (auto& entry : m_Formats)
        TavroDelete(entry.second, kMemGeometry);
}

MeshVertexFormat* MeshVertexFormatManager::GetOrCreateVertexFormat(const VertexChannelsLayout& layout)
{
    Map::iterator found = m_Formats.find(layout);
    if (found != m_Formats.end())
        return found->second;
    // Passing false makes the format's declarations come from the current device when the caller
    // names none.
    MeshVertexFormat* format = TavroNew<MeshVertexFormat>(kMemGeometry, ++m_LastID, layout, false);
    m_Formats.emplace(layout, format);
    return format;
}

MeshVertexFormat* MeshVertexFormatManager::GetOrCreateVertexFormatForMask(ChannelMask channelMask)
{
    VertexChannelsLayout layout = {};
    uint32_t offset = 0;
    for (int c = 0; c < kVertexChannelCount; ++c)
    {
        if ((channelMask & (1u << c)) == 0)
            continue;
        const ChannelFormatAndDimension& format = kDefaultChannelFormats[c];
        layout.channels[c] = ChannelInfo{0, uint8_t(offset), format.format, format.dimension};
        // Channels are packed without padding: after a 12-byte channel the next starts at offset
        // 12. Offsets are stored in 8 bits, so each must stay at or below 255.
        offset += uint32_t(GetChannelFormatSize(ChannelFormat(format.format))) * format.dimension;
    }
    return GetOrCreateVertexFormat(layout);
}

void MeshVertexFormatManager::ForgetDeclarations()
{
    for (auto& entry : m_Formats)
        entry.second->ForgetDeclarations();
}

MeshVertexFormatManager& GetMeshVertexFormatManager()
{
    if (!g_MeshVertexFormatManager.Exists())
        g_MeshVertexFormatManager.Create();
    return *g_MeshVertexFormatManager.Get();
}

void ForgetVertexFormatDeclarations()
{
    // Does not create the manager, as one that does not exist has no declarations to forget.
    if (g_MeshVertexFormatManager.Exists())
        g_MeshVertexFormatManager.Get()->ForgetDeclarations();
}

int AddDefaultVertexStreams(GfxDevice& device, VertexStream* streams, int streamCount, uint32_t vertexCount,
                            ChannelMask requestedChannels, ChannelMask presentChannels)
{
    ChannelMask missing =
        requestedChannels & ~presentChannels & GetGraphicsCapabilities().requiredVertexChannels;
    bool added[2] = {false, false};
    for (int c = 0; c < kVertexChannelCount; ++c)
    {
        if ((missing & (1u << c)) == 0)
            continue;
        int kind = GfxDevice::GetDefaultChannelBufferIndex(c);
        // Channels of one kind share a single stream. When all slots are taken, further defaults
        // are left out and the count stays as it is.
        if (added[kind] || streamCount >= kMaxVertexStreams)
            continue;
        streams[streamCount++] = VertexStream{device.GetDefaultChannelBuffer(kind, int(vertexCount)), 8};
        added[kind] = true;
    }
    return streamCount;
}
