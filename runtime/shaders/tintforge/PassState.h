#pragma once

#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/gfxdevice/GfxDeviceTypes.h"
#include "runtime/shaders/ShaderKeywords.h"

class ShaderObject;
class ShaderPropertySheet;
struct PassApplyContext;

// The render state and stage programs of one pass. Every render-state value is
// a constant or a material property, so a pass keeps one set of device state
// objects per distinct combination of the property values it refers to, keyed
// by a hash of those values; the device owns the state objects.
namespace Tintforge
{
class Program;
class SubProgram;

// A constant (`propertyID` -1) or the float of a property (`value` 0).
struct StateValue
{
    float value = 0.0f;
    int32_t propertyID = -1;
};

// One op set: compare, pass op, fail op, depth-fail op.
struct StencilOpValues
{
    StateValue compare{8.0f, -1};
    StateValue pass;
    StateValue fail;
    StateValue zFail;

    // Exactly the defaults (compare always, keep ops, all constant).
    bool IsInactive() const;
};

struct DeviceStateSet
{
    int32_t key = 0;
    const DeviceBlendState* blendState = nullptr;
    const DeviceDepthState* depthState = nullptr;
    const DeviceRasterState* rasterState = nullptr;
    const DeviceStencilState* stencilState = nullptr;
};

enum BlendValue : int
{
    kBlendSrc = 0,
    kBlendDst,
    kBlendSrcAlpha,
    kBlendDstAlpha,
    kBlendOp,
    kBlendOpAlpha,
    kBlendColorMask,
    kBlendAlphaToMask,
    kBlendValueCount,
};
enum DepthValue : int
{
    kDepthWrite = 0,
    kDepthCompare,
};
enum RasterValue : int
{
    kRasterCull = 0,
    kRasterBias,
    kRasterSlopeBias,
};
enum StencilSet : int
{
    kStencilSetGeneral = 0,
    kStencilSetFront,
    kStencilSetBack,
};

class PassState
{
public:
    PassState();
    ~PassState();
    PassState(const PassState&) = delete;
    PassState& operator=(const PassState&) = delete;

    // --- render state ---
    // The value of a state value: the constant, else the property's float
    // (built-ins from the device, then the material sheet, then the global
    // sheet, else 0).
    static float ResolveValue(const StateValue& value, const ShaderPropertySheet* material,
                              const ShaderPropertySheet* global);
    // Fills referencedProperties (and needsKeyPerApply) from the values' user
    // properties, adding them to the shader's list too.
    void CollectStateProperties(const ShaderPropertySheet* defaults,
                                dynamic_array<int32_t>& shaderProperties);
    // 0 without referenced properties; else MurmurHash2A of their floats.
    int32_t ComputeStateKey(const ShaderPropertySheet* material, const ShaderPropertySheet* global) const;
    // The same hash over any list of properties (a whole shader's state
    // properties, for a material's key).
    static int32_t ComputeStateKeyOf(const dynamic_array<int32_t>& properties,
                                     const ShaderPropertySheet* material, const ShaderPropertySheet* global);
    // Makes the device states for `key` unless a set has it.
    void CreateDeviceStates(int32_t key, const ShaderPropertySheet* material,
                            const ShaderPropertySheet* global);
    // The set of the key, else the first set (null when there is none).
    const DeviceStateSet* FindDeviceStates(int32_t key) const;
    // The descriptions CreateDeviceStates hands to the device.
    void BuildDescriptions(const ShaderPropertySheet* material, const ShaderPropertySheet* global,
                           BlendStateDesc& blendDesc, DepthStateDesc& depthDesc, RasterStateDesc& rasterDesc,
                           StencilStateDesc& stencilDesc) const;

    // Whether the device can do the blend of the first state set (and the
    // programs are valid).
    bool IsBlendSupported() const;

    // --- programs ---
    // Stores a usable program in its stage slot (with its own reference) and
    // takes over its exclusions; an unusable one marks the pass invalid.
    void SetProgram(int stage, Program* program);
    void RemoveExcludedVariants();
    // The variants for the context's keywords, out[stage]; falls back to the
    // error shader's first pass (scheduling the shader for repair) when no
    // usable combination exists.
    void SelectSubPrograms(ShaderObject* shader, const PassApplyContext& context, SubProgram* out[6]);
    bool HasShadowVariantProgram() const;

    dynamic_array<DeviceStateSet> deviceStates;
    StateValue stencilRef;
    Program* programs[6] = {};
    dynamic_array<ShaderKeywordSet> excludedKeywordSets;
    bool hasInvalidProgram = false;
    dynamic_array<int32_t> referencedProperties;
    bool needsKeyPerApply = false;
    StateValue blend[kBlendValueCount];
    StateValue depth[2];
    StateValue raster[3];
    StateValue stencilReadMask{255.0f, -1};
    StateValue stencilWriteMask{255.0f, -1};
    StencilOpValues stencilOps[3]; // by StencilSet
    int32_t lightMode = 0;
    int32_t gpuProgramID = -1;
    bool hasShadowVariants = false;
};
} // namespace Tintforge
