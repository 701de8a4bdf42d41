/*
 * Keeps one static map from full path to a record of tag positions, built when the first record is
 * created. Create hands out the same record that Find later returns, so positions added to it are
 * seen by later readers until Remove or Clear drops them.
 */
#include "game/savegame/VaultCache.h"

#include <string>

#include "game/plugins/GameMetadata.h"

namespace game
{

namespace
{
pravik::FieldInfo kCacheFields[] = {
    PRAVIK_STATIC_FIELD(VaultCache, s_Paths, pravik::kFieldPublic),
};
} // namespace

PRAVIK_DEFINE_CLASS(VaultCache, {.image = kGameImage,
                                 .name = "VaultCache",
                                 .flags = pravik::kTypePublic | pravik::kTypeSealed | pravik::kTypeAbstract,
                                 .fields = kCacheFields});

System::Collections::Generic::Dictionary<System::String*, VaultCache::Positions*>* VaultCache::s_Paths =
    nullptr;

// An unknown path, a null path and a cache not yet created all give null, so a caller needs one
// test.
VaultCache::Positions* VaultCache::Find(System::String* fullPath)
{
    Positions* found = nullptr;
    if (s_Paths && fullPath)
        s_Paths->TryGetValue(fullPath, &found);
    return found;
}

VaultCache::Positions* VaultCache::Create(System::String* fullPath)
{
    if (!s_Paths)
        s_Paths = pravik::New<System::Collections::Generic::Dictionary<System::String*, Positions*>>();
    auto* positions = pravik::New<Positions>();
    // Replaces an existing record instead of throwing on a duplicate; a null path raises.
    s_Paths->set_Item(pravik::NotNull(fullPath), positions);
    return positions;
}

void VaultCache::Remove(System::String* fullPath)
{
    if (s_Paths && fullPath)
        s_Paths->Remove(fullPath);
}

void VaultCache::Clear()
{
    // Drops the map itself; the next Create builds a new one.
    s_Paths = nullptr;
}

// Gives an empty string when nothing is cached.
System::String* VaultCache::Describe()
{
    std::string text;
    if (s_Paths)
    {
        for (auto pair : *s_Paths)
        {
            text += "Vault cache of " + pair.key->ToUtf8() + ":\n";
            for (auto entry : *pair.value)
            {
                text += "  tag '" + entry.key->ToUtf8() + "': entry " +
                        std::to_string(entry.value.entryStart) + ", data " +
                        std::to_string(entry.value.dataStart) + ", next " +
                        std::to_string(entry.value.nextEntry) + "\n";
            }
        }
    }
    return System::String::New(text);
}

} // namespace game
