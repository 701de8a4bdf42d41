#pragma once

#include "runtime/foundation/object/PPtr.h"
#include "runtime/graphics/mesh/Mesh.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/PhysicsManager.h"
#include "runtime/scene/IntrusiveList.h"

// A shape made from a mesh: a convex hull or a triangle mesh. It uses the
// mesh's shared kit mesh scaled by the transform's scale where the kit's mesh
// scale can express it, else a private copy baked with the scale. A concave
// collider is never a trigger and never sits on a moving body.
class MeshCollider : public Collider
{
    DECLARE_OBJECT_CLASS(MeshCollider, Collider, 64)
    DECLARE_OBJECT_SERIALIZE()
public:
    MeshCollider(MemLabelId label, ObjectCreationMode mode);
    ~MeshCollider() override;

    void Reset() override;
    void OnLoaded(int awakeMode) override;
    void ReleaseOnMainThread() override;

    void SetIsTrigger(bool trigger) override;
    void Create(Rigidbody* ignoreBody) override;
    void ScaleChanged() override;
    void Cleanup() override;
    void TransformChanged(uint32_t mask) override;

    void SetSharedMesh(int32_t meshInstanceID);
    PPtr<Mesh> GetSharedMesh() const { return m_Mesh; }
    void SetConvex(bool convex);
    bool GetConvex() const { return m_Convex; }
    bool SharesKitMesh() const { return m_SharesKitMesh; }
    // Whether the scale matrix needs a baked copy: non-uniform with skew above
    // 0.01, or a negative diagonal.
    static bool NeedsBakedScale(const Matrix4x4f& scale, uint8_t scaleClass);

    // "OnDidModifyMesh": only marks the collider; the next set or load rebuilds.
    void OnMeshModified() { m_MeshChanged = true; }

private:
    // The kit mesh to build from and the mesh scale to give it; null when none.
    void* GetKitMesh(Vector3f& scale);
    void CreateMeshShape(void* kitMesh, Rigidbody* ignoreBody, const Vector3f& scale);
    void QueueWarning(const char* text);

    bool m_Convex = false;
    bool m_SharesKitMesh = false;
    PPtr<Mesh> m_Mesh;
    int32_t m_BuiltMesh = 0;
    ListNode<Object> m_MeshUserNode;
    DeferredColliderMessage m_PendingWarning;
    bool m_MeshChanged = true;
};
