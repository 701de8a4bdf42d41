// Reads arbitrary bytes as an atlas description, as BuildFromDescription
// reads one before it makes anything: a description is read whole or refused
// with a fault, never crashes, and a read one always has a texture size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "game/toolkit2d/collections/px2dAtlasDescription.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    game::px2dAtlasDescription description;
    bool read = description.Read(std::string_view(reinterpret_cast<const char*>(data), size));
    if (read && (description.width <= 0 || description.height <= 0 || !description.fault.empty()))
        std::abort();
    if (!read && description.fault.empty())
        std::abort();
    return 0;
}
