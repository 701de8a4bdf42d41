/*
 * Stores header fields by name, parses them from raw response text, builds them back into text,
 * and sorts status codes into redirects and final responses. Both ParseHeaders overloads end in
 * SetHeader, so a name repeated in the text keeps its last value.
 */
#include "runtime/network/web/HeaderMap.h"

#include <cctype>

namespace
{
unsigned char Fold(char c)
{
    unsigned char byte = static_cast<unsigned char>(c);
    // Folds ASCII letters only, whatever the locale; the unsigned result places bytes from 0x80 up
    // after ASCII.
    return byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte;
}

bool IsLineEnd(char c)
{
    return c == '\r' || c == '\n';
}

bool IsSpace(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}
} // namespace

bool HeaderNameLess::operator()(const EngineString& a, const EngineString& b) const
{
    size_t count = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < count; ++i)
    {
        unsigned char x = Fold(a[i]), y = Fold(b[i]);
        if (x != y)
            return x < y;
    }
    // With equal folded bytes the shorter name comes first; names of equal length, such as
    // "Accept" and "ACCEPT", count as the same.
    return a.size() < b.size();
}

int HeaderMap::SetHeader(const EngineString& name, const EngineString& value)
{
    auto found = m_Map.find(name);
    if (found != m_Map.end())
        found->second = value;
    else
        m_Map.emplace(name, value);
    return 0;
}

void HeaderMap::InsertHeader(const EngineString& name, const EngineString& value)
{
    m_Map.emplace(name, value);
}

const EngineString* HeaderMap::Find(const EngineString& name) const
{
    auto found = m_Map.find(name);
    // Points at the stored value, not at a copy.
    return found != m_Map.end() ? &found->second : nullptr;
}

int HeaderMap::ParseHeaders(const char* text, uint64_t length)
{
    if (text == nullptr || length == 0)
        return 0;
    bool allSpace = true;
    for (uint64_t i = 0; i < length && allSpace; ++i)
        allSpace = IsSpace(text[i]);
    if (allSpace)
        return 0;

    uint64_t lineStart = 0;
    while (lineStart < length)
    {
        // The colon of this line; a line end before it drops the bytes so far
        // as a line without a colon, and the scan goes on from that line end.
        uint64_t colon = lineStart;
        // For "HTTP/1.1 200 OK\r\nA: b" the scan passes the status line, moves lineStart to its
        // line end and stops at the colon after A.
        while (colon < length && text[colon] != ':')
        {
            if (colon != lineStart && IsLineEnd(text[colon]))
                lineStart = colon;
            ++colon;
        }
        // lineStart may still sit on a line end, which would otherwise become part of the name.
        while (lineStart < length && IsLineEnd(text[lineStart]))
            ++lineStart;
        // Text left without a colon is dropped.
        if (colon >= length)
            break;
        uint64_t lineEnd = colon + 1;
        while (lineEnd < length && !IsLineEnd(text[lineEnd]))
            ++lineEnd;
        uint64_t valueStart = colon + 1;
        // Leading space is skipped up to the line's end, so "A:" yields an empty value; trailing
        // space stays.
        while (valueStart < lineEnd && IsSpace(text[valueStart]))
            ++valueStart;
        SetHeader(EngineString(text + lineStart, colon - lineStart),
                  EngineString(text + valueStart, lineEnd - valueStart));
        lineStart = lineEnd;
        while (lineStart < length && IsLineEnd(text[lineStart]))
            ++lineStart;
    }
    return 0;
}

int HeaderMap::ParseHeaders(const char* text)
{
    uint64_t length = 0;
    // Null counts as length 0, which the other overload answers with 0.
    if (text != nullptr)
        while (text[length] != 0)
            ++length;
    return ParseHeaders(text, length);
}

EngineString HeaderMap::BuildHeaderString() const
{
    EngineString text;
    // Each field ends its own line; no blank line closes the block.
    for (const auto& field : m_Map)
        text.append(field.first).append(": ").append(field.second).append("\r\n");
    return text;
}

bool StatusHelper::IsFinalResponse() const
{
    int64_t code = GetStatusCode();
    bool followed = code == 300 || code == 301 || code == 302 || code == 303 || code == 305 || code == 307;
    return !followed && code != 100 && code != 101;
}

bool StatusHelper::IsRedirectStatus() const
{
    int64_t code = GetStatusCode();
    // Leaves 300 to 303, 305 and 307, the same codes IsFinalResponse lists as followed, so the two
    // have to change together.
    return code >= 300 && code <= 307 && code != 304 && code != 306;
}
