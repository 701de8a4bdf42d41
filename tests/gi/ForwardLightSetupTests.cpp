/*
 * Builds light lists by hand, runs them through BuildForwardLightBlock and checks the counts,
 * fades, light order and harmonics that come out. A test calls SetLights, sometimes SetOrder, and
 * then Build, after which m_Block and m_Lights have to be read together, because the block finds
 * its lights by their place in that list. Other tests pass a block or single lights to the
 * constant set-up functions and read the shader values back from a recording device and the
 * keywords from a pass context. The scissor test at the end stands apart and needs no fixture.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <vector>

#include "runtime/foundation/math/SphericalHarmonicsL2.h"
#include "runtime/gfxdevice/BuiltinShaderParams.h"
#include "runtime/gi/ForwardLightConstants.h"
#include "runtime/gi/ForwardLightSetup.h"
#include "runtime/graphics/culling/CullResults.h"
#include "runtime/graphics/renderloop/ForwardLighting.h"
#include "runtime/persistence/blobs/ShaderKeywordMap.h"
#include "runtime/shaders/PassApplyContext.h"
#include "runtime/shaders/ShaderKeywords.h"
#include "tests/support/gfx/RecordingGfxDevice.h"

// How an object's lights are shared out between the main light, pixel
// lights, vertex lights and its spherical harmonics, and the fades where the
// budget cuts.
namespace
{
// The defaults give an automatic point light 5 units from the object's centre, well inside the
// range of 10 that SetLights assigns, so a test states only what matters to it.
struct TestLight
{
    int32_t type = kLightPoint;
    int32_t renderMode = kLightRenderAuto;
    float importance = 1.0f;
    bool cookie = false;
    Vector3f position = Vector3f(0, 0, 5);
};

class ForwardLightSetupTest : public ::testing::Test
{
protected:
    // Sets up the single renderer that Build works on, and ambient harmonics with only the first
    // value non-zero, so that a light folded in shows up as a difference from m_Ambient.
    ForwardLightSetupTest()
    {
        m_Results.visibleRenderers.push_back(VisibleRendererRecord());
        m_Results.visibleRenderers[0].transform.worldAABB =
            AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
        for (int i = 0; i < 27; ++i)
            m_Ambient[i] = i == 0 ? 0.25f : 0.0f;
    }

    // The camera's lights (the main light first when given) and the object's
    // list of them in the order given, most important first.
    void SetLights(const std::vector<TestLight>& lights, bool hasMainLight = false)
    {
        m_Results.lights.hasMainLight = hasMainLight;
        m_Results.lights.lights.clear();
        for (const TestLight& light : lights)
        {
            // The visible light refers to this record instead of holding its values, so a test may
            // still change the record after SetLights, as the base pass test does with the
            // colours.
            LightRecord& record = m_Records.emplace_back();
            record.type = light.type;
            record.position = light.position;
            record.direction = Vector3f(0, 0, 1);
            record.range = 10.0f;
            record.hasCookie = light.cookie ? 1 : 0;
            record.renderMode = light.renderMode;
            VisibleLight visible;
            visible.light = LightRecordReference(&record);
            visible.lightType = light.type;
            visible.renderMode = light.renderMode;
            visible.hasCookie = light.cookie ? 1 : 0;
            m_Results.lights.lights.push_back(visible);
        }
        // An empty order means the camera's own order, so the lights must be passed with falling
        // importance unless SetOrder is called afterwards.
        SetOrder(lights, {});
    }
    // The object's list: camera lights by index with the lights' importances.
    void SetOrder(const std::vector<TestLight>& lights, std::vector<int32_t> order)
    {
        if (order.empty())
            for (int32_t i = 0; i < int32_t(lights.size()); ++i)
                order.push_back(i);
        m_Results.lightEntries.clear();
        // Importance is looked up by camera index, not by place in the order: for importances 5
        // and 10, the order {1, 0} gives the entries {1, 10} and {0, 5}.
        for (int32_t index : order)
            m_Results.lightEntries.push_back(LightListEntry{index, lights[size_t(index)].importance});
        // Two offsets bound the one renderer's entries: with four lights they are 0 and 4.
        m_Results.lightOffsets.clear();
        m_Results.lightOffsets.push_back(0);
        m_Results.lightOffsets.push_back(int32_t(order.size()));
    }
    void Build(uint8_t flags, int32_t limit)
    {
        m_Lights.clear();
        BuildForwardLightBlock(m_Results, m_Results.visibleRenderers[0], flags, limit, m_Ambient, m_Block,
                               m_Lights);
    }
    // Camera light indices of the block's pixel, then vertex lights.
    std::vector<int64_t> Indices() const
    {
        // Subtracting the start of the camera's light array turns each pointer into an index. This
        // holds only until SetLights refills that array, so Build has to run again before the next
        // call.
        std::vector<int64_t> out;
        for (const VisibleLight* light : m_Lights)
            out.push_back(light - m_Results.lights.lights.data());
        return out;
    }
    // Compares all 27 values bit for bit, so even the smallest contribution from a light counts as
    // a change.
    bool ShIsAmbient() const { return std::memcmp(m_Block.sh, m_Ambient, sizeof(m_Ambient)) == 0; }

    // A deque, because adding at its end leaves existing records where they are; the visible
    // lights hold pointers to them. SetLights adds to it without clearing it.
    std::deque<LightRecord> m_Records;
    CullResults m_Results;
    float m_Ambient[27];
    ForwardLightBlock m_Block;
    // Points into m_Results.lights.lights and owns nothing.
    dynamic_array<const VisibleLight*> m_Lights{kMemTempAlloc};
};

TestLight Point(float importance)
{
    TestLight light;
    light.importance = importance;
    return light;
}
} // namespace

TEST_F(ForwardLightSetupTest, TheLastAutomaticPixelLightFadesIntoTheFirstVertexLight)
{
    SetLights({Point(10), Point(8), Point(5), Point(1)});
    Build(0, 2);
    EXPECT_EQ(m_Block.mainLight, nullptr);
    EXPECT_EQ(m_Block.additionalPixelLightCount, 2);
    EXPECT_EQ(m_Block.vertexLightCount, 3);
    // Index 1 appears twice: light 1 is the last of the two pixel lights and also the first of the
    // three vertex lights, so that what it loses in one role it gains in the other.
    EXPECT_EQ(Indices(), (std::vector<int64_t>{0, 1, 1, 2, 3}));
    // The 3 is the importance gap between light 1 (8) and light 2 (5), the first one past the
    // limit. The fade comes to about 0.6.
    EXPECT_FLOAT_EQ(m_Block.boundaryFade, 3.0f / 5.001f);
    EXPECT_EQ(m_Block.secondFade, 1.0f);
    EXPECT_TRUE(ShIsAmbient());
}

TEST_F(ForwardLightSetupTest, AnImportanceGapOfAThousandSwitchesTheFadeOff)
{
    // Only this importance differs from the test before, 1010 in place of 10, so the lead of the
    // first light is what lifts the fade from about 0.6 to 1.
    TestLight important = Point(1010);
    SetLights({important, Point(8), Point(5), Point(1)});
    Build(0, 2);
    EXPECT_EQ(m_Block.boundaryFade, 1.0f);
    EXPECT_EQ(Indices(), (std::vector<int64_t>{0, 1, 2, 3})) << "nothing doubled as a vertex light";
}

TEST_F(ForwardLightSetupTest, ACookieDirectionalIsNeverTheMainLightAndIsStillLit)
{
    TestLight cookie;
    cookie.type = kLightDirectional;
    cookie.cookie = true;
    cookie.importance = 5;
    TestLight plain;
    plain.type = kLightDirectional;
    plain.importance = 10;
    // The camera's main light has a cookie; the object lists the plain
    // directional light first.
    SetLights({cookie, plain}, true);
    SetOrder({cookie, plain}, {1, 0});
    Build(0, 4);
    ASSERT_NE(m_Block.mainLight, nullptr);
    // Index 1 is the plain light: the block picks its own main light from the object's list and
    // does not take over the camera's.
    EXPECT_EQ(m_Block.mainLight - m_Results.lights.lights.data(), 1);
    EXPECT_EQ(Indices(), (std::vector<int64_t>{0})) << "the cookie light goes to an additive pass";
}

TEST_F(ForwardLightSetupTest, ALightmappedObjectGetsNoVertexOrFoldedLights)
{
    SetLights({Point(10), Point(8), Point(5), Point(1)});
    Build(kForwardObjectLightmapped, 1);
    EXPECT_EQ(m_Block.additionalPixelLightCount, 1);
    // With a limit of 1, lights 1 to 3 are over the budget, yet they turn up neither here nor in
    // the harmonics.
    EXPECT_EQ(m_Block.vertexLightCount, 0);
    EXPECT_TRUE(ShIsAmbient());
}

TEST_F(ForwardLightSetupTest, LightsPastTheVertexLightsAreFoldedIntoTheHarmonics)
{
    SetLights({Point(50), Point(40), Point(30), Point(20), Point(10)});
    Build(kForwardShaderHasNoAddPass, 4);
    // The limit of 4 would allow pixel lights, but without an additive pass there is nothing to
    // draw them, so the first four go to the vertex lights.
    EXPECT_EQ(m_Block.additionalPixelLightCount, 0);
    EXPECT_EQ(m_Block.vertexLightCount, 4);
    EXPECT_EQ(Indices(), (std::vector<int64_t>{0, 1, 2, 3}));
    EXPECT_FALSE(ShIsAmbient()) << "the fifth light";
    // From (0, 0, 5) onto a unit box at the origin: the constant term grows.
    EXPECT_GT(m_Block.sh[0], m_Ambient[0]);

    // A directional light never becomes a vertex light: folded as well.
    TestLight directional;
    directional.type = kLightDirectional;
    directional.renderMode = kLightRenderNotImportant;
    SetLights({directional});
    Build(kForwardShaderHasNoAddPass, 4);
    EXPECT_EQ(m_Block.vertexLightCount, 0);
    EXPECT_FALSE(ShIsAmbient());
}

TEST_F(ForwardLightSetupTest, AVertexLitObjectTakesItsFirstEightLightsAndNoHarmonics)
{
    std::vector<TestLight> ten;
    for (int i = 0; i < 10; ++i)
        ten.push_back(Point(float(100 - i)));
    SetLights(ten);
    Build(kForwardObjectVertexLit, 4);
    EXPECT_EQ(m_Block.vertexLightCount, 8);
    EXPECT_EQ(m_Block.additionalPixelLightCount, 0);
    EXPECT_EQ(Indices(), (std::vector<int64_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    // Not even the ambient 0.25 gets through: the harmonics are zeroed, not left at the ambient
    // values.
    for (float value : m_Block.sh)
        EXPECT_EQ(value, 0.0f);
}

namespace
{
// Gives the slot of a built-in vector. For arrays the name is that of the first element, and
// callers add an offset: + 2 is the third light's entry. An unknown name fails the test without
// stopping it.
int BuiltinVector(const char* name)
{
    int index = -1;
    EXPECT_TRUE(FindBuiltinVector(name, &index)) << name;
    return index;
}
} // namespace

TEST_F(ForwardLightSetupTest, TheBasePassFadesItsFirstVertexLightAgainstThePixelLight)
{
    SetLights({Point(10), Point(8), Point(5), Point(1)});
    for (LightRecord& record : m_Records)
        record.finalColor = ColorRGBAf(1, 0.5f, 0.25f, 1);
    Build(0, 2);
    RecordingGfxDevice device;
    PassApplyContext context;
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    // A value the set-up would not produce, so the zero expected further down proves that the
    // colour was written and not merely left alone.
    values.GetVector(BuiltinVector("_LightColor0")) = Vector4f(9, 9, 9, 9);
    SetupBaseLightConstants(device, context, m_Block, m_Lights.data() + m_Block.lightsOffset);
    // The vertex share of light 1 is what its pixel share leaves: 1 - 0.6, about 0.4. The two add
    // up to the full light.
    const float first = 1.0f - 3.0f / 5.001f;
    const Vector4f color0 = values.GetVector(BuiltinVector("tavro_LightColor0"));
    EXPECT_FLOAT_EQ(color0.x, first);
    EXPECT_FLOAT_EQ(color0.y, 0.5f * first);
    EXPECT_FLOAT_EQ(values.GetVector(BuiltinVector("tavro_LightColor0") + 2).x, 1.0f)
        << "the last: its fade is 1";
    EXPECT_EQ(values.GetVector(BuiltinVector("tavro_LightColor0") + 3), Vector4f(0, 0, 0, 0)) << "unused";
    const Vector4f attenuation = values.GetVector(BuiltinVector("tavro_4LightAtten0"));
    // The 100 is the range of 10 squared.
    EXPECT_FLOAT_EQ(attenuation.x, 25.0f / 100.0f);
    // The unused fourth slot holds 1 here, while its colour and position are 0.
    EXPECT_EQ(attenuation.w, 1.0f);
    // Each position vector gathers one coordinate of four lights; this one has the z of lights 1,
    // 2 and 3, and then the empty slot.
    EXPECT_EQ(values.GetVector(BuiltinVector("tavro_4LightPosZ0")), Vector4f(5, 5, 5, 0));
    EXPECT_TRUE(context.keywords.IsEnabled(ShaderKeywordMap::Create("VERTEXLIGHT_ON")));
    EXPECT_EQ(values.GetVector(BuiltinVector("_LightColor0")), Vector4f(0, 0, 0, 0)) << "no main light";

    // No vertex lights: the keyword goes.
    ForwardLightBlock none;
    // The context still has the keyword on from the call above, so the set-up has to switch it off
    // and not just leave it unset. With no vertex lights the light pointer may be null.
    SetupBaseLightConstants(device, context, none, nullptr);
    EXPECT_FALSE(context.keywords.IsEnabled(ShaderKeywordMap::Create("VERTEXLIGHT_ON")));
}

TEST_F(ForwardLightSetupTest, AdditiveLightsSetTheirKeywordAndADirectionalOneWithoutCookieKeepsTheMatrix)
{
    TestLight directional;
    directional.type = kLightDirectional;
    SetLights({directional, Point(1)});
    RecordingGfxDevice device;
    PassApplyContext context;
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    int matrix = -1;
    ASSERT_TRUE(FindBuiltinMatrix("_LightMatrix0", &matrix));
    Matrix4x4f before;
    // A recognisable translation, so that any write to the matrix would show.
    before.SetTranslate(Vector3f(7, 8, 9));
    values.GetMatrix(matrix) = before;
    SetupAdditiveLightConstants(device, context, m_Results.lights.lights[0], 0.5f);
    EXPECT_EQ(values.GetMatrix(matrix), before);
    EXPECT_TRUE(context.keywords.IsEnabled(ShaderKeywordMap::Create("DIRECTIONAL")));
    // A directional light gives its negated direction with w = 0, where the point light below
    // gives its position with w = 1.
    EXPECT_EQ(values.GetVector(BuiltinVector("_WorldSpaceLightPos0")), Vector4f(0, 0, -1, 0));
    // The fade passed in, 0.5, scales the colour.
    EXPECT_FLOAT_EQ(values.GetVector(BuiltinVector("_LightColor0")).x, 0.5f);

    SetupAdditiveLightConstants(device, context, m_Results.lights.lights[1], 1.0f);
    // The same context serves both lights, so the second set-up must also take back the first
    // one's keyword.
    EXPECT_FALSE(context.keywords.IsEnabled(ShaderKeywordMap::Create("DIRECTIONAL")));
    EXPECT_TRUE(context.keywords.IsEnabled(ShaderKeywordMap::Create("POINT")));
    EXPECT_EQ(values.GetVector(BuiltinVector("_WorldSpaceLightPos0")), Vector4f(0, 0, 5, 1));
    EXPECT_FLOAT_EQ(values.GetMatrix(matrix).Get(0, 0), 0.1f) << "a point light's matrix scales by 1 / range";
}

TEST_F(ForwardLightSetupTest, VertexLitPassesTakeUpToEightLightsInViewSpace)
{
    std::vector<TestLight> ten;
    for (int i = 0; i < 10; ++i)
        ten.push_back(Point(float(10 - i)));
    SetLights(ten);
    Build(kForwardObjectVertexLit, 4);
    RecordingGfxDevice device;
    PassApplyContext context;
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    // With an identity view, view space equals world space, so the light's position (0, 0, 5) is
    // expected back unchanged.
    values.GetMatrix(kShaderMatView) = Matrix4x4f::identity;
    SetupVertexLitLights(device, &context, m_Lights.data(), m_Block.vertexLightCount);
    // The x component is the number of lights, eight of the ten given.
    EXPECT_EQ(values.GetVector(BuiltinVector("tavro_VertexLightParams")), Vector4f(8, 0, 1, 0));
    EXPECT_EQ(values.GetVector(BuiltinVector("tavro_LightPosition0")), Vector4f(0, 0, 5, 1));
    EXPECT_EQ(values.GetVector(BuiltinVector("tavro_SpotDirection0")), Vector4f(0, 0, 1, 0));
    const Vector4f attenuation = values.GetVector(BuiltinVector("tavro_LightAtten0"));
    EXPECT_EQ(attenuation.x, -1.0f);
    EXPECT_EQ(attenuation.w, 100.0f);
    EXPECT_TRUE(context.keywords.IsEnabled(ShaderKeywordMap::Create("POINT")));

    // No lights: every slot black at (0, 0, 1, 0).
    SetupVertexLitLights(device, &context, nullptr, 0);
    EXPECT_EQ(values.GetVector(BuiltinVector("tavro_LightColor0")), Vector4f(0, 0, 0, 0));
    // Offset 7 is the last of the eight slots. The call before had filled it, so this shows that
    // old lights are cleared right to the end.
    EXPECT_EQ(values.GetVector(BuiltinVector("tavro_LightPosition0") + 7), Vector4f(0, 0, 1, 0));
    EXPECT_FALSE(context.keywords.IsEnabled(ShaderKeywordMap::Create("POINT")));
}

TEST(LightScissor, TheLightsRectangleScalesByTheViewportAndMovesToItsOriginUnlessRelative)
{
    RecordingGfxDevice device;
    const RectInt viewport{10, 20, 200, 100};
    struct Case
    {
        bool relative;
        RectInt expected;
    } cases[] = {{false, RectInt{60, 70, 100, 25}}, {true, RectInt{50, 50, 100, 25}}};
    for (const Case& c : cases)
    {
        // The x is 0.25 * 200 = 50, plus the viewport's 10 makes 60; the y is 0.5 * 100 = 50, plus
        // 20 makes 70. The size, 100 by 25, is only scaled, and a relative rectangle keeps 50 and
        // 50.
        SetLightScissorRect(device, Rectf(0.25f, 0.5f, 0.5f, 0.25f), viewport, c.relative);
        const RectInt seen = device.GetScissorRect();
        EXPECT_EQ(seen.x, c.expected.x) << c.relative;
        EXPECT_EQ(seen.y, c.expected.y) << c.relative;
        EXPECT_EQ(seen.width, c.expected.width) << c.relative;
        EXPECT_EQ(seen.height, c.expected.height) << c.relative;
    }
}
