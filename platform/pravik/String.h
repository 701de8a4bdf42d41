#pragma once
// Managed strings (System.String): immutable UTF-16 text.
//
// Layout: header; bytes 16-19 signed 32-bit length in UTF-16 units; the
// characters from byte 20, followed by a 0 unit.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/pravik/Array.h"
#include "platform/pravik/Object.h"

namespace System
{

class String final : public pravik::Object
{
public:
    static pravik::ClassInfo s_Class;
    friend pravik::ClassInfo* PravikClassOf(String const*) { return &s_Class; }

    // ---- creation ----
    // From UTF-8; malformed sequences become U+FFFD. Null gives null.
    static String* New(const char* utf8);
    static String* New(const char* utf8, size_t byteLength);
    static String* New(std::string_view utf8) { return New(utf8.data(), utf8.size()); }
    static String* NewUtf16(const char16_t* chars, int32_t length);
    static String* Allocate(int32_t length); // zeroed characters, to be filled
    static String* Empty();
    static String* FromChar(char16_t c, int32_t count = 1);

    // ---- access ----
    int32_t Length() const { return m_Length; }
    int32_t get_Length() const { return m_Length; }
    const char16_t* Chars() const { return &m_FirstChar; }
    char16_t* MutableChars() { return &m_FirstChar; }
    // String indexer (IndexOutOfRangeException outside the text).
    char16_t get_Chars(int32_t index) const;
    std::u16string_view View() const { return {Chars(), static_cast<size_t>(m_Length)}; }
    std::string ToUtf8() const;
    // The UTF-8 text of a string that may be null ("" for null).
    static std::string ToUtf8(const String* s) { return s ? s->ToUtf8() : std::string(); }

    // ---- comparison (ordinal) ----
    static bool Equals(const String* a, const String* b)
    {
        if (a == b)
            return true;
        if (!a || !b)
            return false;
        return a->m_Length == b->m_Length &&
               std::memcmp(a->Chars(), b->Chars(), 2 * static_cast<size_t>(a->m_Length)) == 0;
    }
    bool Equals(Object* other) override;
    int32_t GetHashCode() override;
    String* ToString() override { return this; }
    static int32_t CompareOrdinal(const String* a, const String* b);
    static bool IsNullOrEmpty(const String* s) { return !s || s->m_Length == 0; }
    bool EqualsUtf8(std::string_view utf8) const;

    // ---- operations (C# semantics; argument errors raise) ----
    static String* Concat(String* a, String* b);
    static String* Concat(String* a, String* b, String* c);
    static String* Concat(Object* a, Object* b);
    String* Substring(int32_t start) const;
    String* Substring(int32_t start, int32_t length) const;
    int32_t IndexOf(char16_t c) const;
    int32_t IndexOf(char16_t c, int32_t start) const;
    int32_t IndexOf(const String* value) const;
    int32_t LastIndexOf(char16_t c) const;
    bool Contains(const String* value) const { return IndexOf(value) >= 0; }
    bool StartsWith(const String* value) const;
    bool EndsWith(const String* value) const;
    String* Replace(const String* oldValue, const String* newValue) const;
    String* Replace(char16_t oldChar, char16_t newChar) const;
    String* ToLower() const; // invariant mapping of ASCII and Latin-1 letters
    String* ToUpper() const;
    String* Trim() const;
    pravik::Array<String*>* Split(char16_t separator) const;
    static String* Join(String* separator, pravik::Array<String*>* values);

    // C# composite formatting: "{index[,alignment][:format]}" with "{{" and
    // "}}" as braces; arguments are objects (boxed values). A bad item raises
    // FormatException.
    static String* Format(String* format, pravik::Array<Object*>* args);
    template <typename... A> static String* Format(const char* format, A... args);

public:
    int32_t m_Length;
    char16_t m_FirstChar;
};

static_assert(offsetof(String, m_Length) == 16);
static_assert(offsetof(String, m_FirstChar) == 20);

} // namespace System

namespace pravik
{

// UTF-8 <-> UTF-16. Malformed input becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

// Managed string literal helper: pravik::Str("text").
inline System::String* Str(const char* utf8)
{
    return System::String::New(utf8);
}

// The text a value shows in formatting: its ToString(), "" for null.
System::String* ToStringOrEmpty(Object* o);

} // namespace pravik

template <typename... A> System::String* System::String::Format(const char* format, A... args)
{
    auto* array = pravik::Array<Object*>::New(sizeof...(A));
    uint32_t i = 0;
    auto put = [&](auto v)
    {
        using V = decltype(v);
        if constexpr (std::is_same_v<V, const char*> || std::is_same_v<V, char*>)
        {
            array->Data()[i++] = String::New(v);
        }
        else if constexpr (std::is_pointer_v<V>)
        {
            array->Data()[i++] = pravik::ToObject(v);
        }
        else
        {
            array->Data()[i++] = pravik::Box(v);
        }
    };
    (put(args), ...);
    return Format(String::New(format), array);
}
