#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/gfxdevice/FastPropertyName.h"
#include "runtime/graphics/camera/Camera.h"
#include "runtime/graphics/camera/CameraRegistry.h"
#include "runtime/graphics/mesh/Mesh.h"
#include "runtime/graphics/renderers/MeshFilter.h"
#include "runtime/graphics/renderers/MeshRenderer.h"
#include "runtime/graphics/texture/RenderTexture.h"
#include "runtime/graphics/texture/RenderTextureTempPool.h"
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

// Cameras drawing frames of the frame loop on real OpenGL ES (Mesa llvmpipe
// through headless EGL): a named grab pass samples the frame it is drawn in,
// and a renderer with an empty material slot draws it with "Standard".
namespace CameraFramesLiveTests
{
namespace
{
constexpr int kSize = 16;

// A grab of the screen under a name, then a pass that shows the grabbed texel
// under each pixel with its channels turned (green, blue, red): only a
// sample of the grab gives its colour.
const char* const kGrabShader = R"(Shader "Tests/NamedGrab" {
SubShader {
    GrabPass { "_Grabbed" }
    Pass {
        ZTest Always
        ZWrite Off
        Cull Off
        Program "vp" { SubProgram "gles3 " { GpuProgramIndex 0 } }
        Program "fp" { SubProgram "gles3 " { GpuProgramIndex 1 } }
    }
}
})";

const char* const kGrabbedProgram = R"(#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform sampler2D _Grabbed;
#ifdef VERTEX
in highp vec4 _glesVertex;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
out mediump vec4 fragColor;
void main() { fragColor = vec4(texture(_Grabbed, gl_FragCoord.xy / 16.0).gbr, 1.0); }
#endif
)";

// A flat colour, named "Standard" for the script mapper.
const char* const kStandardShader = R"(Shader "Standard" {
SubShader {
    Pass {
        Cull Off
        Program "vp" { SubProgram "gles3 " { GpuProgramIndex 0 } }
        Program "fp" { SubProgram "gles3 " { GpuProgramIndex 1 } }
    }
}
})";

const std::string kYellowProgram = SolidColorProgram("vec4(1.0, 1.0, 0.0, 1.0)");

// A square of two units at the origin, facing the camera.
Mesh* NewSquare()
{
    auto* mesh = static_cast<Mesh*>(CreateObjectOfClass(Mesh::kClassID));
    const Vector3f corners[4] = {Vector3f(-1, -1, 0), Vector3f(-1, 1, 0), Vector3f(1, 1, 0),
                                 Vector3f(1, -1, 0)};
    mesh->SetVertices(corners, 4);
    const uint16_t triangles[6] = {0, 1, 2, 2, 3, 0};
    mesh->SetSubMeshCount(1, false);
    mesh->SetIndices(triangles, 6, 0, kPrimitiveTriangles, Mesh::kIndicesAreUInt16);
    return mesh;
}

// An orthographic camera four units high over a 16 x 16 back buffer, in the
// camera registry as the frame renders it, and one square renderer in the
// middle half of the picture.
class CameraFramesLive : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Live = std::make_unique<LiveDevice>(SquareBackBuffer(kSize), true);
        ASSERT_LIVE(*m_Live);
        m_Pool.emplace();
        m_Square = NewSquare();
        m_Object = CreateGameObject("square", "Transform", "MeshFilter", "MeshRenderer", nullptr);
        m_Object->QueryComponent<MeshFilter>()->SetSharedMesh(m_Square);
        m_Renderer = m_Object->QueryComponent<MeshRenderer>();

        // Each frame sets the colour it clears to.
        m_CameraObject = NewSolidColorCamera("camera", ColorRGBAf(0, 0, 0, 1));
        m_CameraObject->FindTransform()->SetPosition(Vector3f(0, 0, -5));
        m_Camera = m_CameraObject->QueryComponent<Camera>();
        m_Camera->SetOrthographic(true);
        m_Camera->SetOrthographicSize(2.0f);
    }

    void TearDown() override
    {
        RenderTexture::SetActive(nullptr);
        // The default material is made once, over the shader of the time.
        DestroyObjectUnchecked(Material::GetDefaultStandardMaterial());
        SetManagerPtrInTable(kManagerScriptMapper, nullptr);
        if (m_CameraObject != nullptr)
            DestroyGameObjectHierarchy(*m_CameraObject);
        if (m_Object != nullptr)
            DestroyGameObjectHierarchy(*m_Object);
        for (auto it = m_Assets.rbegin(); it != m_Assets.rend(); ++it)
            DestroyObjectUnchecked(*it);
        if (m_Square != nullptr)
            DestroyObjectUnchecked(m_Square);
        m_Pool.reset();
        m_Live.reset();
    }

    // One frame of the camera registry's on-screen cameras.
    void RenderFrame(const ColorRGBAf& background)
    {
        m_Camera->SetBackgroundColor(background);
        GetCameraRegistryPtr()->RenderCameras(0);
    }

    Rgb At(int x, int y) { return ReadRgb(*m_Live->device, x, y); }

    ScopedTestScreen m_Screen{kSize, kSize};
    std::unique_ptr<LiveDevice> m_Live;
    std::optional<ScopedRenderTextureTempPool> m_Pool;
    Mesh* m_Square = nullptr;
    GameObject* m_Object = nullptr;
    MeshRenderer* m_Renderer = nullptr;
    GameObject* m_CameraObject = nullptr;
    Camera* m_Camera = nullptr;
    std::vector<Object*> m_Assets;
};
} // namespace

// Each frame's camera grabs what it cleared to, not what the first frame's did:
// the camera's grab textures go back to the pool after it rendered.
TEST_F(CameraFramesLive, ANamedGrabPassSamplesTheFrameItIsDrawnIn)
{
    const std::vector<uint8_t> record = StoredProgramRecord(kGrabbedProgram, {}, {"_Grabbed"});
    Shader* shader = LoadStoredShader(kGrabShader, {record, record});
    ASSERT_TRUE(shader->IsSupported());
    m_Assets.push_back(shader);
    Material* material = Material::CreateMaterial(shader, 0);
    m_Assets.push_back(material);
    m_Renderer->SetMaterialAt(material->GetInstanceID(), 0);

    const struct
    {
        ColorRGBAf background;
        Rgb grabbed; // turned
    } frames[] = {
        {ColorRGBAf(1, 0, 0, 1), Rgb{0, 0, 255}},
        {ColorRGBAf(0, 1, 0, 1), Rgb{255, 0, 0}},
        {ColorRGBAf(0, 0, 1, 1), Rgb{0, 255, 0}},
    };
    for (const auto& frame : frames)
    {
        RenderFrame(frame.background);
        EXPECT_EQ(At(kSize / 2, kSize / 2), frame.grabbed)
            << "frame of " << frame.background.r << "," << frame.background.g << "," << frame.background.b;
        EXPECT_EQ(At(1, 1), (Rgb{int(frame.background.r * 255), int(frame.background.g * 255),
                                 int(frame.background.b * 255)}));
    }
    EXPECT_TRUE(GetRenderTextureTempPool()->GetLentOut().empty());
}

// An empty slot draws with the default "Standard" material, the script
// mapper's "Standard" shader over it.
TEST_F(CameraFramesLive, AnEmptyMaterialSlotIsDrawnWithStandard)
{
    auto* mapper = static_cast<ScriptMapper*>(CreateObjectOfClass(ScriptMapper::kClassID));
    m_Assets.push_back(mapper);
    const std::vector<uint8_t> record = StoredProgramRecord(kYellowProgram.c_str(), {}, {});
    Shader* standard = LoadStoredShader(kStandardShader, {record, record});
    ASSERT_TRUE(standard->IsSupported());
    m_Assets.push_back(standard);
    mapper->AddShader(standard, EngineString("Standard"));
    SetManagerPtrInTable(kManagerScriptMapper, mapper);
    m_Renderer->SetMaterialCount(1);

    RenderFrame(ColorRGBAf(0, 0, 0, 1));
    EXPECT_EQ(At(kSize / 2, kSize / 2), (Rgb{255, 255, 0}));
    EXPECT_EQ(At(1, 1), (Rgb{0, 0, 0}));
}

} // namespace CameraFramesLiveTests
