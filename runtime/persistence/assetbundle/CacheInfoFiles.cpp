#include "runtime/persistence/assetbundle/CacheInfoFiles.h"

#include "runtime/foundation/strings/StringUtilities.h"
#include "runtime/foundation/system/PathUtilities.h"
#include "runtime/persistence/files/File.h"
#include "runtime/persistence/files/FileSystemEntry.h"
#include "runtime/persistence/files/FileUtilities.h"

namespace
{
// Flag 2 retries a failed open; the cache's writers may race an indexer
// reading the same file.
constexpr uint32_t kInfoOpenFlags = 3;
// Kept out of device backups.
constexpr uint32_t kInfoFileFlags = 10;

EngineStringList SplitLines(const char* text, uint64_t size)
{
    return SplitString(text, size_t(size), '\n');
}

bool ReadInfoText(const char* folder, EngineString& text)
{
    EngineString path = PathAppend(folder, kCacheInfoFileName);
    // A missing file is an ordinary answer here; only files there are read,
    // and only files small enough to be ours.
    if (!FileExistsAtPath(path.c_str()))
        return false;
    FileSystemEntry entry(path.c_str());
    if (entry.Size() > kMaxCacheInfoFileSize)
        return false;
    return ReadWholeFile(text, path.c_str());
}

bool WriteInfoText(const EngineString& path, const EngineString& text)
{
    File file;
    if (!file.Open(path.c_str(), kFileOpenWrite, kInfoOpenFlags))
        return false;
    SetFileFlagsAtPath(path.c_str(), kInfoFileFlags, kInfoFileFlags);
    bool written = file.Write(text.data(), text.size());
    return file.Close() && written;
}

// Numbers read as the C library's atol reads them (beyond 64 bits they stop at
// the limit of their sign).
int64_t ParseInfoNumber(const EngineString& text)
{
    return StringToInt(text.c_str());
}
} // namespace

EngineString FormatCacheInfo(uint64_t expiration, uint64_t oldestUse)
{
    return PrintfToString("%llu\n%d\n%llu\n", (unsigned long long)expiration, kCacheInfoFormatVersion,
                          (unsigned long long)oldestUse);
}

bool ParseCacheInfo(const char* text, uint64_t size, uint64_t& expiration, uint64_t& oldestUse)
{
    EngineStringList lines = SplitLines(text, size);
    if (lines.empty())
        return false;
    int64_t first = ParseInfoNumber(lines[0]);
    expiration = first > 0 ? uint64_t(first) : 0;
    if (lines.size() == 1)
        return true;
    if (ParseInfoNumber(lines[1]) <= 0 || lines.size() < 3)
        return false;
    int64_t oldest = ParseInfoNumber(lines[2]);
    oldestUse = oldest > 0 ? uint64_t(oldest) : 0;
    return true;
}

bool WriteCacheInfoFile(const char* folder, uint64_t expiration, uint64_t oldestUse)
{
    return WriteInfoText(PathAppend(folder, kCacheInfoFileName), FormatCacheInfo(expiration, oldestUse));
}

bool ReadCacheInfo(const char* folder, uint64_t& expiration, uint64_t& oldestUse)
{
    EngineString text;
    if (!ReadInfoText(folder, text))
        return false;
    return ParseCacheInfo(text.data(), text.size(), expiration, oldestUse);
}

EngineString FormatEntryInfo(const EngineStringList& names, uint64_t time)
{
    EngineString text = PrintfToString("-1\n%llu\n%zu\n", (unsigned long long)time, names.size());
    for (const EngineString& name : names)
    {
        text += name;
        text += '\n';
    }
    return text;
}

bool ParseEntryInfo(const char* text, uint64_t size, uint64_t& time, EngineStringList* names)
{
    EngineStringList lines = SplitLines(text, size);
    if (lines.size() < 2 || ParseInfoNumber(lines[0]) >= 0)
        return false;
    int64_t stored = ParseInfoNumber(lines[1]);
    time = stored > 0 ? uint64_t(stored) : 0;
    if (names == nullptr)
        return lines.size() >= 3;
    names->clear();
    // A count with nothing after it is refused even when it is 0.
    if (lines.size() < 4)
        return false;
    int64_t count = ParseInfoNumber(lines[2]);
    if (count <= 0)
        return true;
    uint64_t present = lines.size() - 3;
    if (uint64_t(count) > present)
    {
        // Every line there is a name, but the count promised more.
        names->assign(lines.begin() + 3, lines.end());
        return false;
    }
    names->assign(lines.begin() + 3, lines.begin() + 3 + count);
    return true;
}

bool ReadEntryInfo(const char* folder, uint64_t& time, EngineStringList* names)
{
    EngineString text;
    if (!ReadInfoText(folder, text))
        return false;
    return ParseEntryInfo(text.data(), text.size(), time, names);
}

uint32_t WriteEntryInfo(const char* folder, const EngineStringList& names, uint64_t time)
{
    EngineString text = FormatEntryInfo(names, time);
    if (text.size() > kMaxCacheInfoFileSize)
        return 0;
    if (!WriteInfoText(PathAppend(folder, kCacheInfoFileName), text))
        return 0;
    return uint32_t(text.size());
}
