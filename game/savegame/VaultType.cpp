/*
 * Holds what every serialiser shares: its type, name, hash and key, and fallbacks for the
 * operations a derived class does not override. The fallbacks log an error or return false and do
 * not throw, so a caller carries on after an unsupported operation.
 */
#include "game/savegame/VaultType.h"

#include "game/plugins/GameMetadata.h"
#include "game/savegame/VaultTypeHash.h"
#include "managed/engine/core/Debug.h"

namespace game
{

PRAVIK_DEFINE_CLASS(VaultType, {.image = kGameImage, .name = "VaultType", .flags = pravik::kTypePublic});

void VaultType::Ctor(System::Type* handledType, const char* fullName, uint8_t key)
{
    m_Key = key;
    m_Type = handledType;
    m_FullName = System::String::New(fullName);
    // The hash comes from the given name, not from handledType, so a changed spelling would no
    // longer match the hashes in stored data.
    m_Hash = VaultTypeHash::Get(m_FullName);
}

void VaultType::Write(pravik::Object*, VaultWriter*)
{
    TavroEngine::Debug::LogError(System::String::Concat(pravik::Str("Vault: the serialiser of "), m_FullName,
                                                        pravik::Str(" cannot write; nothing was written.")));
}

pravik::Object* VaultType::Read(VaultReader*)
{
    TavroEngine::Debug::LogError(System::String::Concat(pravik::Str("Vault: the serialiser of "), m_FullName,
                                                        pravik::Str(" cannot read; the value is null.")));
    return nullptr;
}

void VaultType::ReadInto(VaultReader*, pravik::Object*)
{
    TavroEngine::Debug::LogError(System::String::Concat(pravik::Str("Vault: the serialiser of "), m_FullName,
                                                        pravik::Str(" cannot read into an object.")));
}

// False means that nothing was written, so the caller can still box the value and use Write.
bool VaultType::WriteUnboxed(const void*, pravik::ClassInfo*, VaultWriter*)
{
    return false;
}

// False leaves both the reader and the value untouched, so the boxed read can start at the same
// position.
bool VaultType::ReadUnboxed(VaultReader*, void*, pravik::ClassInfo*)
{
    return false;
}

} // namespace game
