#pragma once

#include "runtime/scene/Component.h"
#include "runtime/scene/IntrusiveList.h"

// The node by which a behaviour sits in one update manager's lists.
using BehaviourListNode = ListNode<class Behaviour>;

// A component that can be enabled and disabled and takes part in the
// per-frame update. It is in its manager(s) exactly while it is enabled and
// its game object is active in the hierarchy; subclasses decide what their
// managers are.
class Behaviour : public Component
{
    DECLARE_OBJECT_CLASS(Behaviour, Component, 8)
    DECLARE_OBJECT_SERIALIZE()
public:
    Behaviour(MemLabelId label, ObjectCreationMode mode);
    ~Behaviour() override;

    void OnLoaded(int awakeMode) override;
    void Deactivate(int mode) override;

    // Operations of behaviours, after those of Component.
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void SetEnabled(bool enabled);
    virtual void AddToManager() = 0;
    virtual void RemoveFromManager() = 0;

    bool GetEnabled() const { return m_Enabled != 0; }
    bool IsAddedToManager() const { return m_AddedToManager != 0; }
    void SyncManagerMembership(bool active);

private:
    uint8_t m_Enabled = 1;
    uint8_t m_AddedToManager = 0;
};
