#pragma once

#include <cstddef>
#include <string_view>

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/foundation/strings/EngineStringList.h"

// Path strings with "/" as separator. None of these touches the file system.

// b when a is empty, a when b is empty, else a and b joined by exactly one "/".
EngineString PathAppend(std::string_view a, std::string_view b);
// path + "." + extension, or path unchanged for an empty extension.
EngineString PathAppendExtension(std::string_view path, std::string_view extension);
// Text after the last "." of the last component, without the dot.
EngineString PathGetExtension(std::string_view path);
EngineString PathRemoveExtension(std::string_view path);
// "a/b/c" -> "a/b", "a/b/" -> "a", "/a" -> "/", "a" -> "", "a//b" -> "a".
EngineString PathParentFolder(std::string_view path);
EngineString PathLastComponent(std::string_view path);
EngineString PathAfterFirstSeparator(std::string_view path);
// Drops one leading "/" when a character other than "/" follows it.
EngineString PathRemoveLeadingSlash(std::string_view path);
void ConvertBackslashesToSlashes(EngineString& text);
void ConvertBackslashesToSlashes(char* text);
// With mustBeAtStart: after the prefix when the text starts with its first
// length characters, else the start; otherwise after the first occurrence
// anywhere, else the start. Then any "/" characters are skipped.
const char* SkipPathPrefix(const char* text, const char* prefix, size_t length, bool mustBeAtStart);
// The pieces between delimiter characters; empty pieces are left out.
EngineStringList SplitString(const char* text, size_t length, char delimiter);
