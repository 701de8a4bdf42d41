/*
 * Keeps a game object's ordered component list together with the caches derived from it: class
 * bits, active state in the hierarchy, message interest and the receivers of transform changes. A
 * change to the list has to refresh or void those caches, so any new way of editing it must do the
 * same. Activation first settles the states down the hierarchy and deactivates components on the
 * way, and wakes the others only when that walk is over. Messages pass through a registry compiled
 * from the per-class handler tables, which are gathered beforehand. The active lists, handler
 * tables and activation queues are shared by the whole process and freed by the class clean-up.
 */
#include "runtime/scene/GameObject.h"

#include <cstring>
#include <optional>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/persistence/persistentmanager/LoadedObjectQueue.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/ComponentRequirements.h"
#include "runtime/scene/RectTransform.h"
#include "runtime/scene/TransferInstantiation.h"
#include "runtime/scene/Transform.h"

namespace
{
// Made by the class set-up or by the first GetActiveGameObjectLists call, whichever comes first;
// null again after the clean-up.
ActiveGameObjectLists* g_ActiveLists = nullptr;
// Per-class handler tables collected while classes initialize; emptied once
// the registry has compiled them.
dynamic_array<ClassMessageHandlers>* g_HandlerTables = nullptr;
// -1 until GetHighestComponentClassID has searched the classes; the answer is then kept.
int32_t g_HighestComponentClassID = -1;

// Activation passes nest: a component woken by one may switch other objects.
// Each depth keeps its queue between passes, emptied but not freed, as pooled
// objects and menus switch many times a frame. Main thread only, as
// activation is.
struct ActivationQueues
{
    // Owned pointers rather than queues by value: a nested pass may grow this array while an outer
    // pass still works with its own queue, which must not move.
    dynamic_array<LoadedObjectQueue*> byDepth{kMemBaseObject};
    // The number of leases now open, which is also the index of the next queue to hand out. With
    // two nested passes running it is 2, and a third takes byDepth[2].
    uint64_t depth = 0;
};
ActivationQueues* g_ActivationQueues = nullptr;
// Kept only while the class is set up: a pass run after its clean-up (objects
// destroyed as the engine shuts down) takes a queue of its own.
bool g_KeepActivationQueues = false;

void DestroyActivationQueues();

// Lends one activation pass the queue of its nesting depth for as long as the lease lives. Leases
// must end in the reverse order of their start, which holding them as local variables ensures.
class ActivationQueueLease
{
public:
    ActivationQueueLease()
    {
        // Here the lease owns its queue and m_Queues stays null; the destructor tells the two
        // cases apart by m_Own.
        if (!g_KeepActivationQueues)
        {
            m_Own.emplace(kMemTempAlloc);
            m_Queue = &*m_Own;
            return;
        }
        if (g_ActivationQueues == nullptr)
            g_ActivationQueues = TavroNew<ActivationQueues>(kMemBaseObject);
        m_Queues = g_ActivationQueues;
        // Equal means this depth is reached for the first time. With one queue kept and depth 1, a
        // second queue is added, taken at index 1, and depth becomes 2.
        if (m_Queues->depth == m_Queues->byDepth.size())
            m_Queues->byDepth.push_back(TavroNew<LoadedObjectQueue>(kMemBaseObject, kMemBaseObject));
        m_Queue = m_Queues->byDepth[m_Queues->depth++];
    }
    ~ActivationQueueLease()
    {
        if (m_Own)
            return;
        // Emptied even when a wake threw, so the next pass of this depth
        // starts clean.
        m_Queue->ClearKeepingStorage();
        // A clean-up that came during this pass left the queues to it.
        if (--m_Queues->depth == 0 && !g_KeepActivationQueues)
            DestroyActivationQueues();
    }
    // A copy would lower the depth twice for one queue taken.
    ActivationQueueLease(const ActivationQueueLease&) = delete;
    ActivationQueueLease& operator=(const ActivationQueueLease&) = delete;

    LoadedObjectQueue& Queue() { return *m_Queue; }

private:
    // Stays valid while the lease is open, because DestroyActivationQueues leaves the queues alone
    // unless depth is 0.
    ActivationQueues* m_Queues = nullptr;
    LoadedObjectQueue* m_Queue = nullptr;
    std::optional<LoadedObjectQueue> m_Own;
};

void DestroyActivationQueues()
{
    // With a pass still open nothing is freed here; the last lease to end calls again once depth
    // is back to 0.
    if (g_ActivationQueues == nullptr || g_ActivationQueues->depth != 0)
        return;
    for (LoadedObjectQueue* queue : g_ActivationQueues->byDepth)
        TavroDelete(queue, kMemBaseObject);
    TavroDelete(g_ActivationQueues, kMemBaseObject);
    g_ActivationQueues = nullptr;
}

void CreateActiveLists()
{
    if (g_ActiveLists == nullptr)
        g_ActiveLists = TavroNew<ActiveGameObjectLists>(kMemBaseObject);
}

void GameObjectClassInitialize()
{
    CreateActiveLists();
    g_KeepActivationQueues = true;
}

void GameObjectClassCleanup()
{
    TavroDelete(g_ActiveLists, kMemBaseObject);
    g_ActiveLists = nullptr;
    // Cleared before the call below: if a pass is still running, that call does nothing, and the
    // outermost lease must find the flag false to free the queues itself.
    g_KeepActivationQueues = false;
    DestroyActivationQueues();
    TavroDelete(g_HandlerTables, kMemPermanent);
    g_HandlerTables = nullptr;
    DestroyMessageHandlerRegistry();
}

const char* ClassNameOfID(int32_t classID)
{
    return GetObjectRegistry().ClassNameOf(classID);
}

// Compares exact classes, so a further class derived from either one would not count as a
// transform here.
bool IsTransformClass(int32_t classID)
{
    return classID == Transform::kClassID || classID == RectTransform::kClassID;
}

dynamic_array<ClassMessageHandlers>& HandlerTablesFor(int32_t classID)
{
    if (g_HandlerTables == nullptr)
        g_HandlerTables = TavroNew<dynamic_array<ClassMessageHandlers>>(kMemPermanent, kMemPermanent);
    int32_t highest = GetHighestComponentClassID();
    // Sized for the highest component class at once, so that registering component classes one by
    // one does not grow the table each time. With highest 200, a request for class 5 gives 201
    // entries; a request for class 300 gives 301.
    uint64_t size = uint64_t((classID > highest ? classID : highest) + 1);
    if (g_HandlerTables->size() < size)
        g_HandlerTables->resize_initialized(size, ClassMessageHandlers(), false);
    return *g_HandlerTables;
}
} // namespace

IMPLEMENT_OBJECT_CLASS(GameObject, &GameObjectClassInitialize, nullptr, &GameObjectClassCleanup)
IMPLEMENT_OBJECT_SERIALIZE(GameObject)

GameObject::GameObject(MemLabelId label, ObjectCreationMode mode)
    : EditorExtension(label, mode), m_Component(label), m_ActiveListNode(this)
{
}

GameObject::~GameObject()
{
    // The list links run through this object, so the node has to leave before its memory goes.
    m_ActiveListNode.RemoveFromList();
    m_Name.Release();
}

template <class TransferFunction> void GameObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(4);
    // With this flag the component list is neither read nor written. The caches below are renewed
    // either way, which is correct in both cases.
    if ((transfer.GetFlags() & kIgnoreGameObjectLinks) == 0)
        transfer.Transfer(m_Component, "m_Component", 0x10041);
    // Reading may have replaced the entries, so whatever was derived from the old ones is dropped
    // or rebuilt. An interest count of -1 makes the next UpdateMessageInterest ask the components
    // afresh.
    ForgetMessageReceivers();
    CollectComponentClasses();
    m_VariableInterestEntries = -1;
    transfer.Transfer(m_Layer, "m_Layer");
    EngineString name(m_Name.c_str());
    transfer.Transfer(name, "m_Name");
    if constexpr (TransferFunction::IsReading())
        m_Name.Assign(name.c_str(), kMemString);
    transfer.Transfer(m_Tag, "m_Tag");
    // The field is a number in memory but a bool in the data, so it goes through a local and is
    // written back only when reading.
    bool isActive = m_IsActive != 0;
    transfer.Transfer(isActive, "m_IsActive");
    if constexpr (TransferFunction::IsReading())
    {
        m_IsActive = isActive ? 1 : 0;
        // Old data kept every asset game object active.
        if (transfer.FieldVersionAtMost(3) && IsPersistent())
            m_IsActive = 1;
    }
}
INSTANTIATE_OBJECT_TRANSFER(GameObject)

void GameObject::Reset()
{
    Super::Reset();
    m_Layer = 0;
    m_Tag = 0;
}

void GameObject::SetName(const char* name)
{
    // A null name is stored as an empty one.
    m_Name.Assign(name != nullptr ? name : "", GetMemoryLabel());
}

void GameObject::SetHideFlags(int flags)
{
    // The components take over the object's flags, replacing what they had. AddComponentInternal
    // does the same for a component that comes later.
    Object::SetHideFlags(flags);
    for (int i = 0; i < GetComponentCount(); ++i)
        if (Component* component = GetComponentAt(i))
            component->SetHideFlags(flags);
}

void GameObject::OnLoaded(int awakeMode)
{
    Super::OnLoaded(awakeMode);
    UpdateMessageInterest();
    UpdateActiveListMembership();
}

// ---- the component list

namespace
{
// Sets the bit of the class and of its bases, so that one bit test answers whether a component of
// a class or of anything derived from it may be listed. A RectTransform entry thus sets the
// Transform and Component bits too.
void AddClassAndBases(ClassIDBits& bits, int32_t classID)
{
    // Set directly, so both bits are there even when the registry has no record of the class.
    bits.Set(classID);
    bits.Set(Object::kClassID);
    for (const RTTI* record = GetObjectRegistry().FindClassRecord(classID); record != nullptr;
         record = record->base)
        bits.Set(record->classID);
}
} // namespace

// Built from nothing, because a removed entry's bits can't simply be cleared: another entry may
// share the class or one of its bases.
void GameObject::CollectComponentClasses()
{
    m_ComponentClasses = ClassIDBits{};
    for (const ComponentPair& pair : m_Component)
        AddClassAndBases(m_ComponentClasses, pair.classID);
}

Component* GameObject::FindComponentExact(int32_t classID) const
{
    // Only a quick no. A set bit may come from a derived class: asked for Transform on an object
    // with just a RectTransform, the bit is set but the walk below finds no exact match and
    // returns null.
    if (!m_ComponentClasses.Has(classID))
        return nullptr;
    for (const ComponentPair& pair : m_Component)
        if (pair.classID == classID)
            return pair.component;
    return nullptr;
}

// Searches the list instead of taking index 0, since the transform may stand elsewhere until
// EnsureSingleTransform has moved it.
Transform* GameObject::FindTransform() const
{
    for (const ComponentPair& pair : m_Component)
        if (IsTransformClass(pair.classID))
            return static_cast<Transform*>(pair.component);
    return nullptr;
}

// With several matches the first in list order wins, so MoveComponentEntry can change the answer.
Component* GameObject::FindComponentDerived(int32_t classID) const
{
    if (!m_ComponentClasses.Has(classID))
        return nullptr;
    for (const ComponentPair& pair : m_Component)
        if (IsDerivedFrom(pair.classID, classID))
            return pair.component;
    return nullptr;
}

int GameObject::CountComponentsDerivedFrom(int32_t classID) const
{
    int count = 0;
    for (const ComponentPair& pair : m_Component)
        if (IsDerivedFrom(pair.classID, classID))
            ++count;
    return count;
}

Component* GameObject::FindConflictingComponent(int32_t classID) const
{
    const dynamic_array<int32_t>& conflicts = GetConflictingComponents(classID);
    // The class bits include bases, so if no conflicting class has its bit set, no entry can
    // derive from one and the walk is saved.
    if (std::none_of(conflicts.begin(), conflicts.end(),
                     [this](int32_t conflict) { return m_ComponentClasses.Has(conflict); }))
        return nullptr;
    // Objects that carry many components mostly carry runs of one class (a
    // grid of box colliders): a class already cleared needs no second test.
    int32_t cleared = -1;
    for (const ComponentPair& pair : m_Component)
    {
        if (pair.classID == cleared)
            continue;
        for (int32_t conflict : conflicts)
            if (IsDerivedFrom(pair.classID, conflict))
                return pair.component;
        cleared = pair.classID;
    }
    return nullptr;
}

int GameObject::IndexOfComponent(const Component* component) const
{
    for (uint64_t i = 0; i < m_Component.size(); ++i)
        if (m_Component[i].component == component)
            return int(i);
    return -1;
}

// Links the component and brings the caches up to date, but neither wakes it nor recomputes
// m_MessageInterest; that is left to the caller, as AddComponentInternal shows.
void GameObject::AttachComponentNoNotify(Component* component)
{
    // Sent before the list changes, so that a transform notice still held back goes out to the
    // components that were there when it arose.
    SendHeldTransformNotice();
    ComponentPair pair;
    pair.classID = component->GetClassID();
    pair.component = component;
    pair.instanceID = component->GetInstanceID();
    m_Component.push_back(pair);
    AddClassAndBases(m_ComponentClasses, pair.classID);
    // Known counts are extended rather than thrown away. With 2 variable entries, adding a
    // component with class-wide interest merges its bits and leaves 2, while another kind makes it
    // 3 and is asked in UpdateMessageInterest. At -1 nothing is known, and the full gathering will
    // include the new entry.
    if (m_VariableInterestEntries >= 0)
    {
        if (component->HasClassWideMessageInterest())
            m_ClassWideInterest |= component->QueryMessageInterest();
        else
            ++m_VariableInterestEntries;
    }
    ForgetMessageReceivers();
    component->SetGameObjectInternal(this);
}

void GameObject::AddComponentInternal(Component* component)
{
    AttachComponentNoNotify(component);
    // Set before the wake, so that OnLoaded already finds the object's flags on the component.
    component->SetHideFlags(GetHideFlags());
    component->OnLoaded(IsActive() ? kAwakeFromLoadActivation : kAwakeFromLoadCreatedByCode);
    UpdateMessageInterest();
}

// Takes out only the list entry. The component keeps its link to this object and is not deleted;
// both are up to the caller.
void GameObject::RemoveEntryNoNotify(int index)
{
    SendHeldTransformNotice();
    m_Component.erase(m_Component.begin() + index);
    CollectComponentClasses();
    // The bits of one component can't be taken out of the merged class-wide bits, as another may
    // have set them too, so the next update gathers again.
    m_VariableInterestEntries = -1;
    ForgetMessageReceivers();
}

void GameObject::RemoveComponentAtIndex(int index)
{
    // Read before the erase, after which the index belongs to the next entry.
    Component* component = GetComponentAt(index);
    RemoveEntryNoNotify(index);
    if (component == nullptr)
        return;
    component->SetGameObjectInternal(nullptr);
    MessageData data;
    data.type = 2;
    data.pointerValue = component;
    // Reaches only the components that remain, since the entry is already gone. The removed
    // component is passed along, still alive, and is not deleted here.
    SendMessageToComponents(kOnDidRemoveComponent, data);
    UpdateMessageInterest();
}

// The target index counts in the list without the moved entry. In [A, B, C], moving 0 to 2 leaves
// [B, C] and then gives [B, C, A]; moving 2 to 0 gives [C, A, B].
void GameObject::MoveComponentEntry(int from, int to)
{
    if (from == to)
        return;
    SendHeldTransformNotice();
    ComponentPair pair = m_Component[uint64_t(from)];
    m_Component.erase(m_Component.begin() + from);
    m_Component.insert(m_Component.begin() + to, pair);
    // Kept receivers store list indexes, so they go out of date. The class bits and interest
    // counts don't depend on the order and stay.
    ForgetMessageReceivers();
}

// ---- transforms: one, at index 0

namespace
{
// Moves src's place in the hierarchy, its children and optionally its local
// values into dst; src is left without father and children.
void MergeTransformInto(Transform& src, Transform& dst, bool copyValues)
{
    Vector3f position = src.GetLocalPosition();
    Quaternionf rotation = src.GetLocalRotation();
    Vector3f scale = src.GetLocalScale();
    // A rect transform always receives its own change messages.
    dst.SetSendChangedMessages(src.GetSendChangedMessages() ||
                               IsDerivedFrom(dst.GetClassID(), RectTransform::kClassID));

    if (Transform* father = src.GetParent())
    {
        // A father that dst already has is kept, and src merely leaves its own father's list.
        // Otherwise dst takes over src's very slot, which preserves the order among the siblings.
        if (dst.GetParent() != nullptr)
        {
            father->RemoveChildPointer(&src);
        }
        else
        {
            if (Transform** slot = father->FindChildPointer(&src))
                *slot = &dst;
            dst.SetParentInternal(father);
            // A transform with a father is no scene root.
            RemoveFromSceneRoots(dst);
        }
        src.SetParentInternal(nullptr);
    }
    Transform::TransformList& children = src.GetChildrenInternal();
    for (Transform* child : children)
    {
        // A child that both transforms list must not be entered twice in dst.
        if (dst.FindChildPointer(child) != nullptr)
            continue;
        dst.GetChildrenInternal().push_back(child);
        child->SetParentInternal(&dst);
    }
    children.clear_dealloc();

    if (copyValues)
    {
        // The values are set without notice and reported as one combined change afterwards. For a
        // rect transform, x and y also become the anchored position: (10, 20, 5) gives (10, 20).
        dst.SetLocalPositionNoNotify(position);
        if (RectTransform* rect = dynamic_object_cast<RectTransform>(&dst))
            rect->SetAnchoredPosition(Vector2f(position.x, position.y));
        dst.CopyLocalRotationAndScaleNoNotify(rotation, scale);
        dst.AddPendingChanges(kPositionRotationScaleChanged);
        dst.ClassifyScale();
    }
}

// The callers remove the list entry first, so no entry points at the transform once it is
// destroyed.
void DestroyMergedTransform(Transform* transform)
{
    transform->SetGameObjectInternal(nullptr);
    DestroyObjectUnchecked(transform);
}
} // namespace

// Leaves one transform at index 0 and returns true only if there was exactly one to begin with.
// Merging, refusing or adding a missing one all return false, so false does not mean that the
// object has no transform now.
bool GameObject::EnsureSingleTransform(bool addingPlainTransform, bool force)
{
    Transform* kept = nullptr;
    int found = 0;
    bool mergedDifferentKinds = false;
    for (int i = 0; i < GetComponentCount();)
    {
        // Entries without a component are passed over here; CheckConsistency removes those before
        // it calls this.
        if (!IsTransformClass(GetComponentClassIDAt(i)) || GetComponentAt(i) == nullptr)
        {
            ++i;
            continue;
        }
        Transform* candidate = static_cast<Transform*>(GetComponentAt(i));
        ++found;
        if (kept == nullptr)
        {
            kept = candidate;
            ++i;
            continue;
        }
        // Reached at the second transform, before anything was merged, so a refused object is left
        // unchanged.
        if (!force && IsPersistent())
            return false;
        // Two of one kind, or a further one after two kinds were merged: only the place in the
        // hierarchy and the children move over, and the kept transform's values stand.
        if (kept->GetClassID() == candidate->GetClassID() || mergedDifferentKinds)
        {
            MergeTransformInto(*candidate, *kept, false);
            RemoveEntryNoNotify(i);
            DestroyMergedTransform(candidate);
            // No step forward: the erase has moved the next entry to index i.
            continue;
        }
        mergedDifferentKinds = true;
        // Of two different kinds the rect transform wins and takes the plain one's values. Only
        // when a plain transform is being added does it replace a rect transform that stands
        // before it.
        if (kept->GetClassID() == RectTransform::kClassID && !addingPlainTransform)
        {
            MergeTransformInto(*candidate, *kept, true);
            RemoveEntryNoNotify(i);
            DestroyMergedTransform(candidate);
            continue;
        }
        MergeTransformInto(*kept, *candidate, true);
        int keptIndex = IndexOfComponent(kept);
        RemoveEntryNoNotify(keptIndex);
        DestroyMergedTransform(kept);
        kept = candidate;
        // The removal moved the candidate down by one. With kept at 0 and the candidate at 2, the
        // candidate is now at 1; i goes to 1 and then to 2, the next entry not yet seen.
        if (keptIndex < i)
            --i;
        ++i;
    }
    if (kept != nullptr)
    {
        int index = IndexOfComponent(kept);
        // The transform must stand first: SendHeldTransformNotice looks at entry 0 only.
        if (index > 0)
            MoveComponentEntry(index, 0);
        return found == 1;
    }
    ReportMessage("Transform component could not be found on game object. Adding one!", 0, "", __LINE__,
                  kLogModeError, GetInstanceID());
    EngineString error;
    Component* added = AddComponentWithRequirements(*this, Transform::kClassID, nullptr, error);
    if (added != nullptr)
    {
        int index = IndexOfComponent(added);
        if (index > 0)
            MoveComponentEntry(index, 0);
    }
    return false;
}

// ---- consistency after loading

void GameObject::CheckConsistency()
{
    // The passes below build on each other: duplicates go first, then pointers are filled in, then
    // class IDs are read from the components, then owners are compared, and the transforms are
    // merged last, when each entry left has a component that belongs here.
    Super::CheckConsistency();
    // The entries' pointers and classes are mended in place below.
    ForgetMessageReceivers();
    m_VariableInterestEntries = -1;

    // Entries naming the same component twice.
    for (int i = 0; i < GetComponentCount(); ++i)
    {
        // The first of the equal entries stays. Only instance IDs are compared, and after a
        // removal j stands still because the next entry has moved into its place.
        for (int j = i + 1; j < GetComponentCount();)
        {
            if (m_Component[uint64_t(j)].instanceID == m_Component[uint64_t(i)].instanceID)
            {
                ReportMessageFormat(
                    kLogModeError, GetInstanceID(), __LINE__,
                    "Object %s (named '%s') has multiple entries of the same %s component. Removing it!",
                    "GameObject", GetName(), ClassNameOfID(GetComponentClassIDAt(j)));
                RemoveEntryNoNotify(j);
                continue;
            }
            ++j;
        }
    }

    // Components that can be neither found nor loaded.
    for (int i = 0; i < GetComponentCount();)
    {
        ComponentPair& pair = m_Component[uint64_t(i)];
        // An entry goes only if its object is neither in memory nor available to load. One with
        // instance ID 0 is left for the ownership pass to judge by its pointer.
        if (pair.instanceID != 0 && FindLiveObjectByInstanceID(pair.instanceID) == nullptr &&
            !IsObjectAvailable(pair.instanceID))
        {
            if (pair.classID == ClassID::kClass17)
            {
                DeleteObjectByInstanceID(pair.instanceID);
            }
            else
            {
                ReportMessageFormat(kLogModeError, GetInstanceID(), __LINE__,
                                    "Component %s could not be loaded when loading game object. Cleaning up!",
                                    ClassNameOfID(pair.classID));
            }
            RemoveEntryNoNotify(i);
            continue;
        }
        // May load the object. If it turns out not to be a component, the pointer stays null and
        // the ownership pass removes the entry.
        if (pair.component == nullptr && pair.instanceID != 0)
            pair.component = dynamic_object_cast<Component>(InstanceIDToObject(pair.instanceID));
        ++i;
    }

    // Entry class IDs follow the components' actual classes.
    for (ComponentPair& pair : m_Component)
        if (pair.component != nullptr)
            pair.classID = pair.component->GetClassID();
    // The removals above collected the bits from the class IDs as they were stored; now that those
    // IDs are corrected, the bits must follow.
    CollectComponentClasses();
    ForgetMessageReceivers();

    // Ownership.
    for (int i = 0; i < GetComponentCount();)
    {
        ComponentPair& pair = m_Component[uint64_t(i)];
        if (pair.component == nullptr)
        {
            ReportMessageFormat(kLogModeError, GetInstanceID(), __LINE__,
                                "Failed to load component (%s)! Removing it!", ClassNameOfID(pair.classID));
            RemoveEntryNoNotify(i);
            continue;
        }
        GameObject* owner = pair.component->GetGameObjectPtr();
        // A component that names another game object stays with that one, and only the entry here
        // is dropped. One that names none is adopted further down.
        if (owner != nullptr && owner != this)
        {
            ReportMessageFormat(kLogModeError, GetInstanceID(), __LINE__,
                                "Failed to load component (%s)! Removing it!",
                                ClassNameOfID(pair.component->GetClassID()));
            pair.component->SetHideFlags(61);
            RemoveEntryNoNotify(i);
            continue;
        }
        if (owner == nullptr)
        {
            pair.component->SetGameObjectInternal(this);
            ReportMessageFormat(kLogModeError, GetInstanceID(), __LINE__,
                                "Component (%s) has a broken GameObject reference. Fixing!",
                                ClassNameOfID(pair.component->GetClassID()));
        }
        ++i;
    }

    // Counted beforehand, because the call below may merge them and leave just one to see.
    int transforms = 0;
    for (const ComponentPair& pair : m_Component)
        if (IsTransformClass(pair.classID))
            ++transforms;
    bool single = EnsureSingleTransform(false, false);
    if (transforms > 1)
    {
        if (!single && IsPersistent())
            ReportMessage(
                "Prefab has multiple Transform components! Removing them automatically would not be safe.", 0,
                "", __LINE__, kLogModeError, GetInstanceID());
        else
            ReportMessage("GameObject has multiple Transform components! Merged into single one.", 0, "",
                          __LINE__, kLogModeError, GetInstanceID());
    }
}

// ---- activation

bool GameObject::IsActive() const
{
    // 255 stands for a state not yet known, while 0 and 1 are a settled answer. Asking therefore
    // writes the cache, even though the method is const.
    if (m_HierarchyActiveCache != 255)
        return m_HierarchyActiveCache != 0;
    return FindActiveState(FindTransform());
}

inline bool GameObject::FindActiveState(const Transform* transform) const
{
    // An object that belongs to an asset file is never active.
    bool self = m_IsActive != 0 && !IsPersistent();
    // The object's own state is stored first and stands if there is no father with a game object.
    // Otherwise the father's answer replaces it: with m_IsActive 1 under an inactive father the
    // cache becomes 0, and m_IsActive keeps its 1.
    m_HierarchyActiveCache = self ? 1 : 0;
    if (transform != nullptr && transform->GetParent() != nullptr &&
        transform->GetParent()->GetGameObjectPtr() != nullptr)
    {
        if (!self)
        {
            m_HierarchyActiveCache = 0;
            return false;
        }
        // Climbs only as far as the first ancestor whose state is cached, and leaves the states on
        // the way cached as well.
        bool result = transform->GetParent()->GetGameObjectPtr()->IsActive();
        m_HierarchyActiveCache = result ? 1 : 0;
        return result;
    }
    return self;
}

// Settles this object's state before its children's, since each child asks its father. Components
// that go inactive are told at once; those that become active are only queued, so that no wake
// code runs while part of the hierarchy still has its old state.
void GameObject::ActivateRecursively(int mode, LoadedObjectQueue& queue)
{
    // Deactivate below runs component code, which may try to switch this same object again; that
    // attempt is refused with an error.
    if (m_ActivationInProgress)
    {
        ReportMessage("GameObject is already being activated or deactivated.", 0, "", __LINE__, kLogModeError,
                      GetInstanceID());
        return;
    }
    m_ActivationInProgress = 1;

    bool state;
    bool changed;
    if (m_HierarchyActiveCache == 255)
    {
        state = IsActive();
        // With no known earlier state the components are told in either case, as there is nothing
        // to compare with.
        changed = true;
    }
    else
    {
        bool old = m_HierarchyActiveCache != 0;
        // Voided so that IsActive works the state out again instead of returning the old answer.
        m_HierarchyActiveCache = 255;
        state = IsActive();
        changed = old != state;
    }

    // Children first; the count is read again at every step.
    if (Transform* transform = FindTransform())
    {
        for (int i = 0; i < transform->GetChildCount(); ++i)
            if (GameObject* child = transform->GetChild(i)->GetGameObjectPtr())
                child->ActivateRecursively(mode, queue);
    }

    if (changed)
    {
        for (int i = 0; i < GetComponentCount(); ++i)
        {
            Component* component = GetComponentAt(i);
            if (component == nullptr)
                continue;
            if (state)
            {
                component->SetGameObjectInternal(this);
                // Waking is left to RunQueuedActivationPass, after the whole walk.
                queue.Add(*component);
            }
            else
            {
                component->Deactivate(mode);
            }
        }
        if (state)
            UpdateActiveListMembership();
        else
            m_ActiveListNode.RemoveFromList();
    }
    m_ActivationInProgress = 0;
}

// Does the whole pass without a queue for an object that has no children and few components. False
// means that it doesn't apply and nothing was touched; true means the pass is finished, also when
// it was refused or found no change.
inline bool GameObject::RunLeafActivationPass(int mode)
{
    Transform* transform = FindTransform();
    if ((transform != nullptr && transform->GetChildCount() != 0) || GetComponentCount() > kLeafWakeCapacity)
        return false;
    if (m_ActivationInProgress)
    {
        ReportMessage("GameObject is already being activated or deactivated.", 0, "", __LINE__, kLogModeError,
                      GetInstanceID());
        return true;
    }
    m_ActivationInProgress = 1;

    // The state IsActive finds and caches, from the transform found above.
    bool state;
    bool changed;
    if (m_HierarchyActiveCache == 255)
    {
        state = FindActiveState(transform);
        changed = true;
    }
    else
    {
        bool old = m_HierarchyActiveCache != 0;
        // Switched off itself, it is off whatever its father is: the state
        // IsActive would find and cache, without the walk up.
        m_HierarchyActiveCache = m_IsActive == 0 ? 0 : 255;
        state = m_IsActive != 0 && FindActiveState(transform);
        changed = old != state;
    }
    // The cache has been renewed by now, and with the same state as before there is nobody to
    // tell.
    if (!changed)
    {
        m_ActivationInProgress = 0;
        return true;
    }
    if (!state)
    {
        // Each OnDisable may add or remove components: the count is read again at every step.
        for (int i = 0; i < GetComponentCount(); ++i)
            if (Component* component = GetComponentAt(i))
                component->Deactivate(mode);
        m_ActiveListNode.RemoveFromList();
        m_ActivationInProgress = 0;
        return true;
    }

    // The wake order of the pass's queue: by kind, first come first within a
    // kind. Nothing here runs a component's code, so the list stays as it is.
    LoadedObjectQueue::Entry woken[kLeafWakeCapacity];
    int kinds[kLeafWakeCapacity];
    int count = 0;
    for (int i = 0; i < GetComponentCount(); ++i)
    {
        Component* component = GetComponentAt(i);
        if (component == nullptr)
            continue;
        component->SetGameObjectInternal(this);
        const int32_t classID = component->GetClassID();
        const int kind = LoadedObjectQueue::KindOfClass(classID);
        int at = count++;
        // Only strictly higher kinds are moved up, which keeps the list order within a kind. Kinds
        // arriving as 2, 0, 2, 1 end as 0, 1, 2, 2, with the earlier 2 still in front.
        for (; at > 0 && kinds[at - 1] > kind; --at)
        {
            woken[at] = woken[at - 1];
            kinds[at] = kinds[at - 1];
        }
        // The instance ID is noted along with the pointer, because the pointer may no longer be
        // valid when the entry's turn comes.
        woken[at] = LoadedObjectQueue::Entry{component, component->GetInstanceID(), classID};
        kinds[at] = kind;
    }
    // Active, as found above: the list of its tag takes it.
    JoinActiveList();
    // Cleared before the first wake, so that a component may switch this object again from its
    // OnLoaded.
    m_ActivationInProgress = 0;

    // The sort covers everything from the first behaviour to the end of the array, which relies on
    // behaviours being the last kind in the wake order.
    for (int i = 0; i < count; ++i)
    {
        // The behaviours' order is read when their turn comes, after the
        // kinds before them woke, as the queue reads it.
        if (kinds[i] == LoadedObjectQueue::kBehaviourQueue &&
            (i == 0 || kinds[i - 1] != LoadedObjectQueue::kBehaviourQueue))
            SortByExecutionOrder(woken + i, uint64_t(count - i));
        // The first to wake was read from the list with no code run since;
        // each later one may have been destroyed by a wake before it.
        Object* object = i == 0 ? woken[0].object : FindLiveObjectByInstanceID(woken[i].instanceID);
        // Null means an earlier wake destroyed the component, and its entry is passed over.
        if (object != nullptr)
            object->OnLoaded(kAwakeFromLoadActivation);
    }
    return true;
}

void GameObject::RunActivationPass(int mode)
{
    if (!RunLeafActivationPass(mode))
        RunQueuedActivationPass(mode);
}

void GameObject::RunQueuedActivationPass(int mode)
{
    // Must outlive the waking below: the wakes may start passes of their own, and those have to
    // find this depth taken.
    ActivationQueueLease lease;
    LoadedObjectQueue& queue = lease.Queue();
    ActivateRecursively(mode, queue);
    // A deactivation wakes nothing.
    if (queue.Count() != 0)
        queue.AwakeAllWithConsistency(kAwakeFromLoadActivation, false);
}

void GameObject::Activate()
{
    // Asks for the state in the hierarchy. Under an inactive father the flag below is still set,
    // but the pass finds no change and wakes nothing; the components wake when the father is
    // activated.
    if (IsActive())
        return;
    m_IsActive = 1;
    RunActivationPass(kNormalDeactivate);
}

void GameObject::Deactivate(int mode)
{
    if (!IsActive())
    {
        // Already inactive through its father or itself, so the components have nothing to hear.
        // Clearing the flag keeps the object off when the father is activated later.
        m_IsActive = 0;
        return;
    }
    // Set before the pass, which works out the new state from this flag.
    m_IsActive = 0;
    RunActivationPass(mode);
}

void GameObject::SetActive(bool active)
{
    if (active)
        Activate();
    else
        Deactivate(kNormalDeactivate);
}

void GameObject::RefreshActivation()
{
    // A state that was never worked out can't be out of date; it will be found when first asked
    // for.
    if (m_HierarchyActiveCache != 255)
        RunActivationPass(kNormalDeactivate);
}

// True for the first caller only, so that an object reached twice is taken once.
bool GameObject::TakeForDeletion()
{
    if (m_BeingDestroyed == kTakenForDeletion)
        return false;
    m_BeingDestroyed = kTakenForDeletion;
    return true;
}

void GameObject::MarkBeingDestroyed()
{
    // Set before the components are told: from here on UpdateMessageInterest stops at zero bits
    // and SendHeldTransformNotice does nothing, whatever the calls below set off.
    m_BeingDestroyed = kMarkedForDestruction;
    for (int i = 0; i < GetComponentCount(); ++i)
        if (Component* component = GetComponentAt(i))
            component->WillDestroyComponent();
}

void GameObject::CopyStateForClone(const GameObject& source)
{
    m_Layer = source.m_Layer;
    m_Tag = source.m_Tag;
    m_IsActive = source.m_IsActive;
    m_Name.CopyFrom(source.m_Name);
    // The source's cached state depends on its own father, so the clone has to find its own. The
    // component list is not copied here.
    m_HierarchyActiveCache = 255;
}

void GameObject::UpdateActiveListMembership()
{
    if (IsActive())
        JoinActiveList();
    else
        m_ActiveListNode.RemoveFromList();
}

inline void GameObject::JoinActiveList()
{
    // The node may still be in the other list: a tag changed from 0 to 5 moves an active object
    // from untagged to tagged. An object that stays in its list goes to the end of it.
    m_ActiveListNode.RemoveFromList();
    ActiveGameObjectLists& lists = GetActiveGameObjectLists();
    if (m_Tag == 0)
        lists.untagged.push_back(m_ActiveListNode);
    else
        lists.tagged.push_back(m_ActiveListNode);
}

// ---- layer, tag, interest

void GameObject::SetLayer(uint32_t layer)
{
    // The value is unsigned, so a negative number passed in arrives as a very large one and is
    // refused here too.
    if (layer >= 32)
    {
        ReportMessage("A game object can only be in one layer. The layer needs to be in the range [0...31]",
                      0, "", __LINE__, kLogModeError, 0);
        return;
    }
    m_Layer = layer;
    MessageData data;
    SendMessageToComponents(kOnLayersChanged, data);
}

void GameObject::SetTag(uint16_t tag)
{
    m_Tag = tag;
    // Done before the message, so that its receivers find the object in the list that fits the new
    // tag.
    UpdateActiveListMembership();
    MessageData data;
    SendMessageToComponents(kOnLayersChanged, data);
}

// Asks the components from scratch and keeps the class-wide bits apart from the rest, so that
// later updates need only the others. For 50 box colliders in a row and 2 scripts it asks three
// times and notes 2 variable entries.
uint32_t GameObject::GatherMessageInterest()
{
    // A run of components of one class with class-wide bits (a grid of box
    // colliders) is asked once.
    uint32_t classWide = 0;
    uint32_t bits = 0;
    int32_t variable = 0;
    int32_t askedClass = -1;
    for (int i = 0; i < GetComponentCount(); ++i)
    {
        const int32_t classID = GetComponentClassIDAt(i);
        Component* component = GetComponentAt(i);
        if (component == nullptr || classID == askedClass)
            continue;
        const uint32_t answer = component->QueryMessageInterest();
        if (component->HasClassWideMessageInterest())
        {
            classWide |= answer;
            askedClass = classID;
        }
        else
        {
            bits |= answer;
            ++variable;
            // Components without class-wide bits may answer differently within one class, so the
            // next one is asked even if its class is the same.
            askedClass = -1;
        }
    }
    m_ClassWideInterest = classWide;
    m_VariableInterestEntries = variable;
    return classWide | bits;
}

void GameObject::UpdateMessageInterest()
{
    uint32_t old = m_MessageInterest;
    m_MessageInterest = 0;
    // An object on its way out stays at zero interest, and its components are not told.
    if (m_BeingDestroyed)
        return;
    uint32_t bits;
    if (m_VariableInterestEntries < 0)
        bits = GatherMessageInterest();
    else
    {
        // Class-wide bits never change: only the other components are asked
        // again, and the walk ends at the last of them, so that each of a
        // grid of box colliders added does not ask the whole list.
        bits = m_ClassWideInterest;
        int32_t left = m_VariableInterestEntries;
        for (int i = 0; left > 0 && i < GetComponentCount(); ++i)
        {
            Component* component = GetComponentAt(i);
            if (component == nullptr || component->HasClassWideMessageInterest())
                continue;
            bits |= component->QueryMessageInterest();
            --left;
        }
    }
    m_MessageInterest = bits;
    // The components hear only of a real change, so adding one that contributes no new bits costs
    // no round of calls.
    if (bits == old)
        return;
    for (int i = 0; i < GetComponentCount(); ++i)
        if (Component* component = GetComponentAt(i))
            component->OnMessageInterestChanged(bits);
}

// ---- native messages

void GameObject::SendMessageToComponents(const MessageIdentifier& message, MessageData& data)
{
    SendMessageToComponentsFrom(0, message, data);
}

void GameObject::SendMessageToComponentsFrom(int index, const MessageIdentifier& message, MessageData& data)
{
    MessageHandlerRegistry* registry = GetMessageHandlerRegistry();
    // A quick no from the class bits: if no listed class or base can handle the message, the list
    // is not walked.
    if (registry == nullptr || !registry->MayReachAnyOf(m_ComponentClasses, message.messageID))
        return;
    // The count is read again after every delivery: a handler may add or remove components.
    // A class found not to handle the message is passed over along a run of
    // its components until something is delivered, which may switch its bit.
    int32_t passedClass = -1;
    for (int i = index; i < GetComponentCount(); ++i)
    {
        int32_t classID = GetComponentClassIDAt(i);
        if (classID == passedClass)
            continue;
        if (!registry->CanHandleMessage(classID, message.messageID))
        {
            passedClass = classID;
            continue;
        }
        if (Component* component = GetComponentAt(i))
        {
            passedClass = -1;
            registry->SendMessage(component, classID, message.messageID, data);
        }
    }
}

// Notes the components that may handle a transform change, so that later notices need not walk the
// list. True means the kept list can be used; false leaves the sender to walk.
bool GameObject::KeepTransformReceivers()
{
    MessageHandlerRegistry* registry = GetMessageHandlerRegistry();
    const uint32_t generation = MessageHandlerRegistry::GetReceiverGeneration();
    m_TransformNoticesCanWait = 0;
    if (registry == nullptr)
        return false;
    const int messageID = kOnTransformChanged.messageID;
    int32_t count = 0;
    bool canWait = true;
    for (int i = 0; i < GetComponentCount(); ++i)
    {
        const ComponentPair& pair = m_Component[uint64_t(i)];
        if (pair.component == nullptr || !registry->MayHandleMessage(pair.classID, messageID))
            continue;
        if (count == kKeptReceivers)
        {
            // More receivers than the object keeps: every notice walks the list.
            m_TransformReceiverCount = -1;
            m_TransformReceiversGeneration = generation;
            return false;
        }
        // One receiver whose handler isn't fit for held notices is enough to make them all go out
        // at once.
        canWait =
            canWait && IsHeldTransformNoticeHandler(registry->GetResolvedHandler(pair.classID, messageID));
        m_TransformReceivers[count++] = KeptReceiver{pair.component, pair.classID, i};
    }
    m_TransformReceiverCount = count;
    m_TransformReceiversGeneration = generation;
    // Without any receiver the flag stays 0 as well.
    m_TransformNoticesCanWait = canWait && count > 0 ? 1 : 0;
    return true;
}

void GameObject::SendTransformChangedMessageSlowly(MessageData& data)
{
    MessageHandlerRegistry* registry = GetMessageHandlerRegistry();
    if (registry == nullptr)
        return;
    const uint32_t generation = MessageHandlerRegistry::GetReceiverGeneration();
    // A known overflow goes straight to the walk. Otherwise the receivers are collected anew, and
    // the walk is used only if that fails.
    if ((m_TransformReceiversGeneration == generation && m_TransformReceiverCount < 0) ||
        !KeepTransformReceivers())
    {
        SendMessageToComponentsFrom(0, kOnTransformChanged, data);
        return;
    }
    SendTransformChangedMessage(data);
}

// To be called after each change of the list, since kept receivers hold component pointers and
// indexes. Generation 0 marks them as out of date, and the transform drops what it had concluded
// from them.
void GameObject::ForgetMessageReceivers()
{
    m_TransformReceiversGeneration = 0;
    transform_notice_detail::g_HeldUnderGeneration.store(0, std::memory_order_relaxed);
    if (Transform* transform = FindTransform())
        transform->ForgetHeldJudgement();
}

// To be called before the list changes. Only a plain Transform at entry 0 is looked at; a
// RectTransform there is passed over.
void GameObject::SendHeldTransformNotice()
{
    if (m_BeingDestroyed != 0 || m_Component.empty())
        return;
    Component* first = m_Component[0].component;
    if (first == nullptr || m_Component[0].classID != Transform::kClassID)
        return;
    Transform* transform = static_cast<Transform*>(first);
    if (transform->HasHeldNotice())
        transform->SendHeldNotice();
}

bool GameObject::WillHandleMessage(const MessageIdentifier& message)
{
    MessageHandlerRegistry* registry = GetMessageHandlerRegistry();
    if (registry == nullptr)
        return false;
    for (int i = 0; i < GetComponentCount(); ++i)
    {
        Component* component = GetComponentAt(i);
        // Asks about the component itself and not just its class, and the first yes ends the
        // search.
        if (component != nullptr &&
            registry->WillHandleMessage(component, GetComponentClassIDAt(i), message.messageID))
            return true;
    }
    return false;
}

void SendMessageToObject(Object* object, const MessageIdentifier& message, MessageData& data)
{
    MessageHandlerRegistry* registry = GetMessageHandlerRegistry();
    if (registry == nullptr || object == nullptr)
        return;
    registry->SendMessage(object, object->GetClassID(), message.messageID, data);
}

ActiveGameObjectLists& GetActiveGameObjectLists()
{
    // Creates the lists on demand, so a caller does not depend on the class set-up having run.
    CreateActiveLists();
    return *g_ActiveLists;
}

// ---- handler registration

int32_t GetHighestComponentClassID()
{
    if (g_HighestComponentClassID >= 0)
        return g_HighestComponentClassID;
    dynamic_array<int32_t> classes(kMemTempAlloc);
    CollectDerivedClassIDs(Component::kClassID, classes, false);
    for (int32_t classID : classes)
        if (classID > g_HighestComponentClassID)
            g_HighestComponentClassID = classID;
    return g_HighestComponentClassID;
}

// Has to run before BuildMessageHandlerTables: that call deletes the tables, and a handler added
// later lands in a new one which the finished registry is not given.
void AddMessageHandler(int32_t classID, const MessageIdentifier& message, MessageHandlerFunction handler,
                       int32_t parameterType)
{
    HandlerTablesFor(classID)[uint64_t(classID)].SetHandler(message.messageID, handler, parameterType);
}

void SetClassDefaultMessageHandler(int32_t classID, MessageHandlerFunction handler,
                                   CanHandleMessageFunction canHandle)
{
    HandlerTablesFor(classID)[uint64_t(classID)].SetDefaultHandler(handler, canHandle);
}

void BuildMessageHandlerTables()
{
    MessageHandlerRegistry& registry = CreateMessageHandlerRegistry();
    dynamic_array<int32_t> classes(kMemTempAlloc);
    GetObjectRegistry().CollectAllClassIDs(classes);
    // Relies on the collected IDs being in ascending order, so that the last is the highest.
    int32_t highest = classes.empty() ? 0 : classes.back();
    dynamic_array<ClassMessageHandlers>& tables = HandlerTablesFor(highest);
    tables.resize_initialized(uint64_t(highest) + 1, ClassMessageHandlers(), false);
    for (int32_t classID : classes)
    {
        // Object is the root: it has no base to inherit from, and the loop below stops at it.
        if (classID == Object::kClassID)
            continue;
        // Nearest base first: a class's own handlers win over inherited ones.
        ClassMessageHandlers& own = tables[uint64_t(classID)];
        for (int32_t base = GetObjectRegistry().BaseClassIDOf(classID);;
             base = GetObjectRegistry().BaseClassIDOf(base))
        {
            // The whole chain is walked, so the result is the same whether or not a base's own
            // table was completed earlier. For a class C derived from B, itself derived from
            // Object, handlers come from B first and then from Object.
            own.InheritFrom(tables[uint64_t(base)]);
            if (base == Object::kClassID)
                break;
        }
    }
    // Only now does each table hold its inherited handlers; built earlier, the matrix would miss
    // them.
    registry.BuildCanHandleMatrix(tables);
    TavroDelete(g_HandlerTables, kMemPermanent);
    g_HandlerTables = nullptr;
}
