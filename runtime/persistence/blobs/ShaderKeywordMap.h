#pragma once

#include <cstdint>

// Shader keyword names as small integers: one process-wide map turns a name
// into its index (dense, in registration order, at most 128). It lives this
// low because stored program blobs register the keywords they were compiled
// for while they are read. Main thread only: the map takes no lock.

constexpr int kMaxShaderKeywords = 128;

// The keywords registered first, always at these indices.
enum BuiltinShaderKeyword : int32_t
{
    kKeywordSpot = 0,
    kKeywordDirectional = 1,
    kKeywordDirectionalCookie = 2,
    kKeywordPoint = 3,
    kKeywordPointCookie = 4,
    kKeywordShadowsOff = 5,
    kKeywordShadowsDepth = 6,
    kKeywordShadowsScreen = 7,
    kKeywordShadowsCube = 8,
    kKeywordShadowsSoft = 9,
    kKeywordShadowsSplitSpheres = 10,
    kKeywordShadowsNative = 11,
    kKeywordShadowsSingleCascade = 12,
    kKeywordLightmapOff = 13,
    kKeywordLightmapOn = 14,
    kKeywordDirLightmapOff = 15,
    kKeywordDirLightmapCombined = 16,
    kKeywordDirLightmapSeparate = 17,
    kKeywordDynamicLightmapOff = 18,
    kKeywordDynamicLightmapOn = 19,
    kKeywordFogLinear = 20,
    kKeywordFogExp = 21,
    kKeywordFogExp2 = 22,
    kKeywordEmission = 23,
    kKeywordVertexLightOn = 24,
    kKeywordSoftParticlesOn = 25,
    kKeywordHDRLightPrepassOn = 26,
    kKeywordEnableLODFade = 27,
    kKeywordHDROn = 28,
    kKeywordLODFadePercentage = 29,
    kKeywordLODFadeCrossfade = 30,
    kKeywordETC1ExternalAlpha = 31,
    kBuiltinShaderKeywordCount = 32,
};
extern const char* const kBuiltinShaderKeywordNames[kBuiltinShaderKeywordCount];

// The process-wide name map; exists from the shader runtime's start-up (or
// the first GetName) until its shutdown.
class ShaderKeywordMap
{
public:
    // Creates the map with the built-in names (once).
    static void Initialize();
    static void Cleanup();
    static bool Exists();

    // The index of a name, registering it when new. Past the limit a new name
    // is not registered: it shares index 127, and the limit is reported once
    // per distinct message. Creates the map when it does not exist.
    static int32_t Create(const char* name);
    // "" when no name has the index; creates the map when it does not exist.
    static const char* GetName(int32_t index);
    // Registered names.
    static int Count();
};
