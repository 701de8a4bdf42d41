/*
 * Holds the process-wide pointer to the current upload implementation; it is never null, because a
 * built-in instance that declines uploads stands in.
 */
#include "runtime/graphics/texture/TextureStreamUploads.h"

namespace
{
constinit ITextureStreamUploads g_NoTextureStreamUploads;
constinit ITextureStreamUploads* g_TextureStreamUploads = &g_NoTextureStreamUploads;
} // namespace

ITextureStreamUploads& GetTextureStreamUploads()
{
    return *g_TextureStreamUploads;
}

void SetTextureStreamUploads(ITextureStreamUploads* uploads)
{
    g_TextureStreamUploads = uploads != nullptr ? uploads : &g_NoTextureStreamUploads;
}
