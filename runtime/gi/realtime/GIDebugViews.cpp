/*
 * Draws debug views through the current graphics device's immediate mode, and does nothing when
 * there is no device. Each view first binds one of three materials cached in g_Materials, and a
 * helper that finds no shader answers false so that its drawing is skipped. DrawGITextureOverlay
 * saves the viewport and matrices, sets a 0..1 projection and lets the viewport alone place each
 * layer: border, texture, then the UV wireframe. DrawRendererLightmapUVs sets no viewport or
 * matrices of its own, so it lands on the panel because the overlay calls it while the panel's are
 * still current. DrawGIBoundsBox keeps the current view and projection, so its box appears in the
 * scene.
 */
#include "runtime/gi/realtime/GIDebugViews.h"

#include <cstring>

#include "runtime/foundation/color/ColorRGBAf.h"
#include "runtime/foundation/color/ColorSpace.h"
#include "runtime/foundation/math/AABB.h"
#include "runtime/foundation/math/Matrix4x4f.h"
#include "runtime/foundation/object/Object.h"
#include "runtime/gfxdevice/BuiltinShaderParams.h"
#include "runtime/gfxdevice/FastPropertyName.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gi/LightmapSettings.h"
#include "runtime/graphics/renderers/MeshRenderer.h"
#include "runtime/graphics/texture/Texture.h"
#include "runtime/settings/ScreenManager.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/PassApplyContext.h"
#include "runtime/shaders/ScriptMapper.h"

namespace
{
constexpr int kDebugHideFlags = 61;

struct DebugMaterials
{
    PPtr<Material> texture, uvs, unlit;
};
DebugMaterials g_Materials;

// The cached material of a shader name, made again when the script mapper's
// shader under that name is not the one the material was made of: the
// shaders are unloaded with their data or replaced with a new mapper, and a
// material of a gone shader would draw with the error shader. With the
// shader missing it is null and the drawing that needs it is skipped.
Material* DebugMaterial(PPtr<Material>& cached, const char* shaderName)
{
    ScriptMapper* mapper = GetScriptMapper();
    Shader* shader = mapper ? mapper->FindShader(EngineString(shaderName)) : nullptr;
    Material* material = cached.Get();
    // A material is reused while its shader is still the one the mapper returns. Otherwise it is
    // destroyed before its replacement is made, so no more than one material per cache slot is
    // alive.
    if (material && material->GetShader() == shader)
        return material;
    if (material)
        DestroyObjectUnchecked(material);
    material = shader ? Material::CreateMaterial(shader, kDebugHideFlags) : nullptr;
    // The slot is overwritten even with null, so it never keeps a reference to the material
    // destroyed above, and the next call tries the lookup again.
    cached = material;
    return material;
}

int32_t Property(const char* name)
{
    return FastPropertyName(name).index;
}

const ColorRGBAf kBoxColour(125.0f / 255.0f, 176.0f / 255.0f, 250.0f / 255.0f, 95.0f / 255.0f);
const ColorRGBAf kScaledBorder(1.0f, 1.0f, 1.0f, 1.0f);
const ColorRGBAf kBorder(242.0f / 255.0f, 184.0f / 255.0f, 68.0f / 255.0f, 1.0f);

// The device state that the texture panel overwrites. SaveDeviceViewState fills it by position, so
// the order of its initialisers must follow the order of these members.
struct ViewState
{
    RectInt viewport;
    Matrix4x4f world, view, projection;
};

ViewState SaveDeviceViewState(GfxDevice& device)
{
    return ViewState{device.GetViewport(), device.GetWorldMatrix(), device.GetViewMatrix(),
                     device.GetProjectionMatrix()};
}

void RestoreDeviceViewState(GfxDevice& device, const ViewState& state)
{
    device.SetViewport(state.viewport);
    device.SetWorldMatrix(state.world);
    device.SetViewMatrix(state.view);
    device.SetProjectionMatrix(state.projection);
}

// Texture coordinates equal the positions, so the quad covers 0..1 and shows the texture exactly
// once. The caller must have applied a pass and set the projection first.
void DrawUnitQuad(GfxDevice& device)
{
    device.ImmediateBegin(kPrimitiveQuads, nullptr);
    const float corners[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (const auto& corner : corners)
    {
        device.ImmediateTexCoordAll(corner[0], corner[1], 0);
        device.ImmediateVertex(corner[0], corner[1], 0);
    }
    device.ImmediateEnd();
}

// Draws the twelve edges of the box with centre c and half-size e: four around the bottom, four
// around the top and four pillars. The 1.01 factor pushes the lines just outside the bounds so
// that they don't coincide with geometry that fills them; a half-size of 10 is drawn at 10.1.
void DrawWireBox(GfxDevice& device, const Vector3f& c, const Vector3f& e)
{
    const Vector3f lo(c.x - 1.01f * e.x, c.y - 1.01f * e.y, c.z - 1.01f * e.z);
    const Vector3f hi(c.x + 1.01f * e.x, c.y + 1.01f * e.y, c.z + 1.01f * e.z);
    for (float y : {lo.y, hi.y})
    {
        device.ImmediateBegin(kPrimitiveLines, nullptr);
        // The first corner is repeated at the end, so pairing point i with i + 1 for four segments
        // closes the ring without wrapping the index.
        const float ring[5][2] = {{lo.x, lo.z}, {hi.x, lo.z}, {hi.x, hi.z}, {lo.x, hi.z}, {lo.x, lo.z}};
        for (int i = 0; i < 4; ++i)
        {
            device.ImmediateVertex(ring[i][0], y, ring[i][1]);
            device.ImmediateVertex(ring[i + 1][0], y, ring[i + 1][1]);
        }
        device.ImmediateEnd();
    }
    const float pillars[4][2] = {{lo.x, lo.z}, {hi.x, lo.z}, {hi.x, hi.z}, {lo.x, hi.z}};
    for (const auto& pillar : pillars)
    {
        device.ImmediateBegin(kPrimitiveLines, nullptr);
        device.ImmediateVertex(pillar[0], lo.y, pillar[1]);
        device.ImmediateVertex(pillar[0], hi.y, pillar[1]);
        device.ImmediateEnd();
    }
}

// Maps 0..1 on both axes to the full viewport, so DrawUnitQuad fills whichever viewport is set and
// the overlay can size its layers with SetViewport alone.
void SetPanelProjection(GfxDevice& device)
{
    Matrix4x4f ortho;
    ortho.SetOrtho(0, 1, 1, 0, -1, 1);
    device.SetProjectionMatrix(ortho);
    device.SetViewMatrix(Matrix4x4f::identity);
    device.SetWorldMatrix(Matrix4x4f::identity);
}
} // namespace

// Types without a case keep the defaults, including decodeHDR of -1. Types 2 and 3 ask for the
// linear conversion only when the project is in gamma space; types 5 and 6 select the static UVs
// whatever the colour space.
GIDebugTextureParams GetGIDebugTextureParams(int32_t type, bool gammaColorSpace)
{
    GIDebugTextureParams params;
    switch (type)
    {
    case 2:
        params.decodeHDR = 97.0f;
        params.convertToLinearSpace = gammaColorSpace ? 1.0f : 0.0f;
        break;
    case 3:
        params.decodeHDR = 5.0f;
        params.convertToLinearSpace = gammaColorSpace ? 1.0f : 0.0f;
        break;
    case 5:
        params.decodeHDR = 5.0f;
        params.staticUV1 = 1.0f;
        break;
    case 6:
        params.staticUV1 = 1.0f;
        break;
    default:
        break;
    }
    return params;
}

void FitGITexturePanel(int32_t textureWidth, int32_t textureHeight, int32_t screenWidth, int32_t screenHeight,
                       float scale, int32_t& width, int32_t& height)
{
    width = textureWidth;
    height = textureHeight;
    // Written as a negated comparison so that a NaN scale also takes the unscaled path. The size
    // test keeps the aspect division below from dividing by zero.
    if (!(scale > 0.0f) || textureWidth <= 0 || textureHeight <= 0)
        return;
    // A 512 x 256 texture on a 1920 x 1080 screen at scale 0.5 gives fitWidth 955 and fitHeight
    // 535. With an aspect of 0.5 the width allows a height of 477, which is less than 535, so the
    // panel becomes 954 x 477.
    const int32_t fitWidth = int32_t((float(screenWidth) - 10.0f + 0.5f) * scale);
    const int32_t fitHeight = int32_t((float(screenHeight) - 10.0f + 0.5f) * scale);
    const float aspect = float(textureHeight) / float(textureWidth);
    const int32_t byWidth = int32_t(float(fitWidth) * aspect);
    height = byWidth < fitHeight ? byWidth : fitHeight;
    // The width is derived from the truncated height, not taken from fitWidth, so the aspect holds
    // whichever side was the limit.
    width = int32_t(float(height) / aspect);
}

void SetLightmapSTBuiltins(const Vector4f& scaleOffset)
{
    GfxDevice* device = CurrentGfxDevice();
    if (!device)
        return;
    // Both names get the same value, so a shader reads this scale and offset through either one. A
    // name that isn't a known built-in vector is skipped.
    for (const char* name : {"tavro_LightmapST", "tavro_DynamicLightmapST"})
    {
        int index = -1;
        if (FindBuiltinVector(name, &index) && index >= 0)
            device->GetBuiltinParamValues().GetVector(index) = scaleOffset;
    }
}

bool GetGIDebugTextureMaterial(Texture* texture, int32_t type, const Vector4f& scaleOffset)
{
    Material* material = DebugMaterial(g_Materials.texture, "Hidden/GIDebug/TextureUV");
    if (!material)
        return false;
    const GIDebugTextureParams params =
        GetGIDebugTextureParams(type, GetActiveColorSpace() != ActiveColorSpace::kLinear);
    material->SetTexture(Property("_MainTex"), texture);
    material->SetFloat(Property("_StaticUV1"), params.staticUV1);
    material->SetFloat(Property("_ConvertToLinearSpace"), params.convertToLinearSpace);
    material->SetColor(Property("_Decode_HDR"), ColorRGBAf(params.decodeHDR, 1.0f, 0.0f, 0.0f));
    SetLightmapSTBuiltins(scaleOffset);
    // The pass is applied last, after the properties and built-ins have been written, so that it
    // draws with this call's values.
    material->SetPass(0, GetPassApplyContext());
    return true;
}

bool GetUnlitColorMaterial(const ColorRGBAf& colour)
{
    Material* material = DebugMaterial(g_Materials.unlit, "Unlit/Color");
    if (!material)
        return false;
    material->SetColor(Property("_Color"), colour);
    material->SetPass(0, GetPassApplyContext());
    return true;
}

namespace
{
// The pass's vertex channels: a draw without them binds none of the mesh's
// streams, the second UVs among them.
const VertexChannelsInfo* SetUV1sAsPositionsPass(const ColorRGBAf& colour, const Vector4f& scaleOffset,
                                                 int32_t kind, bool& set)
{
    // Success is reported through set and not through the returned pointer, which is also null
    // when nothing was applied. Callers must test set and then pass the channels on as they are.
    set = false;
    if (kind == -1)
        return nullptr;
    Material* material = DebugMaterial(g_Materials.uvs, "Hidden/GIDebug/UV1sAsPositions");
    if (!material)
        return nullptr;
    material->SetColor(Property("_Color"), colour);
    material->SetFloat(Property("_StaticUV1"), kind == 0 ? 1.0f : 0.0f);
    SetLightmapSTBuiltins(scaleOffset);
    set = true;
    return material->SetPass(0, GetPassApplyContext());
}
} // namespace

bool GetUV1sAsPositionsMaterial(const ColorRGBAf& colour, const Vector4f& scaleOffset, int32_t kind)
{
    bool set = false;
    SetUV1sAsPositionsPass(colour, scaleOffset, kind, set);
    return set;
}

void DrawGIBoundsBox(const Vector3f& centre, const Vector3f& extents)
{
    GfxDevice* device = CurrentGfxDevice();
    if (!device)
        return;
    // The centre and extents are taken as world-space values, so the current world matrix must not
    // move them. It is put back even when the material is missing.
    const Matrix4x4f world = device->GetWorldMatrix();
    device->SetWorldMatrix(Matrix4x4f::identity);
    if (GetUnlitColorMaterial(kBoxColour))
        DrawWireBox(*device, centre, extents);
    device->SetWorldMatrix(world);
}

void DrawRendererLightmapUVs(int32_t lightmapKind, MeshRenderer& renderer)
{
    GfxDevice* device = CurrentGfxDevice();
    if (!device)
        return;
    // Identity is what remains for a realtime renderer with no entry in the scene mapping, and for
    // a statically batched renderer showing static lightmap UVs.
    Vector4f scaleOffset(1, 1, 0, 0);
    if (lightmapKind == 1)
    {
        const LightmapSettings* settings = GetLightmapSettingsIfPresent();
        const EnlightenRendererInformation* info =
            settings
                ? const_cast<LightmapSettings*>(settings)->GetEnlightenSceneMapping().GetRendererInformation(
                      renderer.GetInstanceID())
                : nullptr;
        if (info)
        {
            const float* st = info->dynamicLightmapSTInSystem;
            scaleOffset = Vector4f(st[0], st[1], st[2], st[3]);
            // A statically batched renderer's UVs already carry its own
            // realtime scale-offset.
            const Vector4f& own = renderer.m_LightmapTilingOffsetDynamic;
            // Undoes the renderer's own transform and then applies the system's. On x, with own
            // scale 0.5 and offset 0.25, and system scale 0.2 and offset 0.1, the result is scale
            // 0.4 and offset 0.1 - 0.25 * 0.4 = 0; a batched UV of u * 0.5 + 0.25 then lands on u
            // * 0.2 + 0.1, as intended. A zero own scale can't be undone, so the system's values
            // are then used unchanged.
            if (!renderer.GetSubsetIndices().empty() && own.x != 0.0f && own.y != 0.0f)
                scaleOffset = Vector4f(st[0] / own.x, st[1] / own.y, st[2] - own.z * st[0] / own.x,
                                       st[3] - own.w * st[1] / own.y);
        }
    }
    else if (lightmapKind == 0 && renderer.GetSubsetIndices().empty())
        scaleOffset = renderer.m_LightmapTilingOffset;
    bool set = false;
    const VertexChannelsInfo* channels = SetUV1sAsPositionsPass(kBoxColour, scaleOffset, lightmapKind, set);
    if (!set)
        return;
    // Wireframe is turned on only after the last early return, so no exit leaves it enabled.
    device->SetWireframe(true);
    for (int slot = 0; slot < renderer.GetMaterialCount(); ++slot)
        renderer.Render(renderer.GetSubsetIndex(slot), channels);
    device->SetWireframe(false);
}

void DrawGITextureOverlay(Texture* texture, int32_t lightmapKind, MeshRenderer* renderer, int32_t type,
                          float scale)
{
    GfxDevice* device = CurrentGfxDevice();
    if (!texture || !device)
        return;
    // Taken before anything is changed. The drawing below nests its conditions and doesn't return
    // early, so the restore at the end is reached even when a shader is missing.
    const ViewState saved = SaveDeviceViewState(*device);
    const ScreenManager* screen = GetScreenManager();
    int32_t width = 0, height = 0;
    FitGITexturePanel(texture->GetDataWidth(), texture->GetDataHeight(), screen ? screen->GetWidth() : 0,
                      screen ? screen->GetHeight() : 0, scale, width, height);
    SetPanelProjection(*device);
    if (GetUnlitColorMaterial(scale > 0.0f ? kScaledBorder : kBorder))
    {
        // The border is a filled quad one pixel larger on each side, and the texture drawn over it
        // leaves a one-pixel frame. A 954 x 477 panel at (5, 5) gets a 956 x 479 border at (4, 4).
        device->SetViewport(RectInt{4, 4, width + 2, height + 2});
        DrawUnitQuad(*device);
        if (GetGIDebugTextureMaterial(texture, type, Vector4f(1, 1, 0, 0)))
        {
            device->SetViewport(RectInt{5, 5, width, height});
            DrawUnitQuad(*device);
            if (renderer && scale > 0.0f)
                DrawRendererLightmapUVs(lightmapKind, *renderer);
        }
    }
    RestoreDeviceViewState(*device, saved);
}
