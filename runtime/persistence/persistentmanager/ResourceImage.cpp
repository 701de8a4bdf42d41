/*
 * Reads the "resG" and "res" companions of a serialized file whole into memory and releases them
 * again. Load leaves a slot null when its companion is missing or fails to read, and does not free
 * what a slot already holds, so Free must come before a second Load.
 */
#include "runtime/persistence/persistentmanager/ResourceImage.h"

#include <string>

#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/persistence/files/FileUtilities.h"

namespace
{
const char* const kResourceImageExtensions[kResourceImageKindCount] = {"resG", "res", "resS"};
}

const char* GetResourceImageExtension(int kind)
{
    return kind >= 0 && kind < kResourceImageKindCount ? kResourceImageExtensions[kind] : "";
}

void ResourceImageGroup::Load(const char* absolutePath)
{
    for (int kind = 0; kind < kResourceImageKindCount; ++kind)
    {
        std::string path = std::string(absolutePath) + "." + kResourceImageExtensions[kind];
        if (kind == kResourceImageStream || !FileExistsAtPath(path.c_str()))
            continue;
        uint64_t length = GetFileLength(path.c_str());
        ResourceImage* image = TavroNew<ResourceImage>(kMemResource);
        image->data.resize_uninitialized(length);
        // An empty companion still gets an image with no bytes, so its slot differs from that of a
        // missing one.
        if (length != 0 && !ReadFileRange(path.c_str(), image->data.data(), 0, length))
        {
            TavroDelete(image, kMemResource);
            continue;
        }
        images[kind] = image;
    }
}

void ResourceImageGroup::Free()
{
    for (ResourceImage*& image : images)
    {
        if (image != nullptr)
            TavroDelete(image, kMemResource);
        image = nullptr;
    }
}
