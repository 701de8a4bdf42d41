#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/foundation/memory/LabelAllocator.h"
#include "runtime/foundation/object/GameManager.h"
#include "runtime/foundation/object/PPtr.h"
#include "runtime/persistence/serialize/SerializeTraits.h"

// The project's resources: every asset of a resources folder under its
// lower-case path ("/" separators), and the objects each one depends on. One
// instance, in manager slot 12; unchanged after loading.
class ResourceManager : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(ResourceManager, GlobalGameManager, 147)
    DECLARE_OBJECT_SERIALIZE()
public:
    // One object's dependencies, in stored order.
    struct Dependency
    {
        using ReferenceList = std::vector<PPtr<Object>, LabelAllocator<PPtr<Object>, kMemResource>>;
        PPtr<Object> m_Object;
        ReferenceList m_Dependencies;

        static const char* GetTypeString() { return "ResourceManager_Dependency"; }
        static constexpr uint64_t kMinimumStreamSize = 16;
        template <class TransferFunction> void Transfer(TransferFunction& transfer)
        {
            TRANSFER(m_Object);
            TRANSFER(m_Dependencies);
        }
    };

    // Byte-wise key order; equal keys keep the order they were read in.
    using Container =
        std::multimap<EngineString, PPtr<Object>, std::less<EngineString>,
                      LabelAllocator<std::pair<const EngineString, PPtr<Object>>, kMemResource>>;
    using DependencyList = std::vector<Dependency, LabelAllocator<Dependency, kMemResource>>;
    using Range = std::pair<Container::const_iterator, Container::const_iterator>;

    ResourceManager(MemLabelId label, ObjectCreationMode mode);
    ~ResourceManager() override;

    bool HasClassTrait() const override { return true; }

    // The entries whose key equals the path with A-Z lower-cased, in container order.
    Range GetPathRange(std::string_view path) const;
    // Loads the dependency closure of the object (not the object itself): every
    // script in it first, then everything else. Missing records end a branch;
    // cycles end where they close.
    void PreloadDependencies(int32_t instanceID);

    Container m_Container;
    // Ascending by m_Object after reading.
    DependencyList m_DependentAssets;

private:
    enum WalkMode
    {
        kScriptsOnly,
        kLoadAll,
    };
    const Dependency* FindDependency(int32_t instanceID) const;
    void CollectDependencies(int32_t root, WalkMode mode);
};

// The manager in slot 12, or null before the global managers with graphics
// are loaded (or when the slot holds something else).
ResourceManager* GetResourceManager();

template <class TransferFunction> void ResourceManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(1);
    TRANSFER(m_Container);
    TRANSFER(m_DependentAssets);
    if constexpr (TransferFunction::IsReading())
        std::stable_sort(m_DependentAssets.begin(), m_DependentAssets.end(),
                         [](const Dependency& a, const Dependency& b) { return a.m_Object < b.m_Object; });
}
