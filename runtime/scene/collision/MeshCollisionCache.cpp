/*
 * Fills and empties the two collision mesh handles of one mesh through the installed physics
 * module. The usage flags and the first request cook a mesh only while its handle is null, whereas
 * valid baked bytes replace a handle that is already there. Each handle goes back through the
 * release call of its own kind.
 */
#include "runtime/scene/collision/MeshCollisionCache.h"

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/math/Matrix4x4f.h"
#include "runtime/foundation/object/Object.h"

void MeshCollisionCache::Cleanup()
{
    // Once the module has shut down with its kit, the handles are only forgotten.
    IPhysics* physics = GetPhysicsModule();
    if (m_TriangleMesh != nullptr && physics != nullptr)
        physics->ReleaseTriangleMesh(m_TriangleMesh);
    if (m_ConvexMesh != nullptr && physics != nullptr)
        physics->ReleaseConvexMesh(m_ConvexMesh);
    // Nulled in either case, so a second Cleanup, such as the destructor's, releases nothing
    // twice.
    m_TriangleMesh = nullptr;
    m_ConvexMesh = nullptr;
}

CollisionMeshHandle MeshCollisionCache::LazyGet(Mesh* mesh, int kind)
{
    // A reference to the member, so the assignment below fills the cache itself.
    CollisionMeshHandle& handle = kind == kCollisionMeshConvex ? m_ConvexMesh : m_TriangleMesh;
    if (handle != nullptr || GetPhysicsModule() == nullptr)
        return handle;
    Matrix4x4f identity;
    identity.SetIdentity();
    // Transform type 0 leaves the vertices untransformed; the identity only fills the parameter. A
    // failed cooking stores null, so the next request tries again.
    handle = GetPhysicsModule()->CreateCollisionMesh(mesh, kind, identity, 0);
    return handle;
}

void MeshCollisionCache::CreateForFlags(Mesh* mesh, int32_t meshUsageFlags)
{
    Matrix4x4f identity;
    identity.SetIdentity();
    // The bits are tested one by one: flags of 6 ask for both meshes, 4 for the triangle mesh
    // alone.
    if ((meshUsageFlags & kMakeTriangleMeshOnLoad) != 0 && m_TriangleMesh == nullptr)
        m_TriangleMesh = GetPhysicsModule()->CreateCollisionMesh(mesh, kCollisionMeshTriangle, identity, 0);
    if ((meshUsageFlags & kMakeConvexMeshOnLoad) != 0 && m_ConvexMesh == nullptr)
        m_ConvexMesh = GetPhysicsModule()->CreateCollisionMesh(mesh, kCollisionMeshConvex, identity, 0);
}

void MeshCollisionCache::UseBakedData(Object* owner, const dynamic_array<uint8_t>& convex,
                                      const dynamic_array<uint8_t>& triangle, bool readFailed)
{
    if (convex.empty() && triangle.empty())
        return;
    int32_t instanceID = owner != nullptr ? owner->GetInstanceID() : 0;
    const char* name = owner != nullptr ? owner->GetName() : "";
    if (readFailed)
    {
        // Bytes of a damaged stream are not handed to the physics kit.
        ReportMessageFormat(kLogModeError, instanceID, __LINE__,
                            "The baked collision data of mesh '%s' could not be read and is ignored.", name);
        return;
    }
    IPhysics* physics = GetPhysicsModule();
    struct Baked
    {
        const dynamic_array<uint8_t>& bytes;
        int convex;
        CollisionMeshHandle& handle;
    };
    // The entries refer to the members, so the loop writes the cache directly. Refused convex
    // bytes do not stop the triangle mesh from being made.
    Baked baked[] = {{convex, 1, m_ConvexMesh}, {triangle, 0, m_TriangleMesh}};
    for (Baked& entry : baked)
    {
        if (entry.bytes.empty())
            continue;
        uint32_t length = uint32_t(entry.bytes.size());
        if (!physics->IsValidCookedData(entry.convex, entry.bytes.data(), length))
        {
            ReportMessageFormat(
                kLogModeError, instanceID, __LINE__,
                "The baked %s collision mesh of mesh '%s' is not valid cooked data and is ignored; the "
                "collision mesh is cooked from the mesh's geometry when it is needed.",
                entry.convex ? "convex" : "triangle", name);
            continue;
        }
        // A mesh read again in place lets go of the collision mesh it had.
        if (entry.handle != nullptr)
        {
            if (entry.convex)
                physics->ReleaseConvexMesh(entry.handle);
            else
                physics->ReleaseTriangleMesh(entry.handle);
            entry.handle = nullptr;
        }
        // If this gives null, LazyGet cooks from the geometry on the next request.
        entry.handle = physics->CreateCollisionMeshFromCookedData(entry.convex, entry.bytes.data(), length);
    }
}
