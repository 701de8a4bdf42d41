/*
 * Ties a component to its game object through a plain pointer: name, activity and messages are
 * forwarded to the owner, with a fallback when there is none. Transfer converts that pointer to an
 * instance ID and back, and CheckConsistency repairs the owner's side of the link if its list
 * lacks the component.
 */
#include "runtime/scene/Component.h"

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/TransferInstantiation.h"

IMPLEMENT_OBJECT_CLASS(Component, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(Component)

Component::Component(MemLabelId label, ObjectCreationMode mode) : EditorExtension(label, mode) {}

Component::~Component() = default;

void Component::OnLoaded(int awakeMode)
{
    (void)awakeMode;
}

const char* Component::GetName() const
{
    if (m_GameObject != nullptr)
        return m_GameObject->GetName();
    return GetObjectRegistry().ClassNameOf(GetClassID());
}

void Component::SetName(const char* name)
{
    if (m_GameObject != nullptr)
        m_GameObject->SetName(name);
}

bool Component::IsActive() const
{
    return m_GameObject != nullptr && m_GameObject->IsActive();
}

void Component::SendMessageToGameObject(const MessageIdentifier& message, MessageData& data)
{
    if (m_GameObject != nullptr)
        m_GameObject->SendMessageToComponents(message, data);
}

// A component that names a game object whose list lacks it is put back on the list.
void Component::CheckConsistency()
{
    Super::CheckConsistency();
    // A detached component has nothing to repair, and the list search keeps one already listed
    // from being added twice.
    if (m_GameObject == nullptr || m_GameObject->IndexOfComponent(this) >= 0)
        return;
    ReportMessageFormat(kLogModeError, m_GameObject->GetInstanceID(), __LINE__,
                        "CheckConsistency: GameObject does not reference component %s. Fixing.",
                        GetObjectRegistry().ClassNameOf(GetClassID()));
    m_GameObject->AddComponentInternal(this);
}

template <class TransferFunction> void Component::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Under this flag the owner is neither written nor read, so a pointer set beforehand, as
    // cloning does, survives.
    if ((transfer.GetFlags() & kIgnoreGameObjectLinks) != 0)
        return;
    PPtr<GameObject> owner(m_GameObject != nullptr ? m_GameObject->GetInstanceID() : 0);
    int32_t before = owner.GetInstanceID();
    transfer.Transfer(owner, "m_GameObject", 0x10041);
    if constexpr (TransferFunction::IsReading() || TransferFunction::IsRemapPPtrTransfer())
    {
        // The lookup runs only when the ID changed or a read started without an owner. A remap
        // that leaves the ID alone keeps the pointer as it is.
        if (owner.GetInstanceID() != before || (TransferFunction::IsReading() && m_GameObject == nullptr))
        {
            bool threaded = (transfer.GetFlags() & kLoadingOnLoadingThread) != 0;
            m_GameObject =
                dynamic_object_cast<GameObject>(ResolveInstanceIDLocked(owner.GetInstanceID(), threaded));
        }
    }
}
INSTANTIATE_OBJECT_TRANSFER(Component)
