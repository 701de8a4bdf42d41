/*
 * Keeps the values of a loaded data set in one dictionary from tag to object. VaultReader::ReadAll
 * fills it through Set, and the typed getters in the header all look their value up through Find.
 */
#include "game/savegame/VaultLoadedEntries.h"

#include "game/plugins/GameMetadata.h"
#include "managed/engine/core/Debug.h"

namespace game
{

namespace
{
pravik::FieldInfo kVaultLoadedEntriesFields[] = {
    PRAVIK_FIELD(VaultLoadedEntries, m_Entries, pravik::kFieldPublic),
};
} // namespace

PRAVIK_DEFINE_CLASS(VaultLoadedEntries, {.image = kGameImage,
                                         .name = "VaultLoadedEntries",
                                         .flags = pravik::kTypePublic,
                                         .fields = kVaultLoadedEntriesFields});

// Has to run before any other method, since each of them requires m_Entries to be non-null.
void VaultLoadedEntries::Ctor()
{
    m_Entries = pravik::New<System::Collections::Generic::Dictionary<System::String*, pravik::Object*>>();
}

// Setting a tag again replaces its earlier value.
void VaultLoadedEntries::Set(System::String* tag, pravik::Object* value)
{
    pravik::NotNull(m_Entries)->set_Item(tag, value);
}

bool VaultLoadedEntries::TagExists(System::String* tag)
{
    return pravik::NotNull(m_Entries)->ContainsKey(tag);
}

// The array is sized from the count and then filled in the dictionary's own order, so an empty
// data set gives an empty array.
pravik::Array<System::String*>* VaultLoadedEntries::GetTags()
{
    auto* tags =
        pravik::Array<System::String*>::New(static_cast<uint32_t>(pravik::NotNull(m_Entries)->get_Count()));
    uint32_t i = 0;
    for (auto pair : *m_Entries)
        tags->Data()[i++] = pair.key;
    return tags;
}

// On false the error is already logged, so the getters return their null or default value without
// a second message.
bool VaultLoadedEntries::Find(System::String* tag, pravik::Object** stored)
{
    if (pravik::NotNull(m_Entries)->TryGetValue(tag, stored))
        return true;
    TavroEngine::Debug::LogError(System::String::Concat(pravik::Str("Vault: the loaded data has no entry '"),
                                                        tag, pravik::Str("'; the value is null.")));
    return false;
}

} // namespace game
