/*
 * Loads a stored mesh whose baked triangle collision bytes are either intact or damaged, and
 * checks the collision mesh that results. The bytes are baked once from a one-triangle source,
 * placed in a StoredMesh, written as a mesh object file and read into a fresh mesh.
 */
#include "runtime/foundation/math/Matrix4x4f.h"
#include "runtime/graphics/mesh/Mesh.h"
#include "runtime/physics/PhysicsModule.h"
#include "tests/physics/PhysicsTestSupport.h"
#include "tests/support/ObjectFiles.h"
#include "tests/support/ReportCapture.h"

namespace
{
// A stored mesh carrying baked collision bytes, which this engine never writes itself.
struct StoredMesh
{
    int32_t m_MeshUsageFlags = 0;
    dynamic_array<uint8_t> convex{kMemTempAlloc};
    dynamic_array<uint8_t> triangle{kMemTempAlloc};
    // No vertices or indices are stored, so a collision mesh present after loading can only come
    // from the baked bytes.
    template <class T> void Transfer(T& transfer)
    {
        EngineString name("baked");
        transfer.Transfer(name, "m_Name");
        TRANSFER(m_MeshUsageFlags);
        transfer.Transfer(convex, "m_BakedConvexCollisionMesh", 1);
        transfer.Align();
        transfer.Transfer(triangle, "m_BakedTriangleCollisionMesh", 1);
        transfer.Align();
    }
};

Mesh* MakeTriangle()
{
    // The caller has to destroy the returned mesh.
    Mesh* mesh = dynamic_object_cast<Mesh>(CreateObjectOfClass(Mesh::kClassID));
    const Vector3f corners[3] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    mesh->SetVertices(corners, 3);
    const uint32_t indices[3] = {0, 1, 2};
    mesh->SetTriangles(indices, 3, 0);
    return mesh;
}
} // namespace

TEST_F(PhysicsTest, AMeshWithDamagedBakedBytesLoadsWithoutCollisionMeshAndSaysSo)
{
    Mesh* source = MakeTriangle();
    StoredMesh stored;
    ASSERT_TRUE(GetPhysicsModule()->BakeCollisionMesh(source, kCollisionMeshTriangle, 3, stored.triangle));
    // The baked bytes are in stored.triangle by now, so the source is no longer needed.
    DestroyObjectWithChecks(source, true);

    for (bool damaged : {false, true})
    {
        StoredMesh copy;
        copy.triangle = stored.triangle;
        // Flipping every bit keeps the length right, so only the contents can be refused.
        if (damaged)
            for (uint8_t& byte : copy.triangle)
                byte = uint8_t(~byte);
        dynamic_array<uint8_t> file = WriteStoredValueFile(Mesh::kClassID, "Mesh", copy);
        Mesh* mesh = CreateScratchObject<Mesh>();
        // Made before the read, since the report is raised while the object loads.
        ReportCapture capture;
        ReadObjectFileInto(file, *mesh);
        if (damaged)
        {
            EXPECT_EQ(mesh->GetCollisionCache().GetTriangleHandle(), nullptr);
            EXPECT_TRUE(capture.Contains("is not valid cooked data")) << "the mesh says why";
        }
        else
        {
            ASSERT_NE(mesh->GetCollisionCache().GetTriangleHandle(), nullptr);
            EXPECT_EQ(static_cast<physkit::TriangleMesh*>(mesh->GetCollisionCache().GetTriangleHandle())
                          ->GetNbTriangles(),
                      1u);
        }
        DestroyObjectWithChecks(mesh, true);
    }
}
