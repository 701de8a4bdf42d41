/*
 * Implements the managed string and the conversions between UTF-8 and UTF-16. Allocate makes the
 * object with its characters in the same block; the method that called it writes the text before
 * handing the string out, and from then on it is treated as unchangeable. Editing methods
 * therefore return another string, mostly through NewUtf16. Lengths and indexes count UTF-16
 * units, so a character above U+FFFF counts as two. Comparison and search go by unit value,
 * without regard to language.
 */
#include "platform/pravik/String.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/pravik/Exception.h"
#include "platform/pravik/Gc.h"
#include "platform/pravik/NumberFormat.h"
#include "platform/pravik/Registration.h"

namespace System
{

namespace
{

// The casts choose the overload that is listed: Equals taking an Object, and Concat taking two
// strings.
pravik::MethodInfo kStringMethods[] = {
    PRAVIK_METHOD(String, get_Length, pravik::kMethodPublic | pravik::kMethodSpecialName),
    PRAVIK_METHOD(String, get_Chars, pravik::kMethodPublic | pravik::kMethodSpecialName),
    PRAVIK_METHOD_AS("Equals", static_cast<bool (String::*)(pravik::Object*)>(&String::Equals),
                     pravik::kMethodPublic | pravik::kMethodVirtual),
    PRAVIK_METHOD(String, GetHashCode, pravik::kMethodPublic | pravik::kMethodVirtual),
    PRAVIK_METHOD(String, ToString, pravik::kMethodPublic | pravik::kMethodVirtual),
    PRAVIK_METHOD_AS("Concat", static_cast<String* (*)(String*, String*)>(&String::Concat),
                     pravik::kMethodPublic),
    PRAVIK_METHOD_AS("IsNullOrEmpty", &String::IsNullOrEmpty, pravik::kMethodPublic),
};

} // namespace

// A string holds characters and no managed references, hence pointerFree. instanceSize covers the
// bare object only; Allocate works out the real size from the length.
pravik::ClassInfo String::s_Class{
    pravik::ClassDecl{.nameSpace = "System",
                      .name = "String",
                      .parent = &pravik::ClassOf<pravik::Object>,
                      .flags = pravik::kTypePublic | pravik::kTypeSealed | pravik::kTypeSerializable,
                      .methods = kStringMethods},
    pravik::ClassShape{.kind = pravik::ClassKind::Class,
                       .instanceSize = sizeof(String),
                       .elementType = pravik::kTypeString,
                       .pointerFree = true,
                       .construct = &pravik::ConstructInPlace<String>}};
static pravik::ClassRegistrar s_stringRegistrar(&String::s_Class);

String* String::Allocate(int32_t length)
{
    if (length < 0)
        pravik::ThrowArgumentOutOfRange("length");
    pravik::ClassInfo* klass = pravik::Linked(&s_Class);
    // Length 3 gives 20 + 2 * 4 = 28 bytes, one unit more than the length counts. The cast comes
    // before the addition because INT32_MAX + 1 would overflow int32_t. Writing the characters is
    // left to the caller.
    size_t size = 20 + 2 * (static_cast<size_t>(length) + 1);
    auto* s = static_cast<String*>(pravik::AllocateObject(klass, size));
    s->m_Length = length;
    return s;
}

String* String::Empty()
{
    // One shared instance, made on first use, so nobody may write to it. Other methods can return
    // empty strings of their own: test the length, not the pointer.
    static String* empty = Allocate(0);
    return empty;
}

String* String::NewUtf16(const char16_t* chars, int32_t length)
{
    String* s = Allocate(length);
    // With length 0 `chars` may be null, and memcpy must not be given a null pointer even for zero
    // bytes.
    if (length)
        std::memcpy(s->MutableChars(), chars, 2 * static_cast<size_t>(length));
    return s;
}

String* String::New(const char* utf8)
{
    // Null text gives a null string, not an empty one.
    if (!utf8)
        return nullptr;
    return New(utf8, std::strlen(utf8));
}

String* String::New(const char* utf8, size_t byteLength)
{
    if (!utf8)
        return nullptr;
    // Plain ASCII, most texts: each byte is its own character. Every text the
    // native side queues for a script (whole answers of a few hundred bytes)
    // comes through here, so the test and the widening go sixteen bytes a
    // step where the processor has the instructions for it.
    size_t ascii = 0;
#if defined(__SSE2__)
    for (; ascii + 16 <= byteLength; ascii += 16)
    {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(utf8 + ascii));
        // movemask gathers the top bit of each of the sixteen bytes, so any nonzero result means a
        // byte that is not ASCII.
        if (_mm_movemask_epi8(block) != 0)
            break;
    }
#endif
    // Finishes the tail, or steps up to the byte that stopped the block loop. For 35 ASCII bytes
    // the blocks cover 32 and this loop the last 3.
    while (ascii < byteLength && static_cast<unsigned char>(utf8[ascii]) < 0x80)
        ++ascii;
    // The length must fit int32_t before it is narrowed for Allocate.
    if (ascii == byteLength && byteLength <= size_t(INT32_MAX))
    {
        String* s = Allocate(static_cast<int32_t>(byteLength));
        char16_t* chars = s->MutableChars();
        size_t i = 0;
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        for (; i + 16 <= byteLength; i += 16)
        {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(utf8 + i));
            // Interleaving with zero bytes widens each byte to a little-endian unit: 0x41 becomes
            // 41 00, which is u'A'. The low eight bytes fill chars + i, the high eight the next
            // eight units.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(chars + i), _mm_unpacklo_epi8(block, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(chars + i + 8), _mm_unpackhi_epi8(block, zero));
        }
#endif
        for (; i < byteLength; ++i)
            chars[i] = static_cast<char16_t>(utf8[i]);
        return s;
    }
    // A single byte outside ASCII sends the whole text through the general decoder, from its
    // start.
    std::u16string u = pravik::Utf8ToUtf16(std::string_view(utf8, byteLength));
    return NewUtf16(u.data(), static_cast<int32_t>(u.size()));
}

String* String::FromChar(char16_t c, int32_t count)
{
    // A negative count is refused by Allocate, which reports it under the name "length".
    String* s = Allocate(count);
    for (int32_t i = 0; i < count; ++i)
        s->MutableChars()[i] = c;
    return s;
}

char16_t String::get_Chars(int32_t index) const
{
    if (index < 0 || index >= m_Length)
        pravik::ThrowIndexOutOfRange();
    return Chars()[index];
}

std::string String::ToUtf8() const
{
    return pravik::Utf16ToUtf8(View());
}

bool String::Equals(pravik::Object* other)
{
    // The class must match before the cast. Comparing for the exact class is enough, since String
    // is sealed.
    return other && other->GetClass() == GetClass() && Equals(this, static_cast<String*>(other));
}

bool String::EqualsUtf8(std::string_view utf8) const
{
    // Malformed bytes are decoded to U+FFFD first, so they match a string that holds U+FFFD there.
    return View() == pravik::Utf8ToUtf16(utf8);
}

// Four characters a step, mixed by multiplication: name tables hash their
// keys on every lookup.
int32_t String::GetHashCode()
{
    const char16_t* chars = Chars();
    size_t count = static_cast<size_t>(m_Length);
    // The length is part of the seed. Only length and characters enter the hash, so equal strings
    // hash alike, as Equals requires.
    uint64_t h = 0x9E3779B97F4A7C15ull ^ (count * 0xC2B2AE3D27D4EB4Full);
    size_t i = 0;
    for (; i + 4 <= count; i += 4)
    {
        uint64_t k;
        // memcpy reads the four units without assuming that they are aligned for uint64_t.
        std::memcpy(&k, chars + i, sizeof(k));
        h = (h ^ k) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 29;
    }
    // Takes what the blocks left: of 10 characters, two blocks cover 8 and this loop mixes in the
    // last 2.
    for (; i < count; ++i)
        h = (h ^ chars[i]) * 0x100000001B3ull;
    // Multiplication carries bits upward only. These shifts bring the high half down into the 32
    // bits that are returned.
    h ^= h >> 32;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 29;
    return static_cast<int32_t>(static_cast<uint32_t>(h));
}

int32_t String::CompareOrdinal(const String* a, const String* b)
{
    // Also covers two nulls, which are equal. Null sorts before any string, even an empty one.
    if (a == b)
        return 0;
    if (!a)
        return -1;
    if (!b)
        return 1;
    // Goes by unit, not by code point: a surrogate pair starts at 0xD800 or above and so sorts
    // before U+E000, although its character is higher.
    int c = a->View().compare(b->View());
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

String* String::Concat(String* a, String* b)
{
    // When one side is empty the other is returned itself, not a copy. Two nulls give the shared
    // empty string, so the result is not null.
    if (IsNullOrEmpty(a))
        return b ? b : Empty();
    if (IsNullOrEmpty(b))
        return a;
    String* s = Allocate(a->m_Length + b->m_Length);
    std::memcpy(s->MutableChars(), a->Chars(), 2 * static_cast<size_t>(a->m_Length));
    std::memcpy(s->MutableChars() + a->m_Length, b->Chars(), 2 * static_cast<size_t>(b->m_Length));
    return s;
}

String* String::Concat(String* a, String* b, String* c)
{
    return Concat(Concat(a, b), c);
}

String* String::Concat(pravik::Object* a, pravik::Object* b)
{
    return Concat(pravik::ToStringOrEmpty(a), pravik::ToStringOrEmpty(b));
}

String* String::Substring(int32_t start) const
{
    // A start equal to the length is allowed: for "abc", 3 gives an empty string and 4 throws.
    if (start < 0 || start > m_Length)
        pravik::ThrowArgumentOutOfRange("startIndex");
    return NewUtf16(Chars() + start, m_Length - start);
}

String* String::Substring(int32_t start, int32_t length) const
{
    if (start < 0 || start > m_Length)
        pravik::ThrowArgumentOutOfRange("startIndex");
    // Subtracting avoids the overflow that start + length could have. For "abcdef" with start 4
    // and length 3, 4 > 3 throws.
    if (length < 0 || start > m_Length - length)
        pravik::ThrowArgumentOutOfRange("length");
    return NewUtf16(Chars() + start, length);
}

int32_t String::IndexOf(char16_t c) const
{
    return IndexOf(c, 0);
}

int32_t String::IndexOf(char16_t c, int32_t start) const
{
    // A start equal to the length is valid and finds nothing.
    if (start < 0 || start > m_Length)
        pravik::ThrowArgumentOutOfRange("startIndex");
    size_t i = View().find(c, static_cast<size_t>(start));
    return i == std::u16string_view::npos ? -1 : static_cast<int32_t>(i);
}

int32_t String::IndexOf(const String* value) const
{
    if (!value)
        pravik::ThrowArgumentNull("value");
    // An empty value is found at index 0.
    size_t i = View().find(value->View());
    return i == std::u16string_view::npos ? -1 : static_cast<int32_t>(i);
}

int32_t String::LastIndexOf(char16_t c) const
{
    size_t i = View().rfind(c);
    return i == std::u16string_view::npos ? -1 : static_cast<int32_t>(i);
}

bool String::StartsWith(const String* value) const
{
    if (!value)
        pravik::ThrowArgumentNull("value");
    // substr cuts the count to what is there, so a longer value simply compares unequal.
    return View().substr(0, value->View().size()) == value->View();
}

bool String::EndsWith(const String* value) const
{
    if (!value)
        pravik::ThrowArgumentNull("value");
    auto v = View();
    auto w = value->View();
    // The size test must come first, or the unsigned subtraction would wrap.
    return v.size() >= w.size() && v.substr(v.size() - w.size()) == w;
}

String* String::Replace(const String* oldValue, const String* newValue) const
{
    if (!oldValue)
        pravik::ThrowArgumentNull("oldValue");
    // An empty pattern would match at every position without moving `pos`, and the loop below
    // would not end.
    if (oldValue->m_Length == 0)
        pravik::ThrowArgument("String cannot be of zero length.", "oldValue");
    std::u16string out;
    auto v = View();
    auto o = oldValue->View();
    // A null replacement removes the matches.
    auto n = newValue ? newValue->View() : std::u16string_view();
    size_t pos = 0;
    // The search resumes behind each match in the source text, so inserted text is not searched
    // again and matches do not overlap: replacing "aa" by "b" in "aaa" gives "ba".
    for (size_t hit; (hit = v.find(o, pos)) != std::u16string_view::npos; pos = hit + o.size())
    {
        out.append(v.substr(pos, hit - pos));
        out.append(n);
    }
    out.append(v.substr(pos));
    return NewUtf16(out.data(), static_cast<int32_t>(out.size()));
}

String* String::Replace(char16_t oldChar, char16_t newChar) const
{
    // Works on a copy, so this string keeps its text. A copy is returned even if nothing matches.
    String* s = NewUtf16(Chars(), m_Length);
    for (int32_t i = 0; i < m_Length; ++i)
    {
        if (s->MutableChars()[i] == oldChar)
            s->MutableChars()[i] = newChar;
    }
    return s;
}

namespace
{

char16_t LowerOf(char16_t c)
{
    // Besides ASCII this maps the Latin-1 capitals, 32 below their small letters. 0xD7 is the
    // multiplication sign, which would otherwise turn into the division sign 0xF7. Other
    // characters come back unchanged.
    if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return c + 32;
    return c;
}
char16_t UpperOf(char16_t c)
{
    // The range leaves out 0xDF, which has no single capital in Latin-1, and 0xFF, whose capital
    // lies outside it.
    if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
        return c - 32;
    return c;
}
bool IsWhiteSpace(char16_t c)
{
    return c == u' ' || (c >= 0x09 && c <= 0x0D) || c == 0xA0 || c == 0x85 || c == 0x2028 || c == 0x2029 ||
           c == 0x3000 || c == 0xFEFF || (c >= 0x2000 && c <= 0x200A);
}

} // namespace

String* String::ToLower() const
{
    String* s = NewUtf16(Chars(), m_Length);
    for (int32_t i = 0; i < m_Length; ++i)
        s->MutableChars()[i] = LowerOf(s->Chars()[i]);
    return s;
}

String* String::ToUpper() const
{
    String* s = NewUtf16(Chars(), m_Length);
    for (int32_t i = 0; i < m_Length; ++i)
        s->MutableChars()[i] = UpperOf(s->Chars()[i]);
    return s;
}

String* String::Trim() const
{
    int32_t b = 0, e = m_Length;
    while (b < e && IsWhiteSpace(Chars()[b]))
        ++b;
    // In a text of nothing but white space `b` has already reached `e`, so this loop does not run
    // and the result is empty.
    while (e > b && IsWhiteSpace(Chars()[e - 1]))
        --e;
    return NewUtf16(Chars() + b, e - b);
}

pravik::Array<String*>* String::Split(char16_t separator) const
{
    // One part more than there are separators: "a,,b" gives "a", "" and "b", and an empty text
    // gives one empty part.
    int32_t parts = 1;
    for (char16_t c : View())
        parts += c == separator;
    auto* out = pravik::Array<String*>::New(static_cast<uint32_t>(parts));
    int32_t start = 0, n = 0;
    // Runs one past the last character to close the final part. The end test comes first in the
    // condition, so no character is read there.
    for (int32_t i = 0; i <= m_Length; ++i)
    {
        if (i == m_Length || Chars()[i] == separator)
        {
            out->Data()[n++] = NewUtf16(Chars() + start, i - start);
            start = i + 1;
        }
    }
    return out;
}

String* String::Join(String* separator, pravik::Array<String*>* values)
{
    if (!values)
        pravik::ThrowArgumentNull("value");
    std::u16string out;
    for (uint32_t i = 0; i < values->Length(); ++i)
    {
        // The separator depends on position alone, so a null element still keeps its place: "a",
        // null, "b" joined with "-" gives "a--b".
        if (i && separator)
            out.append(separator->View());
        if (String* v = values->Data()[i])
            out.append(v->View());
    }
    return NewUtf16(out.data(), static_cast<int32_t>(out.size()));
}

// ---- composite formatting --------------------------------------------------------

String* String::Format(String* format, pravik::Array<pravik::Object*>* args)
{
    if (!format)
        pravik::ThrowArgumentNull("format");
    const char* kBad = "Input string was not in a correct format.";
    std::u16string out;
    auto f = format->View();
    size_t i = 0;
    while (i < f.size())
    {
        char16_t c = f[i];
        if (c == u'}')
        {
            // Outside an item a closing brace is valid only when doubled: "{{0}}" comes out as
            // "{0}" and uses no argument.
            if (i + 1 < f.size() && f[i + 1] == u'}')
            {
                out += u'}';
                i += 2;
                continue;
            }
            pravik::ThrowFormat(kBad);
        }
        if (c != u'{')
        {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < f.size() && f[i + 1] == u'{')
        {
            out += u'{';
            i += 2;
            continue;
        }
        ++i;
        // {index[,alignment][:format]}
        if (i >= f.size() || f[i] < u'0' || f[i] > u'9')
            pravik::ThrowFormat(kBad);
        int64_t index = 0;
        while (i < f.size() && f[i] >= u'0' && f[i] <= u'9')
        {
            index = index * 10 + (f[i] - u'0');
            // Checked after each digit, so the value cannot pass 10,000,009 and overflow, however
            // many digits follow.
            if (index > 1000000)
                pravik::ThrowFormat(kBad);
            ++i;
        }
        int64_t alignment = 0;
        bool left = false;
        if (i < f.size() && f[i] == u',')
        {
            ++i;
            if (i < f.size() && f[i] == u'-')
            {
                // A minus sign puts the padding on the right: "{0,-5}" with "ab" gives "ab" and
                // three spaces.
                left = true;
                ++i;
            }
            if (i >= f.size() || f[i] < u'0' || f[i] > u'9')
                pravik::ThrowFormat(kBad);
            while (i < f.size() && f[i] >= u'0' && f[i] <= u'9')
            {
                alignment = alignment * 10 + (f[i] - u'0');
                if (alignment > 1000000)
                    pravik::ThrowFormat(kBad);
                ++i;
            }
        }
        std::u16string itemFormat;
        if (i < f.size() && f[i] == u':')
        {
            ++i;
            // The item's format runs to the first closing brace, so it cannot contain one; an
            // opening brace is refused.
            while (i < f.size() && f[i] != u'}')
            {
                if (f[i] == u'{')
                    pravik::ThrowFormat(kBad);
                itemFormat += f[i++];
            }
        }
        if (i >= f.size() || f[i] != u'}')
            pravik::ThrowFormat(kBad);
        ++i;
        // Tested only after the whole item has been read, so a malformed item is reported as such
        // even if its index is also too large.
        if (!args || index >= static_cast<int64_t>(args->Length()))
        {
            pravik::ThrowFormat("Index (zero based) must be greater than or equal to zero and less than the "
                                "size of the argument list.");
        }
        pravik::Object* arg = args->Data()[index];
        std::u16string text;
        if (arg)
        {
            pravik::ClassInfo* k = arg->GetClass();
            // Only boxed primitives and enums receive the item's format text. For other objects it
            // is ignored and ToString decides.
            bool primitive =
                pravik::IsValueType(k) && (k->shape.elementType || k->shape.kind == pravik::ClassKind::Enum);
            if (primitive && !itemFormat.empty())
            {
                text = pravik::Utf8ToUtf16(
                    pravik::FormatPrimitive(k, pravik::UnboxAddress(arg), pravik::Utf16ToUtf8(itemFormat)));
            }
            else if (String* s = arg->ToString())
            {
                text = s->View();
            }
        }
        // Alignment is a minimum width: longer text is not cut. A null argument has empty text and
        // is still padded.
        if (static_cast<int64_t>(text.size()) < alignment)
        {
            std::u16string pad(static_cast<size_t>(alignment) - text.size(), u' ');
            text = left ? text + pad : pad + text;
        }
        out += text;
    }
    return NewUtf16(out.data(), static_cast<int32_t>(out.size()));
}

} // namespace System

namespace pravik
{

std::u16string Utf8ToUtf16(std::string_view s)
{
    std::u16string out;
    // No sequence gives more units than it has bytes (four bytes give two units, a bad byte one),
    // so this is enough for the whole result.
    out.reserve(s.size());
    size_t i = 0;
    // Also checks the end of the input, so a sequence cut short there falls through to the
    // replacement branch.
    auto cont = [&](size_t k) { return k < s.size() && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80; };
    while (i < s.size())
    {
        unsigned char c = static_cast<unsigned char>(s[i]);
        uint32_t cp;
        size_t n;
        if (c < 0x80)
        {
            cp = c;
            n = 1;
        }
        else if (c >= 0xC2 && c < 0xE0 && cont(i + 1))
        {
            // Leads 0xC0 and 0xC1 are excluded above because they could only encode ASCII in two
            // bytes. C3 A9 gives (3 << 6) | 0x29 = 0xE9.
            cp = ((c & 0x1Fu) << 6) | (s[i + 1] & 0x3F);
            n = 2;
        }
        else if (c >= 0xE0 && c < 0xF0 && cont(i + 1) && cont(i + 2))
        {
            cp = ((c & 0x0Fu) << 12) | ((s[i + 1] & 0x3Fu) << 6) | (s[i + 2] & 0x3F);
            n = 3;
            // Values that fit a shorter form, and surrogates, are refused; the three bytes
            // together become one U+FFFD.
            if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))
                cp = 0xFFFD;
        }
        else if (c >= 0xF0 && c < 0xF5 && cont(i + 1) && cont(i + 2) && cont(i + 3))
        {
            cp = ((c & 0x07u) << 18) | ((s[i + 1] & 0x3Fu) << 12) | ((s[i + 2] & 0x3Fu) << 6) |
                 (s[i + 3] & 0x3F);
            n = 4;
            if (cp < 0x10000 || cp > 0x10FFFF)
                cp = 0xFFFD;
        }
        else
        {
            // Only one byte is consumed, so decoding picks up again at the next: a text that ends
            // in E2 82 yields two U+FFFD.
            cp = 0xFFFD;
            n = 1;
        }
        i += n;
        if (cp >= 0x10000)
        {
            // Splits the 20 remaining bits into two halves of ten: U+1F600 leaves 0xF600, which
            // gives D83D and DE00.
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        }
        else
        {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i)
    {
        // Runs of ASCII, most of any text, go in a byte a unit at once.
        if (s[i] < 0x80)
        {
            size_t end = i + 1;
            while (end < s.size() && s[end] < 0x80)
                ++end;
            const size_t at = out.size();
            out.resize(at + (end - i));
            for (size_t k = i; k < end; ++k)
                out[at + (k - i)] = static_cast<char>(s[k]);
            // Stops one short of the run's end because the loop header still adds one.
            i = end - 1;
            continue;
        }
        uint32_t cp = s[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF)
        {
            // Reverses the split: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra
            // increment steps over the second half.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        }
        else if (cp >= 0xD800 && cp <= 0xDFFF)
        {
            cp = 0xFFFD; // lone surrogate
        }
        if (cp < 0x80)
        {
            out += static_cast<char>(cp);
        }
        else if (cp < 0x800)
        {
            // The lead byte's high bits tell the sequence length, and each following byte carries
            // six bits: 0xE9 becomes C3 A9.
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
        else if (cp < 0x10000)
        {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
        else
        {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

System::String* ToStringOrEmpty(Object* o)
{
    // A null object and a ToString that returns null both end as the empty string, so Concat can
    // use the result unchecked.
    System::String* s = o ? o->ToString() : nullptr;
    return s ? s : System::String::Empty();
}

ClassInfo* StringClass()
{
    // Goes through Linked, as Allocate does, rather than handing out s_Class directly.
    return Linked(&System::String::s_Class);
}

} // namespace pravik
