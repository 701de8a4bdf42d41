/*
 * Takes paths apart and joins them purely as text, without resolving "." or ".." components. Most
 * functions return a new string and leave their input alone; ConvertBackslashesToSlashes edits in
 * place, and SkipPathPrefix returns a pointer into the caller's text. The extension functions
 * share ExtensionDot, so they agree on where an extension begins.
 */
#include "runtime/foundation/system/PathUtilities.h"

#include <cstring>

EngineString PathAppend(std::string_view a, std::string_view b)
{
    if (a.empty())
        return EngineString(b);
    if (b.empty())
        return EngineString(a);
    EngineString result(a);
    bool aSlash = a.back() == '/';
    bool bSlash = b.front() == '/';
    if (aSlash && bSlash)
        b.remove_prefix(1);
    else if (!aSlash && !bSlash)
        result.push_back('/');
    result.append(b);
    return result;
}

// The extension is passed without its dot, since one is added here.
EngineString PathAppendExtension(std::string_view path, std::string_view extension)
{
    EngineString result(path);
    if (!extension.empty())
    {
        result.push_back('.');
        result.append(extension);
    }
    return result;
}

namespace
{
// Position of the dot that starts the extension of the last component, or npos.
size_t ExtensionDot(std::string_view path)
{
    size_t dot = path.rfind('.');
    if (dot == std::string_view::npos)
        return dot;
    // A dot before the last slash belongs to a folder name: in "a.b/c" the dot is at 1 and the
    // slash at 3, so there is no extension.
    size_t slash = path.rfind('/');
    if (slash != std::string_view::npos && slash > dot)
        return std::string_view::npos;
    return dot;
}
} // namespace

EngineString PathGetExtension(std::string_view path)
{
    // "a." and "a" both give an empty extension, though PathRemoveExtension drops the dot of the
    // first.
    size_t dot = ExtensionDot(path);
    return dot == std::string_view::npos ? EngineString() : EngineString(path.substr(dot + 1));
}

EngineString PathRemoveExtension(std::string_view path)
{
    size_t dot = ExtensionDot(path);
    return EngineString(dot == std::string_view::npos ? path : path.substr(0, dot));
}

EngineString PathParentFolder(std::string_view path)
{
    // Steps back over trailing slashes, the last component and the slashes before it. For "a//b"
    // end goes from 4 to 3 and then to 1, leaving "a".
    size_t end = path.size();
    while (end > 0 && path[end - 1] == '/')
        --end;
    while (end > 0 && path[end - 1] != '/')
        --end;
    if (end == 0)
        return EngineString();
    while (end > 0 && path[end - 1] == '/')
        --end;
    // Only slashes preceded the component, so the parent is the root. The path "/" itself has
    // already returned empty above.
    if (end == 0)
        return EngineString("/");
    return EngineString(path.substr(0, end));
}

// A path ending in "/" gives an empty string, unlike PathParentFolder, which ignores trailing
// slashes.
EngineString PathLastComponent(std::string_view path)
{
    size_t slash = path.rfind('/');
    return EngineString(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

EngineString PathAfterFirstSeparator(std::string_view path)
{
    size_t slash = path.find('/');
    return slash == std::string_view::npos ? EngineString() : EngineString(path.substr(slash + 1));
}

EngineString PathRemoveLeadingSlash(std::string_view path)
{
    if (path.size() >= 2 && path[0] == '/' && path[1] != '/')
        return EngineString(path.substr(1));
    return EngineString(path);
}

void ConvertBackslashesToSlashes(EngineString& text)
{
    for (char& c : text)
        if (c == '\\')
            c = '/';
}

void ConvertBackslashesToSlashes(char* text)
{
    for (; *text != '\0'; ++text)
        if (*text == '\\')
            *text = '/';
}

const char* SkipPathPrefix(const char* text, const char* prefix, size_t length, bool mustBeAtStart)
{
    const char* position = text;
    if (mustBeAtStart)
    {
        // strncmp stops at the terminator, so a text shorter than length is not read past its end.
        if (std::strncmp(text, prefix, length) == 0)
            position = text + length;
    }
    else
    {
        std::string_view haystack(text);
        size_t found = haystack.find(std::string_view(prefix, length));
        if (found != std::string_view::npos)
            position = text + found + length;
    }
    // Runs even when the prefix was not found, so an unmatched "/x" still becomes "x".
    while (*position == '/')
        ++position;
    return position;
}

EngineStringList SplitString(const char* text, size_t length, char delimiter)
{
    EngineStringList pieces;
    size_t start = 0;
    // The extra pass at i == length stores the last piece, and testing that first keeps
    // text[length] from being read.
    for (size_t i = 0; i <= length; ++i)
    {
        if (i == length || text[i] == delimiter)
        {
            if (i > start)
                pieces.emplace_back(text + start, i - start);
            start = i + 1;
        }
    }
    return pieces;
}
