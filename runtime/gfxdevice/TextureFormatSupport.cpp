/*
 * Answers from the device's capability table whether a format is decoded in software, and forwards
 * the warning about it.
 */
#include "runtime/gfxdevice/TextureFormatSupport.h"

#include "runtime/gfxdevice/GraphicsCaps.h"
#include "runtime/graphics/image/TextureDecompression.h"

bool IsTextureFormatDecompressed(TextureFormat format)
{
    // Uncompressed formats answer false; the range check keeps the table index valid.
    if (!IsCompressedTextureFormat(format) || format < 0 || format >= kTextureFormatSlotCount)
        return false;
    return GetGraphicsCapabilities().supportsTextureFormat[format] == 0;
}

void WarnTextureFormatDecompressed(TextureFormat format)
{
    PrintDecompressionWarning(format);
}
