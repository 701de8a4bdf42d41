#include "tests/ui/canvas/CanvasTestSupport.h"

#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/ui/CanvasManager.h"

#include <memory>

#include "BuiltinShaderSources.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gfxdevice/GpuProgram.h"
#include "runtime/graphics/texture/Texture2D.h"
#include "runtime/shaders/ScriptMapper.h"
#include "tests/support/gfx/StoredShaderFixture.h"

void CanvasTest::SetUp()
{
    // The first argument is the destination: the global context is saved here and copied back,
    // arguments swapped, at the end of TearDown.
    PassApplyContext::Copy(m_FoundContext, GetPassApplyContext());
    GraphicsCapabilities& caps = m_Caps.Get();
    caps.npotSupport = 2;
    caps.maxTextureSize = 4096;
    caps.gles.glesLevel = 2;
    caps.gles.shaderPlatformTokenCount = 1;
    caps.gles.shaderPlatformTokens[0] = "gles3 ";
    m_Device = new RecordingGfxDevice();
    m_Current = new ScopedCurrentGfxDevice(m_Device);
}

// Objects are found again by ID, not by pointer, because a test may have destroyed some itself and
// destroying a parent takes its children along; an ID that no longer finds a live object is
// skipped. The current-device scope ends before the device is deleted, since it was made from that
// pointer.
void CanvasTest::TearDown()
{
    // Objects go last made first: elements before their canvases.
    for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
        if (Object* object = FindLiveObjectByInstanceID(*it))
            DestroyObjectWithChecks(object, true);
    m_Made.clear();
    delete m_Current;
    delete m_Device;
    PassApplyContext::Copy(GetPassApplyContext(), m_FoundContext);
}

// The object gets a RectTransform in place of a plain transform, which is what lets RectOf and the
// rect tests cast it. A null parent leaves it a root.
GameObject& CanvasTest::MakeObject(const char* name, GameObject* parent)
{
    GameObject* gameObject = CreateGameObject(name, "RectTransform", nullptr);
    m_Made.push_back(gameObject->GetInstanceID());
    if (parent != nullptr)
        gameObject->FindTransform()->SetParent(parent->FindTransform());
    return *gameObject;
}

UI::Canvas& CanvasTest::MakeCanvas(const char* name, int renderMode)
{
    GameObject& gameObject = MakeObject(name, nullptr);
    EngineString error;
    auto* canvas = static_cast<UI::Canvas*>(AddComponentByName(gameObject, "Canvas", error));
    EXPECT_NE(canvas, nullptr) << error.c_str();
    canvas->SetRenderMode(renderMode);
    return *canvas;
}

// Unlike MakeCanvas, this sets no render mode, so the canvas keeps what the component starts with.
UI::Canvas& CanvasTest::MakeNestedCanvas(const char* name, GameObject& parent)
{
    GameObject& gameObject = MakeObject(name, &parent);
    EngineString error;
    auto* canvas = static_cast<UI::Canvas*>(AddComponentByName(gameObject, "Canvas", error));
    EXPECT_NE(canvas, nullptr) << error.c_str();
    return *canvas;
}

UI::CanvasRenderer& CanvasTest::MakeElement(const char* name, GameObject& parent)
{
    GameObject& gameObject = MakeObject(name, &parent);
    EngineString error;
    auto* renderer =
        static_cast<UI::CanvasRenderer*>(AddComponentByName(gameObject, "CanvasRenderer", error));
    EXPECT_NE(renderer, nullptr) << error.c_str();
    return *renderer;
}

// The corners run (x, y), top left, top right, bottom right, and the texture coordinates follow
// the same order. Rectf(0, 0, 100, 100) gives (0, 0), (0, 100), (100, 100), (100, 0). The two
// triangles, 0 1 2 and 2 3 0, share the diagonal from 0 to 2. Changing the order of one array
// means changing the others.
Mesh& CanvasTest::MakeQuad(const Rectf& rect, const ColorRGBAf* color)
{
    Mesh* mesh = static_cast<Mesh*>(CreateObjectOfClass(Mesh::kClassID));
    m_Made.push_back(mesh->GetInstanceID());
    const Vector3f positions[4] = {Vector3f(rect.x, rect.y, 0), Vector3f(rect.x, rect.y + rect.height, 0),
                                   Vector3f(rect.x + rect.width, rect.y + rect.height, 0),
                                   Vector3f(rect.x + rect.width, rect.y, 0)};
    mesh->SetVertices(positions, 4);
    const ColorRGBAf white(1, 1, 1, 1);
    const ColorRGBAf colors[4] = {color ? *color : white, color ? *color : white, color ? *color : white,
                                  color ? *color : white};
    mesh->SetColors(colors, 4);
    const float uvs[8] = {0, 0, 0, 1, 1, 1, 1, 0};
    mesh->SetUv(0, uvs, 4);
    const uint32_t indices[6] = {0, 1, 2, 2, 3, 0};
    mesh->SetTriangles(indices, 6, 0);
    // Comes after the vertices are set, since the bounds are worked out from them.
    mesh->RecalculateBounds();
    return *mesh;
}

// No shader is assigned here, which is enough for tests that look at batches; tests that draw use
// MakeDrawnMaterial.
Material& CanvasTest::MakeMaterial(const char* name)
{
    Material* material = static_cast<Material*>(CreateObjectOfClass(Material::kClassID));
    material->SetName(name);
    m_Made.push_back(material->GetInstanceID());
    return *material;
}

UI::CanvasRenderer& CanvasTest::ShowQuad(UI::CanvasRenderer& renderer, const Rectf& rect, Material& material)
{
    renderer.SetMesh(&MakeQuad(rect));
    // The count is set first so that slot 0 exists when the material goes in.
    renderer.SetMaterialCount(1);
    renderer.SetMaterial(&material, 0);
    return renderer;
}

// The canvas rectangles are sized before the camera canvases are placed, and the batches are built
// last from the result. The update can leave jobs running, so each listed canvas is waited for;
// without that a test could read batch data still being written. With no manager there is nothing
// to wait for.
void CanvasTest::UpdateFrame()
{
    UI::UpdateCanvasRectTransforms();
    UI::PlaceCameraCanvases();
    UI::UpdateCanvases();
    if (UI::CanvasManager* manager = UI::GetCanvasManagerPtr())
        for (UI::Canvas* canvas : manager->GetCanvases())
            UI::WaitForCanvasJobs(*canvas);
}

namespace
{
// Programs for the recording device, which compiles no GLSL: they take no
// values and make the shaders supported.
class RecordedProgram : public GpuProgram
{
public:
    RecordedProgram() { m_Stage = kStageLinked; }
    // Returns the buffer pointer where it came in, so no value data is consumed.
    const uint8_t* ApplyValues(const GpuProgramParameters&, const uint8_t* buffer, const uint8_t*) override
    {
        return buffer;
    }
};
// Owns the programs that the maker hands out as plain pointers. Growing the vector moves the
// unique_ptrs but not the programs, so earlier pointers stay good until CanvasDrawTest::TearDown
// clears it.
std::vector<std::unique_ptr<GpuProgram>> g_Programs;
GpuProgram* MakeRecordedProgram(int32_t, const uint8_t*, size_t, GpuProgramCreateOutput&)
{
    return g_Programs.emplace_back(std::make_unique<RecordedProgram>()).get();
}
class RecordedProgramMaker final : public IGpuProgramMaker
{
public:
    GpuProgram* MakeProgram(int32_t type, const uint8_t* blob, size_t blobSize,
                            GpuProgramCreateOutput& output) override
    {
        return MakeRecordedProgram(type, blob, blobSize, output);
    }
};
// Has static lifetime because SetGlslGpuProgramMaker is given its address; the fixture sets that
// back to null in TearDown.
RecordedProgramMaker g_RecordedProgramMaker;

} // namespace

// Both stages carry the same program source; only the fragment stage declares a texture. The two
// blobs are passed vertex first, then fragment.
Shader* LoadCanvasDefaultShader()
{
    CompiledSubProgram vertex;
    vertex.programType = 4; // OpenGL ES 3
    vertex.code = kUIDefaultShaderProgram;
    vertex.bindings = {{0, 0}, {2, 1}, {3, 4}};
    CompiledSubProgram fragment;
    fragment.programType = 4;
    fragment.code = kUIDefaultShaderProgram;
    CompiledSubProgram::Resource texture;
    texture.name = "_MainTex";
    texture.kind = CompiledSubProgram::kTexture;
    texture.extra = CompiledSubProgram::TextureExtra(2, 0);
    fragment.resources.push_back(texture);
    return LoadStoredShader(kUIDefaultShaderSource,
                            {WriteCompiledSubProgram(vertex), WriteCompiledSubProgram(fragment)});
}

// The base runs first because Device() is null until it has made one. The program maker is in
// place before the shader loads, so the shader's programs come from it, and the mapper goes into
// the manager table only once it knows the shader.
void CanvasDrawTest::SetUp()
{
    CanvasTest::SetUp();
    m_PreviousReal = GetRealGfxDevice();
    SetRealGfxDevice(&Device());
    SetGlslGpuProgramMaker(&g_RecordedProgramMaker);
    m_Shader = LoadCanvasDefaultShader();
    m_Mapper = static_cast<ScriptMapper*>(CreateObjectOfClass(ScriptMapper::kClassID));
    m_Mapper->AddShader(m_Shader, EngineString("UI/Default"));
    SetManagerPtrInTable(kManagerScriptMapper, m_Mapper);
}

// The base destroys the test's materials before the shader they were made over.
void CanvasDrawTest::TearDown()
{
    CanvasTest::TearDown();
    // The default material is made once over the shader of the time.
    if (Material* material = UI::GetDefaultCanvasMaterial())
        DestroyObjectUnchecked(material);
    // The table lets go of the mapper before it is destroyed, so it never holds a pointer to a
    // dead object.
    SetManagerPtrInTable(kManagerScriptMapper, nullptr);
    DestroyObjectUnchecked(m_Mapper);
    DestroyObjectUnchecked(m_Shader);
    SetGlslGpuProgramMaker(nullptr);
    // Cleared only after the shader is gone, as the shader was given pointers to these programs.
    g_Programs.clear();
    SetRealGfxDevice(m_PreviousReal);
}

Material& CanvasDrawTest::MakeDrawnMaterial(const char* name)
{
    Material* material = Material::CreateMaterial(m_Shader, 0);
    material->SetName(name);
    Keep(*material);
    return *material;
}

Texture2D& CanvasDrawTest::MakeTexture(const ColorRGBAf& color)
{
    auto* texture = static_cast<Texture2D*>(CreateObjectOfClass(Texture2D::kClassID));
    Keep(*texture);
    EXPECT_TRUE(texture->InitTexture(2, 2, kTexFormatRGBA32, 0, 1, -1, 0));
    // One colour for each of the 2 x 2 texels.
    const ColorRGBAf colors[4] = {color, color, color, color};
    texture->SetPixels(0, 0, 2, 2, 4, colors, 0, 0);
    texture->Apply(false, false);
    return *texture;
}
