/*
 * Implements a growable UTF-16 buffer in which the first m_Length units are the text and the rest,
 * up to m_Capacity, is spare. Operations that can lengthen the text go through Reserve first and
 * write afterwards, because Reserve may replace m_Chars. The String overload of Append is the
 * common path: UTF-8, objects and formatted text are turned into a String and handed to it.
 * Mutators return this, so calls can be chained.
 */
#include "platform/pravik/text/StringBuilder.h"

#include <cstring>

#include "platform/pravik/Gc.h"

namespace System::Text
{

namespace
{
using pravik::kMethodPublic;
// The casts pick one overload each of Append and ToString, whose names alone would be ambiguous as
// member pointers.
pravik::MethodInfo kBuilderMethods[] = {
    PRAVIK_CTOR(StringBuilder, kMethodPublic),
    PRAVIK_METHOD(StringBuilder, get_Length, kMethodPublic | pravik::kMethodSpecialName),
    PRAVIK_METHOD(StringBuilder, set_Length, kMethodPublic | pravik::kMethodSpecialName),
    PRAVIK_METHOD_AS("Append",
                     static_cast<StringBuilder* (StringBuilder::*)(String*)>(&StringBuilder::Append),
                     kMethodPublic),
    PRAVIK_METHOD_AS("ToString", static_cast<String* (StringBuilder::*)()>(&StringBuilder::ToString),
                     kMethodPublic | pravik::kMethodVirtual),
};
} // namespace

PRAVIK_DEFINE_CLASS(StringBuilder,
                    {.nameSpace = "System.Text",
                     .name = "StringBuilder",
                     .flags = pravik::kTypePublic | pravik::kTypeSealed | pravik::kTypeSerializable,
                     .methods = kBuilderMethods});

void StringBuilder::Ctor(int32_t capacity)
{
    if (capacity < 0)
        pravik::ThrowArgumentOutOfRange("capacity");
    Reserve(capacity);
}

// A null value is accepted and adds nothing.
void StringBuilder::Ctor(String* value)
{
    if (value)
        AppendUnits(value->Chars(), value->Length());
}

// Makes room for needed units in total, not for needed more. It leaves m_Length alone, so callers
// set the length themselves after writing.
void StringBuilder::Reserve(int64_t needed)
{
    if (needed <= m_Capacity)
        return;
    // The limit keeps the doubled capacity at or below 0x40000000, which still fits the int32_t
    // field.
    if (needed > 0x3FFFFFFF)
        pravik::ThrowArgumentOutOfRange("capacity");
    // Growth starts at 16 and doubles: with a capacity of 16 and 40 needed it goes 16, 32, 64.
    // Doubling keeps repeated short appends from copying the text each time.
    int64_t capacity = m_Capacity < 16 ? 16 : m_Capacity;
    while (capacity < needed)
        capacity *= 2;
    auto* chars = static_cast<char16_t*>(pravik::gc::AllocPointerFree(2 * static_cast<size_t>(capacity)));
    if (m_Length)
        std::memcpy(chars, m_Chars, 2 * static_cast<size_t>(m_Length));
    m_Chars = chars;
    m_Capacity = static_cast<int32_t>(capacity);
}

void StringBuilder::AppendUnits(const char16_t* units, int32_t count)
{
    if (count <= 0)
        return;
    // The sum is widened to 64 bits, so two large lengths cannot overflow before Reserve checks
    // them.
    Reserve(static_cast<int64_t>(m_Length) + count);
    std::memmove(m_Chars + m_Length, units, 2 * static_cast<size_t>(count));
    m_Length += count;
}

void StringBuilder::set_Length(int32_t length)
{
    if (length < 0)
        pravik::ThrowArgumentOutOfRange("value");
    Reserve(length);
    // Units past m_Length may still hold old text, since Clear, Remove and shortening only lower
    // the count. Without this fill, lengthening would bring that text back.
    if (length > m_Length)
        std::memset(m_Chars + m_Length, 0, 2 * static_cast<size_t>(length - m_Length));
    m_Length = length;
}

char16_t StringBuilder::get_Chars(int32_t index) const
{
    if (index < 0 || index >= m_Length)
        pravik::ThrowIndexOutOfRange();
    return m_Chars[index];
}

void StringBuilder::set_Chars(int32_t index, char16_t c)
{
    if (index < 0 || index >= m_Length)
        pravik::ThrowArgumentOutOfRange("index");
    m_Chars[index] = c;
}

StringBuilder* StringBuilder::Append(String* value)
{
    if (value)
        AppendUnits(value->Chars(), value->Length());
    return this;
}

StringBuilder* StringBuilder::Append(const char* utf8)
{
    return Append(String::New(utf8));
}

StringBuilder* StringBuilder::Append(char16_t c)
{
    AppendUnits(&c, 1);
    return this;
}

// Reserves once for the whole run, so the loop can write without checking capacity. A repeat of 0
// leaves the text unchanged.
StringBuilder* StringBuilder::Append(char16_t c, int32_t repeat)
{
    if (repeat < 0)
        pravik::ThrowArgumentOutOfRange("repeatCount");
    Reserve(static_cast<int64_t>(m_Length) + repeat);
    for (int32_t i = 0; i < repeat; ++i)
        m_Chars[m_Length++] = c;
    return this;
}

StringBuilder* StringBuilder::Append(pravik::Object* value)
{
    return value ? Append(value->ToString()) : this;
}

StringBuilder* StringBuilder::AppendLine(String* value)
{
    // A null value still yields the line break, which is a single '\n' unit.
    Append(value);
    return Append(u'\n');
}

StringBuilder* StringBuilder::AppendFormat(String* format, pravik::Array<pravik::Object*>* args)
{
    return Append(String::Format(format, args));
}

StringBuilder* StringBuilder::Insert(int32_t index, String* value)
{
    // An index equal to m_Length is allowed and appends.
    if (index < 0 || index > m_Length)
        pravik::ThrowArgumentOutOfRange("index");
    if (!value || value->Length() == 0)
        return this;
    int32_t n = value->Length();
    Reserve(static_cast<int64_t>(m_Length) + n);
    // Opens the gap from the tail; source and target may overlap, hence memmove. Inserting "cd" at
    // 2 into "abef" moves "ef" from 2 to 4, then fills units 2 and 3, giving "abcdef".
    std::memmove(m_Chars + index + n, m_Chars + index, 2 * static_cast<size_t>(m_Length - index));
    std::memcpy(m_Chars + index, value->Chars(), 2 * static_cast<size_t>(n));
    m_Length += n;
    return this;
}

StringBuilder* StringBuilder::Remove(int32_t start, int32_t length)
{
    // Comparing start with m_Length - length avoids the overflow that start + length could have.
    // With 5 units, start 3 and length 2 pass, while start 4 and length 2 fail.
    if (start < 0 || length < 0 || start > m_Length - length)
        pravik::ThrowArgumentOutOfRange("length");
    std::memmove(m_Chars + start, m_Chars + start + length,
                 2 * static_cast<size_t>(m_Length - start - length));
    m_Length -= length;
    return this;
}

StringBuilder* StringBuilder::Replace(String* oldValue, String* newValue)
{
    // The result must be built before m_Length is reset, because ToString reads the current text.
    String* replaced = ToString()->Replace(oldValue, newValue);
    m_Length = 0;
    return Append(replaced);
}

StringBuilder* StringBuilder::Clear()
{
    // The buffer and its capacity are kept for the next appends.
    m_Length = 0;
    return this;
}

String* StringBuilder::ToString()
{
    return String::NewUtf16(m_Chars, m_Length);
}

String* StringBuilder::ToString(int32_t start, int32_t length)
{
    if (start < 0 || length < 0 || start > m_Length - length)
        pravik::ThrowArgumentOutOfRange("length");
    return String::NewUtf16(m_Chars + start, length);
}

} // namespace System::Text
