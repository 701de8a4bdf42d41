#pragma once
// Copies of a few bytes whose length is known only at run time, as a couple
// of fixed-width copies that may overlap: no loop and no library call, which
// for the short names and fields a reader copies by the thousand costs more
// than the bytes themselves.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace short_copy
{
// sizeof(Word) <= length <= 2 * sizeof(Word): the head and the tail word.
template <class Word> inline void HeadAndTail(void* out, const void* in, size_t length)
{
    Word head;
    Word tail;
    std::memcpy(&head, in, sizeof(Word));
    std::memcpy(&tail, static_cast<const char*>(in) + length - sizeof(Word), sizeof(Word));
    std::memcpy(out, &head, sizeof(Word));
    std::memcpy(static_cast<char*>(out) + length - sizeof(Word), &tail, sizeof(Word));
}

// length <= 16.
inline void UpTo16(void* out, const void* in, size_t length)
{
    if (length >= 8)
        HeadAndTail<uint64_t>(out, in, length);
    else if (length >= 4)
        HeadAndTail<uint32_t>(out, in, length);
    else if (length != 0)
    {
        const unsigned char* from = static_cast<const unsigned char*>(in);
        unsigned char* to = static_cast<unsigned char*>(out);
        const unsigned char first = from[0];
        const unsigned char middle = from[length / 2];
        const unsigned char last = from[length - 1];
        to[0] = first;
        to[length / 2] = middle;
        to[length - 1] = last;
    }
}
} // namespace short_copy
