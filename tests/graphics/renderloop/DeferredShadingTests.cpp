#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/gfxdevice/GraphicsCaps.h"
#include "runtime/graphics/renderers/GraphicsSettings.h"
#include "runtime/graphics/renderloop/DeferredShading.h"
#include "runtime/shaders/tintforge/ShaderTags.h"
#include "tests/graphics/renderloop/RenderLoopTestSupport.h"
#include "tests/support/ReportCapture.h"

using namespace renderlooptests;

namespace deferredshadingtests
{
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
        GraphicsCapabilities& caps = GetGraphicsCapabilities();
        m_SavedDeferred = caps.hasDeferredShading;
        caps.hasDeferredShading = true;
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
        GetGraphicsCapabilities().hasDeferredShading = m_SavedDeferred;
    }

    bool m_SavedDeferred = false;
    GraphicsSettings* m_Graphics = nullptr;
    Object* m_Previous = nullptr;
};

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
} // namespace deferredshadingtests
