#pragma once

// Which SubProgram blocks of a shader text the running device can use, by the
// platform string written after "SubProgram".
namespace Tintforge
{
// Renderer kinds that filter by name (the graphics device's numbering).
enum RendererKind : int
{
    kRendererOpenGL = 0,
    kRendererD3D9 = 1,
    kRendererD3D11 = 2,
    kRendererPS3 = 3,
    kRendererNull = 4,
    kRendererXbox360 = 6,
    kRendererOpenGLES2 = 8,
    kRendererOpenGLES3 = 11,
    kRendererPSP2 = 12,
    kRendererPS4 = 13,
    kRendererXboxOne = 14,
    kRendererMetal = 16,
    kRendererOpenGLCore = 17,
};

// True when a sub-program for `platform` must be skipped on `rendererKind`.
// The OpenGL ES and desktop-core renderers keep the sub-programs whose string
// contains one of the shader platform names the device registered.
bool IsSubProgramForOtherRenderer(int rendererKind, const char* platform);

// The shader platform names are the ones the device put into the graphics
// capabilities ("gles ", "gles3 ", "glcore ", with the trailing blank).
// Register adds one there (a string that outlives its use: a literal); Clear
// forgets them all. For tools and tests that run without a device.
void RegisterShaderPlatformName(const char* name);
void ClearShaderPlatformNames();
} // namespace Tintforge
