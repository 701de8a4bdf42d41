/*
 * Renders a cube with a camera and reads back the centre pixel to check that the light probes'
 * colour reaches the shader's harmonics uniforms. The fixture builds the device, screen, shader,
 * mesh and camera, then puts its own LightmapSettings in the manager table. SetProbes hangs a
 * probe set on those settings, StandaloneRender draws, and ExpectCentre reads what that render
 * left on the screen, so the three go in that order. The manager table outlives the test, which is
 * why the former entry is saved in SetUp and put back in TearDown.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "runtime/foundation/math/SphericalHarmonicsL2.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/gfxdevice/FastPropertyName.h"
#include "runtime/gi/LightProbes.h"
#include "runtime/gi/LightmapSettings.h"
#include "runtime/graphics/camera/Camera.h"
#include "runtime/graphics/mesh/Mesh.h"
#include "runtime/graphics/renderers/MeshFilter.h"
#include "runtime/graphics/renderers/MeshRenderer.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/Transform.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/Shader.h"
#include "tests/gi/LightProbeCells.h"
#include "tests/support/ScopedSettings.h"
#include "tests/support/gfx/LiveDevice.h"
#include "tests/support/gfx/LiveScene.h"
#include "tests/support/gfx/StoredShaderFixture.h"

namespace ProbeLightingLiveTests
{

// A cube lit by the scene's light probes on real OpenGL ES (Mesa llvmpipe
// through headless EGL): the forward base pass hands the probes' harmonics
// to a shader that shows their constant term.
namespace
{
constexpr int kSize = 32;

const char* const kProbeLitShader = R"(Shader "Tests/ProbeLit" {
SubShader {
    Pass {
        Tags { "LightMode" = "ForwardBase" }
        Cull Off
        Program "vp" { SubProgram "gles3 " { GpuProgramIndex 0 } }
        Program "fp" { SubProgram "gles3 " { GpuProgramIndex 1 } }
    }
}
})";

// One text serves both stages: the VERTEX and FRAGMENT macros pick the part that is compiled, so
// the same record can stand at program index 0 and at 1. The fragment's colour depends on uniforms
// alone, so the cube is flat in colour and one pixel is enough to judge it.
const char* const kProbeLitProgram = R"(#version 300 es
uniform highp vec4 tavro_SHAr;
uniform highp vec4 tavro_SHAg;
uniform highp vec4 tavro_SHAb;
uniform highp mat4 glstate_matrix_mvp;
#ifdef VERTEX
in highp vec4 _glesVertex;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
out mediump vec4 fragColor;
void main() { fragColor = vec4(tavro_SHAr.w, tavro_SHAg.w, tavro_SHAb.w, 1.0); }
#endif
)";

class ProbeLightingLive : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Live = std::make_unique<LiveDevice>(SquareBackBuffer(kSize), true);
        ASSERT_LIVE(*m_Live);
        m_Screen = std::make_unique<ScopedTestScreen>(kSize, kSize);

        const std::vector<uint8_t> record =
            StoredProgramRecord(kProbeLitProgram, {"tavro_SHAr", "tavro_SHAg", "tavro_SHAb"}, {});
        m_Shader = LoadStoredShader(kProbeLitShader, {record, record});
        ASSERT_TRUE(m_Shader->IsSupported());
        m_Assets.push_back(m_Shader);
        m_Cube = NewLiveBox(Vector3f(0.5f, 0.5f, 0.5f));
        m_Assets.push_back(m_Cube);

        Material* material = Material::CreateMaterial(m_Shader, 0);
        m_Assets.push_back(material);
        m_CubeObject = NewMeshObject("cube", m_Cube, Vector3f(0, 0, 3), *material);
        m_Renderer = m_CubeObject->QueryComponent<MeshRenderer>();

        m_CameraObject = NewSolidColorCamera("camera", ColorRGBAf(0, 0, 0, 1));
        m_Camera = m_CameraObject->QueryComponent<Camera>();

        m_Settings = static_cast<LightmapSettings*>(CreateObjectOfClass(LightmapSettings::kClassID));
        m_Assets.push_back(m_Settings);
        // The former entry is read before the table is overwritten, since TearDown needs it.
        m_PreviousSettings = GetManagerPtrFromTable(kManagerLightmapSettings);
        SetManagerPtrInTable(kManagerLightmapSettings, m_Settings);
    }

    // Takes things down in the order of use: the table lets go of the settings before they are
    // destroyed, game objects go before the mesh and material they use, and the device goes last.
    void TearDown() override
    {
        SetManagerPtrInTable(kManagerLightmapSettings, m_PreviousSettings);
        // TearDown also runs after a fatal assertion in SetUp, when these pointers can still be
        // null.
        if (m_CameraObject != nullptr)
            DestroyGameObjectHierarchy(*m_CameraObject);
        if (m_CubeObject != nullptr)
            DestroyGameObjectHierarchy(*m_CubeObject);
        // Reverse order of creation, so the material is destroyed before its shader.
        for (auto it = m_Assets.rbegin(); it != m_Assets.rend(); ++it)
            DestroyObjectUnchecked(*it);
        m_Screen.reset();
        m_Live.reset();
    }

    // Four probes around the cube, all lit alike by a constant term.
    void SetProbes(float r, float g, float b)
    {
        // The four points form one tetrahedron that holds the cube's centre (0, 0, 3): at z = 3, a
        // third of the way from the base at z = 1 to the tip at z = 7, its section is the triangle
        // (-2, -2), (2, -2), (0, 2).
        const std::vector<Vector3f> positions = {Vector3f(-3, -3, 1), Vector3f(3, -3, 1), Vector3f(0, 3, 1),
                                                 Vector3f(0, 0, 7)};
        dynamic_array<SphericalHarmonicsL2> lights(kMemTempAlloc);
        for (int i = 0; i < 4; ++i)
        {
            SphericalHarmonicsL2 light;
            light.SetZero();
            // Nine coefficients per colour channel, so 0, 9 and 18 are the constant terms of red,
            // green and blue. The others stay zero, which makes the light the same in all
            // directions.
            light.sh[0] = r;
            light.sh[9] = g;
            light.sh[18] = b;
            lights.push_back(light);
        }
        auto* probes = static_cast<LightProbes*>(CreateObjectOfClass(LightProbes::kClassID));
        m_Assets.push_back(probes);
        probes->SetData(probecells::Build(positions, {{0, 1, 2, 3}}), lights);
        ASSERT_TRUE(probes->IsUsable());
        m_Settings->SetLightProbes(probes);
    }

    // Compares one pixel in the middle of the screen with 8-bit values, allowing 2 steps for
    // rounding and shader precision.
    void ExpectCentre(int r, int g, int b, const char* what)
    {
        uint8_t pixel[4] = {};
        ASSERT_TRUE(m_Live->device->CaptureScreenshot(kSize / 2, kSize / 2, 1, 1, pixel));
        EXPECT_LE(std::abs(pixel[0] - r), 2) << what << ": " << int(pixel[0]);
        EXPECT_LE(std::abs(pixel[1] - g), 2) << what << ": " << int(pixel[1]);
        EXPECT_LE(std::abs(pixel[2] - b), 2) << what << ": " << int(pixel[2]);
    }

    std::unique_ptr<LiveDevice> m_Live;
    std::unique_ptr<ScopedTestScreen> m_Screen;
    Shader* m_Shader = nullptr;
    Mesh* m_Cube = nullptr;
    GameObject* m_CubeObject = nullptr;
    MeshRenderer* m_Renderer = nullptr;
    GameObject* m_CameraObject = nullptr;
    Camera* m_Camera = nullptr;
    LightmapSettings* m_Settings = nullptr;
    Object* m_PreviousSettings = nullptr;
    std::vector<Object*> m_Assets;
};
} // namespace

TEST_F(ProbeLightingLive, ACubeLitByProbesShowsTheirColourAndWithoutThemTheAmbient)
{
    SetProbes(0.25f, 0.5f, 0.75f);
    m_Camera->StandaloneRender(0, nullptr, nullptr);
    // The constant terms scaled to bytes: 0.25 * 255 = 63.75, 0.5 * 255 = 127.5 and 0.75 * 255 =
    // 191.25.
    ExpectCentre(64, 128, 191, "lit by the probes");

    // A renderer that does not ask for probes takes the (black) ambient.
    m_Renderer->m_LightProbeUsage = 0;
    m_Camera->StandaloneRender(0, nullptr, nullptr);
    ExpectCentre(0, 0, 0, "not using probes");
}

} // namespace ProbeLightingLiveTests
