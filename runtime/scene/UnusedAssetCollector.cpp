/*
 * Finds the loaded objects that nothing reaches and deletes them, in phases that
 * UnloadUnusedAssetsNow runs in a fixed order. FindLiveObjects fills a flat entry array and marks
 * the first roots, CreateObjectMapping indexes the entries still unmarked by instance ID, and
 * MarkObjects follows references until no queued entry is left. Walkers and the generic transfer
 * report references as instance IDs, which end in Mark. The map, the root queue and the work stack
 * hold indices into the entry array, so it must not be reordered once FindLiveObjects has
 * returned.
 */
#include "runtime/scene/UnusedAssetCollector.h"

#include "runtime/foundation/callbacks/GlobalCallbacks.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/foundation/threads/MonotonicClock.h"
#include "runtime/persistence/serialize/ReferenceRemapTransfer.h"
#include "runtime/scene/BatchDelete.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/LifetimeScripting.h"
#include "runtime/scene/Transform.h"

namespace
{
constexpr uint32_t kReferenceWalkFlags = 0x2002000;
constexpr int kLastGlobalManagerSlot = 22;
constexpr uint32_t kObjectKeepBit = 1u << 19; // hide flag 32: never unload

// clang-format off
const int32_t kLeafClasses[] = {
    27,  // Texture
    28,  // Texture2D
    43,  // Mesh
    78,  // TagManager
    84,  // RenderTexture
    89,  // Cubemap
    115, // PravikScript
    117, // Texture3D
    142, // AssetBundle
    147, // ResourceManager
    149, // NetworkManager
    150, // PreloadData
    158,
    171,
};
// clang-format on

void WalkGameObject(Object& object, bool persistent, UnusedAssetCollector& collector)
{
    // Run-time game objects are dropped from the candidates, and their components are roots in
    // their own right.
    if (!persistent)
        return;
    GameObject& gameObject = static_cast<GameObject&>(object);
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        if (Component* component = gameObject.GetComponentAt(i))
            collector.MarkInstanceID(component->GetInstanceID());
}

// Marks both children and parent, so reaching one persistent transform keeps its whole hierarchy:
// each transform brings in its game object, which in turn brings in its components.
void WalkTransform(Object& object, bool persistent, UnusedAssetCollector& collector)
{
    Transform& transform = static_cast<Transform&>(object);
    if (persistent && transform.GetGameObjectPtr() != nullptr)
        collector.MarkInstanceID(transform.GetGameObjectPtr()->GetInstanceID());
    for (int i = 0; i < transform.GetChildCount(); ++i)
        if (Transform* child = transform.GetChild(i))
            collector.MarkInstanceID(child->GetInstanceID());
    if (transform.GetParent() != nullptr)
        collector.MarkInstanceID(transform.GetParent()->GetInstanceID());
}

struct WalkerTable
{
    // A null slot means the class has no walker, and ProcessEntry falls back to the generic
    // reference transfer.
    UnusedAssetCollector::Walker walkers[ObjectRegistry::kClassIDSpace] = {};
    WalkerTable()
    {
        walkers[GameObject::kClassID] = &WalkGameObject;
        walkers[Transform::kClassID] = &WalkTransform;
    }
};

WalkerTable& GetWalkerTable()
{
    // Built on the first call, so a walker can be registered even during static initialisation of
    // another source file.
    static WalkerTable table;
    return table;
}

uint32_t LoadedObjectCount()
{
    InstanceIDMap* map = GetInstanceIDMap();
    return map != nullptr ? uint32_t(map->size()) : 0;
}

// Takes seconds and returns milliseconds, dropping fractions of a nanosecond: 0.0125 s becomes
// 12,500,000 ns, then about 12.5. The end must not precede the start, because the difference is
// converted to an unsigned integer.
float ElapsedMs(double start, double end)
{
    uint64_t nanoseconds = uint64_t((end - start) * 1e9);
    return float(double(nanoseconds) * 1e-9) * 1000.0f;
}
} // namespace

UnusedAssetCollector::UnusedAssetCollector(bool includeManagedReferences)
    : m_IncludeManagedReferences(includeManagedReferences)
{
    // The dense hash map needs its empty key set before the first insert; neither reserved key may
    // be used as a real instance ID.
    m_Map.set_empty_key(kInstanceIDMapEmptyKey);
    m_Map.set_deleted_key(kInstanceIDMapDeletedKey);
}

UnusedAssetCollector::~UnusedAssetCollector() = default;

void UnusedAssetCollector::RegisterWalker(int32_t classID, Walker walker)
{
    // The unsigned comparison rejects negative IDs too: -1 turns into 4294967295. A later
    // registration for the same class replaces the earlier one, and null restores the generic
    // walk.
    if (uint32_t(classID) < uint32_t(ObjectRegistry::kClassIDSpace))
        GetWalkerTable().walkers[classID] = walker;
}

bool UnusedAssetCollector::IsLeafClass(int32_t classID)
{
    for (int32_t leaf : kLeafClasses)
        if (leaf == classID)
            return true;
    return false;
}

// Called by the reference transfer for the references it visits. Returning the ID unchanged makes
// the remapping an identity, so the walk only marks.
int32_t UnusedAssetCollector::GenerateInstanceID(int32_t instanceID, uint32_t)
{
    MarkInstanceID(instanceID);
    return instanceID;
}

void UnusedAssetCollector::MarkInstanceID(int32_t instanceID)
{
    Mark(instanceID, false);
}

void UnusedAssetCollector::MarkRootInstanceID(int32_t instanceID)
{
    Mark(instanceID, true);
}

void UnusedAssetCollector::Mark(int32_t instanceID, bool root)
{
    if (instanceID == 0)
        return;
    IndexMap::const_iterator found = m_Map.find(instanceID);
    // Not in the map means either no candidate at all, such as a run-time game object, or a root
    // that FindLiveObjects has already marked and queued.
    if (found == m_Map.end())
        return;
    Entry& entry = m_Entries[uint64_t(found->second)];
    if ((entry.flags & kMarkedBit) != 0)
        return;
    // Set before the entry is queued, so cycles end and an entry enters the root queue or the work
    // stack at most once.
    entry.flags |= kMarkedBit;
    if (IsLeafClass(int32_t(entry.flags & kClassIDMask)))
        return;
    if (root)
    {
        // The queue and its counter grow together; MarkObjects computes its read position from
        // both.
        m_RootQueue.push_back(found->second);
        m_RootsToTake.fetch_add(1, std::memory_order_seq_cst);
    }
    else
    {
        m_WorkStack.push_back(found->second);
    }
}

void UnusedAssetCollector::FindLiveObjects()
{
    InstanceIDMap* map = GetInstanceIDMap();
    if (map == nullptr)
        return;
    m_Entries.reserve(map->size());
    for (const auto& pair : *map)
    {
        Object* object = pair.second;
        uint32_t flags = uint32_t(object->GetClassID()) & kClassIDMask;
        if (object->IsPersistent())
            flags |= kPersistentBit;
        if ((object->GetFlags() & kObjectKeepBit) != 0)
            flags |= kKeepBit;
        m_Entries.push_back(Entry{object, flags});
    }

    // An upper bound: an entry is queued as a root at most once, including those added later
    // through MarkRootInstanceID.
    m_RootQueue.reserve(m_Entries.size());
    for (uint64_t i = 0; i < m_Entries.size();)
    {
        Entry& entry = m_Entries[i];
        int32_t classID = int32_t(entry.flags & kClassIDMask);
        bool persistent = (entry.flags & kPersistentBit) != 0;
        // These entries are neither scanned nor deleted by the collection. Asset bundles are left
        // out whether persistent or not.
        if ((!persistent && (classID == GameObject::kClassID || classID == Transform::kClassID)) ||
            classID == ClassID::kAssetBundle)
        {
            // Fills the gap with the last entry and leaves i alone, so the moved entry is examined
            // next. Indices already in the root queue are below i and stay valid.
            entry = m_Entries.back();
            m_Entries.pop_back();
            continue;
        }
        bool root = (entry.flags & kKeepBit) != 0;
        // Run-time components are roots, except a script behaviour without a game object, which
        // survives only if it has the keep bit or something reaches it.
        if (!persistent && IsDerivedFrom(classID, Component::kClassID))
        {
            // A script behaviour is a root only on a game object; a lone one is an asset.
            root = root || classID != ClassID::kPravikBehaviour ||
                   static_cast<Component*>(entry.object)->GetGameObjectPtr() != nullptr;
        }
        if (root)
        {
            // Leaf roots are marked but not queued, since they have no references to follow.
            entry.flags |= kMarkedBit;
            if (!IsLeafClass(classID))
                m_RootQueue.push_back(int32_t(i));
        }
        ++i;
    }
    m_RootsToTake.store(int32_t(m_RootQueue.size()), std::memory_order_seq_cst);
}

// Maps only unmarked entries, so references to existing roots drop out at the lookup in Mark. It
// has to run after the roots are chosen and before anything is marked by ID.
void UnusedAssetCollector::CreateObjectMapping()
{
    for (uint64_t i = 0; i < m_Entries.size(); ++i)
        if ((m_Entries[i].flags & kMarkedBit) == 0)
            m_Map[m_Entries[i].object->GetInstanceID()] = int32_t(i);
}

bool UnusedAssetCollector::HasWalker(int32_t classID)
{
    return uint32_t(classID) < uint32_t(ObjectRegistry::kClassIDSpace) &&
           GetWalkerTable().walkers[classID] != nullptr;
}

void UnusedAssetCollector::MarkGameObjectOf(const Component& component, bool persistent)
{
    if (persistent && component.GetGameObjectPtr() != nullptr)
        MarkInstanceID(component.GetGameObjectPtr()->GetInstanceID());
}

void UnusedAssetCollector::ProcessEntry(int32_t index)
{
    Entry& entry = m_Entries[uint64_t(index)];
    Object& object = *entry.object;
    int32_t classID = int32_t(entry.flags & kClassIDMask);
    bool persistent = (entry.flags & kPersistentBit) != 0;
    // Script behaviours are handled before the walker table is consulted, so a walker registered
    // for that class is not used.
    if (classID == ClassID::kPravikBehaviour)
    {
        Component& behaviour = static_cast<Component&>(object);
        if (persistent && behaviour.GetGameObjectPtr() != nullptr)
            MarkInstanceID(behaviour.GetGameObjectPtr()->GetInstanceID());
        // When the scripting side returns true, the references count as handled; otherwise the
        // behaviour goes through the generic transfer below.
        if (m_IncludeManagedReferences &&
            GetLifetimeScripting().MarkBehaviourManagedReferences(&behaviour, *this))
            return;
    }
    else if (Walker walker = GetWalkerTable().walkers[classID])
    {
        walker(object, persistent, *this);
        return;
    }
    ReferenceRemapTransfer transfer(kReferenceWalkFlags, false);
    transfer.SetGenerateIDFunctor(this);
    object.VirtualRedirectTransfer(transfer);
}

// Uses an explicit stack rather than recursion, so long reference chains cannot exhaust the call
// stack. ProcessEntry may push more entries while this runs.
void UnusedAssetCollector::DrainWorkStack()
{
    while (!m_WorkStack.empty())
    {
        int32_t index = m_WorkStack.back();
        m_WorkStack.pop_back();
        ProcessEntry(index);
    }
}

void UnusedAssetCollector::MarkObjects()
{
    for (int slot = 0; slot <= kLastGlobalManagerSlot; ++slot)
        if (Object* manager = GetManagerFromTable(slot))
            MarkRootInstanceID(manager->GetInstanceID());
    // Enough for the whole marking, as an entry is pushed at most once.
    m_WorkStack.reserve(m_Entries.size());

    ILifetimeScripting& scripting = GetLifetimeScripting();
    bool walkingHeap = m_IncludeManagedReferences && scripting.BeginManagedHeapWalk(*this);
    // Runs before the root loop, so whatever the callbacks mark is also followed to its own
    // references.
    GlobalCallbacks::Get().unusedAssetMarking.Invoke(*this);
    if (walkingHeap)
        scripting.MarkManagedStaticFields(*this);

    for (;;)
    {
        int32_t left = m_RootsToTake.fetch_sub(1, std::memory_order_seq_cst);
        if (left <= 0)
        {
            m_RootsToTake.store(0, std::memory_order_seq_cst);
            break;
        }
        // Reads the queue front to back even while it grows. With 5 roots queued, left is 5 and
        // the index 0; if that root adds another, the size is 6 and the counter back at 5, giving
        // index 1.
        int32_t index = m_RootQueue[m_RootQueue.size() - uint64_t(left)];
        ++m_ProcessedRoots;
        ProcessEntry(index);
        DrainWorkStack();
    }
    // Needed when the queue held no roots: entries the callbacks put on the work stack would
    // otherwise stay unscanned.
    DrainWorkStack();
    if (walkingHeap)
        scripting.EndManagedHeapWalk(*this);
}

// Meaningful only after MarkObjects; before that, an unmarked entry is merely one that is not a
// root.
void UnusedAssetCollector::CollectUnmarked(dynamic_array<int32_t>& out, dynamic_array<int32_t>& scripts) const
{
    for (const Entry& entry : m_Entries)
    {
        if ((entry.flags & kMarkedBit) != 0)
            continue;
        int32_t instanceID = entry.object->GetInstanceID();
        out.push_back(instanceID);
        if (int32_t(entry.flags & kClassIDMask) == ClassID::kPravikBehaviour)
            scripts.push_back(instanceID);
    }
}

void UnloadUnusedAssetsNow(bool includeManagedReferences)
{
    MemoryManager& memory = GetMemoryManager();
    double start = GetMonotonicTimeSeconds();
    uint32_t before = LoadedObjectCount();

    UnusedAssetCollector collector(includeManagedReferences);
    memory.EnterCollectionScope();
    collector.FindLiveObjects();
    double found = GetMonotonicTimeSeconds();
    collector.CreateObjectMapping();
    double mapped = GetMonotonicTimeSeconds();
    collector.MarkObjects();
    // Objects loaded during marking have no entry and were not considered. The check compares
    // totals, and the collection carries on after reporting.
    if (LoadedObjectCount() != before)
        ErrorString(
            "UnloadUnusedAssets incorrect caused some assets to load. This can easily cause deadlocks or "
            "crashes.");
    memory.LeaveCollectionScope();
    double marked = GetMonotonicTimeSeconds();

    dynamic_array<int32_t> unused(kMemGarbageCollector);
    dynamic_array<int32_t> scripts(kMemGarbageCollector);
    collector.CollectUnmarked(unused, scripts);
    ILifetimeScripting& scripting = GetLifetimeScripting();
    // Disable notifications run before anything is deleted. Each ID is looked up afresh, so a
    // behaviour that is no longer live by its turn is skipped.
    for (int32_t instanceID : scripts)
        if (Object* behaviour = FindLiveObjectByInstanceID(instanceID))
            scripting.RunDisableNotifications(static_cast<Component*>(behaviour));
    DeleteObjectsByInstanceID(unused.data(), int(unused.size()));
    double end = GetMonotonicTimeSeconds();

    uint32_t now = LoadedObjectCount();
    // The first figure is a net difference: 1200 objects before and 950 now prints 250, and
    // objects created meanwhile lower it.
    ConsolePrintf("\nUnloading %d unused Assets to reduce memory usage. Loaded Objects now: %d.\n",
                  int(before) - int(now), int(now));
    // The DeleteObjects time also covers collecting the unmarked IDs and running the disable
    // notifications.
    ConsolePrintf("Total: %f ms (FindLiveObjects: %f ms CreateObjectMapping: %f ms MarkObjects: %f ms  "
                  "DeleteObjects: %f ms)\n\n",
                  double(ElapsedMs(start, end)), double(ElapsedMs(start, found)),
                  double(ElapsedMs(found, mapped)), double(ElapsedMs(mapped, marked)),
                  double(ElapsedMs(marked, end)));
}
