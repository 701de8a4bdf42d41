/*
 * Draws a list of renderers in one of two ways: depth through the shadow caster passes of their
 * shaders, or every pass of a replacement shader's matching subshader. Both entry points of each
 * pass first flatten their input, culled renderers or render objects, into one slot per material,
 * then turn the usable slots into records with a sort key, sort these in a job and draw them in
 * that order. Slots and records only borrow pointers into the caller's list, so that list must
 * stay alive and unmoved until the call returns. The depth pass groups neighbours with equal state
 * into batches, while the replacement pass draws each renderer at once.
 */
#include "runtime/graphics/renderloop/DepthPass.h"

#include <cstring>

#include "runtime/foundation/math/Matrix4x4f.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/gfxdevice/BuiltinShaderParams.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/graphics/culling/CullResults.h"
#include "runtime/graphics/renderers/BaseRenderer.h"
#include "runtime/graphics/renderloop/DrawBatcher.h"
#include "runtime/graphics/renderloop/ParallelIntroSort.h"
#include "runtime/graphics/renderloop/RenderLoop.h"
#include "runtime/graphics/renderloop/RenderObject.h"
#include "runtime/graphics/renderloop/ShadowShaderState.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/PassApplyContext.h"
#include "runtime/shaders/ScriptMapper.h"
#include "runtime/shaders/Shader.h"
#include "runtime/shaders/tintforge/ParsedShader.h"
#include "runtime/shaders/tintforge/ShaderTags.h"

namespace
{
constexpr uint8_t kCastShadowsNotDrawn = 3;
constexpr int kLightTypeDirectional = 1;
constexpr int kShadowTypeHard = 1;
constexpr uint8_t kTransformMirrored = 4;

// One material slot of one renderer as the passes walk them.
struct PassSlot
{
    const VisibleRendererRecord* visible;
    int slot;
    // Feeds only the sort key: the view depth of the bounds' centre for culled renderers, the
    // object's sortDistance for render objects.
    float depth;
};

// The matrix is column-major, so elements 2, 6, 10 and 14 form its third row and the result is the
// view-space z. With m[10] = 1, m[14] = -5 and m[2] = m[6] = 0, a point at z = 12 gives 7.
float ViewDepth(const Matrix4x4f& view, const Vector3f& point)
{
    const float* m = view.GetPtr();
    return m[2] * point.x + m[6] * point.y + m[10] * point.z + m[14];
}

// Every slot of the visible renderers, or of the render objects, in order.
void CollectSlots(const dynamic_array<VisibleRendererRecord>& visible, const Matrix4x4f& worldToCamera,
                  bool skipNotDrawn, dynamic_array<PassSlot>& out)
{
    for (const VisibleRendererRecord& record : visible)
    {
        if (record.renderer == nullptr)
            continue;
        if (skipNotDrawn && record.renderer->GetCastShadows() == kCastShadowsNotDrawn)
            continue;
        // Taken once per renderer, so all its material slots share one depth and differ in the
        // sort key only by subshader and material.
        const float depth = ViewDepth(worldToCamera, record.transform.worldAABB.m_Center);
        const int count = record.renderer->GetMaterialCount();
        for (int slot = 0; slot < count; ++slot)
            out.push_back(PassSlot{&record, slot, depth});
    }
}

// Unlike the overload above, this one has no test of the shadow casting mode: whatever the object
// list holds with a live renderer pointer goes on.
void CollectSlots(const dynamic_array<RenderObject>& objects, dynamic_array<PassSlot>& out)
{
    for (const RenderObject& object : objects)
        if (object.visibleRenderer != nullptr && object.visibleRenderer->renderer != nullptr)
            out.push_back(PassSlot{object.visibleRenderer, object.materialSlot, object.sortDistance});
}

// Looks the material up by instance ID at each call and can return null. The depth pass then drops
// the slot; the replacement pass draws it with the default material.
Material* SlotMaterial(const PassSlot& slot)
{
    return dynamic_object_cast<Material>(
        FindLiveObjectByInstanceID(slot.visible->renderer->GetMaterial(slot.slot).instanceID));
}

bool IsMirrored(const VisibleRendererRecord& visible)
{
    return (visible.transform.transformType & kTransformMirrored) != 0;
}

// Null for a shader without a parsed form and for an index outside its subshaders, so the draw
// loop can skip such a record.
Tintforge::SubShader* SubShaderOf(Shader& shader, int index)
{
    Tintforge::ParsedShader* form = shader.GetParsedForm();
    if (form == nullptr || index < 0 || size_t(index) >= form->subShaders.size())
        return nullptr;
    return form->subShaders[size_t(index)];
}

// Keeps the index after the first successful lookup; while the name isn't found the index stays
// negative and the next call searches again.
int32_t LightShadowBiasIndex()
{
    static int32_t index = -1;
    if (index < 0)
        FindBuiltinVector("tavro_LightShadowBias", &index);
    return index;
}

// ---- depth pass

struct DepthRecord
{
    uint32_t key;
    int32_t subShader;
    Shader* shader;
    Material* material;
    const VisibleRendererRecord* visible;
    int32_t subset;
};

struct DepthRecordLess
{
    bool operator()(const DepthRecord& a, const DepthRecord& b) const { return a.key < b.key; }
};

// Keeps the slots that can write depth and settles shader and subshader for each. A null
// replacement, or one without a parsed form, isn't an error here: every material then uses its own
// shader and active subshader. The replacement pass, by contrast, draws nothing in that case.
void PrepareDepthRecords(const dynamic_array<PassSlot>& slots, const Object* replacementObject,
                         int32_t replacementTag, dynamic_array<DepthRecord>& records)
{
    Shader* replacement = dynamic_object_cast<Shader>(const_cast<Object*>(replacementObject));
    const Tintforge::ParsedShader* replacementForm =
        replacement != nullptr ? replacement->GetParsedForm() : nullptr;
    for (const PassSlot& slot : slots)
    {
        Material* material = SlotMaterial(slot);
        // Materials queued after the opaque range leave no depth; the last opaque queue value
        // itself still passes.
        if (material == nullptr || material->GetRenderQueue() > kOpaqueQueueLast)
            continue;
        Shader* own = material->GetShader();
        Shader* used = own;
        int subShader = 0;
        if (replacementForm != nullptr)
        {
            subShader = GetReplacementSubShaderIndex(*replacementForm, replacementTag,
                                                     material->GetTag(replacementTag),
                                                     own != nullptr ? own->GetParsedForm() : nullptr);
            // A negative index means the replacement has no subshader for this material's tag
            // value, which leaves the slot out rather than falling back to its own shader.
            if (subShader < 0)
                continue;
            used = replacement;
        }
        else if (own != nullptr && own->GetParsedForm() != nullptr)
            subShader = own->GetParsedForm()->activeSubShader;
        if (used == nullptr || used->GetParsedForm() == nullptr)
            continue;
        int passIndex = -1;
        // Only asks whether a caster pass exists. The index isn't stored in the record, so the
        // draw loop asks again with the same shader and subshader.
        if (used->GetShadowCasterPassToUse(subShader, passIndex) == nullptr)
            continue;
        const BaseRenderer& renderer = *slot.visible->renderer;
        records.push_back(DepthRecord{MakeDepthPassSortKey(subShader, renderer.GetStaticBatchID(), slot.depth,
                                                           material->GetInstanceID()),
                                      subShader, used, material, slot.visible,
                                      renderer.GetSubsetIndex(slot.slot)});
    }
}

// Waits for the sort job before returning, because the callers read the records right after and
// the comparator they pass is a temporary that lives only until this call ends.
template <class Record, class Less> void SortRecords(dynamic_array<Record>& records, const Less& less)
{
    JobHandle sorted =
        parallel_introsort::Sorter<Record, Less>::Sort(records.data(), records.size(), less, nullptr);
    WaitForJob(sorted);
}

// What decides whether the next record keeps the pass applied for the last.
struct DepthStateKey
{
    float lodFade = 0.0f;
    const SharedMaterialData* material = nullptr;
    const Shader* shader = nullptr;
    int32_t subShader = -1;
    const ShaderPropertySheet* customProperties = nullptr;

    bool SameAs(const DepthStateKey& other) const
    {
        return material == other.material && shader == other.shader && subShader == other.subShader &&
               customProperties == other.customProperties && LODFadeValuesEqual(lodFade, other.lodFade);
    }
};

void DrawDepthRecords(const dynamic_array<DepthRecord>& records, bool noDynamicBatching,
                      const Matrix4x4f& worldToCamera, PassApplyContext& context)
{
    GfxDevice& device = GetGfxDevice();
    // The shadow keywords set below are only for this pass; the caller's set is put back after the
    // last flush.
    const ShaderKeywordSet savedKeywords = context.keywords;
    DrawBatcher batcher(device);
    device.SetViewMatrix(worldToCamera);
    // The caster passes are borrowed here for camera depth, so the light's bias is zeroed to keep
    // it from shifting the geometry. The step is skipped where the parameter wasn't found.
    if (const int32_t bias = LightShadowBiasIndex(); bias >= 0)
        device.GetBuiltinParamValues().GetVector(bias) = Vector4f(0, 0, 0, 0);
    SetShadowKeywords(context.keywords, kLightTypeDirectional, kShadowTypeHard, false, false);

    bool havePrevious = false;
    DepthStateKey previous;
    DrawBatcherPass pass{nullptr, DrawBatcherPass::kCanBatch};
    for (const DepthRecord& record : records)
    {
        const VisibleRendererRecord& visible = *record.visible;
        BaseRenderer& renderer = *visible.renderer;
        DepthStateKey key;
        key.lodFade = visible.lodFade;
        key.material = &record.material->GetSharedMaterialData();
        key.shader = record.shader;
        key.subShader = record.subShader;
        key.customProperties = renderer.GetCustomProperties();
        if (!havePrevious || !key.SameAs(previous))
        {
            // What the batcher has gathered belongs to the pass still applied, so it must be drawn
            // before the fade, the culling sign or the pass changes below.
            batcher.Flush();
            SetLODFadeState(device, context, visible.lodFade);
            SetOddNegativeScaleSign(device, IsMirrored(visible));
            int passIndex = -1;
            Tintforge::Pass* caster = record.shader->GetShadowCasterPassToUse(record.subShader, passIndex);
            // Null channels hold for the whole run of records with this same state: none of them
            // is added until a different key applies another pass.
            pass.channels = caster != nullptr
                                ? record.material->ApplyPass(*caster, context, *record.shader, passIndex)
                                : nullptr;
            previous = key;
            havePrevious = true;
        }
        else if (noDynamicBatching && renderer.GetStaticBatchID() == 0)
            batcher.Flush();
        if (pass.channels != nullptr)
            batcher.AddRenderer(renderer, visible.transform.worldMatrix, visible.transform.transformType,
                                record.subset, pass);
    }
    // Draws the last group, which no later state change would flush, while the shadow keywords are
    // still in the context.
    batcher.Flush();
    context.keywords = savedKeywords;
}

void RunDepthPass(const dynamic_array<PassSlot>& slots, const Object* replacement, int32_t replacementTag,
                  bool noDynamicBatching, const Matrix4x4f& worldToCamera, PassApplyContext& context)
{
    if (!GfxDeviceExists())
        return;
    dynamic_array<DepthRecord> records(kMemTempJobAlloc);
    // A first guess, since many slots may be filtered out: 10 slots reserve room for 6 records,
    // and push_back grows the array if more remain.
    records.reserve(slots.size() / 2 + 1);
    PrepareDepthRecords(slots, replacement, replacementTag, records);
    SortRecords(records, DepthRecordLess());
    DrawDepthRecords(records, noDynamicBatching, worldToCamera, context);
}

// ---- replacement pass

struct ReplacementRecord
{
    uint32_t key;
    int32_t subShader;
    Shader* shader;
    Material* material;
    const VisibleRendererRecord* visible;
    int32_t subset;
    uint32_t sortingKey;
    int16_t batchSortIndex;
};

// The renderer's own sorting key outranks subshader, batch and depth. On a full tie the higher
// batch index comes first: of 5 and 2, the record with 5 is drawn first.
struct ReplacementRecordLess
{
    bool operator()(const ReplacementRecord& a, const ReplacementRecord& b) const
    {
        if (a.sortingKey != b.sortingKey)
            return a.sortingKey < b.sortingKey;
        if (a.key != b.key)
            return a.key < b.key;
        return a.batchSortIndex > b.batchSortIndex;
    }
};

// Gives -1 for a null or empty name, so that no tag is registered or looked up for it.
int32_t TagID(const char* tagName)
{
    if (tagName == nullptr || tagName[0] == '\0')
        return -1;
    return Tintforge::GetTagID(tagName);
}

// Differs from the depth pass in what it accepts: no queue limit, no need for a caster pass, and
// slots without a material still draw. It leaves the shadow keywords alone.
void RunReplacementPass(const dynamic_array<PassSlot>& slots, const Object* shaderObject, const char* tagName,
                        const Matrix4x4f& worldToCamera, PassApplyContext& context)
{
    Shader* replacement = dynamic_object_cast<Shader>(const_cast<Object*>(shaderObject));
    if (replacement == nullptr || replacement->GetParsedForm() == nullptr || !GfxDeviceExists())
        return;
    const Tintforge::ParsedShader& form = *replacement->GetParsedForm();
    const int32_t tag = TagID(tagName);

    dynamic_array<ReplacementRecord> records(kMemTempJobAlloc);
    records.reserve(slots.size() / 4 + 1);
    for (const PassSlot& slot : slots)
    {
        Material* material = SlotMaterial(slot);
        int32_t tagValue = -1;
        // A missing material is replaced by the default one, but its tag value stays -1 instead of
        // being read from the default material.
        if (material == nullptr)
            material = Material::GetDefaultStandardMaterial();
        else
            tagValue = material->GetTag(tag);
        if (material == nullptr)
            continue;
        Shader* own = material->GetShader();
        const int subShader = GetReplacementSubShaderIndex(form, tag, tagValue,
                                                           own != nullptr ? own->GetParsedForm() : nullptr);
        if (subShader < 0)
            continue;
        const BaseRenderer& renderer = *slot.visible->renderer;
        records.push_back(ReplacementRecord{MakeDepthPassSortKey(subShader, renderer.GetStaticBatchID(),
                                                                 slot.depth, material->GetInstanceID()),
                                            subShader, replacement, material, slot.visible,
                                            renderer.GetSubsetIndex(slot.slot), renderer.GetSortingKey(),
                                            renderer.GetBatchSortIndex()});
    }
    SortRecords(records, ReplacementRecordLess());

    GfxDevice& device = GetGfxDevice();
    DrawBatcher batcher(device);
    device.SetViewMatrix(worldToCamera);
    for (const ReplacementRecord& record : records)
    {
        const VisibleRendererRecord& visible = *record.visible;
        Tintforge::SubShader* sub = SubShaderOf(*record.shader, record.subShader);
        if (sub == nullptr)
            continue;
        SetLODFadeState(device, context, visible.lodFade);
        SetOddNegativeScaleSign(device, IsMirrored(visible));
        // The subshader's passes run in order for one record before the next record starts, so a
        // multi-pass effect is complete per renderer.
        for (size_t i = 0; i < sub->passes.size(); ++i)
        {
            DrawBatcherPass pass;
            pass.channels = record.material->ApplyPass(*sub->passes[i], context, *record.shader, int(i));
            // Drawn immediately, since the next turn of the loop applies another pass and a
            // deferred draw would come out with the wrong one.
            if (pass.channels != nullptr)
                batcher.DrawRendererNow(*visible.renderer, visible.transform.worldMatrix,
                                        visible.transform.transformType, record.subset, pass);
        }
    }
    batcher.Flush();
}
} // namespace

// Packs, from the top, 5 bits of subshader, 8 of static batch ID, 10 of depth and 5 of material
// ID; the low 4 bits stay 0. Subshader 1, batch 3, depth 10 and material 14 give 0x081A0870. Wider
// values wrap, so batch 256 sorts like 0. In the depth pass this can only cost batching, as the
// draw loop compares the real state.
uint32_t MakeDepthPassSortKey(int subShader, int32_t staticBatchID, float depth, int32_t materialInstanceID)
{
    uint32_t depthBits = 0;
    // The raw float bits order non-negative depths as integers do. The top 10 bits hold sign,
    // exponent and one mantissa bit, so the steps are coarse: 8 up to just under 12 all give 260,
    // and 12 gives 261. Negative depths sort after the positive ones, by growing magnitude.
    std::memcpy(&depthBits, &depth, sizeof(depthBits));
    return (uint32_t(subShader & 0x1F) << 27) | ((uint32_t(staticBatchID) & 0xFFu) << 19) |
           (((depthBits >> 22) & 0x3FFu) << 9) | (((uint32_t(materialInstanceID) >> 1) & 0x1Fu) << 4);
}

void DepthPass::RenderFromVisibleList(const dynamic_array<VisibleRendererRecord>& visible,
                                      const Object* replacementShader, int32_t replacementTag,
                                      bool noDynamicBatching, const Matrix4x4f& worldToCamera,
                                      PassApplyContext& context)
{
    dynamic_array<PassSlot> slots(kMemTempAlloc);
    // True leaves out renderers whose shadow casting mode is the not-drawn one, as their casters
    // shouldn't appear in the depth either; the replacement pass passes false and keeps them.
    CollectSlots(visible, worldToCamera, true, slots);
    RunDepthPass(slots, replacementShader, replacementTag, noDynamicBatching, worldToCamera, context);
}

void DepthPass::RenderFromList(const dynamic_array<RenderObject>& objects, const Object* replacementShader,
                               int32_t replacementTag, bool noDynamicBatching,
                               const Matrix4x4f& worldToCamera, PassApplyContext& context)
{
    dynamic_array<PassSlot> slots(kMemTempAlloc);
    CollectSlots(objects, slots);
    RunDepthPass(slots, replacementShader, replacementTag, noDynamicBatching, worldToCamera, context);
}

void ReplacementPass::RenderFromVisibleList(const dynamic_array<VisibleRendererRecord>& visible,
                                            const Object* shader, const char* tagName,
                                            const Matrix4x4f& worldToCamera, PassApplyContext& context)
{
    dynamic_array<PassSlot> slots(kMemTempAlloc);
    CollectSlots(visible, worldToCamera, false, slots);
    RunReplacementPass(slots, shader, tagName, worldToCamera, context);
}

void ReplacementPass::RenderFromList(const dynamic_array<RenderObject>& objects, const Object* shader,
                                     const char* tagName, const Matrix4x4f& worldToCamera,
                                     PassApplyContext& context)
{
    dynamic_array<PassSlot> slots(kMemTempAlloc);
    CollectSlots(objects, slots);
    RunReplacementPass(slots, shader, tagName, worldToCamera, context);
}

// Null without a script mapper, when the shader isn't found, or when the device doesn't support
// it, so callers need only one check before using the result.
Shader* FindDepthNormalsShader()
{
    ScriptMapper* mapper = GetScriptMapper();
    Shader* shader =
        mapper != nullptr ? mapper->FindShader(EngineString("Hidden/Camera-DepthNormalTexture")) : nullptr;
    return shader != nullptr && shader->IsSupported() ? shader : nullptr;
}
