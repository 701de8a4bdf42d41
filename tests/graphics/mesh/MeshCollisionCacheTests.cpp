/*
 * Follows a mesh's collision data from creation to release by replacing the physics module with a
 * recorder. Meshes are loaded from a small serialized file or created directly, and the cache then
 * takes baked bytes, cooks at load, or cooks on first use. Each request to the module is noted
 * with its kind and handle, so the tests compare whole call sequences, including the order of
 * releases. The fixture keeps the recorder installed until the loaded meshes are gone, because
 * deleting a mesh calls back into it.
 */
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/foundation/math/Matrix4x4f.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/graphics/mesh/Mesh.h"
#include "runtime/persistence/persistentmanager/PersistentManager.h"
#include "runtime/persistence/serialize/CopySerialized.h"
#include "runtime/scene/collision/MeshCollisionCache.h"
#include "tests/support/LoadedObjects.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/TemporaryFolder.h"
#include "tools/serializedfile/SerializedFileWriter.h"

namespace
{
// One request to the module. Kind is 0 for a triangle mesh and 1 for a convex one, and length is
// filled in only for baked data. The memberwise comparison lets a test check a whole sequence at
// once.
struct PhysicsCall
{
    std::string operation;
    int kind;
    uint32_t length;
    CollisionMeshHandle handle;
    bool operator==(const PhysicsCall&) const = default;
};

// Records every call; cooked data is valid when it starts with "CK".
class RecordingPhysics : public IPhysics
{
public:
    CollisionMeshHandle CreateCollisionMesh(Mesh*, int kind, const Matrix4x4f& matrix,
                                            int transformType) override
    {
        // The cache is expected to cook in the mesh's own space, so a matrix other than the
        // identity or a transform type other than 0 fails whichever test is running.
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                EXPECT_EQ(matrix.Get(row, column), row == column ? 1.0f : 0.0f);
        EXPECT_EQ(transformType, 0);
        // A failed cook hands out no number but is still recorded, so repeated attempts can be
        // counted.
        CollisionMeshHandle handle = failCooking ? nullptr : Next();
        calls.push_back(PhysicsCall{"cook", kind, 0, handle});
        return handle;
    }
    CollisionMeshHandle CreateCollisionMeshFromCookedData(int convex, const uint8_t*,
                                                          uint32_t length) override
    {
        CollisionMeshHandle handle = Next();
        calls.push_back(PhysicsCall{"baked", convex, length, handle});
        return handle;
    }
    void ReleaseTriangleMesh(CollisionMeshHandle handle) override
    {
        calls.push_back(PhysicsCall{"release", 0, 0, handle});
    }
    void ReleaseConvexMesh(CollisionMeshHandle handle) override
    {
        calls.push_back(PhysicsCall{"release", 1, 0, handle});
    }
    bool IsValidCookedData(int, const uint8_t* bytes, uint32_t length) override
    {
        return length >= 2 && bytes[0] == 'C' && bytes[1] == 'K';
    }

    // Handles are made-up addresses and are not dereferenced. The counter is raised before use, so
    // the first is 16 and none of them is null; Handle(n) gives the same value as the nth call to
    // Next.
    CollisionMeshHandle Next() { return reinterpret_cast<CollisionMeshHandle>(uintptr_t(++m_Counter * 16)); }
    static CollisionMeshHandle Handle(int n)
    {
        return reinterpret_cast<CollisionMeshHandle>(uintptr_t(n * 16));
    }

    std::vector<PhysicsCall> calls;
    bool failCooking = false;

private:
    int m_Counter = 0;
};

// A stored mesh with baked bytes, which this engine itself never writes.
struct StoredMesh
{
    int32_t m_MeshUsageFlags = 0;
    dynamic_array<uint8_t> convex{kMemTempAlloc};
    dynamic_array<uint8_t> triangle{kMemTempAlloc};
    // The field names and their order decide what the mesh reads back. Align follows each byte
    // array because its length is arbitrary, such as 9 bytes, and the next field has to begin on
    // an aligned position.
    template <class T> void Transfer(T& transfer)
    {
        EngineString name("stored");
        transfer.Transfer(name, "m_Name");
        TRANSFER(m_MeshUsageFlags);
        transfer.Transfer(convex, "m_BakedConvexCollisionMesh", 1);
        transfer.Align();
        transfer.Transfer(triangle, "m_BakedTriangleCollisionMesh", 1);
        transfer.Align();
    }
};

// Copies the characters without the closing zero, so "CK-convex" gives 9 bytes and an empty string
// gives an empty array.
dynamic_array<uint8_t> Bytes(const char* text)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    for (const char* c = text; *c != 0; ++c)
        bytes.push_back(uint8_t(*c));
    return bytes;
}

class MeshCollisionCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetPhysicsModule(&m_Physics);
        CreatePathNamePersistentManager();
    }
    void TearDown() override
    {
        // The loaded meshes go first, while the persistent manager and the recorder are still in
        // place. Their release calls would otherwise reach no module.
        DeleteLoadedObjects();
        DestroyPersistentManager();
        SetPhysicsModule(nullptr);
    }
    // Writes the record as object 1 of a file and has the persistent manager load it through its
    // instance id. The result may be null, so callers check it before use.
    Mesh* LoadStored(StoredMesh& stored)
    {
        SerializedFileWriter writer{SerializedFileWriter::Settings()};
        writer.AddValue(1, Mesh::kClassID, "Mesh", stored);
        std::string path = m_Folder / "meshes";
        EXPECT_TRUE(writer.WriteToFile(path.c_str()));
        return static_cast<Mesh*>(
            InstanceIDToObject(GetPersistentManager().InstanceIDForPathAndLocalID(path.c_str(), 1)));
    }

    RecordingPhysics m_Physics;
    TemporaryFolder m_Folder;
    ReportCapture m_Log;
};

TEST_F(MeshCollisionCacheTest, LoadingFollowsTheUsageFlagsAndTheBakedBytes)
{
    struct Row
    {
        const char* name;
        int32_t flags;
        const char* convexBytes;
        const char* triangleBytes;
        std::vector<PhysicsCall> expected;
        bool reportsInvalid;
    };
    auto h = RecordingPhysics::Handle;
    // Flag 2 asks for the convex mesh and flag 4 for the triangle mesh, so 6 asks for both.
    // Cooking at load takes the triangle mesh first, while baked data is taken convex first, as
    // the handles h(1) and h(2) show. Bytes without the "CK" start are reported and the flag then
    // leads to cooking.
    const Row rows[] = {
        {"both cooked at load, triangle first",
         6,
         "",
         "",
         {{"cook", 0, 0, h(1)}, {"cook", 1, 0, h(2)}},
         false},
        {"baked convex, nothing cooked", 2, "CK-convex", "", {{"baked", 1, 9, h(1)}}, false},
        {"baked both, flags ignored for them",
         6,
         "CKcx",
         "CKtri",
         {{"baked", 1, 4, h(1)}, {"baked", 0, 5, h(2)}},
         false},
        {"invalid baked bytes are refused, then cooked", 2, "garbage", "", {{"cook", 1, 0, h(1)}}, true},
        {"no flags, no bytes", 0, "", "", {}, false},
    };
    for (const Row& row : rows)
    {
        // The fixture is already set up when the loop begins, so each row first tears it down. Old
        // meshes then release into the old record before it is replaced, and the new one starts
        // again at handle 16.
        TearDown();
        m_Physics = RecordingPhysics();
        m_Log.Clear();
        SetUp();
        StoredMesh stored;
        stored.m_MeshUsageFlags = row.flags;
        stored.convex = Bytes(row.convexBytes);
        stored.triangle = Bytes(row.triangleBytes);
        Mesh* mesh = LoadStored(stored);
        ASSERT_NE(mesh, nullptr) << row.name;
        EXPECT_EQ(m_Physics.calls, row.expected) << row.name;
        EXPECT_EQ(m_Log.Contains("is not valid cooked data"), row.reportsInvalid) << row.name;
        // Filling the mesh from the file must not count as an edit.
        EXPECT_FALSE(mesh->GetCollisionCache().IsMeshModified());
    }
}

TEST_F(MeshCollisionCacheTest, LazyGetsCookOnceAndModificationIsRememberedOnlyAfterward)
{
    Mesh* mesh = static_cast<Mesh*>(CreateObjectOfClass(Mesh::kClassID));
    const Vector3f corners[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh->SetVertices(corners, 3);
    // Setting vertices before a collision mesh exists leaves the flag clear, since there is
    // nothing yet that the edit could make outdated.
    EXPECT_FALSE(mesh->GetCollisionCache().IsMeshModified());

    CollisionMeshHandle triangle = mesh->GetSharedTriangleCollisionMesh();
    ASSERT_NE(triangle, nullptr);
    const uint32_t indices[3] = {0, 1, 2};
    mesh->SetTriangles(indices, 3, 0);
    EXPECT_TRUE(mesh->GetCollisionCache().IsMeshModified());
    // The edit marks the mesh but does not cook again: the handle made from the earlier data is
    // returned, and the recorder still shows one call.
    EXPECT_EQ(mesh->GetSharedTriangleCollisionMesh(), triangle);
    EXPECT_EQ(m_Physics.calls.size(), 1u);

    mesh->GetCollisionCache().Cleanup();
    // Cleanup drops the handles and keeps the flag, so the fact that the mesh was edited outlives
    // the collision mesh it was edited under.
    EXPECT_TRUE(mesh->GetCollisionCache().IsMeshModified());
    DestroyObjectUnchecked(mesh);
}

TEST_F(MeshCollisionCacheTest, AMeshWithoutCollisionDataAsksTheModuleEveryTime)
{
    m_Physics.failCooking = true;
    MeshCollisionCache cache;
    // The recorder ignores the mesh argument, so null will do here. A null result is not kept as
    // an answer, which is why the second request reaches the module again.
    EXPECT_EQ(cache.GetConvexMesh(nullptr), nullptr);
    EXPECT_EQ(cache.GetConvexMesh(nullptr), nullptr);
    EXPECT_EQ(m_Physics.calls.size(), 2u);
    // With no handle held, marking does nothing.
    cache.MarkMeshModified();
    EXPECT_FALSE(cache.IsMeshModified());
}

TEST_F(MeshCollisionCacheTest, CleanupReleasesTheTriangleMeshFirstAndOnlyOnce)
{
    MeshCollisionCache cache;
    // The convex mesh is created first and yet released second, which shows that the release order
    // is fixed and does not follow creation. The second Cleanup finds both handles cleared and
    // adds no call.
    CollisionMeshHandle convex = cache.GetConvexMesh(nullptr);
    CollisionMeshHandle triangle = cache.GetTriangleMesh(nullptr);
    m_Physics.calls.clear();
    cache.Cleanup();
    cache.Cleanup();
    std::vector<PhysicsCall> expected = {{"release", 0, 0, triangle}, {"release", 1, 0, convex}};
    EXPECT_EQ(m_Physics.calls, expected);
    EXPECT_EQ(cache.GetConvexHandle(), nullptr);
}

TEST_F(MeshCollisionCacheTest, WritingStoresTwoEmptyBakedArrays)
{
    Mesh* mesh = static_cast<Mesh*>(CreateObjectOfClass(Mesh::kClassID));
    mesh->SetMeshUsageFlags(6);
    // Both collision meshes are cooked before writing, so the empty arrays show that cooked
    // results do not end up in the file.
    mesh->GetSharedConvexCollisionMesh();
    mesh->GetSharedTriangleCollisionMesh();
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    ASSERT_TRUE(WriteObjectToVector(*mesh, bytes, 0));
    // The stream ends with the usage flags and the two empty arrays' counts.
    ASSERT_GE(bytes.size(), 12u);
    int32_t words[3];
    std::memcpy(words, bytes.data() + bytes.size() - 12, 12);
    EXPECT_EQ(words[0], 6);
    EXPECT_EQ(words[1], 0);
    EXPECT_EQ(words[2], 0);
    DestroyObjectUnchecked(mesh);
}

TEST_F(MeshCollisionCacheTest, ReleasingTheMeshReleasesItsCollisionMeshes)
{
    Mesh* mesh = static_cast<Mesh*>(CreateObjectOfClass(Mesh::kClassID));
    CollisionMeshHandle convex = mesh->GetSharedConvexCollisionMesh();
    m_Physics.calls.clear();
    DestroyObjectUnchecked(mesh);
    // Only the convex mesh was requested, so there is no release for a triangle mesh that never
    // existed.
    std::vector<PhysicsCall> expected = {{"release", 1, 0, convex}};
    EXPECT_EQ(m_Physics.calls, expected);
}

TEST_F(MeshCollisionCacheTest, ReadingInPlaceReleasesTheOldMeshBeforeTakingTheBakedOne)
{
    StoredMesh stored;
    stored.convex = Bytes("CKfirst");
    Mesh* mesh = LoadStored(stored);
    ASSERT_NE(mesh, nullptr);
    CollisionMeshHandle first = mesh->GetCollisionCache().GetConvexHandle();
    ASSERT_NE(first, nullptr);
    // Forgets the load, so that the two calls below come from the reload alone.
    m_Physics.calls.clear();

    EXPECT_TRUE(GetPersistentManager().ReloadFromDisk(mesh));
    ASSERT_EQ(m_Physics.calls.size(), 2u);
    // The old handle has to be given back before the new one is stored, or it would be overwritten
    // and could no longer be released.
    EXPECT_EQ(m_Physics.calls[0], (PhysicsCall{"release", 1, 0, first}));
    EXPECT_EQ(m_Physics.calls[1].operation, "baked");
    EXPECT_EQ(mesh->GetCollisionCache().GetConvexHandle(), m_Physics.calls[1].handle);
}
} // namespace
