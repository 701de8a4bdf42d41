/*
 * Builds a level of three cameras and two mesh renderers, loads it and checks render order, scene
 * entry, the values read back in both byte orders and the reading of damaged bytes. WriteLevel
 * serializes live objects under the fixed Local identifiers and destroys them; LoadLevel keeps the
 * resulting instance IDs, and Loaded turns an identifier back into an object. Render empties the
 * shared g_Rendered log, runs the registry and returns the names that the NoteRender callback
 * added. The graphics settings tests skip the level and read objects straight from memory.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "runtime/foundation/callbacks/GlobalCallbacks.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/graphics/camera/Camera.h"
#include "runtime/graphics/camera/CameraRegistry.h"
#include "runtime/graphics/mesh/Mesh.h"
#include "runtime/graphics/renderers/GraphicsSettings.h"
#include "runtime/graphics/renderers/MeshFilter.h"
#include "runtime/graphics/renderers/MeshRenderer.h"
#include "runtime/graphics/renderers/RendererScene.h"
#include "runtime/graphics/texture/RenderTexture.h"
#include "runtime/persistence/persistentmanager/PersistentManager.h"
#include "runtime/persistence/serializedfile/SerializedFile.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/Transform.h"
#include "tests/gi/GITestSupport.h"
#include "tests/support/CorruptedFiles.h"
#include "tests/support/LevelFile.h"
#include "tests/support/LevelReferences.h"
#include "tests/support/LoadedObjects.h"
#include "tests/support/ScopedSettings.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/gfx/RecordingGfxDevice.h"
#include "tests/support/gfx/RenderTextureTestSupport.h"
#include "tools/serializedfile/MemorySerializedFile.h"
#include "tools/serializedfile/SampleObjects.h"
#include "tools/serializedfile/SerializedFileWriter.h"

namespace CameraLevelTests
{
namespace
{
using Log = std::vector<std::string>;
// Global because the registered callback is a plain function without state of its own; SetUp and
// Render both empty it.
Log g_Rendered;

// Every camera the registry culls and renders on the recording device.
void NoteRender(Camera& camera)
{
    g_Rendered.push_back(camera.GetName());
}

// The level's local identifiers.
enum Local : int64_t
{
    kMesh = 1,
    kTexture,
    kFrontObject,
    kFrontTransform,
    kFrontCamera,
    kBackObject,
    kBackTransform,
    kBackCamera,
    kMirrorObject,
    kMirrorTransform,
    kMirrorCamera,
    kRockObject,
    kRockTransform,
    kRockFilter,
    kRockRenderer,
    kTreeObject,
    kTreeTransform,
    kTreeFilter,
    kTreeRenderer,
    kLocalCount
};

// Sets up a recording graphics device and a screen of 800 by 600, so cameras can render without a
// real device. The IDs it holds belong to the level loaded last.
class CameraLevelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CreatePathNamePersistentManager();
        EnableRenderTextures(m_Caps.Get());
        GlobalCallbacks::Get().beforeCameraRender.Register(&NoteRender);
        g_Rendered.clear();
    }
    void TearDown() override
    {
        // Unregistered so that cameras rendered by later tests do not add to the log.
        GlobalCallbacks::Get().beforeCameraRender.Unregister(&NoteRender);
        // Drops the active render texture before the loaded textures are deleted.
        RenderTexture::SetActive(nullptr);
        DeleteLoadedObjects();
        DestroyPersistentManager();
    }

    // Three cameras (the mirror one renders into a texture) and two mesh
    // renderers, written from live objects that are then destroyed.
    dynamic_array<uint8_t> WriteLevel(bool bigEndian)
    {
        // Sized for direct indexing by Local; slot 0 stays null and both loops below start at 1.
        std::vector<Object*> objects(kLocalCount, nullptr);
        Mesh* mesh = static_cast<Mesh*>(CreateObjectOfClass(Mesh::kClassID));
        mesh->SetName("quad");
        const Vector3f vertices[4] = {Vector3f(-1, -1, 0), Vector3f(1, -1, 0), Vector3f(1, 1, 0),
                                      Vector3f(-1, 1, 0)};
        const uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
        mesh->SetVertices(vertices, 4);
        mesh->SetTriangles(indices, 6, 0);
        objects[kMesh] = mesh;
        auto* texture = static_cast<RenderTexture*>(CreateObjectOfClass(RenderTexture::kClassID));
        texture->SetWidth(320);
        texture->SetHeight(240);
        objects[kTexture] = texture;

        // Files the object, its transform and its camera under their identifiers and returns the
        // camera for further settings.
        auto camera = [&](const char* name, float depth, Local object, Local transform, Local component)
        {
            GameObject* go = CreateGameObject(name, "Transform", nullptr);
            Camera* c = AddComponentTo<Camera>(*go);
            c->SetDepth(depth);
            objects[object] = go;
            objects[transform] = go->FindTransform();
            objects[component] = c;
            return c;
        };
        Camera* front = camera("front", 1.0f, kFrontObject, kFrontTransform, kFrontCamera);
        front->SetNormalizedViewportRect(Rectf(0.25f, 0.0f, 0.5f, 1.0f));
        front->SetOrthographic(true);
        front->SetBackgroundColor(ColorRGBAf(0.1f, 0.2f, 0.3f, 1.0f));
        camera("back", -1.0f, kBackObject, kBackTransform, kBackCamera)->SetCullingMask(0x00F0);
        // Has the highest depth, 5, so sorting by depth alone would render it last. It is expected
        // first because it draws into a texture.
        Camera* mirror = camera("mirror", 5.0f, kMirrorObject, kMirrorTransform, kMirrorCamera);
        mirror->SetTargetTexture(texture->GetInstanceID());
        mirror->SetRenderingPathSetting(3);

        auto renderer = [&](const char* name, float x, Local object, Local transform, Local filter, Local r)
        {
            GameObject* go = CreateGameObject(name, "Transform", nullptr);
            go->FindTransform()->SetPosition(Vector3f(x, 0, 0));
            MeshFilter* f = AddComponentTo<MeshFilter>(*go);
            MeshRenderer* m = AddComponentTo<MeshRenderer>(*go);
            f->SetSharedMesh(mesh);
            // The order follows the position: 3 for the rock and -4 for the tree, so a negative
            // value goes through the file as well.
            m->SetSortingOrder(int16_t(x));
            objects[object] = go;
            objects[transform] = go->FindTransform();
            objects[filter] = f;
            objects[r] = m;
        };
        renderer("rock", 3.0f, kRockObject, kRockTransform, kRockFilter, kRockRenderer);
        renderer("tree", -4.0f, kTreeObject, kTreeTransform, kTreeFilter, kTreeRenderer);

        SerializedFileWriter::Settings settings;
        settings.bigEndian = bigEndian;
        SerializedFileWriter writer(settings);
        {
            // Every object is named before the first one is added, because objects refer forward:
            // the front object has identifier 3 and its transform 4. A single loop would reach
            // such a reference before its target had a name.
            LevelReferences references;
            for (int64_t local = 1; local < kLocalCount; ++local)
                references.Name(*objects[uint64_t(local)], local);
            for (int64_t local = 1; local < kLocalCount; ++local)
                writer.AddEngineObject(local, *objects[uint64_t(local)]);
        }
        dynamic_array<uint8_t> file(kMemTempAlloc);
        EXPECT_TRUE(writer.Write(file));
        // The level brings the objects back.
        for (int64_t local : {kFrontObject, kBackObject, kMirrorObject, kRockObject, kTreeObject})
            DestroyGameObjectHierarchy(*static_cast<GameObject*>(objects[uint64_t(local)]));
        // Texture and mesh go after the game objects whose components refer to them.
        DestroyObjectWithChecks(texture, true);
        DestroyObjectWithChecks(mesh, true);
        return file;
    }

    // A failed ASSERT leaves only this function, and the test goes on. Loaded then returns null
    // for every identifier, which the tests check.
    void LoadLevel(const dynamic_array<uint8_t>& file, const char* name)
    {
        m_Path = m_Folder / name;
        m_IDs = StoreAndLoadLevel(m_Path, file);
        ASSERT_FALSE(m_IDs.empty());
    }
    // Identifier 5, the front camera, is found at index 4. The subtraction is cast to unsigned, so
    // 0 wraps to a huge index and yields null like any other identifier out of range. A wrong
    // class T also gives null.
    template <class T> T* Loaded(int64_t local)
    {
        return uint64_t(local - 1) < m_IDs.size()
                   ? dynamic_object_cast<T>(FindLiveObjectByInstanceID(m_IDs[uint64_t(local - 1)]))
                   : nullptr;
    }
    Log Render()
    {
        // Cleared for each call, so the returned copy holds this pass alone.
        g_Rendered.clear();
        GetCameraRegistry().RenderOffscreenCameras();
        GetCameraRegistry().RenderCameras(0);
        return g_Rendered;
    }
    // Destroys the game objects with their components only. The loaded mesh and texture stay until
    // DeleteLoadedObjects.
    void DestroyLevel()
    {
        for (int64_t local : {kFrontObject, kBackObject, kMirrorObject, kRockObject, kTreeObject})
            if (GameObject* go = Loaded<GameObject>(local))
                DestroyGameObjectHierarchy(*go);
    }

    ScopedTestScreen m_Screen{800, 600};
    ScopedGraphicsCaps m_Caps;
    RecordingGfxDevice m_Device;
    // Holds a pointer to m_Device, which is therefore declared first and destroyed later.
    ScopedCurrentGfxDevice m_Current{&m_Device};
    ScopedSurfaceRegistry m_Surfaces;
    TemporaryFolder m_Folder;
    std::string m_Path;
    std::vector<int32_t> m_IDs;
};
} // namespace

TEST_F(CameraLevelTest, ALoadedLevelRendersOffscreenFirstThenByDepthAndItsRenderersJoinAtTheNextUpdate)
{
    LoadLevel(WriteLevel(false), "level");
    MeshRenderer* rock = Loaded<MeshRenderer>(kRockRenderer);
    MeshRenderer* tree = Loaded<MeshRenderer>(kTreeRenderer);
    ASSERT_NE(rock, nullptr);
    ASSERT_NE(tree, nullptr);
    ASSERT_NE(rock->GetCachedMesh(), nullptr);
    EXPECT_EQ(rock->GetCachedMesh(), Loaded<Mesh>(kMesh));
    // Loaded renderers wait in the pending list until the frame start.
    EXPECT_FALSE(rock->IsInScene());
    ProcessPendingRendererUpdates(true);
    ASSERT_TRUE(rock->IsInScene());
    ASSERT_TRUE(tree->IsInScene());
    const AABB& bounds = GetRendererScene().GetBounds()[rock->GetSceneHandle()];
    // The quad reaches from -1 to 1 in x and y and is flat in z; the rock's position moves its
    // center to x 3.
    EXPECT_EQ(bounds.m_Center, Vector3f(3, 0, 0));
    EXPECT_EQ(bounds.m_Extent, Vector3f(1, 1, 0));

    // A camera's culling takes in pending renderers too, so the cameras
    // render once the renderers' wait was seen.
    EXPECT_EQ(Render(), (Log{"mirror", "back", "front"}));
    Camera* front = Loaded<Camera>(kFrontCamera);
    ASSERT_NE(front, nullptr);
    // The viewport (0.25, 0, 0.5, 1) on the screen of 800 by 600 gives x 200, width 400 and the
    // full height of 600.
    Rectf rect = front->GetPixelRect();
    EXPECT_EQ(rect, Rectf(200, 0, 400, 600));
    EXPECT_FLOAT_EQ(front->GetAspect(), 400.0f / 600.0f);
    // The mirror camera sees the whole of its loaded render texture.
    Camera* mirror = Loaded<Camera>(kMirrorCamera);
    ASSERT_NE(mirror, nullptr);
    EXPECT_EQ(mirror->GetPixelRect(), Rectf(0, 0, 320, 240));

    DestroyLevel();
    // Destroying the game objects has to take the cameras out of the registry and the renderers
    // out of the scene.
    EXPECT_EQ(GetCameraRegistry().GetCameraCount(), 0);
    EXPECT_EQ(GetRendererScene().GetNodeCount(), 0u);
}

TEST_F(CameraLevelTest, EveryClassReadsBackTheSameInBothByteOrders)
{
    for (bool bigEndian : {false, true})
    {
        std::string what = bigEndian ? "big endian" : "little endian";
        LoadLevel(WriteLevel(bigEndian), bigEndian ? "big" : "little");
        Camera* front = Loaded<Camera>(kFrontCamera);
        Camera* back = Loaded<Camera>(kBackCamera);
        Camera* mirror = Loaded<Camera>(kMirrorCamera);
        // Stops here on a missing camera, as the checks below dereference all three.
        ASSERT_TRUE(front && back && mirror) << what;
        EXPECT_EQ(front->GetDepth(), 1.0f) << what;
        EXPECT_TRUE(front->GetOrthographic()) << what;
        EXPECT_EQ(front->GetNormalizedViewportRect(), Rectf(0.25f, 0, 0.5f, 1)) << what;
        EXPECT_EQ(front->GetBackgroundColor(), ColorRGBAf(0.1f, 0.2f, 0.3f, 1.0f)) << what;
        // The mask shows a missed byte swap: 0x000000F0 with its bytes reversed would read as
        // 0xF0000000.
        EXPECT_EQ(back->GetCullingMask(), 0x00F0u) << what;
        EXPECT_EQ(mirror->GetRenderingPathSetting(), 3) << what;
        EXPECT_EQ(mirror->GetTargetTextureID(), Loaded<RenderTexture>(kTexture)->GetInstanceID()) << what;
        // WriteLevel does not set this value, so it checks that a default survives the trip. The
        // same goes for the tree's material count and probe usages below.
        EXPECT_EQ(mirror->GetStereoSeparation(), 0.022f) << what;

        MeshFilter* filter = Loaded<MeshFilter>(kTreeFilter);
        MeshRenderer* tree = Loaded<MeshRenderer>(kTreeRenderer);
        ASSERT_TRUE(filter && tree) << what;
        EXPECT_EQ(filter->GetSharedMeshID(), Loaded<Mesh>(kMesh)->GetInstanceID()) << what;
        EXPECT_EQ(tree->GetSortingOrder(), -4) << what;
        EXPECT_EQ(tree->GetMaterialCount(), 1) << what;
        EXPECT_EQ(tree->GetLightProbeUsage(), 1u) << what;
        EXPECT_EQ(tree->GetReflectionProbeUsage(), 1) << what;
        DestroyLevel();
        // Removes the mesh and texture too, so nothing of the first level is left when the second
        // one loads.
        DeleteLoadedObjects();
    }
}

TEST_F(CameraLevelTest, DamagedCopiesOfTheLevelReadWithoutCrashing)
{
    dynamic_array<uint8_t> level = WriteLevel(false);
    // Returns false if the bytes do not open as a file and true once everything read from them has
    // been used and destroyed. No read values are compared: getting through the calls is the test.
    auto open = [&](const uint8_t* bytes, uint64_t size)
    {
        int32_t result = 0;
        SerializedFile* file = OpenSerializedFileFromMemory(bytes, size, 0, result);
        if (file == nullptr)
            return false;
        // Scratch objects of every class the level holds take what reads.
        Camera* camera = static_cast<Camera*>(CreateObjectOfClass(Camera::kClassID));
        MeshRenderer* renderer = static_cast<MeshRenderer*>(CreateObjectOfClass(MeshRenderer::kClassID));
        MeshFilter* filter = static_cast<MeshFilter*>(CreateObjectOfClass(MeshFilter::kClassID));
        GraphicsSettings* settings =
            static_cast<GraphicsSettings*>(CreateObjectOfClass(GraphicsSettings::kClassID));
        Object* targets[4] = {camera, renderer, filter, settings};
        ReadEveryObjectInto(*file, targets, 4);
        // The file is released first, so the calls below work only with what the scratch objects
        // took from it.
        file->Release();
        // Damaged bytes can leave odd values in the fields, so the consistency checks run before
        // the getters and the bounds update that use those fields.
        camera->CheckConsistency();
        camera->GetPixelRect();
        camera->IsValidToRender();
        renderer->CheckConsistency();
        renderer->UpdateLocalAABB();
        for (Object* target : targets)
            DestroyObjectWithChecks(target, true);
        return true;
    };
    // The managers file's graphics settings, with a shader list and a
    // preloaded collection (references into nothing).
    GraphicsSettings* stored =
        static_cast<GraphicsSettings*>(CreateObjectOfClass(GraphicsSettings::kClassID));
    stored->GetAlwaysIncludedShaders().push_back(ShaderReference(0));
    stored->GetShaderSettings().useScreenSpaceShadows = true;
    // The braces matter: with parentheses around Settings() this line would declare a function and
    // not a writer.
    SerializedFileWriter writer{SerializedFileWriter::Settings()};
    writer.AddEngineObject(1, *stored);
    dynamic_array<uint8_t> managers(kMemTempAlloc);
    ASSERT_TRUE(writer.Write(managers));
    DestroyObjectWithChecks(stored, true);

    // The fixed seed gives the same sequence on every run, so a copy that fails can be produced
    // again.
    std::mt19937 random(20261216);
    for (const dynamic_array<uint8_t>* file : {&level, &managers})
    {
        // Cuts and bit flips go through the same lambda, and both files get both treatments.
        OpenEveryTruncation(*file, open, file == &level ? "camera level" : "managers");
        EXPECT_GT(OpenBitFlippedCopies(*file, open, random, 200), 0);
    }
}

TEST_F(CameraLevelTest, TheManagersFilesGraphicsSettingsReadBackTheSameInBothByteOrders)
{
    for (bool bigEndian : {false, true})
    {
        std::string what = bigEndian ? "big endian" : "little endian";
        GraphicsSettings* stored =
            static_cast<GraphicsSettings*>(CreateObjectOfClass(GraphicsSettings::kClassID));
        // Modes 0 and 2 both differ from the 1 that the untouched entry 2 reads back as, so
        // neither check could pass on a value left at its default.
        stored->GetBuiltinShaderSettings(0).m_Mode = 0;
        stored->GetBuiltinShaderSettings(1).m_Mode = 2;
        stored->GetAlwaysIncludedShaders().push_back(ShaderReference(0));
        stored->GetAlwaysIncludedShaders().push_back(ShaderReference(0));
        stored->GetShaderSettings().useScreenSpaceShadows = true;
        SerializedFileWriter::Settings settings;
        settings.bigEndian = bigEndian;
        SerializedFileWriter writer(settings);
        writer.AddEngineObject(1, *stored);
        dynamic_array<uint8_t> managers(kMemTempAlloc);
        ASSERT_TRUE(writer.Write(managers)) << what;
        DestroyObjectWithChecks(stored, true);

        int32_t result = 0;
        SerializedFile* file = OpenSerializedFileFromMemory(managers.data(), managers.size(), 0, result);
        ASSERT_NE(file, nullptr) << what;
        GraphicsSettings* read =
            static_cast<GraphicsSettings*>(CreateObjectOfClass(GraphicsSettings::kClassID));
        // The array holds a single target because the file holds a single object.
        Object* target[1] = {read};
        ReadEveryObjectInto(*file, target, 1);
        file->Release();
        EXPECT_EQ(read->GetBuiltinShaderSettings(0).m_Mode, 0) << what;
        EXPECT_EQ(read->GetBuiltinShaderSettings(1).m_Mode, 2) << what;
        EXPECT_EQ(read->GetBuiltinShaderSettings(2).m_Mode, 1) << what;
        // Both references are 0, so only their number can be told apart after reading.
        EXPECT_EQ(read->GetAlwaysIncludedShaders().size(), 2u) << what;
        EXPECT_TRUE(read->UseScreenSpaceShadows()) << what;
        DestroyObjectWithChecks(read, true);
    }
}
} // namespace CameraLevelTests
