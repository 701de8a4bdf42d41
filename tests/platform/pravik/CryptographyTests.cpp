// The class library's cryptography against the published vectors.
#include <gtest/gtest.h>

#include <string>

#include "platform/pravik/security/Cryptography.h"
#include "tests/platform/pravik/ByteArrays.h"

namespace
{
using System::Security::Cryptography::CryptographicException;
using System::Security::Cryptography::Cryptography;

std::string Hex(pravik::Array<uint8_t>* bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (uint8_t b : *bytes)
    {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

pravik::Array<uint8_t>* FromHex(const std::string& hex)
{
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return ArrayOf(bytes);
}

TEST(Cryptography, Pbkdf2HmacSha1MatchesRfc6070)
{
    struct Case
    {
        const char* password;
        const char* salt;
        int32_t iterations;
        const char* derived;
    } cases[] = {{"password", "salt", 1, "0c60c80f961f0e71f3a9b524af6012062fe037a6"},
                 {"password", "salt", 2, "ea6c014dc72d6f8ccd1ed92ace1d41f0d8de8957"},
                 {"password", "salt", 4096, "4b007901b765489abead49d926f721d065a429c1"}};
    for (const Case& c : cases)
        EXPECT_EQ(
            Hex(Cryptography::DeriveBytesHmacSha1(ArrayOf(c.password), ArrayOf(c.salt), c.iterations, 20)),
            c.derived)
            << c.iterations;
}

TEST(Cryptography, AesCbcMatchesFips197AndPadsWithPkcs7)
{
    pravik::Array<uint8_t>* key = FromHex("000102030405060708090a0b0c0d0e0f");
    pravik::Array<uint8_t>* zero = pravik::Array<uint8_t>::New(16);
    pravik::Array<uint8_t>* cipher =
        Cryptography::EncryptAesCbc(FromHex("00112233445566778899aabbccddeeff"), key, zero);
    ASSERT_EQ(cipher->Length(), 32u); // one full padding block follows
    EXPECT_EQ(Hex(cipher).substr(0, 32), "69c4e0d86a7b0430d8cdb78070b4c55a");
    EXPECT_EQ(Hex(Cryptography::DecryptAesCbc(cipher, key, zero)), "00112233445566778899aabbccddeeff");
    EXPECT_EQ(Cryptography::EncryptAesCbc(pravik::Array<uint8_t>::New(0), key, zero)->Length(), 16u);
}

TEST(Cryptography, AWrongKeyOrDamagedTextRaisesCryptographicException)
{
    pravik::Array<uint8_t>* key = FromHex("000102030405060708090a0b0c0d0e0f");
    pravik::Array<uint8_t>* vector = pravik::Array<uint8_t>::New(16);
    pravik::Array<uint8_t>* cipher = Cryptography::EncryptAesCbc(ArrayOf("secret"), key, vector);
    pravik::Array<uint8_t>* otherKey = FromHex("0f0e0d0c0b0a09080706050403020100");
    auto raises = [&](pravik::Array<uint8_t>* text, pravik::Array<uint8_t>* k)
    {
        try
        {
            Cryptography::DecryptAesCbc(text, k, vector);
        }
        catch (const pravik::ManagedException& e)
        {
            return e.As<CryptographicException>() != nullptr;
        }
        return false;
    };
    EXPECT_TRUE(raises(cipher, otherKey));
    EXPECT_TRUE(raises(ArrayOf("short"), key));
}

TEST(Cryptography, Md5MatchesRfc1321)
{
    EXPECT_EQ(Hex(Cryptography::Md5(ArrayOf(""))), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Hex(Cryptography::Md5(ArrayOf("abc"))), "900150983cd24fb0d6963f7d28e17f72");
}

} // namespace
