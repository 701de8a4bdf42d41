/*
 * Holds a 2-D surface's friction and bounciness, which are loaded through Transfer and brought
 * into range by CheckConsistency.
 */
#include "runtime/physics/PhysicsMaterial2D.h"

#include <algorithm>

#include "runtime/foundation/object/ClassTable.h"
#include "runtime/scene/TransferInstantiation.h"

IMPLEMENT_OBJECT_CLASS(PhysicsMaterial2D, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(PhysicsMaterial2D)

namespace
{
// Limits a value to 0 through 100000: -3 gives 0 and 250000 gives 100000.
float KeepMaterial2DValueInRange(float value)
{
    // A NaN fails both comparisons of a clamp; it becomes the low end.
    return value > 0 ? std::min(value, 100000.0f) : 0.0f;
}
} // namespace

PhysicsMaterial2D::PhysicsMaterial2D(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}

PhysicsMaterial2D::~PhysicsMaterial2D() = default;

// A reset material has friction 0.4, while one that was merely constructed has 0.
void PhysicsMaterial2D::Reset()
{
    Super::Reset();
    m_Friction = 0.4f;
    m_Bounciness = 0;
}

void PhysicsMaterial2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Friction = KeepMaterial2DValueInRange(m_Friction);
    m_Bounciness = KeepMaterial2DValueInRange(m_Bounciness);
}

void PhysicsMaterial2D::SetValues(float friction, float bounciness)
{
    // Stored as given; values out of range stay until CheckConsistency runs.
    m_Friction = friction;
    m_Bounciness = bounciness;
}

template <class TransferFunction> void PhysicsMaterial2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // A remapping pass deals only with object references, and these two floats hold none.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    else
    {
        transfer.Transfer(m_Friction, "friction", 0x800);
        transfer.Transfer(m_Bounciness, "bounciness", 0x800);
    }
}
INSTANTIATE_OBJECT_TRANSFER(PhysicsMaterial2D)
