#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/gfxdevice/GraphicsCaps.h"
#include "runtime/graphics/mesh/Mesh.h"
#include "runtime/graphics/renderers/GraphicsSettings.h"
#include "runtime/graphics/renderloop/DeferredShading.h"
#include "runtime/graphics/renderloop/RenderLoop.h"
#include "runtime/graphics/renderloop/RenderLoopLighting.h"
#include "runtime/graphics/renderloop/ShadowMapCache.h"
#include "runtime/graphics/texture/RenderTexture.h"
#include "runtime/graphics/texture/RenderTextureTempPool.h"
#include "runtime/shaders/Shader.h"
#include "runtime/shaders/tintforge/ParsedShader.h"
#include "runtime/shaders/tintforge/ShaderTags.h"
#include "tests/graphics/renderloop/RenderLoopTestSupport.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/ScopedJobQueue.h"
#include "tests/support/ScopedSettings.h"
#include "tests/support/gfx/RecordingGfxDevice.h"

using namespace renderlooptests;

namespace deferredshadingtests
{
constexpr int kAlways = Tintforge::kLightModeAlways;

// Layers excluded by some light own the stencil bits 3, 2, 1, 0 in layer
// order; the fifth and later own none and so are lit by every light.
TEST(DeferredLayerStencil, TheFirstFourExcludedLayersOwnBitsAndTheFifthNone)
{
    LayerStencilTable table;
    BuildLayerStencilTable((1u << 2) | (1u << 5) | (1u << 9) | (1u << 17) | (1u << 30), table);
    EXPECT_EQ(table.count, 5);
    const std::vector<std::pair<int, int>> expected = {{2, 3}, {5, 2}, {9, 1}, {17, 0}, {30, -1}, {0, -1}};
    for (const auto& [layer, bit] : expected)
        EXPECT_EQ(table.bitOfLayer[layer], bit) << "layer " << layer;

    struct Case
    {
        const char* name;
        uint32_t cullingMask;
        uint8_t bits;
    };
    const Case cases[] = {
        {"a light of every layer", 0xFFFFFFFFu, 0},
        {"without layer 5", ~(1u << 5), 0x04},
        {"without layers 2 and 17", ~((1u << 2) | (1u << 17)), 0x09},
        {"without the fifth excluded layer only", ~(1u << 30), 0},
        {"without a layer no light excludes", ~(1u << 3), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LayerMaskToStencilBits(c.cullingMask, table), c.bits) << c.name;
}

TEST(DeferredLayerStencil, ExcludedLayersComeFromTheLightsThatLightSomething)
{
    const uint32_t masks[] = {~(1u << 4), 0u, ~(1u << 7)};
    EXPECT_EQ(GetLayersExcludedByLights(masks, 3), (1u << 4) | (1u << 7));
    EXPECT_EQ(GetLayersExcludedByLights(masks + 1, 1), 0u);
    EXPECT_EQ(GetLayersExcludedByLights(nullptr, 0), 0u);
}

TEST(DeferredLights, PassModesFollowBakingAndTheLightType)
{
    struct Case
    {
        const char* name;
        int type;
        uint8_t baked;
        int lightmappingMode;
        int passMode;
    };
    const Case cases[] = {
        {"realtime point", kLightPoint, 0, 0, 0},
        {"baked, realtime kept", kLightSpot, 1, 1, 1},
        {"baked only", kLightDirectional, 1, 2, 2},
        {"area", kLightArea, 0, 0, 2},
    };
    for (const Case& c : cases)
    {
        LightRecord record;
        record.type = c.type;
        record.bakedForLightmapped[0] = c.baked;
        record.lightmappingMode = c.lightmappingMode;
        VisibleLight light;
        light.light = LightRecordReference(&record);
        light.lightType = c.type;
        EXPECT_EQ(DeferredLightPassMode(light), c.passMode) << c.name;
        light.light = LightRecordReference();
    }
}

// Later probes blend over earlier ones: more important and smaller last.
TEST(DeferredReflections, ProbesDrawByImportanceThenLargerFirst)
{
    DeferredReflectionProbe small, large, important;
    small.halfSize = Vector3f(1, 1, 1);
    large.halfSize = Vector3f(3, 1, 1);
    important.importance = 2;
    std::vector<const DeferredReflectionProbe*> order = {&important, &small, &large};
    std::stable_sort(order.begin(), order.end(), ReflectionProbeDrawLess);
    EXPECT_EQ(order, (std::vector<const DeferredReflectionProbe*>{&large, &small, &important}));
    EXPECT_FALSE(ReflectionProbeDrawLess(nullptr, nullptr));
    EXPECT_TRUE(ReflectionProbeDrawLess(&small, nullptr));
}

class DeferredPathRun : public RenderLoopTest
{
protected:
    DeferredPathRun()
    {
        GraphicsCapabilities& caps = m_Caps.Get();
        caps.hasDeferredShading = true;
        caps.hasPrePassLighting = true;
        caps.hasRenderToTexture = true;
        caps.npotRenderTextureSupport = 2;
        caps.maxRenderTextureSize = 4096;
        for (int format : {0, 1, 2, 7, 8})
            caps.supportsRenderTextureFormat[format] = 1;
        if (GetRenderTextureTempPool() == nullptr)
        {
            CreateRenderTextureTempPool();
            m_OwnsPool = true;
        }
        m_Graphics = static_cast<GraphicsSettings*>(CreateObjectOfClass(GraphicsSettings::kClassID));
        m_Previous = GetManagerPtrFromTable(kManagerGraphicsSettings);
        SetManagerPtrInTable(kManagerGraphicsSettings, m_Graphics);
        ClearDeferredMaterials();
    }
    ~DeferredPathRun() override
    {
        ClearDeferredMaterials();
        SetManagerPtrInTable(kManagerGraphicsSettings, m_Previous);
        DeleteObjectLocked(m_Graphics);
        m_Scene.results.lights.lights.clear();
        if (m_OwnsPool)
            DestroyRenderTextureTempPool();
    }

    // A two-pass deferred shading shader ("light" and "final") in the settings.
    void UseDeferredShader()
    {
        Shader* shader = m_Shaders.Make("deferred", {{kAlways, "light"}, {kAlways, "final"}});
        m_Graphics->GetBuiltinShaderSettings(GraphicsSettings::kDeferredShading).m_Shader.instanceID =
            shader->GetInstanceID();
        m_Graphics->GetBuiltinShaderSettings(GraphicsSettings::kDeferredReflections).m_Mode = 0;
    }

    // A renderer whose material has one deferred pass named after it.
    TestRenderer& AddSurface(const std::string& name, int layer, uint16_t lightmap = 0xFFFF)
    {
        Shader* shader = m_Shaders.Make(name, {{Tintforge::kLightModeDeferred, name}});
        const_cast<Tintforge::ParsedShader*>(shader->GetParsedForm())
            ->pathSubShader[Tintforge::kRenderPathDeferred] = 0;
        m_Renderers.push_back(std::make_unique<TestRenderer>(
            name, std::vector<int32_t>{m_Shaders.MakeMaterial(shader, 2000)->GetInstanceID()}));
        TestRenderer& renderer = *m_Renderers.back();
        renderer.layer = layer;
        renderer.m_LightmapIndex = lightmap;
        m_Scene.Add(renderer, Vector3f(0, 0, 5 + float(m_Renderers.size())));
        return renderer;
    }

    // A point light around the camera (drawn as a screen quad).
    void AddLight(uint32_t cullingMask, uint8_t baked = 0, int lightmappingMode = 0)
    {
        LightRecord& record = m_Records[m_LightCount];
        record.type = kLightPoint;
        record.range = 100.0f;
        record.cullingMask = cullingMask;
        record.bakedForLightmapped[0] = baked;
        record.lightmappingMode = lightmappingMode;
        record.instanceID = 900 + m_LightCount;
        ++m_LightCount;
        VisibleLight light;
        light.light = LightRecordReference(&record);
        light.lightType = kLightPoint;
        light.cullingMask = cullingMask;
        light.crossesNearPlane = light.crossesFarPlane = 1;
        light.screenRect = Rectf(0, 0, 1, 1);
        m_Scene.results.lights.lights.push_back(light);
    }

    // The stencil states the device was given, in order, with their references.
    struct StencilUse
    {
        StencilStateDesc desc;
        int reference;
    };
    std::vector<StencilUse> StencilUses() const
    {
        std::vector<StencilUse> out;
        for (const RecordingGfxDevice::Call& call : m_Device.Calls())
        {
            if (call.name != "SetStencilState")
                continue;
            void* pointer = nullptr;
            int reference = 0;
            if (std::sscanf(call.arguments.c_str(), "%p ref=%d", &pointer, &reference) != 2 ||
                pointer == nullptr)
                continue;
            out.push_back({static_cast<const DeviceStencilState*>(pointer)->sourceState, reference});
        }
        return out;
    }

    ScopedGraphicsCaps m_Caps;
    bool m_OwnsPool = false;
    std::vector<std::unique_ptr<TestRenderer>> m_Renderers;
    LightRecord m_Records[4];
    int m_LightCount = 0;
    GraphicsSettings* m_Graphics = nullptr;
    Object* m_Previous = nullptr;
};

// The objects a deferred path left to the forward loop, and the transparent
// ones, go into the depth textures the camera asks for: their depth unless
// the call skips it or the device has no depth textures, and the camera set
// up again after the pass (flags 2 when restoring, else 18). Without the
// depth-normals shader nothing goes into the depth-normals texture.
TEST_F(DeferredPathRun, ForwardObjectsGoIntoTheDepthTexturesTheCameraAsksFor)
{
    TestRenderer& glass = AddSurface("glass", 0);
    RenderLoopDepthTextures textures;
    textures.depth = GetRenderTextureTempPool()->GetTemporary(64, 64, 2, 0, 0, 0, 1);
    ASSERT_NE(textures.depth, nullptr);
    textures.depthNormals = GetRenderTextureTempPool()->GetTemporary(64, 64, 2, 0, 0, 0, 1);
    dynamic_array<RenderObject> objects(kMemTempAlloc);
    RenderObject object;
    object.visibleRenderer = &m_Scene.results.visibleRenderers[0];
    objects.push_back(object);
    ASSERT_EQ(object.visibleRenderer->renderer, &glass);
    struct Case
    {
        const char* name;
        uint32_t mode;
        bool depthTextures;
        bool skipDepth;
        bool restore;
        Log log;
    };
    const Case cases[] = {
        {"no depth texture asked for", 0, true, false, false, {}},
        {"the transparent objects", 1, true, false, false, {"camera setup 18"}},
        {"the leftovers skip the depth", 1, true, true, true, {}},
        {"restoring the camera", 1, true, false, true, {"camera setup 2"}},
        {"a device without depth textures", 1, false, false, false, {}},
        {"depth and normals without the normals shader", 3, true, false, false, {"camera setup 18"}},
    };
    for (const Case& c : cases)
    {
        m_Camera.depthTextureMode = c.mode;
        m_Caps->hasNativeDepthTexture = c.depthTextures;
        CurrentLog().clear();
        RenderLoop::AddForwardObjectsToDepthTextures(*m_Loop, objects, textures, c.skipDepth, c.restore);
        EXPECT_EQ(LogWithout({"apply", "commands"}), c.log) << c.name;
    }
    const dynamic_array<RenderObject> none(kMemTempAlloc);
    CurrentLog().clear();
    RenderLoop::AddForwardObjectsToDepthTextures(*m_Loop, none, textures, false, false);
    EXPECT_TRUE(CurrentLog().empty()) << "no objects";
    GetRenderTextureTempPool()->ReleaseTemporary(textures.depth);
    GetRenderTextureTempPool()->ReleaseTemporary(textures.depthNormals);
}

// A deferred shading shader needs its light and final passes: with one pass
// the path logs it and draws nothing of the opaque list, every render.
TEST_F(DeferredPathRun, AOnePassDeferredShaderIsReportedAndNothingOpaqueIsDrawn)
{
    Shader* onePass = m_Shaders.Make("lights", {{Tintforge::kLightModeAlways, "lights"}});
    m_Graphics->GetBuiltinShaderSettings(GraphicsSettings::kDeferredShading).m_Shader.instanceID =
        onePass->GetInstanceID();
    Shader* surface = m_Shaders.Make("solid", {{Tintforge::kLightModeAlways, "solid"}});
    TestRenderer solid("solid", {m_Shaders.MakeMaterial(surface, 2000)->GetInstanceID()});
    m_Scene.Add(solid, Vector3f(0, 0, 5));
    for (int render = 0; render < 2; ++render)
    {
        ReportCapture capture;
        CurrentLog().clear();
        Run(kRenderLoopPathDeferred);
        EXPECT_TRUE(capture.Contains("This custom render path shader needs to have at least 2 passes."));
        const Log log = CurrentLog();
        EXPECT_EQ(std::count(log.begin(), log.end(), "solid draw 0"), 0);
    }
}
// Every drawn pixel gets 0x80; no baked lighting adds 0x40, beyond the
// shadow distance (0 without a quality level) 0x20, and a layer some light
// excludes its bit.
TEST_F(DeferredPathRun, TheGBufferPassWritesEachObjectsStencilValue)
{
    UseDeferredShader();
    AddSurface("plain", 0);
    AddSurface("lightmapped", 0, 3);
    AddSurface("excluded", 6);
    AddLight(~(1u << 6));
    Run(kRenderLoopPathDeferred);
    std::vector<int> references;
    for (const StencilUse& use : StencilUses())
        if (use.desc.enabled && use.desc.writeMask == 0xEF)
        {
            EXPECT_EQ(use.desc.front.func, 8);
            EXPECT_EQ(use.desc.front.passOp, 2);
            references.push_back(use.reference);
        }
    std::sort(references.begin(), references.end());
    EXPECT_EQ(references, (std::vector<int>{0xA0, 0xE0, 0xE8}));
}

// The pass modes' stencil tests: realtime lights pass 0x80 pixels, a baked
// light that keeps its realtime lighting only 0xC0 ones, a baked-only light
// both in two passes; each read mask carries the excluded layers' bits.
TEST_F(DeferredPathRun, LightPassesTestTheStencilByPassMode)
{
    struct Case
    {
        const char* name;
        uint8_t baked;
        int lightmappingMode;
        std::vector<std::pair<int, int>> readAndReference;
    };
    const Case cases[] = {
        {"realtime", 0, 0, {{0x88, 0x80}}},
        {"baked, realtime kept", 1, 1, {{0xC8, 0xC0}}},
        {"baked only", 1, 2, {{0x88, 0xC0}, {0x88, 0x80}}},
    };
    UseDeferredShader();
    AddSurface("solid", 0);
    for (const Case& c : cases)
    {
        m_Scene.results.lights.lights.clear();
        m_LightCount = 0;
        AddLight(~(1u << 6), c.baked, c.lightmappingMode);
        m_Device.ClearCalls();
        Run(kRenderLoopPathDeferred);
        std::vector<std::pair<int, int>> uses;
        for (const StencilUse& use : StencilUses())
            if (use.desc.enabled && use.desc.front.func == 3)
                uses.push_back({use.desc.readMask, use.reference});
        EXPECT_EQ(uses, c.readAndReference) << c.name;
    }
}

// An LDR camera resolves its own lighting buffer with the final pass; an HDR
// camera lights straight into its target and has no final pass. Both run the
// path's command-buffer events in order, with nothing to draw too.
TEST_F(DeferredPathRun, HDRCamerasLightTheirTargetAndSkipTheFinalPass)
{
    UseDeferredShader();
    for (bool hdr : {false, true})
    {
        m_Camera.hdr = hdr;
        CurrentLog().clear();
        Run(kRenderLoopPathDeferred);
        const Log log = LogWithout({"image effects", "commands 1"});
        const Log expected = hdr ? Log{"camera clear colour", "commands 4", "commands 5", "commands 6",
                                       "commands 7",          "commands 8", "commands 9"}
                                 : Log{"commands 4",          "commands 5", "commands 6",  "commands 7",
                                       "camera clear colour", "commands 8", "apply final", "commands 9"};
        // (An HDR camera clears its target's colour before the G-buffer.)
        EXPECT_EQ(log, expected) << (hdr ? "HDR" : "LDR");
        EXPECT_EQ(RenderLoop::GetTemporary(*m_Loop, kDeferredTargetGBuffer0 + 3) != nullptr, !hdr);
        EXPECT_NE(RenderLoop::GetTemporary(*m_Loop, kDeferredTargetGBuffer0), nullptr);
    }
}

// Only OpenGL ES 3 and desktop OpenGL copy the depth buffer into "Deferred
// Depth"; Metal and OpenGL ES 2 read the camera target's own.
TEST_F(DeferredPathRun, TheDepthCopyIsMadeOnlyWhereTheDeviceNeedsIt)
{
    UseDeferredShader();
    for (const auto& [renderer, copied] :
         std::vector<std::pair<GfxDeviceRenderer, bool>>{{kGfxRendererOpenGLES20, false},
                                                         {kGfxRendererOpenGLES3x, true},
                                                         {kGfxRendererMetal, false},
                                                         {kGfxRendererOpenGLCore, true}})
    {
        RecordingGfxDevice device(renderer);
        ScopedCurrentGfxDevice current(&device);
        Run(kRenderLoopPathDeferred);
        RenderTexture* copy = RenderLoop::GetTemporary(*m_Loop, kDeferredTargetDepthCopy);
        EXPECT_EQ(copy != nullptr, copied) << int(renderer);
        RenderLoop::ReleaseTemporaries(*m_Loop);
    }
}

// The pre-pass light buffer starts white for LDR and black for HDR, and the
// lights use pass 0 and pass 1 of the legacy shader.
TEST_F(DeferredPathRun, PrePassLightBuffersStartWhiteForLDRAndBlackForHDR)
{
    Shader* legacy = m_Shaders.Make("legacy", {{kAlways, "ldr light"}, {kAlways, "hdr light"}});
    m_Graphics->GetBuiltinShaderSettings(GraphicsSettings::kLegacyDeferredLighting).m_Shader.instanceID =
        legacy->GetInstanceID();
    AddLight(0xFFFFFFFFu);
    for (bool hdr : {false, true})
    {
        m_Camera.hdr = hdr;
        m_Device.ClearCalls();
        CurrentLog().clear();
        Run(kRenderLoopPathLegacyDeferred);
        const std::string clear = hdr ? "flags=1 color=0,0,0,0" : "flags=1 color=1,1,1,1";
        bool found = false;
        for (const RecordingGfxDevice::Call& call : m_Device.Calls())
            found = found || (call.name == "Clear" && call.arguments.rfind(clear, 0) == 0);
        EXPECT_TRUE(found) << (hdr ? "HDR" : "LDR");
        const Log log = CurrentLog();
        EXPECT_EQ(std::count(log.begin(), log.end(), hdr ? "apply hdr light" : "apply ldr light"), 1);
        EXPECT_EQ(std::count(log.begin(), log.end(), hdr ? "apply ldr light" : "apply hdr light"), 0);
        EXPECT_NE(RenderLoop::GetTemporary(*m_Loop, kDeferredTargetLightBuffer), nullptr);
    }
}
// Enough objects for the sort to hand ranges to the workers: the G-buffer
// pass still draws each exactly once after waiting for it.
TEST_F(DeferredPathRun, ManyObjectsSortOnTheWorkersBeforeTheGBuffer)
{
    ScopedJobQueue jobs(4);
    UseDeferredShader();
    constexpr int kObjects = 600;
    for (int i = 0; i < kObjects; ++i)
        AddSurface("surface " + std::to_string(i), i % 3);
    CurrentLog().clear();
    Run(kRenderLoopPathDeferred);
    std::vector<std::string> applied;
    for (const std::string& line : CurrentLog())
        if (line.rfind("apply surface ", 0) == 0)
            applied.push_back(line);
    EXPECT_EQ(applied.size(), size_t(kObjects));
    std::sort(applied.begin(), applied.end());
    EXPECT_EQ(std::unique(applied.begin(), applied.end()), applied.end());
}

// A G-buffer the pool cannot give ends the path for this render with one
// warning; the objects are drawn forward instead.
TEST_F(DeferredPathRun, WithoutAGBufferTheObjectsDrawForward)
{
    UseDeferredShader();
    Shader* shader =
        m_Shaders.Make("both", {{Tintforge::kLightModeDeferred, "gbuffer"}, {kAlways, "forward"}});
    const_cast<Tintforge::ParsedShader*>(shader->GetParsedForm())
        ->pathSubShader[Tintforge::kRenderPathDeferred] = 0;
    TestRenderer solid("solid", {m_Shaders.MakeMaterial(shader, 2000)->GetInstanceID()});
    m_Scene.Add(solid, Vector3f(0, 0, 5));
    m_Caps->supportsRenderTextureFormat[0] = 0;
    ReportCapture capture;
    CurrentLog().clear();
    Run(kRenderLoopPathDeferred);
    EXPECT_EQ(capture.CountContaining("could not get its G-buffer"), 1);
    const Log log = CurrentLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), "apply forward"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "apply gbuffer"), 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "commands 4"), 0);
    EXPECT_EQ(RenderLoop::GetTemporary(*m_Loop, kDeferredTargetGBuffer0), nullptr);
}

// A light without range would divide by zero in 1 / range^2: it is left out.
TEST_F(DeferredPathRun, ALightWithoutRangeIsLeftOut)
{
    UseDeferredShader();
    AddSurface("solid", 0);
    for (float range : {0.0f, -1.0f, 5.0f})
    {
        m_Scene.results.lights.lights.clear();
        m_LightCount = 0;
        AddLight(0xFFFFFFFFu);
        m_Records[0].range = range;
        CurrentLog().clear();
        Run(kRenderLoopPathDeferred);
        const Log log = CurrentLog();
        EXPECT_EQ(std::count(log.begin(), log.end(), "apply light"), range > 0.0f ? 1 : 0) << range;
    }
}

// The shadow step of the deferred lights with a scripted shadow renderer:
// each map is a temporary of the pool, collected into screen space.
class ScriptedShadows : public IRenderLoopLighting
{
public:
    ScriptedShadows() { SetRenderLoopLighting(this); }
    ~ScriptedShadows() override { SetRenderLoopLighting(nullptr); }

    void* PrepareDeferredShadowMap(RenderLoop&, const VisibleLight&, const MinMaxAABB&) override
    {
        return &m_Job;
    }
    bool RenderDeferredShadowMap(RenderLoop&, void*, const VisibleLight&,
                                 ShadowMapCache::Entry& record) override
    {
        record = ShadowMapCache::Entry();
        record.texture = GetRenderTextureTempPool()->GetTemporary(16, 16, 0, 0, 0, 1, 1);
        record.screenSpace = true;
        rendered = record.texture;
        return record.texture != nullptr;
    }

    RenderTexture* rendered = nullptr;

private:
    int m_Job = 0;
};

// A directional light's collected map is kept in the camera's cache only
// when forward objects receive shadows and shadows are collected in screen
// space; otherwise it goes back to the pool after the light. Either way it is
// returned exactly once.
TEST_F(DeferredPathRun, ADirectionalShadowMapIsCachedOrReleasedOnce)
{
    ScopedQualityLevel quality;
    quality.Level().shadows = 1;
    quality.Level().shadowDistance = 100.0f;
    ScriptedShadows shadows;
    UseDeferredShader();
    AddSurface("solid", 0);
    Shader* forwardOnly = m_Shaders.Make("forward", {{kAlways, "forward"}});
    TestRenderer receiver("receiver", {m_Shaders.MakeMaterial(forwardOnly, 2000)->GetInstanceID()});
    struct Case
    {
        const char* name;
        bool forwardReceiver;
        bool screenSpace;
        bool cached;
    };
    const Case cases[] = {
        {"forward receivers, screen-space shadows", true, true, true},
        {"no forward receivers", false, true, false},
        {"forward receivers, shadows not collected", true, false, false},
    };
    for (const Case& c : cases)
    {
        if (c.forwardReceiver && m_Scene.results.visibleRenderers.size() == 1)
            m_Scene.Add(receiver, Vector3f(0, 0, 8));
        if (!c.forwardReceiver)
            m_Scene.results.visibleRenderers.resize_uninitialized(1);
        m_Scene.results.lights.lights.clear();
        m_LightCount = 0;
        AddLight(0xFFFFFFFFu);
        m_Records[0].type = kLightDirectional;
        m_Records[0].shadowType = kShadowsHard;
        m_Scene.results.lights.lights[0].lightType = kLightDirectional;
        m_Graphics->GetShaderSettings().useScreenSpaceShadows = c.screenSpace;
        ShadowMapCache cache;
        ReportCapture capture;
        const size_t freeBefore = GetRenderTextureTempPool()->GetFreeList().size();
        m_Scene.results.renderPath = kRenderLoopPathDeferred;
        RenderLoop::Run(*m_Loop, kRenderLoopPathDeferred, m_Scene.results, &cache, false);
        ASSERT_NE(shadows.rendered, nullptr) << c.name;
        const ShadowMapCache::Entry* entry = cache.Find(m_Records[0].instanceID);
        EXPECT_EQ(entry != nullptr, c.cached) << c.name;
        if (entry != nullptr)
        {
            EXPECT_EQ(entry->texture, shadows.rendered) << c.name;
        }
        EXPECT_EQ(GetRenderTextureTempPool()->GetLentOut().count(shadows.rendered->GetInstanceID()) != 0,
                  c.cached)
            << c.name;
        cache.Clear();
        RenderLoop::ReleaseTemporaries(*m_Loop);
        EXPECT_EQ(GetRenderTextureTempPool()->GetLentOut().count(shadows.rendered->GetInstanceID()), 0u)
            << c.name;
        EXPECT_FALSE(capture.Contains("Attempting to release RenderTexture")) << c.name;
        EXPECT_GE(GetRenderTextureTempPool()->GetFreeList().size(), freeBefore) << c.name;
    }
}
// The scene's reflections as a scripted registry gives them.
class ScriptedProbes : public IRenderLoopLighting
{
public:
    ScriptedProbes() { SetRenderLoopLighting(this); }
    ~ScriptedProbes() override { SetRenderLoopLighting(nullptr); }

    void GetDeferredReflectionProbes(DeferredReflectionProbe& sky,
                                     dynamic_array<DeferredReflectionProbe>& out) override
    {
        sky = DeferredReflectionProbe();
        for (const DeferredReflectionProbe& probe : probes)
            out.push_back(probe);
    }

    std::vector<DeferredReflectionProbe> probes;
};

Mesh* g_Cube = nullptr;
class CubeOnly final : public IDeferredMeshes
{
public:
    Mesh* FindBuiltinMesh(const char* name) override
    {
        return std::string(name) == "Cube.fbx" ? g_Cube : nullptr;
    }
};
CubeOnly g_CubeOnly;

// The sky goes first over the whole screen; then the probes, the less
// important first and, for equal importance, the larger box first, each a
// box scaled to twice its half-size and blend distance; then the composite.
// Without probes the sky alone is drawn and composited.
TEST_F(DeferredPathRun, ReflectionsDrawTheSkyThenTheProbesInOrderThenComposite)
{
    UseDeferredShader();
    Shader* reflections = m_Shaders.Make("reflections", {{kAlways, "probe"}, {kAlways, "composite"}});
    m_Graphics->GetBuiltinShaderSettings(GraphicsSettings::kDeferredReflections).m_Shader.instanceID =
        reflections->GetInstanceID();
    m_Graphics->GetBuiltinShaderSettings(GraphicsSettings::kDeferredReflections).m_Mode = 1;
    g_Cube = static_cast<Mesh*>(CreateObjectOfClass(Mesh::kClassID));
    SetDeferredMeshes(&g_CubeOnly);
    ScriptedProbes scene;
    AddSurface("solid", 0);

    DeferredReflectionProbe small, large, important;
    small.center = Vector3f(1, 0, 5);
    small.halfSize = Vector3f(0.5f, 0.5f, 0.5f);
    large.center = Vector3f(-1, 0, 5);
    large.halfSize = Vector3f(1, 1, 1);
    important.center = Vector3f(0, 2, 5);
    important.halfSize = Vector3f(2, 2, 2);
    important.importance = 2;
    struct Case
    {
        const char* name;
        std::vector<DeferredReflectionProbe> probes;
        std::vector<std::string> worldMatrices;
        int probeDraws;
    };
    const Case cases[] = {
        {"no probes", {}, {}, 1},
        {"equal importance, then a more important one",
         {important, small, large},
         {"t=-1,0,5", "t=1,0,5", "t=0,2,5"},
         // The sky, and each box twice: its stencil mark (with the reflections
         // material's pass while the default material has no shader), then it.
         7},
    };
    for (const Case& c : cases)
    {
        scene.probes = c.probes;
        m_Device.ClearCalls();
        CurrentLog().clear();
        Run(kRenderLoopPathDeferred);
        std::vector<std::string> matrices;
        for (const RecordingGfxDevice::Call& call : m_Device.Calls())
            if (call.name == "SetWorldMatrix" && call.arguments.find(",5") != std::string::npos)
                matrices.push_back(call.arguments);
        // Stencil-marked boxes are drawn twice (the mark, then the probe).
        matrices.erase(std::unique(matrices.begin(), matrices.end()), matrices.end());
        EXPECT_EQ(matrices, c.worldMatrices) << c.name;
        const Log log = CurrentLog();
        EXPECT_EQ(std::count(log.begin(), log.end(), "apply probe"), c.probeDraws) << c.name;
        EXPECT_EQ(std::count(log.begin(), log.end(), "apply composite"), 1) << c.name;
        EXPECT_NE(RenderLoop::GetTemporary(*m_Loop, kDeferredTargetReflections), nullptr) << c.name;
    }
    SetDeferredMeshes(nullptr);
    DeleteObjectLocked(g_Cube);
    g_Cube = nullptr;
}
} // namespace deferredshadingtests
