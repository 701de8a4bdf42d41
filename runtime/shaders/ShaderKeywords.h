#pragma once

#include <cstdint>
#include <vector>

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/foundation/memory/LabelAllocator.h"
#include "runtime/persistence/blobs/ShaderKeywordMap.h"

// A set of keywords is a 128-bit value that per-draw code tests and merges
// without touching names; the names map to indices through ShaderKeywordMap.

// A set of keyword indices: index i is bit (i mod 64) of word (i div 64).
// A plain 16-byte value, copied rather than shared.
struct ShaderKeywordSet
{
    uint64_t words[2] = {0, 0};

    void Enable(int index) { words[Word(index)] |= Bit(index); }
    void Disable(int index) { words[Word(index)] &= ~Bit(index); }
    bool IsEnabled(int index) const { return (words[Word(index)] & Bit(index)) != 0; }
    void Clear() { words[0] = words[1] = 0; }
    bool IsEmpty() const { return (words[0] | words[1]) == 0; }
    int Count() const { return __builtin_popcountll(words[0]) + __builtin_popcountll(words[1]); }
    void Add(const ShaderKeywordSet& other)
    {
        words[0] |= other.words[0];
        words[1] |= other.words[1];
    }
    bool operator==(const ShaderKeywordSet& other) const
    {
        return words[0] == other.words[0] && words[1] == other.words[1];
    }

private:
    static int Word(int index) { return (index >> 6) & 1; }
    static uint64_t Bit(int index) { return uint64_t(1) << (index & 63); }
};
static_assert(sizeof(ShaderKeywordSet) == 16, "a keyword set is two 64-bit words");

using KeywordNames = std::vector<EngineString, LabelAllocator<EngineString, kMemShader>>;

// Fills a set from a text of names separated by single spaces (code 32 only);
// empty pieces are skipped and new names registered.
void KeywordStringToSet(const char* text, ShaderKeywordSet& set);
void KeywordStringToSet(const EngineString& text, ShaderKeywordSet& set);
// The names of a set's keywords, sorted byte-wise.
void KeywordSetToNames(const ShaderKeywordSet& set, KeywordNames& names);
// The sorted names joined by single spaces ("" for the empty set).
void KeywordSetToString(const ShaderKeywordSet& set, EngineString& text);
void JoinKeywordNames(const KeywordNames& names, EngineString& text);
