// Reads arbitrary bytes as a movie file: a damaged file must be refused with
// a reason, never crash the reader or read past the bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/uikit/UIKitMovie.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    UIKitMovieHeader header;
    std::string error;
    UIKitMovieParse(data, size, header, error);
    return 0;
}
