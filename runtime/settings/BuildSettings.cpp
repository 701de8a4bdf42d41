/*
 * Answers lookups on data recorded at build time: scene index by name, level file name by index,
 * and stored hashes by class ID or script key. Loading fills the stored fields, after which
 * OnLoaded derives the level file names and the packed version from them; these go stale if scenes
 * or m_Version change without another UpdateLevelFileNames. The hash lookups are binary searches
 * and rely on the tables arriving sorted, as nothing here sorts them.
 */
#include "runtime/settings/BuildSettings.h"

#include <algorithm>
#include <cstring>

#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/strings/StringUtilities.h"
#include "runtime/foundation/strings/VersionNumber.h"
#include "runtime/foundation/system/PathUtilities.h"
#include "runtime/persistence/serialize/BinaryReadTransfer.h"
#include "runtime/persistence/serialize/BinaryWriteTransfer.h"
#include "runtime/persistence/serialize/ReferenceRemapTransfer.h"
#include "runtime/persistence/serialize/SwappedReadTransfer.h"
#include "runtime/persistence/serialize/TolerantReadTransfer.h"
#include "runtime/persistence/serialize/TypeTreeBuildTransfer.h"

IMPLEMENT_OBJECT_CLASS(BuildSettings, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(BuildSettings)

namespace
{
bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (ToLowerASCII(a[i]) != ToLowerASCII(b[i]))
            return false;
    return true;
}

uint64_t LittleEndianWord(const Hash128& hash, int first)
{
    // Runs from the highest byte down, so bytes 01 02 followed by six zeros give 0x0201 whatever
    // the host's byte order. first is 0 or 8, the two halves of the hash.
    uint64_t word = 0;
    for (int i = 7; i >= 0; --i)
        word = (word << 8) | hash.bytes[first + i];
    return word;
}

// The entry of a table sorted by key under less, or null.
template <class Key, class Less>
const Hash128* FindHash(const SortedHashTable<Key>& table, const Key& key, Less less)
{
    // lower_bound gives the first key not less than the wanted one, which may be a larger key.
    // With keys 1, 4 and 114, looking for 5 lands on 114, and the test below turns that into null.
    auto found = std::lower_bound(table.begin(), table.end(), key,
                                  [&](const std::pair<Key, Hash128>& entry, const Key& wanted)
                                  { return less(entry.first, wanted); });
    if (found == table.end() || less(key, found->first))
        return nullptr;
    return &found->second;
}
} // namespace

bool ScriptHashLess(const Hash128& a, const Hash128& b)
{
    // This is not the order of a bytewise compare: a first half of 00 01 and then zeros is the
    // word 256 and sorts after 01 00 and then zeros, which is 1.
    uint64_t a0 = LittleEndianWord(a, 0);
    uint64_t b0 = LittleEndianWord(b, 0);
    if (a0 != b0)
        return a0 < b0;
    return LittleEndianWord(a, 8) < LittleEndianWord(b, 8);
}

BuildSettings::BuildSettings(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_Version("1.6.0"), m_PackedVersion(PackVersionString("1.6.0"))
{
}

BuildSettings::~BuildSettings() = default;

void BuildSettings::OnLoaded(int awakeMode)
{
    Super::OnLoaded(awakeMode);
    UpdateLevelFileNames();
}

void BuildSettings::UpdateLevelFileNames()
{
    m_LevelFileNames.resize(scenes.size());
    for (size_t i = 0; i < scenes.size(); ++i)
        m_LevelFileNames[i] = PrintfToString("level%d", int(i));
    m_PackedVersion = PackVersionString(m_Version.c_str());
}

int32_t BuildSettings::FindSceneIndex(std::string_view name) const
{
    for (size_t i = 0; i < scenes.size(); ++i)
    {
        const EngineString& path = scenes[i];
        // For "Assets/Scenes/Main.scene" both "main" and "scenes/main" match. Both forms are tried
        // on one scene before the next, so the earlier scene wins whichever form matched.
        if (EqualsIgnoringCase(name, PathRemoveExtension(PathLastComponent(path))))
            return int32_t(i);
        // A path without a folder has no relative name.
        if (path.find('/') != EngineString::npos &&
            EqualsIgnoringCase(name, PathAfterFirstSeparator(PathRemoveExtension(path))))
            return int32_t(i);
    }
    return -1;
}

EngineString BuildSettings::GetLevelFileName(int32_t index) const
{
    // Checked against the derived names, so every index gives an empty string until
    // UpdateLevelFileNames has run.
    if (index < 0 || size_t(index) >= m_LevelFileNames.size())
        return EngineString();
    return m_LevelFileNames[size_t(index)];
}

Hash128 BuildSettings::GetRuntimeClassHash(int32_t classID) const
{
    const Hash128* found = FindHash(runtimeClassHashes, classID, std::less<int32_t>());
    return found != nullptr ? *found : Hash128();
}

Hash128 BuildSettings::GetScriptHash(const Hash128& scriptTypeHash) const
{
    const Hash128* found = FindHash(scriptHashes, scriptTypeHash, &ScriptHashLess);
    return found != nullptr ? *found : Hash128();
}

BuildSettings& GetBuildSettings()
{
    // Dereferences the slot's manager, so this form needs it to be there; GetBuildSettingsPtr is
    // the one whose result can be tested for null.
    return *static_cast<BuildSettings*>(GetManagerFromTable(kManagerBuildSettings));
}

BuildSettings* GetBuildSettingsPtr()
{
    return static_cast<BuildSettings*>(GetManagerPtrFromTable(kManagerBuildSettings));
}
