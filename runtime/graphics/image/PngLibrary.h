#pragma once

#include <png.h>

// What the PNG decoder and encoder share of libpng: the version they ask the
// library for (any 1.6 library accepts it) and the error functions that send
// the library's errors to the engine's log, then return to the jump point.
// Warnings concern data the library repairs itself and are dropped.
inline constexpr const char* kPngLibraryVersion = "1.6.10";
void PngError(png_structp png, png_const_charp message);
void PngWarning(png_structp png, png_const_charp message);
