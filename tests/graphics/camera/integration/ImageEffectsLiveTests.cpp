/*
 * Renders one red cube through a camera, first plain and then with an image filter, and reads back
 * pixels to see that the filter ran once and inverted the picture. The fixture builds the device,
 * script mapper, shaders, scene and camera, and adds a filter entry to the camera's render loop.
 * That entry points at a free function, which reaches its material and call counter through
 * globals that the fixture sets up and resets.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BuiltinShaderSources.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/gfxdevice/FastPropertyName.h"
#include "runtime/graphics/camera/Camera.h"
#include "runtime/graphics/mesh/Mesh.h"
#include "runtime/graphics/renderers/MeshFilter.h"
#include "runtime/graphics/renderers/MeshRenderer.h"
#include "runtime/graphics/renderloop/GraphicsBlit.h"
#include "runtime/graphics/renderloop/RenderLoop.h"
#include "runtime/graphics/texture/RenderTexture.h"
#include "runtime/graphics/texture/RenderTextureTempPool.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/Transform.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/ScriptMapper.h"
#include "runtime/shaders/Shader.h"
#include "tests/support/ScopedSettings.h"
#include "tests/support/gfx/LiveDevice.h"
#include "tests/support/gfx/LiveScene.h"
#include "tests/support/gfx/StoredShaderFixture.h"

namespace ImageEffectsLiveTests
{

// A camera's image effect on real OpenGL ES (Mesa llvmpipe through headless
// EGL): a red cube on black, drawn into the effects' texture, comes out of a
// filter that blits it through an inverting material as a cyan cube on white.
namespace
{
constexpr int kSize = 64;

// The depth test, depth writes and culling are off, so the blit's geometry covers the target
// whatever depth it holds and whichever way it faces.
const char* const kInvertShader = R"(Shader "Tests/Invert" {
Properties { _MainTex ("Texture", 2D) = "white" {} }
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

// One source serves both stages, split by VERTEX and FRAGMENT. Red (1, 0, 0) becomes (0, 1, 1),
// and alpha is forced to 1 instead of being inverted.
const char* const kInvertProgram = R"(#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _MainTex_ST;
uniform lowp sampler2D _MainTex;
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec4 _glesMultiTexCoord0;
out highp vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw; }
#endif
#ifdef FRAGMENT
in highp vec2 uv;
out mediump vec4 fragColor;
void main() { fragColor = vec4(vec3(1.0) - texture(_MainTex, uv).rgb, 1.0); }
#endif
)";

// Global because the filter is a plain function pointer whose parameters have no room for a
// material.
Material* g_InvertMaterial = nullptr;
int g_FilterCalls = 0;

// What an "OnRenderImage" script that inverts its camera's picture does.
void InvertFilter(Component&, Object* source, Object* destination)
{
    ++g_FilterCalls;
    // Unit scale and zero offset map the whole source onto the whole destination.
    const float scale[2] = {1, 1}, offset[2] = {0, 0};
    GraphicsBlitWithMaterial(static_cast<Texture*>(source), static_cast<RenderTexture*>(destination),
                             g_InvertMaterial, -1, true, -1, scale, offset);
}

// The raw pointers start null because GoogleTest runs TearDown even when an ASSERT ends SetUp
// early; the null checks there rely on it.
class ImageEffectsLive : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Live = std::make_unique<LiveDevice>(SquareBackBuffer(kSize), true);
        ASSERT_LIVE(*m_Live);
        m_Pool.emplace();
        m_Shaders = static_cast<ScriptMapper*>(CreateObjectOfClass(ScriptMapper::kClassID));
        Shader* blit = LoadTexturedShader(kBlitCopyShaderSource, kBlitCopyShaderProgram);
        ASSERT_TRUE(blit->IsSupported());
        m_Shaders->AddShader(blit, EngineString("Hidden/BlitCopy"));
        SetManagerPtrInTable(kManagerScriptMapper, m_Shaders);
        m_Invert = LoadTexturedShader(kInvertShader, kInvertProgram);
        ASSERT_TRUE(m_Invert->IsSupported());
        g_InvertMaterial = Material::CreateMaterial(m_Invert, 0);
        // The counter outlives a fixture, so it starts from zero here.
        g_FilterCalls = 0;

        m_Unlit = LoadTestUnlitShader();
        ASSERT_TRUE(m_Unlit->IsSupported());
        m_Cube = NewLiveBox(Vector3f(0.5f, 0.5f, 0.5f));
        m_CubeMaterial = Material::CreateMaterial(m_Unlit, 0);
        int32_t color = -1;
        FastPropertyName::Init(color, "_Color");
        m_CubeMaterial->SetColor(color, ColorRGBAf(1, 0, 0, 1));
        // On the camera's axis, the cube covers the centre pixel and leaves the corner at (2, 2)
        // to the black background.
        m_CubeObject = NewMeshObject("cube", m_Cube, Vector3f(0, 0, 3), *m_CubeMaterial);

        m_CameraObject = NewSolidColorCamera("camera", ColorRGBAf(0, 0, 0, 1));
        m_Camera = m_CameraObject->QueryComponent<Camera>();
    }

    void TearDown() override
    {
        RenderTexture::SetActive(nullptr);
        // The scene objects go before the materials and mesh they draw with.
        for (GameObject* object : {m_CameraObject, m_CubeObject})
            if (object != nullptr)
                DestroyGameObjectHierarchy(*object);
        // The list type is spelled out because the elements are pointers to different classes.
        // Materials come before the shaders they were created from.
        for (Object* object :
             std::initializer_list<Object*>{m_CubeMaterial, g_InvertMaterial, m_Unlit, m_Invert, m_Cube})
            if (object != nullptr)
                DestroyObjectUnchecked(object);
        // Cleared so that a later SetUp that stops early doesn't leave TearDown a dangling pointer
        // to destroy again.
        g_InvertMaterial = nullptr;
        // Dropped while the copy shader still exists; the loop below destroys it.
        ClearBlitMaterial();
        SetManagerPtrInTable(kManagerScriptMapper, nullptr);
        if (m_Shaders != nullptr)
        {
            // The copy shader has no member of its own, so it is found again through the mapper's
            // entries.
            for (const auto& entry : m_Shaders->GetObjectToName())
                DestroyObjectUnchecked(entry.first.Get());
            DestroyObjectUnchecked(m_Shaders);
        }
        // The pool goes before the device its textures were made on.
        m_Pool.reset();
        m_Live.reset();
    }

    void AddInvertFilter(bool opaque)
    {
        // The camera itself serves as the entry's component, which InvertFilter ignores. The same
        // camera and function pair is what Remove takes later.
        ImageFilterEntry entry;
        entry.behaviour = m_Camera;
        entry.invoke = &InvertFilter;
        entry.opaque = opaque ? 1 : 0;
        RenderLoop::GetImageFilters(m_Camera->GetRenderLoop()).Add(entry);
    }

    Rgb BackBufferPixel(int x, int y)
    {
        // Rendering may leave another target active, and the read must come from the back buffer.
        RenderTexture::SetActive(nullptr);
        return ReadRgb(*m_Live->device, x, y);
    }

    // The effects' textures take the camera's pixel size, from the screen.
    ScopedTestScreen m_Screen{kSize, kSize};
    std::unique_ptr<LiveDevice> m_Live;
    ScriptMapper* m_Shaders = nullptr;
    Shader* m_Unlit = nullptr;
    Shader* m_Invert = nullptr;
    Material* m_CubeMaterial = nullptr;
    Mesh* m_Cube = nullptr;
    GameObject* m_CubeObject = nullptr;
    GameObject* m_CameraObject = nullptr;
    Camera* m_Camera = nullptr;
    std::optional<ScopedRenderTextureTempPool> m_Pool;
};

TEST_F(ImageEffectsLive, AnInvertingFilterInvertsTheFrame)
{
    // The baseline without a filter shows that the later colours come from the inversion and not
    // from the scene.
    m_Camera->StandaloneRender(Camera::kRenderFlagSetTargetAndViewport, nullptr, nullptr);
    EXPECT_EQ(g_FilterCalls, 0);
    EXPECT_EQ(BackBufferPixel(kSize / 2, kSize / 2), (Rgb{255, 0, 0}));
    EXPECT_EQ(BackBufferPixel(2, 2), (Rgb{0, 0, 0}));

    // The picture must be the same for both values of the opaque flag.
    for (bool opaque : {false, true})
    {
        AddInvertFilter(opaque);
        m_Camera->StandaloneRender(Camera::kRenderFlagSetTargetAndViewport, nullptr, nullptr);
        EXPECT_EQ(g_FilterCalls, 1) << opaque;
        EXPECT_EQ(BackBufferPixel(kSize / 2, kSize / 2), (Rgb{0, 255, 255})) << opaque;
        EXPECT_EQ(BackBufferPixel(2, 2), (Rgb{255, 255, 255})) << opaque;
        // An empty list means the temporary textures borrowed for the effect went back to the
        // pool.
        EXPECT_EQ(GetRenderTextureTempPool()->GetLentOut().size(), 0u) << opaque;
        ImageFilters& filters = RenderLoop::GetImageFilters(m_Camera->GetRenderLoop());
        // Left in place, this filter would run along with the next round's: two calls, and a
        // double inversion that turns cyan back to red.
        filters.Remove(m_Camera, &InvertFilter);
        g_FilterCalls = 0;
    }
}
} // namespace

} // namespace ImageEffectsLiveTests
