#pragma once

#include <cstdint>

#include "runtime/gfxdevice/GfxDeviceTypes.h"
#include "runtime/gfxdevice/VertexChannels.h"

class CallLayerGLES;
class GfxDevice;

// One vertex stream of a draw as the attribute binding sees it: the GL buffer
// and its stride (buffer 0: the stream is absent).
struct AttributeStreamGLES
{
    uint32_t buffer;
    uint32_t stride;
};

// Points the GL vertex attributes at the draw's streams for the shader's
// channel bindings; locations it does not use (but 0) are disabled. A channel
// whose stream index equals streamCount has no stream in the draw and is fed
// from the device's constant-attribute buffer (when vertexCount is not 0).
void BindVertexAttributesGLES(CallLayerGLES& layer, GfxDevice& device, const VertexChannelBindings& bindings,
                              const VertexChannelsLayout& channels, const AttributeStreamGLES* streams,
                              int firstVertex, int streamCount, int vertexCount);
