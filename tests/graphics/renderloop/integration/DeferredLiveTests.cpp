#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/gfxdevice/FastPropertyName.h"
#include "runtime/gfxdevice/GraphicsCaps.h"
#include "runtime/graphics/culling/CullResults.h"
#include "runtime/graphics/mesh/Mesh.h"
#include "runtime/graphics/renderers/BaseRenderer.h"
#include "runtime/graphics/renderers/GraphicsSettings.h"
#include "runtime/graphics/renderloop/DeferredShading.h"
#include "runtime/graphics/renderloop/RenderLoop.h"
#include "runtime/graphics/texture/RenderTexture.h"
#include "runtime/graphics/texture/RenderTextureTempPool.h"
#include "runtime/persistence/persistentmanager/BuiltinResourceManager.h"
#include "runtime/persistence/persistentmanager/PersistentManager.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/Shader.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/gfx/LiveDevice.h"
#include "tests/support/gfx/LiveRenderLoopCamera.h"
#include "tests/support/gfx/LiveScene.h"
#include "tests/support/gfx/StoredShaderFixture.h"
#include "tools/databuilder/SampleDataBuilder.h"

// The deferred shading path on real OpenGL ES (llvmpipe): two cubes written
// into the G-buffer (one of them on a layer the light excludes), a point
// light around the camera drawn over the lighting buffer through the
// stencil, and the LDR resolve into the camera's texture, read back.
namespace deferredlivetests
{
constexpr int kSize = 32;
constexpr int kExcludedLayer = 5;

// A surface shader with a deferred pass (albedo into target 0, "no light
// yet" into the lighting buffer), and a subshader of one unlit pass for the
// forward path.
const char* const kSurfaceShader = R"(Shader "Tests/DeferredSurface" {
SubShader {
    Pass {
        Tags { "LightMode" = "Deferred" }
        // Both faces: the nearest surface's depth is what the light volumes test.
        Cull Off
        Program "vp" { SubProgram "gles3 " { GpuProgramIndex 0 } }
        Program "fp" { SubProgram "gles3 " { GpuProgramIndex 1 } }
    }
}
SubShader {
    Pass {
        Tags { "LightMode" = "Always" }
        Program "vp" { SubProgram "gles3 " { GpuProgramIndex 2 } }
        Program "fp" { SubProgram "gles3 " { GpuProgramIndex 3 } }
    }
}
})";

const char* const kGBufferProgram = R"(#version 300 es
uniform highp mat4 glstate_matrix_mvp;
#ifdef VERTEX
in highp vec4 _glesVertex;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
layout(location = 0) out mediump vec4 albedo;
layout(location = 1) out mediump vec4 specular;
layout(location = 2) out mediump vec4 normal;
layout(location = 3) out mediump vec4 lighting;
void main()
{
    albedo = vec4(1.0, 0.25, 0.0, 1.0);
    specular = vec4(0.0);
    normal = vec4(0.5, 0.5, 0.0, 1.0);
    lighting = vec4(1.0);
}
#endif
)";

const std::string kUnlitProgram = SolidColorProgram("vec4(0.0, 1.0, 0.0, 1.0)");

// Pass 0 lights (each light multiplies exp2(-albedo * colour) into the LDR
// buffer), pass 1 resolves the covered pixels.
const char* const kDeferredShader = R"(Shader "Tests/DeferredShading" {
Properties {
    _SrcBlend ("", Float) = 1
    _DstBlend ("", Float) = 1
}
SubShader {
    Pass {
        ZWrite Off
        Cull Off
        Blend [_SrcBlend] [_DstBlend]
        Program "vp" { SubProgram "gles3 " { GpuProgramIndex 0 } }
        Program "fp" { SubProgram "gles3 " { GpuProgramIndex 1 } }
    }
    Pass {
        ZWrite Off
        ZTest Always
        Cull Off
        Stencil {
            Ref [_StencilNonBackground]
            ReadMask 128
            Comp Equal
        }
        Program "vp" { SubProgram "gles3 " { GpuProgramIndex 2 } }
        Program "fp" { SubProgram "gles3 " { GpuProgramIndex 3 } }
    }
}
})";

const char* const kLightProgram = R"(#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _LightColor;
uniform highp sampler2D _CameraGBufferTexture0;
#ifdef VERTEX
in highp vec4 _glesVertex;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
out mediump vec4 fragColor;
void main()
{
    highp vec3 albedo = texelFetch(_CameraGBufferTexture0, ivec2(gl_FragCoord.xy), 0).rgb;
    fragColor = vec4(exp2(-albedo * _LightColor.rgb), 1.0);
}
#endif
)";

const char* const kResolveProgram = R"(#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform highp sampler2D _LightBuffer;
#ifdef VERTEX
in highp vec4 _glesVertex;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
out mediump vec4 fragColor;
void main()
{
    highp vec3 light = texelFetch(_LightBuffer, ivec2(gl_FragCoord.xy), 0).rgb;
    fragColor = vec4(-log2(max(light, vec3(1.0 / 1024.0))), 1.0);
}
#endif
)";

// The pre-pass path's surface: normals (base pass) and the final pass, which
// shows the light buffer as it reads it.
const char* const kPrePassSurfaceShader = R"(Shader "Tests/PrePassSurface" {
SubShader {
    Pass {
        Tags { "LightMode" = "PrePassBase" }
        Program "vp" { SubProgram "gles3 " { GpuProgramIndex 0 } }
        Program "fp" { SubProgram "gles3 " { GpuProgramIndex 1 } }
    }
    Pass {
        Tags { "LightMode" = "PrePassFinal" }
        ZWrite Off
        ZTest LEqual
        Program "vp" { SubProgram "gles3 " { GpuProgramIndex 2 } }
        Program "fp" { SubProgram "gles3 " { GpuProgramIndex 3 } }
    }
}
})";

const std::string kNormalsProgram = SolidColorProgram("vec4(0.5, 0.5, 0.0, 1.0)");

const char* const kPrePassFinalProgram = R"(#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform highp sampler2D _LightBuffer;
#ifdef VERTEX
in highp vec4 _glesVertex;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
out mediump vec4 fragColor;
void main() { fragColor = vec4(texture(_LightBuffer, gl_FragCoord.xy / 32.0).rgb, 1.0); }
#endif
)";

// Pass 0 (LDR) halves the light buffer where it lights; pass 1 (HDR) adds.
const char* const kLegacyShader = R"(Shader "Tests/PrePassLighting" {
SubShader {
    Pass {
        ZWrite Off
        Cull Off
        Blend DstColor Zero
        Program "vp" { SubProgram "gles3 " { GpuProgramIndex 0 } }
        Program "fp" { SubProgram "gles3 " { GpuProgramIndex 1 } }
    }
    Pass {
        ZWrite Off
        Cull Off
        Blend One One
        Program "vp" { SubProgram "gles3 " { GpuProgramIndex 0 } }
        Program "fp" { SubProgram "gles3 " { GpuProgramIndex 1 } }
    }
}
})";

const std::string kHalfProgram = SolidColorProgram("vec4(0.5)");

std::vector<float> BoxTriangles(float x0, float x1, float y0, float y1)
{
    const float c[8][3] = {{x0, y0, -0.5f}, {x1, y0, -0.5f}, {x1, y1, -0.5f}, {x0, y1, -0.5f},
                           {x0, y0, 0.5f},  {x1, y0, 0.5f},  {x1, y1, 0.5f},  {x0, y1, 0.5f}};
    const int faces[6][4] = {{0, 1, 2, 3}, {5, 4, 7, 6}, {4, 0, 3, 7},
                             {1, 5, 6, 2}, {3, 2, 6, 7}, {4, 5, 1, 0}};
    std::vector<float> out;
    for (const auto& face : faces)
        for (int corner : {face[0], face[1], face[2], face[0], face[2], face[3]})
            out.insert(out.end(), c[corner], c[corner] + 3);
    return out;
}

// A box from its own vertex buffer on a layer.
class BoxRenderer : public BaseRenderer
{
public:
    BoxRenderer(GfxDevice& device, int32_t material, int layer, float x0, float x1)
        : BaseRenderer(kRendererMesh), m_Device(device), m_Material(material), m_Layer(layer)
    {
        const std::vector<float> positions = BoxTriangles(x0, x1, -0.5f, 0.5f);
        m_Buffer = device.CreateVertexBuffer();
        device.UpdateBuffer(m_Buffer, 0, 0, positions.size() * sizeof(float), positions.data());
    }
    ~BoxRenderer() override { m_Device.DeleteBuffer(m_Buffer); }

    void Render(int, const VertexChannelBindings*) override
    {
        VertexChannelsLayout layout = {};
        layout.channels[kVertexChannelPosition] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
        VertexStream stream{m_Buffer, 12};
        DrawRange range;
        range.vertexCount = 36;
        range.instanceCount = 1;
        m_Device.DrawBuffers(nullptr, &stream, 1, &range, 1, m_Device.GetVertexDeclaration(layout),
                             1u << kVertexChannelPosition);
    }
    int GetLayer() const override { return m_Layer; }
    int GetMaterialCount() const override { return 1; }
    MaterialReference GetMaterial(int) const override { return MaterialReference(m_Material); }
    void UpdateTransformInfo() override {}

private:
    GfxDevice& m_Device;
    int32_t m_Material;
    int m_Layer;
    VertexBuffer* m_Buffer = nullptr;
};

// A closed box of half-size 1 standing in for the light-volume meshes.
Mesh* g_Volume = nullptr;
class VolumeOnly final : public IDeferredMeshes
{
public:
    Mesh* FindBuiltinMesh(const char*) override { return g_Volume; }
};
VolumeOnly g_VolumeOnly;

Mesh* NewVolumeBox()
{
    auto* mesh = static_cast<Mesh*>(CreateObjectOfClass(Mesh::kClassID));
    std::vector<Vector3f> corners;
    for (int i = 0; i < 8; ++i)
        corners.push_back(Vector3f((i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f));
    mesh->SetVertices(corners.data(), uint32_t(corners.size()));
    // The light passes bind the normal channel too.
    std::vector<Vector3f> normals;
    for (const Vector3f& corner : corners)
        normals.push_back(corner * 0.57735f);
    mesh->SetNormals(normals.data(), uint32_t(normals.size()));
    // Front faces wind clockwise seen from outside.
    const uint16_t triangles[36] = {0, 3, 1, 0, 2, 3, 4, 7, 6, 4, 5, 7, 0, 5, 4, 0, 1, 5,
                                    2, 7, 3, 2, 6, 7, 0, 6, 2, 0, 4, 6, 1, 7, 5, 1, 3, 7};
    mesh->SetSubMeshCount(1, false);
    mesh->SetIndices(triangles, 36, 0, kPrimitiveTriangles, Mesh::kIndicesAreUInt16);
    return mesh;
}

struct Pixel
{
    int r, g, b, a;
};

class DeferredLive : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Live = std::make_unique<LiveDevice>(SquareBackBuffer(kSize), true);
        ASSERT_LIVE(*m_Live);
        m_Pool.emplace();
        m_Graphics = static_cast<GraphicsSettings*>(CreateObjectOfClass(GraphicsSettings::kClassID));
        m_PreviousGraphics = GetManagerPtrFromTable(kManagerGraphicsSettings);
        SetManagerPtrInTable(kManagerGraphicsSettings, m_Graphics);
        ClearDeferredMaterials();

        const std::vector<uint8_t> gbuffer = StoredProgramRecord(kGBufferProgram, {}, {});
        const std::vector<uint8_t> unlit = StoredProgramRecord(kUnlitProgram.c_str(), {}, {});
        m_Surface = LoadStoredShader(kSurfaceShader, {gbuffer, gbuffer, unlit, unlit});
        const std::vector<uint8_t> light =
            StoredProgramRecord(kLightProgram, {"_LightColor"}, {"_CameraGBufferTexture0"});
        const std::vector<uint8_t> resolve = StoredProgramRecord(kResolveProgram, {}, {"_LightBuffer"});
        m_Deferred = LoadStoredShader(kDeferredShader, {light, light, resolve, resolve});
        ASSERT_TRUE(m_Surface->IsSupported());
        ASSERT_TRUE(m_Deferred->IsSupported());
        m_Graphics->GetBuiltinShaderSettings(GraphicsSettings::kDeferredShading).m_Shader.instanceID =
            m_Deferred->GetInstanceID();
        m_Graphics->GetBuiltinShaderSettings(GraphicsSettings::kDeferredReflections).m_Mode = 0;
        m_Material = Material::CreateMaterial(m_Surface, 0);

        const std::vector<uint8_t> normals = StoredProgramRecord(kNormalsProgram.c_str(), {}, {});
        const std::vector<uint8_t> final = StoredProgramRecord(kPrePassFinalProgram, {}, {"_LightBuffer"});
        m_PrePassSurface = LoadStoredShader(kPrePassSurfaceShader, {normals, normals, final, final});
        const std::vector<uint8_t> half = StoredProgramRecord(kHalfProgram.c_str(), {}, {});
        m_Legacy = LoadStoredShader(kLegacyShader, {half, half});
        ASSERT_TRUE(m_PrePassSurface->IsSupported());
        ASSERT_TRUE(m_Legacy->IsSupported());
        m_Graphics->GetBuiltinShaderSettings(GraphicsSettings::kLegacyDeferredLighting).m_Shader.instanceID =
            m_Legacy->GetInstanceID();
        m_PrePassMaterial = Material::CreateMaterial(m_PrePassSurface, 0);

        m_Target = static_cast<RenderTexture*>(CreateObjectOfClass(RenderTexture::kClassID));
        m_Target->SetWidth(kSize);
        m_Target->SetHeight(kSize);
        m_Target->SetDepthFormat(2);
        m_Target->OnLoaded(4);
        ASSERT_NE(RenderTexture::EnsureCreated(m_Target), nullptr);
    }

    void TearDown() override
    {
        RenderTexture::SetActive(nullptr);
        ClearDeferredMaterials();
        SetManagerPtrInTable(kManagerGraphicsSettings, m_PreviousGraphics);
        for (Object* object :
             std::initializer_list<Object*>{m_Target, m_Material, m_Surface, m_Deferred, m_Graphics})
            if (object != nullptr)
                DeleteObjectLocked(object);
        m_Pool.reset();
        m_Live.reset();
    }

    // The frame of the two boxes (left on layer 0, right on the excluded
    // layer) under the point light, read back from the camera's texture.
    // lightRange 0: a light around the camera, drawn as a quad; otherwise a
    // light of that range on the left box's face, drawn as a marked volume.
    // crossesNear: the volume light's volume reaches in front of the near plane.
    std::vector<uint8_t> RenderFrame(int path, int lights = 1, float lightRange = 0.0f,
                                     bool crossesNear = false)
    {
        GfxDevice& device = *m_Live->device;
        LiveRenderLoopCamera camera(device, kSize, 3.0f, 60.0f);
        camera.SetTarget(m_Target);
        const int32_t material =
            (path == kRenderLoopPathLegacyDeferred ? m_PrePassMaterial : m_Material)->GetInstanceID();
        BoxRenderer lit(device, material, 0, -1.2f, -0.2f);
        BoxRenderer excluded(device, material, kExcludedLayer, 0.2f, 1.2f);

        CullResults results;
        for (BaseRenderer* renderer :
             {static_cast<BaseRenderer*>(&lit), static_cast<BaseRenderer*>(&excluded)})
        {
            VisibleRendererRecord visible;
            visible.transform.worldMatrix = Matrix4x4f::identity;
            visible.transform.worldAABB = AABB(Vector3f(0, 0, 0), Vector3f(1.2f, 0.5f, 0.5f));
            visible.transform.localAABB = visible.transform.worldAABB;
            visible.renderer = renderer;
            results.visibleRenderers.push_back(visible);
        }
        LightRecord record;
        record.type = kLightPoint;
        record.position = lightRange > 0.0f ? Vector3f(-0.7f, 0, -0.5f) : Vector3f(0, 0, -3);
        record.range = lightRange > 0.0f ? lightRange : 500.0f;
        record.finalColor = ColorRGBAf(1, 1, 1, 1);
        record.cullingMask = ~(1u << kExcludedLayer);
        record.instanceID = 77;
        VisibleLight light;
        light.light = LightRecordReference(&record);
        light.lightType = kLightPoint;
        light.cullingMask = record.cullingMask;
        light.crossesNearPlane = lightRange > 0.0f ? (crossesNear ? 1 : 0) : 1;
        light.crossesFarPlane = lightRange > 0.0f ? 0 : 1;
        light.onScreen = 1;
        light.screenRect = Rectf(0, 0, 1, m_LightScreenHeight);
        if (m_Spot.range > 0.0f)
        {
            // A spot light a unit before the left box's face, looking along
            // +Z at it or (facing away) along -Z; a quarter-turn cone of
            // half-width 0.3 at a unit's distance.
            record.type = light.lightType = kLightSpot;
            record.position = Vector3f(-0.7f, 0, -1.5f);
            record.range = m_Spot.range;
            record.spotCotangent = 1.0f / 0.3f;
            const float facing = m_Spot.facingBox ? 1.0f : -1.0f;
            record.localToWorld = Matrix4x4f::identity;
            record.localToWorld.Get(0, 0) = record.localToWorld.Get(2, 2) = facing;
            record.localToWorld.Get(0, 3) = record.position.x;
            record.localToWorld.Get(1, 3) = record.position.y;
            record.localToWorld.Get(2, 3) = record.position.z;
            InvertMatrixGeneral(record.localToWorld, record.worldToLocal);
            light.crossesNearPlane = 0;
            light.crossesFarPlane = 0;
        }
        if (lights > 0)
            results.lights.lights.push_back(light);
        results.renderPath = path;

        RenderLoop* loop = RenderLoop::Create(camera);
        RenderTexture::SetActive(m_Target);
        device.SetViewport(RectInt{0, 0, kSize, kSize});
        device.SetProjectionMatrix(camera.GetProjectionMatrix());
        camera.Clear(false);
        RenderLoop::Run(*loop, path, results, nullptr, false);
        std::vector<uint8_t> pixels(kSize * kSize * 4);
        RenderTexture::SetActive(m_Target);
        if (!device.CaptureScreenshot(0, 0, kSize, kSize, pixels.data()))
            pixels.clear();
        RenderLoop::ReleaseTemporaries(*loop);
        RenderLoop::Destroy(loop);
        results.lights.lights.clear();
        return pixels;
    }

    static Pixel At(const std::vector<uint8_t>& pixels, int x, int y)
    {
        const uint8_t* p = &pixels[size_t(y * kSize + x) * 4];
        return Pixel{p[0], p[1], p[2], p[3]};
    }

    std::unique_ptr<LiveDevice> m_Live;
    // The light's height on screen (the volume mesh it picks).
    float m_LightScreenHeight = 1.0f;
    // A spot light in place of the point light when its range is positive.
    struct
    {
        float range = 0.0f;
        bool facingBox = true;
    } m_Spot;
    std::optional<ScopedRenderTextureTempPool> m_Pool;
    GraphicsSettings* m_Graphics = nullptr;
    Object* m_PreviousGraphics = nullptr;
    Shader* m_Surface = nullptr;
    Shader* m_PrePassSurface = nullptr;
    Shader* m_Legacy = nullptr;
    Material* m_PrePassMaterial = nullptr;
    Shader* m_Deferred = nullptr;
    Material* m_Material = nullptr;
    RenderTexture* m_Target = nullptr;
};

// Only what the G-buffer covered is lit; the background keeps the clear
// colour, and the box on the layer the light leaves out stays unlit.
TEST_F(DeferredLive, APointLightLightsOnlyCoveredPixelsOfTheLayersItLights)
{
    ASSERT_TRUE(GetGraphicsCapabilities().hasDeferredShading);
    const std::vector<uint8_t> pixels = RenderFrame(kRenderLoopPathDeferred);
    ASSERT_EQ(pixels.size(), size_t(kSize * kSize * 4));
    const Pixel litBox = At(pixels, kSize / 2 - 6, kSize / 2);
    EXPECT_GE(litBox.r, 240);
    EXPECT_NEAR(litBox.g, 64, 8);
    EXPECT_LE(litBox.b, 8);
    const Pixel excludedBox = At(pixels, kSize / 2 + 6, kSize / 2);
    EXPECT_LE(excludedBox.r, 8);
    EXPECT_LE(excludedBox.g, 8);
    EXPECT_LE(excludedBox.b, 8);
    for (const Pixel& background :
         {At(pixels, 0, 0), At(pixels, kSize - 1, kSize - 1), At(pixels, kSize / 2, 1)})
    {
        EXPECT_EQ(background.r, 32);
        EXPECT_EQ(background.g, 64);
        EXPECT_EQ(background.b, 96);
    }
}

// Without the device's deferred capability the same scene is the forward
// loop's picture: the boxes in their unlit colour.
TEST_F(DeferredLive, WithoutTheDeferredCapabilityTheSceneRendersForward)
{
    GetGraphicsCapabilities().hasDeferredShading = false;
    const std::vector<uint8_t> pixels = RenderFrame(kRenderLoopPathDeferred);
    ASSERT_EQ(pixels.size(), size_t(kSize * kSize * 4));
    for (const Pixel& box : {At(pixels, kSize / 2 - 6, kSize / 2), At(pixels, kSize / 2 + 6, kSize / 2)})
    {
        EXPECT_EQ(box.r, 0);
        EXPECT_EQ(box.g, 255);
        EXPECT_EQ(box.b, 0);
    }
    const Pixel background = At(pixels, 0, 0);
    EXPECT_EQ(background.r, 32);
    EXPECT_EQ(background.g, 64);
    EXPECT_EQ(background.b, 96);
}
// A light whose volume lies between the near and far planes is drawn as its
// mesh after marking the pixels inside it; one whose volume reaches in front
// of the near plane draws the volume's back faces behind the scene instead.
// Either way only the box's pixels within the volume are lit, the rest of the
// box and the background are not.
TEST_F(DeferredLive, AVolumeLightLightsOnlyTheCoveredPixelsInsideItsVolume)
{
    g_Volume = NewVolumeBox();
    SetDeferredMeshes(&g_VolumeOnly);
    for (bool crossesNear : {false, true})
    {
        const std::vector<uint8_t> pixels = RenderFrame(kRenderLoopPathDeferred, 1, 0.3f, crossesNear);
        ASSERT_EQ(pixels.size(), size_t(kSize * kSize * 4));
        const Pixel inside = At(pixels, 8, kSize / 2);
        EXPECT_GE(inside.r, 240) << crossesNear;
        EXPECT_NEAR(inside.g, 64, 8) << crossesNear;
        for (int x : {3, 13})
        {
            const Pixel outside = At(pixels, x, kSize / 2);
            EXPECT_LE(outside.r, 8) << x << " " << crossesNear;
            EXPECT_LE(outside.g, 8) << x << " " << crossesNear;
        }
        const Pixel background = At(pixels, 8, 2);
        EXPECT_EQ(background.r, 32);
        EXPECT_EQ(background.g, 64);
        EXPECT_EQ(background.b, 96);
    }
    SetDeferredMeshes(nullptr);
    DeleteObjectLocked(g_Volume);
    g_Volume = nullptr;
}

class BuiltinVolumeMeshes final : public IDeferredMeshes
{
public:
    Mesh* FindBuiltinMesh(const char* name) override
    {
        return dynamic_object_cast<Mesh>(GetBuiltinResourceManager().GetResource(Mesh::kClassID, name));
    }
};
BuiltinVolumeMeshes g_BuiltinVolumeMeshes;

// The same volume light with the player's own volume meshes, read from the
// built-in resources the data builder writes: the icosphere for a light tall
// on screen, the icosahedron for a small one. Each holds the light's sphere,
// so the covered pixels at the light are lit and those beyond it are not;
// likewise a spot light's pyramid.
TEST_F(DeferredLive, ThePlayersBuiltinVolumesLightTheCoveredPixelsInsideThem)
{
    TemporaryFolder data;
    std::string error;
    ASSERT_TRUE(BuildSampleData(data.Path(), error)) << error;
    CreatePathNamePersistentManager();
    GetPersistentManager().SetPathRemap("library/tavro default resources",
                                        (data / "tavro default resources").c_str());
    InitializeBuiltinResources();
    SetDeferredMeshes(&g_BuiltinVolumeMeshes);
    for (float screenHeight : {1.0f, 0.2f})
        for (bool crossesNear : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "height " << screenHeight << " crosses near " << crossesNear);
            m_LightScreenHeight = screenHeight;
            const std::vector<uint8_t> pixels = RenderFrame(kRenderLoopPathDeferred, 1, 0.3f, crossesNear);
            ASSERT_EQ(pixels.size(), size_t(kSize * kSize * 4));
            const Pixel inside = At(pixels, 8, kSize / 2);
            EXPECT_GE(inside.r, 240);
            EXPECT_NEAR(inside.g, 64, 8);
            for (int x : {3, 13})
            {
                const Pixel outside = At(pixels, x, kSize / 2);
                EXPECT_LE(outside.r, 8) << x;
                EXPECT_LE(outside.g, 8) << x;
            }
            const Pixel background = At(pixels, 8, 2);
            EXPECT_EQ(background.r, 32);
            EXPECT_EQ(background.g, 64);
            EXPECT_EQ(background.b, 96);
        }
    m_LightScreenHeight = 1.0f;

    // The spot light's pyramid has its apex at the light and reaches the
    // range along the light's forward axis: the cone lights the face a unit
    // ahead, not when the light looks away or its range stops short of it.
    struct SpotCase
    {
        float range;
        bool facingBox, lit;
    };
    for (const SpotCase& spot :
         {SpotCase{1.5f, true, true}, SpotCase{1.5f, false, false}, SpotCase{0.9f, true, false}})
    {
        SCOPED_TRACE(testing::Message() << "spot range " << spot.range << " facing " << spot.facingBox);
        m_Spot.range = spot.range;
        m_Spot.facingBox = spot.facingBox;
        const std::vector<uint8_t> pixels = RenderFrame(kRenderLoopPathDeferred, 1, 0.3f);
        ASSERT_EQ(pixels.size(), size_t(kSize * kSize * 4));
        const Pixel inside = At(pixels, 8, kSize / 2);
        if (spot.lit)
        {
            EXPECT_GE(inside.r, 240);
            EXPECT_NEAR(inside.g, 64, 8);
        }
        else
            EXPECT_LE(inside.r, 8);
        for (int x : {3, 13})
            EXPECT_LE(At(pixels, x, kSize / 2).r, 8) << x;
        EXPECT_EQ(At(pixels, 8, 2).r, 32);
    }
    m_Spot.range = 0.0f;
    SetDeferredMeshes(nullptr);
    GetBuiltinResourceManager().UnloadAllResources();
}

// The pre-pass light buffer starts white for an LDR camera; the light halves
// it on the covered pixels of its layers, and the final pass shows it.
TEST_F(DeferredLive, PrePassLightsHalveTheWhiteLightBufferWhereTheyLight)
{
    GetGraphicsCapabilities().hasPrePassLighting = true;
    const std::vector<uint8_t> pixels = RenderFrame(kRenderLoopPathLegacyDeferred);
    GetGraphicsCapabilities().hasPrePassLighting = false;
    ASSERT_EQ(pixels.size(), size_t(kSize * kSize * 4));
    const Pixel litBox = At(pixels, kSize / 2 - 6, kSize / 2);
    EXPECT_NEAR(litBox.r, 128, 2);
    EXPECT_NEAR(litBox.g, 128, 2);
    const Pixel excludedBox = At(pixels, kSize / 2 + 6, kSize / 2);
    EXPECT_EQ(excludedBox.r, 255);
    EXPECT_EQ(excludedBox.g, 255);
    const Pixel background = At(pixels, 0, 0);
    EXPECT_EQ(background.r, 32);
    EXPECT_EQ(background.g, 64);
    EXPECT_EQ(background.b, 96);
}

// Without lights the final pass reads the white stand-in buffer.
TEST_F(DeferredLive, PrePassWithoutLightsReadsAWhiteStandInBuffer)
{
    GetGraphicsCapabilities().hasPrePassLighting = true;
    const std::vector<uint8_t> pixels = RenderFrame(kRenderLoopPathLegacyDeferred, 0);
    GetGraphicsCapabilities().hasPrePassLighting = false;
    ASSERT_EQ(pixels.size(), size_t(kSize * kSize * 4));
    const Pixel box = At(pixels, kSize / 2 - 6, kSize / 2);
    EXPECT_EQ(box.r, 255);
    EXPECT_EQ(box.g, 255);
    EXPECT_EQ(box.b, 255);
}
} // namespace deferredlivetests
