/*
 * Builds small scenes of named shaders, materials and renderers, passes their visible lists to the
 * depth and replacement passes, and compares the text log left by shader applies and draws. The
 * fixture clears that shared log when it is constructed, so a test sees only its own lines, in the
 * order the passes issued them. The key and keyword tests need no scene and call the functions
 * directly.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/graphics/renderloop/DepthPass.h"
#include "runtime/graphics/renderloop/ShadowShaderState.h"
#include "runtime/persistence/blobs/ShaderKeywordMap.h"
#include "runtime/shaders/PassApplyContext.h"
#include "runtime/shaders/tintforge/ShaderTags.h"
#include "tests/graphics/renderloop/RenderLoopTestSupport.h"

// The depth and replacement passes on the recording device: the packed key,
// which slots each pass draws, in which order, with which passes.
namespace
{
using namespace renderlooptests;

TEST(DepthPassKey, FieldsLandInTheirBitsAndNearerDepthsSortFirst)
{
    // -2: sign, exponent 128 and a clear top mantissa bit give 0x300.
    const uint32_t key = MakeDepthPassSortKey(3, 0x1AB, -2.0f, 0x3E);
    // The arguments are wider than their fields: 0x1AB keeps its low eight bits, 0xAB, and 0x3E
    // drops its lowest bit to become 0x1F. A change of shift or width has to be made here as well.
    EXPECT_EQ(key, (3u << 27) | (0xABu << 19) | (0x300u << 9) | (0x1Fu << 4));
    // -1.0f has the top ten bits 0x2FE and -10.0f has 0x304, so the larger distance gives the
    // larger key without any conversion.
    EXPECT_LT(MakeDepthPassSortKey(0, 0, -1.0f, 0), MakeDepthPassSortKey(0, 0, -10.0f, 0));
    EXPECT_LT(MakeDepthPassSortKey(0, 7, -10.0f, 0), MakeDepthPassSortKey(1, 0, -1.0f, 0));
    // 33 wraps to 1 in five bits, and a last argument of 1 is lost with the dropped low bit.
    EXPECT_EQ(MakeDepthPassSortKey(33, 0, 0.0f, 1), MakeDepthPassSortKey(1, 0, 0.0f, 0))
        << "five subshader bits";
}

class DepthPassTest : public ::testing::Test
{
protected:
    DepthPassTest() { CurrentLog().clear(); }

    // A renderer with one material: queue, and its shader's passes (the one
    // named "<name> caster" marked as the shadow caster).
    TestRenderer& Add(const std::string& name, int queue, float z, bool caster = true)
    {
        std::vector<TestPass> passes = {{Tintforge::kLightModeAlways, name + " forward"}};
        if (caster)
            passes.push_back({Tintforge::kLightModeShadowCaster, name + " caster"});
        Shader* shader = m_Shaders.Make(name, passes);
        if (caster)
        {
            // As the conversion finds and keeps it.
            Tintforge::SubShader& subShader = *shader->GetParsedForm()->subShaders[0];
            subShader.passes[1]->tags[Tintforge::kTagLightMode] = Tintforge::GetTagID("SHADOWCASTER");
            subShader.shadowCasterPass = 1;
        }
        return AddWith(name, m_Shaders.MakeMaterial(shader, queue), z);
    }
    TestRenderer& AddWith(const std::string& name, Material* material, float z)
    {
        m_Renderers.push_back(
            std::make_unique<TestRenderer>(name, std::vector<int32_t>{material->GetInstanceID()}));
        m_Scene.Add(*m_Renderers.back(), Vector3f(0, 0, z));
        return *m_Renderers.back();
    }

    RecordingGfxDevice m_Device;
    ScopedCurrentGfxDevice m_Current{&m_Device};
    TestShaders m_Shaders;
    TestScene m_Scene;
    // Held by pointer so that the references returned by the add helpers, and the objects given to
    // the scene, stay put when the vector grows.
    std::vector<std::unique_ptr<TestRenderer>> m_Renderers;
    PassApplyContext m_Context;
    // Looking down -z: the camera-space z of (0, 0, z) is z.
    Matrix4x4f m_View = Matrix4x4f::identity;
};

TEST_F(DepthPassTest, OnlyOpaqueSlotsWithACasterPassAreDrawnNearestFirstWithTheCasterPass)
{
    // Far is added before near, so the expected order cannot come from insertion. Glass, nocaster
    // and hidden all lie closer than near, so each would lead the log if its queue, missing caster
    // or cast mode failed to exclude it.
    Add("far", 2000, -20.0f);
    Add("glass", 2501, -3.0f);
    Add("nocaster", 2000, -4.0f, false);
    TestRenderer& hidden = Add("hidden", 2000, -2.0f);
    hidden.m_CastShadows = 3;
    Add("near", 2000, -5.0f);
    DepthPass::RenderFromVisibleList(m_Scene.results.visibleRenderers, nullptr, -1, true, m_View, m_Context);
    EXPECT_EQ(CurrentLog(), (Log{"apply near caster", "near draw 0", "apply far caster", "far draw 0"}));
    // The casters were drawn as hard directional shadows; the context keeps
    // its own keywords afterwards.
    EXPECT_FALSE(m_Context.keywords.IsEnabled(kKeywordShadowsDepth));
}

TEST_F(DepthPassTest, ARenderObjectListDrawsItsObjectsSlotsByTheirSortDistance)
{
    Add("a", 2000, -1.0f);
    Add("b", 3000, -1.0f);
    dynamic_array<RenderObject> objects(kMemTempAlloc);
    for (size_t i = 0; i < m_Scene.results.visibleRenderers.size(); ++i)
    {
        RenderObject object;
        // Points into the scene's visible list, which must not grow while the objects are in use.
        object.visibleRenderer = &m_Scene.results.visibleRenderers[i];
        // Both get the same distance, so only the queues, 2000 and 3000, can explain why one is
        // drawn.
        object.sortDistance = -1.0f;
        objects.push_back(object);
    }
    DepthPass::RenderFromList(objects, nullptr, -1, false, m_View, m_Context);
    EXPECT_EQ(CurrentLog(), (Log{"apply a caster", "a draw 0"})) << "a transparent material never draws";
}

TEST_F(DepthPassTest, TheReplacementPassMatchesTagValuesAndOrdersByTheRenderersKeys)
{
    const int32_t tag = Tintforge::GetTagID("RenderType");
    const int32_t opaque = Tintforge::GetTagID("Opaque");
    const int32_t cutout = Tintforge::GetTagID("Cutout");
    const int32_t other = Tintforge::GetTagID("Other");
    Shader* replacement = m_Shaders.MakeTagged("replacement", tag, {opaque, cutout});
    auto own = [&](const std::string& name, int32_t value)
    { return m_Shaders.MakeMaterial(m_Shaders.MakeTagged(name, tag, {value})); };
    TestRenderer& second = AddWith("second", own("second shader", opaque), -1.0f);
    TestRenderer& first = AddWith("first", own("first shader", cutout), -9.0f);
    AddWith("unmatched", own("unmatched shader", other), -1.0f);
    // Second was added first and is nearer, so insertion or depth order would draw it first. The
    // keys 1 and 2 demand the opposite.
    first.m_SortingKey = 1;
    second.m_SortingKey = 2;

    ReplacementPass::RenderFromVisibleList(m_Scene.results.visibleRenderers, replacement, "RenderType",
                                           m_View, m_Context);
    EXPECT_EQ(CurrentLog(), (Log{"apply replacement", "first draw 0", "apply replacement", "second draw 0"}));

    // No tag: subshader 0 for every slot, unmatched included.
    CurrentLog().clear();
    ReplacementPass::RenderFromVisibleList(m_Scene.results.visibleRenderers, replacement, "", m_View,
                                           m_Context);
    // Three slots with an apply and a draw each make six lines; sharing one apply between the
    // draws would give four.
    EXPECT_EQ(CurrentLog().size(), 6u);
}

TEST(ShadowKeywords, EachLightGetsOneMapKeywordAndPointLightsNoVariants)
{
    struct Case
    {
        int lightType;
        int shadowType;
        bool screenSpace;
        bool soft;
        int mapKeyword;
    };
    const Case cases[] = {
        {1, 1, false, false, kKeywordShadowsDepth},
        {1, 2, true, true, kKeywordShadowsScreen},
        {0, 2, false, false, kKeywordShadowsDepth},
        {2, 2, false, true, kKeywordShadowsCube},
    };
    for (const Case& c : cases)
    {
        ShaderKeywordSet keywords;
        keywords.Enable(kKeywordShadowsOff);
        SetShadowKeywords(keywords, c.lightType, c.shadowType, c.screenSpace, c.soft);
        EXPECT_FALSE(keywords.IsEnabled(kKeywordShadowsOff)) << c.lightType;
        // Exactly one of the three may be on. For {1, 2, true, true} the screen keyword must be
        // set and the depth and cube ones clear.
        for (int keyword : {kKeywordShadowsDepth, kKeywordShadowsScreen, kKeywordShadowsCube})
            EXPECT_EQ(keywords.IsEnabled(keyword), keyword == c.mapKeyword) << c.lightType << " " << keyword;
        // Soft needs both type 2 and the flag: the third row has type 2 with the flag false and
        // must stay hard.
        EXPECT_EQ(keywords.IsEnabled(kKeywordShadowsSoft), c.shadowType == 2 && c.soft) << c.lightType;
        if (c.lightType == 2)
        {
            EXPECT_FALSE(keywords.IsEnabled(kKeywordShadowsSplitSpheres));
            EXPECT_FALSE(keywords.IsEnabled(kKeywordShadowsNative));
        }
    }
}
} // namespace
