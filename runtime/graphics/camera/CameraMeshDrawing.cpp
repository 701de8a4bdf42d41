/*
 * Draws meshes immediately through the current device. The matrix overloads set the device's view
 * and world, then go through DrawMeshWithChannels, which collects the vertex streams and passes
 * them to DrawSubMeshWithStreams for the actual draw call. Device matrices are the shared state
 * here, and the matrix overloads put them back when they finish.
 */
#include "runtime/graphics/camera/CameraMeshDrawing.h"

#include "runtime/foundation/math/Matrix4x4f.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/graphics/camera/Camera.h"
#include "runtime/graphics/camera/CameraRegistry.h"
#include "runtime/graphics/mesh/Mesh.h"

namespace
{
// Keeps the index inside the mesh: with 3 sub-meshes, 5 becomes 2, 1 stays 1 and -1 becomes 0. A
// count of 0 is handled first, because count - 1 would wrap around in unsigned arithmetic.
uint32_t ClampSubMesh(const Mesh& mesh, int32_t subMesh)
{
    uint32_t count = mesh.GetSubMeshCount();
    if (count == 0 || subMesh < 0)
        return 0;
    return uint32_t(subMesh) < count ? uint32_t(subMesh) : count - 1;
}

// The camera being rendered, when it is still alive.
const Camera* CurrentCamera()
{
    CameraRegistry* registry = GetCameraRegistryPtr();
    int32_t id = registry != nullptr ? registry->GetCurrentCameraID() : 0;
    if (id == 0)
        return nullptr;
    Object* object = FindLiveObjectByInstanceID(id);
    // The ID may belong to another kind of object, so the class ID is compared before the
    // static_cast.
    return object != nullptr && object->GetClassID() == Camera::kClassID ? static_cast<const Camera*>(object)
                                                                         : nullptr;
}
} // namespace

void DrawSubMeshWithStreams(const MeshDrawBuffers& streams, const Mesh& mesh, ChannelMask channels,
                            int32_t subMesh)
{
    if (mesh.GetSubMeshCount() == 0)
        return;
    GfxDevice& device = GetGfxDevice();
    bool tessellation =
        device.IsShaderStageActive(kShaderStageHull) || device.IsShaderStageActive(kShaderStageDomain);
    DrawRange range = mesh.GetSubMeshForRendering(ClampSubMesh(mesh, subMesh), tessellation);
    if (range.indexCount == 0)
        return;
    device.DrawBuffers(streams.indexBuffer, streams.streams, int(streams.streamCount), &range, 1,
                       streams.vertexDeclaration, channels);
}

void DrawMeshWithChannels(ChannelMask channels, Mesh& mesh, int32_t subMesh)
{
    MeshDrawBuffers streams;
    if (mesh.CollectVertexStreams(streams, channels, nullptr, false))
        DrawSubMeshWithStreams(streams, mesh, channels, subMesh);
}

void DrawMeshWithMatrix(ChannelMask channels, Mesh& mesh, const Matrix4x4f& matrix, int32_t subMesh,
                        uint32_t transformType)
{
    GfxDevice& device = GetGfxDevice();
    Matrix4x4f savedWorld = device.GetWorldMatrix();
    Matrix4x4f savedView = device.GetViewMatrix();
    // Without a live current camera the device keeps the view it had. The view is set before the
    // world matrix, since setting the view resets the world.
    if (const Camera* camera = CurrentCamera())
        device.SetViewMatrix(camera->GetWorldToCameraMatrix());
    device.SetWorldMatrixAndType(matrix, transformType);
    // Negative indices are caught here, so they mean the whole mesh and never reach the clamp,
    // which would turn them into sub-mesh 0.
    if (subMesh < 0)
    {
        for (uint32_t i = 0; i < mesh.GetSubMeshCount(); ++i)
            DrawMeshWithChannels(channels, mesh, int32_t(i));
    }
    else
    {
        DrawMeshWithChannels(channels, mesh, subMesh);
    }
    // Setting the view resets the world matrix, so the world goes back last.
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}

void DrawMeshWithMatrix(ChannelMask channels, Mesh& mesh, const Matrix4x4f& matrix, int32_t subMesh)
{
    DrawMeshWithMatrix(channels, mesh, matrix, subMesh, 1);
}

void DrawMeshDynamic(ChannelMask channels, Mesh& mesh, int32_t subMesh)
{
    DrawMeshWithChannels(channels, mesh, subMesh);
}
