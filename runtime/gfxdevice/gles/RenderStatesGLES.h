#pragma once

#include <cstdint>

#include "runtime/gfxdevice/GfxDeviceTypes.h"

// The device's render-state objects: the engine's description with its GL
// translation beside it, made once per distinct description and set by pointer.

// Blend classes: which kinds of operation a blend state uses.
enum BlendClassGLES : uint8_t
{
    kBlendClassOrdinary = 0,
    kBlendClassMinMax = 1,
    kBlendClassAdvanced = 2,
};

struct BlendStateGLES : DeviceBlendState
{
    uint16_t srcColor, dstColor, srcAlpha, dstAlpha; // GL factors, description bytes 4..7
    uint16_t colorOp, alphaOp;                       // GL operations, bytes 8 and 9
    uint8_t blendClass;                              // BlendClassGLES bits
};

struct DepthStateGLES : DeviceDepthState
{
    uint16_t glFunction;
};

struct DepthStencilStateGLES : DeviceStencilState
{
    uint16_t frontFunction, frontPass, frontFail, frontDepthFail;
    uint16_t backFunction, backPass, backFail, backDepthFail;
};

struct RasterStateGLES : DeviceRasterState
{
};

BlendStateGLES MakeBlendStateGLES(const BlendStateDesc& desc);
DepthStateGLES MakeDepthStateGLES(const DepthStateDesc& desc);
DepthStencilStateGLES MakeDepthStencilStateGLES(const StencilStateDesc& desc);
