#pragma once

#include <cstdint>

// The OpenGL ES back end of the display surfaces: extension checks, the
// framebuffers, renderbuffers and textures of a surface, the engine surfaces
// around them, the multisample resolve, the discards before present and the
// present of the layer's renderbuffer. Every GL call runs inside a context
// scope of the surface's context; every framebuffer binding goes through the
// engine's state cache.

// Sets the support flags for the selected API (2 or 3).
void InitRenderingGLES();

extern bool g_DiscardSupported;
extern bool g_PackedDepthStencilSupported;

// Prints "OpenGLES error 0x%04X in %s:%i\n" for a pending GL error.
void CheckGLESError(const char* file, int line);
#define GLES_CHK(call)                                                                                       \
    do                                                                                                       \
    {                                                                                                        \
        call;                                                                                                \
        CheckGLESError(__FILE__, __LINE__);                                                                  \
    } while (0)
