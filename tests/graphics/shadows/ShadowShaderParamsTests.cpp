/*
 * Checks the shader values written by SetupShadowShaderParams and the fade values from
 * GetShadowFadeCenterAndType and ComputeShadowFadeParams. The cascade test fills a local value set
 * and finds each entry by its shader name, so it builds no camera. The fade tests share a fixture
 * with a camera and an overridden quality level; each test picks the shadow projection before
 * asking for the fade centre, distance and radius.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "runtime/foundation/math/Matrix4x4f.h"
#include "runtime/foundation/math/Vector4f.h"
#include "runtime/gfxdevice/BuiltinShaderParams.h"
#include "runtime/graphics/camera/Camera.h"
#include "runtime/graphics/shadows/ShadowShaderParams.h"
#include "runtime/persistence/blobs/ShaderKeywordMap.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"
#include "runtime/shaders/ShaderKeywords.h"
#include "tests/support/ScopedSettings.h"

// The shadow values receivers read: the cascade scales and splits, and the
// fade of shadows towards the shadow distance.
namespace
{
Matrix4x4f Scaled(float s)
{
    Matrix4x4f m = Matrix4x4f::identity;
    m.Get(0, 0) = s;
    return m;
}

TEST(ShadowShaderParams, CascadeScalesCompareEachCascadesTexelsWithTheFirst)
{
    BuiltinShaderParamValues values;
    const Matrix4x4f matrices[4] = {Scaled(8), Scaled(4), Scaled(2), Scaled(1)};
    const float splits[5] = {0.3f, 5, 10, 20, 50};
    // The fourth component is already a squared radius: the third sphere's 16 is read back below
    // unchanged, as z of the squared radii.
    const Vector4f spheres[4] = {Vector4f(0, 0, 1, 4), Vector4f(0, 0, 2, 9), Vector4f(0, 0, 3, 16),
                                 Vector4f(0, 0, 4, 25)};
    ShaderKeywordSet keywords;
    SetupShadowShaderParams(values, matrices, 4, splits, spheres, keywords);
    int index = -1;
    ASSERT_TRUE(FindBuiltinVector("tavro_ShadowCascadeScales", &index));
    const Vector4f scales = values.GetVector(index);
    // Each scale is the first matrix's (0, 0) element over the cascade's own: 8 / 8 = 1, 8 / 4 = 2
    // and 8 / 1 = 8.
    EXPECT_EQ(scales.x, 1.0f);
    EXPECT_NEAR(scales.y, 2.0f, 1e-5f);
    EXPECT_NEAR(scales.w, 8.0f, 1e-4f);
    ASSERT_TRUE(FindBuiltinVector("_LightSplitsFar", &index));
    // Five split values bound four cascades, so the far end of the last one is splits[4], which is
    // 50.
    EXPECT_EQ(values.GetVector(index).w, 50.0f);
    ASSERT_TRUE(FindBuiltinVector("tavro_ShadowSplitSqRadii", &index));
    EXPECT_EQ(values.GetVector(index).z, 16.0f);
    ASSERT_TRUE(FindBuiltinMatrix("_World2Shadow2", &index));
    EXPECT_EQ(values.GetMatrix(index).Get(0, 0), 2.0f);
    EXPECT_FALSE(keywords.IsEnabled(kKeywordShadowsSingleCascade));
    // The keyword set is the one from the four-cascade call, so this call itself has to switch the
    // keyword on.
    SetupShadowShaderParams(values, matrices, 1, splits, spheres, keywords);
    EXPECT_TRUE(keywords.IsEnabled(kKeywordShadowsSingleCascade));
}

class ShadowFadeTest : public ::testing::Test
{
protected:
    ShadowFadeTest()
    {
        m_Object = CreateGameObject("camera", "Transform", "Camera", nullptr);
        m_Camera = m_Object->QueryComponent<Camera>();
        m_Camera->SetFar(100.0f);
        m_Quality.Level().shadowDistance = 40.0f;
    }
    ~ShadowFadeTest() override { DestroyGameObjectHierarchy(*m_Object); }

    // Members are built before the constructor body and destroyed after the destructor body, so
    // the screen and quality overrides are in place for the camera's whole life.
    ScopedTestScreen m_Screen{200, 100};
    ScopedQualityLevel m_Quality;
    GameObject* m_Object = nullptr;
    Camera* m_Camera = nullptr;
};

TEST_F(ShadowFadeTest, WithoutTheStableFitShadowsFadeFromTheCameraOverTheShadowDistance)
{
    m_Quality.Level().shadowProjection = 0;
    Vector4f center;
    float distance = 0.0f, radius = 0.0f;
    GetShadowFadeCenterAndType(*m_Camera, center, distance, radius);
    EXPECT_EQ(center.w, 0.0f);
    EXPECT_EQ(distance, 40.0f);
    EXPECT_EQ(radius, 40.0f);

    Vector4f fade;
    ComputeShadowFadeParams(*m_Camera, fade, 0.75f, distance, radius);
    // Fading starts at 40 - 0.2 * 40 = 32 and is done at 40.
    EXPECT_FLOAT_EQ(fade.x, 0.25f);
    // The far plane over the radius: 100 / 40 = 2.5. The next two are a slope and an offset:
    // distance * 1/8 - 4 gives 0 at 32 and 1 at 40.
    EXPECT_FLOAT_EQ(fade.y, 100.0f / 40.0f);
    EXPECT_FLOAT_EQ(fade.z, 1.0f / 8.0f);
    EXPECT_FLOAT_EQ(fade.w, -4.0f);

    // With a zero radius the slope is 0 and the offset 1, so the result is fully faded at every
    // distance.
    ComputeShadowFadeParams(*m_Camera, fade, 1.0f, distance, 0.0f);
    EXPECT_EQ(fade.x, 0.0f);
    EXPECT_EQ(fade.y, std::numeric_limits<float>::infinity());
    EXPECT_EQ(fade.z, 0.0f);
    EXPECT_EQ(fade.w, 1.0f);
}

TEST_F(ShadowFadeTest, TheStableFitFadesFromItsCullSphere)
{
    m_Quality.Level().shadowProjection = 1;
    Vector4f center;
    float distance = 0.0f, radius = 0.0f;
    GetShadowFadeCenterAndType(*m_Camera, center, distance, radius);
    EXPECT_EQ(center.w, 1.0f);
    EXPECT_LT(radius, distance);
    EXPECT_GT(radius, 0.0f);
}
} // namespace
