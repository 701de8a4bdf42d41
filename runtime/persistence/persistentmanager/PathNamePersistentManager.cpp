/*
 * Gives each path one stream index and keeps three things in step: lower-cased names for lookup,
 * spellings as first inserted, and the base manager's stream slots.
 */
#include "runtime/persistence/persistentmanager/PathNamePersistentManager.h"

#include "runtime/foundation/strings/StringUtilities.h"
#include "runtime/persistence/serializedfile/SerializedFileFormat.h"

PathNamePersistentManager::PathNamePersistentManager(int32_t cacheParameter)
    : PersistentManager(cacheParameter)
{
}

PathNamePersistentManager::~PathNamePersistentManager() = default;

int32_t PathNamePersistentManager::InsertFileIdentifier(const FileIdentifier& file)
{
    return InsertPathName(file.pathName.c_str(), true);
}

int32_t PathNamePersistentManager::InsertPathName(const char* path, bool create)
{
    EngineString lower = path;
    for (char& c : lower)
        c = ToLowerASCII(c);
    auto found = m_LowerCaseToIndex.find(lower);
    if (found != m_LowerCaseToIndex.end())
        return found->second;
    if (!create)
        return -1;
    // The new index is the position in m_PathNames and in the stream tables alike, so both appends
    // must go with it. If "Data/A" comes first it gets 0, and "data/a" later finds 0 too.
    int32_t index = int32_t(m_PathNames.size());
    m_LowerCaseToIndex.emplace(std::move(lower), index);
    m_PathNames.emplace_back(path);
    AddStreamSlot();
    return index;
}

EngineString PathNamePersistentManager::PathIDToPathName(int32_t index) const
{
    if (index < 0 || index >= int32_t(m_PathNames.size()))
        return EngineString();
    return m_PathNames[size_t(index)];
}
