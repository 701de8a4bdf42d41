/*
 * Gives a mesh a collision shape in the physics kit, either convex or as a triangle mesh. Create
 * gets a kit mesh from GetKitMesh and passes it to CreateMeshShape, which builds the shape or
 * queues a warning when a concave mesh may not be used. The kit mesh is either shared with the
 * Mesh or a private copy with the transform baked in; m_SharesKitMesh records which, and Create,
 * Cleanup and ScaleChanged release only private copies. m_BuiltMesh and m_MeshChanged let
 * SetSharedMesh skip needless rebuilds.
 */
#include "runtime/physics/MeshCollider.h"

#include <cmath>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/math/Matrix4x4f.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/MessageIdentifier.h"
#include "runtime/graphics/mesh/Mesh.h"
#include "runtime/graphics/renderers/MeshFilter.h"
#include "runtime/physics/PhysicsKitGlue.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/TransferInstantiation.h"
#include "runtime/scene/Transform.h"
#include "runtime/scene/UnusedAssetCollector.h"
#include "runtime/scene/collision/IPhysics.h"

namespace
{
const char* const kConcaveTrigger = "Triggers on concave MeshColliders are not supported";
const char* const kConcaveAsTrigger = "Non-convex MeshCollider cannot be used as a trigger in Tavro 5.\nIf "
                                      "you want to use this mesh as a trigger "
                                      "you have to make the MeshCollider convex.";
const char* const kConcaveOnBody =
    "Non-convex MeshCollider with non-kinematic Rigidbody is no longer supported in Tavro 5.\nIf you want to "
    "use "
    "a non-convex mesh either make the Rigidbody kinematic or remove the Rigidbody component.";

// The shape may be using a kit mesh that belongs to the Mesh, so it has to be dropped when the
// Mesh goes.
void HandleMeshDelete(Object* receiver, int, MessageData&)
{
    static_cast<MeshCollider*>(receiver)->Cleanup();
}

void HandleMeshModified(Object* receiver, int, MessageData&)
{
    static_cast<MeshCollider*>(receiver)->OnMeshModified();
}

// Unused-asset collection: the game object when persistent, the physics
// material and the shared mesh.
void WalkMeshCollider(Object& object, bool persistent, UnusedAssetCollector& collector)
{
    const MeshCollider& collider = static_cast<const MeshCollider&>(object);
    collector.MarkGameObjectOf(collider, persistent);
    collector.MarkInstanceID(collider.GetMaterial().GetInstanceID());
    collector.MarkInstanceID(collider.GetSharedMesh().GetInstanceID());
}

void InitializeMeshCollider()
{
    UnusedAssetCollector::RegisterWalker(MeshCollider::kClassID, &WalkMeshCollider);
    AddMessageHandler(MeshCollider::kClassID, kOnDidModifyMeshDelete, &HandleMeshDelete,
                      kOnDidModifyMeshDelete.parameterType);
    AddMessageHandler(MeshCollider::kClassID, kOnDidModifyMesh, &HandleMeshModified, 0);
}

// One submesh with indices is enough. A mesh with vertices but no indices has no triangles to
// collide with.
bool MeshHasIndices(const Mesh& mesh)
{
    for (uint32_t s = 0; s < mesh.GetSubMeshCount(); ++s)
        if (mesh.GetSubMesh(s).indexCount != 0)
            return true;
    return false;
}

bool IsKinematic(const Rigidbody* body)
{
    return body != nullptr && body->GetIsKinematic();
}
} // namespace

IMPLEMENT_OBJECT_CLASS(MeshCollider, &InitializeMeshCollider, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(MeshCollider)

MeshCollider::MeshCollider(MemLabelId label, ObjectCreationMode mode)
    : Collider(label, mode), m_MeshUserNode(this), m_PendingWarning(this)
{
}

MeshCollider::~MeshCollider()
{
    // Both nodes are members of this collider, so lists still linking to them would be left
    // pointing into freed memory.
    m_MeshUserNode.RemoveFromList();
    m_PendingWarning.node.RemoveFromList();
}

void MeshCollider::ReleaseOnMainThread()
{
    m_MeshUserNode.RemoveFromList();
    m_PendingWarning.node.RemoveFromList();
    Super::ReleaseOnMainThread();
}

void MeshCollider::Reset()
{
    Super::Reset();
    // A mesh that is already assigned is kept; only an empty slot is filled from a mesh filter on
    // the same object.
    if (m_Mesh.GetInstanceID() == 0 && GetGameObjectPtr() != nullptr)
        if (auto* filter = static_cast<MeshFilter*>(GetGameObject().FindComponentExact(MeshFilter::kClassID)))
        {
            int32_t mesh = filter->GetSharedMeshID();
            if (mesh != m_Mesh.GetInstanceID())
            {
                m_Mesh.SetInstanceID(mesh);
                if (IsActive())
                    Create(nullptr);
            }
        }
    m_Convex = false;
    // Makes the next SetSharedMesh rebuild even if it is given the mesh the shape was last built
    // from.
    m_MeshChanged = true;
}

// Tells whether the world scale is more than the three plain factors a shape's mesh scale can
// carry. A diagonal of (2, 1, 1) without shear needs no baking, while a diagonal entry of -1 or an
// off-diagonal entry of 0.5 does. Off-diagonal values up to 0.01 are taken as rounding noise.
bool MeshCollider::NeedsBakedScale(const Matrix4x4f& m, uint8_t scaleClass)
{
    if ((scaleClass & kNonUniformScaleTransformType) == 0)
        return false;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
        {
            float value = m.Get(row, column);
            if (row == column ? value < 0 : std::fabs(value) > 0.01f)
                return true;
        }
    return false;
}

// Returns the kit mesh and the scale to use with it, or null when there is nothing to build. It
// also overwrites m_SharesKitMesh, so a caller that still holds an older kit mesh must save or use
// the old value first.
void* MeshCollider::GetKitMesh(Vector3f& scale)
{
    Mesh* mesh = m_Mesh;
    if (mesh == nullptr || mesh->GetVertexCount() == 0 || !MeshHasIndices(*mesh))
        return nullptr;
    Matrix4x4f matrix;
    uint8_t scaleClass = GetGameObject().FindTransform()->GetWorldScaleMatrix(matrix);
    IPhysics* physics = GetPhysicsModule();
    if (NeedsBakedScale(matrix, scaleClass) || mesh->GetForceBakeCollision())
    {
        if (!mesh->IsReadable())
        {
            ReportMessage(
                "This MeshCollider requires the mesh to be marked as readable in order to be usable "
                "with the given transform.",
                0, "", __LINE__, kLogModeError, GetInstanceID());
            return nullptr;
        }
        m_SharesKitMesh = false;
        // The matrix is already baked into the vertices; passing its scale on as well would apply
        // it twice.
        scale = Vector3f::one;
        if (physics == nullptr)
            return nullptr;
        return physics->CreateCollisionMesh(mesh, m_Convex ? kCollisionMeshConvex : kCollisionMeshTriangle,
                                            matrix, scaleClass);
    }
    scale = Vector3f(matrix.Get(0, 0), matrix.Get(1, 1), matrix.Get(2, 2));
    m_SharesKitMesh = true;
    return m_Convex ? mesh->GetSharedConvexCollisionMesh() : mesh->GetSharedTriangleCollisionMesh();
}

void MeshCollider::Create(Rigidbody* ignoreBody)
{
    // Must come before GetKitMesh, which overwrites the m_SharesKitMesh value that Cleanup needs
    // to decide whether the old kit mesh is released.
    if (m_Shape != nullptr)
        Cleanup();
    // Recorded even if no shape comes out of it, so it names the mesh last tried, not necessarily
    // one in use.
    m_BuiltMesh = m_Mesh.GetInstanceID();
    Vector3f scale;
    void* kitMesh = GetKitMesh(scale);
    if (kitMesh == nullptr)
        return;
    Mesh* mesh = m_Mesh;
    m_MeshUserNode.RemoveFromList();
    mesh->AddUser(m_MeshUserNode);
    CreateMeshShape(kitMesh, ignoreBody, scale);
    // A private copy that found no shape to live in goes again at once.
    if (m_Shape == nullptr && !m_SharesKitMesh && GetPhysicsModule() != nullptr)
    {
        if (m_Convex)
            GetPhysicsModule()->ReleaseConvexMesh(kitMesh);
        else
            GetPhysicsModule()->ReleaseTriangleMesh(kitMesh);
    }
    m_MeshChanged = false;
}

// The collider has a single warning node, so a new text replaces one still waiting. Because the
// warning is queued, Cleanup or another CreateMeshShape can withdraw it before it is handled.
void MeshCollider::QueueWarning(const char* text)
{
    PhysicsManager* manager = FindPhysicsManager();
    if (manager == nullptr)
        return;
    m_PendingWarning.node.RemoveFromList();
    m_PendingWarning.text = text;
    manager->QueueColliderMessage(m_PendingWarning);
}

// A convex mesh is accepted in every case. A concave one needs a collider that is not a trigger
// and either no body or a kinematic one. On refusal m_Shape stays null, which is how Create knows
// to release a private copy.
void MeshCollider::CreateMeshShape(void* kitMesh, Rigidbody* ignoreBody, const Vector3f& scale)
{
    m_PendingWarning.node.RemoveFromList();
    physkit::Geometry geometry;
    geometry.meshScale = ToKit(scale);
    if (m_Convex)
    {
        geometry.type = physkit::kGeometryConvexMesh;
        geometry.convexMesh = static_cast<physkit::ConvexMesh*>(kitMesh);
        CreateWithGeometry(geometry, ignoreBody);
        return;
    }
    geometry.type = physkit::kGeometryTriangleMesh;
    geometry.triangleMesh = static_cast<physkit::TriangleMesh*>(kitMesh);
    Rigidbody* body = FindNewAttachedRigidbody(ignoreBody);
    if (body == nullptr || IsKinematic(body))
    {
        if (!m_IsTrigger)
            CreateWithGeometry(geometry, ignoreBody);
        else
            QueueWarning(kConcaveAsTrigger);
        return;
    }
    QueueWarning(kConcaveOnBody);
}

void MeshCollider::Cleanup()
{
    m_MeshUserNode.RemoveFromList();
    m_PendingWarning.node.RemoveFromList();
    if (m_Shape != nullptr)
    {
        // Read while the shape still exists; the kit mesh itself is released only after the base
        // class has let the shape go. The kind is taken from the geometry because SetConvex
        // changes m_Convex before the old shape is cleaned up.
        physkit::Geometry geometry = m_Shape->GetGeometry();
        void* kitMesh = geometry.type == physkit::kGeometryConvexMesh
                            ? static_cast<void*>(geometry.convexMesh)
                            : static_cast<void*>(geometry.triangleMesh);
        Super::Cleanup();
        if (!m_SharesKitMesh && kitMesh != nullptr && GetPhysicsModule() != nullptr)
        {
            if (geometry.type == physkit::kGeometryConvexMesh)
                GetPhysicsModule()->ReleaseConvexMesh(kitMesh);
            else
                GetPhysicsModule()->ReleaseTriangleMesh(kitMesh);
        }
    }
    m_MeshChanged = false;
}

// Swaps the geometry inside the existing shape instead of rebuilding it. The shape's address stays
// the same, so trigger pairs keyed by it remain valid.
void MeshCollider::ScaleChanged()
{
    if (m_Shape == nullptr)
        return;
    bool sharedBefore = m_SharesKitMesh;
    Vector3f scale;
    void* kitMesh = GetKitMesh(scale);
    if (kitMesh == nullptr)
    {
        // The shape keeps its old kit mesh, so the flag must describe that mesh again; otherwise a
        // later Cleanup could release a shared mesh or keep a private one.
        m_SharesKitMesh = sharedBefore;
        ReportMessage("Setting scale failed, ignoring request. Please check all scaling axes are non-zero.",
                      0, "", __LINE__, kLogModeWarningWithPosition, GetInstanceID());
        return;
    }
    physkit::Geometry geometry = m_Shape->GetGeometry();
    void* oldMesh = geometry.type == physkit::kGeometryConvexMesh ? static_cast<void*>(geometry.convexMesh)
                                                                  : static_cast<void*>(geometry.triangleMesh);
    geometry.meshScale = ToKit(scale);
    if (m_Convex)
        geometry.convexMesh = static_cast<physkit::ConvexMesh*>(kitMesh);
    else
        geometry.triangleMesh = static_cast<physkit::TriangleMesh*>(kitMesh);
    // The shape must move to the new mesh before the old one is released below.
    m_Shape->SetGeometry(geometry);
    // The private copy the shape held before is the collider's to let go.
    if (!sharedBefore && oldMesh != nullptr && oldMesh != kitMesh && GetPhysicsModule() != nullptr)
    {
        if (m_Convex)
            GetPhysicsModule()->ReleaseConvexMesh(oldMesh);
        else
            GetPhysicsModule()->ReleaseTriangleMesh(oldMesh);
    }
}

void MeshCollider::TransformChanged(uint32_t mask)
{
    // A new parent matters here only if it leads to a different body; then the shape has to be
    // rebuilt for that body.
    if ((mask & kParentChanged) && m_Shape != nullptr)
        if (GetAttachedRigidbody() != FindNewAttachedRigidbody(nullptr))
        {
            ReCreate();
            return;
        }
    // A collider left without a shape, for example after a refusal, gets another try on each
    // transform change while it is active and enabled.
    if (m_Shape == nullptr)
    {
        if (IsActive() && GetEnabled())
            Create(nullptr);
        return;
    }
    KindTransformChanged(mask);
}

// Together with SetConvex this keeps a concave mesh from becoming a trigger: whichever setter
// would complete the forbidden pair logs an error and changes nothing. Loaded data does not pass
// through the setters, so CreateMeshShape checks again.
void MeshCollider::SetIsTrigger(bool trigger)
{
    if (trigger && !m_Convex)
    {
        ReportMessage(kConcaveTrigger, 0, "", __LINE__, kLogModeError, GetInstanceID());
        return;
    }
    Super::SetIsTrigger(trigger);
}

void MeshCollider::SetConvex(bool convex)
{
    if (!convex && m_IsTrigger)
    {
        ReportMessage(kConcaveTrigger, 0, "", __LINE__, kLogModeError, GetInstanceID());
        return;
    }
    m_Convex = convex;
    if (GetGameObjectPtr() != nullptr && IsActive())
        Create(nullptr);
}

void MeshCollider::SetSharedMesh(int32_t meshInstanceID)
{
    // Compared with the mesh last built, not with m_Mesh, because loading may already have written
    // the new ID there.
    if (meshInstanceID == m_BuiltMesh && !m_MeshChanged)
        return;
    m_Mesh.SetInstanceID(meshInstanceID);
    if (GetGameObjectPtr() != nullptr && IsActive())
        Create(nullptr);
}

// Loading can change m_Convex and m_Mesh under an existing shape, so the shape is brought into
// line with them here.
void MeshCollider::OnLoaded(int awakeMode)
{
    if (m_Shape != nullptr)
    {
        bool shapeConvex = m_Shape->GetGeometryType() == physkit::kGeometryConvexMesh;
        if (m_Convex != shapeConvex)
        {
            bool convex = m_Convex;
            // Puts back the value that fits the shape, then goes through SetConvex. If the shape
            // is convex and the loaded data asks for a concave trigger, SetConvex refuses and
            // m_Convex still matches the shape.
            m_Convex = shapeConvex;
            SetConvex(convex);
        }
        // If SetConvex has just rebuilt the shape from the same mesh, SetSharedMesh returns early,
        // so nothing is built twice.
        if (m_Shape != nullptr)
            SetSharedMesh(m_Mesh.GetInstanceID());
    }
    Super::OnLoaded(awakeMode);
}

template <class TransferFunction> void MeshCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Convex, "m_Convex");
    // The bool takes less than a full word, so the stream is aligned before the mesh reference.
    // Calls here fix the stored layout, and their order must stay as it is.
    transfer.Align();
    transfer.Transfer(m_Mesh, "m_Mesh");
}
INSTANTIATE_OBJECT_TRANSFER(MeshCollider)
