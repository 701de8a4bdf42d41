#pragma once

#include <map>
#include <string>
#include <vector>

#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/graphics/culling/CullResults.h"
#include "runtime/graphics/renderers/BaseRenderer.h"
#include "runtime/graphics/renderloop/RenderLoop.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/Shader.h"
#include "runtime/shaders/tintforge/ParsedShader.h"
#include "tests/support/gfx/ForwardingForms.h"
#include "tests/support/gfx/RecordingGfxDevice.h"

// What the render-loop tests share: one log every scripted part writes into,
// shaders whose runtime forms the test builds pass by pass, renderers and a
// camera that write what they are asked to do, and the services the loop
// hands the later packages to.
namespace renderlooptests
{
using Log = std::vector<std::string>;

// The log of the test running (scripted hooks reach it without a capture).
Log& CurrentLog();

// A pass of a test shader: its light mode and its name in the log.
struct TestPass
{
    int lightMode = 0;
    std::string name;
};

// Shaders named by their text, with forms built from passes; material pass
// application is logged as "apply <pass name>".
class TestShaders
{
public:
    TestShaders();
    ~TestShaders();
    TestShaders(const TestShaders&) = delete;
    TestShaders& operator=(const TestShaders&) = delete;

    // One subshader (the forward one) of the passes, queue 2000 unless given.
    Shader* Make(const std::string& name, const std::vector<TestPass>& passes, int queue = 2000);
    // A shader of several subshaders with one ALWAYS pass each, and the value
    // (a tag value ID) of one tag per subshader.
    Shader* MakeTagged(const std::string& name, int32_t tag, const std::vector<int32_t>& values);
    Material* MakeMaterial(Shader* shader, int customQueue = -1);

private:
    // The forms by text, and a material's passes: queue, count and index
    // from the form, application logged.
    class ShaderForms final : public IShaderForms
    {
    public:
        Tintforge::ParsedShader* ParseAndBuild(const char* text, size_t length, dynamic_array<PPtr<Shader>>&,
                                               bool, int, Shader&) override;
    };
    class MaterialForms final : public IMaterialForms
    {
    public:
        int Queue(Tintforge::ParsedShader& form) override;
        int PassCount(Tintforge::ParsedShader& form) override;
        Tintforge::Pass* Pass(Tintforge::ParsedShader& form, int subShader, int pass) override;
        const VertexChannelsInfo* ApplyPass(Tintforge::Pass& pass, uint32_t, const ShaderPropertySheet&,
                                            PassApplyContext&, Shader&) override;
    };

    IShaderForms& m_SavedShaderForms;
    IMaterialForms& m_SavedMaterialForms;
    ShaderForms m_Forms;
    MaterialForms m_MaterialForms;
    std::vector<Shader*> m_Shaders;
    std::vector<Material*> m_Materials;
};

// The installed material forms, but for pass counts and passes taken from
// the form's active subshader, as blits read them.
class ActiveSubShaderPassForms final : public ForwardingMaterialForms
{
public:
    int PassCount(Tintforge::ParsedShader& form) override;
    Tintforge::Pass* Pass(Tintforge::ParsedShader& form, int subShader, int pass) override;
};

// A renderer that logs its draws: "<name> draw <subset>" and
// "<name> batch <count>".
class TestRenderer : public BaseRenderer
{
public:
    explicit TestRenderer(const std::string& name, std::vector<int32_t> materials = {});

    void Render(int subset, const VertexChannelBindings*) override;
    void RenderMultiple(const RenderBatch& batch, const VertexChannelBindings*) override;
    bool CanBatch() const override { return true; }
    int GetLayer() const override { return layer; }
    float GetSortingFudge() const override { return fudge; }
    int GetMaterialCount() const override { return int(materials.size()); }
    MaterialReference GetMaterial(int slot) const override
    {
        return MaterialReference(materials[size_t(slot)]);
    }
    int GetStaticBatchID() const override { return staticBatchID; }
    void UpdateTransformInfo() override {}

    std::string name;
    std::vector<int32_t> materials;
    float fudge = 0.0f;
    int staticBatchID = 0;
    int layer = 0;
};

// A camera along +z from the origin (the view matrix turns +z into -z),
// logging the steps the loop asks of it.
class TestCamera : public RenderLoopCamera
{
public:
    TestCamera();

    const Matrix4x4f& GetWorldToCameraMatrix() const override { return worldToCamera; }
    const Matrix4x4f& GetProjectionMatrix() const override { return projection; }
    Vector3f GetCameraPosition() const override { return position; }
    RectInt GetPixelRectRounded() const override { return RectInt{0, 0, 64, 64}; }
    bool GetOrthographic() const override { return orthographic; }
    int32_t GetTransparencySortMode() const override { return transparencySortMode; }
    int32_t GetOpaqueSortMode() const override { return opaqueSortMode; }
    uint32_t GetClearFlags() const override { return clearFlags; }
    int32_t GetTargetTextureID() const override { return 0; }
    uint32_t GetDepthTextureMode() const override { return depthTextureMode; }
    bool GetEffectiveHDR() const override { return hdr; }
    void Clear(bool colorOnly) override;
    void RenderSkybox() override;
    void SetupRenderWithFreshParams(PassApplyContext&, uint32_t flags) override;
    void ExecuteCommandBuffers(int cameraEvent) override;
    void CollectRenderables(dynamic_array<RenderableCall>& out) override;
    void CallRenderable(void* renderable, int32_t queue, const CullResults& results) override;

    Matrix4x4f worldToCamera;
    Matrix4x4f projection = Matrix4x4f::identity;
    Vector3f position = Vector3f(0, 0, 0);
    bool orthographic = false;
    int32_t transparencySortMode = 0;
    int32_t opaqueSortMode = 0;
    uint32_t clearFlags = 2;
    uint32_t depthTextureMode = 0; // bit 0 depth, bit 1 depth and normals
    bool hdr = false;
    // Renderables as (queue, name).
    std::vector<std::pair<int32_t, std::string>> renderables;
    bool logCommandBuffers = true;
    // The image-effect step (command-buffer event 12) is logged as such
    // (whatever logCommandBuffers says) and may flip the wireframe state.
    bool logImageEffects = false;
    bool wireframeInImageEffects = false;
};

// Visible renderers at points along the view, in the culling results' order.
struct TestScene
{
    void Add(TestRenderer& renderer, const Vector3f& center, float lodFade = 0.0f);

    CullResults results;
};

// Renders one camera on the recording device.
class RenderLoopTest : public ::testing::Test
{
protected:
    RenderLoopTest();
    ~RenderLoopTest() override;

    void Run(int path = kRenderLoopPathForward, bool renderablesSuppressed = false);
    // The log without the entries whose text starts with prefix.
    Log LogWithout(const std::vector<std::string>& prefixes) const;

    RecordingGfxDevice m_Device;
    ScopedCurrentGfxDevice m_Current{&m_Device};
    TestShaders m_Shaders;
    TestCamera m_Camera;
    TestScene m_Scene;
    RenderLoop* m_Loop = nullptr;
};
} // namespace renderlooptests
