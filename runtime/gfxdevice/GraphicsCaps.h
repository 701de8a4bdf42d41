#pragma once

#include <cstdint>

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/gfxdevice/GfxDeviceTypes.h"
#include "runtime/graphics/image/TextureFormat.h"

constexpr int kTextureFormatSlotCount = kTexFormatTotalCount;
constexpr int kRenderTextureFormatSlotCount = kRTFormatCount;
constexpr int kRenderTextureFormatInfoCount = 47;

// The OpenGL ES part of the capability record. The OpenGL ES capability
// detection fills it and adds its extension and limit flags here.
struct GraphicsCapsGLES
{
    GraphicsCapsGLES();

    // 1 ES 2.0, 2 ES 3.0, 3 and 4 the ES 3.1 levels, up to 13 (desktop core).
    int32_t glesLevel;
    // The major version parsed from the version string.
    int32_t majorVersion;
    int32_t glMajorVersion;
    int32_t glMinorVersion;
};

// What the current graphics device can do: built with conservative defaults,
// filled by the device at creation, completed once after it, read everywhere.
struct GraphicsCapabilities
{
    GraphicsCapabilities();

    EngineString rendererString;
    EngineString vendorString;
    EngineString versionString;
    EngineString apiName;
    EngineString driverVersionString;

    int32_t shaderLevel;
    ChannelMask requiredVertexChannels;
    float videoMemoryMB;
    bool usesOpenGLClipSpace;
    bool needsHalfTexelOffset;
    int32_t maxAnisoLevel;
    int32_t maxTextureUnits;
    int32_t maxTextureImageUnits;
    int32_t maxTextureCoords;
    int32_t maxTextureSize;
    int32_t maxCubeMapSize;
    int32_t maxRenderTextureSize;
    int32_t maxMRTs;
    bool hasClipControl;
    bool hasAnisoFilter;
    bool hasMipLevelBias;
    bool hasMipMaxLevel;
    bool hasStereoscopic3D;
    bool hasMultiSample;
    bool hasMultiSampleAutoResolve;
    bool disableCameraMultiSample;
    bool hasSeparateAlphaBlend;
    bool hasSeparateBlendEquation;
    bool hasBlendLogicOps;
    bool hasBlendMinMax;
    bool hasBlendMultiplyModes;
    bool hasBlendAdvanced;
    bool hasBlendAdvancedCoherent;
    uint8_t hasMipMapGenerationFormats;
    bool reportsRenderToTexture;
    bool hasTimerQuery;
    bool hasRenderTargetStencil;
    uint8_t supportsTextureFormat[kTextureFormatSlotCount];
    uint8_t supportsRenderTextureFormat[kRenderTextureFormatSlotCount];
    uint8_t supportsRandomWriteFormat[kRenderTextureFormatSlotCount];
    // Per render-texture format: bit n set when n samples are supported.
    int32_t renderTextureFormatInfo[kRenderTextureFormatInfoCount];
    bool isGLES2Class;
    bool hasNativeQuads;
    bool has3DTextures;
    int32_t npotSupport;              // 0 none, 1 restricted, 2 full
    int32_t npotRenderTextureSupport; // the same for render textures
    // Compressed textures need power-of-two sizes where support is not full.
    bool npotCompressedNeedsPowerOfTwo;
    bool hasNPOTMipmaps;
    bool hasSRGBReadWrite;
    bool hasComputeShaders;
    bool hasInstancing;
    bool hasClearWithoutQuad;
    bool hasRenderToTexture;
    bool hasRenderToCubemap;
    bool hasRenderTo3DTexture;
    bool hasFramebufferColorRead;
    bool hasShadowCollectorPass;
    bool hasRenderTargetArrays;
    bool hasNativeDepthTextureCube;
    bool hasNativeDepthTexture;
    bool hasStencilInDepthTexture;
    bool hasNativeShadowMaps;
    bool hasRenderTargetDiscard;
    bool hasDeferredLightPassBlend;
    bool hasStencil;
    bool hasES3Features;
    bool hasGPUSkinning;
    bool hasHalfFloatVertex;
    bool hasByteNormalVertex;
    uint8_t usesVertexColorBGRA;
    bool hasTextAlphaInRed;
    bool hasFramebufferFetch;
    bool immediateUsesDynamicVBO;
    bool bindsGenericVertexAttributes;
    bool hasDeferredShading;
    bool hasPrePassLighting;
    uint32_t hasSparseTextures;
    bool isGLES2;
    bool renderTextureCreateAlternatePath;
    bool buggyRenderTexture;
    bool buggyRenderTextureDimension;
    bool buggyShadowMap;
    bool hasDepthStencilResolve;
    bool buggySRGBBlit;
    bool buggyRenderTargetSwitch;
    bool buggyClear;
    bool buggyDepthCopy;
    bool buggyShadows;

    GraphicsCapsGLES gles;
};

// The process-wide record; usable from static initialization on.
GraphicsCapabilities& GetGraphicsCapabilities();

// The step after device creation: deferred shading needs shader level 30,
// render textures, depth render textures, depth cube maps, stencil and at least
// 450 MB of memory (or an unknown amount, physicalMemoryMB 0); pre-pass
// lighting is off.
void CompleteGraphicsCapabilities(GraphicsCapabilities& caps, int physicalMemoryMB);

// Why the device cannot run the player, or empty when it can. Only OpenGL ES
// devices are checked.
EngineString CheckRequiredGraphicsApi(const GraphicsCapabilities& caps, GfxDeviceRenderer renderer);
