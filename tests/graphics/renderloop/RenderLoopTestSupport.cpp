/*
 * Supplies scripted shader forms, renderers and a camera that write lines into one shared log when
 * the render loop calls them. Forms are built by hand and kept in a map by shader name; that name
 * is also the shader's script text, so parsing becomes a lookup. A TestShaders object installs its
 * form services when constructed and puts the former ones back when destroyed, so shaders and
 * materials must be made while it lives. RenderLoopTest joins the parts: Run hands the scene's
 * culling results to the loop, and the tests then read the log.
 */
#include <gtest/gtest.h>

#include "tests/graphics/renderloop/RenderLoopTestSupport.h"

#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gfxdevice/VertexChannels.h"
#include "runtime/shaders/PassApplyContext.h"

namespace renderlooptests
{
namespace
{
// Keyed by shader name, with one form for each. Use a name once per test, because the destructor
// of TestShaders frees just the forms that the map holds.
std::map<std::string, Tintforge::ParsedShader*>& Forms()
{
    static std::map<std::string, Tintforge::ParsedShader*> forms;
    return forms;
}

// ApplyPass returns this address for each pass, so it needs static lifetime. TestRenderer ignores
// the bindings it is given.
VertexChannelBindings g_Bindings;

Tintforge::Pass* MakePass(const TestPass& description)
{
    Tintforge::Pass* pass = TavroNew<Tintforge::Pass>(kMemShader, Tintforge::kPassNormal);
    pass->state.lightMode = description.lightMode;
    pass->name = EngineString(description.name.c_str());
    return pass;
}

Shader* ShaderOfForm(const std::string& name, Tintforge::ParsedShader* form)
{
    // Registered before SetScript, because the text passed there is the key that ParseAndBuild
    // looks up.
    Forms()[name] = form;
    Shader* shader = static_cast<Shader*>(CreateObjectOfClass(Shader::kClassID));
    shader->SetScript(EngineString(name.c_str()));
    return shader;
}
} // namespace

Log& CurrentLog()
{
    static Log log;
    return log;
}

// Matches the whole text exactly, using length and not a terminator. An unregistered text gives
// null, and the other arguments have no influence.
Tintforge::ParsedShader* TestShaders::ShaderForms::ParseAndBuild(const char* text, size_t length,
                                                                 dynamic_array<PPtr<Shader>>&, bool, int,
                                                                 Shader&)
{
    auto found = renderlooptests::Forms().find(std::string(text, length));
    return found != renderlooptests::Forms().end() ? found->second : nullptr;
}

int TestShaders::MaterialForms::Queue(Tintforge::ParsedShader& form)
{
    return int(form.queue);
}

int TestShaders::MaterialForms::PassCount(Tintforge::ParsedShader& form)
{
    const Tintforge::SubShader* active = form.GetActiveSubShader();
    // A form without an active subshader counts as having no passes.
    return active != nullptr ? int(active->passes.size()) : 0;
}

// Passes by index, as the deferred paths' own materials ask for them.
Tintforge::Pass* TestShaders::MaterialForms::Pass(Tintforge::ParsedShader& form, int subShader, int pass)
{
    // An index outside its range gives null. For one subshader with three passes, (0, 2) is the
    // last pass, while (0, 3), (0, -1) and (1, 0) give null. The sign is tested before the cast,
    // which would turn -1 into a huge unsigned value.
    if (subShader < 0 || size_t(subShader) >= form.subShaders.size())
        return nullptr;
    const Tintforge::SubShader& chosen = *form.subShaders[size_t(subShader)];
    return pass >= 0 && size_t(pass) < chosen.passes.size() ? chosen.passes[size_t(pass)] : nullptr;
}

const VertexChannelsInfo* TestShaders::MaterialForms::ApplyPass(Tintforge::Pass& pass, uint32_t,
                                                                const ShaderPropertySheet&, PassApplyContext&,
                                                                Shader&)
{
    // The log line is the only effect: no pass state reaches the device, so tests see which passes
    // were applied and in what order.
    CurrentLog().push_back("apply " + std::string(pass.name.c_str()));
    return &g_Bindings;
}

int ActiveSubShaderPassForms::PassCount(Tintforge::ParsedShader& form)
{
    Tintforge::SubShader* active = form.GetActiveSubShader();
    return active != nullptr ? int(active->passes.size()) : 0;
}

// The subshader argument is ignored, so the index is checked against the same subshader that
// PassCount counts. Null means no active subshader or an index outside it.
Tintforge::Pass* ActiveSubShaderPassForms::Pass(Tintforge::ParsedShader& form, int, int pass)
{
    Tintforge::SubShader* active = form.GetActiveSubShader();
    if (active == nullptr || pass < 0 || uint64_t(pass) >= active->passes.size())
        return nullptr;
    return active->passes[uint64_t(pass)];
}

// The initialiser list reads the current forms before the body replaces them. The other way round,
// the destructor would reinstall this object's own members just as they die.
TestShaders::TestShaders() : m_SavedShaderForms(GetShaderForms()), m_SavedMaterialForms(GetMaterialForms())
{
    SetShaderForms(&m_Forms);
    SetMaterialForms(&m_MaterialForms);
}

TestShaders::~TestShaders()
{
    // Users go before what they use: materials, then shaders, then the parsed forms that both rely
    // on. The saved services come back last, so the scripted ones stay installed during the
    // teardown.
    for (Material* material : m_Materials)
        DeleteObjectLocked(material);
    for (Shader* shader : m_Shaders)
        DeleteObjectLocked(shader);
    for (auto& [name, form] : Forms())
        TavroDelete(form, kMemShader);
    Forms().clear();
    SetMaterialForms(&m_SavedMaterialForms);
    SetShaderForms(&m_SavedShaderForms);
}

Shader* TestShaders::Make(const std::string& name, const std::vector<TestPass>& passes, int queue)
{
    Tintforge::ParsedShader* form = TavroNew<Tintforge::ParsedShader>(kMemShader);
    Tintforge::SubShader* subShader = TavroNew<Tintforge::SubShader>(kMemShader);
    for (const TestPass& pass : passes)
        subShader->AddPass(MakePass(pass));
    form->subShaders.push_back(subShader);
    // The one subshader serves the forward and the vertex-lit paths.
    form->pathSubShader[Tintforge::kRenderPathForward] = 0;
    form->pathSubShader[Tintforge::kRenderPathVertex] = 0;
    form->pathSubShader[Tintforge::kRenderPathVertexLightmapped] = 0;
    form->queue = queue;
    Shader* shader = ShaderOfForm(name, form);
    m_Shaders.push_back(shader);
    return shader;
}

Shader* TestShaders::MakeTagged(const std::string& name, int32_t tag, const std::vector<int32_t>& values)
{
    Tintforge::ParsedShader* form = TavroNew<Tintforge::ParsedShader>(kMemShader);
    for (int32_t value : values)
    {
        Tintforge::SubShader* subShader = TavroNew<Tintforge::SubShader>(kMemShader);
        subShader->AddPass(MakePass(TestPass{Tintforge::kLightModeAlways, name}));
        // Subshaders follow the order of the values: {11, 12} gives subshader 0 the value 11 and
        // subshader 1 the value 12. Their passes share the shader's name, so the log can't tell
        // them apart.
        subShader->tags[tag] = value;
        form->subShaders.push_back(subShader);
    }
    form->pathSubShader[Tintforge::kRenderPathForward] = 0;
    Shader* shader = ShaderOfForm(name, form);
    m_Shaders.push_back(shader);
    return shader;
}

Material* TestShaders::MakeMaterial(Shader* shader, int customQueue)
{
    Material* material = Material::CreateMaterial(shader, 0);
    material->SetCustomRenderQueue(customQueue);
    m_Materials.push_back(material);
    return material;
}

TestRenderer::TestRenderer(const std::string& rendererName, std::vector<int32_t> rendererMaterials)
    : BaseRenderer(kRendererMesh), name(rendererName), materials(std::move(rendererMaterials))
{
}

void TestRenderer::Render(int subset, const VertexChannelBindings*)
{
    CurrentLog().push_back(name + " draw " + std::to_string(subset));
}

// Writes the names and not a count, so a batch of renderers a and b logs "batch a b". The cast is
// unchecked: each entry must be a TestRenderer.
void TestRenderer::RenderMultiple(const RenderBatch& batch, const VertexChannelBindings*)
{
    std::string line = "batch";
    for (int i = 0; i < batch.count; ++i)
        line += " " + static_cast<TestRenderer*>(batch.entries[i].renderer)->name;
    CurrentLog().push_back(line);
}

TestCamera::TestCamera()
{
    worldToCamera = Matrix4x4f::identity;
    // Only the z scale is negated, so the world point (0, 3, 4) becomes (0, 3, -4) in camera
    // space, in front of the camera at depth 4.
    worldToCamera.Get(2, 2) = -1.0f;
}

void TestCamera::Clear(bool colorOnly)
{
    CurrentLog().push_back(colorOnly ? "camera clear colour" : "camera clear");
}

void TestCamera::RenderSkybox()
{
    CurrentLog().push_back("camera skybox");
}

void TestCamera::SetupRenderWithFreshParams(PassApplyContext&, uint32_t flags)
{
    CurrentLog().push_back("camera setup " + std::to_string(flags));
}

void TestCamera::ExecuteCommandBuffers(int cameraEvent)
{
    // The opaque image effects begin with event 12.
    if (cameraEvent == 12 && wireframeInImageEffects)
        GetGfxDevice().SetWireframe(!GetGfxDevice().GetWireframe());
    // Comes after the wireframe flip because it returns early. The return also keeps event 12 from
    // being logged a second time as "commands 12".
    if (cameraEvent == 12 && logImageEffects)
    {
        CurrentLog().push_back("image effects opaque");
        return;
    }
    if (logCommandBuffers)
        CurrentLog().push_back("commands " + std::to_string(cameraEvent));
}

void TestCamera::CollectRenderables(dynamic_array<RenderableCall>& out)
{
    // The call carries a pointer to the name inside the renderables vector, and CallRenderable
    // casts it back. The vector must therefore not change while a run is going on.
    for (auto& [queue, name] : renderables)
        out.push_back(RenderableCall{queue, &name});
}

void TestCamera::CallRenderable(void* renderable, int32_t queue, const CullResults&)
{
    CurrentLog().push_back("renderable " + *static_cast<std::string*>(renderable) + " at " +
                           std::to_string(queue));
}

// Only the world bounds carry the position, as a unit cube around the centre; the world matrix
// stays identity. The record keeps a pointer, so the renderer must outlive the runs that use the
// scene.
void TestScene::Add(TestRenderer& renderer, const Vector3f& center, float lodFade)
{
    VisibleRendererRecord record;
    record.transform.worldMatrix = Matrix4x4f::identity;
    record.transform.worldAABB = AABB(center, Vector3f(0.5f, 0.5f, 0.5f));
    record.transform.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
    record.transform.transformType = renderer.GetTransformType();
    record.renderer = &renderer;
    record.lodFade = lodFade;
    results.visibleRenderers.push_back(record);
}

RenderLoopTest::RenderLoopTest()
{
    CurrentLog().clear();
    m_Loop = RenderLoop::Create(m_Camera);
}

RenderLoopTest::~RenderLoopTest()
{
    // This body runs before the members are destroyed, so the loop goes while the camera, shaders
    // and device still exist.
    RenderLoop::Destroy(m_Loop);
    CurrentLog().clear();
}

void RenderLoopTest::Run(int path, bool renderablesSuppressed)
{
    // The path is also stored in the results, so the loop finds the same value there as in its
    // argument.
    m_Scene.results.renderPath = path;
    RenderLoop::Run(*m_Loop, path, m_Scene.results, nullptr, renderablesSuppressed);
}

Log RenderLoopTest::LogWithout(const std::vector<std::string>& prefixes) const
{
    Log out;
    for (const std::string& line : CurrentLog())
    {
        bool skip = false;
        // Searching backwards from position 0 can only match at the start of the line. The prefix
        // "commands" drops "commands 10" but would keep "camera commands".
        for (const std::string& prefix : prefixes)
            skip = skip || line.rfind(prefix, 0) == 0;
        if (!skip)
            out.push_back(line);
    }
    return out;
}
} // namespace renderlooptests
