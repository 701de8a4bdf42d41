/*
 * Draws renderers flattened into their lightmap charts with their shaders' META pass and reads the
 * result back as bytes for GI. RenderMetaPassImage sets up a temporary target and a unit-square
 * projection, runs DrawWithMetaPass twice, once filled and once in wireframe, and then copies the
 * pixels out and reorders them. Materials without a META pass are drawn with a shared default
 * material. Matrices, wireframe and sRGB writing are device state shared with other rendering, so
 * they are saved first and put back after the readback.
 */
#include "runtime/gi/realtime/GIMetaPass.h"

#include <cstring>

#include "runtime/foundation/color/ColorSpace.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/math/Matrix4x4f.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/gfxdevice/BuiltinShaderParams.h"
#include "runtime/gfxdevice/FastPropertyName.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gi/LightmapSettings.h"
#include "runtime/graphics/image/Image.h"
#include "runtime/graphics/renderers/MeshRenderer.h"
#include "runtime/graphics/texture/RenderTexture.h"
#include "runtime/graphics/texture/RenderTextureTempPool.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/PassApplyContext.h"
#include "runtime/shaders/ScriptMapper.h"
#include "runtime/shaders/Shader.h"
#include "runtime/shaders/tintforge/ParsedShader.h"
#include "runtime/shaders/tintforge/ShaderTags.h"

namespace
{
// Made on first use by DefaultMetaMaterial and held by reference, so it is made again if the
// material has been destroyed.
PPtr<Material> g_DefaultMetaMaterial;

// The META pass of the material's shader (the last one of its active
// subshader), or -1.
int FindMetaPass(const Material* material)
{
    Shader* shader = material ? material->GetShader() : nullptr;
    Tintforge::ParsedShader* form = shader ? shader->GetParsedForm() : nullptr;
    Tintforge::SubShader* sub = form ? form->GetActiveSubShader() : nullptr;
    if (!sub)
        return -1;
    // Goes from the back, so with META passes at 1 and 3 the answer is 3. The index is into this
    // subshader's passes and means nothing for another shader.
    for (int64_t i = int64_t(sub->passes.size()) - 1; i >= 0; --i)
        if (sub->passes[uint64_t(i)]->state.lightMode == Tintforge::kLightModeMeta)
            return int(i);
    return -1;
}

Material* DefaultMetaMaterial()
{
    if (Material* cached = g_DefaultMetaMaterial.Get())
        return cached;
    ScriptMapper* mapper = GetScriptMapper();
    // Null when there is no script mapper or the shader is not found; nothing is cached then, so
    // the next call looks again.
    Shader* shader = mapper ? mapper->FindShader(EngineString("Standard")) : nullptr;
    if (!shader)
        return nullptr;
    Material* material = Material::CreateMaterial(shader, 61);
    g_DefaultMetaMaterial = material;
    return material;
}

// Bit 1 marks realtime emission, and bit 4 overrules it: flags 1 and 3 pass, 5 does not.
bool IsRealtimeEmissive(const Material& material)
{
    const uint32_t flags = material.GetLightmapFlags();
    return (flags & 1) != 0 && (flags & 4) == 0;
}

// The same test with bit 2, so a material with flags 3 counts as both realtime and baked emissive.
bool IsBakedEmissive(const Material& material)
{
    const uint32_t flags = material.GetLightmapFlags();
    return (flags & 2) != 0 && (flags & 4) == 0;
}

void SetGlobalVector(const char* name, const Vector4f& value)
{
    GetPassApplyContext().globalProperties.SetVector(FastPropertyName(name).index, value, false);
}

void SetGlobalFloat(const char* name, float value)
{
    GetPassApplyContext().globalProperties.SetFloat(FastPropertyName(name).index, false, value);
}

// Writes into the device's table of built-in values, not into the global property sheet used by
// the two functions above. A name that is not a built-in vector is passed over silently.
void SetBuiltinVector(GfxDevice& device, const char* name, const Vector4f& value)
{
    int index = -1;
    if (FindBuiltinVector(name, &index) && index >= 0)
        device.GetBuiltinParamValues().GetVector(index) = value;
}

void DrawWithMetaPass(GfxDevice& device, uint32_t flags, const dynamic_array<MetaRenderObject>& objects,
                      GIImageKind kind)
{
    // Looked up once per call, as the fallback is the same for all objects and slots.
    Material* fallback = DefaultMetaMaterial();
    const int fallbackPass = FindMetaPass(fallback);

    SetGlobalVector("tavro_MetaVertexControl",
                    (flags & kGIRenderVertexControl) ? Vector4f(1, 0, 0, 0) : Vector4f(0, 1, 0, 0));
    // The first component asks the shader for albedo, the second for emission. An albedo image
    // turns on albedo even without its flag, while emission is turned on by the flags alone.
    const float x = ((flags & kGIRenderAlbedo) || kind == GIImageKind::kAlbedo) ? 1.0f : 0.0f;
    const float y = (flags & (kGIRenderRealtimeEmission | kGIRenderBakedEmission)) ? 1.0f : 0.0f;
    SetGlobalVector("tavro_MetaFragmentControl", Vector4f(x, y, 0, 0));
    // The GI settings are only asked for when lightmap settings exist; without them the boost is 1
    // and leaves the output as it is.
    const GISettings* settings = GetLightmapSettingsIfPresent() ? GetGISettings() : nullptr;
    const float boost = settings ? settings->m_AlbedoBoost : 1.0f;
    // Passed as the reciprocal: a boost of 2 gives 0.5.
    SetGlobalFloat("tavro_OneOverOutputBoost", 1.0f / boost);
    SetGlobalFloat("tavro_MaxOutputValue", 0.97f);
    SetGlobalFloat("tavro_UseLinearSpace", GetActiveColorSpace() == ActiveColorSpace::kLinear ? 1.0f : 0.0f);

    for (const MetaRenderObject& object : objects)
    {
        Object* found = FindLiveObjectByInstanceID(object.rendererInstanceID);
        // The exact class is compared, which is what makes the static cast valid. An ID whose
        // object is gone, or is of another class, is skipped without a message.
        MeshRenderer* renderer = found && found->GetClassID() == MeshRenderer::kClassID
                                     ? static_cast<MeshRenderer*>(found)
                                     : nullptr;
        if (!renderer)
            continue;
        // The mesh may not have been fetched yet, so it is refreshed once before the object is
        // given up.
        if (!renderer->GetCachedMesh())
            renderer->UpdateCachedMesh();
        if (!renderer->GetCachedMesh() || renderer->GetMaterialCount() == 0)
            continue;
        const Vector4f st(object.lightmapST[0], object.lightmapST[1], object.lightmapST[2],
                          object.lightmapST[3]);
        // The same scale and offset go to both names, so a shader lands in the same chart
        // whichever of the two it reads.
        SetBuiltinVector(device, "tavro_LightmapST", st);
        SetBuiltinVector(device, "tavro_DynamicLightmapST", st);
        for (int slot = 0; slot < renderer->GetMaterialCount(); ++slot)
        {
            Material* material = dynamic_object_cast<Material>(
                FindLiveObjectByInstanceID(renderer->GetMaterial(slot).instanceID));
            // Also -1 for an empty slot or a destroyed material, which then takes the fallback
            // like a shader without a META pass.
            int pass = FindMetaPass(material);
            if (pass < 0)
            {
                // Material and pass have to change together, since a pass index only fits the
                // shader it was found in.
                material = fallback;
                pass = fallbackPass;
            }
            // Reached only when the fallback is unusable too. Just this slot is dropped; the
            // object's other slots are still drawn.
            if (!material || pass < 0)
            {
                ReportMessage(
                    "GI: material does not have Meta pass, and could not find default material. Object "
                    "will not be affecting GI.\n",
                    0, "", __LINE__, kLogModeLog, 0);
                continue;
            }
            // For emission images a material is drawn only if a requested kind matches its own:
            // with just the realtime flag set, a material with flags 2 is skipped and its texels
            // keep the clear colour. Albedo images skip no material.
            if (kind == GIImageKind::kEmission &&
                !(((flags & kGIRenderRealtimeEmission) && IsRealtimeEmissive(*material)) ||
                  ((flags & kGIRenderBakedEmission) && IsBakedEmissive(*material))))
                continue;
            // The pass comes first because Render needs the vertex channels that it returns.
            const VertexChannelsInfo* channels = material->SetPass(pass, GetPassApplyContext());
            renderer->Render(renderer->GetSubsetIndex(slot), channels);
        }
    }
}
} // namespace

bool RenderMetaPassImage(GIImageKind kind, int32_t width, int32_t height,
                         const dynamic_array<MetaRenderObject>& objects, uint32_t flags,
                         dynamic_array<uint8_t>& image)
{
    GfxDevice* devicePtr = CurrentGfxDevice();
    RenderTextureTempPool* pool = GetRenderTextureTempPool();
    // On this and the next early return, the image is left untouched.
    if (!devicePtr || !pool || width <= 0 || height <= 0)
        return false;
    GfxDevice& device = *devicePtr;
    RenderTexture* target =
        pool->GetTemporary(width, height, 0, 0, 0, kind == GIImageKind::kEmission ? 1 : 0, 1);
    if (!target)
        return false;
    // Drawing needs an open frame. One that the caller has already begun is left open, so only a
    // frame begun here is ended below.
    const bool beganFrame = !device.IsInsideFrame();
    if (beganFrame)
        device.BeginFrame();

    const bool sRGBWrite = device.GetSRGBWrite();
    device.SetSRGBWrite(target->GetSRGBReadWrite());
    RenderTexture::SetActive(target, 0, -1);
    // Texels that no chart covers stay zero in all four channels.
    const float clear[4] = {0, 0, 0, 0};
    device.Clear(kGfxClearAll, clear, 1.0f, 0);

    const Matrix4x4f world = device.GetWorldMatrix();
    const Matrix4x4f view = device.GetViewMatrix();
    const Matrix4x4f projection = device.GetProjectionMatrix();
    const bool inverted = device.GetInvertProjection();
    Matrix4x4f ortho;
    // Maps 0..1 onto the whole target: a chart x of 0.25 lands at -0.5 in clip space, which is
    // column 64 of a target 256 wide.
    ortho.SetOrtho(0, 1, 0, 1, -1, 1);
    device.SetInvertProjection(false);
    device.SetProjectionMatrix(ortho);
    device.SetViewMatrix(Matrix4x4f::identity);
    device.SetWorldMatrix(Matrix4x4f::identity);

    DrawWithMetaPass(device, flags, objects, kind);
    // A second, wireframe pass covers the texels of charts too thin for a
    // filled triangle to touch.
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(true);
    DrawWithMetaPass(device, flags, objects, kind);
    device.SetWireframe(wireframe);

    // Widened to 64 bits before multiplying, so large sizes do not overflow. The new bytes are not
    // cleared, so when the readback fails the image has its full size but its contents mean
    // nothing.
    image.resize_uninitialized(uint64_t(width) * uint64_t(height) * 4);
    ImageReference readBack(width, height, width * 4, kTexFormatARGB32, image.data());
    // Must run while the target still belongs to this call. A failure is only noted here, so that
    // the state is still restored and the target released before it is returned.
    const bool ok = device.ReadbackImage(readBack, 0, 0, width, height, 0, 0);

    device.SetInvertProjection(inverted);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
    pool->ReleaseTemporary(target);
    if (beganFrame)
        device.EndFrame();

    // Turns A, R, G, B into R, G, B, A in place: 255, 10, 20, 30 becomes 10, 20, 30, 255. The
    // alpha is kept aside because the first move overwrites it.
    for (uint64_t t = 0; t < uint64_t(width) * uint64_t(height); ++t)
    {
        uint8_t* texel = image.data() + t * 4;
        const uint8_t a = texel[0];
        texel[0] = texel[1];
        texel[1] = texel[2];
        texel[2] = texel[3];
        texel[3] = a;
    }
    device.SetSRGBWrite(sRGBWrite);
    // Leaves no render texture active, whatever was active before the call.
    RenderTexture::SetActive(nullptr);
    return ok;
}
