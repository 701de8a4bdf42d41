#pragma once

#include "runtime/graphics/image/TextureFormat.h"

// Whether the current device samples a texture format as stored, or whether
// its uploads decode it in software first (a compressed format the device
// lacks).
bool IsTextureFormatDecompressed(TextureFormat format);
// The console warning of an upload that decodes in software.
void WarnTextureFormatDecompressed(TextureFormat format);
