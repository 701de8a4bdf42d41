/*
 * Keeps the opacity and gating flags of a UI sub-tree and tells that sub-tree when they may have
 * changed. Loading, enabling, disabling, hierarchy messages and SetAlpha all end in
 * NotifyGroupChanged, which broadcasts kOnCanvasGroupChanged through the transform hierarchy. The
 * message carries no values, so a receiver has to read the group again.
 */
#include "runtime/ui/CanvasGroup.h"

#include "runtime/foundation/object/ClassTable.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/TransferInstantiation.h"
#include "runtime/scene/Transform.h"
#include "runtime/ui/CanvasManager.h"

namespace UI
{
namespace
{
float ClampAlpha(float alpha)
{
    // NaN fails both comparisons and comes out as 1, so the result always lies in 0 to 1.
    return alpha < 0.0f ? 0.0f : (alpha < 1.0f ? alpha : 1.0f);
}

void OnHierarchyChangedMessage(Object* receiver, int, MessageData&)
{
    static_cast<CanvasGroup*>(receiver)->NotifyGroupChanged();
}
} // namespace

void CanvasGroupClassInitialize()
{
    AddMessageHandler(CanvasGroup::kClassID, kOnTransformParentChanged, &OnHierarchyChangedMessage, 0);
    AddMessageHandler(CanvasGroup::kClassID, kOnTransformChildrenChanged, &OnHierarchyChangedMessage, 0);
}

IMPLEMENT_OBJECT_CLASS(CanvasGroup, &CanvasGroupClassInitialize, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(CanvasGroup)

CanvasGroup::CanvasGroup(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}

CanvasGroup::~CanvasGroup() = default;

template <class TransferFunction> void CanvasGroup::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Alpha, "m_Alpha", 0x800);
    transfer.Transfer(m_Interactable, "m_Interactable", 0x800);
    transfer.Transfer(m_BlocksRaycasts, "m_BlocksRaycasts", 0x800);
    transfer.Transfer(m_IgnoreParentGroups, "m_IgnoreParentGroups", 0x800);
    transfer.Align();
}
INSTANTIATE_OBJECT_TRANSFER(CanvasGroup)

void CanvasGroup::OnLoaded(int awakeMode)
{
    Super::OnLoaded(awakeMode);
    // The broadcast is left out only when bits 1 and 4 are both set: modes 5 and 7 skip it, mode 4
    // alone does not.
    if ((awakeMode & 5) != 5)
        NotifyGroupChanged();
}

void CanvasGroup::CheckConsistency()
{
    Super::CheckConsistency();
    // Serialized data bypasses SetAlpha, so its range is enforced here.
    m_Alpha = ClampAlpha(m_Alpha);
}

void CanvasGroup::AddToManager()
{
    NotifyGroupChanged();
}

void CanvasGroup::RemoveFromManager()
{
    NotifyGroupChanged();
}

void CanvasGroup::SetAlpha(float alpha)
{
    if (alpha == m_Alpha)
        return;
    m_Alpha = ClampAlpha(alpha);
    NotifyGroupChanged();
}

void CanvasGroup::NotifyGroupChanged()
{
    GameObject* gameObject = GetGameObjectPtr();
    // Without an active game object nothing is sent, whoever calls.
    if (gameObject == nullptr || !gameObject->IsActive())
        return;
    if (Transform* transform = gameObject->FindTransform())
    {
        MessageData data;
        transform->BroadcastMessageToHierarchy(kOnCanvasGroupChanged, data);
    }
}
} // namespace UI
