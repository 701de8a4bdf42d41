#pragma once

#include <cstdint>
#include <vector>

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/foundation/memory/LabelAllocator.h"

// Shader keywords as small integers. One process-wide map turns a keyword name
// into its index (dense, in registration order, at most 128); a set of
// keywords is a 128-bit value that per-draw code tests and merges without
// touching names. Main thread only: the map takes no lock.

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

// A set of keyword indices: index i is bit (i mod 64) of word (i div 64).
// A plain 16-byte value, copied rather than shared.
struct ShaderKeywordSet
{
    uint64_t words[2] = {0, 0};

    void Enable(int index) { words[Word(index)] |= Bit(index); }
    void Disable(int index) { words[Word(index)] &= ~Bit(index); }
    bool IsEnabled(int index) const { return (words[Word(index)] & Bit(index)) != 0; }
    void Clear() { words[0] = words[1] = 0; }
    bool IsEmpty() const { return (words[0] | words[1]) == 0; }
    int Count() const { return __builtin_popcountll(words[0]) + __builtin_popcountll(words[1]); }
    void Add(const ShaderKeywordSet& other)
    {
        words[0] |= other.words[0];
        words[1] |= other.words[1];
    }
    bool operator==(const ShaderKeywordSet& other) const
    {
        return words[0] == other.words[0] && words[1] == other.words[1];
    }

private:
    static int Word(int index) { return (index >> 6) & 1; }
    static uint64_t Bit(int index) { return uint64_t(1) << (index & 63); }
};
static_assert(sizeof(ShaderKeywordSet) == 16, "a keyword set is two 64-bit words");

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

using KeywordNames = std::vector<EngineString, LabelAllocator<EngineString, kMemShader>>;

// Fills a set from a text of names separated by single spaces (code 32 only);
// empty pieces are skipped and new names registered.
void KeywordStringToSet(const char* text, ShaderKeywordSet& set);
void KeywordStringToSet(const EngineString& text, ShaderKeywordSet& set);
// The names of a set's keywords, sorted byte-wise.
void KeywordSetToNames(const ShaderKeywordSet& set, KeywordNames& names);
// The sorted names joined by single spaces ("" for the empty set).
void KeywordSetToString(const ShaderKeywordSet& set, EngineString& text);
void JoinKeywordNames(const KeywordNames& names, EngineString& text);
