#include "runtime/player/ResourceManager.h"

#include <set>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/strings/StringUtilities.h"
#include "runtime/persistence/persistentmanager/PersistentManager.h"
#include "runtime/persistence/serialize/BinaryReadTransfer.h"
#include "runtime/persistence/serialize/BinaryWriteTransfer.h"
#include "runtime/persistence/serialize/ReferenceRemapTransfer.h"
#include "runtime/persistence/serialize/SwappedReadTransfer.h"
#include "runtime/persistence/serialize/TolerantReadTransfer.h"
#include "runtime/persistence/serialize/TypeTreeBuildTransfer.h"

IMPLEMENT_OBJECT_CLASS(ResourceManager, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(ResourceManager)

namespace
{

// The class of an object without loading it: the live object's, else the one
// its file records; -1 when neither knows it.
int32_t ClassIDWithoutLoading(int32_t instanceID)
{
    if (Object* live = FindLiveObjectByInstanceID(instanceID))
        return live->GetClassID();
    PersistentManager* manager = GetPersistentManagerPtr();
    return manager != nullptr ? manager->GetSerializedClassID(instanceID) : -1;
}
} // namespace

ResourceManager::ResourceManager(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
}

ResourceManager::~ResourceManager() = default;

ResourceManager::Range ResourceManager::GetPathRange(std::string_view path) const
{
    EngineString key = ToLowerCopy(path);
    return m_Container.equal_range(key);
}

const ResourceManager::Dependency* ResourceManager::FindDependency(int32_t instanceID) const
{
    auto found = std::lower_bound(m_DependentAssets.begin(), m_DependentAssets.end(), instanceID,
                                  [](const Dependency& entry, int32_t wanted)
                                  { return entry.m_Object.GetInstanceID() < wanted; });
    if (found == m_DependentAssets.end() || found->m_Object.GetInstanceID() != instanceID)
        return nullptr;
    return &*found;
}

void ResourceManager::PreloadDependencies(int32_t instanceID)
{
    CollectDependencies(instanceID, kScriptsOnly);
    CollectDependencies(instanceID, kLoadAll);
}

// Depth first in stored order: each dependency is loaded (as the mode says),
// then its own dependencies are walked before its next sibling. The walk keeps
// its own stack, so a long chain of records cannot exhaust the thread's.
void ResourceManager::CollectDependencies(int32_t root, WalkMode mode)
{
    struct Frame
    {
        const Dependency* record;
        size_t next;
    };
    std::set<int32_t, std::less<int32_t>, LabelAllocator<int32_t, kMemTempAlloc>> visited;
    dynamic_array<Frame> stack(kMemTempAlloc);
    auto enter = [&](int32_t instanceID)
    {
        if (visited.count(instanceID) != 0)
            return;
        const Dependency* record = FindDependency(instanceID);
        if (record == nullptr)
            return;
        visited.insert(instanceID);
        stack.push_back(Frame{record, 0});
    };

    enter(root);
    while (!stack.empty())
    {
        Frame& top = stack.back();
        if (top.next == top.record->m_Dependencies.size())
        {
            stack.pop_back();
            continue;
        }
        int32_t dependency = top.record->m_Dependencies[top.next++].GetInstanceID();
        if (mode == kLoadAll || ClassIDWithoutLoading(dependency) == ClassID::kPravikScript)
            InstanceIDToObject(dependency);
        enter(dependency);
    }
}

ResourceManager* GetResourceManager()
{
    // The graphics step of start-up fills the slot without checking its class.
    return dynamic_object_cast<ResourceManager>(GetManagerFromTable(kManagerResourceManager));
}
