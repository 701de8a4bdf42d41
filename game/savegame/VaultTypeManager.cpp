/*
 * Keeps one serialiser per handled type and finds it by type, hash or key. Type lookups go through
 * the dictionary, while hash and key lookups walk it in order. All three record their hit in
 * s_Last, which the type and hash lookups try first. That shared state has no lock, and it must be
 * cleared whenever the registry is replaced.
 */
#include "game/savegame/VaultTypeManager.h"

#include "game/plugins/GameMetadata.h"
#include "game/savegame/Vault.h"
#include "game/savegame/VaultComponentTypes.h"
#include "game/savegame/VaultEngineValueTypes.h"
#include "game/savegame/VaultValueTypes.h"

namespace game
{

namespace
{
pravik::FieldInfo kManagerFields[] = {
    PRAVIK_STATIC_FIELD(VaultTypeManager, s_Registry, pravik::kFieldPublic),
    PRAVIK_STATIC_FIELD(VaultTypeManager, s_Last, pravik::kFieldPublic),
};
} // namespace

PRAVIK_DEFINE_CLASS(VaultTypeManager,
                    {.image = kGameImage,
                     .name = "VaultTypeManager",
                     .flags = pravik::kTypePublic | pravik::kTypeSealed | pravik::kTypeAbstract,
                     .fields = kManagerFields});

System::Collections::Generic::Dictionary<System::Type*, VaultType*>* VaultTypeManager::s_Registry = nullptr;
VaultType* VaultTypeManager::s_Last = nullptr;

namespace
{
void EnsureRegistry()
{
    // Only a missing registry starts Init; an empty one made by CreateRegistry counts as present.
    if (!VaultTypeManager::s_Registry)
        Vault::Init();
}
} // namespace

VaultType* VaultTypeManager::GetByType(System::Type* type)
{
    EnsureRegistry();
    if (!type)
        return nullptr;
    // Repeated requests for one type, as in a long run of equal values, skip the dictionary.
    if (s_Last && s_Last->m_Type == type)
        return s_Last;
    VaultType* found = nullptr;
    // Checked again because Init may have left no registry; the enumeration case below still works
    // without one.
    if (s_Registry)
        s_Registry->TryGetValue(type, &found);
    if (found)
    {
        s_Last = found;
        return found;
    }
    s_Last = nullptr;
    if (type->get_IsEnum())
        return pravik::New<VaultEnumSerialiser>();
    return nullptr;
}

// A miss returns null and leaves s_Last as it was, unlike a miss by type, which clears it.
VaultType* VaultTypeManager::GetByHash(int32_t hash)
{
    EnsureRegistry();
    if (s_Last && s_Last->m_Hash == hash)
        return s_Last;
    if (!s_Registry)
        return nullptr;
    for (auto pair : *s_Registry)
    {
        if (pair.value->m_Hash == hash)
        {
            s_Last = pair.value;
            return pair.value;
        }
    }
    return nullptr;
}

// s_Last is written here but not consulted. If two serialisers share key 32 and the second was
// found last by type, a shortcut would return the second, while the walk returns the first.
VaultType* VaultTypeManager::GetByKey(uint8_t key)
{
    EnsureRegistry();
    if (!s_Registry)
        return nullptr;
    // Always the first registered with the key, whatever was asked last.
    for (auto pair : *s_Registry)
    {
        if (pair.value->m_Key == key)
        {
            s_Last = pair.value;
            return pair.value;
        }
    }
    return nullptr;
}

void VaultTypeManager::Add(VaultType* serialiser)
{
    if (!s_Registry)
        CreateRegistry();
    // set_Item replaces an existing entry for the same type, where the dictionary's own Add would
    // throw.
    s_Registry->set_Item(pravik::NotNull(serialiser)->m_Type, serialiser);
}

void VaultTypeManager::CreateRegistry()
{
    s_Registry = pravik::New<System::Collections::Generic::Dictionary<System::Type*, VaultType*>>();
    // The remembered serialiser belongs to the old registry and could otherwise be returned though
    // the new one lacks it.
    s_Last = nullptr;
}

void VaultTypeManager::Reset()
{
    s_Registry = nullptr;
    s_Last = nullptr;
}

// Starts from an empty registry, so a repeated call does not pile up entries, but serialisers
// added earlier through Add are lost. Custom ones must be added afterwards, which also places them
// behind the built-in ones in key lookups.
void VaultTypeManager::RegisterBuiltIn()
{
    CreateRegistry();
    // In registration order; key lookups of repeated keys find the first.
    Add(pravik::New<VaultVector2Serialiser>());
    Add(pravik::New<VaultVector3Serialiser>());
    Add(pravik::New<VaultVector4Serialiser>());
    Add(pravik::New<VaultTexture2DSerialiser>());
    Add(pravik::New<VaultQuaternionSerialiser>());
    Add(pravik::New<VaultMeshSerialiser>());
    Add(pravik::New<VaultColorSerialiser>());
    Add(pravik::New<VaultAudioClipSerialiser>());
    Add(pravik::New<VaultColor32Serialiser>());
    Add(pravik::New<VaultMaterialSerialiser>());
    Add(pravik::New<VaultRectSerialiser>());
    Add(pravik::New<VaultBoundsSerialiser>());
    Add(pravik::New<VaultTransformSerialiser>());
    Add(pravik::New<VaultBoxColliderSerialiser>());
    Add(pravik::New<VaultCapsuleColliderSerialiser>());
    Add(pravik::New<VaultSphereColliderSerialiser>());
    Add(pravik::New<VaultMeshColliderSerialiser>());
    Add(pravik::New<VaultBoolSerialiser>());
    Add(pravik::New<VaultByteSerialiser>());
    Add(pravik::New<VaultCharSerialiser>());
    Add(pravik::New<VaultDecimalSerialiser>());
    Add(pravik::New<VaultDoubleSerialiser>());
    Add(pravik::New<VaultFloatSerialiser>());
    Add(pravik::New<VaultInt32Serialiser>());
    Add(pravik::New<VaultInt64Serialiser>());
    Add(pravik::New<VaultInt16Serialiser>());
    Add(pravik::New<VaultStringSerialiser>());
    Add(pravik::New<VaultUInt32Serialiser>());
    Add(pravik::New<VaultUInt64Serialiser>());
    Add(pravik::New<VaultUInt16Serialiser>());
    Add(pravik::New<VaultEnumSerialiser>());
    Add(pravik::New<VaultMatrix4x4Serialiser>());
    Add(pravik::New<VaultBoneWeightSerialiser>());
    Add(pravik::New<VaultSkinnedMeshRendererSerialiser>());
    Add(pravik::New<VaultSByteSerialiser>());
}

} // namespace game
