/*
 * These tests draw real frames on a live OpenGL ES device and judge them by the bytes read back.
 * RenderCubeFrame builds the shader, material, camera and a hand-made cull result around one
 * CubeRenderer, runs the forward loop and returns the pixels with the draw count. One test checks
 * that frame directly, and another compares it with the frame made through the threaded client.
 * The last skips the loop: it writes a command stream by hand and looks at which target each clear
 * reached. An empty pixel vector stands for a frame that could not be made, so callers check the
 * size before reading pixels.
 */
#include <gtest/gtest.h>

#include <vector>

#include "runtime/gfxdevice/FastPropertyName.h"
#include "runtime/graphics/culling/CullResults.h"
#include "runtime/graphics/renderers/BaseRenderer.h"
#include "runtime/graphics/renderloop/RenderLoop.h"
#include "runtime/graphics/renderloop/RenderingCommandBuffer.h"
#include "runtime/graphics/texture/RenderTexture.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/PassApplyContext.h"
#include "runtime/shaders/Shader.h"
#include "tests/support/gfx/LiveClient.h"
#include "tests/support/gfx/LiveDevice.h"
#include "tests/support/gfx/LiveRenderLoopCamera.h"
#include "tests/support/gfx/StoredShaderFixture.h"

// A camera's render through the render loop on real OpenGL ES (Mesa llvmpipe
// through headless EGL): a unit cube drawn by the forward loop with an unlit
// material of one ALWAYS pass, read back pixel by pixel.
namespace
{
// Back buffer, viewport, camera and readback share this side length, and PixelIs takes its row
// stride from it, so a full frame is 32 * 32 * 4 = 4096 bytes.
constexpr int kSize = 32;

// The 36 corners of the unit cube's 12 triangles, centred on the origin.
std::vector<float> CubeTriangles()
{
    const float c[8][3] = {{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, -0.5f},
                           {-0.5f, 0.5f, -0.5f},  {-0.5f, -0.5f, 0.5f}, {0.5f, -0.5f, 0.5f},
                           {0.5f, 0.5f, 0.5f},    {-0.5f, 0.5f, 0.5f}};
    // Each row walks round one face. The cross product of a row's first two edges points into the
    // cube on all six, so the winding is consistent; reversing one row would make that face wind
    // against the rest.
    const int faces[6][4] = {{0, 1, 2, 3}, {5, 4, 7, 6}, {4, 0, 3, 7},
                             {1, 5, 6, 2}, {3, 2, 6, 7}, {4, 5, 1, 0}};
    std::vector<float> out;
    for (const auto& face : faces)
    {
        // Splits the quad along the diagonal from its first to its third corner: {5, 4, 7, 6}
        // becomes 5, 4, 7 and 5, 7, 6. Six faces of six corners give 36 vertices, or 108 floats.
        for (int corner : {face[0], face[1], face[2], face[0], face[2], face[3]})
            out.insert(out.end(), c[corner], c[corner] + 3);
    }
    return out;
}

// Draws the cube from its own vertex buffer.
class CubeRenderer : public BaseRenderer
{
public:
    // Keeps the material's instance ID rather than a pointer, and a reference to the device, which
    // must outlive the cube because the destructor deletes the buffer through it.
    CubeRenderer(GfxDevice& device, int32_t material)
        : BaseRenderer(kRendererMesh), m_Device(device), m_Material(material)
    {
        const std::vector<float> positions = CubeTriangles();
        m_Buffer = device.CreateVertexBuffer();
        device.UpdateBuffer(m_Buffer, 0, 0, positions.size() * sizeof(float), positions.data());
    }
    ~CubeRenderer() override { m_Device.DeleteBuffer(m_Buffer); }

    void Render(int, const VertexChannelBindings*) override
    {
        VertexChannelsLayout layout = {};
        layout.channels[kVertexChannelPosition] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
        // The stride of 12 bytes is three packed 4-byte floats, matching the position channel
        // above; the two must change together.
        VertexStream stream{m_Buffer, 12};
        DrawRange range;
        range.vertexCount = 36;
        range.instanceCount = 1;
        m_Device.DrawBuffers(nullptr, &stream, 1, &range, 1, m_Device.GetVertexDeclaration(layout),
                             1u << kVertexChannelPosition);
        // Counts calls from the loop, which shows that the cube was reached but not that its
        // pixels landed; the readback covers that.
        ++draws;
    }
    int GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return 1; }
    MaterialReference GetMaterial(int) const override { return MaterialReference(m_Material); }
    void UpdateTransformInfo() override {}

    int draws = 0;

private:
    GfxDevice& m_Device;
    int32_t m_Material;
    VertexBuffer* m_Buffer = nullptr;
};

bool PixelIs(const std::vector<uint8_t>& pixels, int x, int y, const uint8_t (&expected)[4])
{
    // Rows are tightly packed with four bytes a pixel: (16, 16) starts at (16 * 32 + 16) * 4 =
    // 2112. There is no bounds check and no tolerance, so the caller must pass a full frame and an
    // exact colour.
    const uint8_t* p = &pixels[size_t(y * kSize + x) * 4];
    return p[0] == expected[0] && p[1] == expected[1] && p[2] == expected[2] && p[3] == expected[3];
}
} // namespace

namespace
{
// The forward frame of the unlit cube on the current device, read back (empty
// when the shader cannot run there); draws counts the cube's draws.
std::vector<uint8_t> RenderCubeFrame(GfxDevice& device, int& draws)
{
    Shader* shader = LoadTestUnlitShader();
    std::vector<uint8_t> pixels;
    // On an unsupported shader the caller's draws keeps its old value and the vector stays empty,
    // which fails the caller's size assertion.
    if (shader->IsSupported())
    {
        Material* material = Material::CreateMaterial(shader, 0);
        int32_t color = -1;
        FastPropertyName::Init(color, "_Color");
        // Channels are written as n / 255 so that an 8-bit target gives back exactly the bytes the
        // tests compare.
        material->SetColor(color, ColorRGBAf(240 / 255.0f, 160 / 255.0f, 16 / 255.0f, 1.0f));

        LiveRenderLoopCamera camera(device, kSize, 3.0f, 60.0f);
        CubeRenderer cube(device, material->GetInstanceID());
        RenderLoop* loop = RenderLoop::Create(camera);
        CullResults results;
        VisibleRendererRecord visible;
        visible.transform.worldMatrix = Matrix4x4f::identity;
        // Half-extents of 0.5 about the origin fit the unit cube, and with an identity matrix the
        // local and world boxes are the same. No culling runs here, so this record alone puts the
        // cube in the frame.
        visible.transform.worldAABB = AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
        visible.transform.localAABB = visible.transform.worldAABB;
        visible.renderer = &cube;
        results.visibleRenderers.push_back(visible);

        // What the camera's set-up does before the loop runs.
        device.SetViewport(RectInt{0, 0, kSize, kSize});
        device.SetProjectionMatrix(camera.GetProjectionMatrix());
        RenderLoop::Run(*loop, kRenderLoopPathForward, results, nullptr, false);
        draws = cube.draws;
        pixels.resize(kSize * kSize * 4);
        // A failed capture must not pass for a frame of zeros, so the buffer is emptied and the
        // size check catches it.
        if (!device.CaptureScreenshot(0, 0, kSize, kSize, pixels.data()))
            pixels.clear();
        RenderLoop::Destroy(loop);
        DeleteObjectLocked(material);
    }
    DeleteObjectLocked(shader);
    return pixels;
}

} // namespace

TEST(RenderLoopLive, TheForwardLoopDrawsAnUnlitCubeOverTheCamerasClearColour)
{
    LiveDevice live(SquareBackBuffer(kSize), true);
    ASSERT_LIVE(live);
    int draws = 0;
    const std::vector<uint8_t> pixels = RenderCubeFrame(*live.device, draws);
    ASSERT_EQ(pixels.size(), size_t(kSize * kSize * 4));
    EXPECT_EQ(draws, 1);
    const uint8_t cubeColor[4] = {240, 160, 16, 255};
    const uint8_t clearColor[4] = {32, 64, 96, 255};
    // The centre lies on the cube, while two opposite corners of the frame must keep the clear
    // colour, so a cube filling the whole target would fail too.
    EXPECT_TRUE(PixelIs(pixels, kSize / 2, kSize / 2, cubeColor));
    EXPECT_TRUE(PixelIs(pixels, 0, 0, clearColor));
    EXPECT_TRUE(PixelIs(pixels, kSize - 1, kSize - 1, clearColor));
}

// The same frame through the device client, its commands replayed by the
// render thread on the device, reads back byte for byte as drawn directly.
TEST(RenderLoopLive, TheCubeFrameReadsBackTheSameThroughTheThreadedClient)
{
    // Declared outside the block so that the bytes survive while the direct device is destroyed
    // before the threaded client is created.
    std::vector<uint8_t> direct;
    {
        LiveDevice live(SquareBackBuffer(kSize), true);
        ASSERT_LIVE(live);
        int draws = 0;
        direct = RenderCubeFrame(*live.device, draws);
    }
    ASSERT_EQ(direct.size(), size_t(kSize * kSize * 4));
    const uint8_t cubeColor[4] = {240, 160, 16, 255};
    // Checked before the comparison, since two equally blank frames would also match byte for
    // byte.
    EXPECT_TRUE(PixelIs(direct, kSize / 2, kSize / 2, cubeColor));
    LiveClient live(SquareBackBuffer(kSize), kGfxClientThreaded);
    ASSERT_TRUE(live.harness.Started()) << live.harness.Error();
    ASSERT_NE(live.client, nullptr);
    int draws = 0;
    const std::vector<uint8_t> through = RenderCubeFrame(*live.client, draws);
    EXPECT_EQ(draws, 1);
    ASSERT_EQ(through.size(), direct.size());
    // Counting the mismatches gives one failure with a total instead of up to 4096 separate ones.
    int differing = 0;
    for (size_t i = 0; i < direct.size(); ++i)
        differing += through[i] != direct[i] ? 1 : 0;
    EXPECT_EQ(differing, 0);
}

// A command buffer that draws into a render texture on real GL leaves the
// back buffer bound again: a clear after it lands in the back buffer, and the
// texture keeps the buffer's own clear.
TEST(RenderLoopLive, ACommandBufferClearsItsOwnTargetAndBindsTheBackBufferAgain)
{
    LiveDevice live(SquareBackBuffer(kSize), true);
    ASSERT_LIVE(live);
    GfxDevice& device = *live.device;
    auto* texture = static_cast<RenderTexture*>(CreateObjectOfClass(RenderTexture::kClassID));
    texture->SetWidth(kSize);
    texture->SetHeight(kSize);
    texture->OnLoaded(4);
    ASSERT_NE(RenderTexture::EnsureCreated(texture), nullptr);
    RenderTexture::SetActive(nullptr);
    device.SetViewport(RectInt{0, 0, kSize, kSize});

    RenderingCommandBuffer* buffer = RenderingCommandBuffer::Create("Live");
    dynamic_array<uint8_t>& bytes = buffer->GetCommands();
    // Appends the value's raw bytes with no padding, so the argument's type sets the field width;
    // hence the explicit casts at the calls.
    auto put = [&bytes](auto value)
    {
        const uint8_t* raw = reinterpret_cast<const uint8_t*>(&value);
        bytes.insert(bytes.end(), raw, raw + sizeof(value));
    };
    // The target command is a 4-byte code and five 4-byte fields, 24 bytes. The clear command adds
    // a code, four colour floats and three more fields, 32 bytes, for 56 in all.
    put(uint32_t(kRenderCmd_SetRenderTarget));
    for (int32_t field : {texture->GetInstanceID(), 0, -1, 0, -1})
        put(field);
    put(uint32_t(kRenderCmd_ClearTarget));
    for (float channel : {1.0f, 0.0f, 0.0f, 1.0f})
        put(channel);
    put(uint32_t(7));
    put(1.0f);
    put(int32_t(0));
    RenderingCommandBuffer::Execute(*buffer, GetPassApplyContext(), nullptr);
    RenderingCommandBuffer::Release(buffer);

    const float green[4] = {0, 1, 0, 1};
    // Nothing is bound by the test between Execute and this clear, so it lands wherever the buffer
    // left the device. Had the texture stayed bound, it would turn green and both readbacks below
    // would fail.
    device.Clear(7, green, 1.0f, 0);
    std::vector<uint8_t> pixels(kSize * kSize * 4);
    ASSERT_TRUE(device.CaptureScreenshot(0, 0, kSize, kSize, pixels.data()));
    const uint8_t greenPixel[4] = {0, 255, 0, 255};
    const uint8_t redPixel[4] = {255, 0, 0, 255};
    EXPECT_TRUE(PixelIs(pixels, 0, 0, greenPixel));
    EXPECT_TRUE(PixelIs(pixels, kSize - 1, kSize / 2, greenPixel));
    // Making the texture active points the next capture at it; it is unbound again before being
    // deleted.
    RenderTexture::SetActive(texture);
    ASSERT_TRUE(device.CaptureScreenshot(0, 0, kSize, kSize, pixels.data()));
    EXPECT_TRUE(PixelIs(pixels, kSize / 2, kSize / 2, redPixel));
    RenderTexture::SetActive(nullptr);
    DeleteObjectLocked(texture);
}
