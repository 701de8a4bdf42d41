/*
 * Drives the clear, surface binding, program value, blit, rectangle, projection and camera point
 * helpers, mostly against a recording device, and checks recorded calls, matrices and vertex bytes
 * rather than pixels. The fixture registers a stub as the clear shader pass; the stub logs into
 * one file-level record and returns whatever answer the test has chosen. Tests set caps, viewport
 * or matrices first, call a helper, then read the device or the record back. Both the record and
 * the registered function outlive a single test, so the fixture resets the one on entry and
 * removes the other on exit.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/gfxdevice/BuiltinShaderParams.h"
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
    // Starts at -1 so that a stub that never ran cannot be mistaken for one that was asked for
    // pass 0.
    int pass = -1;
    // Handed back by the stub; false plays the part of a clear shader that cannot be used.
    bool answer = true;
};
ClearPassRecord g_ClearPass;

bool RecordClearPass(int pass, PassApplyContext&, const VertexChannelsInfo*& channels)
{
    ++g_ClearPass.calls;
    g_ClearPass.pass = pass;
    // The channels are an output of this callback, so the caller gets a defined value even when
    // the answer is false.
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
        // An empty viewport equals the 0 x 0 target, so a clear counts as covering the whole
        // target until a test sets something larger.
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

// The viewport differs from the target, and a device that ignores the viewport would clear too
// much, so the helper has to draw. Colour with depth selects pass 3, while the colour-only clear
// further down selects pass 1.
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
    // Forces the quad path although the viewport matches the target, so the clear shader is asked
    // in any case.
    m_Device.Caps().clearWithQuad = true;
    g_ClearPass.answer = false;
    m_Device.Device().ClearCalls();
    const Matrix4x4f projection = m_Device.Device().GetProjectionMatrix();
    ClearRenderTarget(kGfxClearColor, m_Color, 1.0f, 0, GetPassApplyContext());
    EXPECT_EQ(g_ClearPass.calls, 1);
    EXPECT_EQ(m_Device.Device().CountCalls("Clear"), 0);
    // Counting the calls proves more than comparing matrices: the helper has to give up before it
    // touches the projection, not set it and put it back.
    EXPECT_EQ(m_Device.Device().CountCalls("SetProjectionMatrix"), 0);
    EXPECT_EQ(m_Device.Device().GetProjectionMatrix(), projection);
}

TEST_F(RenderTargetHelpersTest, TheQuadClearLeavesTheMatricesAsItFoundThem)
{
    m_Device.Caps().clearWithQuad = true;
    Matrix4x4f projection;
    // An unusual projection, so that a helper that resets to identity instead of restoring would
    // be caught.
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
    // Nonzero values, so that actions passed on to the device can be told from the cleared state
    // of 0.
    color->loadAction = 2;
    color->storeAction = 1;
    depth->loadAction = 1;
    EXPECT_TRUE(SetRenderTargetsFromSurfaces(m_Device.Device(), 1, &color, depth, 0, -1, 0));
    // Bound by reference, so its values are checked before the second bind, which may overwrite
    // the same setup.
    const RenderTargetSetup& first = m_Device.Device().GetRenderTargetSetup();
    EXPECT_EQ(first.colorLoadAction[0], 2);
    EXPECT_EQ(first.colorStoreAction[0], 1);
    EXPECT_EQ(first.depthLoadAction, 1);
    // The first bind used up the actions stored on the surfaces, so all of them arrive as 0 now.
    // Mip level, face and flags come from the arguments and must still get through.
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
    // Made-up addresses: the helper may pass these pointers along and compare them with null, but
    // dereferencing one would crash.
    GpuProgram* const vertexProgram = reinterpret_cast<GpuProgram*>(uintptr_t(0x1000));
    GpuProgram* const fragmentProgram = reinterpret_cast<GpuProgram*>(uintptr_t(0x2000));
    StageProgram stages[kShaderStageCount];
    stages[kShaderStageVertex] = {vertexProgram, &vertexParameters};
    stages[kShaderStageFragment] = {fragmentProgram, &fragmentParameters};

    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    GpuProgram* programs[kShaderStageCount];
    const GpuProgramParameters* parameters[kShaderStageCount];
    const uint8_t* values[kShaderStageCount];
    // The value pointers point into the buffer, so they hold only while it lives and is not
    // resized.
    PrepareGpuProgramValuesForAllStages(buffer, programs, parameters, values, stages, nullptr, nullptr);
    for (int stage = 0; stage < kShaderStageCount; ++stage)
    {
        const bool used = stage == kShaderStageVertex || stage == kShaderStageFragment;
        EXPECT_EQ(programs[stage] != nullptr, used) << stage;
        EXPECT_EQ(values[stage] != nullptr, used) << stage;
        if (used)
        {
            // Tested against the final storage: if the buffer grew while a later stage was added,
            // a pointer taken too early would fall outside it.
            EXPECT_GE(values[stage], buffer.data());
            EXPECT_LT(values[stage], buffer.data() + buffer.size());
        }
    }
    // The blocks lie in stage order, with the vertex values at the very start of the buffer.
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
    // Copied out because a byte vector gives no ImmediateVertex object that could be read in
    // place.
    std::memcpy(&first, bytes.data(), sizeof(first));
    EXPECT_EQ(first.position.y, 0.0f);
    // 0.75 is the last argument of the draw; with the flip on it belongs to the vertex at y = 0.
    EXPECT_EQ(first.texCoords[0].y, 0.75f);
    EXPECT_FLOAT_EQ(first.position.z, 0.1f);
}

// Near and far edges are rounded separately and the size is their difference. In the first case x
// runs from 0.4 to 10.6, which gives 0 and 11, so the width is 11 although 10.2 alone would round
// to 10; y runs from 0.6 to 6.1, giving 1 and 6, a height of 5. Halves round up, as 2.5 becomes 3.
TEST(DeviceRectangles, FloatRectanglesRoundToSharedPixelEdges)
{
    struct Case
    {
        Rectf rect;
        RectInt expected;
    } cases[] = {
        {Rectf(0.4f, 0.6f, 10.2f, 5.5f), RectInt{0, 1, 11, 5}},
        {Rectf(2.5f, 1.5f, 1.0f, 1.0f), RectInt{3, 2, 1, 1}},
        // Neighbours share the edge at 10.5.
        {Rectf(0.0f, 0.0f, 10.5f, 1.0f), RectInt{0, 0, 11, 1}},
        {Rectf(10.5f, 0.0f, 4.0f, 1.0f), RectInt{11, 0, 4, 1}},
        // A far edge left of the origin counts as 0.
        {Rectf(-5.0f, -3.0f, 2.0f, 1.0f), RectInt{-5, -3, 5, 3}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << c.rect.x << "," << c.rect.y << " " << c.rect.width << "x" << c.rect.height);
        EXPECT_EQ(RectfToRectInt(c.rect), c.expected);
    }
}

// The shift is half a pixel in clip units: 0.02 / 2 = 0.01 in x and 0.04 / 2 = 0.02 in y. Drawing
// to the back buffer turns the sign of y, and a flip turns it back.
TEST_F(RenderTargetHelpersTest, HalfTexelOffsetsFollowTheCapsAndTheTarget)
{
    struct Case
    {
        bool needed, backBuffer, flip;
        float x, y;
    } cases[] = {
        {false, false, false, 0.0f, 0.0f},
        {true, false, false, -0.01f, -0.02f},
        {true, true, false, -0.01f, 0.02f},
        {true, true, true, -0.01f, -0.02f},
    };
    for (const Case& c : cases)
    {
        m_Device.Caps().needsHalfTexelOffset = c.needed;
        // 100 x 50 pixels from the origin: m00 = 0.02, m11 = 0.04.
        Matrix4x4f projection = MakeOrthoForRect(Rectf(0, 0, 100, 50));
        const Matrix4x4f plain = projection;
        ApplyHalfTexelOffset(projection, c.backBuffer, c.flip);
        EXPECT_NEAR(projection.Get(0, 3) - plain.Get(0, 3), c.x, 1e-6f);
        EXPECT_NEAR(projection.Get(1, 3) - plain.Get(1, 3), c.y, 1e-6f);
        // Only the translation may change; the scale has to stay exact.
        EXPECT_EQ(projection.Get(0, 0), plain.Get(0, 0));
    }
}

// With a 200 x 100 viewport, half a pixel is 0.5 / 200 = 0.0025 in x and 0.5 / 100 = 0.005 in y of
// the unit square. Each case names the point that must land on clip (-1, -1); the opposite corner
// lies one whole unit further, since the offset moves the square without scaling it.
TEST_F(RenderTargetHelpersTest, TheFullScreenProjectionCoversZeroToOneOfTheViewport)
{
    RecordingGfxDevice& device = m_Device.Device();
    device.SetViewport(RectInt{0, 0, 200, 100});
    // A view other than identity, so that the last check shows the helper replaces it.
    device.SetViewMatrix(Matrix4x4f().SetTranslate(Vector3f(1, 2, 3)));
    struct Case
    {
        bool halfTexel, suppressed;
        Vector3f corner;
    } cases[] = {
        {false, false, Vector3f(0, 0, 0)},
        // The back buffer is active: the y offset turns.
        {true, false, Vector3f(0.0025f, -0.005f, 0)},
        {true, true, Vector3f(0, 0, 0)},
    };
    for (const Case& c : cases)
    {
        m_Device.Caps().needsHalfTexelOffset = c.halfTexel;
        LoadFullScreenOrthoMatrix(device, -1.0f, 100.0f, c.suppressed);
        const Vector3f low = device.GetProjectionMatrix().MultiplyPoint3(c.corner);
        EXPECT_NEAR(low.x, -1.0f, 1e-6f);
        EXPECT_NEAR(low.y, -1.0f, 1e-6f);
        const Vector3f high = device.GetProjectionMatrix().MultiplyPoint3(c.corner + Vector3f(1, 1, 0));
        EXPECT_NEAR(high.x, 1.0f, 1e-6f);
        EXPECT_NEAR(high.y, 1.0f, 1e-6f);
        EXPECT_EQ(device.GetViewMatrix(), Matrix4x4f::identity);
    }
}

TEST_F(RenderTargetHelpersTest, MatrixScopesRestoreInOrderAndRefreshTheClipPlanes)
{
    RecordingGfxDevice& device = m_Device.Device();
    Matrix4x4f projection, view, world;
    projection.SetOrtho(-2.0f, 2.0f, -1.0f, 1.0f, 0.5f, 10.0f);
    view.SetTranslate(Vector3f(0, 0, -4));
    world.SetTranslate(Vector3f(1, 0, 0));
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
    {
        GfxMatrixStateScope scope(device);
        LoadFullScreenOrthoMatrix(device, -1.0f, 100.0f);
        device.SetWorldMatrix(Matrix4x4f::identity);
        // Cleared inside the scope, so that what is recorded from here on comes from its
        // destructor alone.
        device.ClearCalls();
    }
    std::vector<std::string> order;
    for (const RecordingGfxDevice::Call& call : device.Calls())
        order.push_back(call.name);
    EXPECT_EQ(order, (std::vector<std::string>{"SetProjectionMatrix", "SetViewMatrix", "SetWorldMatrix"}));
    EXPECT_EQ(device.GetProjectionMatrix(), projection);
    EXPECT_EQ(device.GetWorldMatrix(), world);
    // The left clip plane of x in [-2, 2] faces +x at distance 2.
    int first = -1;
    ASSERT_TRUE(FindBuiltinVector("tavro_CameraWorldClipPlanes0", &first));
    // Planes left over from the full-screen projection, whose left edge is x = 0, would show a
    // distance of 0 here.
    const Vector4f left = device.GetBuiltinParamValues().GetVector(first);
    EXPECT_NEAR(left.x, 1.0f, 1e-6f);
    EXPECT_NEAR(left.w, 2.0f, 1e-6f);
    {
        GfxViewProjectionScope scope(device);
        device.SetViewMatrix(Matrix4x4f::identity);
    }
    EXPECT_EQ(device.GetViewMatrix(), view);
}

TEST(CameraPoints, ScreenPointsRoundTripAndDegenerateOnesFail)
{
    for (bool orthographic : {false, true})
    {
        SCOPED_TRACE(orthographic ? "orthographic" : "perspective");
        CameraProjection camera;
        if (orthographic)
            camera.projection.SetOrtho(-4.0f, 4.0f, -3.0f, 3.0f, 0.3f, 100.0f);
        else
            camera.projection.SetPerspective(60.0f, 4.0f / 3.0f, 0.3f, 100.0f);
        // At (1, 2, -10) looking along +z: the view flips z.
        camera.cameraToWorld.SetTranslate(Vector3f(1, 2, -10));
        camera.cameraToWorld.Get(2, 2) = -1.0f;
        // The order matters: the inverse feeds worldToClip on the next line, so a later change to
        // cameraToWorld would leave both stale.
        InvertMatrixGeneral(camera.cameraToWorld, camera.worldToCamera);
        camera.worldToClip = camera.projection * camera.worldToCamera;
        camera.viewport = RectInt{10, 20, 800, 600};
        const Vector3f point(1.5f, 2.25f, 5.0f);
        Vector3f screen, back;
        ASSERT_TRUE(WorldToScreenPoint(camera, point, screen));
        // The screen z is the distance along the view direction, 5 - (-10) = 15, in both
        // projections; the way back needs it to find the depth.
        EXPECT_NEAR(screen.z, 15.0f, 1e-4f);
        ASSERT_TRUE(ScreenToWorldPoint(camera, screen, back));
        EXPECT_NEAR(back.x, point.x, 1e-3f);
        EXPECT_NEAR(back.y, point.y, 1e-3f);
        EXPECT_NEAR(back.z, point.z, 1e-3f);
    }
    CameraProjection flat;
    flat.worldToClip = Matrix4x4f::identity;
    // With the last row all zero, w is 0 for every point, so there is nothing to divide by and the
    // conversion has to fail.
    flat.worldToClip.Get(3, 3) = 0.0f;
    flat.viewport = RectInt{0, 0, 100, 100};
    // Preset to ones, so that the zero found afterwards must have been written by the failing
    // call.
    Vector3f out(1, 1, 1);
    EXPECT_FALSE(WorldToScreenPoint(flat, Vector3f(0, 0, 0), out));
    EXPECT_EQ(out, Vector3f::zero);
}
