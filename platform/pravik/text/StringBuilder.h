/*
 * Declares a mutable text builder whose Append overloads reduce different argument kinds to UTF-16
 * units in one collector-owned buffer. Overload choice decides the path: a char16_t is stored as a
 * unit, while other arithmetic values are boxed and appended as their text.
 */
#pragma once
// System.Text.StringBuilder: growable UTF-16 text.
#include "platform/pravik/Registration.h"
#include "platform/pravik/String.h"

namespace System::Text
{

class StringBuilder final : public pravik::Object
{
    PRAVIK_OBJECT(StringBuilder, pravik::Object)
public:
    void Ctor() {}
    void Ctor(int32_t capacity);
    void Ctor(String* value);

    int32_t get_Length() const { return m_Length; }
    // Shortening cuts the text; lengthening pads with '\0'.
    void set_Length(int32_t length);
    int32_t get_Capacity() const { return m_Capacity; }
    char16_t get_Chars(int32_t index) const;
    void set_Chars(int32_t index, char16_t c);

    StringBuilder* Append(String* value);
    StringBuilder* Append(const char* utf8);
    StringBuilder* Append(char16_t c);
    StringBuilder* Append(char16_t c, int32_t repeat);
    StringBuilder* Append(pravik::Object* value); // its ToString(); null appends nothing
    // Without the char16_t exclusion, a character could compete with the unit overload. Append(65)
    // adds the text of the number, whereas Append(u'A') adds one unit.
    template <typename T>
    requires(std::is_arithmetic_v<T> && !std::is_same_v<T, char16_t>) StringBuilder* Append(T value)
    {
        return Append(pravik::Box(value));
    }
    StringBuilder* AppendLine(String* value = nullptr);
    StringBuilder* AppendFormat(String* format, pravik::Array<pravik::Object*>* args);
    StringBuilder* Insert(int32_t index, String* value);
    StringBuilder* Remove(int32_t start, int32_t length);
    StringBuilder* Replace(String* oldValue, String* newValue);
    StringBuilder* Clear();
    String* ToString() override;
    String* ToString(int32_t start, int32_t length);

    char16_t* m_Chars; // collector memory, m_Capacity units
    // Stays between 0 and m_Capacity; units at or beyond it are not part of the text.
    int32_t m_Length;
    int32_t m_Capacity;

private:
    // Takes a 64-bit total so that callers can pass an unchecked sum.
    void Reserve(int64_t needed);
    void AppendUnits(const char16_t* units, int32_t count);
};

} // namespace System::Text
