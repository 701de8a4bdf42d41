#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/graphics/image/TextureFormat.h"

class ImageReference;

// Encoders of engine images into PNG and JPEG bytes. Engine row 0 is the
// bottom row, so the encoders write the last row first. They keep no state
// between calls; a library error answers false.

// Receives the encoded bytes.
using ImageWriteFunction = void (*)(void* userData, const void* bytes, size_t count);

// rows: row 0 of the image, rowBytes apart; format 3 writes RGB, any other RGBA.
// zlib level 1.
bool EncodePNG(const uint8_t* rows, int width, int height, int rowBytes, TextureFormat format, void* userData,
               ImageWriteFunction write);
// 8-bit RGB rows; quality 0..100. Output goes out in 65,535-byte pieces.
bool EncodeJPG(const uint8_t* rows, int width, int height, int rowBytes, int quality, void* userData,
               ImageWriteFunction write);

// Append to bytes; an image in another format is converted first (RGBA32
// when it has alpha, else RGB24 for PNG; RGB24 for JPEG). True when anything
// was written.
bool ConvertImageToPNG(const ImageReference& image, dynamic_array<uint8_t>& bytes);
bool ConvertImageToJPG(const ImageReference& image, dynamic_array<uint8_t>& bytes, int quality);
// Writes the PNG of the image to a file through the file layer.
bool SaveImageToPNGFile(const ImageReference& image, const char* path);
