/*
 * Converts between keyword texts and 128-bit keyword sets. Reading a text registers each piece
 * with ShaderKeywordMap and sets the bit of the index it returns; writing collects the names of
 * the set bits, sorts them and joins them. The sort makes the text independent of index order, so
 * "B A" comes back as "A B", and a repeated name appears once.
 */
#include "runtime/shaders/ShaderKeywords.h"

#include <algorithm>
#include <cstring>

#include "runtime/foundation/memory/MemoryManager.h"

namespace
{
// Pieces of a keyword text up to this length are copied on the stack.
constexpr size_t kStackTokenBytes = 256;
} // namespace

void KeywordStringToSet(const char* text, ShaderKeywordSet& set)
{
    set.Clear();
    char stackToken[kStackTokenBytes];
    char* heapToken = nullptr;
    size_t heapBytes = 0;
    const char* piece = text;
    for (;;)
    {
        const char* end = std::strchr(piece, ' ');
        size_t length = end != nullptr ? size_t(end - piece) : std::strlen(piece);
        if (length != 0)
        {
            char* token = stackToken;
            // The terminator needs a byte too, so 255 characters still fit the stack buffer and
            // 256 go to the heap with 257 bytes. The heap buffer is kept for later long pieces and
            // replaced only when one needs more room.
            if (length >= kStackTokenBytes)
            {
                if (length + 1 > heapBytes)
                {
                    if (heapToken != nullptr)
                        TAVRO_FREE(kMemTempAlloc, heapToken);
                    heapBytes = length + 1;
                    heapToken = static_cast<char*>(TAVRO_MALLOC(kMemTempAlloc, heapBytes));
                }
                token = heapToken;
            }
            std::memcpy(token, piece, length);
            token[length] = '\0';
            set.Enable(ShaderKeywordMap::Create(token));
        }
        if (end == nullptr)
            break;
        // In "A  B" the next piece starts at the second space and has length 0, so it is skipped.
        // A trailing space leaves an empty last piece, which ends the loop.
        piece = end + 1;
    }
    if (heapToken != nullptr)
        TAVRO_FREE(kMemTempAlloc, heapToken);
}

void KeywordStringToSet(const EngineString& text, ShaderKeywordSet& set)
{
    KeywordStringToSet(text.c_str(), set);
}

void KeywordSetToNames(const ShaderKeywordSet& set, KeywordNames& names)
{
    names.clear();
    names.reserve(size_t(set.Count()));
    for (int index = 0; index < kMaxShaderKeywords; ++index)
        if (set.IsEnabled(index))
            names.emplace_back(ShaderKeywordMap::GetName(index));
    std::sort(names.begin(), names.end());
}

void JoinKeywordNames(const KeywordNames& names, EngineString& text)
{
    size_t total = 0;
    for (const EngineString& name : names)
        total += name.size();
    // The guard matters because the size is unsigned: 0 - 1 would wrap to a huge reservation. For
    // "A" and "BC" the total is 3 + 1 = 4.
    if (!names.empty())
        total += names.size() - 1;
    text.clear();
    text.reserve(total);
    for (const EngineString& name : names)
    {
        if (!text.empty())
            text += ' ';
        text += name;
    }
}

void KeywordSetToString(const ShaderKeywordSet& set, EngineString& text)
{
    KeywordNames names;
    KeywordSetToNames(set, names);
    JoinKeywordNames(names, text);
}
