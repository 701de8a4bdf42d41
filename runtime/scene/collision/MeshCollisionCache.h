#pragma once

#include <cstdint>
#include <type_traits>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/scene/collision/IPhysics.h"

class ReferenceRemapTransfer;

// The physics collision meshes made from one mesh, shared by every mesh
// collider that uses it: at most one triangle and one convex mesh, made on the
// first request, while the mesh is read when its usage flags ask for them, or
// from baked bytes stored with the mesh. The mesh owns the cache and passes
// itself to every call. Read on the reading thread before the mesh is visible;
// everything else on the main thread.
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
    CollisionMeshHandle GetTriangleMesh(Object* mesh) { return LazyGet(mesh, kCollisionMeshTriangle); }
    CollisionMeshHandle GetConvexMesh(Object* mesh) { return LazyGet(mesh, kCollisionMeshConvex); }
    // The mesh's usage flags, read once by the mesh and passed in.
    void CreateForUsageFlags(Object* mesh, int32_t meshUsageFlags);
    // The mesh's vertices or indices changed.
    void MarkMeshModified();
    void OnMeshLoaded() {}

    // Right after the mesh's "m_MeshUsageFlags", in every transfer variant.
    template <class TransferFunction> void Transfer(TransferFunction& transfer, Object* mesh);

    CollisionMeshHandle GetTriangleHandle() const { return m_TriangleMesh; }
    CollisionMeshHandle GetConvexHandle() const { return m_ConvexMesh; }
    bool IsMeshModified() const { return m_MeshModified; }

private:
    CollisionMeshHandle LazyGet(Object* mesh, int kind);
    // Makes the handles from what a read found; arrays left empty change nothing.
    void UseBakedData(Object* mesh, const dynamic_array<uint8_t>& convex,
                      const dynamic_array<uint8_t>& triangle, bool readFailed);

    CollisionMeshHandle m_ConvexMesh = nullptr;
    CollisionMeshHandle m_TriangleMesh = nullptr;
    bool m_MeshModified = false;
};

template <class TransferFunction> void MeshCollisionCache::Transfer(TransferFunction& transfer, Object* mesh)
{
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
        UseBakedData(mesh, convex, triangle, transfer.GetReader().IsOutOfBounds());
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
