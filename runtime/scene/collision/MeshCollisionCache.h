#pragma once

#include <cstdint>
#include <type_traits>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/scene/collision/IPhysics.h"

class Mesh;
class Object;
class ReferenceRemapTransfer;

// The physics collision meshes made from one mesh, shared by every mesh
// collider that uses it: at most one triangle and one convex mesh, made on the
// first request, while the mesh is read when its usage flags ask for them, or
// from baked bytes stored with the mesh. The mesh owns the cache and passes
// itself to every call. Read on the reading thread before the mesh is visible;
// everything else on the main thread.
//
// The scene knows the mesh only by name: the operations that read the mesh
// are templates over it, made where the mesh's own code calls them.
class MeshCollisionCache
{
public:
    // Usage-flag bits of the mesh that ask for collision meshes at load.
    static constexpr int32_t kMakeTriangleMeshOnLoad = 4;
    static constexpr int32_t kMakeConvexMeshOnLoad = 2;

    MeshCollisionCache() = default;
    ~MeshCollisionCache() { Cleanup(); }
    MeshCollisionCache(const MeshCollisionCache&) = delete;
    MeshCollisionCache& operator=(const MeshCollisionCache&) = delete;

    // Releases the triangle mesh, then the convex mesh. Keeps the modified flag.
    void Cleanup();
    CollisionMeshHandle GetTriangleMesh(Mesh* mesh) { return LazyGet(mesh, kCollisionMeshTriangle); }
    CollisionMeshHandle GetConvexMesh(Mesh* mesh) { return LazyGet(mesh, kCollisionMeshConvex); }
    // Makes what the mesh's "m_MeshUsageFlags" (read once) asks for: the
    // triangle mesh first, then the convex mesh.
    template <class MeshType> void CreateForUsageFlags(MeshType* mesh)
    {
        static_assert(std::is_same_v<MeshType, Mesh>, "the cache belongs to a mesh");
        CreateForFlags(mesh, mesh->GetMeshUsageFlags());
    }
    // The mesh's vertices or indices changed (in line: every write of a
    // sprite's positions tells it).
    void MarkMeshModified()
    {
        if (m_ConvexMesh != nullptr || m_TriangleMesh != nullptr)
            m_MeshModified = true;
    }
    void OnMeshLoaded() {}

    // Right after the mesh's "m_MeshUsageFlags", in every transfer variant.
    template <class TransferFunction, class MeshType>
    void Transfer(TransferFunction& transfer, MeshType* mesh);

    CollisionMeshHandle GetTriangleHandle() const { return m_TriangleMesh; }
    CollisionMeshHandle GetConvexHandle() const { return m_ConvexMesh; }
    bool IsMeshModified() const { return m_MeshModified; }

private:
    CollisionMeshHandle LazyGet(Mesh* mesh, int kind);
    void CreateForFlags(Mesh* mesh, int32_t meshUsageFlags);
    // Makes the handles from what a read found; arrays left empty change nothing.
    // owner is the mesh (as an object, for the reports).
    void UseBakedData(Object* owner, const dynamic_array<uint8_t>& convex,
                      const dynamic_array<uint8_t>& triangle, bool readFailed);

    CollisionMeshHandle m_ConvexMesh = nullptr;
    CollisionMeshHandle m_TriangleMesh = nullptr;
    bool m_MeshModified = false;
};

template <class TransferFunction, class MeshType>
void MeshCollisionCache::Transfer(TransferFunction& transfer, MeshType* mesh)
{
    static_assert(std::is_same_v<MeshType, Mesh>, "the cache belongs to a mesh");
    if constexpr (std::is_same_v<TransferFunction, ReferenceRemapTransfer>)
    {
        (void)transfer;
        (void)mesh;
    }
    else if constexpr (TransferFunction::IsReading())
    {
        dynamic_array<uint8_t> convex(kMemTempAlloc);
        dynamic_array<uint8_t> triangle(kMemTempAlloc);
        transfer.Transfer(convex, "m_BakedConvexCollisionMesh", 1);
        transfer.Align();
        transfer.Transfer(triangle, "m_BakedTriangleCollisionMesh", 1);
        transfer.Align();
        UseBakedData(static_cast<Object*>(mesh), convex, triangle, transfer.GetReader().IsOutOfBounds());
    }
    else
    {
        // This engine never produces baked bytes: both arrays are written empty.
        (void)mesh;
        dynamic_array<uint8_t> none(kMemTempAlloc);
        transfer.Transfer(none, "m_BakedConvexCollisionMesh", 1);
        transfer.Align();
        transfer.Transfer(none, "m_BakedTriangleCollisionMesh", 1);
        transfer.Align();
    }
}
