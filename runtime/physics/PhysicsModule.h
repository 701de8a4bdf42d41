#pragma once

#include "runtime/foundation/startup/EngineStartUp.h"
#include "runtime/scene/collision/IPhysics.h"

// The 3-D physics as the rest of the engine reaches it: every operation
// forwards to the physics classes. One instance is installed from the
// physics classes' start-up to their cleanup.
class PhysicsModule final : public IPhysics
{
public:
    void SetRigidbodyState(Rigidbody* body, const RigidbodyState& state) override;
    void GetRigidbodyState(Rigidbody* body, RigidbodyState& state) override;
    Vector3f GetRigidbodyVelocity(Rigidbody* body) override;
    Vector3f GetGravity() override;
    void SetCapsuleColliderHeight(CapsuleCollider* collider, float height) override;
    void* ConvertCollision(const void* collisionRecord) override;
    int32_t GetColliderSharedMaterialID(Collider* collider) override;
    int32_t GetMeshColliderSharedMeshID(MeshCollider* collider) override;
    CollisionMeshHandle CreateCollisionMesh(Mesh* mesh, int kind, const Matrix4x4f& matrix,
                                            int scaleFlags) override;
    bool BakeCollisionMesh(Mesh* mesh, int kind, int targetPlatform, dynamic_array<uint8_t>& bytes) override;
    void SetClothVertices(Cloth* cloth, const void* positions, const void* normals, uint32_t count,
                          uint32_t stride, bool applyNow) override;
    void ReleaseKitObject(KitObjectHandle object) override;
    KitObjectHandle CreateHeightField(const HeightFieldDescription& description) override;
    void ReleaseTriangleMesh(CollisionMeshHandle handle) override;
    void ReleaseConvexMesh(CollisionMeshHandle handle) override;
    CollisionMeshHandle CreateCollisionMeshFromCookedData(int convex, const uint8_t* bytes,
                                                          uint32_t length) override;
    void FreeCookedData(void* block) override;
    bool IsValidCookedData(int convex, const uint8_t* bytes, uint32_t length) override;
};

// Makes the module and installs it; the physics classes' cleanup takes it down.
void RegisterPhysicsModule();
void UnregisterPhysicsModule();

// Supplies the 3-D physics classes (manager, material, colliders, rigid body)
// to the class table; calling it twice is harmless.
void RegisterPhysicsClasses();

// The 3-D physics part of engine start-up.
EngineLibraryStartUp PhysicsStartUp();
