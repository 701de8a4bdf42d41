#include <gtest/gtest.h>

#include <cstring>

#include "runtime/gfxdevice/GfxDeviceResources.h"
#include "runtime/gfxdevice/GpuProgramParameters.h"
#include "runtime/gfxdevice/ImmediateMode.h"
#include "runtime/shaders/PassApplyContext.h"
#include "runtime/shaders/RenderTargetHelpers.h"
#include "tests/shaders/ShaderTestSupport.h"

namespace
{
struct ClearPassRecord
{
    int calls = 0;
    int pass = -1;
    bool answer = true;
};
ClearPassRecord g_ClearPass;

bool RecordClearPass(int pass, PassApplyContext&, const VertexChannelsInfo*& channels)
{
    ++g_ClearPass.calls;
    g_ClearPass.pass = pass;
    channels = nullptr;
    return g_ClearPass.answer;
}

class RenderTargetHelpersTest : public ::testing::Test
{
protected:
    RenderTargetHelpersTest()
    {
        g_ClearPass = {};
        SetClearShaderPassFunc(&RecordClearPass);
        m_Device.Device().SetViewport(RectInt{0, 0, 0, 0});
    }
    ~RenderTargetHelpersTest() override { SetClearShaderPassFunc(nullptr); }

    const float m_Color[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    ShaderTestDevice m_Device;
};
} // namespace

TEST_F(RenderTargetHelpersTest, AClearOfTheWholeTargetGoesToTheDevice)
{
    ClearRenderTarget(7, m_Color, 1.0f, 0, GetPassApplyContext());
    EXPECT_EQ(m_Device.Device().CountCalls("Clear"), 1);
    EXPECT_EQ(g_ClearPass.calls, 0);
}

TEST_F(RenderTargetHelpersTest, APartialClearOnADeviceThatClearsEverythingDrawsTheQuad)
{
    m_Device.Caps().clearRespectsViewport = false;
    m_Device.Device().SetViewport(RectInt{0, 0, 10, 10}); // the target is 0 x 0 here
    ClearRenderTarget(kGfxClearColor | kGfxClearDepth, m_Color, 1.0f, 0, GetPassApplyContext());
    EXPECT_EQ(m_Device.Device().CountCalls("Clear"), 0);
    EXPECT_EQ(g_ClearPass.calls, 1);
    EXPECT_EQ(g_ClearPass.pass, 3);
}

TEST_F(RenderTargetHelpersTest, WithoutAUsableClearShaderTheQuadClearDoesNothing)
{
    m_Device.Caps().clearWithQuad = true;
    g_ClearPass.answer = false;
    m_Device.Device().ClearCalls();
    const Matrix4x4f projection = m_Device.Device().GetProjectionMatrix();
    ClearRenderTarget(kGfxClearColor, m_Color, 1.0f, 0, GetPassApplyContext());
    EXPECT_EQ(g_ClearPass.calls, 1);
    EXPECT_EQ(m_Device.Device().CountCalls("Clear"), 0);
    EXPECT_EQ(m_Device.Device().CountCalls("SetProjectionMatrix"), 0);
    EXPECT_EQ(m_Device.Device().GetProjectionMatrix(), projection);
}

TEST_F(RenderTargetHelpersTest, TheQuadClearLeavesTheMatricesAsItFoundThem)
{
    m_Device.Caps().clearWithQuad = true;
    Matrix4x4f projection;
    projection.SetOrtho(-2.0f, 2.0f, -1.0f, 1.0f, 0.5f, 10.0f);
    m_Device.Device().SetProjectionMatrix(projection);
    ClearRenderTarget(kGfxClearColor, m_Color, 1.0f, 0, GetPassApplyContext());
    EXPECT_EQ(g_ClearPass.pass, 1);
    EXPECT_EQ(m_Device.Device().GetProjectionMatrix(), projection);
}

TEST_F(RenderTargetHelpersTest, BindingASurfaceTwiceHandsItsPendingActionsOnOnce)
{
    RenderSurface* color =
        m_Device.Device().CreateRenderColorSurface(0, 8, 8, 1, 1, kTexDim2D, kRTFormatColor, 0);
    RenderSurface* depth =
        m_Device.Device().CreateRenderDepthSurface(0, 8, 8, 1, kTexDim2D, kDepthFormat24, 0);
    color->loadAction = 2;
    color->storeAction = 1;
    depth->loadAction = 1;
    EXPECT_TRUE(SetRenderTargetsFromSurfaces(m_Device.Device(), 1, &color, depth, 0, -1, 0));
    const RenderTargetSetup& first = m_Device.Device().GetRenderTargetSetup();
    EXPECT_EQ(first.colorLoadAction[0], 2);
    EXPECT_EQ(first.colorStoreAction[0], 1);
    EXPECT_EQ(first.depthLoadAction, 1);
    SetRenderTargetsFromSurfaces(m_Device.Device(), 1, &color, depth, 2, 3, 8);
    const RenderTargetSetup& second = m_Device.Device().GetRenderTargetSetup();
    EXPECT_EQ(second.colorLoadAction[0], 0);
    EXPECT_EQ(second.colorStoreAction[0], 0);
    EXPECT_EQ(second.depthLoadAction, 0);
    EXPECT_EQ(second.mipLevel, 2);
    EXPECT_EQ(second.cubemapFace, 3);
    EXPECT_EQ(second.flags, 8u);
    m_Device.Device().DestroyRenderSurface(color);
    m_Device.Device().DestroyRenderSurface(depth);
}

TEST_F(RenderTargetHelpersTest, OnlyStagesWithAProgramGetValues)
{
    GpuProgramParameters vertexParameters;
    vertexParameters.AddValueParameter("_HelperColor", 0, kShaderParamFloat, 4, -1, nullptr);
    GpuProgramParameters fragmentParameters;
    fragmentParameters.AddValueParameter("_HelperScale", 0, kShaderParamFloat, 1, -1, nullptr);
    GpuProgram* const vertexProgram = reinterpret_cast<GpuProgram*>(uintptr_t(0x1000));
    GpuProgram* const fragmentProgram = reinterpret_cast<GpuProgram*>(uintptr_t(0x2000));
    StageProgram stages[kShaderStageCount];
    stages[kShaderStageVertex] = {vertexProgram, &vertexParameters};
    stages[kShaderStageFragment] = {fragmentProgram, &fragmentParameters};

    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    GpuProgram* programs[kShaderStageCount];
    const GpuProgramParameters* parameters[kShaderStageCount];
    const uint8_t* values[kShaderStageCount];
    PrepareGpuProgramValuesForAllStages(buffer, programs, parameters, values, stages, nullptr, nullptr);
    for (int stage = 0; stage < kShaderStageCount; ++stage)
    {
        const bool used = stage == kShaderStageVertex || stage == kShaderStageFragment;
        EXPECT_EQ(programs[stage] != nullptr, used) << stage;
        EXPECT_EQ(values[stage] != nullptr, used) << stage;
        if (used)
        {
            EXPECT_GE(values[stage], buffer.data());
            EXPECT_LT(values[stage], buffer.data() + buffer.size());
        }
    }
    EXPECT_EQ(values[kShaderStageVertex], buffer.data());
    EXPECT_GT(values[kShaderStageFragment], values[kShaderStageVertex]);
}

TEST_F(RenderTargetHelpersTest, AFlippedBlitQuadHasTheTopTexCoordAtTheBottomEdge)
{
    RecordingGfxDevice& device = m_Device.Device();
    device.ClearDraws();
    DrawBlitQuad(device, nullptr, true, 0.5f, 0.75f);
    ASSERT_FALSE(device.Draws().empty());
    const std::vector<uint8_t>& bytes = device.Draws().back().streamBytes[0];
    ASSERT_GE(bytes.size(), 4 * sizeof(ImmediateVertex));
    ImmediateVertex first;
    std::memcpy(&first, bytes.data(), sizeof(first));
    EXPECT_EQ(first.position.y, 0.0f);
    EXPECT_EQ(first.texCoords[0].y, 0.75f);
    EXPECT_FLOAT_EQ(first.position.z, 0.1f);
}
