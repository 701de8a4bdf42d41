#pragma once
// VaultCipher: the body cipher of encrypted entries. Key and vector come
// from the password by PBKDF2 with HMAC-SHA1 (50 iterations, the plug-in's
// fixed 15-byte salt): key bytes 0-15, vector 16-31; AES-128 in CBC mode with
// PKCS#7 padding. With a fixed salt and a derived vector, equal bodies under
// one password give equal ciphertexts: this hides saves from casual eyes, it
// does not protect them (the README calls it obfuscation).
#include "platform/pravik/Registration.h"
#include "platform/pravik/String.h"

namespace game
{

class VaultCipher final : public pravik::Object
{
    PRAVIK_OBJECT(VaultCipher, pravik::Object)
public:
    // A null password raises ArgumentNullException; "" is a password.
    void Ctor(System::String* password);
    pravik::Array<uint8_t>* Encrypt(pravik::Array<uint8_t>* plain);
    // A wrong password or damaged bytes raise CryptographicException.
    pravik::Array<uint8_t>* Decrypt(pravik::Array<uint8_t>* cipher);

    static constexpr int32_t kIterations = 50;
    static constexpr uint8_t kSalt[15] = {0x54, 0x61, 0x76, 0x72, 0x6F, 0x56, 0x61, 0x75,
                                          0x6C, 0x74, 0x53, 0x61, 0x6C, 0x74, 0x31};

    pravik::Array<uint8_t>* m_Key;
    pravik::Array<uint8_t>* m_Vector;
};

} // namespace game
