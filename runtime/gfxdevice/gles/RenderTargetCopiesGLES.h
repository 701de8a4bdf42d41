#pragma once

#include <cstdint>

struct RenderSurfaceGLES;

// Facts the render-target copies of the OpenGL ES device decide by.

// Whether copying out of source (into destination, which may be null) needs a
// multisample resolve first.
bool NeedsColorResolveGLES(const RenderSurfaceGLES* source, const RenderSurfaceGLES* destination);
// The format-table index of a surface (a back buffer's from the capability
// record's back-buffer format).
uint32_t GetSurfaceFormatGLES(const RenderSurfaceGLES& surface);
// The colour and alpha channel counts of a format; false for formats without a
// class (compressed, none) or a null out pointer.
bool GetFormatChannelClassGLES(uint32_t format, int* colorChannels, int* alphaChannels);
// Both formats have a class and the first has at least the other's channels.
bool FormatCoversGLES(uint32_t format, uint32_t other);
