#pragma once

#include <map>
#include <vector>

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/foundation/memory/LabelAllocator.h"
#include "runtime/persistence/persistentmanager/PersistentManager.h"

// The persistent manager of the player, which names streams by path.
class PathNamePersistentManager : public PersistentManager
{
public:
    explicit PathNamePersistentManager(int32_t cacheParameter);
    ~PathNamePersistentManager() override;

    int32_t InsertFileIdentifier(const FileIdentifier& file) override;
    int32_t InsertPathName(const char* path, bool create) override;
    EngineString PathIDToPathName(int32_t index) const override;

private:
    using IndexByName = std::map<EngineString, int32_t, std::less<>,
                                 LabelAllocator<std::pair<const EngineString, int32_t>, kMemSerialization>>;
    IndexByName m_LowerCaseToIndex;
    // As first inserted (a std::vector: strings may not be moved bytewise).
    std::vector<EngineString, LabelAllocator<EngineString, kMemSerialization>> m_PathNames;
};
