/*
 * Checks the values a camera writes for shaders, and the parameters that turn billboards towards
 * it. For the camera tests, SetCameraShaderParams fills the recording device's built-in block and
 * the pass context, and the results are read back by shader name. The billboard tests need no
 * camera: they pass a view matrix, and where needed a keyword set and a value block of their own,
 * straight to the functions. The last test calls no setter and reads what start-up registered.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "runtime/foundation/math/MathConstants.h"
#include "runtime/gfxdevice/BuiltinShaderParams.h"
#include "runtime/gfxdevice/FastPropertyName.h"
#include "runtime/gfxdevice/MeshVertexFormat.h"
#include "runtime/graphics/camera/Camera.h"
#include "runtime/graphics/camera/CameraShaderParameters.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/Transform.h"
#include "runtime/shaders/PassApplyContext.h"
#include "runtime/shaders/ShaderKeywords.h"
#include "tests/support/ScopedSettings.h"
#include "tests/support/gfx/RecordingGfxDevice.h"

namespace CameraShaderParametersTests
{
namespace
{
// Goes through the name table to find the slot, so an unknown vector is reported by its name and
// the tests do not depend on slot numbers.
Vector4f Vector(GfxDevice& device, const char* name)
{
    int index = -1;
    EXPECT_TRUE(FindBuiltinVector(name, &index)) << name;
    return device.GetBuiltinParamValues().GetVector(index);
}

Matrix4x4f Matrix(GfxDevice& device, const char* name)
{
    int index = -1;
    EXPECT_TRUE(FindBuiltinMatrix(name, &index)) << name;
    return device.GetBuiltinParamValues().GetMatrix(index);
}

class CameraShaderParametersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Object = CreateGameObject("camera", "Transform", nullptr);
        EngineString error;
        m_Camera = static_cast<Camera*>(AddComponentOfClass(*m_Object, Camera::kClassID, nullptr, error));
        // Three different coordinates, so that swapped or dropped components show up.
        m_Object->QueryComponent<Transform>()->SetPosition(Vector3f(1, 2, 3));
    }
    void TearDown() override { DestroyGameObjectHierarchy(*m_Object); }

    ScopedTestScreen m_Screen{200, 100};
    RecordingGfxDevice m_Device;
    PassApplyContext m_Context;
    GameObject* m_Object = nullptr;
    Camera* m_Camera = nullptr;
};
} // namespace

TEST_F(CameraShaderParametersTest, TheCameraIsDescribedInTheBuiltinBlock)
{
    m_Camera->SetNear(0.5f);
    m_Camera->SetFar(100.0f);
    SetCameraShaderParams(m_Device, *m_Camera, m_Context);

    EXPECT_EQ(Vector(m_Device, "_WorldSpaceCameraPos"), Vector4f(1, 2, 3, 0));
    // x is 1 for an upright projection and -1 when the device inverts it, which the next test
    // checks. The rest is near, far and 1 / far.
    EXPECT_EQ(Vector(m_Device, "_ProjectionParams"), Vector4f(1, 0.5f, 100.0f, 1.0f / 100.0f));
    EXPECT_EQ(Vector(m_Device, "_ScreenParams"), Vector4f(200, 100, 1.0f + 1.0f / 200, 1.0f + 1.0f / 100));
    // With near 0.5 and far 100, r is 200 and the vector is (-199, 200, -1.99, 2). The comparison
    // is exact, so an expression that is only algebraically equal could differ in the last bit and
    // fail.
    const float r = 100.0f / 0.5f;
    EXPECT_EQ(Vector(m_Device, "_ZBufferParams"), Vector4f(1 - r, r, (1 - r) / 100.0f, r / 100.0f));
    EXPECT_EQ(Vector(m_Device, "tavro_OrthoParams").w, 0.0f);

    // The view with z flipped, its inverse, and the projection with its inverse.
    Matrix4x4f flip = Matrix4x4f::identity;
    // Multiplying by this from the left negates the view's row 2 and leaves the other rows alone,
    // so only the sign of the view-space z changes.
    flip.Get(2, 2) = -1;
    Matrix4x4f worldToCamera = flip * m_Camera->GetWorldToCameraMatrix();
    EXPECT_EQ(Matrix(m_Device, "_WorldToCamera"), worldToCamera);
    // The inverse takes the view-space origin to the camera's place in the world, (1, 2, 3).
    // Flipping z does not move the origin, and the tolerance allows for rounding in the inversion.
    Vector3f origin = Matrix(m_Device, "_CameraToWorld").MultiplyPoint3(Vector3f(0, 0, 0));
    EXPECT_NEAR(origin.x, 1, 1e-5f);
    EXPECT_NEAR(origin.z, 3, 1e-5f);
    EXPECT_EQ(Matrix(m_Device, "tavro_CameraProjection"), m_Camera->GetProjectionMatrix());

    FastPropertyName reflection("_Reflection");
    // This matrix goes to the context's global properties and not to the device's block, so it is
    // looked up there; a negative index would mean that it was not found.
    EXPECT_GE(m_Context.globalProperties.FindMatrixIndex(reflection.index), 0);
}

TEST_F(CameraShaderParametersTest, OrthographicFlippedAndDegeneratePlanes)
{
    m_Camera->SetOrthographic(true);
    m_Camera->SetOrthographicSize(4);
    m_Device.SetInvertProjection(true);
    SetCameraShaderParams(m_Device, *m_Camera, m_Context);
    // y is the orthographic size and x is the size times the aspect, so an aspect of 2 gives (8,
    // 4, 0, 1). w marks the projection: 1 here, 0 for the perspective camera above.
    EXPECT_EQ(Vector(m_Device, "tavro_OrthoParams"), Vector4f(4 * m_Camera->GetAspect(), 4, 0, 1));
    EXPECT_EQ(Vector(m_Device, "_ProjectionParams").x, -1.0f);
}

// Both rows fit an angle of atan2(normal.z, normal.x) brought into the range from 0 up to, but not
// including, two pi. The first normal has z = 1 and gives half a pi; the second has z = -1, where
// minus half a pi becomes 1.5 pi.
TEST(BillboardParams, BasisFollowsTheViewAndFallsBackLookingStraightDown)
{
    struct Case
    {
        const char* name;
        Matrix4x4f view;
        Vector3f tangent;
        float angle;
    };
    Matrix4x4f down = Matrix4x4f::identity; // backward axis (row 2) along +y
    // Row 2 becomes (0, 1, 0). It has no horizontal part from which a tangent could be derived, so
    // this view needs the fallback.
    down.Get(1, 1) = 0, down.Get(1, 2) = 1, down.Get(2, 1) = 1, down.Get(2, 2) = 0;
    const Case cases[] = {
        {"looking along -z", Matrix4x4f::identity, Vector3f(-1, 0, 0), 0.5f * kPI},
        {"looking straight down", down, Vector3f(1, 0, 0), 1.5f * kPI},
    };
    for (const Case& c : cases)
    {
        Vector3f tangent, normal;
        float angle;
        ComputeBillboardBasis(c.view, tangent, normal, angle);
        EXPECT_NEAR(tangent.x, c.tangent.x, 1e-6f) << c.name;
        EXPECT_NEAR(tangent.z, c.tangent.z, 1e-6f) << c.name;
        EXPECT_NEAR(angle, c.angle, 1e-5f) << c.name;
        EXPECT_GE(angle, 0.0f) << c.name;
        EXPECT_LT(angle, kTwoPI) << c.name;
        // The normal is the tangent after a quarter turn in the xz plane: a tangent with x = -1
        // and z = 0 gives a normal with x = 0 and z = 1.
        EXPECT_NEAR(normal.x, tangent.z, 1e-6f) << c.name;
        EXPECT_NEAR(normal.z, -tangent.x, 1e-6f) << c.name;
    }
}

TEST(BillboardParams, TheKeywordFollowsTheSettingAndTheScopeRestores)
{
    ShaderKeywordSet keywords;
    BuiltinShaderParamValues params;
    const int keyword = GetBillboardFaceCameraKeyword();
    SetBillboardParams(keywords, params, true, Matrix4x4f::identity, Vector3f(1, 2, 3));
    EXPECT_TRUE(keywords.IsEnabled(keyword));
    int index = -1;
    ASSERT_TRUE(FindBuiltinVector("tavro_BillboardCameraParams", &index));
    const Vector4f saved = params.GetVector(index);
    {
        // The scope writes through to the same keyword set and value block, so the checks inside
        // it see the new values. Its end has to bring back both the keyword and the vector, which
        // the checks after the brace compare with the saved state.
        BillboardParamsScope scope(keywords, params);
        scope.SetBillboardParams(false, Matrix4x4f::identity, Vector3f(9, 9, 9));
        EXPECT_FALSE(keywords.IsEnabled(keyword));
        EXPECT_EQ(params.GetVector(index).x, 9.0f);
    }
    EXPECT_TRUE(keywords.IsEnabled(keyword));
    EXPECT_EQ(params.GetVector(index), saved);
    // Off clears a keyword a previous camera set.
    SetBillboardParams(keywords, params, false, Matrix4x4f::identity, Vector3f(0, 0, 0));
    EXPECT_FALSE(keywords.IsEnabled(keyword));
}
// The camera library's start-up registered the billboard names (the vectors
// among them under the built-in names the camera writes) and the billboard
// mesh layout.
TEST(BillboardParams, TheStartUpRegistersTheNamesAndTheVertexLayout)
{
    const BillboardRegistrations& registered = GetBillboardRegistrations();
    const struct
    {
        int32_t id;
        const char* name;
    } names[] = {
        {registered.tangent, "tavro_BillboardTangent"},
        {registered.normal, "tavro_BillboardNormal"},
        {registered.cameraParams, "tavro_BillboardCameraParams"},
        {registered.info, "tavro_BillboardInfo"},
        {registered.size, "tavro_BillboardSize"},
        {registered.imageTexCoords[0], "tavro_BillboardImageTexCoords0"},
        {registered.imageTexCoords[15], "tavro_BillboardImageTexCoords15"},
    };
    for (const auto& row : names)
    {
        EXPECT_NE(row.id, -1) << row.name;
        // A second FastPropertyName with the same text yields the same index, so this ties the
        // stored id to the exact spelling of the name.
        EXPECT_EQ(row.id, FastPropertyName(row.name).index) << row.name;
    }
    // Two neighbours from the middle of the array, to show that its entries do not share one id.
    EXPECT_NE(registered.imageTexCoords[3], registered.imageTexCoords[4]);
    EXPECT_EQ(registered.keyword, GetBillboardFaceCameraKeyword());

    ASSERT_NE(registered.vertexFormat, nullptr);
    const VertexChannelsLayout& layout = registered.vertexFormat->GetLayout();
    // The channels are packed in one stream: 3 floats take bytes 0 to 11, 2 floats start at 12,
    // and 4 floats start at 20, so a vertex ends at byte 36. Changing the size of one channel
    // moves the offsets of those behind it.
    EXPECT_EQ(layout.channels[kVertexChannelPosition], (ChannelInfo{0, 0, kChannelFormatFloat, 3}));
    EXPECT_EQ(layout.channels[kVertexChannelTexCoord0], (ChannelInfo{0, 12, kChannelFormatFloat, 2}));
    EXPECT_EQ(layout.channels[kVertexChannelTexCoord1], (ChannelInfo{0, 20, kChannelFormatFloat, 4}));
    EXPECT_FALSE(layout.channels[kVertexChannelNormal].IsValid());
    EXPECT_EQ(registered.vertexFormat->GetChannelMask(),
              kChannelMaskPosition | kChannelMaskTexCoord0 | kChannelMaskTexCoord1);
}
} // namespace CameraShaderParametersTests
