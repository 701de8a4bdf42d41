#include "platform/pravik/Convert.h"

#include <string>

namespace System
{

PRAVIK_DEFINE_CLASS(Convert, {.nameSpace = "System",
                              .name = "Convert",
                              .flags = pravik::kTypePublic | pravik::kTypeSealed | pravik::kTypeAbstract});

namespace
{
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int32_t Sextet(char16_t c)
{
    if (c >= u'A' && c <= u'Z')
        return c - u'A';
    if (c >= u'a' && c <= u'z')
        return c - u'a' + 26;
    if (c >= u'0' && c <= u'9')
        return c - u'0' + 52;
    if (c == u'+')
        return 62;
    if (c == u'/')
        return 63;
    return -1;
}

[[noreturn]] void ThrowBadBase64()
{
    pravik::ThrowFormat(
        "The input is not a valid Base-64 string as it contains a non-base 64 character, more "
        "than two padding characters, or an illegal character among the padding characters.");
}
} // namespace

String* Convert::ToBase64String(pravik::Array<uint8_t>* bytes)
{
    if (!bytes)
        pravik::ThrowArgumentNull("inArray");
    const uint8_t* in = bytes->Data();
    size_t n = bytes->Length();
    std::string out;
    out.reserve((n + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= n; i += 3)
    {
        uint32_t v = (uint32_t{in[i]} << 16) | (uint32_t{in[i + 1]} << 8) | in[i + 2];
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    if (n - i == 1)
    {
        uint32_t v = uint32_t{in[i]} << 16;
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += "==";
    }
    else if (n - i == 2)
    {
        uint32_t v = (uint32_t{in[i]} << 16) | (uint32_t{in[i + 1]} << 8);
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += '=';
    }
    return String::New(out);
}

pravik::Array<uint8_t>* Convert::FromBase64String(String* text)
{
    if (!text)
        pravik::ThrowArgumentNull("s");
    std::u16string symbols;
    symbols.reserve(static_cast<size_t>(text->Length()));
    for (char16_t c : text->View())
    {
        if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n')
            symbols += c;
    }
    if (symbols.size() % 4 != 0)
        ThrowBadBase64();
    size_t padding = 0;
    if (!symbols.empty() && symbols.back() == u'=')
        padding = symbols.size() >= 2 && symbols[symbols.size() - 2] == u'=' ? 2 : 1;
    size_t length = symbols.size() / 4 * 3 - padding;
    auto* out = pravik::Array<uint8_t>::New(static_cast<uint32_t>(length));
    size_t o = 0;
    for (size_t i = 0; i < symbols.size(); i += 4)
    {
        bool last = i + 4 == symbols.size();
        uint32_t v = 0;
        for (size_t k = 0; k < 4; ++k)
        {
            char16_t c = symbols[i + k];
            int32_t s = Sextet(c);
            if (s < 0)
            {
                if (!(last && c == u'=' && k >= 4 - padding))
                    ThrowBadBase64();
                s = 0;
            }
            v = (v << 6) | static_cast<uint32_t>(s);
        }
        for (size_t k = 0; k < 3 && o < length; ++k)
            out->Data()[o++] = static_cast<uint8_t>(v >> (16 - 8 * k));
    }
    return out;
}

} // namespace System
