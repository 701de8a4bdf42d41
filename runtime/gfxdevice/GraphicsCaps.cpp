#include "runtime/gfxdevice/GraphicsCaps.h"

#include <cstring>

#include "runtime/foundation/memory/MemoryManager.h"

namespace
{
// Constant-initialized storage: the record is constructed on first use, so it
// exists for every static initializer that asks for it.
GraphicsCapabilities& CapabilityRecord()
{
    static GraphicsCapabilities caps;
    return caps;
}
} // namespace

GraphicsCapsGLES::GraphicsCapsGLES() : glesLevel(0), majorVersion(0), glMajorVersion(0), glMinorVersion(0) {}

GraphicsCapabilities::GraphicsCapabilities()
{
    // Every field not set below is zero; the strings are already empty.
    std::memset(&shaderLevel, 0,
                reinterpret_cast<const char*>(&gles) - reinterpret_cast<const char*>(&shaderLevel));
    shaderLevel = 20;
    requiredVertexChannels = 4;
    videoMemoryMB = 16.0f;
    maxAnisoLevel = 1;
    maxTextureUnits = 8;
    maxTextureImageUnits = 1;
    maxTextureCoords = 1;
    maxTextureSize = 256;
    maxCubeMapSize = 64;
    maxRenderTextureSize = 128;
    maxMRTs = 1;
    reportsRenderToTexture = true;
    for (int format = 0; format <= 21; ++format)
        supportsTextureFormat[format] = 1;
    supportsRenderTextureFormat[kRTFormatDefault] = 1;
    supportsRenderTextureFormat[kRTFormatDefaultHDR] = 1;
    for (int32_t& info : renderTextureFormatInfo)
        info = -1;
    hasClearWithoutQuad = true;
    hasShadowCollectorPass = true;
    hasRenderTargetArrays = true;
    hasES3Features = true;
    immediateUsesDynamicVBO = true;
}

GraphicsCapabilities& GetGraphicsCapabilities()
{
    return CapabilityRecord();
}

void CompleteGraphicsCapabilities(GraphicsCapabilities& caps, int physicalMemoryMB)
{
    bool enoughMemory = physicalMemoryMB <= 0 || physicalMemoryMB >= 450;
    caps.hasDeferredShading = caps.shaderLevel >= 30 && caps.hasRenderToTexture &&
                              caps.supportsRenderTextureFormat[kRTFormatDepth] != 0 &&
                              caps.hasNativeDepthTextureCube && caps.hasStencil && enoughMemory;
    caps.hasPrePassLighting = false;
}

EngineString CheckRequiredGraphicsApi(const GraphicsCapabilities& caps, GfxDeviceRenderer renderer)
{
    if (renderer != kGfxRendererOpenGLES20 && renderer != kGfxRendererOpenGLES3x)
        return EngineString();
    int major = caps.gles.glMajorVersion;
    int minor = caps.gles.glMinorVersion;
    int version = major * 10 + minor;
    const char* renderName = caps.rendererString.c_str();
    switch (caps.gles.glesLevel)
    {
    case 3:
    case 4:
        if (version <= 30)
            return EngineString(
                FormatTempString("OpenGL ES 3.1 is required. Your GPU (%s) or OpenGL ES drivers "
                                 "only supports OpenGL %i.%i",
                                 renderName, major, minor)
                    .c_str());
        break;
    case 1:
        if (version <= 19)
            return EngineString(
                FormatTempString("OpenGL ES 2.0 is required. Your GPU (%s) or OpenGL ES drivers "
                                 "only supports OpenGL %i.%i",
                                 renderName, major, minor)
                    .c_str());
        break;
    case 2:
        if (version == 0)
            return EngineString(
                FormatTempString("Your GPU (%s) or driver doesn't support OpenGL ES 3", renderName).c_str());
        if (version <= 29)
            return EngineString(
                FormatTempString("OpenGL ES 3.0 is required. Your GPU (%s) or OpenGL ES drivers "
                                 "only supports OpenGL %i.%i",
                                 renderName, major, minor)
                    .c_str());
        break;
    }
    return EngineString();
}
