#pragma once

#include <cstdint>
#include <set>

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/foundation/memory/LabelAllocator.h"

// Path-based file functions over the file system: each builds an entry for the
// path, asks the handler that claims it and releases the entry. None keeps
// state between calls.

// A sorted set of paths (byte order, no duplicates).
using EngineStringSet =
    std::set<EngineString, std::less<EngineString>, LabelAllocator<EngineString, kMemString>>;

bool DirectoryExistsAtPath(const char* path);
bool FileExistsAtPath(const char* path);
bool PathIsAbsolute(const char* path);
EngineString PathToAbsolute(const char* path);
// Inserts the full path of every item of the folder (not recursive); always
// true: a folder that cannot be listed adds nothing.
bool ListDirectory(const char* path, uint32_t skipFlags, EngineStringSet& paths);
// The whole file into text. A missing or short file logs an error, returns
// false and leaves text as it was (missing) or empty (short).
bool ReadWholeFile(EngineString& text, const char* path);
bool WriteBytesToFile(const void* data, uint64_t size, const char* path);
bool DeletePathRecursive(const char* path);
// Creates the last folder of the path (parents must exist); true when a folder
// is already there, false when a file is.
bool CreateDirectory(const char* path);
uint64_t GetFileLength(const char* path);
bool SetFileFlagsAtPath(const char* path, uint32_t mask, uint32_t values);
bool IsPathLocked(const char* path);
// Reads size bytes at position. Fewer bytes than asked (a truncated file) is a
// failure, logged.
bool ReadFileRange(const char* path, void* buffer, uint64_t position, uint64_t size);
void SetCurrentDirectory(const char* path);
void ResetCurrentDirectory();

// Creates the path and every missing parent; true for an empty path or an
// existing folder.
bool CreateDirectoryRecursive(const char* path);
// A new folder named base followed by a fresh GUID in hex, trying up to
// attempts times; empty when every attempt failed (each failure is logged,
// and the last path tried is left in lastAttempt when one is given).
EngineString CreateUniqueTemporaryDirectory(const char* base, int attempts,
                                            EngineString* lastAttempt = nullptr);

// The application contents folder, its "Data" folder and the persistent-data
// folder (the shell's documents folder, created when missing; empty when it
// cannot be had).
EngineString GetApplicationContentsPath();
EngineString GetDataPath();
EngineString GetPersistentDataPath();
