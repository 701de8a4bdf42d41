/*
 * Keeps a box shape in the physics kit in step with the collider's size, its centre and the
 * transform's lossy scale. The setters store a value first and touch the shape only if one exists;
 * otherwise the value waits for Create. Creation and later updates both take their extents from
 * GetScaledHalfExtents, so they agree. The centre is not part of the geometry: it enters through
 * GetShapeWorldPlacement.
 */
#include "runtime/physics/BoxCollider.h"

#include <algorithm>
#include <cmath>

#include "runtime/foundation/object/ClassTable.h"
#include "runtime/physics/PhysicsKitGlue.h"
#include "runtime/physics/RendererBounds.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/TransferInstantiation.h"
#include "runtime/scene/Transform.h"
#include "runtime/scene/UnusedAssetCollector.h"

namespace
{
// Unused-asset collection: the game object when persistent, and the
// physics material.
void WalkBoxCollider(Object& object, bool persistent, UnusedAssetCollector& collector)
{
    const BoxCollider& collider = static_cast<const BoxCollider&>(object);
    collector.MarkGameObjectOf(collider, persistent);
    collector.MarkInstanceID(collider.GetMaterial().GetInstanceID());
}

void InitializeBoxCollider()
{
    UnusedAssetCollector::RegisterWalker(BoxCollider::kClassID, &WalkBoxCollider);
}
} // namespace

IMPLEMENT_OBJECT_CLASS(BoxCollider, &InitializeBoxCollider, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(BoxCollider)

void GetCenteredWorldPlacement(const Transform& transform, const Vector3f& center,
                               const Quaternionf& extraRotation, Vector3f& position, Quaternionf& rotation)
{
    position = transform.TransformPoint(center);
    // The extra rotation stands on the right, so it turns the shape in its own space before the
    // object's rotation applies. In the other order it would act about world axes.
    rotation = transform.GetRotation() * extraRotation;
}

BoxCollider::BoxCollider(MemLabelId label, ObjectCreationMode mode) : Collider(label, mode) {}

BoxCollider::~BoxCollider() = default;

void BoxCollider::Reset()
{
    Super::Reset();
    m_Center = Vector3f::zero;
    m_Size = Vector3f::one;
}

void BoxCollider::FitToRenderer()
{
    Vector3f centre, extents;
    if (GetGameObjectPtr() != nullptr && GetLocalRendererBounds(GetGameObject(), centre, extents))
    {
        // The bounds come as half sizes: extents (0.5, 1, 0.5) give a size of (1, 2, 1).
        SetSize(extents * 2.0f);
        SetCenter(centre);
        return;
    }
    SetSize(Vector3f::one);
    SetCenter(Vector3f::zero);
}

Vector3f BoxCollider::GetScaledHalfExtents() const
{
    Vector3f scale = GetGameObject().FindTransform()->GetWorldScaleLossy();
    Vector3f half;
    // The absolute value lets a mirrored scale still give positive extents, and the floor keeps a
    // flat box above zero. Size 2 at scale -3 gives 3; size 0 gives 1.1920929e-7.
    for (int i = 0; i < 3; ++i)
        half[i] = std::max(std::fabs(m_Size[i] * scale[i]) / 2, 1.1920929e-7f);
    return half;
}

void BoxCollider::Create(Rigidbody* ignoreBody)
{
    if (m_Shape != nullptr)
        Cleanup();
    CreateWithGeometry(physkit::Geometry::Box(ToKit(GetScaledHalfExtents())), ignoreBody);
}

void BoxCollider::ScaleChanged()
{
    if (m_Shape == nullptr)
        return;
    physkit::Geometry geometry = m_Shape->GetGeometry();
    geometry.halfExtents = ToKit(GetScaledHalfExtents());
    m_Shape->SetGeometry(geometry);
}

void BoxCollider::SetSize(const Vector3f& size)
{
    if (size == m_Size)
        return;
    m_Size = size;
    if (m_Shape == nullptr)
        return;
    // Recomputes the extents from m_Size, so the member has to be assigned before this call, and
    // the mass update follows once the shape has its new geometry.
    ScaleChanged();
    UpdateBodyMass();
}

void BoxCollider::SetCenter(const Vector3f& center)
{
    if (center == m_Center)
        return;
    m_Center = center;
    if (m_Shape != nullptr)
        TransformChanged(0x80000003u);
}

void BoxCollider::GetShapeWorldPlacement(Vector3f& position, Quaternionf& rotation) const
{
    GetCenteredWorldPlacement(*GetGameObject().FindTransform(), m_Center, Quaternionf::identity, position,
                              rotation);
}

void BoxCollider::FetchPoseFromTransform()
{
    Collider::FetchPoseFromTransform();
}

void BoxCollider::OnLoaded(int awakeMode)
{
    if (m_Shape != nullptr)
    {
        // Push the stored values into the live shape through the setters.
        Vector3f size = m_Size, center = m_Center;
        // The setters return early on an equal value, so each member is first moved off its loaded
        // value; otherwise the shape would keep its old geometry and pose.
        m_Size = Vector3f(-1, -1, -1);
        SetSize(size);
        m_Center = center + Vector3f::one;
        SetCenter(center);
    }
    Super::OnLoaded(awakeMode);
}

template <class TransferFunction> void BoxCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Align();
    if (TransferFunction::IsReading() && !transfer.FieldVersionEquals(2) && transfer.FieldVersionAtMost(1))
    {
        // Older data kept half sizes.
        Vector3f extents = m_Size * 0.5f;
        transfer.Transfer(extents, "m_Extents", 2048);
        // Stored half sizes of (1, 2, 0.5) become a size of (2, 4, 1).
        m_Size = extents * 2.0f;
    }
    else
        transfer.Transfer(m_Size, "m_Size", 2048);
    transfer.Transfer(m_Center, "m_Center");
}
INSTANTIATE_OBJECT_TRANSFER(BoxCollider)
