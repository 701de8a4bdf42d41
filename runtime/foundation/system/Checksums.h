#pragma once

#include <cstddef>
#include <cstdint>

// The standard reflected CRC-32 (the CRC of zlib and PNG), fed in pieces:
// crc = CRC32Init(); crc = CRC32Update(crc, ...)...; CRC32Finalize(crc).
uint32_t CRC32Init();
uint32_t CRC32Update(uint32_t crc, const void* bytes, size_t length);
uint32_t CRC32Finalize(uint32_t crc);

// FNV-1a over the characters (each a sign-extended byte) followed by a final
// mix; used for names looked up at run time.
uint32_t ComputeStringHash32(const char* text);
