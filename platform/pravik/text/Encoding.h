#pragma once
// System.Text.Encoding and the encodings the class library offers here:
// UTF-8 (no byte-order mark), ASCII ('?' for anything else), Unicode (UTF-16
// little-endian) and, by name, the code pages ICU converts.
#include "platform/pravik/Registration.h"
#include "platform/pravik/String.h"

namespace System::Text
{

class Encoding : public pravik::Object
{
    PRAVIK_OBJECT(Encoding, pravik::Object)
public:
    static Encoding* get_UTF8();
    static Encoding* get_ASCII();
    static Encoding* get_Unicode();
    // By web name: "utf-8", "us-ascii" and "utf-16" are the shared instances
    // above; any other name is a code page ICU knows ("shift_jis"), made once
    // per name. ArgumentException for a name ICU does not know.
    static Encoding* GetEncoding(String* name);

    pravik::Array<uint8_t>* GetBytes(String* s);
    int32_t GetByteCount(String* s);
    String* GetString(pravik::Array<uint8_t>* bytes);
    String* GetString(pravik::Array<uint8_t>* bytes, int32_t index, int32_t count);
    virtual String* get_WebName() = 0;

protected:
    virtual std::string Encode(std::u16string_view text) = 0;
    virtual std::u16string Decode(const uint8_t* bytes, size_t count) = 0;
};

class UTF8Encoding final : public Encoding
{
    PRAVIK_OBJECT(UTF8Encoding, Encoding)
public:
    String* get_WebName() override { return pravik::Str("utf-8"); }

protected:
    std::string Encode(std::u16string_view text) override;
    std::u16string Decode(const uint8_t* bytes, size_t count) override;
};

class ASCIIEncoding final : public Encoding
{
    PRAVIK_OBJECT(ASCIIEncoding, Encoding)
public:
    String* get_WebName() override { return pravik::Str("us-ascii"); }

protected:
    std::string Encode(std::u16string_view text) override;
    std::u16string Decode(const uint8_t* bytes, size_t count) override;
};

class UnicodeEncoding final : public Encoding
{
    PRAVIK_OBJECT(UnicodeEncoding, Encoding)
public:
    String* get_WebName() override { return pravik::Str("utf-16"); }

protected:
    std::string Encode(std::u16string_view text) override;
    std::u16string Decode(const uint8_t* bytes, size_t count) override;
};

// A code page converted by ICU; characters it cannot hold become its
// substitution character, bytes it cannot read U+FFFD.
class CodePageEncoding final : public Encoding
{
    PRAVIK_OBJECT(CodePageEncoding, Encoding)
public:
    void Ctor(String* name) { m_Name = name; }
    String* get_WebName() override { return m_Name; }

    String* m_Name;

protected:
    std::string Encode(std::u16string_view text) override;
    std::u16string Decode(const uint8_t* bytes, size_t count) override;
};

} // namespace System::Text
