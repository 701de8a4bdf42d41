// The deferred lights: each visible light drawn over the lighting buffer as
// a volume (spot pyramid, point sphere) or a screen quad, the stencil test
// keeping it to covered pixels of the layers it lights and, for volumes
// between the near and far planes, to the pixels inside the volume.
#include <cmath>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/math/Matrix4x4f.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/gfxdevice/BuiltinShaderParams.h"
#include "runtime/gfxdevice/FastPropertyName.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/graphics/culling/CullResults.h"
#include "runtime/graphics/mesh/Mesh.h"
#include "runtime/graphics/renderers/GraphicsSettings.h"
#include "runtime/graphics/renderers/MeshDrawing.h"
#include "runtime/graphics/renderloop/DeferredShading.h"
#include "runtime/graphics/renderloop/ForwardLighting.h"
#include "runtime/graphics/renderloop/RenderLoop.h"
#include "runtime/graphics/renderloop/RenderLoopLighting.h"
#include "runtime/graphics/renderloop/ShadowShaderState.h"
#include "runtime/graphics/texture/RenderTexture.h"
#include "runtime/graphics/texture/RenderTextureTempPool.h"
#include "runtime/graphics/texture/Texture2D.h"
#include "runtime/persistence/blobs/ShaderKeywordMap.h"
#include "runtime/settings/QualitySettings.h"
#include "runtime/shaders/BuiltinTextures.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/PassApplyContext.h"
#include "runtime/shaders/RenderTargetHelpers.h"

namespace
{
constexpr int kCameraEventBeforeLighting = 6;
constexpr int kCameraEventAfterLighting = 7;
// The screen quad's corner points sit just beyond the near plane rather than on it: a near plane
// of 0.3 gives a depth of 0.3003.
constexpr float kNearPlaneFactor = 1.001f;

// Instance IDs rather than pointers, with 0 for "not loaded". LoadMesh fills them and MeshOf
// resolves them at each draw, so a mesh destroyed in between is found missing instead of being
// used through a dangling pointer.
int32_t g_Icosahedron = 0;
int32_t g_Icosphere = 0;
int32_t g_Pyramid = 0;

// Looks the name up on first use only. The cache variable must belong to one name for good, since
// later calls return it without reading the name again.
int32_t Property(int32_t& cached, const char* name)
{
    if (cached == FastPropertyName::kNotInitialized)
        FastPropertyName::Init(cached, name);
    return cached;
}

// The cache has three states: -2 is not looked up yet, -1 is looked up and unknown, and 0 or more
// is the index. An unknown name is therefore searched for once, and its values are silently
// dropped after that. Callers must start their static at -2.
void BuiltinVector(const char* name, int& cached, const Vector4f& value)
{
    if (cached == -2 && !FindBuiltinVector(name, &cached))
        cached = -1;
    if (cached >= 0)
        GetGfxDevice().GetBuiltinParamValues().GetVector(cached) = value;
}

// Uses the same -2, -1 and index states as BuiltinVector, but a separate lookup, so a cache
// variable must not be shared between the two.
void BuiltinMatrix(const char* name, int& cached, const Matrix4x4f& value)
{
    if (cached == -2 && !FindBuiltinMatrix(name, &cached))
        cached = -1;
    if (cached >= 0)
        GetGfxDevice().GetBuiltinParamValues().GetMatrix(cached) = value;
}

// Keeps the ID while its object is alive and looks the resource up again once it is gone. A
// missing resource stores 0, so the next call tries again.
void LoadMesh(int32_t& id, const char* name)
{
    if (id != 0 && FindLiveObjectByInstanceID(id) != nullptr)
        return;
    Mesh* mesh = FindDeferredMeshResource(name);
    id = mesh != nullptr ? mesh->GetInstanceID() : 0;
}

// Null for an ID of 0, a destroyed object or an object that is no Mesh; DrawMesh accepts that null
// and draws nothing.
Mesh* MeshOf(int32_t id)
{
    return id != 0 ? dynamic_object_cast<Mesh>(FindLiveObjectByInstanceID(id)) : nullptr;
}

// Draws each submesh with the same channels. The world matrix stays set afterwards, so a caller
// that needs another one must set it or hold a matrix scope.
void DrawMesh(GfxDevice& device, Mesh* mesh, const Matrix4x4f& world, const VertexChannelBindings* channels)
{
    if (mesh == nullptr)
        return;
    device.SetWorldMatrix(world);
    for (uint32_t i = 0; i < mesh->GetSubMeshCount(); ++i)
        DrawMeshWithChannels(channels, *mesh, int(i), nullptr);
}

// The keyword set lives in the shared pass context, so all five keywords are cleared first;
// otherwise the previous light's type would stay on beside the new one. Area lights leave all five
// off. Spot lights have no separate cookie keyword because SetLightCookieTexture falls back to the
// default spot cookie.
void SetLightTypeKeywords(ShaderKeywordSet& keywords, const VisibleLight& light)
{
    for (int keyword :
         {kKeywordSpot, kKeywordDirectional, kKeywordDirectionalCookie, kKeywordPoint, kKeywordPointCookie})
        keywords.Disable(keyword);
    const bool cookie = light.light->hasCookie != 0;
    switch (light.lightType)
    {
    case kLightSpot:
        keywords.Enable(kKeywordSpot);
        break;
    case kLightDirectional:
        keywords.Enable(cookie ? kKeywordDirectionalCookie : kKeywordDirectional);
        break;
    case kLightPoint:
        keywords.Enable(cookie ? kKeywordPointCookie : kKeywordPoint);
        break;
    default:
        break;
    }
}

Matrix4x4f Translation(float x, float y, float z)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(x, y, z));
    return m;
}

Matrix4x4f Scaling(float x, float y, float z)
{
    Matrix4x4f m;
    m.SetScale(Vector3f(x, y, z));
    return m;
}

// Builds a * b. Translations sit in the last column, so b is applied to a point first and a
// second.
Matrix4x4f Multiply(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f out = a;
    out *= b;
    return out;
}

// "_LightMatrix0" of each light type (area lights keep the previous value).
void SetLightMatrix(const LightRecord& light, int type)
{
    static int s_LightMatrix = -2;
    const Matrix4x4f& worldToLight = light.worldToLocal;
    if (type == kLightPoint)
        BuiltinMatrix("_LightMatrix0", s_LightMatrix, worldToLight);
    else if (type == kLightDirectional)
    {
        // Maps light-space x and y to cookie coordinates centred on 0.5. With a cookie size of 10,
        // x = 5 gives 5 * 0.1 + 0.5 = 1 and x = -5 gives 0. A size of 0 avoids the division and
        // sends every point to 0.5, 0.5.
        const float inverse = light.cookieSize != 0.0f ? 1.0f / light.cookieSize : 0.0f;
        BuiltinMatrix(
            "_LightMatrix0", s_LightMatrix,
            Multiply(Multiply(Translation(0.5f, 0.5f, 0.0f), Scaling(inverse, inverse, 0.0f)), worldToLight));
    }
    else if (type == kLightSpot)
    {
        // A perspective projection with the near distance at 0, which makes entry (2,2) -1 and
        // entry (2,3) zero. The range must not be 0, as n - f is the divisor;
        // PrepareDeferredLightEntries drops spot lights without a positive range.
        Matrix4x4f projection = Matrix4x4f::identity;
        const float n = 0.0f, f = light.range;
        projection.Get(0, 0) = light.spotCotangent;
        projection.Get(1, 1) = light.spotCotangent;
        projection.Get(2, 2) = (n + f) / (n - f);
        projection.Get(2, 3) = 2.0f * n * f / (n - f);
        projection.Get(3, 2) = -1.0f;
        projection.Get(3, 3) = 0.0f;
        // The projection yields w = -z, so the -0.5 scale cancels the negative w after the divide.
        // With a cotangent of 1 and a point at x = 4, z = 4, x becomes -2 and the translation adds
        // 0.5 * w = -2; -4 / -4 gives 1. At x = -4 the result is 0, so the cone's width fills the
        // 0 to 1 range.
        BuiltinMatrix("_LightMatrix0", s_LightMatrix,
                      Multiply(Multiply(Multiply(Translation(0.5f, 0.5f, 0.0f), Scaling(-0.5f, -0.5f, 1.0f)),
                                        projection),
                               worldToLight));
    }
}

// Both textures are set for each light because the material is shared and would otherwise keep the
// previous light's cookie. A cookie ID that is 0, dead or not a texture falls back to the spot
// cookie.
void SetLightCookieTexture(const LightRecord& light, Material& material)
{
    static int32_t s_Cookie = -1, s_Attenuation = -1;
    IRenderLoopLighting& lighting = GetRenderLoopLighting();
    Texture* cookie = light.cookieID != 0
                          ? dynamic_object_cast<Texture>(FindLiveObjectByInstanceID(light.cookieID))
                          : nullptr;
    if (cookie == nullptr)
        cookie = lighting.GetSpotCookie();
    material.SetTexture(Property(s_Cookie, "_LightTexture0"), cookie);
    material.SetTexture(Property(s_Attenuation, "_LightTextureB0"), GetBuiltinAttenuationTexture());
}

// Builds the stencil state for drawing the light itself. When the volume was marked beforehand,
// the mark bit joins the comparison and is also the only bit that can be written, so the layer
// bits survive. One operation serves all outcomes and both faces. Marking goes only with pass mode
// 0, which draws once, so no second draw depends on the mark.
const DeviceStencilState* LightStencilState(GfxDevice& device, uint8_t readMask, bool marked)
{
    StencilStateDesc desc;
    desc.enabled = 1;
    desc.readMask = marked ? uint8_t(readMask | kDeferredStencilVolumeMark) : readMask;
    desc.writeMask = marked ? kDeferredStencilVolumeMark : 0xFF;
    desc.front.func = 3;
    const uint8_t op = marked ? 1 : 0;
    desc.front.passOp = op;
    desc.front.failOp = op;
    desc.front.depthFailOp = op;
    desc.back = desc.front;
    return device.CreateStencilState(desc);
}

// What RenderDeferredLight needs to know after the shadow setup.
struct LightShadow
{
    // Null when the light is drawn without shadows; otherwise the map already bound to the
    // material.
    RenderTexture* texture = nullptr;
    // True when the caller owns the texture and must hand it back to the temporary pool; false
    // when the cache keeps it or there is none.
    bool release = false;
};

// Renders (or takes from the cache) the light's shadow map and binds it;
// the texture to release after the light is drawn, when the cache keeps it not.
LightShadow SetupLightShadows(RenderLoop& loop, DeferredLightEntry& entry, int qualityShadows,
                              const DeviceStencilState* disabled, const DeferredLightTargets& targets,
                              Material& material)
{
    LightShadow shadow;
    GfxDevice& device = GetGfxDevice();
    PassApplyContext& context = GetPassApplyContext();
    IRenderLoopLighting& lighting = GetRenderLoopLighting();
    const VisibleLight& visible = *entry.light;
    const LightRecord& light = *visible.light;
    if (qualityShadows == 0 || (entry.shadowJob == nullptr && entry.cached == nullptr))
    {
        // The keywords persist from light to light, so they must be turned off here or this light
        // would be drawn with the previous one's shadow variant.
        SetShadowsOffKeywords(context.keywords);
        return shadow;
    }
    // Quality level 1 turns soft shadows into hard ones; the light's own setting is left alone.
    int shadowType = light.shadowType;
    if (qualityShadows == 1 && shadowType == kShadowsSoft)
        shadowType = kShadowsHard;
    SetShadowKeywords(context.keywords, visible.lightType, shadowType,
                      visible.lightType == kLightDirectional && entry.cached != nullptr &&
                          entry.cached->screenSpace,
                      SoftShadowsEnabled());
    // Covers the view matrix set below and whatever the shadow map render changes, so the light's
    // volume is afterwards drawn with the caller's matrices.
    GfxViewProjectionScope matrices(device);
    device.SetViewMatrix(loop.worldToCamera);
    // The previous light's stencil test is still set at this point and would otherwise apply to
    // the shadow map render.
    device.SetStencilState(disabled, 0);

    ShadowMapCache::Entry record;
    bool rendered = false;
    if (entry.cached != nullptr)
    {
        // A cached map skips the render, so the point light's position and inverse range are set
        // here. A range of 10 gives 0.1; the division is sound because entries with a range of 0
        // or less are never made.
        record = *entry.cached;
        if (visible.lightType == kLightPoint)
        {
            static int s_PositionRange = -2;
            BuiltinVector("_LightPositionRange", s_PositionRange,
                          Vector4f(light.position.x, light.position.y, light.position.z, 1.0f / light.range));
        }
    }
    else
        rendered = lighting.RenderDeferredShadowMap(loop, entry.shadowJob, visible, record);

    if (record.texture != nullptr)
    {
        static int s_ShadowData = -2;
        // The first component is how much light is left in full shadow: a strength of 0.8 gives
        // 0.2. RenderDeferredLight writes this vector again, with the fade values, before each
        // draw.
        BuiltinVector("_LightShadowData", s_ShadowData, Vector4f(1.0f - light.shadowStrength, 0, 0, 0));
        if (rendered)
        {
            // Directional maps come back collected into screen space; only
            // that texture is kept (the cascaded map went back to the pool).
            const bool cacheIt = targets.forwardReceivesShadows && loop.shadowMapCache != nullptr &&
                                 (visible.lightType != kLightDirectional || UseScreenSpaceShadows());
            if (cacheIt)
            {
                // The cache is searched by this ID in PrepareDeferredLightEntries, so it has to be
                // set before Add.
                record.lightInstanceID = light.instanceID;
                loop.shadowMapCache->Add(record);
            }
            else
                shadow.release = true;
        }
        // Half a texel in each direction, giving four samples around the lookup point. A map 1024
        // wide gives about 0.00049. The size comes from the texture itself, so cached maps of
        // another size also fit.
        const float h = 0.5f / float(record.texture->GetWidth());
        const float v = 0.5f / float(record.texture->GetHeight());
        static int s_Offsets[4] = {-2, -2, -2, -2};
        const char* const names[4] = {"_ShadowOffsets0", "_ShadowOffsets1", "_ShadowOffsets2",
                                      "_ShadowOffsets3"};
        const Vector4f offsets[4] = {Vector4f(-h, -v, 0, 0), Vector4f(h, -v, 0, 0), Vector4f(-h, v, 0, 0),
                                     Vector4f(h, v, 0, 0)};
        for (int i = 0; i < 4; ++i)
            BuiltinVector(names[i], s_Offsets[i], offsets[i]);
        static int32_t s_ShadowMap = -1;
        material.SetTexture(Property(s_ShadowMap, "_ShadowMapTexture"), record.texture);
        shadow.texture = record.texture;
    }
    else
        SetShadowsOffKeywords(context.keywords);
    // Puts back the winding that RenderDeferredLights set at the start, in case the shadow map
    // render changed it; the volumes' face culling depends on it.
    device.SetNegativeScaleWinding(false);
    return shadow;
}

// Rendering a shadow map can switch the render target away from the lighting buffer. Comparing
// count, colour and depth first avoids a needless target switch when nothing has changed.
void BindLightingTarget(const DeferredLightTargets& targets)
{
    GfxDevice& device = GetGfxDevice();
    if (device.GetActiveRenderTargetCount() == 1 &&
        device.GetActiveRenderColorSurface(0) == targets.lightingColor &&
        device.GetActiveRenderDepthSurface() == targets.depth)
        return;
    RenderSurface* color = targets.lightingColor;
    RenderTexture* texture = targets.lightingTexture;
    RenderTexture::SetActiveSurfaces(1, &color, targets.depth, &texture, 0, -1, RenderTargetFlags::kNone);
}
} // namespace

// Chooses how RenderDeferredLight draws the light: modes 0 and 1 take one draw, mode 2 takes two
// with different fade values. Only mode 0 may use the stencil marking step. The area test comes
// first, so area lights get mode 2 whatever their baking data says.
int DeferredLightPassMode(const VisibleLight& light)
{
    if (light.lightType == kLightArea)
        return 2;
    if (light.light->bakedForLightmapped[0] == 0)
        return 0;
    return light.light->lightmappingMode == 1 ? 1 : 2;
}

// Must run before DrawLightVolume, which silently draws nothing for a mesh it cannot find.
// RenderDeferredLights calls it each time, which costs little while the meshes are alive.
void LoadLightVolumeMeshes()
{
    LoadMesh(g_Icosahedron, "icosahedron.fbx");
    LoadMesh(g_Icosphere, "icosphere.fbx");
    LoadMesh(g_Pyramid, "pyramid.fbx");
}

// Draws a rectangle given in 0 to 1 viewport units and passes each corner's view-space position as
// its normal. The view depth affects only those normals; the vertices themselves lie at z = 0
// under an orthographic matrix.
void DrawQuadAtViewDepth(GfxDevice& device, const VertexChannelBindings* channels,
                         const Matrix4x4f& projection, float farPlane, float x0, float x1, float y0, float y1,
                         float viewDepth)
{
    Matrix4x4f inverse;
    InvertMatrixGeneral(projection, inverse);
    GfxMatrixStateScope matrices(device);
    const float corners[4][2] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
    Vector3f points[4];
    for (int i = 0; i < 4; ++i)
    {
        // Unprojects the corner onto the far plane, then shrinks the ray until its depth is
        // viewDepth. With a symmetric projection and a far plane of 1000, the centre gives (0, 0,
        // -1000); for a view depth of 0.3 the scale is 0.0003 and the point (0, 0, -0.3). View
        // space looks down negative z, hence the minus sign in the divisor.
        Vector3f ray;
        inverse.PerspectiveMultiplyPoint3(
            Vector3f(corners[i][0] * 2.0f - 1.0f, corners[i][1] * 2.0f - 1.0f, 1.0f), ray);
        const float scale = ray.z != 0.0f ? viewDepth / -ray.z : 0.0f;
        points[i] = ray * scale;
    }
    LoadFullScreenOrthoMatrix(device, -1.0f, farPlane, true);
    device.ImmediateBegin(kPrimitiveQuads, channels);
    for (int i = 0; i < 4; ++i)
    {
        device.ImmediateNormal(points[i].x, points[i].y, points[i].z);
        device.ImmediateVertex(corners[i][0], corners[i][1], 0.0f);
    }
    device.ImmediateEnd();
}

// Prepares the draw that marks the pixels inside a light volume, before the light is shaded. The
// caller draws the volume with the returned channels and must then turn colour writes back on. The
// result is null if neither material is available.
const VertexChannelBindings* SetupLightVolumeStencilMarking(GfxDevice& device, PassApplyContext& context,
                                                            uint8_t excludedBits, uint8_t referenceBase,
                                                            Material* fallback)
{
    // Only the volume's positions matter: colour writes are off.
    Material* marker = Material::GetDefaultStandardMaterial();
    const VertexChannelBindings* channels = nullptr;
    if (marker != nullptr && marker->GetShader() != nullptr)
        channels = marker->SetPass(0, context);
    else if (fallback != nullptr)
        channels = fallback->SetPass(0, context);
    // The states from here on follow SetPass, so that they replace the ones the pass brings along.
    BlendStateDesc blend;
    blend.colorWriteMask = 0;
    device.SetBlendState(device.CreateBlendState(blend));
    RasterStateDesc raster;
    raster.cullMode = 0;
    device.SetRasterState(device.CreateRasterState(raster));
    DepthStateDesc depth;
    depth.depthWrite = 0;
    depth.depthFunc = 4;
    device.SetDepthState(device.CreateDepthState(depth));
    StencilStateDesc stencil;
    stencil.enabled = 1;
    stencil.readMask = 0xFF;
    // Only the mark bit can change, so the layer and lighting bits that later tests read stay as
    // they were.
    stencil.writeMask = kDeferredStencilVolumeMark;
    stencil.front.func = excludedBits != 0 ? 6 : 8;
    stencil.front.depthFailOp = 5;
    stencil.back = stencil.front;
    device.SetStencilState(device.CreateStencilState(stencil),
                           (referenceBase | excludedBits) | device.GetUserStencilBits());
    return channels;
}

// Draws the light's shape with whatever pass and states are current, so it serves both the marking
// draw and the shading draw. Point and spot lights use their mesh unless asQuad is set; everything
// else ends in the screen quad.
void RenderLoop::DrawLightVolume(RenderLoop& loop, const VisibleLight& light, bool asQuad,
                                 const VertexChannelBindings* channels)
{
    GfxDevice& device = GetGfxDevice();
    const LightRecord& record = *light.light;
    if (!asQuad && light.lightType == kLightPoint)
    {
        // Scales the sphere mesh by the range and moves it to the light; the light's rotation and
        // scale play no part.
        Matrix4x4f world = Matrix4x4f::identity;
        world.Get(0, 0) = world.Get(1, 1) = world.Get(2, 2) = record.range;
        world.Get(0, 3) = record.position.x;
        world.Get(1, 3) = record.position.y;
        world.Get(2, 3) = record.position.z;
        // The sphere mesh is picked by the light's height on screen, as a fraction of the
        // viewport: 0.4 takes the icosphere, 0.1 the icosahedron.
        DrawMesh(device, MeshOf(light.screenRect.height > 0.25f ? g_Icosphere : g_Icosahedron), world,
                 channels);
        return;
    }
    if (!asQuad && light.lightType == kLightSpot)
    {
        // The half width of the cone at full range, range times the tangent of the half angle. A
        // range of 10 with a cotangent of 2 gives 5. A cotangent of 0 gives a flat, empty pyramid
        // instead of a division by zero.
        const float side = record.spotCotangent != 0.0f ? record.range / record.spotCotangent : 0.0f;
        DrawMesh(device, MeshOf(g_Pyramid), Multiply(record.localToWorld, Scaling(side, side, record.range)),
                 channels);
        return;
    }
    const Rectf& rect = light.screenRect;
    DrawQuadAtViewDepth(device, channels, loop.camera->GetProjectionMatrix(), loop.camera->GetFar(), rect.x,
                        rect.x + rect.width, rect.y, rect.y + rect.height,
                        loop.camera->GetNear() * kNearPlaneFactor);
}

// Collects the lights to draw and starts their shadow work. Entries point into the cull results,
// which must outlive the list. The hasMain flag is only ever set here, so a reused list has to go
// through ReleaseDeferredLightEntries first. The negated range test also drops a range that is not
// a number.
void RenderLoop::PrepareDeferredLightEntries(RenderLoop& loop, const MinMaxAABB& casterBounds,
                                             DeferredLightList& out)
{
    const CullResults& results = *loop.cullResults;
    IRenderLoopLighting& lighting = GetRenderLoopLighting();
    const QualitySetting* quality = GetCurrentQualityLevel();
    const bool shadows = quality != nullptr && quality->shadows != 0;
    const dynamic_array<VisibleLight>& lights = results.lights.lights;
    out.entries.reserve(lights.size());
    for (size_t i = 0; i < lights.size(); ++i)
    {
        const VisibleLight& light = lights[i];
        if (light.light == nullptr)
            continue;
        // 1 / range^2 would be infinite: such a light lights nothing.
        if (light.lightType != kLightDirectional && light.lightType != kLightArea &&
            !(light.light->range > 0.0f))
            continue;
        DeferredLightEntry entry;
        entry.light = &light;
        // A light found in the cache gets no shadow job, so an entry never carries both. With
        // neither, SetupLightShadows draws it unshadowed.
        if (loop.shadowMapCache != nullptr)
            entry.cached = loop.shadowMapCache->Find(light.light->instanceID);
        if (entry.cached == nullptr && light.light->CastsShadows() && shadows)
            entry.shadowJob = lighting.PrepareDeferredShadowMap(loop, light, casterBounds);
        // The main light can only be the first one; it is kept apart so that RenderDeferredLights
        // can draw it after all the others.
        if (i == 0 && results.lights.hasMainLight)
        {
            out.main = entry;
            out.hasMain = true;
        }
        else
            out.entries.push_back(entry);
    }
}

// Call this after RenderDeferredLights, which still needs the jobs. The pointers are cleared after
// release, so a second call does not release a job twice. The main entry's other fields stay, but
// hasMain keeps them from being used.
void RenderLoop::ReleaseDeferredLightEntries(DeferredLightList& lights)
{
    IRenderLoopLighting& lighting = GetRenderLoopLighting();
    for (DeferredLightEntry& entry : lights.entries)
    {
        lighting.ReleaseDeferredShadowJob(entry.shadowJob);
        entry.shadowJob = nullptr;
    }
    lighting.ReleaseDeferredShadowJob(lights.main.shadowJob);
    lights.main.shadowJob = nullptr;
    lights.entries.clear();
    lights.hasMain = false;
}

// Draws the whole list into the lighting buffer. The targets are passed by non-const reference
// because the first pre-pass light creates the buffer and stores it there for the lights that
// follow.
void RenderLoop::RenderDeferredLights(RenderLoop& loop, DeferredLightList& lights,
                                      DeferredLightTargets& targets, const LayerStencilTable& layers,
                                      Material& material)
{
    GfxDevice& device = GetGfxDevice();
    PassApplyContext& context = GetPassApplyContext();
    const QualitySetting* quality = GetCurrentQualityLevel();
    const int qualityShadows = quality != nullptr ? quality->shadows : 0;
    LoadLightVolumeMeshes();
    if (targets.normals != nullptr)
    {
        static int32_t s_Normals = -1, s_LastNormals = -1;
        context.globalProperties.SetTexture(Property(s_Normals, "_CameraNormalsTexture"), targets.normals);
        context.globalProperties.SetTexture(Property(s_LastNormals, "_LastCameraNormalsTexture"),
                                            targets.normals);
    }
    // Light volumes have to be filled even in a wireframe view, or only the pixels under their
    // edges would be lit. The previous setting is restored at the end.
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(false);
    device.SetNegativeScaleWinding(false);
    StencilStateDesc disabledDesc;
    const DeviceStencilState* disabled = device.CreateStencilState(disabledDesc);
    {
        GfxMatrixStateScope matrices(device);
        device.SetWorldMatrix(Matrix4x4f::identity);
        loop.camera->ExecuteCommandBuffers(kCameraEventBeforeLighting);
        for (DeferredLightEntry& entry : lights.entries)
            RenderDeferredLight(loop, entry, qualityShadows, targets, disabled, layers, material);
        // The main light comes last, after the other lights have been added.
        if (lights.hasMain)
            RenderDeferredLight(loop, lights.main, qualityShadows, targets, disabled, layers, material);
        ShaderKeywordSet& keywords = context.keywords;
        // The last light's shadow keywords and stencil test would otherwise carry over into the
        // command buffers run next and into later rendering.
        SetShadowsOffKeywords(keywords);
        device.SetStencilState(disabled, 0);
        loop.camera->ExecuteCommandBuffers(kCameraEventAfterLighting);
    }
    device.SetWireframe(wireframe);
}

// Draws one light. Keywords, matrices and textures are set first, then the shadow map is made,
// then the lighting target is bound, because the shadow render may use another target. Only then
// come the optional marking draw and the one or two shading draws.
void RenderLoop::RenderDeferredLight(RenderLoop& loop, DeferredLightEntry& entry, int qualityShadows,
                                     DeferredLightTargets& targets, const DeviceStencilState* disabled,
                                     const LayerStencilTable& layers, Material& material)
{
    GfxDevice& device = GetGfxDevice();
    PassApplyContext& context = GetPassApplyContext();
    const VisibleLight& light = *entry.light;
    const LightRecord& record = *light.light;
    const int type = light.lightType;
    const int passMode = DeferredLightPassMode(light);
    SetLightTypeKeywords(context.keywords, light);
    SetLightMatrix(record, type);
    SetLightCookieTexture(record, material);

    static int32_t s_AsQuad = -1, s_Pos = -1, s_Dir = -1, s_Color = -1, s_Src = -1, s_Dst = -1;
    // A volume that crosses both planes loses surface at both ends, so neither its near nor its
    // far side can be relied on to cover the lit pixels. A directional light has no volume at all.
    const bool asQuad = (light.crossesNearPlane && light.crossesFarPlane) || type == kLightDirectional;
    ShaderPropertySheet& globals = context.globalProperties;
    globals.SetFloat(Property(s_AsQuad, "_LightAsQuad"), false, asQuad ? 1.0f : 0.0f);
    // The inverse square of the range goes into the position's fourth component: a range of 10
    // gives 0.01. Lights without a range get 0 instead of an infinite value.
    const float inverseRangeSq = record.range > 0.0f ? 1.0f / (record.range * record.range) : 0.0f;
    globals.SetVector(Property(s_Pos, "_LightPos"),
                      Vector4f(record.position.x, record.position.y, record.position.z, inverseRangeSq),
                      false);
    globals.SetVector(Property(s_Dir, "_LightDir"),
                      Vector4f(record.direction.x, record.direction.y, record.direction.z, 0.0f), false);
    const ColorRGBAf& color = record.finalColor;
    globals.SetVector(Property(s_Color, "_LightColor"), Vector4f(color.r, color.g, color.b, color.a), true);

    const LightShadow shadow = SetupLightShadows(loop, entry, qualityShadows, disabled, targets, material);
    if (targets.prePass && targets.lightingTexture == nullptr)
    {
        // The pre-pass light buffer comes with its first light.
        targets.lightingTexture = MakePrePassLightBuffer(loop, targets.hdr, targets.depth);
        // The texture stays null in the targets on failure, so the next light tries again and may
        // repeat the warning.
        if (targets.lightingTexture == nullptr)
        {
            WarningString(
                "The pre-pass lighting path could not get its light buffer; the lights are left out");
            return;
        }
        targets.lightingColor = targets.lightingTexture->GetColorSurface();
    }
    else if (!targets.prePass || shadow.texture != nullptr)
        BindLightingTarget(targets);

    // The stencil bits of the layers this light must not reach, taken from its culling mask.
    const uint8_t excluded = LayerMaskToStencilBits(light.cullingMask, layers);
    const bool volume = type == kLightSpot || type == kLightPoint;
    bool marked = false;
    // Marking needs the whole closed volume on screen, so a light that crosses either plane goes
    // without it.
    if (volume && passMode == 0 && !light.crossesNearPlane && !light.crossesFarPlane)
    {
        const VertexChannelBindings* channels =
            SetupLightVolumeStencilMarking(device, context, excluded, 0xC0, &material);
        DrawLightVolume(loop, light, false, channels);
        // Undoes the zero colour mask of the marking draw. Its stencil, raster and depth states
        // need no reset here, as the loop below sets all three.
        BlendStateDesc blend;
        device.SetBlendState(device.CreateBlendState(blend));
        marked = true;
    }

    const Vector4f& F = targets.fade;
    const int passes = passMode == 2 ? 2 : 1;
    for (int i = 0; i < passes; ++i)
    {
        // The first draw puts the fade's last two components into the shadow data and zeros into
        // the lightmap fade; the second draw of a mode 2 light does the reverse.
        const bool first = passMode == 0 || i == 0;
        static int s_LightmapFade = -2, s_ShadowData = -2;
        BuiltinVector("tavro_LightmapFade", s_LightmapFade,
                      Vector4f(F.x, F.y, first ? 0.0f : F.z, first ? 0.0f : F.w));
        BuiltinVector("_LightShadowData", s_ShadowData,
                      Vector4f(1.0f - record.shadowStrength, F.y, first ? F.z : 0.0f, first ? F.w : 0.0f));
        int lightPass = 0;
        if (targets.prePass)
            lightPass = targets.hdr ? 1 : 0;
        else
        {
            // The blend factors are material properties, so they must be set before SetPass
            // applies the pass that uses them.
            material.SetFloat(Property(s_Src, "_SrcBlend"), targets.hdr ? 1.0f : 2.0f);
            material.SetFloat(Property(s_Dst, "_DstBlend"), targets.hdr ? 1.0f : 0.0f);
        }
        // Applied anew for each draw, after the keywords and fade values are in place.
        const VertexChannelBindings* channels = material.SetPass(lightPass, context);

        const uint8_t base = (passMode == 1 || (passMode == 2 && i == 0)) ? 0xC0 : 0x80;
        const uint8_t readMask = uint8_t((passMode == 1 ? 0xC0 : 0x80) | excluded);
        // The excluded layer bits are in the read mask but not in the reference, so a pixel that
        // carries one does not match. In mode 0 with excluded bits 0x04 the mask is 0x84: such a
        // pixel reads 0x84 against a reference of 0x80.
        int reference = base;
        // The mark belongs in the reference exactly when LightStencilState puts it in the read
        // mask, so both must follow the same flag.
        if (marked)
            reference |= kDeferredStencilVolumeMark;
        device.SetStencilState(LightStencilState(device, readMask, marked),
                               reference | device.GetUserStencilBits());

        RasterStateDesc raster;
        DepthStateDesc depth;
        depth.depthWrite = 0;
        depth.depthFunc = 4;
        // The near plane may cut away the side of the volume that faces the camera, so these
        // lights use another cull mode and depth comparison. Lights that cross both planes are
        // quads and keep the defaults.
        if (volume && light.crossesNearPlane && !light.crossesFarPlane)
        {
            raster.cullMode = 1;
            depth.depthFunc = 5;
        }
        device.SetRasterState(device.CreateRasterState(raster));
        device.SetDepthState(device.CreateDepthState(depth));
        DrawLightVolume(loop, light, asQuad, channels);
    }

    // Only now, since the draws above still sample the map; earlier, the pool could hand the
    // texture to another user.
    if (shadow.release)
        if (RenderTextureTempPool* pool = GetRenderTextureTempPool())
            pool->ReleaseTemporary(shadow.texture);
}
