// The output cache of procedural materials. Entry folders live in the asset
// cache; their "__info" lists the cache files. Paths are always rebuilt from
// the folder and the output uid: the list only says what is there, and
// nothing it names is deleted or measured unless it is one of those paths.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/graphics/image/Image.h"
#include "runtime/persistence/archive/Lz4Compressor.h"
#include "runtime/persistence/assetbundle/Cache.h"
#include "runtime/persistence/assetbundle/CacheInfoFiles.h"
#include "runtime/persistence/assetbundle/CachingManager.h"
#include "runtime/persistence/files/File.h"
#include "runtime/persistence/files/FileSystemTypes.h"
#include "runtime/persistence/files/FileUtilities.h"
#include "runtime/shaders/substance/ProceduralMaterialState.h"
#include "runtime/shaders/substance/SubstanceSystem.h"

namespace
{
// The file's excluded-from-backup bit (see SetFileFlagsAtPath).
constexpr uint32_t kExcludedFromBackup = 8;

// std::time reports failure as -1, which becomes 0 here instead of a huge unsigned value.
uint64_t NowSeconds()
{
    std::time_t now = std::time(nullptr);
    return now > 0 ? uint64_t(now) : 0;
}

// Assembles the value lowest byte first, so the file format depends on neither the host's byte
// order nor alignment: bytes 10 27 00 00 (hex) give 0x2710, which is 10000.
uint32_t ReadU32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The inverse of ReadU32; the two must keep the same byte order or existing cache files become
// unreadable.
void PutU32(uint8_t* p, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(value >> (8 * i));
}

// Reading and writing both build their path here, so they agree on it: output 1234 lies at the
// folder's path plus "/1234.cache".
EngineString CachePath(const EngineString& folder, const SubstanceOutputInfo& info)
{
    EngineString path = folder;
    path += "/";
    path += GetCacheFileName(info);
    return path;
}

// Whether a listed path is a cache file of this folder.
bool IsCacheFileOf(const EngineString& folder, const EngineString& path)
{
    // The length test comes first so that the index of the slash is in range. The slash itself
    // must be checked, or folder "a/b" would accept "a/bc/7.cache".
    if (path.size() <= folder.size() + 1 || path.compare(0, folder.size(), folder) != 0 ||
        path[folder.size()] != '/')
        return false;
    // Only direct children count, and something must precede the extension: "7.cache" has seven
    // characters and passes, a bare ".cache" has six and does not.
    EngineString name = path.substr(folder.size() + 1);
    return name.find('/') == EngineString::npos && name.size() > 6 &&
           name.compare(name.size() - 6, 6, ".cache") == 0;
}

// The folder's list of files, less whatever is not one of its cache files.
bool ReadFileList(const EngineString& folder, EngineStringList& list)
{
    list.clear();
    uint64_t time = 0;
    if (!ReadEntryInfo(folder.c_str(), time, &list))
    {
        // WriteOutputsToCache ignores the return value and relies on a failed read leaving an
        // empty list.
        list.clear();
        return false;
    }
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const EngineString& path) { return !IsCacheFileOf(folder, path); }),
               list.end());
    return true;
}

void RemoveFromList(EngineStringList& list, const EngineString& path)
{
    list.erase(std::remove(list.begin(), list.end(), path), list.end());
}

// The bytes of every level that a header describes, or 0 when it describes no
// image: an unknown format code, a zero side, more levels than the chain has.
uint64_t ExpectedPixelBytes(uint32_t width, uint32_t height, uint32_t code, uint32_t mipmaps)
{
    TextureFormat format;
    if (width == 0 || height == 0 || !TextureFormatOfKitCode(code, format))
        return 0;
    // A level count of 0 stands for the full chain. If the full chain is 3, then 0 is sized as 3
    // levels, 2 as 2, and 4 is refused before any size is computed.
    int fullChain = CalculateMipMapCount(int(width), int(height), 1);
    int count = mipmaps == 0 ? fullChain : int(mipmaps);
    if (count > fullChain)
        return 0;
    int64_t bytes = CalculateMipMapsSize(int(width), int(height), format, count);
    return bytes > 0 ? uint64_t(bytes) : 0;
}

// The delete is recursive, so a folder outside the caching root is left untouched.
void DeleteCacheFolder(const EngineString& folder)
{
    if (IsInsideCachingRoot(folder.c_str()))
        DeletePathRecursive(folder.c_str());
}
} // namespace

// Two lower-case digits per byte, high half first, so 0x3f becomes "3f". Changing the form would
// orphan the folders already on disk.
EngineString GetCacheFolderName(const Hash128& hash)
{
    static const char kDigits[] = "0123456789abcdef";
    EngineString name;
    for (uint8_t byte : hash.bytes)
    {
        name += kDigits[byte >> 4];
        name += kDigits[byte & 15];
    }
    return name;
}

EngineString GetCacheFileName(const SubstanceOutputInfo& info)
{
    // The longest name, "4294967295.cache", takes 16 characters and the terminator, so 24 bytes
    // suffice.
    char name[24];
    std::snprintf(name, sizeof(name), "%u.cache", info.GetOutputUID());
    return EngineString(name);
}

// The entry's name comes from m_Hash alone, so states with equal hashes share one folder in the
// current cache.
EngineString ProceduralMaterialState::GetCacheFolder() const
{
    return GetCachingManager().GetCurrentCache().GetEntryPath(GetCacheFolderName(m_Hash).c_str(), true);
}

// True means that each output with a texture came from the cache. After false, the two containers
// may still hold the outputs that were read; passing the same set to WriteOutputsToCache keeps
// those from being written again.
bool ProceduralMaterialState::ReadOutputsFromCache(std::set<uint32_t>& cached,
                                                   SubstanceOutputResults& results)
{
    if (!UsesOutputCache(m_LoadingBehavior) || (m_Flags & kSubstanceInputsChanged) != 0)
        return false;
    EngineString folder = GetCacheFolder();
    EngineStringList list;
    if (folder.empty() || !ReadFileList(folder, list) || list.empty())
        return false;
    bool failed = false;
    for (const SubstanceOutputInfo& info : m_OutputInfos)
    {
        // Results are keyed by texture ID, so an output without a texture has no place to go and
        // does not count as a failure.
        if (info.textureInstanceID == 0)
            continue;
        EngineString path;
        if (ReadCachedOutput(path, results, folder, info))
        {
            cached.insert(info.GetOutputUID());
            continue;
        }
        // ReadCachedOutput sets the path before anything can fail, so it is valid here. Dropping
        // both the file and its list entry keeps the info file in step with the disk.
        DeletePathRecursive(path.c_str());
        RemoveFromList(list, path);
        failed = true;
    }
    if (list.empty())
    {
        DeleteCacheFolder(folder);
        return false;
    }
    // One timestamp goes to both the info file and the cache's entry, so they agree on the last
    // use.
    uint64_t now = NowSeconds();
    WriteEntryInfo(folder.c_str(), list, now);
    GetCachingManager().GetCurrentCache().TouchEntry(folder.c_str(), now);
    return !failed;
}

// Checks the header, then decompresses into a fresh buffer. The results are touched only after
// everything has succeeded, so a bad file leaves them as they were.
bool ProceduralMaterialState::ReadCachedOutput(EngineString& path, SubstanceOutputResults& results,
                                               const EngineString& folder, const SubstanceOutputInfo& info)
{
    path = CachePath(folder, info);
    File file;
    if (!file.Open(path.c_str(), kFileOpenRead))
        return false;
    uint8_t header[kSubstanceCacheHeaderSize];
    // A short read ends the test before the magic is compared.
    bool valid =
        file.Read(header, sizeof(header)) == sizeof(header) && ReadU32(header) == kSubstanceCacheMagic;
    // Both sizes become 0 for a bad header, which the test below refuses. That test adds the
    // header size in 64 bits, so a compressed size near the 32-bit limit cannot wrap around and
    // match a small file.
    uint32_t compressedSize = valid ? ReadU32(header + 12) : 0;
    uint32_t pixelSize = valid ? ReadU32(header + 16) : 0;
    uint32_t width = uint32_t(header[4]) | uint32_t(header[5]) << 8;
    uint32_t height = uint32_t(header[6]) | uint32_t(header[7]) << 8;
    // The pixel size must be what the header's image takes, so that neither a
    // forged size nor a short block reaches the texture.
    valid = valid && compressedSize != 0 && pixelSize != 0 &&
            file.GetSize() == uint64_t(compressedSize) + kSubstanceCacheHeaderSize &&
            ExpectedPixelBytes(width, height, header[8], header[10]) == pixelSize;
    void* pixels = nullptr;
    if (valid)
    {
        void* compressed = TAVRO_MALLOC_NULL(kMemTempAlloc, compressedSize);
        // The pixels outlive this call and are later freed with SubstanceSystem::OnFree, so they
        // must come from OnMalloc. The compressed block is temporary and goes back under its own
        // label below.
        pixels = compressed != nullptr ? SubstanceSystem::OnMalloc(pixelSize, 16) : nullptr;
        // Decompress takes the capacity in this variable and leaves the decoded length there; a
        // block that decodes to fewer bytes than the header promises is rejected.
        uint64_t produced = pixelSize;
        uint64_t consumed = compressedSize;
        valid = pixels != nullptr && file.Read(compressed, compressedSize) == compressedSize &&
                Lz4Decompressor().Decompress(compressed, consumed, pixels, produced) && produced == pixelSize;
        if (compressed != nullptr)
            TAVRO_FREE(kMemTempAlloc, compressed);
    }
    file.Close();
    if (!valid)
    {
        SubstanceSystem::OnFree(pixels);
        return false;
    }
    // Indexing creates the entry if the texture has none. If one exists, its old buffer is freed
    // before being replaced, so two outputs naming the same texture do not leak.
    SubstanceOutputResult& result = results[info.textureInstanceID];
    SubstanceSystem::OnFree(result.buffer);
    result.buffer = pixels;
    result.width = uint16_t(width);
    result.height = uint16_t(height);
    result.format = header[8];
    result.formatFlags = header[9];
    result.mipmaps = header[10];
    return true;
}

// Compresses the results not already read from the cache, then updates the info file and registers
// the folder with its total size. The cached flag set at the end makes further calls return at
// once while it stands.
void ProceduralMaterialState::WriteOutputsToCache(const SubstanceOutputResults& results,
                                                  const std::set<uint32_t>& cached)
{
    if (!UsesOutputCache(m_LoadingBehavior) || (m_Flags & (kSubstanceCached | kSubstanceInputsChanged)) != 0)
        return;
    EngineString folder = GetCacheFolder();
    if (folder.empty())
        return;
    Cache& cache = GetCachingManager().GetCurrentCache();
    EngineStringList list;
    // The list starts from what the folder already holds, so files from an earlier run stay listed
    // beside the new ones.
    ReadFileList(folder, list);
    // Making room for one file must not evict the folder being written.
    cache.MarkInUse(folder.c_str());
    for (const auto& entry : results)
    {
        const SubstanceOutputInfo* info = nullptr;
        // Maps the texture ID back to its output, whose uid names the file. The first match wins,
        // and a result that no output claims is skipped.
        for (const SubstanceOutputInfo& candidate : m_OutputInfos)
            if (info == nullptr && candidate.textureInstanceID == entry.first)
                info = &candidate;
        if (info == nullptr || cached.count(info->GetOutputUID()) != 0)
            continue;
        EngineString path;
        if (!WriteCachedOutput(path, folder, *info, entry.second))
        {
            // A failed write can leave an empty or partial file behind; it is removed and unlisted
            // so that a later read does not find it.
            DeletePathRecursive(path.c_str());
            RemoveFromList(list, path);
        }
        else if (std::find(list.begin(), list.end(), path) == list.end())
            list.push_back(path);
    }
    // Released before the early return below, so each mark is matched on both paths.
    cache.ReleaseInUse(folder.c_str());
    if (list.empty())
    {
        DeleteCacheFolder(folder);
        return;
    }
    // The info file first: registering reads the entry's last use from it.
    cache.WriteInfoFileNow(folder.c_str(), list);
    // The entry's size covers every listed file, not only those written now: an old file of 1000
    // bytes and a new one of 500 register as 1500.
    uint64_t bytes = 0;
    for (const EngineString& path : list)
        bytes += GetFileLength(path.c_str());
    cache.RegisterEntry(folder.c_str(), int64_t(bytes));
    m_Flags |= kSubstanceCached;
}

// Sets the path before the first return, because the caller deletes or lists that path whatever
// the outcome.
bool ProceduralMaterialState::WriteCachedOutput(EngineString& path, const EngineString& folder,
                                                const SubstanceOutputInfo& info,
                                                const SubstanceOutputResult& result)
{
    path = CachePath(folder, info);
    // In these two upload states an existing file is kept as it is and reported as success, so it
    // stays in the caller's list.
    if (FileExistsAtPath(path.c_str()) && (info.uploadState == 3 || info.uploadState == 4))
        return true;
    // The size follows the result's own format, the one its buffer holds.
    uint64_t pixelSize = ExpectedPixelBytes(result.width, result.height, result.format, result.mipmaps);
    if (pixelSize == 0 || result.buffer == nullptr)
        return false;
    File file;
    if (!file.Open(path.c_str(), kFileOpenWrite))
        return false;
    Lz4Compressor compressor;
    // The bound is the worst case for incompressible pixels. compressedSize goes in as the
    // buffer's capacity and comes back as the length actually used.
    uint64_t bound = compressor.GetMaxCompressedSize(pixelSize);
    void* compressed = TAVRO_MALLOC_NULL(kMemTempAlloc, bound);
    uint64_t compressedSize = bound;
    bool written = false;
    // Each failing branch leaves written false. The upper limit keeps the compressed size within
    // its 32-bit header field, and room is requested only after compression, when the real size is
    // known.
    if (compressed == nullptr)
        ReportMessageFormat(kLogModeError, 0, __LINE__,
                            "Could not allocate %d bytes for cache data compression", int(bound));
    else if (!compressor.Compress(result.buffer, pixelSize, compressed, compressedSize, 0) ||
             compressedSize >= 0x7FFFFFFF)
        ErrorString("LZ4 compression failure during cache data compression");
    else if (GetCachingManager().GetCurrentCache().MakeRoom(compressedSize + kSubstanceCacheHeaderSize))
    {
        // The offsets must match those in ReadCachedOutput. Sides are stored low byte first, so a
        // width of 1024 (0x0400) becomes 0 then 4. Zero filling gives unused bytes, such as byte
        // 11, a fixed value.
        uint8_t header[kSubstanceCacheHeaderSize] = {};
        PutU32(header, kSubstanceCacheMagic);
        header[4] = uint8_t(result.width);
        header[5] = uint8_t(result.width >> 8);
        header[6] = uint8_t(result.height);
        header[7] = uint8_t(result.height >> 8);
        header[8] = result.format;
        header[9] = result.formatFlags;
        header[10] = result.mipmaps;
        PutU32(header + 12, uint32_t(compressedSize));
        PutU32(header + 16, uint32_t(pixelSize));
        written = file.Write(header, sizeof(header)) && file.Write(compressed, compressedSize);
        if (!written)
            ErrorString("Error while writing compressed cache data");
    }
    if (compressed != nullptr)
        TAVRO_FREE(kMemTempAlloc, compressed);
    // The file is closed before its flags are changed by path.
    file.Close();
    SetFileFlagsAtPath(path.c_str(), kExcludedFromBackup, kExcludedFromBackup);
    return written;
}
