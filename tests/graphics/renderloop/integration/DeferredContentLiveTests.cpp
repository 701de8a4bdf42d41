/*
 * Turns GLSL sources and their variants into stored shader records, loads them on a live device,
 * and checks first that the shaders report support and then that a full deferred frame has the
 * right colours. The record helpers append to one list per shader, so the order of the calls fixes
 * each program's place in it. The fixture swaps its own graphics settings into the manager table,
 * and the render loop is given the deferred shader through them. The picture test builds the cull
 * results by hand, runs the loop into a render texture and reads the pixels back.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "BuiltinShaderSources.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/gfxdevice/BuiltinShaderParams.h"
#include "runtime/gfxdevice/FastPropertyName.h"
#include "runtime/gfxdevice/GraphicsCaps.h"
#include "runtime/graphics/culling/CullResults.h"
#include "runtime/graphics/renderers/BaseRenderer.h"
#include "runtime/graphics/renderers/GraphicsSettings.h"
#include "runtime/graphics/renderloop/DeferredShading.h"
#include "runtime/graphics/renderloop/RenderLoop.h"
#include "runtime/graphics/texture/RenderTexture.h"
#include "runtime/graphics/texture/RenderTextureTempPool.h"
#include "runtime/graphics/texture/Texture2D.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/Shader.h"
#include "tests/support/gfx/LiveDevice.h"
#include "tests/support/gfx/LiveRenderLoopCamera.h"
#include "tests/support/gfx/LiveScene.h"
#include "tests/support/gfx/StoredShaderFixture.h"

// The engine's own deferred shaders (content/shaders) on llvmpipe: each one
// compiles, and "Standard" lit by a directional light through
// "Hidden/Internal-DeferredShading" comes out in its albedo's colour.
namespace deferredcontentlivetests
{
constexpr int kSize = 32;
constexpr uint32_t kPosition = 0, kNormal = 1, kTexCoord = 3;
// Passed to TextureExtra with each texture; the only cube map here is the one the reflections pass
// reads.
constexpr uint32_t kTarget2D = 2, kTargetCube = 4;

// One program variant's two records, as the data builder writes them.
void AppendRecords(const char* glsl, const std::string& defines, const std::vector<std::string>& keywords,
                   bool normal, bool texCoord, const std::vector<std::pair<const char*, uint32_t>>& textures,
                   std::vector<std::vector<uint8_t>>& records)
{
    std::string code = glsl;
    // GLSL requires #version to come before everything but comments and blank space, so the
    // defines go in right after the first line break rather than at the front.
    code.insert(code.find('\n') + 1, defines);
    CompiledSubProgram program;
    program.programType = 4; // OpenGL ES 3
    program.code = code;
    program.keywords = keywords;
    program.bindings.push_back({kPosition, 0});
    if (texCoord)
        program.bindings.push_back({kTexCoord, 4});
    if (normal)
        program.bindings.push_back({kNormal, 2});
    records.push_back(WriteCompiledSubProgram(program));
    // The first record carries the vertex bindings and no textures, the second the textures and no
    // bindings; both share the same code and keywords. Each call therefore adds exactly two
    // records, and the n-th call on an empty list (from 0) fills places 2n and 2n + 1.
    program.bindings.clear();
    uint32_t unit = 0;
    for (const auto& [name, dimension] : textures)
    {
        // A texture's unit is its position in the list: with _MainTex and _LightBuffer passed in
        // that order, they get units 0 and 1. Reordering a list moves the units.
        program.resources.push_back({name, CompiledSubProgram::kTexture, unit,
                                     CompiledSubProgram::TextureExtra(dimension, int(unit))});
        ++unit;
    }
    records.push_back(WriteCompiledSubProgram(program));
}

// Adds eight records, two for each of the four keyword sets, on top of whatever the list already
// holds.
void AppendLightRecords(const std::string& defines, std::vector<std::vector<uint8_t>>& records)
{
    const std::vector<std::pair<const char*, uint32_t>> textures = {
        {"_CameraDepthTexture", kTarget2D},    {"_CameraGBufferTexture0", kTarget2D},
        {"_CameraGBufferTexture1", kTarget2D}, {"_CameraGBufferTexture2", kTarget2D},
        {"_CameraNormalsTexture", kTarget2D},  {"_LightTextureB0", kTarget2D},
        {"_ShadowMapTexture", kTarget2D}};
    for (const std::vector<std::string>& keywords : std::vector<std::vector<std::string>>{
             {"POINT"}, {"SPOT"}, {"DIRECTIONAL"}, {"DIRECTIONAL", "SHADOWS_SCREEN"}})
    {
        // Every keyword is used twice: as a macro that selects the code to compile, and as a
        // keyword stored in the record. The caller's defines reach the code only, so PREPASS never
        // becomes a keyword.
        std::string variant = defines;
        for (const std::string& keyword : keywords)
            variant += "#define " + keyword + " 1\n";
        AppendRecords(kDeferredLightProgram, variant, keywords, true, false, textures, records);
    }
}

std::vector<std::vector<uint8_t>> StandardRecords()
{
    // Seven calls give fourteen records: 0-1 the plain program, 2-3 meta, 4-7 deferred without and
    // with HDR, 8-9 the pre-pass base, 10-13 the pre-pass final without and with HDR. Inserting a
    // call in the middle shifts all that follow.
    std::vector<std::vector<uint8_t>> records;
    const std::vector<std::pair<const char*, uint32_t>> mainTex = {{"_MainTex", kTarget2D}};
    AppendRecords(kStandardShaderProgram, "", {}, false, true, mainTex, records);
    AppendRecords(kStandardMetaProgram, "", {}, false, true, mainTex, records);
    AppendRecords(kStandardDeferredProgram, "", {}, true, true, mainTex, records);
    AppendRecords(kStandardDeferredProgram, "#define TAVRO_HDR_ON 1\n", {"TAVRO_HDR_ON"}, true, true, mainTex,
                  records);
    // Base and final share one source; PREPASS_BASE is a macro without a keyword, so the two
    // differ by their place in the list and not by a keyword.
    AppendRecords(kStandardPrePassProgram, "#define PREPASS_BASE 1\n", {}, true, true, mainTex, records);
    const std::vector<std::pair<const char*, uint32_t>> final = {{"_MainTex", kTarget2D},
                                                                 {"_LightBuffer", kTarget2D}};
    AppendRecords(kStandardPrePassProgram, "", {}, true, true, final, records);
    AppendRecords(kStandardPrePassProgram, "#define HDR_LIGHT_PREPASS_ON 1\n", {"HDR_LIGHT_PREPASS_ON"}, true,
                  true, final, records);
    return records;
}

// A box facing the camera (-z) with its normals.
class NormalBoxRenderer : public BaseRenderer
{
public:
    NormalBoxRenderer(GfxDevice& device, int32_t material) : BaseRenderer(kRendererMesh), m_Device(device)
    {
        m_Material = material;
        // Position, normal and texture coordinate of the front face's two
        // triangles (the rest of the box is hidden behind it).
        const float vertices[6][8] = {
            {-0.5f, -0.5f, -0.5f, 0, 0, -1, 0, 0}, {-0.5f, 0.5f, -0.5f, 0, 0, -1, 0, 1},
            {0.5f, 0.5f, -0.5f, 0, 0, -1, 1, 1},   {-0.5f, -0.5f, -0.5f, 0, 0, -1, 0, 0},
            {0.5f, 0.5f, -0.5f, 0, 0, -1, 1, 1},   {0.5f, -0.5f, -0.5f, 0, 0, -1, 1, 0}};
        m_Buffer = device.CreateVertexBuffer();
        device.UpdateBuffer(m_Buffer, 0, 0, sizeof(vertices), vertices);
    }
    // The buffer is freed through the device, so a renderer has to be destroyed before the device
    // is. In the test it is a local, gone before TearDown resets the device.
    ~NormalBoxRenderer() override { m_Device.DeleteBuffer(m_Buffer); }

    void Render(int, const VertexChannelBindings*) override
    {
        VertexChannelsLayout layout = {};
        // Matches the vertex array above: three floats of position at byte 0, three of normal at
        // 12, two of texture coordinate at 24, which makes the stride of 32. A change to the array
        // needs the offsets, the stride and the mask changed with it.
        layout.channels[kVertexChannelPosition] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
        layout.channels[kVertexChannelNormal] = ChannelInfo{0, 12, kChannelFormatFloat, 3};
        layout.channels[kVertexChannelTexCoord0] = ChannelInfo{0, 24, kChannelFormatFloat, 2};
        VertexStream stream{m_Buffer, 32};
        DrawRange range;
        range.vertexCount = 6;
        range.instanceCount = 1;
        const ChannelMask mask =
            (1u << kVertexChannelPosition) | (1u << kVertexChannelNormal) | (1u << kVertexChannelTexCoord0);
        m_Device.DrawBuffers(nullptr, &stream, 1, &range, 1, m_Device.GetVertexDeclaration(layout), mask);
    }
    int GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return 1; }
    MaterialReference GetMaterial(int) const override { return MaterialReference(m_Material); }
    // Nothing to compute: the test writes the transform and bounds into the visible renderer
    // record itself.
    void UpdateTransformInfo() override {}

private:
    GfxDevice& m_Device;
    int32_t m_Material = 0;
    VertexBuffer* m_Buffer = nullptr;
};

// Writes straight into the current device's built-in values, so the device must exist. A name that
// is not a built-in vector is skipped silently.
void SetBuiltinVector(const char* name, const Vector4f& value)
{
    int index = -1;
    if (FindBuiltinVector(name, &index))
        GetGfxDevice().GetBuiltinParamValues().GetVector(index) = value;
}

class DeferredContentLive : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Live = std::make_unique<LiveDevice>(SquareBackBuffer(kSize), true);
        ASSERT_LIVE(*m_Live);
        m_Pool.emplace();
        m_Graphics = static_cast<GraphicsSettings*>(CreateObjectOfClass(GraphicsSettings::kClassID));
        m_PreviousGraphics = GetManagerPtrFromTable(kManagerGraphicsSettings);
        // The previous manager is kept so that TearDown can put it back; the table must not be
        // left pointing at settings this fixture deletes.
        SetManagerPtrInTable(kManagerGraphicsSettings, m_Graphics);
        ClearDeferredMaterials();
    }

    void TearDown() override
    {
        // The order matters: the active target is one of the objects deleted below, and the
        // settings leave the manager table before they are deleted. Objects go in reverse order of
        // creation, so a material goes before the shader it was made from. The pool and then the
        // device go last.
        RenderTexture::SetActive(nullptr);
        ClearDeferredMaterials();
        SetManagerPtrInTable(kManagerGraphicsSettings, m_PreviousGraphics);
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            DeleteObjectLocked(*it);
        DeleteObjectLocked(m_Graphics);
        m_Pool.reset();
        m_Live.reset();
    }

    Shader* Load(const char* script, const std::vector<std::vector<uint8_t>>& records)
    {
        Shader* shader = LoadStoredShader(script, records);
        // The fixture owns the shader from here on; callers use the pointer and do not delete it.
        m_Objects.push_back(shader);
        return shader;
    }

    std::unique_ptr<LiveDevice> m_Live;
    // Optional so that it can start after the device and end before it.
    std::optional<ScopedRenderTextureTempPool> m_Pool;
    GraphicsSettings* m_Graphics = nullptr;
    Object* m_PreviousGraphics = nullptr;
    std::vector<Object*> m_Objects;
};

// Every pass of the shaders the data builder writes compiles on the device.
TEST_F(DeferredContentLive, TheDeferredShadersCompile)
{
    std::vector<std::vector<uint8_t>> shading;
    AppendLightRecords("", shading);
    // Follows the eight light records, so the final pass takes places 8 and 9.
    AppendRecords(kDeferredFinalProgram, "", {}, false, true, {{"_LightBuffer", kTarget2D}}, shading);
    EXPECT_TRUE(Load(kDeferredShadingShaderSource, shading)->IsSupported());

    std::vector<std::vector<uint8_t>> reflections;
    AppendRecords(kDeferredReflectionsProgram, "", {}, true, false,
                  {{"_CameraDepthTexture", kTarget2D},
                   {"_CameraGBufferTexture0", kTarget2D},
                   {"_CameraGBufferTexture1", kTarget2D},
                   {"_CameraGBufferTexture2", kTarget2D},
                   {"tavro_SpecCube0", kTargetCube}},
                  reflections);
    AppendRecords(kDeferredCompositeProgram, "", {}, false, false, {{"_CameraReflectionsTexture", kTarget2D}},
                  reflections);
    EXPECT_TRUE(Load(kDeferredReflectionsShaderSource, reflections)->IsSupported());

    std::vector<std::vector<uint8_t>> prePass;
    AppendLightRecords("#define PREPASS 1\n", prePass);
    // The same light program again with HDR_PASS: records 0-7 are the LDR variants and 8-15 the
    // HDR ones.
    AppendLightRecords("#define PREPASS 1\n#define HDR_PASS 1\n", prePass);
    EXPECT_TRUE(Load(kPrePassLightingShaderSource, prePass)->IsSupported());

    std::vector<std::vector<uint8_t>> combine;
    AppendRecords(kCombineDepthNormalsProgram, "", {}, false, true,
                  {{"_CameraDepthTexture", kTarget2D}, {"_CameraNormalsTexture", kTarget2D}}, combine);
    EXPECT_TRUE(Load(kCombineDepthNormalsShaderSource, combine)->IsSupported());

    EXPECT_TRUE(Load(kStandardShaderSource, StandardRecords())->IsSupported());
}

// A white directional light straight into a "Standard" box of albedo
// (1, 0.25, 0): the box shows its albedo (plus a faint highlight), the
// background the camera's clear colour.
TEST_F(DeferredContentLive, StandardLitByADirectionalLightShowsItsAlbedo)
{
    // Without this capability the loop draws the scene forward, and the deferred passes under test
    // would not run.
    ASSERT_TRUE(GetGraphicsCapabilities().hasDeferredShading);
    std::vector<std::vector<uint8_t>> shading;
    AppendLightRecords("", shading);
    AppendRecords(kDeferredFinalProgram, "", {}, false, true, {{"_LightBuffer", kTarget2D}}, shading);
    Shader* deferred = Load(kDeferredShadingShaderSource, shading);
    Shader* standard = Load(kStandardShaderSource, StandardRecords());
    ASSERT_TRUE(deferred->IsSupported());
    ASSERT_TRUE(standard->IsSupported());
    m_Graphics->GetBuiltinShaderSettings(GraphicsSettings::kDeferredShading).m_Shader.instanceID =
        deferred->GetInstanceID();
    m_Graphics->GetBuiltinShaderSettings(GraphicsSettings::kDeferredReflections).m_Mode = 0;
    Material* material = Material::CreateMaterial(standard, 0);
    m_Objects.push_back(material);
    int32_t color = -1;
    FastPropertyName::Init(color, "_Color");
    material->SetColor(color, ColorRGBAf(1.0f, 0.25f, 0.0f, 1.0f));
    int32_t mainTex = -1;
    FastPropertyName::Init(mainTex, "_MainTex");
    auto* white = static_cast<Texture2D*>(CreateObjectOfClass(Texture2D::kClassID));
    m_Objects.push_back(white);
    ASSERT_TRUE(white->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, -1, 0));
    // One texel for each of the 4 x 4 pixels. White leaves the material's _Color as the whole
    // albedo.
    const std::vector<ColorRGBA> texels(16, ColorRGBA(255, 255, 255, 255));
    ASSERT_TRUE(white->SetPixels32(0, texels.data(), 16));
    white->Apply(false, false);
    material->SetTexture(mainTex, white);

    auto* target = static_cast<RenderTexture*>(CreateObjectOfClass(RenderTexture::kClassID));
    m_Objects.push_back(target);
    target->SetWidth(kSize);
    target->SetHeight(kSize);
    target->SetDepthFormat(2);
    target->OnLoaded(4);
    ASSERT_NE(RenderTexture::EnsureCreated(target), nullptr);

    GfxDevice& device = *m_Live->device;
    // The camera stands 3 units back with a 60 degree view. The box's front face is 2.5 units
    // away, where half the view is 2.5 * tan(30) = 1.44 units, so its half-size of 0.5 covers
    // about 5.5 of the 16 pixels on each side of the centre.
    LiveRenderLoopCamera camera(device, kSize, 3.0f, 60.0f);
    camera.SetTarget(target);
    NormalBoxRenderer box(device, material->GetInstanceID());
    CullResults results;
    VisibleRendererRecord visible;
    visible.transform.worldMatrix = Matrix4x4f::identity;
    visible.transform.worldAABB = AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
    visible.transform.localAABB = visible.transform.worldAABB;
    visible.renderer = &box;
    results.visibleRenderers.push_back(visible);
    LightRecord record;
    record.type = kLightDirectional;
    // Light travelling along +z meets the face, whose normal is -z, head on, so the diffuse term
    // is at its full value.
    record.direction = Vector3f(0, 0, 1);
    record.finalColor = ColorRGBAf(1, 1, 1, 1);
    record.instanceID = 31;
    VisibleLight light;
    light.light = LightRecordReference(&record);
    light.lightType = kLightDirectional;
    light.screenRect = Rectf(0, 0, 1, 1);
    results.lights.lights.push_back(light);
    results.renderPath = kRenderLoopPathDeferred;

    // What the camera's set-up gives the shaders.
    const float nearPlane = 0.3f, farPlane = 100.0f;
    SetBuiltinVector("_ScreenParams", Vector4f(kSize, kSize, 1.0f + 1.0f / kSize, 1.0f + 1.0f / kSize));
    SetBuiltinVector("_ProjectionParams", Vector4f(1.0f, nearPlane, farPlane, 1.0f / farPlane));
    // Turns a depth d into a distance: 1 / (z * d + w) gives 0.3, the near plane, for d = 0 and
    // 100, the far plane, for d = 1. Likewise 1 / (x * d + y) gives the distance as a fraction of
    // the far plane.
    SetBuiltinVector("_ZBufferParams", Vector4f(1.0f - farPlane / nearPlane, farPlane / nearPlane,
                                                (1.0f - farPlane / nearPlane) / farPlane, 1.0f / nearPlane));
    // Has to agree with the distance of 3 given to the camera above.
    SetBuiltinVector("_WorldSpaceCameraPos", Vector4f(0, 0, -3, 1));

    RenderLoop* loop = RenderLoop::Create(camera);
    RenderTexture::SetActive(target);
    device.SetViewport(RectInt{0, 0, kSize, kSize});
    device.SetProjectionMatrix(camera.GetProjectionMatrix());
    camera.Clear(false);
    RenderLoop::Run(*loop, kRenderLoopPathDeferred, results, nullptr, false);
    std::vector<uint8_t> pixels(kSize * kSize * 4);
    // The deferred passes draw into other targets, so the camera's texture is made active again
    // before the read-back.
    RenderTexture::SetActive(target);
    ASSERT_TRUE(device.CaptureScreenshot(0, 0, kSize, kSize, pixels.data()));
    RenderLoop::ReleaseTemporaries(*loop);
    RenderLoop::Destroy(loop);
    // The record is a local declared after the results and so is destroyed first; emptying the
    // list here leaves no reference to it behind.
    results.lights.lights.clear();

    // Four bytes a pixel, row by row: the centre (16, 16) starts at byte (16 * 32 + 16) * 4 =
    // 2112, well inside the box.
    const uint8_t* lit = &pixels[size_t((kSize / 2) * kSize + kSize / 2) * 4];
    EXPECT_GE(lit[0], 240);
    // An albedo of 0.25 is about 64 of 255; the range up to 100 leaves room for the highlight, as
    // does the limit of 40 on blue, whose albedo is 0.
    EXPECT_GE(lit[1], 55);
    EXPECT_LE(lit[1], 100);
    EXPECT_LE(lit[2], 40);
    const uint8_t* background = &pixels[0];
    // The corner lies outside the box and is compared exactly: a lighting or final pass that
    // touched uncovered pixels would change it.
    EXPECT_EQ(background[0], 32);
    EXPECT_EQ(background[1], 64);
    EXPECT_EQ(background[2], 96);
}
} // namespace deferredcontentlivetests
