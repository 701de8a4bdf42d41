/*
 * Draws with real shader passes and compares the pixels read back with the colour the material was
 * given. Both tests follow the same path: create the device, load a shader from stored program
 * records, set the colour on a material, clear, apply a pass, draw one triangle over the whole
 * target and capture it. SetPass has to come before each draw, because it binds the programs and
 * values the draw uses. Matrices, viewport and active target are device state that carries over
 * between steps, and the objects are deleted while the device still exists.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/gfxdevice/FastPropertyName.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/graphics/texture/RenderTexture.h"
#include "runtime/graphics/texture/RenderTextureTempPool.h"
#include "runtime/shaders/GrabPasses.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/PassApplyContext.h"
#include "runtime/shaders/Shader.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/gfx/LiveDevice.h"
#include "tests/support/gfx/RenderTextureTestSupport.h"
#include "tests/support/gfx/StoredShaderFixture.h"

// A stored shader with compiled OpenGL ES 3 programs and a material over it
// on real OpenGL ES (Mesa llvmpipe through headless EGL): the material's
// SetPass binds what draws its colour, into a render texture and into the
// back buffer.
namespace
{
// The turn program divides by a literal 16.0 to get its texture coordinates, so this size and that
// number have to change together.
constexpr int kSize = 16;

// GpuProgramIndex is a position in the record list given to LoadStoredShader, here 0 for the
// vertex stage and 1 for the fragment stage. Depth testing and culling are off, so the triangle is
// drawn whatever its depth or winding.
const char* const kFlatShader = R"(Shader "Tests/Flat" {
Properties { _Color ("Color", Color) = (1, 1, 1, 1) }
SubShader {
    Pass {
        ZTest Always
        ZWrite Off
        Cull Off
        Program "vp" { SubProgram "gles3 " { GpuProgramIndex 0 } }
        Program "fp" { SubProgram "gles3 " { GpuProgramIndex 1 } }
    }
}
})";

// The flat colour, a grab of it, then a pass that shows the grabbed texels
// with their channels turned (green, blue, red), so that only a sample of the
// grab gives its colour.
const char* const kGrabShader = R"(Shader "Tests/GrabTurn" {
Properties { _Color ("Color", Color) = (1, 1, 1, 1) }
SubShader {
    Pass {
        ZTest Always
        ZWrite Off
        Cull Off
        Program "vp" { SubProgram "gles3 " { GpuProgramIndex 0 } }
        Program "fp" { SubProgram "gles3 " { GpuProgramIndex 1 } }
    }
    GrabPass { }
    Pass {
        ZTest Always
        ZWrite Off
        Cull Off
        Program "vp" { SubProgram "gles3 " { GpuProgramIndex 2 } }
        Program "fp" { SubProgram "gles3 " { GpuProgramIndex 3 } }
    }
}
})";

// One text holds both stages, chosen by VERTEX or FRAGMENT, so one record can fill both program
// slots. gl_FragCoord lies at pixel centres: the first pixel samples at 0.5 / 16, the centre of
// texel 0, so each pixel reads its own texel of the grab.
const char* const kTurnProgram = R"(#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform sampler2D _GrabTexture;
#ifdef VERTEX
in highp vec4 _glesVertex;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
out mediump vec4 fragColor;
void main() { fragColor = texture(_GrabTexture, gl_FragCoord.xy / 16.0).gbra; }
#endif
)";

Shader* LoadFlatShader()
{
    const std::vector<uint8_t> record = StoredProgramRecord(kTestUnlitProgram, {"_Color"}, {});
    // The same record is passed twice because the shader's two stages refer to indices 0 and 1.
    return LoadStoredShader(kFlatShader, {record, record});
}

// One triangle over the whole target.
void DrawCover(GfxDevice& device)
{
    // The corners are (-1, -1), (-1, 3) and (3, -1). The long edge runs through (1, 1), so the
    // square from -1 to 1 is fully covered without a seam. This holds only with identity matrices,
    // which the tests set before drawing.
    const float positions[] = {-1, -1, 0, -1, 3, 0, 3, -1, 0};
    VertexBuffer* buffer = device.CreateVertexBuffer();
    device.UpdateBuffer(buffer, 0, 0, sizeof(positions), positions);
    VertexChannelsLayout layout = {};
    layout.channels[kVertexChannelPosition] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    // The stride is three floats of 4 bytes, matching the position-only layout above.
    VertexStream stream{buffer, 12};
    DrawRange range;
    range.vertexCount = 3;
    range.instanceCount = 1;
    device.DrawBuffers(nullptr, &stream, 1, &range, 1, device.GetVertexDeclaration(layout),
                       1u << kVertexChannelPosition);
    device.DeleteBuffer(buffer);
}

// Counts channel bytes, not pixels, so one wrong pixel can add up to 4. A difference of 1 is
// allowed for rounding: 0.5 * 255 = 127.5 may be stored as 127 or 128, and both match an expected
// 128.
int CountWrong(const std::vector<uint8_t>& pixels, const uint8_t (&expected)[4])
{
    int wrong = 0;
    for (size_t i = 0; i < pixels.size(); ++i)
        wrong += std::abs(int(pixels[i]) - int(expected[i % 4])) > 1 ? 1 : 0;
    return wrong;
}
} // namespace

TEST(MaterialLive, SetPassDrawsTheMaterialColourIntoARenderTextureAndTheBackBuffer)
{
    LiveDevice live(SquareBackBuffer(kSize), true);
    ASSERT_LIVE(live);
    GfxDevice& device = *live.device;
    Shader* shader = LoadFlatShader();
    ASSERT_TRUE(shader->IsSupported());
    Material* material = Material::CreateMaterial(shader, 0);
    int32_t color = -1;
    FastPropertyName::Init(color, "_Color");
    material->SetColor(color, ColorRGBAf(0.0f, 1.0f, 0.5f, 1.0f));
    // The colour is expected unconverted, with 0.5 becoming 128; converted to linear it would be
    // about 55. Blue and red differ as well, so swapped channels would be noticed.
    const uint8_t expected[4] = {0, 255, 128, 255};
    // Alpha is 0 too, so a pixel that was only cleared differs from the expected colour in alpha
    // as well as in green and blue.
    const float black[4] = {0, 0, 0, 0};

    auto* target = static_cast<RenderTexture*>(CreateObjectOfClass(RenderTexture::kClassID));
    target->SetWidth(kSize);
    target->SetHeight(kSize);
    target->OnLoaded(4);
    ASSERT_TRUE(RenderTexture::SetActive(target));
    // Set once for the whole test; the later draw into the back buffer relies on these same
    // matrices.
    device.SetProjectionMatrix(Matrix4x4f::identity);
    device.SetViewMatrix(Matrix4x4f::identity);
    device.SetWorldMatrix(Matrix4x4f::identity);
    device.Clear(kGfxClearAll, black, 1.0f, 0);
    ASSERT_NE(material->SetPass(0, GetPassApplyContext()), nullptr);
    DrawCover(device);
    std::vector<uint8_t> pixels(kSize * kSize * 4);
    ASSERT_TRUE(device.CaptureScreenshot(0, 0, kSize, kSize, pixels.data()));
    EXPECT_EQ(CountWrong(pixels, expected), 0);

    // The back buffer, cleared, and the render texture, bound again, still
    // holding the colour: the draw went into the texture.
    ASSERT_TRUE(RenderTexture::SetActive(nullptr));
    // The viewport is set by hand each time the test goes back to the back buffer, but not when it
    // binds the render texture.
    device.SetViewport(RectInt{0, 0, kSize, kSize});
    device.Clear(kGfxClearAll, black, 1.0f, 0);
    ASSERT_TRUE(RenderTexture::SetActive(target));
    ASSERT_TRUE(device.CaptureScreenshot(0, 0, kSize, kSize, pixels.data()));
    EXPECT_EQ(CountWrong(pixels, expected), 0);
    ASSERT_TRUE(RenderTexture::SetActive(nullptr));
    device.SetViewport(RectInt{0, 0, kSize, kSize});
    // The back buffer must still be as it was cleared, which shows that neither the earlier draw
    // nor binding the texture again wrote to it.
    const uint8_t none[4] = {0, 0, 0, 0};
    ASSERT_TRUE(device.CaptureScreenshot(0, 0, kSize, kSize, pixels.data()));
    EXPECT_EQ(CountWrong(pixels, none), 0);
    // The pass is applied again after the change of target, and the same material must give the
    // same colour there.
    ASSERT_NE(material->SetPass(0, GetPassApplyContext()), nullptr);
    DrawCover(device);
    ASSERT_TRUE(device.CaptureScreenshot(0, 0, kSize, kSize, pixels.data()));
    EXPECT_EQ(CountWrong(pixels, expected), 0);

    // By now the back buffer is active again, so the texture is not in use as a target when it is
    // released. The material is deleted before the shader it was created from.
    target->Release();
    DeleteObjectLocked(target);
    DeleteObjectLocked(material);
    DeleteObjectLocked(shader);
}

TEST(MaterialLive, AGrabPassCopiesWhatWasDrawnForTheNextPassToSample)
{
    LiveDevice live(SquareBackBuffer(kSize), true);
    ASSERT_LIVE(live);
    GfxDevice& device = *live.device;
    // Created before any pass is applied, and taken down by hand at the end of the test.
    CreateRenderTextureTempPool();
    ScopedCameraHooks camera;
    // The camera's rectangle is the whole back buffer, which fits the turn program's assumption
    // that the grab is 16 texels wide and high.
    camera.Set(Rectf(0, 0, kSize, kSize), true);
    const std::vector<uint8_t> flat = StoredProgramRecord(kTestUnlitProgram, {"_Color"}, {});
    const std::vector<uint8_t> turn = StoredProgramRecord(kTurnProgram, {}, {"_GrabTexture"});
    // The order follows the indices in the shader text: 0 and 1 are the flat pass, 2 and 3 the
    // turning pass.
    Shader* shader = LoadStoredShader(kGrabShader, {flat, flat, turn, turn});
    ASSERT_TRUE(shader->IsSupported());
    Material* material = Material::CreateMaterial(shader, 0);
    // The grab counts as a pass of its own, so it is index 1 and the turning pass is index 2.
    ASSERT_EQ(material->GetPassCount(), 3);
    int32_t color = -1;
    FastPropertyName::Init(color, "_Color");
    material->SetColor(color, ColorRGBAf(0.0f, 1.0f, 0.5f, 1.0f));
    const float black[4] = {0, 0, 0, 0};

    device.SetViewport(RectInt{0, 0, kSize, kSize});
    device.SetProjectionMatrix(Matrix4x4f::identity);
    device.SetViewMatrix(Matrix4x4f::identity);
    device.SetWorldMatrix(Matrix4x4f::identity);
    device.Clear(kGfxClearAll, black, 1.0f, 0);
    ASSERT_NE(material->SetPass(0, GetPassApplyContext()), nullptr);
    DrawCover(device);
    // Applying the grab pass does the copying, and no draw follows it. It has to run after the
    // flat draw and before the clear, or the copy would hold only cleared pixels. Success is
    // judged by the grab texture, not by the returned value.
    material->SetPass(1, GetPassApplyContext());
    ASSERT_NE(Tintforge::GetGrabTexture(-1), nullptr);
    // The back buffer cleared again: what the last pass draws can only come
    // from the grabbed copy.
    device.Clear(kGfxClearAll, black, 1.0f, 0);
    ASSERT_NE(material->SetPass(2, GetPassApplyContext()), nullptr);
    DrawCover(device);
    std::vector<uint8_t> pixels(kSize * kSize * 4);
    ASSERT_TRUE(device.CaptureScreenshot(0, 0, kSize, kSize, pixels.data()));
    // The swizzle gbra turns (0, 255, 128, 255) into (255, 128, 0, 255). The flat colour left
    // unturned would fail in red, green and blue, and a cleared target would fail in red, green
    // and alpha.
    const uint8_t turned[4] = {255, 128, 0, 255};
    EXPECT_EQ(CountWrong(pixels, turned), 0);

    // The grab textures are given up first, then the pool is emptied, and only then is the pool
    // itself destroyed.
    Tintforge::ReleaseGrabTextures();
    GetRenderTextureTempPool()->DestroyAll();
    DestroyRenderTextureTempPool();
    DeleteObjectLocked(material);
    DeleteObjectLocked(shader);
}
