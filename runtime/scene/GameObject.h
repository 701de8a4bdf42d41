#pragma once

#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/object/EditorExtension.h"
#include "runtime/foundation/object/MessageHandler.h"
#include "runtime/foundation/object/PPtr.h"
#include "runtime/foundation/object/SharedString.h"
#include "runtime/scene/Component.h"
#include "runtime/scene/IntrusiveList.h"

class Transform;
class LoadedObjectQueue;

// The scene entity: a named, layered, tagged object that owns an ordered list
// of components. Its transform, when it has one, is always entry 0.
class GameObject : public EditorExtension
{
    DECLARE_OBJECT_CLASS(GameObject, EditorExtension, 1)
    DECLARE_OBJECT_SERIALIZE()
public:
    // One entry of the component list. The instance ID is kept beside the
    // pointer so that an entry read from a file whose component is not loaded
    // yet still says which component it names.
    struct ComponentPair
    {
        int32_t classID = 0;
        Component* component = nullptr;
        int32_t instanceID = 0;

        static const char* GetTypeString() { return "pair"; }
        template <class TransferFunction> void Transfer(TransferFunction& transfer);
    };
    using Container = dynamic_array<ComponentPair>;

    GameObject(MemLabelId label, ObjectCreationMode mode);
    ~GameObject() override;

    void OnLoaded(int awakeMode) override;
    void CheckConsistency() override;
    void Reset() override;
    const char* GetName() const override { return m_Name.c_str(); }
    void SetName(const char* name) override;
    void SetHideFlags(int flags) override;

    // ---- the component list
    int GetComponentCount() const { return int(m_Component.size()); }
    Component* GetComponentAt(int index) const { return m_Component[uint64_t(index)].component; }
    int32_t GetComponentClassIDAt(int index) const { return m_Component[uint64_t(index)].classID; }
    const Container& GetComponentContainer() const { return m_Component; }
    // Whoever takes the list to change it changes what the receivers kept below name.
    Container& GetComponentContainerInternal()
    {
        ForgetMessageReceivers();
        m_ComponentClasses.SetAll();
        m_VariableInterestEntries = -1;
        return m_Component;
    }

    // Gathers the classes the look-ups below pass over afresh, as after a
    // change made through GetComponentContainerInternal.
    void CollectComponentClasses();

    Component* FindComponentExact(int32_t classID) const;
    // The first component of class 4 or 224.
    Transform* FindTransform() const;
    Component* FindComponentDerived(int32_t classID) const;
    template <class T> T* QueryComponent() const
    {
        return static_cast<T*>(FindComponentDerived(T::kClassID));
    }
    int CountComponentsDerivedFrom(int32_t classID) const;
    // The first component derived from a class of the conflict list of classID.
    Component* FindConflictingComponent(int32_t classID) const;
    int IndexOfComponent(const Component* component) const;

    // Appends the component after the add rules have passed.
    void AddComponentInternal(Component* component);
    // Appends the entry and sets the owner, nothing else.
    void AttachComponentNoNotify(Component* component);
    void RemoveComponentAtIndex(int index);
    // Moves the entry at from to position to, keeping the others' order.
    void MoveComponentEntry(int from, int to);

    // Keeps exactly one transform, at index 0 (see the source for the rules).
    bool EnsureSingleTransform(bool addingPlainTransform, bool force);

    // ---- activation
    // Active in the hierarchy (cached).
    bool IsActive() const;
    bool IsSelfActive() const { return m_IsActive != 0; }
    void Activate();
    void Deactivate(int mode);
    void SetActive(bool active);
    // Re-runs the activation pass when the cache is known.
    void RefreshActivation();
    // The recursive pass; components to awaken go to the queue.
    void ActivateRecursively(int mode, LoadedObjectQueue& queue);
    bool IsActivationInProgress() const { return m_ActivationInProgress != 0; }
    bool IsBeingDestroyed() const { return m_BeingDestroyed != 0; }
    void MarkBeingDestroyed();
    // Once per destruction: false when the game object already went into a
    // deletion batch (damaged data can reach one game object twice).
    bool TakeForDeletion();
    void UpdateActiveListMembership();

    // A fresh copy takes the source's layer, tag, own active flag and name
    // as they are, without messages; its hierarchy state stays unknown.
    void CopyStateForClone(const GameObject& source);

    // ---- layer, tag, interest
    uint32_t GetLayer() const { return m_Layer; }
    void SetLayer(uint32_t layer);
    uint16_t GetTag() const { return m_Tag; }
    void SetTag(uint16_t tag);
    uint32_t GetMessageInterest() const { return m_MessageInterest; }
    void UpdateMessageInterest();

    // ---- native messages
    void SendMessageToComponents(const MessageIdentifier& message, MessageData& data);
    bool WillHandleMessage(const MessageIdentifier& message);
    // The same as sending kOnTransformChanged to the components, to the same
    // components in the same order, but through the list of those whose class
    // can handle it, kept until the component list or the registry changes:
    // a transform tells its object of every write.
    void SendTransformChangedMessage(MessageData& data)
    {
        MessageHandlerRegistry* registry = GetMessageHandlerRegistry();
        const uint32_t generation = MessageHandlerRegistry::GetReceiverGeneration();
        if (registry == nullptr || m_TransformReceiversGeneration != generation ||
            m_TransformReceiverCount < 0)
        {
            SendTransformChangedMessageSlowly(data);
            return;
        }
        const int messageID = kOnTransformChanged.messageID;
        for (int k = 0; k < m_TransformReceiverCount; ++k)
        {
            const KeptReceiver& receiver = m_TransformReceivers[k];
            if (!registry->SendMessage(receiver.component, receiver.classID, messageID, data))
                continue;
            // A handler that changed the component list or switched a receiver on
            // leaves the rest of the delivery to the plain walk, as it would have gone.
            if (m_TransformReceiversGeneration != generation ||
                MessageHandlerRegistry::GetReceiverGeneration() != generation)
            {
                SendMessageToComponentsFrom(receiver.index + 1, kOnTransformChanged, data);
                return;
            }
        }
    }

    // Whether every component that may receive kOnTransformChanged takes it
    // through a handler that lets the notice wait (and there is one at least).
    bool TransformNoticesCanWait()
    {
        if (m_TransformReceiversGeneration != MessageHandlerRegistry::GetReceiverGeneration())
            KeepTransformReceivers();
        return m_TransformNoticesCanWait != 0;
    }

    ListNode<GameObject>& GetActiveListNode() { return m_ActiveListNode; }

private:
    void RunActivationPass(int mode);
    // The pass of a game object without children and with at most
    // kLeafWakeCapacity components, with the same effects in the same order
    // as the queued pass but nothing queued; false (nothing done) for any
    // other object.
    [[gnu::always_inline]] inline bool RunLeafActivationPass(int mode);
    // Apart, so that a leaf's pass does not set up the queue's frame.
    [[gnu::noinline]] void RunQueuedActivationPass(int mode);
    static constexpr int kLeafWakeCapacity = 8;
    // The uncached part of IsActive, with the object's transform (or null)
    // already found: the state, cached.
    bool FindActiveState(const Transform* transform) const;
    // Into the active list of its tag (out of any list first).
    void JoinActiveList();
    void RemoveEntryNoNotify(int index);
    // Also leaves every held transform notice to be judged again at its next
    // write: it was judged under the components as they stood.
    void ForgetMessageReceivers();
    // Asks every component; notes the class-wide bits and the others' count.
    uint32_t GatherMessageInterest();
    // Finds the receivers again (or walks the whole list) and delivers.
    void SendTransformChangedMessageSlowly(MessageData& data);
    // Finds the receivers again; false when there are more than are kept.
    bool KeepTransformReceivers();
    // Before the component list changes: the transform's held notice goes to
    // the receivers the write had.
    void SendHeldTransformNotice();
    // From the component at index on, as SendMessageToComponents does.
    void SendMessageToComponentsFrom(int index, const MessageIdentifier& message, MessageData& data);

    Container m_Component;
    uint32_t m_Layer = 0;
    uint16_t m_Tag = 0;
    uint8_t m_IsActive = 0;
    mutable uint8_t m_HierarchyActiveCache = 255;
    enum : uint8_t
    {
        kMarkedForDestruction = 1,
        kTakenForDeletion = 2,
    };
    uint8_t m_BeingDestroyed = 0;
    uint8_t m_ActivationInProgress = 0;
    uint32_t m_MessageInterest = 0;
    // The bits of the components with class-wide interest, which never
    // change, and how many others there are (-1: not known since the list
    // last changed other than by an attach); gathered by the first walk.
    uint32_t m_ClassWideInterest = 0;
    int32_t m_VariableInterestEntries = -1;
    // The classes of the entries and all their bases, a bit per class ID
    // modulo 128: a look-up of a class that no entry is or derives from (the
    // body a grid of box colliders asks for, each conflict of each one added)
    // reads no entry, nor does a message none of them can ever be delivered.
    // Bits may stay for classes that left; every bit is set while the list
    // may have been changed from outside.
    ClassIDBits m_ComponentClasses;
    // The components that may receive kOnTransformChanged, in list order,
    // kept beside the object's own fields so that a notice reads no other
    // block; valid while the generation equals the registry's (0: not known).
    // An object with more of them (count -1) takes the plain walk.
    struct KeptReceiver
    {
        Component* component;
        int32_t classID;
        int32_t index;
    };
    static constexpr int kKeptReceivers = 3;
    uint32_t m_TransformReceiversGeneration = 0;
    int32_t m_TransformReceiverCount = 0;
    uint8_t m_TransformNoticesCanWait = 0;
    KeptReceiver m_TransformReceivers[kKeptReceivers] = {};
    SharedString m_Name;
    ListNode<GameObject> m_ActiveListNode;
};

// Interest bits components report through QueryMessageInterest.
constexpr uint32_t kTransformChangedInterest = 8;

// The two lists of game objects active in the hierarchy: tagged (tag != 0)
// and untagged.
struct ActiveGameObjectLists
{
    List<GameObject> tagged;
    List<GameObject> untagged;
};
// Made by GameObject's class initialization (or on first use), freed by its cleanup.
ActiveGameObjectLists& GetActiveGameObjectLists();

void SendMessageToObject(Object* object, const MessageIdentifier& message, MessageData& data);

// Handler registration of native messages, run while classes initialize.
int32_t GetHighestComponentClassID();
void AddMessageHandler(int32_t classID, const MessageIdentifier& message, MessageHandlerFunction handler,
                       int32_t parameterType);
void SetClassDefaultMessageHandler(int32_t classID, MessageHandlerFunction handler,
                                   CanHandleMessageFunction canHandle);
// Fills inherited handlers and compiles the registry's tables (start-up with graphics).
void BuildMessageHandlerTables();

// The pair is stored as {"first": class ID, "second": PPtr<Component>}.
template <class TransferFunction> void GameObject::ComponentPair::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(classID, "first");
    PPtr<Component> reference(component != nullptr ? component->GetInstanceID() : instanceID);
    transfer.Transfer(reference, "second");
    if constexpr (TransferFunction::IsReading() || TransferFunction::IsRemapPPtrTransfer())
    {
        if (reference.GetInstanceID() != instanceID || component == nullptr ||
            component->GetInstanceID() != reference.GetInstanceID())
        {
            bool threaded = (transfer.GetFlags() & 0x800000u) != 0;
            instanceID = reference.GetInstanceID();
            component = dynamic_object_cast<Component>(ResolveInstanceIDLocked(instanceID, threaded));
        }
        // The class the file gives the entry is only a claim: the lookups
        // cast an entry's component to its class at once, long before the
        // consistency check, so the entry takes the class of what it holds.
        if (component != nullptr)
            classID = component->GetClassID();
    }
}
