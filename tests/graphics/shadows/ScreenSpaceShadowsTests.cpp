/*
 * Runs the screen-space shadow collection on a recording device and tells from the log whether the
 * hard or the soft pass was applied. The fixture puts a two-sub-shader collector into a
 * ScriptMapper of its own, installs that in the manager table and creates a camera. Collect then
 * runs one collection and returns the applied pass names, while the keyword set it fills shows
 * what receivers would see. Graphics capabilities, the mapper slot and the temporary texture pool
 * are shared by the whole process, so the constructor saves or creates them and the destructor
 * puts them back.
 */
#include <gtest/gtest.h>

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/gfxdevice/GraphicsCaps.h"
#include "runtime/graphics/camera/Camera.h"
#include "runtime/graphics/culling/CullResults.h"
#include "runtime/graphics/shadows/ScreenSpaceShadows.h"
#include "runtime/graphics/texture/RenderTexture.h"
#include "runtime/graphics/texture/RenderTextureTempPool.h"
#include "runtime/persistence/blobs/ShaderKeywordMap.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"
#include "runtime/shaders/ScriptMapper.h"
#include "runtime/shaders/ShaderKeywords.h"
#include "runtime/shaders/tintforge/ShaderTags.h"
#include "tests/graphics/renderloop/RenderLoopTestSupport.h"
#include "tests/support/ScopedSettings.h"

// The screen-space collection of a directional light's shadow map on the
// recording device: which of the collector's sub-shaders filters the map.
namespace
{
using namespace renderlooptests;

class ScreenSpaceCollection : public ::testing::Test
{
protected:
    ScreenSpaceCollection()
    {
        CurrentLog().clear();
        // A pool that already exists is used as it is; m_OwnsPool makes the destructor remove only
        // one created here.
        if (GetRenderTextureTempPool() == nullptr)
        {
            CreateRenderTextureTempPool();
            m_OwnsPool = true;
        }
        m_SavedLevel = GetGraphicsCapabilities().shaderLevel;
        m_SavedBuggy = GetGraphicsCapabilities().buggyShadows;
        m_Quality.Level().shadowDistance = 20.0f;

        // Sub-shader 0 plain, sub-shader 1 the 5 x 5 filter, as the built-in has them.
        const int32_t filter = Tintforge::GetTagID("ShadowmapFilter");
        Shader* collector = m_Shaders.MakeTagged(
            "collector", filter, {Tintforge::GetTagID("PCF_5x5"), Tintforge::GetTagID("PCF_5x5")});
        Tintforge::ParsedShader& form = *collector->GetParsedForm();
        // Both sub-shaders are made with the filter tag, then the first loses it, so a search for
        // PCF_5x5 can match only the second.
        form.subShaders[0]->tags.erase(filter);
        // These names come back in the log's apply lines, which is how a test tells the two passes
        // apart.
        form.subShaders[0]->passes[0]->name = "hard";
        form.subShaders[1]->passes[0]->name = "soft";
        m_Mapper = static_cast<ScriptMapper*>(CreateObjectOfClass(ScriptMapper::kClassID));
        m_Mapper->AddShader(collector, EngineString("Hidden/Internal-PrePassCollectShadows"));
        // The old manager has to be read before the slot is overwritten, or the destructor would
        // have nothing to restore.
        m_PreviousMapper = GetManagerPtrFromTable(kManagerScriptMapper);
        SetManagerPtrInTable(kManagerScriptMapper, m_Mapper);

        m_Object = CreateGameObject("camera", "Transform", "Camera", nullptr);
        m_Camera = m_Object->QueryComponent<Camera>();
    }

    ~ScreenSpaceCollection() override
    {
        RenderTexture::SetActive(nullptr);
        DestroyGameObjectHierarchy(*m_Object);
        // The collector's cached material would outlive this test's shader.
        ClearScreenSpaceShadowMaterial();
        // The table gets its former mapper back before this one is destroyed, so it never points
        // at a dead object.
        SetManagerPtrInTable(kManagerScriptMapper, m_PreviousMapper);
        DestroyObjectUnchecked(m_Mapper);
        GetGraphicsCapabilities().shaderLevel = m_SavedLevel;
        GetGraphicsCapabilities().buggyShadows = m_SavedBuggy;
        if (m_OwnsPool)
            DestroyRenderTextureTempPool();
    }

    // The collector's applied pass and the keywords the receivers get.
    std::string Collect(int shadowType, ShaderKeywordSet& keywords)
    {
        // Drops lines from set-up and earlier cases, so that only this collection's passes are
        // reported.
        CurrentLog().clear();
        RenderTexture* map = GetRenderTextureTempPool()->GetTemporary(64, 64, 1, 1, 0, 1, 1);
        RenderTexture* screen = CollectScreenSpaceShadows(*m_Camera, map, shadowType, keywords);
        EXPECT_NE(screen, nullptr);
        // The collected texture belongs to the pool and is handed back here. EXPECT_NE does not
        // stop the function, so null needs its own check.
        if (screen != nullptr)
            GetRenderTextureTempPool()->ReleaseTemporary(screen);
        std::string applied;
        // "apply soft" yields "soft". Names are joined without a separator, so two applied passes
        // give something like "hardsoft" and none gives an empty string; neither equals an
        // expected value.
        for (const std::string& line : CurrentLog())
            if (line.rfind("apply ", 0) == 0)
                applied += line.substr(6);
        return applied;
    }

    // Members are built in this order and destroyed in reverse: the device exists before it
    // becomes current and outlives the scope that made it so.
    RecordingGfxDevice m_Device;
    ScopedCurrentGfxDevice m_Current{&m_Device};
    ScopedTestScreen m_Screen{64, 64};
    ScopedQualityLevel m_Quality;
    TestShaders m_Shaders;
    // The pass the material applies, by sub-shader and pass index as the engine's lookup does.
    class IndexedPassForms final : public ForwardingMaterialForms
    {
    public:
        Tintforge::Pass* Pass(Tintforge::ParsedShader& parsed, int subShader, int pass) override
        {
            // An index outside the form gives null instead of reading past the end. With the
            // collector above, sub-shader 1 and pass 0 give "soft", while sub-shader 2 gives null.
            if (subShader < 0 || size_t(subShader) >= parsed.subShaders.size())
                return nullptr;
            auto& passes = parsed.subShaders[size_t(subShader)]->passes;
            return pass >= 0 && size_t(pass) < passes.size() ? passes[size_t(pass)] : nullptr;
        }
    } m_Forms;
    bool m_OwnsPool = false;
    int32_t m_SavedLevel = 0;
    bool m_SavedBuggy = false;
    ScriptMapper* m_Mapper = nullptr;
    Object* m_PreviousMapper = nullptr;
    GameObject* m_Object = nullptr;
    Camera* m_Camera = nullptr;
};

TEST_F(ScreenSpaceCollection, OnlyASoftLightWithSoftShadowsOnACapableDeviceIsFilteredFiveByFive)
{
    // The first row meets every condition for the soft filter. Each later row changes just one
    // field from it, the level, the light's type, the quality setting or the buggy flag, so a
    // wrong result points at a single condition.
    const struct
    {
        int shadowType;
        int qualityShadows;
        int shaderLevel;
        bool buggyShadows;
        const char* applied;
    } cases[] = {
        {kShadowsSoft, 2, 30, false, "soft"}, {kShadowsSoft, 2, 25, false, "hard"},
        {kShadowsHard, 2, 30, false, "hard"}, {kShadowsSoft, 1, 30, false, "hard"},
        {kShadowsSoft, 2, 30, true, "hard"},
    };
    for (const auto& c : cases)
    {
        m_Quality.Level().shadows = c.qualityShadows;
        GetGraphicsCapabilities().shaderLevel = c.shaderLevel;
        GetGraphicsCapabilities().buggyShadows = c.buggyShadows;
        // A fresh set for each case, so a keyword enabled by an earlier one cannot satisfy the
        // checks below.
        ShaderKeywordSet keywords;
        EXPECT_EQ(Collect(c.shadowType, keywords), c.applied)
            << "shadow type " << c.shadowType << ", quality shadows " << c.qualityShadows << ", level "
            << c.shaderLevel << ", buggy " << c.buggyShadows;
        // The receivers read the collected texture, soft only for soft lights.
        EXPECT_TRUE(keywords.IsEnabled(kKeywordShadowsScreen));
        // The soft keyword follows the light's type, not the pass chosen: a soft light at level 25
        // is collected with "hard" and still enables it.
        EXPECT_EQ(keywords.IsEnabled(kKeywordShadowsSoft), c.shadowType == kShadowsSoft);
    }
}
} // namespace
