/*
 * Names and opens the per-item files of precomputed GI data, and reads the value grids stored in
 * such streams. A grid is stored as two 32-bit sides followed by width x height 32-bit values, and
 * it owns its value array from Create or Read until Destroy.
 */
#include "runtime/gi/realtime/GIDataFile.h"

#include <cstring>

#include "platform/gikit/GeoBase.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/strings/StringUtilities.h"
#include "runtime/foundation/system/PathUtilities.h"
#include "runtime/gi/realtime/GIValueGrid.h"
#include "runtime/persistence/files/FileAccessor.h"
#include "runtime/persistence/files/FileUtilities.h"

EngineString GIDataFileName(const Hash128& hash, const char* extension)
{
    const EngineString hex = Hash128ToHexString(hash);
    // The first two hex digits become the subfolder, so a hash starting with 3f lands in
    // "3f/3f...".
    EngineString name(hex.c_str(), 2);
    name += "/";
    name += hex;
    name += ".";
    name += extension;
    return name;
}

const char* GIPlatformTag(int32_t platformIndex)
{
    static const char* const kTags[] = {"ref", "sse", "nil", "ps3", "nil", "neo"};
    if (platformIndex == -1)
        return "neo";
    // Index 5 gives the same tag as -1; indices 2 and 4 and everything out of range give "nil".
    return platformIndex >= 0 && platformIndex < 6 ? kTags[platformIndex] : "nil";
}

namespace
{
bool OpenJoined(FileAccessor& file, const char* folder, const char* name)
{
    EngineString path = PathAppend(folder, name);
    if (!PathIsAbsolute(folder))
        path = PathToAbsolute(path.c_str());
    return file.Open(path.c_str(), kFileOpenRead);
}
} // namespace

bool OpenGIDataFile(FileAccessor& file, const char* folder, const char* name, bool quiet)
{
    bool opened = OpenJoined(file, folder, name);
    if (!opened && StrBeginsWith(folder, "archive:/"))
    {
        // For "archive:/a/b/c" the second try looks in "archive:/a/Lightmaps".
        const EngineString lightmaps = PathAppend(PathParentFolder(PathParentFolder(folder)), "Lightmaps");
        opened = OpenJoined(file, lightmaps.c_str(), name);
    }
    if (!opened && !quiet)
    {
        const EngineString message = PrintfToString("Failed opening GI file: '%s'.\n", name);
        ReportMessage(message.c_str(), 0, "", __LINE__, kLogModeError, 0);
    }
    return opened;
}

GIValueGrid* GIValueGrid::Create(int32_t width, int32_t height)
{
    GIValueGrid* grid = TavroNew<GIValueGrid>(kMemGI);
    grid->width = width;
    grid->height = height;
    // Two negative sides also have a positive product (-2 x -3 = 6), hence the separate width
    // test.
    if (int64_t(width) * int64_t(height) > 0 && width > 0)
        grid->values = static_cast<uint32_t*>(
            TAVRO_MALLOC_ALIGNED(kMemGI, uint64_t(int64_t(width) * int64_t(height)) * 4, 16));
    return grid;
}

void GIValueGrid::Destroy(GIValueGrid* grid)
{
    if (!grid)
        return;
    TAVRO_FREE(kMemGI, grid->values);
    TavroDelete(grid, kMemGI);
}

bool GIValueGrid::Read(Geo::IGeoStream& stream)
{
    int32_t newWidth = 0, newHeight = 0;
    if (stream.Read(&newWidth, 4, 1) != 1 || stream.Read(&newHeight, 4, 1) != 1)
        return false;
    // A zero or negative product counts as an empty grid and succeeds without reading on.
    if (int64_t(newWidth) * int64_t(newHeight) <= 0)
        return true;
    // Both negative: a positive product of sizes no writer makes.
    if (newWidth < 0)
        return false;
    const uint64_t count = uint64_t(newWidth) * uint64_t(newHeight);
    // Checked before allocating, so a damaged header cannot ask for a huge block, and a failure up
    // to here leaves the old values in place. Even two sides of 2147483647 keep count * 4 within
    // 64 bits.
    if (!Geo::StreamHasBytes(stream, count * 4))
        return false;
    TAVRO_FREE(kMemGI, values);
    values = static_cast<uint32_t*>(TAVRO_MALLOC_ALIGNED(kMemGI, count * 4, 16));
    width = newWidth;
    height = newHeight;
    // On a short read the grid already has its new size but only part of its values, so a false
    // result means its contents must not be used.
    return stream.Read(values, 4, size_t(count)) == size_t(count);
}
