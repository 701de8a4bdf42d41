#pragma once

#include <cstdint>

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/gfxdevice/GfxDeviceTypes.h"
#include "runtime/graphics/image/TextureFormat.h"

constexpr int kTextureFormatSlotCount = kTexFormatTotalCount;
constexpr int kRenderTextureFormatSlotCount = kRTFormatCount;
constexpr int kRenderTextureFormatInfoCount = 47;

// The OpenGL ES part of the capability record, in record order. The OpenGL ES
// capability detection fills it; the whole part is zero at construction and
// fields the detection never writes stay false.
struct GraphicsCapsGLES
{
    GraphicsCapsGLES();

    static constexpr int kMaxShaderPlatformTokens = 10;

    // 1 ES 2.0, 2 ES 3.0, 3 ES 3.1, 4 ES 3.1 with the extension pack, 5 no
    // context, 6..13 desktop core 3.2 .. 4.5; after clamping.
    int32_t glesLevel;
    bool isForceClamped;
    int32_t maxVertexAttributes; // at most 11
    int32_t maxAntiAliasingSamples;
    bool hasVertexTextureFetch;
    int32_t maxUniformBufferBindings;       // at most 64
    int32_t maxTransformFeedbackBuffers;    // at most 4
    int32_t maxShaderStorageBufferBindings; // at most 24
    int32_t maxAtomicCounterBufferBindings; // at most 8
    int32_t maxUniformBlockSize;            // bytes
    int32_t maxVertexUniformComponents;
    // The major number of a version string "OpenGL ES n.m ...", else 0.
    int32_t glesVersionFromString;
    const char* shaderPlatformTokens[kMaxShaderPlatformTokens];
    int32_t shaderPlatformTokenCount;
    int32_t backBufferFormat;    // render-texture format of framebuffer 0: 4 (5-6-5) or 0
    int32_t genericBufferTarget; // buffer target index of updates: 2 copy-write or 1 array
    bool isPowerVR, isMali, isAdreno, isTegra, isIntel, isAMD, isVivante, isNVIDIA;
    bool invalidateOnRenderPassEnd;
    bool clearOnRenderPassEnd;
    bool hasSRGB, hasSRGBDecode, hasSRGBCompressedDXT, hasSRGBCompressedPVRTC;
    bool hasES3Compatibility, hasES31Compatibility;
    bool usesRetrievableProgramBinaries;
    bool hasGeometryShaders, hasTessellation, hasUniformBuffers, hasBufferStorage;
    bool usesUniformBuffers;
    bool hasKHRDebug, hasDebugOutput;
    bool hasDebugLabel;
    bool hasBlitFramebuffer, hasReadDrawFramebuffer;
    uint32_t framebufferAttachTarget; // GL_DRAW_FRAMEBUFFER or GL_FRAMEBUFFER
    bool hasSRGBWriteControl, hasBlitScaled, hasInvalidateFramebuffer, hasDrawBuffers;
    bool needsDesktopShaderPath;
    bool hasDepth24;
    int32_t textureSwizzleSupport; // 0 none, 1 BGRA formats only, 2 swizzle
    bool hasTextureStorage;
    bool isES;
    bool hasHalfFloatLinearFilter, hasFloatLinearFilter;
    bool isNotESLevel;
    bool hasMultisampleTextures, hasTextureBaseLevel, hasSeamlessCubeMap, hasTextureStorageOnES2,
        hasSamplerObjects;
    bool hasMapBuffer, hasMapBufferRange, hasQueryBufferObject, hasCopyBuffer, hasIndirectParameters,
        hasClearBufferData;
    bool usesStreamingDynamicVBO;
    bool bindsDefaultVertexArray;
    bool hasDrawIndirect, hasMultiDrawIndirect, hasDrawBaseVertex, hasPackedDepthStencil, hasStencilTexturing,
        hasFenceSync;
    bool enablesProgramPointSize;
    bool rebindsFramebuffersForBlit;
    bool hasFragmentHighPrecision, hasShaderTextureLOD;
    bool reservedE;
    bool unbindsBuffersAfterUse, finishesOncePerFrame;
    bool usesNonStorageDXT;
    bool hooksBindBuffer, reservedH;
    bool hasTextureMaxLevel;
    bool bindsBuffersToTheirTarget;
    bool hasPolygonMode, hasClearDepthf, hasDisjointTimerQuery, hasImplementationColorRead,
        hasInternalFormatQuery, hasDirectStateAccess, hasNonlinearDepth, hasCoverageSample;
    bool reservedI;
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
    // Source colour as source or destination colour as destination factor.
    bool hasBlendColorFactors;
    bool hasBlendSubtract;
    uint8_t hasMipMapGenerationFormats;
    bool reportsRenderToTexture;
    bool hasTimerQuery;
    bool hasRenderTargetStencil;
    uint8_t supportsTextureFormat[kTextureFormatSlotCount];
    uint8_t supportsRenderTextureFormat[kRenderTextureFormatSlotCount];
    uint8_t supportsRandomWriteFormat[kRenderTextureFormatSlotCount];
    // Sample masks, bit n set when n samples are supported: one per render-
    // texture format for linear textures (0..21), then one per format for sRGB
    // textures (22..43), then one per depth format (44..46).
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
    // What render textures and clears read of the device.
    bool clearRespectsViewport; // true unless the device says otherwise
    bool clearWithQuad;         // clears draw a quad with the clear shader
    // A target is cleared before a draw that covers it: the OpenGL ES device
    // asks (a tiled GPU then needs none of its old contents), and so do
    // drivers whose target switches keep stale tiles.
    bool clearBeforeCoveringDraw;
    bool clearAfterTargetSwitch;
    bool canSampleRenderTextureDepth;
    bool supportsMipmappedRenderTextures;
    bool noMipmappedVolumeRenderTextures;
    bool canFilterHalfRenderTextures;
    bool canFilterFloatRenderTextures;
    bool canFilterDepthTextures;
    bool noRenderTargetFlip; // render textures are not rendered upside down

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
