/*
 * Renders one particle into a 32 x 32 target and compares three pixels with exact colours. The
 * test loads a stored shader, gives its material a colour, emits a particle from a stopped system,
 * and lets the particle renderer build its geometry for a camera view. The forward loop then gets
 * a hand-filled cull result that names this renderer, so no culling runs here. The geometry has to
 * be prepared before the loop runs, because the draw takes its vertices from the chunk made in
 * that step.
 */
#include <gtest/gtest.h>

#include <vector>

#include "runtime/gfxdevice/FastPropertyName.h"
#include "runtime/graphics/culling/CullResults.h"
#include "runtime/graphics/renderloop/RenderLoop.h"
#include "runtime/particles/ParticleSystem.h"
#include "runtime/particles/ParticleSystemRenderer.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/Shader.h"
#include "tests/support/gfx/LiveDevice.h"
#include "tests/support/gfx/LiveRenderLoopCamera.h"
#include "tests/support/gfx/StoredShaderFixture.h"

// One particle drawn through the forward loop on real OpenGL ES (Mesa
// llvmpipe through headless EGL) with an unlit material, read back.
namespace
{
constexpr int kSize = 32;

// The two GpuProgramIndex values pick from the records handed to LoadStoredShader in the test.
// Cull Off keeps the quad visible whichever way its corners wind.
const char* const kUnlitShader = R"(Shader "Tests/UnlitParticles" {
Properties { _Color ("Color", Color) = (1, 1, 1, 1) }
SubShader {
    Pass {
        Tags { "LightMode" = "Always" }
        Cull Off
        Program "vp" { SubProgram "gles3 " { GpuProgramIndex 0 } }
        Program "fp" { SubProgram "gles3 " { GpuProgramIndex 1 } }
    }
}
})";

// One source serves both stages, split by the VERTEX and FRAGMENT defines. The #version directive
// must stand on the first line, so the text starts right after the opening parenthesis. The
// fragment stage writes _Color unchanged, which lets the test compare exact bytes.
const char* const kUnlitProgram = R"(#version 300 es
uniform highp vec4 _Color;
uniform highp mat4 glstate_matrix_mvp;
#ifdef VERTEX
in highp vec4 _glesVertex;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
out mediump vec4 fragColor;
void main() { fragColor = _Color; }
#endif
)";

bool PixelIs(const std::vector<uint8_t>& pixels, int x, int y, const uint8_t (&expected)[4])
{
    // Rows are kSize pixels of four bytes: pixel (16, 16) starts at byte (16 * 32 + 16) * 4 =
    // 2112.
    const uint8_t* p = &pixels[size_t(y * kSize + x) * 4];
    return p[0] == expected[0] && p[1] == expected[1] && p[2] == expected[2] && p[3] == expected[3];
}
} // namespace

TEST(ParticleLive, TheForwardLoopDrawsAParticleQuadOverTheClearColour)
{
    HeadlessGLES::Options options;
    options.width = kSize;
    options.height = kSize;
    LiveDevice live(options, true);
    ASSERT_LIVE(live);
    GfxDevice& device = *live.device;
    const std::vector<uint8_t> record = StoredProgramRecord(kUnlitProgram, {"_Color"}, {});
    // The same record is passed twice, since its source holds both the vertex and the fragment
    // stage.
    Shader* shader = LoadStoredShader(kUnlitShader, {record, record});
    ASSERT_TRUE(shader->IsSupported());
    Material* material = Material::CreateMaterial(shader, 0);
    int32_t color = -1;
    FastPropertyName::Init(color, "_Color");
    material->SetColor(color, ColorRGBAf(240 / 255.0f, 160 / 255.0f, 16 / 255.0f, 1.0f));

    GameObject* gameObject = CreateGameObject("particles", "Transform", nullptr);
    EngineString error;
    auto* system = static_cast<ParticleSystem*>(
        AddComponentWithRequirements(*gameObject, ParticleSystem::kClassID, nullptr, error));
    ASSERT_NE(system, nullptr) << error.c_str();
    system->Deactivate(0);
    // With no shape and no speed the particle stays at the system's origin, where the centre pixel
    // looks for it.
    system->GetShapeModule().enabled = false;
    system->GetInitialModule().startSpeed.SetScalar(0.0f);
    system->GetInitialModule().startSize.SetScalar(2.0f);
    system->Emit(1);
    // The test never adds a renderer itself; it comes along when the particle system is added.
    auto* renderer = gameObject->QueryComponent<ParticleSystemRenderer>();
    ASSERT_NE(renderer, nullptr);
    renderer->SetMaterialAt(material->GetInstanceID(), 0);

    LiveRenderLoopCamera camera(device, kSize, 10.0f, 30.0f);
    ParticleCameraView view;
    // The projection is multiplied by the camera matrix on its right, so a point goes to camera
    // space first and to clip space second.
    view.worldToCamera = camera.GetWorldToCameraMatrix();
    view.worldToClip = camera.GetProjectionMatrix();
    view.worldToClip *= camera.GetWorldToCameraMatrix();
    view.farClip = 100.0f;
    // The view's width at the far plane: 2 x 100 x tan(15 degrees).
    view.viewWidth = 53.59f;
    BaseRenderer* list[1] = {renderer};
    ParticleSystemRenderer::PrepareGeometryBatch(list, 1, view);
    // Checked before drawing, so that missing geometry is told apart from a draw that went wrong.
    ASSERT_TRUE(device.GetDynamicVBO().IsHandleValid(renderer->GetChunk()));
    ASSERT_EQ(renderer->GetDrawnParticleCount(), 1u);

    RenderLoop* loop = RenderLoop::Create(camera);
    CullResults results;
    VisibleRendererRecord visible;
    visible.transform.worldMatrix = Matrix4x4f::identity;
    visible.transform.worldAABB = AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    visible.transform.localAABB = visible.transform.worldAABB;
    visible.renderer = renderer;
    results.visibleRenderers.push_back(visible);
    device.SetViewport(RectInt{0, 0, kSize, kSize});
    device.SetProjectionMatrix(camera.GetProjectionMatrix());
    RenderLoop::Run(*loop, kRenderLoopPathForward, results, nullptr, false);

    std::vector<uint8_t> pixels(kSize * kSize * 4);
    ASSERT_TRUE(device.CaptureScreenshot(0, 0, kSize, kSize, pixels.data()));
    const uint8_t quadColor[4] = {240, 160, 16, 255};
    const uint8_t clearColor[4] = {32, 64, 96, 255};
    const uint8_t* centre = &pixels[size_t(kSize / 2 * kSize + kSize / 2) * 4];
    EXPECT_TRUE(PixelIs(pixels, kSize / 2, kSize / 2, quadColor))
        << "the quad covers the centre: " << int(centre[0]) << " " << int(centre[1]) << " " << int(centre[2]);
    // Two opposite corners must keep the clear colour; a fill of the whole target would pass the
    // centre check but fail here.
    EXPECT_TRUE(PixelIs(pixels, 0, 0, clearColor));
    EXPECT_TRUE(PixelIs(pixels, kSize - 1, kSize - 1, clearColor));

    // Users go before what they use: the loop, the object whose renderer holds the material, the
    // material, then its shader.
    RenderLoop::Destroy(loop);
    DestroyObjectWithChecks(gameObject, true);
    DeleteObjectLocked(material);
    DeleteObjectLocked(shader);
}
