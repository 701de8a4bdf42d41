#pragma once
// The class library's cryptography as the save data needs it, over OpenSSL's
// libcrypto: PBKDF2 with HMAC-SHA1 (RFC 2898), AES in CBC mode with PKCS#7
// padding, and MD5 (RFC 1321).
#include "platform/pravik/Exception.h"

namespace System::Security::Cryptography
{

PRAVIK_EXCEPTION_CLASS(CryptographicException, SystemException,
                       "Error occurred during a cryptographic operation.");

class Cryptography final : public pravik::Object
{
    PRAVIK_OBJECT(Cryptography, pravik::Object)
public:
    // `count` bytes derived from the password with the salt and iterations
    // (null password or salt: ArgumentNullException; iterations below 1:
    // ArgumentOutOfRangeException).
    static pravik::Array<uint8_t>* DeriveBytesHmacSha1(pravik::Array<uint8_t>* password,
                                                       pravik::Array<uint8_t>* salt, int32_t iterations,
                                                       int32_t count);
    // Key of 16, 24 or 32 bytes, vector of 16 (else CryptographicException).
    static pravik::Array<uint8_t>* EncryptAesCbc(pravik::Array<uint8_t>* plain, pravik::Array<uint8_t>* key,
                                                 pravik::Array<uint8_t>* vector);
    // A wrong key, damaged text or bad padding raises CryptographicException.
    static pravik::Array<uint8_t>* DecryptAesCbc(pravik::Array<uint8_t>* cipher, pravik::Array<uint8_t>* key,
                                                 pravik::Array<uint8_t>* vector);
    static pravik::Array<uint8_t>* Md5(pravik::Array<uint8_t>* bytes);
};

} // namespace System::Security::Cryptography
