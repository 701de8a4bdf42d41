#include "tests/ui/canvas/CanvasTestSupport.h"

#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/ui/CanvasManager.h"

void CanvasTest::SetUp()
{
    m_Device = new RecordingGfxDevice();
    m_Current = new ScopedCurrentGfxDevice(m_Device);
}

void CanvasTest::TearDown()
{
    // Objects go last made first: elements before their canvases.
    for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
        if (Object* object = FindLiveObjectByInstanceID(*it))
            DestroyObjectWithChecks(object, true);
    m_Made.clear();
    delete m_Current;
    delete m_Device;
}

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
    mesh->RecalculateBounds();
    return *mesh;
}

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
    renderer.SetMaterialCount(1);
    renderer.SetMaterial(&material, 0);
    return renderer;
}

void CanvasTest::UpdateFrame()
{
    UI::UpdateCanvasRectTransforms();
    UI::PlaceCameraCanvases();
    UI::UpdateCanvases();
    if (UI::CanvasManager* manager = UI::GetCanvasManagerPtr())
        for (UI::Canvas* canvas : manager->GetCanvases())
            UI::WaitForCanvasJobs(*canvas);
}
