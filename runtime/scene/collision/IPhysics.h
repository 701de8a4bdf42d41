#pragma once

#include <cstdint>

class Matrix4x4f;
class Mesh;

// A collision mesh of the physics kit; opaque to everything but the kit.
using CollisionMeshHandle = void*;

// Kinds of collision mesh.
enum CollisionMeshKind : int
{
    kCollisionMeshTriangle = 0,
    kCollisionMeshConvex = 1,
};

// What the engine below the physics module asks of it: making and releasing
// the kit's collision meshes. The 3-D physics module implements it and
// installs it for the span from module initialization to module cleanup.
class IPhysics
{
public:
    virtual ~IPhysics() = default;

    // From the mesh's vertices (transformed by matrix unless transformType is
    // 0) and the triangles of all its submeshes; null when the mesh cannot give
    // collision data or cooking fails.
    virtual CollisionMeshHandle CreateCollisionMesh(Mesh* mesh, int kind, const Matrix4x4f& matrix,
                                                    int transformType) = 0;
    // From bytes in the kit's cooked format (convex when not 0).
    virtual CollisionMeshHandle CreateCollisionMeshFromCookedData(int convex, const uint8_t* bytes,
                                                                  uint32_t length) = 0;
    virtual void ReleaseTriangleMesh(CollisionMeshHandle handle) = 0;
    virtual void ReleaseConvexMesh(CollisionMeshHandle handle) = 0;
    // Whether bytes stored with an asset are cooked data the kit can take; the
    // kit checks its own format. Empty or missing bytes never are.
    virtual bool IsValidCookedData(int convex, const uint8_t* bytes, uint32_t length);
};

// The installed physics module, or null outside its lifetime.
IPhysics* GetPhysicsModule();
// The physics module's initialization installs it; its cleanup passes null.
void SetPhysicsModule(IPhysics* physics);
