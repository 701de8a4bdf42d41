#pragma once

#include <cstdint>

#include "runtime/gfxdevice/VertexChannels.h"

// The pass the last Material.SetPass made current; GL.Begin draws with it.
// It counts only while the shader it came from is alive.
struct ImmediatePass
{
    int32_t shaderID = 0;
    const VertexChannelsInfo* channels = nullptr;
};

// Main thread only.
ImmediatePass& GetImmediatePass();
