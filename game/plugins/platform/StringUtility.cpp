/*
 * Small stateless helpers for printing, searching, encoding and cutting texts. The two searching
 * methods check their arguments first and then compare through Folded, which lower-cases both
 * sides when case is to be ignored. Cutting works on positions in the folded text but copies from
 * the original.
 */
#include "game/plugins/platform/StringUtility.h"

#include <string_view>

#include "platform/pravik/Convert.h"
#include "platform/pravik/Throw.h"
#include "platform/pravik/text/Encoding.h"

namespace game
{

namespace
{
pravik::MethodInfo kStringUtilityMethods[] = {
    PRAVIK_METHOD(StringUtility, GetPrintableString, kStaticMethod),
    PRAVIK_METHOD(StringUtility, Contains, kStaticMethod),
    PRAVIK_METHOD(StringUtility, ToBase64, kStaticMethod),
    PRAVIK_METHOD(StringUtility, FromBase64, kStaticMethod),
    PRAVIK_METHOD(StringUtility, GetTextBetween, kStaticMethod),
};

// Lower-casing keeps every code unit in its place, so a position found in
// the lowered text is the same position in the original.
System::String* Folded(System::String* s, bool ignoreCase)
{
    return ignoreCase ? s->ToLower() : s;
}
} // namespace

PRAVIK_DEFINE_CLASS(StringUtility,
                    {.image = kGameImage, .name = "StringUtility", .methods = kStringUtilityMethods});

System::String* StringUtility::GetPrintableString(System::String* s)
{
    // Only null is replaced; an empty text comes back as it is.
    return s != nullptr ? s : System::String::New(kNonePlaceholder);
}

bool StringUtility::Contains(System::String* s, System::String* value, bool ignoreCase)
{
    if (s == nullptr)
        pravik::ThrowNullReference();
    if (value == nullptr)
        pravik::ThrowArgumentNull("value");
    return Folded(s, ignoreCase)->Contains(Folded(value, ignoreCase));
}

System::String* StringUtility::ToBase64(System::String* s)
{
    // The text becomes UTF-8 bytes first, so "Hi" gives "SGk=". FromBase64 undoes the two steps in
    // reverse order.
    return System::Convert::ToBase64String(System::Text::Encoding::get_UTF8()->GetBytes(s));
}

System::String* StringUtility::FromBase64(System::String* s)
{
    return System::Text::Encoding::get_UTF8()->GetString(System::Convert::FromBase64String(s));
}

System::String* StringUtility::GetTextBetween(System::String* s, System::String* startMarker,
                                              System::String* endMarker, bool ignoreCase)
{
    if (s == nullptr)
        pravik::ThrowNullReference();
    if (startMarker == nullptr)
        pravik::ThrowArgumentNull("value");
    if (endMarker == nullptr)
        pravik::ThrowArgumentNull("value");
    std::u16string_view text = Folded(s, ignoreCase)->View();
    size_t start = text.find(Folded(startMarker, ignoreCase)->View());
    if (start == std::u16string_view::npos)
        return System::String::Empty();
    // Searching for the end from behind the start marker lets both markers be the same text, such
    // as two quotes.
    size_t begin = start + static_cast<size_t>(startMarker->get_Length());
    size_t end = text.find(Folded(endMarker, ignoreCase)->View(), begin);
    if (end == std::u16string_view::npos)
        return System::String::Empty();
    // Taken from s, not from the folded text, so the result keeps its capitals. For "a[b]c" with
    // "[" and "]", start is 1, begin 2 and end 3, which copies one character, "b". Adjacent
    // markers give an empty text, the same result as a missing marker.
    return s->Substring(static_cast<int32_t>(begin), static_cast<int32_t>(end - begin));
}

} // namespace game
