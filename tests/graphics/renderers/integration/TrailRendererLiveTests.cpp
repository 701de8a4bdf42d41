#include <gtest/gtest.h>

#include <vector>

#include "runtime/graphics/renderers/TrailRenderer.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/Transform.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/PassApplyContext.h"
#include "runtime/shaders/Shader.h"
#include "tests/support/gfx/LiveDevice.h"
#include "tests/support/gfx/StoredShaderFixture.h"

// A moving trail drawn on real OpenGL ES (Mesa llvmpipe through headless
// EGL): its strip built by the geometry jobs into the dynamic buffer, drawn
// with a vertex-colour shader and read back.
namespace
{
constexpr int kSize = 32;

const char* const kVertexColorShader = R"(Shader "Tests/TrailVertexColour" {
SubShader {
    Pass {
        Tags { "LightMode" = "Always" }
        Cull Off
        Program "vp" { SubProgram "gles3 " { GpuProgramIndex 0 } }
        Program "fp" { SubProgram "gles3 " { GpuProgramIndex 1 } }
    }
}
})";

const char* const kVertexColorProgram = R"(#version 300 es
uniform highp mat4 glstate_matrix_mvp;
#ifdef VERTEX
in highp vec4 _glesVertex;
in lowp vec4 _glesColor;
out lowp vec4 tint;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; tint = _glesColor; }
#endif
#ifdef FRAGMENT
in lowp vec4 tint;
out mediump vec4 fragColor;
void main() { fragColor = vec4(tint.rgb, 1.0); }
#endif
)";

// A camera at the origin looking along -z through an orthographic view of
// 8 x 8 units: 4 pixels a unit, the origin at pixel (16, 16).
Matrix4x4f Projection()
{
    Matrix4x4f projection;
    projection.SetOrtho(-4, 4, -4, 4, -10, 10);
    return projection;
}

bool LiveCameraView(Camera*, TrailCameraView& out)
{
    out.worldToCamera = Matrix4x4f::identity;
    out.cameraToWorld = Matrix4x4f::identity;
    out.worldToClip = Projection();
    out.cullingMask = 0xFFFFFFFFu;
    return true;
}

class LiveCameraViews final : public ITrailCameraViews
{
public:
    bool GetCameraView(Camera* camera, TrailCameraView& out) override { return LiveCameraView(camera, out); }
};
LiveCameraViews g_LiveCameraViews;

const uint8_t* PixelAt(const std::vector<uint8_t>& pixels, float x, float y)
{
    const int px = int((x + 4.0f) * 4.0f), py = int((y + 4.0f) * 4.0f);
    return &pixels[size_t(py * kSize + px) * 4];
}
} // namespace

TEST(TrailRendererLive, AMovingTrailDrawsARibbonFromTheObjectToItsSecondOldestSample)
{
    LiveDevice live(SquareBackBuffer(kSize), true);
    ASSERT_LIVE(live);
    GfxDevice& device = *live.device;
    const std::vector<uint8_t> record = StoredProgramRecord(kVertexColorProgram, {}, {});
    Shader* shader = LoadStoredShader(kVertexColorShader, {record, record});
    ASSERT_TRUE(shader->IsSupported());
    Material* material = Material::CreateMaterial(shader, 0);
    SetTrailCameraViews(&g_LiveCameraViews);

    GameObject* gameObject = CreateGameObject("trail", "Transform", nullptr);
    EngineString error;
    auto* trail = static_cast<TrailRenderer*>(
        AddComponentOfClass(*gameObject, TrailRenderer::kClassID, nullptr, error));
    ASSERT_NE(trail, nullptr) << error.c_str();
    trail->Reset();
    trail->SetWidths(1.5f, 1.5f);
    // Samples at x = 0, 1, 2 and 3, 5 units in front of the camera, the
    // object staying at 3.
    for (int i = 0; i <= 3; ++i)
    {
        gameObject->FindTransform()->SetLocalPosition(Vector3f(float(i), 0, -5));
        trail->OnTransformChanged();
        trail->UpdateTrail(float(i) * 0.1f);
    }
    ASSERT_EQ(trail->GetSampleCount(), 4);

    const float clear[4] = {32 / 255.0f, 64 / 255.0f, 96 / 255.0f, 1.0f};
    device.SetViewport(RectInt{0, 0, kSize, kSize});
    device.Clear(kGfxClearAll, clear, 1.0f, 0);
    device.SetViewMatrix(Matrix4x4f::identity);
    device.SetProjectionMatrix(Projection());
    const VertexChannelsInfo* channels = material->SetPass(0, GetPassApplyContext());
    ASSERT_NE(channels, nullptr);
    trail->Render(0, channels);
    ASSERT_TRUE(device.GetDynamicVBO().IsHandleValid(trail->GetChunk()));

    std::vector<uint8_t> pixels(kSize * kSize * 4);
    ASSERT_TRUE(device.CaptureScreenshot(0, 0, kSize, kSize, pixels.data()));
    struct Probe
    {
        float x, y;
        bool ribbon;
    };
    // The ribbon runs from x = 3 back to the second-oldest sample at x = 1,
    // 1.5 units wide; the oldest stretch (x 0 to 1) is built but not drawn.
    const Probe probes[] = {{2.0f, 0.0f, true},  {1.25f, 0.5f, true}, {2.75f, -0.5f, true},
                            {0.5f, 0.0f, false}, {2.0f, 1.0f, false}, {2.0f, -1.0f, false},
                            {3.5f, 0.0f, false}, {-2.0f, 0.0f, false}};
    for (const Probe& probe : probes)
    {
        const uint8_t* p = PixelAt(pixels, probe.x, probe.y);
        const bool white = p[0] == 255 && p[1] == 255 && p[2] == 255;
        const bool cleared = p[0] == 32 && p[1] == 64 && p[2] == 96;
        EXPECT_TRUE(probe.ribbon ? white : cleared)
            << "at (" << probe.x << ", " << probe.y << "): " << int(p[0]) << " " << int(p[1]) << " "
            << int(p[2]);
    }

    SetTrailCameraViews(nullptr);
    DestroyObjectWithChecks(gameObject, true);
    DeleteObjectLocked(material);
    DeleteObjectLocked(shader);
}
