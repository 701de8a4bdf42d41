#include "platform/pravik/StringComparer.h"

#include <unicode/uchar.h>

#include "platform/pravik/Exception.h"
#include "platform/pravik/GCHandle.h"

namespace System
{

namespace
{
char16_t Folded(char16_t c)
{
    if (c < 0x80)
        return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 0x20) : c;
    // Surrogate halves map to themselves; a mapping outside the basic plane
    // (none exists for a basic-plane unit's simple upper case) is left alone.
    const UChar32 upper = u_toupper(c);
    return upper <= 0xFFFF ? static_cast<char16_t>(upper) : c;
}
} // namespace

PRAVIK_DEFINE_CLASS(StringComparer,
                    {.nameSpace = "System", .name = "StringComparer", .flags = pravik::kTypePublic});

StringComparer* StringComparer::get_OrdinalIgnoreCase()
{
    static StringComparer* const s_Shared = []
    {
        StringComparer* shared = pravik::New<StringComparer>();
        pravik::GCHandleNew(shared, pravik::GCHandleKind::Normal);
        return shared;
    }();
    return s_Shared;
}

bool StringComparer::Equals(String* x, String* y)
{
    if (x == y)
        return true;
    if (x == nullptr || y == nullptr || x->get_Length() != y->get_Length())
        return false;
    const std::u16string_view a = x->View(), b = y->View();
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && Folded(a[i]) != Folded(b[i]))
            return false;
    return true;
}

int32_t StringComparer::GetHashCode(String* value)
{
    if (value == nullptr)
        pravik::ThrowArgumentNull("obj");
    // Strings that differ only in case must hash alike: mix the folded units.
    uint32_t hash = 5381;
    for (char16_t c : value->View())
        hash = ((hash << 5) + hash) ^ Folded(c);
    return static_cast<int32_t>(hash);
}

} // namespace System
