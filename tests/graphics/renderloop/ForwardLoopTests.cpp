/*
 * Runs the forward render loop over small scripted scenes and compares the text log it leaves with
 * an expected sequence. ScriptedLighting takes the place of the lighting code: the loop asks it
 * for light blocks and probe blends, and its setup calls write log lines. ForwardQualityLevel
 * supplies the quality, build and device settings, and the ForwardLoop fixture joins both with the
 * inherited camera, scene and shaders. Tests add renderers, call Run and check the log or the
 * recorded device calls; both accumulate, so they are cleared between runs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gfxdevice/GraphicsCaps.h"
#include "runtime/graphics/renderloop/ForwardLighting.h"
#include "runtime/settings/BuildSettings.h"
#include "runtime/settings/QualitySettings.h"
#include "runtime/shaders/PassApplyContext.h"
#include "runtime/shaders/ShaderKeywords.h"
#include "runtime/shaders/tintforge/ShaderTags.h"
#include "tests/graphics/renderloop/RenderLoopTestSupport.h"

using namespace renderlooptests;

namespace
{
constexpr int kAlways = Tintforge::kLightModeAlways;
constexpr int kBase = Tintforge::kLightModeForwardBase;
constexpr int kAdd = Tintforge::kLightModeForwardAdd;
constexpr int kVertex = Tintforge::kLightModeVertex;

// Lights per renderer name, logged where the loop sets them up.
class ScriptedLighting : public IRenderLoopLighting
{
public:
    // Registers this object for its own lifetime; the destructor puts null back so that no pointer
    // to a destroyed object stays registered.
    ScriptedLighting() { SetRenderLoopLighting(this); }
    ~ScriptedLighting() override { SetRenderLoopLighting(nullptr); }

    // Member order matters, because the cases below fill this by position: {{}, 2.0f} means no
    // pixel lights and an SH value of 2, with the probe weight left at 1 and no main light.
    struct Lighting
    {
        std::vector<const VisibleLight*> pixelLights;
        float shValue = 0.0f;
        float probeWeight = 1.0f;
        const VisibleLight* mainLight = nullptr;
    };

    // Looks the renderer up by name. A name without an entry keeps the plain ambient harmonics and
    // adds no pixel lights, so tests script just the renderers they care about.
    void ComputeForwardLightBlock(const CullResults&, const VisibleRendererRecord& visible, uint8_t, int32_t,
                                  const float ambient[27], ForwardLightBlock& block,
                                  dynamic_array<const VisibleLight*>& lights) override
    {
        block = ForwardLightBlock();
        std::copy(ambient, ambient + 27, block.sh);
        // Taken before this renderer's lights are appended: if the list already holds two lights,
        // this block's own lights start at index 2.
        block.lightsOffset = uint32_t(lights.size());
        auto found = lighting.find(static_cast<const TestRenderer*>(visible.renderer)->name);
        if (found == lighting.end())
            return;
        block.sh[0] = found->second.shValue;
        block.mainLight = found->second.mainLight;
        block.additionalPixelLightCount = int32_t(found->second.pixelLights.size());
        // Differs from 1 so that the log shows which light is faded: with two lights, the first is
        // logged with 1.0 and the last with 0.5.
        block.boundaryFade = 0.5f;
        for (const VisibleLight* light : found->second.pixelLights)
            lights.push_back(light);
    }
    void ComputeReflectionProbeBlend(const VisibleRendererRecord& visible, ReflectionProbeBlend& out) override
    {
        out = ReflectionProbeBlend();
        auto found = lighting.find(static_cast<const TestRenderer*>(visible.renderer)->name);
        if (found != lighting.end())
            out.blend = found->second.probeWeight;
    }
    void SetupForwardBaseLights(DrawBatcher&, PassApplyContext&, const ForwardLightBlock& block,
                                const VisibleLight* const*) override
    {
        CurrentLog().push_back("base lights " + std::to_string(block.additionalPixelLightCount));
    }
    void SetupVertexLitLights(DrawBatcher&, const ForwardLightBlock&, const VisibleLight* const*) override
    {
        CurrentLog().push_back("vertex lights");
    }
    void SetVertexLights(DrawBatcher&, const VisibleLight* const*, int32_t count) override
    {
        CurrentLog().push_back("no lights " + std::to_string(count));
    }
    void SetupForwardAddLight(DrawBatcher&, PassApplyContext&, const VisibleLight& light, float fade) override
    {
        // std::to_string(0.5f) gives 0.500000, and the first three characters are 0.5. A type
        // other than point is logged as sun.
        CurrentLog().push_back(std::string("add light ") +
                               (light.lightType == kLightPoint ? "point" : "sun") + " fade " +
                               std::to_string(fade).substr(0, 3));
    }
    bool SetLightScissorRect(RenderLoop&, const VisibleLight&) override
    {
        // No test sets this rectangle itself, so finding it on the device after a run would mean
        // that the previous scissor was not restored.
        GetGfxDevice().SetScissorRect(RectInt{1, 2, 3, 4});
        CurrentLog().push_back("scissor");
        return true;
    }

    bool RenderForwardShadowMaps(RenderLoop&, ForwardShadowReceivers& receivers) override
    {
        // The depth is cut to a whole number, so a bound of 9.5 would also be logged as 9. Without
        // a main light that part is left out.
        std::string line = "shadow maps";
        if (receivers.main.light != nullptr)
            line += " main z " + std::to_string(int(receivers.main.receiverBounds.m_Max.z));
        line += " additional " + std::to_string(receivers.additional.size());
        CurrentLog().push_back(line);
        return true;
    }
    std::map<std::string, Lighting> lighting;
};

// The quality level the forward loop reads: four pixel lights, shadows up to
// 50 units, and a build whose additional lights throw shadows too.
class ForwardQualityLevel
{
public:
    // Changes state reached through global accessors, so the capabilities are copied before the
    // first change. Reset runs first, ahead of the values the tests depend on.
    ForwardQualityLevel()
    {
        m_Quality.Reset();
        QualitySetting& level = m_Quality.m_QualitySettings[size_t(m_Quality.m_CurrentQuality)];
        level.pixelLightCount = 4;
        level.shadowDistance = 50.0f;
        level.softVegetation = false;
        level.shadows = 1;
        m_Build.hasLocalLightShadows = true;
        SetManagerPtrInTable(kManagerQualitySettings, &m_Quality);
        SetManagerPtrInTable(kManagerBuildSettings, &m_Build);
        // A device that can hold shadow maps.
        GraphicsCapabilities& caps = GetGraphicsCapabilities();
        m_SavedCaps = caps;
        caps.hasRenderToTexture = caps.hasRenderToCubemap = caps.hasNativeDepthTexture = true;
        caps.npotRenderTextureSupport = 2;
    }
    // The table entries are cleared in the destructor body, while m_Quality and m_Build still
    // exist; members are destroyed after the body, so no table entry is left pointing at them.
    ~ForwardQualityLevel()
    {
        GetGraphicsCapabilities() = m_SavedCaps;
        SetManagerPtrInTable(kManagerBuildSettings, nullptr);
        SetManagerPtrInTable(kManagerQualitySettings, nullptr);
    }

private:
    GraphicsCapabilities m_SavedCaps;
    QualitySettings m_Quality{kMemBaseObject, kCreateObjectFromNonMainThread};
    BuildSettings m_Build{kMemBaseObject, kCreateObjectFromNonMainThread};
};

// The members install lighting and settings before a test body runs and remove them afterwards in
// reverse order. m_Renderers is declared first, so the renderers outlive both.
class ForwardLoop : public RenderLoopTest
{
protected:
    ForwardLoop()
    {
        m_Camera.logCommandBuffers = false;
        m_Camera.opaqueSortMode = 2; // distance last: list order decides between equals
    }
    Material* MaterialOf(const std::string& shaderName, const std::vector<TestPass>& passes, int queue = -1)
    {
        Shader* shader = m_Shaders.Make(shaderName, passes);
        return m_Shaders.MakeMaterial(shader, queue);
    }
    // The returned reference stays valid while more renderers are added: the vector owns them
    // through unique_ptr, so growing it moves the pointers and not the objects.
    TestRenderer& Add(const std::string& name, Material* material, const Vector3f& center = Vector3f(0, 0, 5))
    {
        m_Renderers.push_back(
            std::make_unique<TestRenderer>(name, std::vector<int32_t>{material->GetInstanceID()}));
        m_Scene.Add(*m_Renderers.back(), center);
        return *m_Renderers.back();
    }
    Log Draws() const { return LogWithout({"camera clear"}); }
    int PropertyApplications() const
    {
        const std::vector<std::string> names = m_Device.CallNames();
        return int(std::count(names.begin(), names.end(), std::string("ApplyPropertySheetCopy")));
    }

    std::vector<std::unique_ptr<TestRenderer>> m_Renderers;
    ScriptedLighting m_Lighting;
    ForwardQualityLevel m_Quality;
};
} // namespace

// a, b and c share a material, so one light setup and one apply serve a single batch. d has the
// same shader but another material with queue 2001, and so gets its own setup and apply, then a
// plain draw.
TEST_F(ForwardLoop, ConsecutiveObjectsOfOnePassAndKeyShareOneApplicationAndOneBatch)
{
    Material* shared = MaterialOf("flat", {{kAlways, "flat"}});
    Material* other = m_Shaders.MakeMaterial(shared->GetShader(), 2001); // a later queue
    Add("a", shared);
    Add("b", shared);
    Add("c", shared);
    Add("d", other);
    Run();
    EXPECT_EQ(Draws(),
              (Log{"no lights 0", "apply flat", "batch a b c", "no lights 0", "apply flat", "d draw 0"}));
}

// All objects are drawn for the first pass before the second starts, so each pass is applied once,
// yet the objects are not merged. Giving them the same static batch ID allows a batch in both
// passes.
TEST_F(ForwardLoop, ObjectsOfSeveralPassesAreDrawnSinglyUnlessStaticallyBatched)
{
    Material* twoPass = MaterialOf("two", {{kAlways, "first"}, {kAlways, "second"}});
    Add("a", twoPass);
    Add("b", twoPass);
    Run();
    EXPECT_EQ(Draws(), (Log{"no lights 0", "apply first", "a draw 0", "b draw 0", "no lights 0",
                            "apply second", "a draw 0", "b draw 0"}));

    CurrentLog().clear();
    for (auto& renderer : m_Renderers)
        renderer->staticBatchID = 1;
    Run();
    EXPECT_EQ(Draws(),
              (Log{"no lights 0", "apply first", "batch a b", "no lights 0", "apply second", "batch a b"}));
}

// Mode 0 batches even while the objects fade, mode 1 draws singly even without a fade, and mode 2
// batches at fade 0 but splits at 0.5. A split run still shows one apply.
TEST_F(ForwardLoop, TheShadersBatchingModeBreaksRunsWithoutReapplyingThePass)
{
    struct Case
    {
        int disableBatching;
        float lodFade;
        Log draws;
    };
    const Case cases[] = {
        {0, 0.5f, {"no lights 0", "apply flat", "batch a b"}},
        {1, 0.0f, {"no lights 0", "apply flat", "a draw 0", "b draw 0"}},
        {2, 0.0f, {"no lights 0", "apply flat", "batch a b"}},
        {2, 0.5f, {"no lights 0", "apply flat", "a draw 0", "b draw 0"}},
    };
    Material* material = MaterialOf("flat", {{kAlways, "flat"}});
    TestRenderer a("a", {material->GetInstanceID()}), b("b", {material->GetInstanceID()});
    for (const Case& c : cases)
    {
        material->GetShader()->GetParsedForm()->disableBatching = c.disableBatching;
        // The LOD fade is given when a renderer is added, so the list is emptied and the same two
        // renderers are added again for each case.
        m_Scene.results.visibleRenderers.clear();
        m_Scene.Add(a, Vector3f(0, 0, 5), c.lodFade);
        m_Scene.Add(b, Vector3f(0, 0, 5), c.lodFade);
        CurrentLog().clear();
        Run();
        EXPECT_EQ(Draws(), c.draws) << "mode " << c.disableBatching << " fade " << c.lodFade;
    }
}

// The halo at 1500 lands between the material queues 1000 and 2000, the flare at 2600 before 3000,
// and the overlay at 4000 after the last object. The one at 6000 is outside the range and is not
// drawn.
TEST_F(ForwardLoop, RenderablesDrawBetweenTheQueuesOfTheirRange)
{
    Add("early", MaterialOf("early", {{kAlways, "early"}}, 1000));
    Add("late", MaterialOf("late", {{kAlways, "late"}}, 2000));
    Add("glass", MaterialOf("glass", {{kAlways, "glass"}}, 3000));
    m_Camera.renderables = {{1500, "halo"}, {2600, "flare"}, {4000, "overlay"}, {6000, "outside"}};
    Run();
    EXPECT_EQ(LogWithout({"camera", "no lights", "apply"}),
              (Log{"early draw 0", "renderable halo at 1500", "late draw 0", "renderable flare at 2600",
                   "glass draw 0", "renderable overlay at 4000"}));

    CurrentLog().clear();
    Run(kRenderLoopPathForward, true);
    EXPECT_EQ(LogWithout({"camera", "no lights", "apply"}),
              (Log{"early draw 0", "late draw 0", "glass draw 0"}));
}

// Object a has two pixel lights and b has none, so their base passes need separate setups. In the
// add pass a is drawn once per light, in list order, and b not at all. The scissor is set for the
// point light; the directional sun has no bounded area and gets none.
TEST_F(ForwardLoop, AdditionalLightsDrawEachObjectOncePerLightInsideTheLightsScissor)
{
    LightRecord sunRecord, pointRecord;
    VisibleLight sun, point;
    sun.light = &sunRecord;
    sun.lightType = kLightDirectional;
    point.light = &pointRecord;
    point.lightType = kLightPoint;
    Material* lit = MaterialOf("lit", {{kBase, "base"}, {kAdd, "add"}});
    Add("a", lit);
    Add("b", lit);
    m_Lighting.lighting["a"].pixelLights = {&point, &sun};
    m_Device.SetScissorRect(RectInt{0, 0, 64, 32});
    Run();
    EXPECT_EQ(Draws(), (Log{"base lights 2", "apply base", "a draw 0", "base lights 0", "apply base",
                            "b draw 0", "add light point fade 1.0", "scissor", "apply add", "a draw 0",
                            "add light sun fade 0.5", "apply add", "a draw 0"}));
    // Each light's scissor is put back, and the loop leaves the scissor as it found it.
    EXPECT_TRUE(m_Device.IsScissorEnabled());
    EXPECT_EQ(m_Device.GetScissorRect(), (RectInt{0, 0, 64, 32}));
}

TEST_F(ForwardLoop, VertexLitPassesSetVertexLightsAndForwardBaseLeavesShadowsOff)
{
    Material* vertex = MaterialOf("vertex", {{kVertex, "vertex"}, {kBase, "base"}});
    Add("a", vertex);
    Run(kRenderLoopPathVertexLit);
    EXPECT_EQ(Draws(), (Log{"vertex lights", "apply vertex", "a draw 0"}));

    CurrentLog().clear();
    PassApplyContext& context = GetPassApplyContext();
    // Switched on beforehand to show that the forward run itself replaces this keyword with the
    // one for no shadows.
    context.keywords.Enable(kKeywordShadowsScreen);
    Run(kRenderLoopPathForward);
    EXPECT_EQ(Draws(), (Log{"base lights 0", "apply base", "a draw 0"}));
    EXPECT_FALSE(context.keywords.IsEnabled(kKeywordShadowsScreen));
    EXPECT_TRUE(context.keywords.IsEnabled(kKeywordShadowsOff));
    // The context comes from a global accessor and not from the fixture, so the keyword is cleared
    // by hand instead of being left on.
    context.keywords.Disable(kKeywordShadowsOff);
}

TEST_F(ForwardLoop, SHAndProbeValuesReachTheDeviceOnlyWhenTheirBytesChange)
{
    Material* lit = MaterialOf("lit", {{kBase, "base"}});
    Material* unlit = MaterialOf("unlit", {{kAlways, "unlit"}});
    struct Case
    {
        const char* name;
        std::vector<std::pair<std::string, Material*>> objects;
        std::map<std::string, ScriptedLighting::Lighting> lighting;
        int applications;
    };
    // In the SH case a sends 2, b sends 3, and c has no entry and goes back to ambient, which
    // makes three applications. In the probe case a keeps the default blend and b uses 0.25, which
    // makes two.
    const Case cases[] = {
        {"ambient only: once, before the first draw", {{"a", unlit}, {"b", lit}, {"c", unlit}}, {}, 1},
        {"equal SH", {{"a", lit}, {"b", lit}}, {{"a", {{}, 2.0f}}, {"b", {{}, 2.0f}}}, 1},
        {"SH changes", {{"a", lit}, {"b", lit}, {"c", lit}}, {{"a", {{}, 2.0f}}, {"b", {{}, 3.0f}}}, 3},
        {"probes change", {{"a", unlit}, {"b", unlit}}, {{"b", {{}, 0.0f, 0.25f}}}, 2},
    };
    for (const Case& c : cases)
    {
        // The visible records hold pointers to the renderers, so both lists are emptied before the
        // next case fills them.
        m_Scene.results.visibleRenderers.clear();
        m_Renderers.clear();
        for (auto& [name, material] : c.objects)
            Add(name, material);
        m_Lighting.lighting = c.lighting;
        m_Device.ClearCalls();
        Run();
        EXPECT_EQ(PropertyApplications(), c.applications) << c.name;
    }
}

// The renderers near and far receive shadows from the sun, so its receiver bounds end at z 9; the
// one at z 20 does not receive them and must not stretch the bounds. Both receivers list the same
// two point lights, but the log counts one additional light: the near one is gathered once and the
// distant one is out of range. The glass object has no entry and so no lights.
TEST_F(ForwardLoop, ReceiversGatherTheShadowedLightsWhoseMapsComeBeforeTheClear)
{
    LightRecord sunRecord, nearRecord, farRecord;
    sunRecord.shadowType = nearRecord.shadowType = farRecord.shadowType = kShadowsHard;
    nearRecord.position = Vector3f(0, 0, 8);
    farRecord.position = Vector3f(0, 0, 70); // 70 - 10 is beyond the shadow distance of 50
    VisibleLight sun, nearPoint, farPoint;
    sun.light = &sunRecord;
    sun.lightType = kLightDirectional;
    nearPoint.light = &nearRecord;
    farPoint.light = &farRecord;
    for (VisibleLight* light : {&sun, &nearPoint, &farPoint})
        light->shadowsPossible = 1;
    nearPoint.lightType = farPoint.lightType = kLightPoint;
    Material* lit = MaterialOf("lit", {{kBase, "base"}, {kAdd, "add"}});
    lit->GetShader()->GetParsedForm()->subShaders[0]->forwardAddNeedsShadows = true;
    Add("near", lit, Vector3f(0, 0, 5));
    Add("far", lit, Vector3f(0, 0, 9));
    Add("unshadowed", lit, Vector3f(0, 0, 20)).m_ReceiveShadows = 0;
    Add("glass", MaterialOf("glass", {{kAlways, "glass"}}, 3000));
    for (const char* name : {"near", "far", "unshadowed"})
    {
        m_Lighting.lighting[name].mainLight = &sun;
        m_Lighting.lighting[name].pixelLights = {&nearPoint, &farPoint};
    }
    ShadowCullData cullData;
    cullData.useSphereCulling = true;
    m_Scene.results.shadowCullData = &cullData;

    struct Case
    {
        const char* name;
        int path;
        bool oblique;
        Log log;
    };
    const Case cases[] = {
        {"forward: the sun over both receivers, the near point light",
         kRenderLoopPathForward,
         false,
         {"shadow maps main z 9 additional 1", "camera setup 2", "camera clear"}},
        {"vertex lit: no shadows", kRenderLoopPathVertexLit, false, {"camera clear"}},
        {"an oblique near plane: no shadows", kRenderLoopPathForward, true, {"camera clear"}},
    };
    for (const Case& c : cases)
    {
        m_Camera.projection = Matrix4x4f::identity;
        // The matrix is reset for each case, so the tilt of an earlier one does not carry over. A
        // nonzero value here, 0.25, tilts the near plane.
        m_Camera.projection.Get(2, 0) = c.oblique ? 0.25f : 0.0f;
        CurrentLog().clear();
        Run(c.path);
        EXPECT_EQ(LogWithout({"no lights", "apply", "near", "far", "unshadowed", "glass", "base", "add",
                              "scissor", "vertex"}),
                  c.log)
            << c.name;
    }
    // cullData lives on this function's stack, so the scene's pointer to it is cleared before it
    // goes out of scope.
    m_Scene.results.shadowCullData = nullptr;
}
