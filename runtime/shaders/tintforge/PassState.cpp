/*
 * Turns a pass's render settings, each a number or a property reference, into device state
 * objects, and chooses the program variants for a draw. CollectStateProperties lists the
 * referenced properties, ComputeStateKey hashes their current values, and CreateDeviceStates
 * stores one set of states under such a key for FindDeviceStates to return. SetProgram fills the
 * shader stages, and SelectSubPrograms picks a variant for each, excluding keyword sets that fail
 * and turning to the error shader when nothing else is left. An unusable program marks the whole
 * pass, which IsBlendSupported then refuses.
 */
#include "runtime/shaders/tintforge/PassState.h"

#include <cmath>
#include <cstring>

#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/utility/MurmurHash.h"
#include "runtime/gfxdevice/FastPropertyName.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gfxdevice/GpuProgram.h"
#include "runtime/gfxdevice/GraphicsCaps.h"
#include "runtime/shaders/PassApplyContext.h"
#include "runtime/shaders/ShaderLookup.h"
#include "runtime/shaders/ShaderPropertySheet.h"
#include "runtime/shaders/tintforge/ParsedShader.h"
#include "runtime/shaders/tintforge/Program.h"
#include "runtime/shaders/tintforge/PropertyLookup.h"

namespace Tintforge
{
namespace
{
// State keys of up to 496 floats (1984 bytes) are gathered on the stack; longer ones use the temp
// allocator.
constexpr int kStackKeyValues = 496;
// Bounds how often SelectSubPrograms may start again, so that it ends even if variants keep asking
// for a retry.
constexpr int kMaxSelectionRetries = 10;

// Truncated toward zero, then clamped (NaN gives the low end).
int TruncateClamped(float value, int low, int high)
{
    // The negated test also catches NaN, for which any comparison is false. Both ends are settled
    // before the cast, because converting a float that int cannot hold is undefined. With limits 0
    // and 10, 3.9 gives 3 and 12 gives 10.
    if (!(value > float(low)))
        return low;
    if (value >= float(high))
        return high;
    return int(value);
}

int TruncateSaturated(float value)
{
    // As a float the upper limit rounds to 2147483648, so the >= test catches every value too
    // large for int.
    return TruncateClamped(value, -2147483647 - 1, 2147483647);
}

// Rejects -1, which marks a literal, and ids with bits above the index mask.
bool IsUserProperty(int32_t id)
{
    return id >= 0 && uint32_t(id) <= FastPropertyName::kIndexMask;
}

// Keeps the order of first appearance, which matters because ComputeStateKeyOf hashes the values
// in list order.
void AppendUnique(dynamic_array<int32_t>& list, int32_t id)
{
    for (int32_t entry : list)
        if (entry == id)
            return;
    list.push_back(id);
}

// `found` tells a stored 0 from a missing value, so the caller knows when to try the next sheet. A
// null sheet counts as not found.
float SheetFloat(const ShaderPropertySheet* sheet, int32_t id, bool& found)
{
    float value = 0.0f;
    uint32_t index = 0;
    found = sheet != nullptr && sheet->FindFloat(id, value, index);
    return found ? value : 0.0f;
}
} // namespace

// A property reference makes the set active even if its value would turn out to be the default.
bool StencilOpValues::IsInactive() const
{
    return compare.propertyID == -1 && compare.value == 8.0f && pass.propertyID == -1 && pass.value == 0.0f &&
           fail.propertyID == -1 && fail.value == 0.0f && zFail.propertyID == -1 && zFail.value == 0.0f;
}

PassState::PassState()
    : deviceStates(kMemDynamicArray), excludedKeywordSets(kMemDynamicArray),
      referencedProperties(kMemDynamicArray)
{
}

PassState::~PassState()
{
    // Drops the references that SetProgram took.
    for (Program*& program : programs)
    {
        Program::Release(program);
        program = nullptr;
    }
}

float PassState::ResolveValue(const StateValue& value, const ShaderPropertySheet* material,
                              const ShaderPropertySheet* global)
{
    if (value.propertyID == -1)
        return value.value;
    PropertySource source;
    return LookupFloat(material, global, value.propertyID, source);
}

// Rebuilds this pass's list from nothing but only adds to shaderProperties, which ParsedShader
// passes in for one pass after another to gather the whole shader's list.
void PassState::CollectStateProperties(const ShaderPropertySheet* defaults,
                                       dynamic_array<int32_t>& shaderProperties)
{
    referencedProperties.clear();
    const StateValue* visit[] = {
        &blend[kBlendSrc],         &blend[kBlendDst],         &blend[kBlendSrcAlpha], &blend[kBlendDstAlpha],
        &blend[kBlendColorMask],   &blend[kBlendAlphaToMask], &blend[kBlendOp],       &blend[kBlendOpAlpha],
        &depth[kDepthWrite],       &depth[kDepthCompare],     &raster[kRasterCull],   &raster[kRasterBias],
        &raster[kRasterSlopeBias], &stencilReadMask,          &stencilWriteMask,      &stencilOps[0].compare,
        &stencilOps[0].pass,       &stencilOps[0].fail,       &stencilOps[0].zFail,   &stencilOps[1].compare,
        &stencilOps[1].pass,       &stencilOps[1].fail,       &stencilOps[1].zFail,   &stencilOps[2].compare,
        &stencilOps[2].pass,       &stencilOps[2].fail,       &stencilOps[2].zFail,
    };
    for (const StateValue* value : visit)
    {
        int32_t id = value->propertyID;
        if (!IsUserProperty(id))
            continue;
        AppendUnique(referencedProperties, id);
        // One referenced property without a float default, or no default sheet at all, is enough
        // to set the flag for the pass.
        if (defaults == nullptr || defaults->FindFloatIndex(id) < 0)
            needsKeyPerApply = true;
    }
    for (int32_t id : referencedProperties)
        AppendUnique(shaderProperties, id);
}

int32_t PassState::ComputeStateKey(const ShaderPropertySheet* material,
                                   const ShaderPropertySheet* global) const
{
    return ComputeStateKeyOf(referencedProperties, material, global);
}

// The material's value comes before the global one, and a property in neither counts as 0. Only
// values are hashed, not ids, so keys can be compared only between calls with the same property
// list.
int32_t PassState::ComputeStateKeyOf(const dynamic_array<int32_t>& properties,
                                     const ShaderPropertySheet* material, const ShaderPropertySheet* global)
{
    // A pass with literals alone has key 0, whatever the sheets hold.
    if (properties.empty())
        return 0;
    size_t count = size_t(properties.size());
    float stackValues[kStackKeyValues];
    float* values = stackValues;
    if (count > size_t(kStackKeyValues))
        values = static_cast<float*>(TAVRO_MALLOC(kMemTempAlloc, count * sizeof(float)));
    for (size_t i = 0; i < count; ++i)
    {
        bool found = false;
        float value = SheetFloat(material, properties[i], found);
        if (!found)
            value = SheetFloat(global, properties[i], found);
        values[i] = value;
    }
    // Hashes the raw bits, so 0.0 and -0.0 give different input although they compare equal.
    uint32_t hash = MurmurHash2A(values, uint32_t(count * sizeof(float)), kMurmurSeedShaderProperties);
    if (values != stackValues)
        TAVRO_FREE(kMemTempAlloc, values);
    return int32_t(hash);
}

// Resolves each setting and brings it into the range its field can take, so a property with a wild
// value still gives a usable description. Each description is first reset to its defaults.
void PassState::BuildDescriptions(const ShaderPropertySheet* material, const ShaderPropertySheet* global,
                                  BlendStateDesc& blendDesc, DepthStateDesc& depthDesc,
                                  RasterStateDesc& rasterDesc, StencilStateDesc& stencilDesc) const
{
    auto resolve = [&](const StateValue& value) { return ResolveValue(value, material, global); };

    blendDesc = BlendStateDesc();
    // Factors are limited to 0 to 10 before the narrowing cast; without that, 256 would wrap to 0
    // in a uint8_t.
    blendDesc.srcColorFactor = uint8_t(TruncateClamped(resolve(blend[kBlendSrc]), 0, 10));
    blendDesc.dstColorFactor = uint8_t(TruncateClamped(resolve(blend[kBlendDst]), 0, 10));
    blendDesc.srcAlphaFactor = uint8_t(TruncateClamped(resolve(blend[kBlendSrcAlpha]), 0, 10));
    blendDesc.dstAlphaFactor = uint8_t(TruncateClamped(resolve(blend[kBlendDstAlpha]), 0, 10));
    blendDesc.colorBlendOp = uint8_t(TruncateClamped(resolve(blend[kBlendOp]), 0, 35));
    blendDesc.alphaBlendOp = uint8_t(TruncateClamped(resolve(blend[kBlendOpAlpha]), 0, 35));
    blendDesc.colorWriteMask = uint32_t(TruncateClamped(resolve(blend[kBlendColorMask]), 0, 15));
    blendDesc.alphaToCoverage = resolve(blend[kBlendAlphaToMask]) != 0.0f ? 1 : 0;

    depthDesc = DepthStateDesc();
    depthDesc.depthWrite = resolve(depth[kDepthWrite]) != 0.0f ? 1 : 0;
    depthDesc.depthFunc = TruncateClamped(resolve(depth[kDepthCompare]), 0, 8);

    rasterDesc = RasterStateDesc();
    rasterDesc.cullMode = TruncateClamped(resolve(raster[kRasterCull]), 0, 2);
    rasterDesc.depthBias = TruncateSaturated(resolve(raster[kRasterBias]));
    rasterDesc.slopeScaledDepthBias = resolve(raster[kRasterSlopeBias]);

    stencilDesc = StencilStateDesc();
    // The masks keep their low eight bits and are not clamped: 256 gives 0 and -1 gives 255.
    stencilDesc.readMask = uint8_t(TruncateSaturated(resolve(stencilReadMask)) & 0xFF);
    stencilDesc.writeMask = uint8_t(TruncateSaturated(resolve(stencilWriteMask)) & 0xFF);
    const StencilOpValues* front = &stencilOps[kStencilSetFront];
    const StencilOpValues* back = &stencilOps[kStencilSetBack];
    // An active general set replaces the set of the faces that are not culled: both for cull mode
    // 0, back for 1 and front for 2. The cull mode must therefore be resolved before this point.
    // An inactive general set leaves the front and back sets in use.
    if (!stencilOps[kStencilSetGeneral].IsInactive())
    {
        const StencilOpValues* general = &stencilOps[kStencilSetGeneral];
        switch (rasterDesc.cullMode)
        {
        case 0:
            front = general;
            back = general;
            break;
        case 1:
            back = general;
            break;
        default:
            front = general;
            break;
        }
    }
    auto fill = [&](const StencilOpValues& set, StencilFaceDesc& face)
    {
        // An inactive set leaves the face at its defaults and does not enable the stencil, so the
        // stencil stays as StencilStateDesc starts it when both sets are inactive.
        if (set.IsInactive())
            return;
        face.func = uint8_t(TruncateClamped(resolve(set.compare), 0, 8));
        face.passOp = uint8_t(TruncateClamped(resolve(set.pass), 0, 7));
        face.failOp = uint8_t(TruncateClamped(resolve(set.fail), 0, 7));
        face.depthFailOp = uint8_t(TruncateClamped(resolve(set.zFail), 0, 7));
        stencilDesc.enabled = 1;
    };
    fill(*front, stencilDesc.front);
    fill(*back, stencilDesc.back);
}

// The key must belong to these sheets; the values are not compared again when it is already
// stored.
void PassState::CreateDeviceStates(int32_t key, const ShaderPropertySheet* material,
                                   const ShaderPropertySheet* global)
{
    for (const DeviceStateSet& set : deviceStates)
        if (set.key == key)
            return;
    BlendStateDesc blendDesc;
    DepthStateDesc depthDesc;
    RasterStateDesc rasterDesc;
    StencilStateDesc stencilDesc;
    BuildDescriptions(material, global, blendDesc, depthDesc, rasterDesc, stencilDesc);
    DeviceStateSet set;
    set.key = key;
    // Without a device the set is still stored, with no state objects created for it.
    // IsBlendSupported tests blendState for null for that reason.
    if (GfxDevice* device = CurrentGfxDeviceUnchecked())
    {
        set.blendState = device->CreateBlendState(blendDesc);
        set.depthState = device->CreateDepthState(depthDesc);
        set.rasterState = device->CreateRasterState(rasterDesc);
        set.stencilState = device->CreateStencilState(stencilDesc);
    }
    deviceStates.push_back(set);
}

// An unknown key gets the first stored set, and null comes back only when there are none. The
// pointer leads into the array, so do not keep it across CreateDeviceStates, which may move the
// entries.
const DeviceStateSet* PassState::FindDeviceStates(int32_t key) const
{
    for (const DeviceStateSet& set : deviceStates)
        if (set.key == key)
            return &set;
    return deviceStates.empty() ? nullptr : &deviceStates[0];
}

bool PassState::IsBlendSupported() const
{
    if (hasInvalidProgram)
        return false;
    BlendStateDesc desc;
    // The first stored set already holds a resolved description. Otherwise one is built without
    // sheets, so property references are looked up with neither a material nor global values.
    if (!deviceStates.empty() && deviceStates[0].blendState != nullptr)
        desc = deviceStates[0].blendState->sourceState;
    else
    {
        DepthStateDesc depthDesc;
        RasterStateDesc rasterDesc;
        StencilStateDesc stencilDesc;
        BuildDescriptions(nullptr, nullptr, desc, depthDesc, rasterDesc, stencilDesc);
    }
    const GraphicsCapabilities& caps = GetGraphicsCapabilities();
    int src = desc.srcColorFactor, dst = desc.dstColorFactor;
    int op = desc.colorBlendOp, opAlpha = desc.alphaBlendOp;
    if ((dst == 4 || dst == 2 || src == 3 || src == 6) && !caps.hasBlendColorFactors)
        return false;
    // Without separate alpha blending, the colour and alpha sides must agree in both factors and
    // in the operation.
    if (!caps.hasSeparateAlphaBlend && (desc.srcColorFactor != desc.srcAlphaFactor ||
                                        desc.dstColorFactor != desc.dstAlphaFactor || op != opAlpha))
        return false;
    auto needs = [&](int blendOp)
    {
        if (blendOp == 1 || blendOp == 2)
            return caps.hasBlendSubtract;
        if (blendOp == 3 || blendOp == 4)
            return caps.hasBlendMinMax;
        return true;
    };
    if (!needs(op) || !needs(opAlpha))
        return false;
    if (op >= 5 && op <= 20 && !caps.hasBlendLogicOps)
        return false;
    // Operations 21 to 35 must be the same for colour and alpha: 21 with 21 can pass, 21 with 0
    // cannot.
    if (op >= 21 && op <= 35 && (!caps.hasBlendAdvanced || opAlpha != op))
        return false;
    // Covers the reverse case, a plain colour operation with an advanced alpha one, such as 0 with
    // 21.
    if (opAlpha >= 21 && opAlpha <= 35 && opAlpha != op)
        return false;
    return true;
}

// --- programs ---

void PassState::SetProgram(int stage, Program* program)
{
    if (program == nullptr || stage < 0 || stage >= kShaderStageCount)
        return;
    // An unusable program is not stored, and the stage keeps what it had; the flag makes
    // IsBlendSupported refuse the pass.
    if (!program->IsUsable())
    {
        hasInvalidProgram = true;
        return;
    }
    // Gathered per pass, because RemoveExcludedVariants applies the sets of one stage to all
    // stages.
    for (const ShaderKeywordSet& set : program->excludedKeywordSets)
        excludedKeywordSets.push_back(set);
    Program::Release(programs[stage]);
    programs[stage] = program;
    // The pass takes a reference of its own, and the caller keeps the one it had.
    program->AddRef();
    // Worked out over all stages, since the replaced program may have been the one with shadow
    // variants.
    hasShadowVariants = HasShadowVariantProgram();
}

void PassState::RemoveExcludedVariants()
{
    if (excludedKeywordSets.empty())
        return;
    for (Program* program : programs)
    {
        if (program == nullptr)
            continue;
        program->RemoveSubProgramsWithKeywords(excludedKeywordSets);
        // Removal can leave a program with nothing to run, which makes the whole pass invalid.
        if (!program->IsUsable())
            hasInvalidProgram = true;
    }
}

bool PassState::HasShadowVariantProgram() const
{
    for (const Program* program : programs)
        if (program != nullptr && program->hasShadowVariants)
            return true;
    return false;
}

// Fills one entry of `out` per stage, null where the stage has no program. The pointers carry no
// added references.
void PassState::SelectSubPrograms(ShaderObject* shader, const PassApplyContext& context, SubProgram* out[6])
{
    const ShaderKeywordSet& requested = context.keywords;
    int retries = 0;
    bool failed = false;
    bool abandoned = false;
    for (int stage = 0; stage < kShaderStageCount; ++stage)
    {
        if (programs[stage] == nullptr)
        {
            out[stage] = nullptr;
            continue;
        }
        ShaderKeywordSet used;
        int status = 0;
        out[stage] = programs[stage]->GetSubProgram(requested, used, status);
        if (status != kSubProgramStatusRetry)
            continue;
        // Both the requested set and the set actually used are excluded in every stage, so the
        // next round cannot settle on the same variant in one stage and another in the rest.
        for (Program* program : programs)
            if (program != nullptr)
            {
                program->ExcludeKeywordSet(requested);
                program->ExcludeKeywordSet(used);
            }
        // Choices made for earlier stages are thrown away too, because they were made before the
        // new exclusions.
        for (int k = 0; k < kShaderStageCount; ++k)
            out[k] = nullptr;
        failed = true;
        ++retries;
        // The loop's increment turns -1 into 0, so selection starts again from the first stage. At
        // the tenth failure it stops restarting, and whatever later stages still select is cleared
        // below.
        if (retries < kMaxSelectionRetries)
            stage = -1;
        else
            abandoned = true;
    }
    bool useErrorShader = false;
    if (failed)
    {
        // Copies the new exclusions into the pass's own list without duplicates, so that
        // RemoveExcludedVariants sees them. If a retry succeeded and the programs remain usable,
        // the draw goes on with the chosen variants.
        for (Program* program : programs)
            if (program != nullptr)
                for (const ShaderKeywordSet& set : program->excludedKeywordSets)
                    if (!ContainsKeywordSet(excludedKeywordSets, set))
                        excludedKeywordSets.push_back(set);
        RemoveExcludedVariants();
        useErrorShader = hasInvalidProgram || abandoned;
    }
    if (!useErrorShader && out[kShaderStageVertex] == nullptr)
    {
        SubProgram* fragment = out[kShaderStageFragment];
        // A missing vertex variant alone does not lead to the error shader; it does when the
        // fragment variant holds a linked program.
        useErrorShader = fragment != nullptr && fragment->gpuProgram != nullptr &&
                         fragment->gpuProgram->GetStage() == GpuProgram::kStageLinked;
    }
    if (!useErrorShader)
        return;

    for (int k = 0; k < kShaderStageCount; ++k)
        out[k] = nullptr;
    ShaderLookup* lookup = GetShaderLookup();
    ShaderObject* errorShader = lookup != nullptr ? lookup->GetErrorShader() : nullptr;
    ParsedShader* errorForm = errorShader != nullptr ? errorShader->GetParsedShader() : nullptr;
    SubShader* errorSubShader = errorForm != nullptr ? errorForm->GetActiveSubShader() : nullptr;
    if (errorSubShader != nullptr && !errorSubShader->passes.empty())
    {
        // Takes the first variant of each stage in the error shader's first pass, with no keyword
        // matching, and creates its GPU program at once. If no error shader is available, all
        // entries stay null.
        PassState& errorState = errorSubShader->passes[0]->state;
        for (int k = 0; k < kShaderStageCount; ++k)
        {
            Program* program = errorState.programs[k];
            if (program == nullptr || program->subPrograms.empty())
                continue;
            out[k] = program->subPrograms[0];
            out[k]->CreateGpuProgram();
        }
    }
    if (lookup == nullptr)
        return;
    // The lasting change is only scheduled here; this draw already has its replacement programs.
    // Failed variants ask for the subshaders to be validated again, other cases for a switch to
    // the error shader.
    if (failed)
        lookup->ScheduleSubShaderRevalidation(shader);
    else
        lookup->ScheduleSwitchToErrorShader(shader);
}
} // namespace Tintforge
