#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Classes/TavroAppController.h"
#include "platform-ios/TavroEngine.h"
#include "platform/uikit/UIKitApplication.h"
#include "platform/uikit/UIKitDeviceVersion.h"
#include "platform/uikit/UIKitInfoPlist.h"
#include "platform/uikit/UIKitRunLoop.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/gfxdevice/FastPropertyName.h"
#include "runtime/graphics/camera/Camera.h"
#include "runtime/graphics/mesh/Mesh.h"
#include "runtime/graphics/renderers/MeshFilter.h"
#include "runtime/graphics/renderers/MeshRenderer.h"
#include "runtime/launch/PlayerStartup.h"
#include "runtime/persistence/TextAsset.h"
#include "runtime/player/ResourceManager.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/SceneQueries.h"
#include "runtime/scene/Transform.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/ScriptMapper.h"
#include "runtime/shaders/Shader.h"
#include "tests/Classes/support/ShellLaunch.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/TemporaryFolder.h"
#include "tools/databuilder/SampleDataBuilder.h"

// The builder's first scene as the application starts it, on real OpenGL ES
// surfaces (one launch: the program holds a single test): the main camera,
// and the cube's mesh, material and shader, each resolved through its stored
// reference or, for the shader, by its name; then the same frame without the
// shader and with an empty mesh.
namespace
{
template <class T> T* ComponentOf(const char* path)
{
    Transform* transform = FindGameObjectWithPath(path);
    return transform != nullptr ? transform->GetGameObject().QueryComponent<T>() : nullptr;
}
} // namespace

TEST(PlayerSample, TheFirstSceneShowsTheCubeOfTheUnlitMaterialThroughTheMainCamera)
{
    // The builder program writes the data: in this process the engine starts only with the application.
    TemporaryFolder folder;
    ASSERT_TRUE(WriteSampleWithBuilder(TAVRO_DATA_BUILDER_PATH, folder));
    ManualShellClock clock;
    PrepareShellLaunch("player_sample_tests", folder);

    ReportCapture log;
    TavroAppController controller;
    UIKitSetApplicationDelegate(&controller);
    ASSERT_TRUE(controller.DidFinishLaunching(UIKitLaunchOptions()));
    UIKitApplicationBecomeActive();
    UIKitRunLoop::Main().RunOnce(clock.now);
    ASSERT_TRUE(TavroAppController::EngineReady()) << log.Console();

    // The camera clears to the scene's skybox and has the cube's centre in the
    // middle of its view, 2.5 units ahead.
    Camera* camera = ComponentOf<Camera>("Main Camera");
    ASSERT_NE(camera, nullptr);
    EXPECT_TRUE(camera->GetEnabled());
    EXPECT_EQ(camera->GetClearFlags(), uint32_t(Camera::kClearSkybox));
    EXPECT_EQ(camera->GetBackgroundColor(), kSampleClearColor.ToFloat());
    const Vector3f centre = camera->WorldToViewportPoint(Vector3f(0, 0, 0));
    EXPECT_NEAR(centre.x, 0.5f, 1e-5f);
    EXPECT_NEAR(centre.y, 0.5f, 1e-5f);
    EXPECT_NEAR(centre.z, 2.5f, 1e-4f);

    // The mesh: a cube of edge 1 around the origin, its faces wound clockwise
    // seen from outside, so none is culled as a back face.
    MeshFilter* filter = ComponentOf<MeshFilter>("Cube");
    MeshRenderer* renderer = ComponentOf<MeshRenderer>("Cube");
    ASSERT_NE(filter, nullptr);
    ASSERT_NE(renderer, nullptr);
    Mesh* mesh = dynamic_object_cast<Mesh>(InstanceIDToObject(filter->GetSharedMeshID()));
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(renderer->GetSharedMeshID(), mesh->GetInstanceID());
    EXPECT_STREQ(mesh->GetName(), "Cube");
    ASSERT_EQ(mesh->GetVertexCount(), 24u);
    std::vector<Vector3f> vertices(mesh->GetVertexCount());
    mesh->ExtractVertices(vertices.data());
    dynamic_array<uint32_t> triangles(kMemTempAlloc);
    mesh->GetTriangles(triangles);
    ASSERT_EQ(triangles.size(), 36u);
    for (size_t i = 0; i < triangles.size(); i += 3)
    {
        const Vector3f& a = vertices[triangles[i]];
        const Vector3f& b = vertices[triangles[i + 1]];
        const Vector3f& c = vertices[triangles[i + 2]];
        EXPECT_GT(Dot(Cross(b - a, c - a), a + b + c), 0.0f) << "triangle " << i / 3;
    }
    EXPECT_EQ(mesh->GetBounds().m_Center, Vector3f(0, 0, 0));
    EXPECT_EQ(mesh->GetBounds().m_Extent, Vector3f(0.5f, 0.5f, 0.5f));

    // The material: the unlit shader the script mapper finds by name, with
    // its one pass usable on this device, and the cube's colour.
    ASSERT_EQ(renderer->GetMaterialCount(), 1);
    Material* material =
        dynamic_object_cast<Material>(InstanceIDToObject(renderer->GetMaterial(0).instanceID));
    ASSERT_NE(material, nullptr);
    ASSERT_NE(GetScriptMapper(), nullptr);
    Shader* shader = GetScriptMapper()->FindShader(EngineString(kSampleUnlitShaderName));
    ASSERT_NE(shader, nullptr);
    EXPECT_NE(shader, Shader::GetErrorShader());
    EXPECT_EQ(material->GetShader(), shader);
    EXPECT_STREQ(shader->GetName(), kSampleUnlitShaderName);
    EXPECT_TRUE(shader->IsSupported());
    EXPECT_EQ(material->GetPassCount(), 1);
    EXPECT_EQ(material->GetColor(FastPropertyName("_Color").index), kSampleCubeColor.ToFloat());
    // The 2-D toolkit's sprite shader is found by its name as well, usable here.
    Shader* sprites = GetScriptMapper()->FindShader(EngineString("px2d/Sprite Vertex Colour"));
    ASSERT_NE(sprites, nullptr);
    EXPECT_TRUE(sprites->IsSupported());
    // The art generator's atlas and font are in the resources: their PNG
    // bytes and their descriptions.
    ASSERT_NE(GetResourceManager(), nullptr);
    for (const char* path : {"px2d/atlases/toolkit-sample-atlas", "px2d/atlases/toolkit-sample-layout",
                             "px2d/fonts/sample-atlas", "px2d/fonts/sample-layout"})
    {
        ResourceManager::Range found = GetResourceManager()->GetPathRange(path);
        ASSERT_NE(found.first, found.second) << path;
        auto* asset = dynamic_object_cast<TextAsset>(InstanceIDToObject(found.first->second.GetInstanceID()));
        ASSERT_NE(asset, nullptr) << path;
        bool image = std::string(path).ends_with("-atlas");
        std::string start(asset->GetScript().c_str(), image ? 4 : 2);
        EXPECT_EQ(start, image ? std::string("\x89PNG") : std::string("w "));
    }
    // The sample game's documents are text assets of the resources too.
    for (const char* path : {"data/traps", "data/stages", "data/tips"})
    {
        ResourceManager::Range found = GetResourceManager()->GetPathRange(path);
        ASSERT_NE(found.first, found.second) << path;
        auto* asset = dynamic_object_cast<TextAsset>(InstanceIDToObject(found.first->second.GetInstanceID()));
        ASSERT_NE(asset, nullptr) << path;
        EXPECT_TRUE(std::string(asset->GetScript().c_str()).find_first_of("{[") == 0) << path;
    }
    EXPECT_EQ(log.Count(), 0u) << log.Console();

    // Without its shader the material takes the error shader; frames go on with it and with the cube's mesh
    // emptied.
    material->SetShader(nullptr);
    ASSERT_NE(Shader::GetErrorShader(), nullptr);
    EXPECT_EQ(material->GetShader(), Shader::GetErrorShader());
    EXPECT_NE(Shader::GetErrorForm(), nullptr);
    mesh->Clear(false);
    EXPECT_EQ(mesh->GetVertexCount(), 0u);
    const uint64_t frames = controller.FramesRun();
    UIKitRunLoop::Main().RunOnce(clock.now + 10.0);
    EXPECT_EQ(controller.FramesRun(), frames + 1);
    EXPECT_EQ(log.Count(), 0u) << log.Console();

    controller.WillTerminate();
    TavroShutdownEngine();
    UIKitRunLoop::Main().Reset();
    TavroResetRenderingSelection();
}
