/*
 * Keeps a behaviour's membership of its update managers in step with its enabled flag and its game
 * object's activity. SetEnabled and OnLoaded go through SyncManagerMembership, while Deactivate
 * removes directly. All of them share m_AddedToManager, so AddToManager and RemoveFromManager take
 * strict turns.
 */
#include "runtime/scene/Behaviour.h"

#include "runtime/foundation/object/ClassTable.h"
#include "runtime/scene/BehaviourManager.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/TransferInstantiation.h"

IMPLEMENT_OBJECT_CLASS(Behaviour, &CreateBehaviourManagers, nullptr, &DestroyBehaviourManagers)
IMPLEMENT_OBJECT_SERIALIZE(Behaviour)

Behaviour::Behaviour(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}

Behaviour::~Behaviour() = default;

template <class TransferFunction> void Behaviour::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Enabled, "m_Enabled", 0x101);
    transfer.Align();
}
INSTANTIATE_OBJECT_TRANSFER(Behaviour)

void Behaviour::SetEnabled(bool enabled)
{
    if (enabled == (m_Enabled != 0))
        return;
    m_Enabled = enabled ? 1 : 0;
    SyncManagerMembership(GetGameObjectPtr() != nullptr && GetGameObjectPtr()->IsActive());
}

void Behaviour::SyncManagerMembership(bool active)
{
    if (active)
    {
        if (m_Enabled && !m_AddedToManager)
        {
            // The flag changes before the virtual call, so a nested sync made from inside
            // AddToManager finds the membership settled and does not add a second time.
            m_AddedToManager = 1;
            AddToManager();
        }
        else if (!m_Enabled && m_AddedToManager)
        {
            m_AddedToManager = 0;
            RemoveFromManager();
        }
        return;
    }
    if (m_AddedToManager)
    {
        m_AddedToManager = 0;
        RemoveFromManager();
    }
}

void Behaviour::OnLoaded(int awakeMode)
{
    Super::OnLoaded(awakeMode);
    SyncManagerMembership(GetGameObjectPtr() != nullptr && GetGameObjectPtr()->IsActive());
}

void Behaviour::Deactivate(int mode)
{
    Super::Deactivate(mode);
    // Removal does not depend on m_Enabled, which stays as it was: an enabled behaviour rejoins at
    // the next sync with an active game object.
    if (m_AddedToManager)
    {
        m_AddedToManager = 0;
        RemoveFromManager();
    }
}
