#pragma once
// Joined: one string made of several pieces, sized once.
//
// GCC 12 at -O2 warns of an out-of-bounds copy (-Warray-bounds) where a
// string built from a short literal is concatenated with more text: it
// mistakes the short-string buffer for the whole string. Building the text
// into a string reserved to its final length first gives the same text
// without the false alarm, so the build stays free of warnings.
#include <initializer_list>
#include <string>
#include <string_view>

namespace pravik
{

inline std::string Joined(std::initializer_list<std::string_view> pieces)
{
    size_t length = 0;
    for (std::string_view piece : pieces)
        length += piece.size();
    std::string text;
    text.reserve(length);
    for (std::string_view piece : pieces)
        text.append(piece.data(), piece.size());
    return text;
}

} // namespace pravik
