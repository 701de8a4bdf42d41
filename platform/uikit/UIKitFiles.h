#pragma once

#include <cstddef>
#include <string>

// Reading a file whole from a path outside data names (a state file, a
// fixture, a picture): only a regular file reads, and only up to a bound, so
// that a folder, a device or an endless file named there is refused with a
// reason rather than read for ever or raised as an exception.
enum class UIKitFileRead
{
    kRead,
    kMissing, // nothing at the path
    kRefused, // a folder, a device, larger than the bound, or unreadable
};

// The file's bytes; the reason ("it is a folder", ...) when it is not read.
UIKitFileRead UIKitReadWholeFile(const std::string& path, size_t limit, std::string& bytes,
                                 std::string& reason);
