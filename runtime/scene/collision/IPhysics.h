#pragma once

#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/math/Quaternionf.h"
#include "runtime/foundation/math/Vector3f.h"

class CapsuleCollider;
class Cloth;
class Collider;
class Matrix4x4f;
class Mesh;
class MeshCollider;
class Rigidbody;

// A collision mesh of the physics kit; opaque to everything but the kit.
using CollisionMeshHandle = void*;
// Another object of the physics kit, held as the kit's common base: opaque
// to everything but the kit, and given back through ReleaseKitObject.
using KitObjectHandle = void*;

// A grid of heights for the physics kit: rows x columns samples, row by row.
struct HeightFieldDescription
{
    uint32_t rows = 0;
    uint32_t columns = 0;
    const int16_t* heights = nullptr;
};

// Kinds of collision mesh.
enum CollisionMeshKind : int
{
    kCollisionMeshTriangle = 0,
    kCollisionMeshConvex = 1,
};

// A rigid body's state as legacy networking sends it (52 bytes).
struct RigidbodyState
{
    Vector3f position;
    Quaternionf rotation;
    Vector3f velocity;
    Vector3f angularVelocity;
};
static_assert(sizeof(RigidbodyState) == 52, "the packed state");

// What the engine outside 3-D physics asks of it (meshes, skinned meshes and
// cloth, audio, networking, script messages, particles). The 3-D physics
// module implements it and installs it for the span from module
// initialization to module cleanup; the operations are in slot order.
class IPhysics
{
public:
    virtual ~IPhysics() = default;

    virtual void SetRigidbodyState(Rigidbody* body, const RigidbodyState& state);
    virtual void GetRigidbodyState(Rigidbody* body, RigidbodyState& state);
    virtual Vector3f GetRigidbodyVelocity(Rigidbody* body);
    virtual Vector3f GetGravity();
    virtual void SetCapsuleColliderHeight(CapsuleCollider* collider, float height);
    // The managed collision of a 3-D collision record (opaque here).
    virtual void* ConvertCollision(const void* collisionRecord);
    virtual int32_t GetColliderSharedMaterialID(Collider* collider);
    virtual int32_t GetMeshColliderSharedMeshID(MeshCollider* collider);

    // From the mesh's vertices (transformed by matrix unless transformType is
    // 0) and the triangles of all its submeshes; null when the mesh cannot give
    // collision data or cooking fails.
    virtual CollisionMeshHandle CreateCollisionMesh(Mesh* mesh, int kind, const Matrix4x4f& matrix,
                                                    int transformType) = 0;
    // Cooks the mesh (untransformed) for another target platform into bytes;
    // empty and false when cooking fails. The cooking parameters stay as they were.
    virtual bool BakeCollisionMesh(Mesh* mesh, int kind, int targetPlatform, dynamic_array<uint8_t>& bytes);
    // A skinned mesh's vertices of this frame for its cloth (positions and
    // normals with the stride); with applyNow the cloth writes its particles back at once.
    virtual void SetClothVertices(Cloth* cloth, const void* positions, const void* normals, uint32_t count,
                                  uint32_t stride, bool applyNow);
    // Gives a kit object back (null is ignored).
    virtual void ReleaseKitObject(KitObjectHandle object);
    // A kit height field of the heights, or null when they make none.
    virtual KitObjectHandle CreateHeightField(const HeightFieldDescription& description);
    // From bytes in the kit's cooked format (convex when not 0).
    virtual CollisionMeshHandle CreateCollisionMeshFromCookedData(int convex, const uint8_t* bytes,
                                                                  uint32_t length) = 0;
    virtual void ReleaseTriangleMesh(CollisionMeshHandle handle) = 0;
    virtual void ReleaseConvexMesh(CollisionMeshHandle handle) = 0;
    // Frees a block handed out by the physics side; null is ignored.
    virtual void FreeCookedData(void* block);
    // Whether bytes stored with an asset are cooked data the kit can take; the
    // kit checks its own format. Empty or missing bytes never are.
    virtual bool IsValidCookedData(int convex, const uint8_t* bytes, uint32_t length);
};

// The installed physics module, or null outside its lifetime.
IPhysics* GetPhysicsModule();
// The physics module's initialization installs it; its cleanup passes null.
void SetPhysicsModule(IPhysics* physics);
