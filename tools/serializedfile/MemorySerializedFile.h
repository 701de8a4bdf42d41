#pragma once

#include "runtime/persistence/serializedfile/SerializedFile.h"

// Opens a serialized file held in memory (a copy is taken), read in the same
// 7,168-byte blocks as a file on disk. Returns the file, or null with the open
// result in result.
SerializedFile* OpenSerializedFileFromMemory(const uint8_t* bytes, uint64_t size, uint32_t options,
                                             int32_t& result,
                                             uint32_t blockSize = kSerializedFileCacheBlockSize);
