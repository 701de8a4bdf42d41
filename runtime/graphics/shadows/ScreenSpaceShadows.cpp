/*
 * Draws one full-screen quad that turns a directional light's shadow map into a screen-sized
 * texture, using a hidden shader whose material is made on first use and kept in
 * g_CollectMaterial. The quad carries the camera's far-plane corners as normals. The early returns
 * all come before the source map is released, so on null the caller still holds it; on success the
 * map is gone and the result belongs to the pool. The new texture stays bound as the active render
 * target, so a caller that draws on must bind its own.
 */
#include "runtime/graphics/shadows/ScreenSpaceShadows.h"

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/foundation/object/PPtr.h"
#include "runtime/foundation/statics/StaticInitialization.h"
#include "runtime/gfxdevice/FastPropertyName.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gfxdevice/GraphicsCaps.h"
#include "runtime/graphics/camera/Camera.h"
#include "runtime/graphics/culling/CullResults.h"
#include "runtime/graphics/renderloop/ShadowShaderState.h"
#include "runtime/graphics/texture/RenderTexture.h"
#include "runtime/graphics/texture/RenderTextureTempPool.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/PassApplyContext.h"
#include "runtime/shaders/RenderTargetHelpers.h"
#include "runtime/shaders/ScriptMapper.h"
#include "runtime/shaders/Shader.h"
#include "runtime/shaders/tintforge/ParsedShader.h"
#include "runtime/shaders/tintforge/ShaderTags.h"

namespace
{
constexpr int kInternalMaterialHideFlags = 61;
constexpr int kSoftCollectShaderLevel = 30;
constexpr float kCollectClearColor[4] = {1, 0, 1, 0};

PPtr<Material> g_CollectMaterial;

// Runs at static cleanup and just forgets the reference; destroying the material is left to
// ClearScreenSpaceShadowMaterial.
void CleanupCollectMaterial(void*)
{
    g_CollectMaterial = PPtr<Material>();
}
const StaticInitAndCleanupRegistration g_CollectRegistration(nullptr, &CleanupCollectMaterial);

int32_t ShadowMapTextureName()
{
    // A function-local static, so the name is looked up on the first call and reused afterwards.
    static const int32_t name = []
    {
        int32_t index = -1;
        FastPropertyName::Init(index, "_ShadowMapTexture");
        return index;
    }();
    return name;
}

Material* CollectMaterial()
{
    // When the stored reference no longer resolves to an object, the code below makes a new
    // material.
    if (Material* material = g_CollectMaterial.Get())
        return material;
    ScriptMapper* mapper = GetScriptMapper();
    Shader* shader = mapper != nullptr
                         ? mapper->FindShader(EngineString("Hidden/Internal-PrePassCollectShadows"))
                         : nullptr;
    // Nothing is stored on failure, so the next collection searches for the shader again.
    if (shader == nullptr)
        return nullptr;
    Material* material = Material::CreateMaterial(shader, kInternalMaterialHideFlags);
    g_CollectMaterial = material;
    return material;
}

} // namespace

void ClearScreenSpaceShadowMaterial()
{
    // The cache made the material, so the cache deletes it: forgetting it
    // alone would leave it behind unreachable.
    DestroyObjectUnchecked(g_CollectMaterial.Get());
    g_CollectMaterial = PPtr<Material>();
}

namespace
{
// The soft variant filters the map with a wider kernel where the device can.
int CollectSubShader(const Material& material, int shadowType)
{
    // Subshader 0 is the answer whenever the soft variant is ruled out or not found; a shaderLevel
    // of 25, for example, is below the 30 needed.
    if (shadowType != kShadowsSoft || !SoftShadowsEnabled() ||
        GetGraphicsCapabilities().shaderLevel < kSoftCollectShaderLevel)
        return 0;
    const Shader* shader = material.GetShader();
    const Tintforge::ParsedShader* form = shader != nullptr ? shader->GetParsedForm() : nullptr;
    if (form == nullptr)
        return 0;
    // Tags are stored as number pairs, so both strings are turned into IDs once and the loop
    // compares integers; the first matching subshader wins.
    const int tag = Tintforge::GetTagID("ShadowmapFilter");
    const int value = Tintforge::GetTagID("PCF_5x5");
    for (size_t i = 0; i < form->subShaders.size(); ++i)
    {
        const auto found = form->subShaders[i]->tags.find(tag);
        if (found != form->subShaders[i]->tags.end() && found->second == value)
            return int(i);
    }
    return 0;
}

// The corner's point on the far plane in the camera transform's space (z
// forward), which the collector interpolates into each pixel's view ray.
Vector3f FarPlaneCorner(const Camera& camera, float u, float v)
{
    const Vector3f world = camera.ViewportToWorldPoint(Vector3f(u, v, camera.GetFar()));
    const Vector3f view = camera.GetWorldToCameraMatrix().MultiplyPoint3(world);
    // View space looks down negative z, so the sign is turned: a far plane at 100 gives view.z =
    // -100 and a ray z of 100.
    return Vector3f(view.x, view.y, -view.z);
}
} // namespace

RenderTexture* CollectScreenSpaceShadows(const Camera& camera, RenderTexture* shadowMap, int shadowType,
                                         ShaderKeywordSet& keywords)
{
    RenderTextureTempPool* pool = GetRenderTextureTempPool();
    Material* material = CollectMaterial();
    if (pool == nullptr || material == nullptr || !GfxDeviceExists())
        return nullptr;
    GfxDevice& device = GetGfxDevice();
    // The collector samples the map itself.
    SetShadowKeywords(keywords, kLightDirectional, shadowType, false, false);

    const RectInt pixels = camera.GetPixelRectRounded();
    RenderTexture* screen = pool->GetTemporary(pixels.width, pixels.height, 0, 0, 0, 1, 1);
    // At this point the keywords already select the depth-map variant, which fits the map the
    // caller is left with.
    if (screen == nullptr)
        return nullptr;
    screen->SetName("Screenspace ShadowMap");
    RenderTexture::SetActive(screen, 0, -1);
    device.Clear(kGfxClearColor, kCollectClearColor, 1.0f, 0);

    {
        // The inner block ends right after the quad, so that the full-screen projection does not
        // reach later draws.
        GfxMatrixStateScope matrices(device);
        LoadFullScreenOrthoMatrix(device, -1.0f, 100.0f);
        material->SetTexture(ShadowMapTextureName(), shadowMap);
        const int subShader = CollectSubShader(*material, shadowType);
        PassApplyContext& context = GetPassApplyContext();
        // Saved by value because keywords may be the context's own set, as it is when the deferred
        // and forward shadow steps call this; the swap then changes nothing.
        const ShaderKeywordSet saved = context.keywords;
        context.keywords = keywords;
        const VertexChannelsInfo* channels = material->SetPass(0, context, subShader);
        context.keywords = saved;
        device.ImmediateBegin(kPrimitiveQuads, channels);
        const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (const auto& corner : corners)
        {
            const Vector3f ray = FarPlaneCorner(camera, corner[0], corner[1]);
            // Immediate mode attaches the current texture coordinate and normal to the next
            // vertex, so both must be set before ImmediateVertex.
            device.ImmediateTexCoordAll(corner[0], corner[1], 0.0f);
            device.ImmediateNormal(ray.x, ray.y, ray.z);
            device.ImmediateVertex(corner[0], corner[1], 0.1f);
        }
        device.ImmediateEnd();
    }

    // No stereo camera exists in this build: the map is done with.
    pool->ReleaseTemporary(shadowMap);
    // From here on receivers read the collected texture, so the depth keyword chosen for the
    // collector is replaced by the screen-space one, and the soft variant is allowed again.
    SetShadowKeywords(keywords, kLightDirectional, shadowType, true, true);
    return screen;
}
