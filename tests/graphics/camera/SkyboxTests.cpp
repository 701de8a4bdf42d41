/*
 * Checks the meshes and matrices a skybox is drawn with, and the life of its vertex buffer. Six
 * passes can be drawn as cube faces and other counts use a sphere, so both meshes are examined
 * vertex by vertex. The matrices have to centre the box on the camera and keep it from being
 * clipped.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "runtime/gfxdevice/GfxPluginEvents.h"
#include "runtime/graphics/camera/Camera.h"
#include "runtime/graphics/camera/Skybox.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/Transform.h"
#include "runtime/shaders/Material.h"
#include "tests/support/gfx/RecordingGfxDevice.h"

TEST(Skybox, TheCubeHasSixFacesOfTwoTriangles)
{
    const SkyboxCubeVertex* cube = GetSkyboxCubeVertices();
    // That is 36 vertices of 24 bytes: three position floats, a 32-bit colour and two uv floats.
    EXPECT_EQ(sizeof(SkyboxCubeVertex) * kSkyboxCubeVertexCount, 864u);
    // Corners 0 and 3 match, as do 2 and 4: the two triangles share the quad's diagonal.
    const float uv[6][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 1}, {1, 0}, {0, 0}};
    // The face normal is the coordinate every corner of the face shares.
    const int axis[6] = {2, 2, 0, 0, 1, 1};
    // Together with axis this gives the face order +Z, -Z, +X, -X, +Y, -Y. Face 2, vertices 12 to
    // 17, has x = 1 at its six corners.
    const float sign[6] = {1, -1, 1, -1, 1, -1};
    for (int face = 0; face < 6; ++face)
        for (int v = 0; v < 6; ++v)
        {
            const SkyboxCubeVertex& vertex = cube[face * 6 + v];
            EXPECT_EQ(vertex.color, 0xFFFFFFFFu);
            EXPECT_EQ(vertex.uv[0], uv[v][0]) << face << " " << v;
            EXPECT_EQ(vertex.uv[1], uv[v][1]) << face << " " << v;
            EXPECT_EQ(vertex.position[axis[face]], sign[face]) << face << " " << v;
            for (float coordinate : vertex.position)
                EXPECT_EQ(std::fabs(coordinate), 1.0f);
        }
}

TEST(Skybox, TheSphereIsUnitAndFinerNearTheHorizon)
{
    dynamic_array<SkyboxSphereVertex> sphere(kMemTempAlloc);
    BuildSkyboxSphere(sphere);
    ASSERT_EQ(sphere.size() % 3, 0u);
    // Three even subdivisions give 512 triangles; the horizon refinements add more.
    EXPECT_GT(sphere.size(), 512u * 3);
    // Both bands have a total height of 0.5, and on a sphere equal height means equal area. An
    // evenly divided mesh would give similar counts, so a lead near the horizon shows the
    // refinement.
    int nearHorizon = 0, nearPole = 0;
    for (const SkyboxSphereVertex& v : sphere)
    {
        float length = std::sqrt(v.position[0] * v.position[0] + v.position[1] * v.position[1] +
                                 v.position[2] * v.position[2]);
        EXPECT_NEAR(length, 1.0f, 1e-5f);
        EXPECT_EQ(v.uv[1], v.position[1]);
        nearHorizon += std::fabs(v.position[1]) < 0.25f;
        nearPole += std::fabs(v.position[1]) > 0.75f;
    }
    EXPECT_GT(nearHorizon, nearPole);
}

TEST(Skybox, SixPassesDrawFacesOtherCountsTheSphere)
{
    EXPECT_TRUE(SkyboxDrawsSixFaces(6, false));
    EXPECT_FALSE(SkyboxDrawsSixFaces(6, true));
    EXPECT_FALSE(SkyboxDrawsSixFaces(5, false));
    EXPECT_FALSE(SkyboxDrawsSixFaces(7, false));
}

TEST(Skybox, TheProjectionNeverClipsAtTheFarPlane)
{
    GameObject* object = CreateGameObject("camera", "Transform", nullptr);
    EngineString error;
    Camera* camera = static_cast<Camera*>(AddComponentOfClass(*object, Camera::kClassID, nullptr, error));
    camera->SetNear(1.0f);
    camera->SetFar(50.0f);
    object->QueryComponent<Transform>()->SetPosition(Vector3f(4, 5, 6));
    for (bool orthographic : {false, true})
    {
        camera->SetOrthographic(orthographic);
        Matrix4x4f projection = MakeSkyboxProjection(*camera);
        // The near term uses 0.01, not the camera's near of 1, and the far of 50 does not enter.
        // At z = -1e6, clip.z is about 999999 and clip.w is 1e6, a depth of 0.999999, just under
        // the limit of 1.
        EXPECT_EQ(projection.Get(2, 2), -0.999999f);
        EXPECT_EQ(projection.Get(3, 2), -1.0f);
        EXPECT_EQ(projection.Get(2, 3), -1.999999f * 0.01f);
        // A point far beyond the far plane still lands inside the depth range.
        Vector4f clip(0, 0, 0, 0);
        const float z = -1e6f;
        clip.z = projection.Get(2, 2) * z + projection.Get(2, 3);
        clip.w = projection.Get(3, 2) * z;
        EXPECT_LT(clip.z / clip.w, 1.0f) << orthographic;
    }
    Matrix4x4f world = MakeSkyboxWorldMatrix(*camera);
    // A cube corner at x = 1 moves out to 500, well past the far plane at 50, which is why the
    // projection must not clip there.
    EXPECT_EQ(world.Get(0, 0), 500.0f);
    EXPECT_EQ(world.MultiplyPoint3(Vector3f(0, 0, 0)), Vector3f(4, 5, 6));
    DestroyGameObjectHierarchy(*object);
}

// The cube's buffer, made on the first face drawn, goes when the device
// announces its shutdown; the next draw makes a new one.
TEST(Skybox, TheDevicesShutdownDeletesTheBuffers)
{
    RecordingGfxDevice device;
    ScopedCurrentGfxDevice current(&device);
    Material* material = Material::NewMaterialObject();
    // Drops a buffer that an earlier draw may have left; with one in place the first face would
    // create nothing and the count below would be 0.
    ReleaseSkyboxBuffers();
    device.ClearCalls();
    DrawSkyboxFace(*material, 0);
    DrawSkyboxFace(*material, 1);
    EXPECT_EQ(device.CountCalls("CreateVertexBuffer"), 1);
    EXPECT_EQ(device.CountCalls("DeleteBuffer"), 0);
    RaiseGfxDeviceEvent(nullptr, kGfxRendererOpenGLES3x, kGfxDeviceEventInitialize);
    EXPECT_EQ(device.CountCalls("DeleteBuffer"), 0);
    RaiseGfxDeviceEvent(nullptr, kGfxRendererOpenGLES3x, kGfxDeviceEventShutdown);
    EXPECT_EQ(device.CountCalls("DeleteBuffer"), 1);
    DrawSkyboxFace(*material, 0);
    EXPECT_EQ(device.CountCalls("CreateVertexBuffer"), 2);
    // The last buffer was made on this device, so it has to go before the device does.
    ReleaseSkyboxBuffers();
    DestroyObjectUnchecked(material);
}
