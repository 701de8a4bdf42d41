#pragma once

#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"

// A companion file of a serialized file, read whole when the file opens
// ("resG" and "res"; "resS" is streamed on demand and never held here).
struct ResourceImage
{
    dynamic_array<uint8_t> data{kMemResource};
};

enum ResourceImageKind : int
{
    kResourceImageGPU = 0,    // "resG"
    kResourceImageCPU = 1,    // "res"
    kResourceImageStream = 2, // "resS"
    kResourceImageKindCount = 3,
};

// The extension of each kind, in the order they are looked for.
const char* GetResourceImageExtension(int kind);

struct ResourceImageGroup
{
    ResourceImage* images[kResourceImageKindCount] = {nullptr, nullptr, nullptr};

    bool IsEmpty() const { return images[0] == nullptr && images[1] == nullptr && images[2] == nullptr; }
    // Reads the companions of a serialized file at absolutePath.
    void Load(const char* absolutePath);
    void Free();
};
