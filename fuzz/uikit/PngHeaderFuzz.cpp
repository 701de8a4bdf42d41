// Reads arbitrary bytes as an image of the bundle, whose PNG signature and
// header give its size: from memory and from a file, the bytes read to one
// answer, a size of at least one pixel each way or none.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

#include "platform/uikit/UIKitImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    int width = -1, height = -1;
    const bool read = UIKitReadPngSize(data, size, width, height);
    if (read && (width <= 0 || height <= 0))
        std::abort();
    const std::string path = "/tmp/tavro-fuzz-png-" + std::to_string(getpid()) + ".png";
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    std::shared_ptr<UIKitImage> image = UIKitImageWithContentsOfFile(path);
    unlink(path.c_str());
    if ((image != nullptr) != read ||
        (image != nullptr && (image->width != width || image->height != height || image->path != path)))
        std::abort();
    return 0;
}
