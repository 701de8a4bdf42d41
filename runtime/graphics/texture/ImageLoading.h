#pragma once

#include <cstddef>
#include <cstdint>

class Texture2D;

// Fills a 2-D texture from PNG or JPEG bytes (the first byte chooses the
// codec: 0xFF JPEG, 0x89 PNG). Bytes that do not decode give the texture the
// 8 x 8 error picture and the answer false. keepCompressed asks for DXT5 where
// the device has it: the decoded pixels and their mipmaps are block-compressed.
bool LoadImageIntoTexture(Texture2D& texture, const uint8_t* bytes, size_t size, bool keepCompressed,
                          bool makeNoLongerReadable);
// LoadImageIntoTexture, then the upload (mipmaps rebuilt for uncompressed formats).
bool LoadImageFromMemory(Texture2D& texture, const uint8_t* bytes, size_t size, bool keepCompressed,
                         bool makeNoLongerReadable);
