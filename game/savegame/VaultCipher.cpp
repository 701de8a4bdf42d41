/*
 * Derives the AES key and vector once, in the constructor, then uses the same pair for each
 * Encrypt and Decrypt call.
 */
#include "game/savegame/VaultCipher.h"

#include <cstring>

#include "game/plugins/GameMetadata.h"
#include "platform/pravik/security/Cryptography.h"
#include "platform/pravik/text/Encoding.h"

namespace game
{

PRAVIK_DEFINE_CLASS(VaultCipher, {.image = kGameImage, .name = "VaultCipher", .flags = pravik::kTypePublic});

using System::Security::Cryptography::Cryptography;

void VaultCipher::Ctor(System::String* password)
{
    if (!password)
        pravik::ThrowArgumentNull("password");
    auto* salt = pravik::Array<uint8_t>::New(sizeof(kSalt));
    std::memcpy(salt->Data(), kSalt, sizeof(kSalt));
    // One 32-byte draw is split into two halves of 16. Changing the salt, the iteration count or
    // the split changes the pair, and bodies stored earlier no longer decrypt.
    pravik::Array<uint8_t>* stream = Cryptography::DeriveBytesHmacSha1(
        System::Text::Encoding::get_UTF8()->GetBytes(password), salt, kIterations, 32);
    m_Key = pravik::Array<uint8_t>::New(16);
    m_Vector = pravik::Array<uint8_t>::New(16);
    std::memcpy(m_Key->Data(), stream->Data(), 16);
    std::memcpy(m_Vector->Data(), stream->Data() + 16, 16);
}

// Reads the key and vector without changing them, so calls do not depend on each other's order.
pravik::Array<uint8_t>* VaultCipher::Encrypt(pravik::Array<uint8_t>* plain)
{
    return Cryptography::EncryptAesCbc(plain, m_Key, m_Vector);
}

pravik::Array<uint8_t>* VaultCipher::Decrypt(pravik::Array<uint8_t>* cipher)
{
    return Cryptography::DecryptAesCbc(cipher, m_Key, m_Vector);
}

} // namespace game
