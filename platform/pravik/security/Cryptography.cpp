/*
 * Derives keys, encrypts and decrypts AES-CBC data and computes MD5 digests on managed byte arrays
 * by handing their buffers to OpenSSL's EVP functions. Both AES directions go through RunCipher,
 * which has AesFor check key and vector and pick the cipher before a context is made. Null
 * arguments raise argument exceptions, while a refusal by OpenSSL ends in ThrowCrypto. No state
 * survives a call, and each result is a new array.
 */
#include "platform/pravik/security/Cryptography.h"

#include <openssl/evp.h>

#include <memory>

namespace System::Security::Cryptography
{

PRAVIK_DEFINE_CLASS(CryptographicException, {.nameSpace = "System.Security.Cryptography",
                                             .name = "CryptographicException",
                                             .flags = pravik::kTypePublic | pravik::kTypeSerializable});
// Sealed and abstract together are how .NET metadata describes a static class: it can be neither
// instantiated nor derived from.
PRAVIK_DEFINE_CLASS(Cryptography,
                    {.nameSpace = "System.Security.Cryptography",
                     .name = "Cryptography",
                     .flags = pravik::kTypePublic | pravik::kTypeSealed | pravik::kTypeAbstract});

namespace
{
// Because this never returns, AesFor can end in its default case without a return value, and the
// callers need no branch after a failure.
[[noreturn]] void ThrowCrypto(const char* message)
{
    pravik::Throw(pravik::NewException<CryptographicException>(message));
}

const EVP_CIPHER* AesFor(pravik::Array<uint8_t>* key, pravik::Array<uint8_t>* vector)
{
    if (!key)
        pravik::ThrowArgumentNull("key");
    if (!vector)
        pravik::ThrowArgumentNull("iv");
    if (vector->Length() != 16)
        ThrowCrypto("Specified initialization vector (IV) does not match the block size for this algorithm.");
    // The key's length alone selects the AES variant: 16 bytes are 128 bits, 24 are 192 and 32 are
    // 256. The block stays 16 bytes for all three, which is why the vector check above does not
    // depend on the key.
    switch (key->Length())
    {
    case 16:
        return EVP_aes_128_cbc();
    case 24:
        return EVP_aes_192_cbc();
    case 32:
        return EVP_aes_256_cbc();
    default:
        ThrowCrypto("Specified key is not a valid size for this algorithm.");
    }
}

// Lets unique_ptr release the context on each way out of RunCipher once it exists.
struct ContextFree
{
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};

pravik::Array<uint8_t>* RunCipher(bool encrypt, pravik::Array<uint8_t>* input, pravik::Array<uint8_t>* key,
                                  pravik::Array<uint8_t>* vector)
{
    if (!input)
        pravik::ThrowArgumentNull("inputBuffer");
    const EVP_CIPHER* cipher = AesFor(key, vector);
    std::unique_ptr<EVP_CIPHER_CTX, ContextFree> context(EVP_CIPHER_CTX_new());
    if (!context ||
        EVP_CipherInit_ex(context.get(), cipher, nullptr, key->Data(), vector->Data(), encrypt ? 1 : 0) != 1)
        ThrowCrypto("The cipher could not be set up.");
    // Padded ciphertext is a whole number of blocks and never empty, since even an empty plaintext
    // encrypts to one full block of padding. Encryption takes any length.
    if (!encrypt && (input->Length() == 0 || input->Length() % 16 != 0))
        ThrowCrypto("The input data is not a complete block.");
    // Native scratch first: nothing managed is made for a text that fails.
    std::unique_ptr<uint8_t[]> out(new uint8_t[input->Length() + 16]);
    int written = 0;
    int tail = 0;
    // Update writes whole blocks only: encrypting 20 bytes gives 16 here and keeps 4 for the final
    // call. When decrypting it holds back the last block, whose padding is not yet checked.
    if (EVP_CipherUpdate(context.get(), out.get(), &written, input->Data(),
                         static_cast<int>(input->Length())) != 1)
        ThrowCrypto("The cipher failed.");
    // The final call must write behind what Update produced. For those 20 bytes it adds a padded
    // block of 16, so the result has 32 bytes and fits the scratch of 36.
    if (EVP_CipherFinal_ex(context.get(), out.get() + written, &tail) != 1)
        ThrowCrypto("Padding is invalid and cannot be removed.");
    auto* result = pravik::Array<uint8_t>::New(static_cast<uint32_t>(written + tail));
    std::copy(out.get(), out.get() + written + tail, result->Data());
    return result;
}
} // namespace

pravik::Array<uint8_t>* Cryptography::DeriveBytesHmacSha1(pravik::Array<uint8_t>* password,
                                                          pravik::Array<uint8_t>* salt, int32_t iterations,
                                                          int32_t count)
{
    if (!password)
        pravik::ThrowArgumentNull("password");
    if (!salt)
        pravik::ThrowArgumentNull("salt");
    if (iterations < 1)
        pravik::ThrowArgumentOutOfRange("iterations");
    if (count < 1)
        pravik::ThrowArgumentOutOfRange("cb");
    auto* out = pravik::Array<uint8_t>::New(static_cast<uint32_t>(count));
    // PBKDF2 builds its output from 20-byte SHA-1 blocks, so 32 bytes cost two blocks of
    // `iterations` rounds each. Lengths are passed explicitly, so zero bytes in the password or
    // salt count like any others.
    if (PKCS5_PBKDF2_HMAC(reinterpret_cast<const char*>(password->Data()),
                          static_cast<int>(password->Length()), salt->Data(),
                          static_cast<int>(salt->Length()), iterations, EVP_sha1(), count, out->Data()) != 1)
        ThrowCrypto("The key could not be derived.");
    return out;
}

pravik::Array<uint8_t>* Cryptography::EncryptAesCbc(pravik::Array<uint8_t>* plain,
                                                    pravik::Array<uint8_t>* key,
                                                    pravik::Array<uint8_t>* vector)
{
    return RunCipher(true, plain, key, vector);
}

pravik::Array<uint8_t>* Cryptography::DecryptAesCbc(pravik::Array<uint8_t>* cipher,
                                                    pravik::Array<uint8_t>* key,
                                                    pravik::Array<uint8_t>* vector)
{
    return RunCipher(false, cipher, key, vector);
}

pravik::Array<uint8_t>* Cryptography::Md5(pravik::Array<uint8_t>* bytes)
{
    if (!bytes)
        pravik::ThrowArgumentNull("buffer");
    auto* out = pravik::Array<uint8_t>::New(16);
    unsigned int length = 0;
    // An MD5 digest is always 16 bytes, so the array is sized beforehand and OpenSSL writes
    // straight into it; the reported length confirms that it was filled.
    if (EVP_Digest(bytes->Data(), bytes->Length(), out->Data(), &length, EVP_md5(), nullptr) != 1 ||
        length != 16)
        ThrowCrypto("The digest failed.");
    return out;
}

} // namespace System::Security::Cryptography
