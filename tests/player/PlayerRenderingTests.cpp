/*
 * Writes a small level to a temporary file, loads it through the persistent manager and checks
 * when its camera and its renderer become known to the rendering side. The level is built from
 * live objects that are given local identifiers, serialized and then destroyed, so what is looked
 * up afterwards comes from the file. One run of the player loop then separates what loading does
 * from what a frame does.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/graphics/camera/Camera.h"
#include "runtime/graphics/camera/CameraRegistry.h"
#include "runtime/graphics/mesh/Mesh.h"
#include "runtime/graphics/renderers/MeshFilter.h"
#include "runtime/graphics/renderers/MeshRenderer.h"
#include "runtime/graphics/renderers/RendererScene.h"
#include "runtime/persistence/persistentmanager/PersistentManager.h"
#include "runtime/player/PlayerLoop.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/Transform.h"
#include "tests/support/LevelFile.h"
#include "tests/support/LevelReferences.h"
#include "tests/support/LoadedObjects.h"
#include "tests/support/TemporaryFolder.h"
#include "tools/serializedfile/SampleObjects.h"
#include "tools/serializedfile/SerializedFileWriter.h"

namespace
{
// Local identifiers of the level's objects, which also index the vector they are written from.
// They start at 1, so entry 0 stays null, and kLocalCount is 9, so the loops cover 1 to 8.
enum Local : int64_t
{
    kMesh = 1,
    kCameraObject,
    kCameraTransform,
    kCamera,
    kRockObject,
    kRockTransform,
    kRockFilter,
    kRockRenderer,
    kLocalCount
};

template <class T> T* AddTo(GameObject& gameObject)
{
    EngineString error;
    return static_cast<T*>(AddComponentOfClass(gameObject, T::kClassID, nullptr, error));
}

// The player's start-up installs the renderer scene's steps: a level's
// renderers join the scene at the next frame's renderer updates, and its
// cameras are in the registry the frame renders.
class PlayerRenderingTest : public ::testing::Test
{
protected:
    void SetUp() override { CreatePathNamePersistentManager(); }
    // The game objects go first with their components, then whatever else was loaded, such as the
    // mesh, and the persistent manager last. If the level was never loaded, Loaded returns null
    // and the loop does nothing.
    void TearDown() override
    {
        for (int64_t local : {kCameraObject, kRockObject})
            if (GameObject* go = Loaded<GameObject>(local))
                DestroyGameObjectHierarchy(*go);
        DeleteLoadedObjects();
        DestroyPersistentManager();
    }

    // A failed assertion in here leaves only this function, so the caller has to check what Loaded
    // returns before using it.
    void WriteAndLoadLevel()
    {
        std::vector<Object*> objects(kLocalCount, nullptr);
        Mesh* mesh = static_cast<Mesh*>(CreateObjectOfClass(Mesh::kClassID));
        const Vector3f vertices[3] = {Vector3f(-1, -1, 0), Vector3f(1, -1, 0), Vector3f(0, 1, 0)};
        const uint32_t indices[3] = {0, 1, 2};
        mesh->SetVertices(vertices, 3);
        mesh->SetTriangles(indices, 3, 0);
        objects[kMesh] = mesh;
        GameObject* cameraObject = CreateGameObject("eye", "Transform", nullptr);
        objects[kCameraObject] = cameraObject;
        objects[kCameraTransform] = cameraObject->FindTransform();
        objects[kCamera] = AddTo<Camera>(*cameraObject);
        GameObject* rock = CreateGameObject("rock", "Transform", nullptr);
        objects[kRockObject] = rock;
        objects[kRockTransform] = rock->FindTransform();
        MeshFilter* filter = AddTo<MeshFilter>(*rock);
        filter->SetSharedMesh(mesh);
        objects[kRockFilter] = filter;
        objects[kRockRenderer] = AddTo<MeshRenderer>(*rock);

        SerializedFileWriter writer(SerializedFileWriter::Settings{});
        {
            // Every object is named before the first is written, because the objects refer to one
            // another: the filter, for example, points at the mesh.
            LevelReferences references;
            for (int64_t local = 1; local < kLocalCount; ++local)
                references.Name(*objects[uint64_t(local)], local);
            for (int64_t local = 1; local < kLocalCount; ++local)
                writer.AddEngineObject(local, *objects[uint64_t(local)]);
        }
        dynamic_array<uint8_t> file(kMemTempAlloc);
        ASSERT_TRUE(writer.Write(file));
        // The mesh belongs to no game object, so destroying the two hierarchies does not remove it
        // and it needs its own call.
        DestroyGameObjectHierarchy(*cameraObject);
        DestroyGameObjectHierarchy(*rock);
        DestroyObjectWithChecks(mesh, true);

        m_IDs = StoreAndLoadLevel(m_Folder / "level", file);
        ASSERT_FALSE(m_IDs.empty());
    }
    // Turns a local identifier into the loaded object: kRockRenderer is 8 and so reads m_IDs[7].
    // The result is null when the identifier is out of range, the object is not alive or it is not
    // a T. Identifier 0 wraps to a huge unsigned index and is also out of range.
    template <class T> T* Loaded(int64_t local)
    {
        return uint64_t(local - 1) < m_IDs.size()
                   ? dynamic_object_cast<T>(FindLiveObjectByInstanceID(m_IDs[uint64_t(local - 1)]))
                   : nullptr;
    }

    TemporaryFolder m_Folder;
    std::vector<int32_t> m_IDs;
};

TEST_F(PlayerRenderingTest, ALoadedLevelsRenderersJoinTheSceneAfterOneFrameAndItsCamerasAreRegistered)
{
    // The count is compared with its earlier value, so nodes already in the scene do not matter.
    const uint64_t before = GetRendererScene().GetNodeCount();
    WriteAndLoadLevel();
    MeshRenderer* renderer = Loaded<MeshRenderer>(kRockRenderer);
    Camera* camera = Loaded<Camera>(kCamera);
    ASSERT_NE(renderer, nullptr);
    ASSERT_NE(camera, nullptr);
    EXPECT_TRUE(GetCameraRegistry().Contains(*camera));
    // Loading alone registers the camera, but the renderer waits for the frame run below.
    EXPECT_FALSE(renderer->IsInScene());

    PlayerLoop(true, true, nullptr);
    EXPECT_EQ(GetRendererScene().GetNodeCount(), before + 1);
    ASSERT_TRUE(renderer->IsInScene());
    // The scene handle is an index into the node array, and the node there must point back at this
    // renderer. The handle is read only after IsInScene has been asserted.
    EXPECT_EQ(GetRendererScene().GetNodes()[renderer->GetSceneHandle()].renderer, renderer);
}
} // namespace
