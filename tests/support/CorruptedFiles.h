#pragma once

#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "runtime/foundation/containers/dynamic_array.h"

// Corrupted copies of a serialized file for the readers' corruption tests.
// open(bytes, size) reads the copy as far as it can and answers whether the
// file opened.

// Every cut of the file fails to open. Cuts of 20 bytes and more are opened
// once more with the header claiming the cut length, so that the reader goes
// past the data it has (whether that opens does not matter).
template <class Open>
void OpenEveryTruncation(const dynamic_array<uint8_t>& bytes, Open open, const char* what)
{
    for (uint64_t size = 0; size < bytes.size(); ++size)
    {
        EXPECT_FALSE(open(bytes.data(), size)) << what << " cut at " << size;
        if (size < 20)
            continue;
        // Storage of exactly the cut's length, so that a read past it is a
        // sanitizer's report; filled in one copy, since the array's own
        // element-by-element copy made the cuts cost the square of a large
        // file's length.
        dynamic_array<uint8_t> cut(kMemTempAlloc);
        cut.resize_uninitialized(size);
        std::memcpy(cut.data(), bytes.data(), size);
        uint32_t fileSize = __builtin_bswap32(uint32_t(size));
        std::memcpy(cut.data() + 4, &fileSize, 4);
        open(cut.data(), cut.size());
    }
}

// Opens rounds copies of the file with one to three bits flipped where the
// random source says; returns how many opened.
template <class Open>
int OpenBitFlippedCopies(const dynamic_array<uint8_t>& bytes, Open open, std::mt19937& random, int rounds)
{
    int opened = 0;
    for (int round = 0; round < rounds; ++round)
    {
        dynamic_array<uint8_t> flipped = bytes;
        int flips = 1 + int(random() % 3);
        for (int i = 0; i < flips; ++i)
        {
            uint64_t bit = random() % (flipped.size() * 8);
            flipped[bit / 8] ^= uint8_t(1u << (bit % 8));
        }
        opened += open(flipped.data(), flipped.size()) ? 1 : 0;
    }
    return opened;
}
