// Feeds arbitrary bytes as the stored data of one mesh and makes collision
// meshes of it: the first byte picks the file's byte order (bit 0), a convex
// or a triangle mesh (bit 1) and a negative scale (bit 2); the rest are the
// mesh's bytes, baked collision bytes included, which the physics module
// checks as the mesh loads. The mesh's positions and triangles are then
// extracted, cooked and made into a kit mesh that a ray is cast against.

#include <cstdarg>
#include <cstdint>
#include <cstdlib>

#include "platform/physics3d/KitScene.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/math/Matrix4x4f.h"
#include "runtime/foundation/startup/EngineStartUp.h"
#include "runtime/graphics/mesh/Mesh.h"
#include "runtime/graphics/mesh/MeshLibrary.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/persistence/typetree/TypeTree.h"
#include "runtime/physics/CollisionMeshData.h"
#include "runtime/physics/PhysicsKitGlue.h"
#include "runtime/physics/PhysicsModule.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scene/collision/IPhysics.h"
#include "tools/serializedfile/SerializedFileWriter.h"
#include "tools/serializedfile/StoredBytesReader.h"

namespace
{
// Cooking grows with the mesh; a run stays short whatever the bytes ask for.
constexpr uint32_t kMostVertices = 4096;
constexpr uint32_t kMostIndices = 3 * 4096;

int Quiet(int, const char*, va_list)
{
    return 0;
}
void QuietReport(const char*, int32_t, const char*, int32_t, uint32_t, int32_t, int32_t, void*) {}

void Start()
{
    static const EngineLibraryStartUp libraries[] = {PersistenceStartUp(), SceneStartUp(), MeshStartUp(),
                                                     PhysicsStartUp()};
    EngineStartUpOptions options;
    options.libraries = libraries;
    if (!StartEngine(options) || GetPhysicsModule() == nullptr || GetPhysicsScene() == nullptr)
        abort();
    SetConsoleOutputHook(&Quiet);
    SetLogMessageCallback(&QuietReport);
}

const TypeTree& Layout()
{
    static TypeTree* tree = nullptr;
    if (tree == nullptr)
    {
        tree = new TypeTree();
        Mesh mesh(kMemBaseObject, kCreateObjectFromNonMainThread);
        SerializedFileWriter::BuildValueTypeTree(mesh, Mesh::GetClassStringStatic(), *tree);
    }
    return *tree;
}

uint32_t IndexCount(const Mesh& mesh)
{
    uint32_t count = 0;
    for (uint32_t s = 0; s < mesh.GetSubMeshCount(); ++s)
        count += mesh.GetSubMesh(s).indexCount;
    return count;
}

// A ray down through the mesh's bounds, against a static actor of it.
void CastAgainst(CollisionMeshHandle handle, bool convex, const Mesh& mesh)
{
    physkit::Geometry geometry;
    geometry.type = convex ? physkit::kGeometryConvexMesh : physkit::kGeometryTriangleMesh;
    if (convex)
        geometry.convexMesh = static_cast<physkit::ConvexMesh*>(handle);
    else
        geometry.triangleMesh = static_cast<physkit::TriangleMesh*>(handle);
    physkit::RigidStatic* actor = GetPhysicsSDK()->CreateRigidStatic(physkit::Pose{});
    actor->CreateShape(geometry, nullptr, physkit::kShapeSceneQuery);
    GetPhysicsScene()->AddActor(*actor);
    Vector3f center = mesh.GetBounds().m_Center;
    physkit::RaycastCallback hits(nullptr, 0);
    GetPhysicsScene()->Raycast(physkit::Vec3{center.x, center.y + 1000.0f, center.z}, physkit::Vec3{0, -1, 0},
                               2000.0f, hits, physkit::kHitUV, physkit::QueryFilterData(), nullptr);
    actor->Release();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = (Start(), true);
    (void)started;
    if (size == 0)
        return 0;
    const bool bigEndian = (data[0] & 1) != 0;
    const bool convex = (data[0] & 2) != 0;
    const int scaleFlags = (data[0] & 4) != 0 ? kCollisionScaleFlipNormals : 0;
    Mesh mesh(kMemBaseObject, kCreateObjectFromNonMainThread);
    // A mesh that read only in part is used all the same.
    ReadStoredBytesInto(mesh, Layout(), data + 1, size - 1, bigEndian);
    mesh.OnLoaded(kAwakeFromLoadFromFile);
    if (mesh.GetVertexCount() > kMostVertices || IndexCount(mesh) > kMostIndices)
        return 0;

    dynamic_array<Vector3f> positions(kMemTempAlloc);
    dynamic_array<uint16_t> indices(kMemTempAlloc);
    dynamic_array<uint32_t> remap(kMemTempAlloc);
    if (ExtractCollisionData(mesh, positions, indices, remap))
    {
        for (uint16_t index : indices)
            if (index >= positions.size())
                abort();
        for (uint32_t old = 0; old < remap.size(); ++old)
            if (remap[old] >= positions.size())
                abort();
    }
    Matrix4x4f mirror;
    mirror.SetScale(Vector3f(-1, 1, 1));
    IPhysics& module = *GetPhysicsModule();
    int kind = convex ? kCollisionMeshConvex : kCollisionMeshTriangle;
    if (CollisionMeshHandle handle = module.CreateCollisionMesh(&mesh, kind, mirror, scaleFlags))
    {
        CastAgainst(handle, convex, mesh);
        if (convex)
            module.ReleaseConvexMesh(handle);
        else
            module.ReleaseTriangleMesh(handle);
    }
    dynamic_array<uint8_t> baked(kMemTempAlloc);
    if (module.BakeCollisionMesh(&mesh, kind, 0, baked) &&
        !module.IsValidCookedData(convex ? 1 : 0, baked.data(), uint32_t(baked.size())))
        abort();
    return 0;
}
