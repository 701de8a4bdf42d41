#pragma once

#include <atomic>
#include <cstdint>

#include <sparsehash/dense_hash_map>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/persistence/serialize/GenerateIDFunctor.h"

class Component;
class Object;

// The mark-and-sweep collection of loaded objects nothing uses any more. The
// roots are the scene's components, the global managers, objects marked never
// to be unloaded (hide flag 32), what the managed heap reaches and what the
// marking callbacks mark; everything reachable through object references
// stays, every other candidate is deleted (persistent ones stay known to their
// files and load again on demand). Main thread; the deletion thread frees.
class UnusedAssetCollector : public GenerateIDFunctor
{
public:
    // One candidate: the object and its flags (bits 0-28 class ID, 29 reached,
    // 30 persistent, 31 keep).
    struct Entry
    {
        Object* object;
        uint32_t flags;
    };
    static constexpr uint32_t kClassIDMask = (1u << 29) - 1;
    static constexpr uint32_t kMarkedBit = 1u << 29;
    static constexpr uint32_t kPersistentBit = 1u << 30;
    static constexpr uint32_t kKeepBit = 1u << 31;

    // Walks the references of one reached object of a class.
    using Walker = void (*)(Object& object, bool persistent, UnusedAssetCollector& collector);

    explicit UnusedAssetCollector(bool includeManagedReferences);
    ~UnusedAssetCollector() override;

    // Marks one object as reached (IDs 0 and IDs outside the collection are ignored).
    void MarkInstanceID(int32_t instanceID);
    // The same, for a root.
    void MarkRootInstanceID(int32_t instanceID);
    bool IncludesManagedReferences() const { return m_IncludeManagedReferences; }

    // The steps of the collection, in order.
    void FindLiveObjects();
    void CreateObjectMapping();
    void MarkObjects();
    // The instance IDs of the entries nothing reached; script behaviours also in scripts.
    void CollectUnmarked(dynamic_array<int32_t>& out, dynamic_array<int32_t>& scripts) const;

    const dynamic_array<Entry>& GetEntries() const { return m_Entries; }

    // A class's walker, replacing the generic walk over its references.
    static void RegisterWalker(int32_t classID, Walker walker);
    static bool HasWalker(int32_t classID);
    // What the component walkers share: a persistent component keeps its
    // game object; one made at run time does not (its scene does).
    void MarkGameObjectOf(const Component& component, bool persistent);
    // Leaf classes hold no object references: reaching one never scans it.
    static bool IsLeafClass(int32_t classID);

    int32_t GenerateInstanceID(int32_t instanceID, uint32_t metaFlags) override;

private:
    using IndexMap = google::dense_hash_map<int32_t, int32_t, InstanceIDHash, std::equal_to<int32_t>,
                                            InstanceIDMapAllocator<std::pair<const int32_t, int32_t>>>;

    void Mark(int32_t instanceID, bool root);
    void ProcessEntry(int32_t index);
    void DrainWorkStack();

    dynamic_array<Entry> m_Entries{kMemGarbageCollector};
    IndexMap m_Map;
    dynamic_array<int32_t> m_WorkStack = dynamic_array<int32_t>(kMemGarbageCollector);
    dynamic_array<int32_t> m_RootQueue = dynamic_array<int32_t>(kMemGarbageCollector);
    std::atomic<int32_t> m_RootsToTake{0};
    int32_t m_ProcessedRoots = 0;
    bool m_IncludeManagedReferences;
};

// The collection. Prints on the console how many objects went and how long
// each phase took.
void UnloadUnusedAssetsNow(bool includeManagedReferences);
