#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BuiltinShaderSources.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/gfxdevice/FastPropertyName.h"
#include "runtime/gi/ReflectionProbes.h"
#include "runtime/graphics/camera/Camera.h"
#include "runtime/graphics/mesh/Mesh.h"
#include "runtime/graphics/renderers/MeshFilter.h"
#include "runtime/graphics/renderers/MeshRenderer.h"
#include "runtime/graphics/renderloop/GraphicsBlit.h"
#include "runtime/graphics/texture/Cubemap.h"
#include "runtime/graphics/texture/RenderTexture.h"
#include "runtime/graphics/texture/RenderTextureTempPool.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/Transform.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/ScriptMapper.h"
#include "runtime/shaders/Shader.h"
#include "tests/gi/CubeShaders.h"
#include "tests/support/ScopedSettings.h"
#include "tests/support/gfx/LiveDevice.h"
#include "tests/support/gfx/LiveScene.h"
#include "tests/support/gfx/StoredShaderFixture.h"

// A camera's surroundings captured into the six faces of a cube map on real
// OpenGL ES (Mesa llvmpipe through headless EGL): a red cube on +X with a
// blue one above it, a green cube on -Z, the capture read back face by face
// from the cube map's pixels and from a cube render texture.
namespace
{
constexpr int kSize = 64;

constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kGreen{0, 255, 0};
constexpr Rgb kBlue{0, 0, 255};
constexpr Rgb kBlack{0, 0, 0};

class CubemapCaptureLive : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Live = std::make_unique<LiveDevice>(SquareBackBuffer(kSize), true);
        ASSERT_LIVE(*m_Live);
        m_Pool.emplace();
        m_Shaders = static_cast<ScriptMapper*>(CreateObjectOfClass(ScriptMapper::kClassID));
        // The blit's copy shader from content/shaders as the data builder stores it.
        Shader* blit = LoadTexturedShader(kBlitCopyShaderSource, kBlitCopyShaderProgram);
        ASSERT_TRUE(blit->IsSupported());
        m_Shaders->AddShader(blit, EngineString("Hidden/BlitCopy"));
        SetManagerPtrInTable(kManagerScriptMapper, m_Shaders);

        m_Unlit = LoadTestUnlitShader();
        ASSERT_TRUE(m_Unlit->IsSupported());
        m_Cube = NewLiveBox(Vector3f(0.5f, 0.5f, 0.5f));
        AddCube(Vector3f(3, 0, 0), ColorRGBAf(1, 0, 0, 1));
        AddCube(Vector3f(3, 1.5f, 0), ColorRGBAf(0, 0, 1, 1));
        AddCube(Vector3f(0, 0, -3), ColorRGBAf(0, 1, 0, 1));

        m_CameraObject = NewSolidColorCamera("capture", ColorRGBAf(0, 0, 0, 1));
        m_Camera = m_CameraObject->QueryComponent<Camera>();
    }

    void TearDown() override
    {
        RenderTexture::SetActive(nullptr);
        if (m_CameraObject != nullptr)
            DestroyGameObjectHierarchy(*m_CameraObject);
        for (GameObject* object : m_Objects)
            DestroyGameObjectHierarchy(*object);
        for (Object* object : m_Assets)
            DestroyObjectUnchecked(object);
        // The blit's cached material would outlive this test's shaders.
        ClearBlitMaterial();
        SetManagerPtrInTable(kManagerScriptMapper, nullptr);
        if (m_Shaders != nullptr)
        {
            for (const auto& entry : m_Shaders->GetObjectToName())
                DestroyObjectUnchecked(entry.first.Get());
            DestroyObjectUnchecked(m_Shaders);
        }
        if (m_Unlit != nullptr)
            DestroyObjectUnchecked(m_Unlit);
        if (m_Cube != nullptr)
            DestroyObjectUnchecked(m_Cube);
        m_Pool.reset();
        m_Live.reset();
    }

    void AddCube(const Vector3f& position, const ColorRGBAf& color)
    {
        Material* material = Material::CreateMaterial(m_Unlit, 0);
        int32_t name = -1;
        FastPropertyName::Init(name, "_Color");
        material->SetColor(name, color);
        m_Objects.push_back(NewMeshObject("cube", m_Cube, position, *material));
        m_Assets.push_back(material);
    }

    // Pixel (x, y) of a face in the cube map's stored row order.
    static Rgb CubemapPixel(const Cubemap& cubemap, int face, int x, int y)
    {
        ColorRGBA pixel;
        EXPECT_TRUE(cubemap.GetPixels(x, y, 1, 1, 0, &pixel, face));
        return Rgb{pixel.r, pixel.g, pixel.b};
    }

    Rgb RenderTexturePixel(RenderTexture& texture, int face, int x, int y)
    {
        EXPECT_TRUE(RenderTexture::SetActive(&texture, 0, face));
        return ReadRgb(*m_Live->device, x, y);
    }

    std::unique_ptr<LiveDevice> m_Live;
    ScriptMapper* m_Shaders = nullptr;
    Shader* m_Unlit = nullptr;
    Mesh* m_Cube = nullptr;
    GameObject* m_CameraObject = nullptr;
    Camera* m_Camera = nullptr;
    std::vector<GameObject*> m_Objects;
    std::vector<Object*> m_Assets;
    std::optional<ScopedRenderTextureTempPool> m_Pool;
};

// Where each face shows what: the centre of +X the red cube, the upper rows
// (row 0 is the world's up on the side faces) the blue one over it, -Z the
// green one, +Z nothing.
struct Probe
{
    int face, x, y;
    Rgb expected;
};
const Probe kProbes[] = {
    {0, kSize / 2, kSize / 2, kRed},       {0, kSize / 2, kSize / 4, kBlue},
    {0, kSize / 2, 3 * kSize / 4, kBlack}, {5, kSize / 2, kSize / 2, kGreen},
    {4, kSize / 2, kSize / 2, kBlack},     {1, kSize / 2, kSize / 2, kBlack},
};
} // namespace

TEST_F(CubemapCaptureLive, AReadableCubemapHoldsTheSceneAroundTheCamera)
{
    auto* cubemap = static_cast<Cubemap*>(CreateObjectOfClass(Cubemap::kClassID));
    m_Assets.push_back(cubemap);
    ASSERT_TRUE(cubemap->InitTexture(kSize, kSize, kTexFormatARGB32, 0, 6, 1, 0));
    ASSERT_TRUE(m_Camera->RenderCubemap(cubemap, 0x3F, nullptr, nullptr));
    for (const Probe& probe : kProbes)
    {
        const Rgb seen = CubemapPixel(*cubemap, probe.face, probe.x, probe.y);
        EXPECT_EQ(seen, probe.expected)
            << "face " << probe.face << " at " << probe.x << "," << probe.y << ": " << seen;
    }
    EXPECT_EQ(GetRenderTextureTempPool()->GetLentOut().size(), 0u);
}

TEST_F(CubemapCaptureLive, ACubeRenderTextureGetsEachFaceThroughTheBlit)
{
    auto* texture = static_cast<RenderTexture*>(CreateObjectOfClass(RenderTexture::kClassID));
    m_Assets.push_back(texture);
    texture->SetWidth(kSize);
    texture->SetHeight(kSize);
    texture->SetDimension(kTexDimCube);
    texture->SetDepthFormat(0);
    texture->OnLoaded(4);
    ASSERT_TRUE(texture->Create());
    ASSERT_TRUE(m_Camera->RenderCubemap(texture, 0x3F, nullptr, nullptr));
    for (const Probe& probe : kProbes)
    {
        const Rgb seen = RenderTexturePixel(*texture, probe.face, probe.x, probe.y);
        EXPECT_EQ(seen, probe.expected)
            << "face " << probe.face << " at " << probe.x << "," << probe.y << ": " << seen;
    }
    RenderTexture::SetActive(nullptr);
    texture->Release();
}

// A realtime reflection probe renders its surroundings through the same cube
// capture: its own texture's faces show the scene around the probe.
TEST_F(CubemapCaptureLive, ARealtimeReflectionProbeHoldsTheSceneAroundIt)
{
    ScopedQualityLevel quality;
    quality.Level().realtimeReflectionProbes = true;
    // The faces reach the probe's texture through the cube-map utilities.
    AddCubeShaders(*m_Shaders);
    GameObject* object = CreateGameObject("probe", "Transform", nullptr);
    m_Objects.push_back(object);
    ReflectionProbe probe;
    probe.gameObject = object;
    probe.mode = ReflectionProbe::kModeRealtime;
    probe.timeSlicing = ReflectionProbe::kSliceNone;
    probe.resolution = kSize;
    probe.hdr = false;
    probe.nearClip = 0.1f;
    probe.farClip = 20.0f;
    probe.clearFlags = Camera::kClearSolidColor;
    probe.backgroundColor = ColorRGBAf(0, 0, 0, 1);
    ReflectionProbes* probes = GetReflectionProbes();
    probes->Register(probe);
    probe.RequestRender(probe.timeSlicing, 0, false);
    probes->ProcessRequests();
    ASSERT_TRUE(probe.realtimeTextureValid);
    ASSERT_NE(probe.realtimeTexture, nullptr);
    for (const Probe& point : kProbes)
    {
        const Rgb seen = RenderTexturePixel(*probe.realtimeTexture, point.face, point.x, point.y);
        EXPECT_EQ(seen, point.expected)
            << "face " << point.face << " at " << point.x << "," << point.y << ": " << seen;
    }
    RenderTexture::SetActive(nullptr);
    probes->Unregister(probe);
    DestroyObjectUnchecked(probe.realtimeTexture);
    probes->ReleaseRenderTargets();
    probes->RebuildProbeData();
}
