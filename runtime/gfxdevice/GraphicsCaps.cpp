/*
 * Holds the process-wide record of what the graphics device can do, and derives two answers from
 * it. The record starts with conservative defaults that the device overwrites.
 * CompleteGraphicsCapabilities then sets fields that depend on several others, so it has to run
 * once those are final. CheckRequiredGraphicsApi only reads the record and turns an OpenGL ES
 * version that is too low into a message for the user.
 */
#include "runtime/gfxdevice/GraphicsCaps.h"

#include <climits>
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

GraphicsCapsGLES::GraphicsCapsGLES()
{
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
}

// The strings and gles have run their own constructors before this body. The memset clears the
// bytes from shaderLevel up to gles, so it relies on the declaration order: a string declared
// between those two would be overwritten after its construction.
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
    // -1 sets every bit of a sample mask, so until real masks are written each sample count reads
    // as supported.
    for (int32_t& info : renderTextureFormatInfo)
        info = -1;
    hasClearWithoutQuad = true;
    hasShadowCollectorPass = true;
    hasRenderTargetArrays = true;
    hasES3Features = true;
    immediateUsesDynamicVBO = true;
    clearRespectsViewport = true;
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

namespace
{
// The OpenGL ES levels a rule applies to, the GL versions (major * 10 + minor)
// it refuses, and its message (renderer, then major and minor version).
struct RequiredApiRule
{
    int firstLevel, lastLevel;
    int firstRefusedVersion, lastRefusedVersion;
    const char* message;
};

// Both ranges are inclusive and the first matching rule gives the message. At level 3, version 30
// is refused by the first rule while 31 matches none. Level 2 has a separate text for version 0,
// which prints no version.
const RequiredApiRule kRequiredApiRules[] = {
    {3, 4, INT_MIN, 30,
     "OpenGL ES 3.1 is required. Your GPU (%s) or OpenGL ES drivers only supports OpenGL %i.%i"},
    {1, 1, INT_MIN, 19,
     "OpenGL ES 2.0 is required. Your GPU (%s) or OpenGL ES drivers only supports OpenGL %i.%i"},
    {2, 2, 0, 0, "Your GPU (%s) or driver doesn't support OpenGL ES 3"},
    {2, 2, 1, 29, "OpenGL ES 3.0 is required. Your GPU (%s) or OpenGL ES drivers only supports OpenGL %i.%i"},
};
} // namespace

EngineString CheckRequiredGraphicsApi(const GraphicsCapabilities& caps, GfxDeviceRenderer renderer)
{
    if (renderer != kGfxRendererOpenGLES20 && renderer != kGfxRendererOpenGLES3x)
        return EngineString();
    int level = caps.gles.glesLevel;
    int major = caps.gles.glMajorVersion;
    int minor = caps.gles.glMinorVersion;
    int version = major * 10 + minor;
    for (const RequiredApiRule& rule : kRequiredApiRules)
    {
        if (level < rule.firstLevel || level > rule.lastLevel || version < rule.firstRefusedVersion ||
            version > rule.lastRefusedVersion)
            continue;
        return EngineString(
            FormatTempString(rule.message, caps.rendererString.c_str(), major, minor).c_str());
    }
    return EngineString();
}
