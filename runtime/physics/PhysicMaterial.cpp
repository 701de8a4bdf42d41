/*
 * Keeps one kit material in step with an asset's friction and bounce values. Transfer fills the
 * fields, then OnLoaded creates the kit material if there is none and writes the values into it; a
 * later load rewrites the same object, so pointers to it stay good. If the asset is the manager's
 * default, the values also go into the kit's default material.
 */
#include "runtime/physics/PhysicMaterial.h"

#include <algorithm>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/persistence/serialize/FormerFieldNames.h"
#include "runtime/physics/PhysicsKitGlue.h"
#include "runtime/physics/PhysicsManager.h"
#include "runtime/scene/TransferInstantiation.h"

namespace
{
void InitializePhysicMaterial()
{
    // Data saved under the name bouncyness is read into the field that Transfer calls bounciness.
    RegisterRenamedField("PhysicMaterial", "bouncyness", "bounciness");
}
} // namespace

IMPLEMENT_OBJECT_CLASS(PhysicMaterial, &InitializePhysicMaterial, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(PhysicMaterial)

PhysicMaterial::PhysicMaterial(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}

PhysicMaterial::~PhysicMaterial()
{
    // Does nothing if ReleaseOnMainThread has already run, since the pointer is null by then.
    ReleaseKitMaterial();
}

void PhysicMaterial::ReleaseOnMainThread()
{
    ReleaseKitMaterial();
    Super::ReleaseOnMainThread();
}

void PhysicMaterial::Reset()
{
    Super::Reset();
    m_FrictionCombine = 0;
    m_BounceCombine = 0;
    m_DynamicFriction = 0.6f;
    m_StaticFriction = 0.6f;
    m_Bounciness = 0;
}

// Stores the values only; the kit material follows at the next ApplyTo or OnLoaded.
void PhysicMaterial::SetValues(float dynamicFriction, float staticFriction, float bounciness, int frictionCombine,
                               int bounceCombine)
{
    m_DynamicFriction = dynamicFriction;
    m_StaticFriction = staticFriction;
    m_Bounciness = bounciness;
    m_FrictionCombine = frictionCombine;
    m_BounceCombine = bounceCombine;
}

void PhysicMaterial::OnLoaded(int awakeMode)
{
    Super::OnLoaded(awakeMode);
    physkit::Physics* physics = GetPhysicsSDK();
    if (physics == nullptr)
        return;
    if (m_KitMaterial == nullptr)
    {
        m_KitMaterial = physics->CreateMaterial(m_StaticFriction, m_DynamicFriction, std::clamp(m_Bounciness, 0.0f, 1.0f));
        if (m_KitMaterial == nullptr)
            ReportMessage("Could not create Material. Maybe you have too many materials in your scene. Only 65535 are "
                          "allowed.",
                          0, "", __LINE__, kLogModeError, GetInstanceID());
    }
    // Needed even after a fresh creation, because CreateMaterial takes no combine modes. If
    // creation failed, there is no target and this does nothing.
    ApplyTo(nullptr);
    PhysicsManager* manager = FindPhysicsManager();
    if (manager != nullptr && manager->GetDefaultMaterialReference().GetInstanceID() == GetInstanceID())
        ApplyToDefaultKitMaterial();
}

void PhysicMaterial::ApplyTo(physkit::Material* material) const
{
    physkit::Material* target = material != nullptr ? material : m_KitMaterial;
    if (target == nullptr)
        return;
    target->SetDynamicFriction(m_DynamicFriction);
    target->SetStaticFriction(m_StaticFriction);
    // Restitution is limited to 0..1 on its way to the kit: 1.5 is applied as 1, while the field
    // keeps 1.5.
    target->SetRestitution(std::clamp(m_Bounciness, 0.0f, 1.0f));
    target->SetFrictionCombineMode(m_FrictionCombine);
    target->SetRestitutionCombineMode(m_BounceCombine);
}

void PhysicMaterial::ApplyToDefaultKitMaterial() const
{
    if (physkit::Physics* physics = GetPhysicsSDK())
        ApplyTo(physics->GetDefaultMaterial());
}

void PhysicMaterial::ReleaseKitMaterial()
{
    // Without the SDK the material is not touched and the pointer is merely dropped.
    if (m_KitMaterial != nullptr && GetPhysicsSDK() != nullptr)
        m_KitMaterial->Release();
    m_KitMaterial = nullptr;
}

template <class TransferFunction> void PhysicMaterial::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // A pass that only remaps object references has nothing to visit here, as the five fields are
    // plain numbers.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    else
    {
        transfer.Transfer(m_DynamicFriction, "dynamicFriction", 2048);
        transfer.Transfer(m_StaticFriction, "staticFriction", 2048);
        transfer.Transfer(m_Bounciness, "bounciness", 2048);
        transfer.Transfer(m_FrictionCombine, "frictionCombine");
        transfer.Transfer(m_BounceCombine, "bounceCombine");
    }
}
INSTANTIATE_OBJECT_TRANSFER(PhysicMaterial)
