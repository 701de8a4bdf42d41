#pragma once

#include <cstdint>

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/memory/LabelAllocator.h"
#include "runtime/shaders/ShaderKeywords.h"
#include "runtime/shaders/tintforge/PassState.h"
#include "runtime/shaders/tintforge/ShaderTags.h"

#include <vector>

class ShaderPropertySheet;

// The runtime form of a Tintforge shader: subshaders (alternatives for
// hardware and detail levels, in order), each with its passes (one draw each).
// Passes are reference counted (plainly: only shader parsing, revalidation and
// destruction touch the counts, one at a time) and shared by the subshaders of
// use passes and fallbacks. Everything lives under the shader label.
namespace Tintforge
{
enum PassType : int
{
    kPassNormal = 0,
    kPassUse = 1,
    kPassGrab = 2,
};

class Pass
{
public:
    explicit Pass(int type);
    // Use Release: references are counted.
    ~Pass() = default;
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;

    void AddRef() { ++refCount; }
    // Drops one reference; the last destroys the pass.
    void Release();

    // Light mode and soft-vegetation requirement from the tags ("Invalid
    // lightMode: " for an unknown light mode, which counts as ALWAYS).
    void ParseLightMode();
    // Normal passes need vertex and fragment programs and a blend the device
    // can do; grab passes need render textures; use passes never are.
    bool IsSupported() const;
    // A hash of the pass, the keywords and the values its chosen variants
    // would receive from the sheets.
    int32_t ComputeParameterHash(const ShaderKeywordSet& keywords, const ShaderPropertySheet* material,
                                 const ShaderPropertySheet* global);
    // Inserts a property into usedProperties (sorted, no duplicates).
    void AddUsedProperty(int32_t property);

    PassState state;
    EngineString name;
    int32_t passType;
    int32_t refCount = 1;
    int32_t requiresSoftVegetation = 0;
    TagMap tags;
    int32_t grabTextureName = -1; // -1: "_GrabTexture"
    dynamic_array<int32_t> usedProperties;
};

class SubShader
{
public:
    SubShader();
    // A fallback's copy: shares the passes, recomputes its summary in Setup.
    SubShader(const SubShader& other);
    ~SubShader();
    SubShader& operator=(const SubShader&) = delete;

    // The summary fields from the passes and tags.
    void Setup();
    int FindShadowCasterPass() const;
    // Appends (with a reference each) the passes named exactly `passName`.
    void CollectPassesByName(const EngineString& passName, dynamic_array<Pass*>& out) const;
    // Removes the passes this device cannot run; false when the subshader
    // cannot be used (console lines say why).
    bool ValidatePasses();
    // Appends a pass whose reference the subshader takes over.
    void AddPass(Pass* pass);

    dynamic_array<Pass*> passes;
    int32_t validPassCount = 0;
    TagMap tags;
    int32_t lod = 0;
    int32_t renderPathMask = 0;
    bool hasForwardAddPass = false;
    bool forwardAddNeedsShadows = false;
    bool hasLightingPathPasses = false;
    bool castsShadows = true;
    int32_t shadowCasterPass = -1;
    int32_t queue = -1;

private:
    void RemovePassAt(int index);
};

struct ShaderDependency
{
    EngineString name;
    EngineString shaderName;
};

enum RenderPath : int
{
    kRenderPathVertex = 0,
    kRenderPathVertexLightmapped = 1,
    kRenderPathForward = 2,
    kRenderPathPrePass = 3,
    kRenderPathDeferred = 4,
    kRenderPathCount = 5,
};

class ParsedShader
{
public:
    ParsedShader();
    ~ParsedShader();
    ParsedShader(const ParsedShader&) = delete;
    ParsedShader& operator=(const ParsedShader&) = delete;

    // The tag's value id in the active subshader (or the first subshader that
    // has it); -1 when missing.
    int FindTagValue(int tag, bool activeOnly) const;
    int GetSubShaderQueue(int index) const;
    SubShader* GetActiveSubShader() const
    {
        return subShaders.empty() ? nullptr : subShaders[size_t(activeSubShader)];
    }

    // Set-up after the conversion, through the shader lookup (`dependencies`
    // is the asset's own list, handed on untouched).
    void ResolveFallback(void* dependencies, bool baked);
    void ResolveDependencies(void* dependencies, bool baked);
    void RemoveUnsupportedSubShaders();
    // The active subshader, the subshader of each render path, the queue and
    // the batching and projector options.
    void SelectSubShaders();
    void CreateDeviceStatesForAllPasses(int32_t key, const ShaderPropertySheet* material,
                                        const ShaderPropertySheet* global);

    std::vector<SubShader*, LabelAllocator<SubShader*, kMemShader>> subShaders;
    int32_t pathSubShader[kRenderPathCount] = {-1, -1, -1, -1, -1};
    int32_t activeSubShader = 0;
    int32_t queue = 2000;
    int32_t maximumLOD = -1;
    bool ignoreProjector = false;
    int32_t disableBatching = 0; // 0 no, 1 "true", 2 "LodFading"
    bool hasLightingPathPasses = false;
    dynamic_array<int32_t> stateProperties;
    ShaderPropertySheet* defaultProperties = nullptr; // shared reference
    EngineString name;
    EngineString fallbackName;
    EngineString customEditorName;
    std::vector<ShaderDependency, LabelAllocator<ShaderDependency, kMemShader>> dependencies;
};

// The render path of a light mode (5: none).
int RenderPathOfLightMode(int lightMode);
} // namespace Tintforge
