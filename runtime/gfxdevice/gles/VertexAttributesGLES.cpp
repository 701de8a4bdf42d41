#include "runtime/gfxdevice/gles/VertexAttributesGLES.h"

#include "runtime/foundation/logging/Logging.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GraphicsCaps.h"
#include "runtime/gfxdevice/gles/CallLayerGLES.h"
#include "runtime/gfxdevice/gles/DataBufferGLES.h"
#include "runtime/gfxdevice/gles/DrawBufferGLES.h"

namespace
{
struct SlotBinding
{
    int location; // -1: the unnumbered texture coordinate
    int kind;
};

SlotBinding BindingForSlot(int slot)
{
    if (slot == 0)
        return {0, 0};
    if (slot == 1)
        return {1, 1};
    if (slot == 2)
        return {2, 0};
    if (slot == 3)
        return {-1, 0};
    if (slot <= 11)
        return {slot - 1, 0};
    return {slot - 12, 1};
}

uint32_t DataBufferName(VertexBuffer* buffer)
{
    if (buffer == nullptr)
        return 0;
    DataBufferGLES* data = static_cast<VertexBufferGLES*>(buffer)->GetDataBuffer();
    return data != nullptr ? data->GetName() : 0;
}
} // namespace

void BindVertexAttributesGLES(CallLayerGLES& layer, GfxDevice& device, const VertexChannelBindings& bindings,
                              const VertexChannelsLayout& channels, const AttributeStreamGLES* streams,
                              int firstVertex, int streamCount, int vertexCount)
{
    const int maxAttributes = GetGraphicsCapabilities().gles.maxVertexAttributes;
    uint32_t used = 0;
    for (int slot = 0; slot < VertexChannelBindings::kMaxTargetSlots; ++slot)
    {
        if (!bindings.IsTargetBound(slot))
            continue;
        int channel = bindings.GetSourceChannel(slot);
        if (channel < 0 || channel >= kVertexChannelCount)
            continue;
        const ChannelInfo& info = channels.channels[channel];
        if (info.dimension == 0 || info.stream > streamCount)
            continue;
        uint32_t buffer = 0;
        uint32_t stride = 0;
        if (info.stream == streamCount)
        {
            if (vertexCount == 0)
                continue;
            int which = GfxDevice::GetDefaultChannelBufferIndex(channel);
            buffer = DataBufferName(device.GetDefaultChannelBuffer(which, vertexCount));
            stride = 8;
        }
        else
        {
            buffer = streams[info.stream].buffer;
            stride = streams[info.stream].stride;
        }
        if (buffer == 0)
            continue;
        SlotBinding binding = BindingForSlot(slot);
        if (binding.location < 0)
        {
            ConsolePrintf("Warning: unspecified texcoord bound\n");
            continue;
        }
        int components = info.format == kChannelFormatColor ? 4 : info.dimension;
        int kind = info.format == kChannelFormatInt32 ? 2 : binding.kind;
        uint64_t offset = uint64_t(info.offset) + uint64_t(firstVertex) * stride;
        if (binding.location < maxAttributes)
        {
            layer.EnableVertexAttribute(binding.location, buffer, kind, components, info.format, stride,
                                        offset);
            used |= 1u << binding.location;
        }
        else
            ConsolePrintf("Warning: Exceeds maximum vertex attributes.\n");
    }
    for (int location = 1; location < maxAttributes; ++location)
    {
        if ((used & (1u << location)) == 0)
            layer.DisableVertexAttribute(location);
    }
}
