/*
 * Opens a file below the bundle's catalog folder and maps it into memory, so that a handle is just
 * an address and a length. Creation checks the switch and the name before it touches the disk,
 * then opens, examines and maps the file; the accessors read the handle and release undoes the
 * mapping. The one piece of shared state is the atomic switch, which creation reads and handles
 * already held do not.
 */
#include "platform/uikit/UIKitDataAsset.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>

#include "platform/uikit/UIKitInfoPlist.h"

struct UIKitDataAsset
{
    const uint8_t* bytes = nullptr;
    uint64_t length = 0;
};

namespace
{
std::atomic<bool> g_DataAssetsAvailable{true};

constexpr const char* kDataAssetFolder = "AssetCatalog";
} // namespace

bool UIKitDataAssetsAvailable()
{
    // Relaxed order is enough because the switch guards no other data.
    return g_DataAssetsAvailable.load(std::memory_order_relaxed);
}

void UIKitSetDataAssetsAvailable(bool available)
{
    g_DataAssetsAvailable.store(available, std::memory_order_relaxed);
}

bool UIKitIsValidDataAssetName(const char* name)
{
    if (name == nullptr || name[0] == '\0' || name[0] == '/')
        return false;
    // Each component must be a plain name: no empty part, no "." or "..",
    // so that no name reaches a file outside the catalog.
    const char* start = name;
    for (const char* p = name;; ++p)
    {
        if (*p != '/' && *p != '\0')
            continue;
        // In "config/items" the parts end at the slash with length 6 and at the terminator with
        // length 5. "a//b" and "a/" both produce a part of length 0 and are refused.
        const size_t length = size_t(p - start);
        if (length == 0 || (length == 1 && start[0] == '.') ||
            (length == 2 && start[0] == '.' && start[1] == '.'))
            return false;
        if (*p == '\0')
            return true;
        start = p + 1;
    }
}

UIKitDataAsset* UIKitDataAssetCreate(const char* name)
{
    if (!UIKitDataAssetsAvailable() || !UIKitIsValidDataAssetName(name))
        return nullptr;
    std::string path = UIKitGetBundlePath();
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += kDataAssetFolder;
    path += '/';
    path += name;

    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat status;
    // A folder opens read-only too, so the kind is checked on the open descriptor.
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
    {
        close(fd);
        return nullptr;
    }
    auto* asset = new UIKitDataAsset;
    asset->length = uint64_t(status.st_size);
    // mmap fails for a length of 0, so an empty file skips it and still gives an asset, with null
    // bytes.
    if (asset->length > 0)
    {
        void* mapped = mmap(nullptr, size_t(asset->length), PROT_READ, MAP_PRIVATE, fd, 0);
        if (mapped == MAP_FAILED)
        {
            close(fd);
            delete asset;
            return nullptr;
        }
        asset->bytes = static_cast<const uint8_t*>(mapped);
    }
    // The mapping stays valid after its descriptor is closed.
    close(fd);
    return asset;
}

void UIKitDataAssetRelease(UIKitDataAsset* asset)
{
    if (asset == nullptr)
        return;
    if (asset->bytes != nullptr)
        munmap(const_cast<uint8_t*>(asset->bytes), size_t(asset->length));
    delete asset;
}

uint64_t UIKitDataAssetLength(const UIKitDataAsset* asset)
{
    return asset != nullptr ? asset->length : 0;
}

const uint8_t* UIKitDataAssetBytes(const UIKitDataAsset* asset)
{
    return asset != nullptr ? asset->bytes : nullptr;
}
