#pragma once

#include <cstdint>

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/foundation/strings/EngineStringList.h"

// The two kinds of "__info" file of the disk cache, both ASCII lines ended by
// "\n", read by splitting the whole text at "\n" and dropping empty pieces.
//
// The cache's own, directly inside the cache folder: its expiration time, the
// format version 1 and the last-use time of its least recently used entry
// ("%llu\n%d\n%llu\n"). An entry's, inside the entry folder: -1 (any negative
// first number marks this kind), the entry's last-use time, the number of file
// names that follow and the names. Times are seconds since 1970 and read and
// written as 64-bit decimals, so entries outlive 2038.

constexpr char kCacheInfoFileName[] = "__info";
constexpr int32_t kCacheInfoFormatVersion = 1;
// Larger files are not info files this cache wrote; they read as unreadable.
constexpr uint64_t kMaxCacheInfoFileSize = 1u << 20;

// The text of the cache's info file.
EngineString FormatCacheInfo(uint64_t expiration, uint64_t oldestUse);
// Reads the text of a cache info file. Line 1 goes to expiration; a file of one
// line is accepted; otherwise line 2 must be a positive number and line 3 must
// exist, and goes to oldestUse. False for text without a line.
bool ParseCacheInfo(const char* text, uint64_t size, uint64_t& expiration, uint64_t& oldestUse);
// Writes folder/"__info" (kept out of device backups); false when it could not.
bool WriteCacheInfoFile(const char* folder, uint64_t expiration, uint64_t oldestUse);
// ParseCacheInfo of folder/"__info"; false when the file cannot be read.
bool ReadCacheInfo(const char* folder, uint64_t& expiration, uint64_t& oldestUse);

// The text of an entry's info file.
EngineString FormatEntryInfo(const EngineStringList& names, uint64_t time);
// Reads the text of an entry info file: line 1 must be negative and line 2
// exists (it goes to time). Without names, the answer is whether line 3
// exists. With names, line 3 gives N and at least one line must follow it; N
// of 0 or less gives no names and true, otherwise the N lines that follow are
// the names and the answer is whether all N were there (a count beyond the
// lines present is not allocated for).
bool ParseEntryInfo(const char* text, uint64_t size, uint64_t& time, EngineStringList* names);
bool ReadEntryInfo(const char* folder, uint64_t& time, EngineStringList* names);
// Writes folder/"__info" (kept out of device backups); the bytes written, or
// 0 when the file could not be written.
uint32_t WriteEntryInfo(const char* folder, const EngineStringList& names, uint64_t time);
