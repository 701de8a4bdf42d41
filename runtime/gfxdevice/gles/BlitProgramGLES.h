#pragma once

#include <cstdint>

#include "runtime/gfxdevice/GfxDeviceTypes.h"

class GfxDeviceGLES;
struct DeviceBlendState;
struct DeviceDepthState;
struct DeviceStencilState;
struct DeviceRasterState;

// The OpenGL ES device's own tiny program that copies a texture onto the
// current target by drawing one triangle that covers the viewport. One lives in
// every framebuffer manager for render-target copies; the shell keeps another
// for presenting the back buffer. Both are built on first use; the same text
// compiles as ES 2.0, ES 3 and desktop 1.50 GLSL.
class BlitProgramGLES
{
public:
    // Builds once (a built program makes this a no-op); true when a program
    // exists. keepAlpha false writes alpha 1; convertToSRGB encodes the colour.
    bool Build(GfxDeviceGLES& device, bool keepAlpha, bool convertToSRGB);
    // Deletes the program and its buffers; the next Build starts again.
    void Destroy(GfxDeviceGLES& device);

    // Draws the texture over the whole viewport; uv is offset x, y, scale x, y.
    void Draw(GfxDeviceGLES& device, TextureID texture, const float uvOffsetAndScale[4]);
    void DrawFull(GfxDeviceGLES& device, TextureID texture);
    // Draws the part (x, y, width, height) of a source sized sourceWidth x
    // sourceHeight into destination, restoring viewport and scissor after.
    void DrawRect(GfxDeviceGLES& device, int sourceWidth, int sourceHeight, TextureID texture, int x, int y,
                  int width, int height, const RectInt& destination);

    uint32_t GetProgram() const { return m_Program; }
    bool IsBuilt() const { return m_Program != 0; }

    // The GLSL texts Build compiles for a GLES level (1 ES 2.0, 2-4 ES 3, other
    // levels desktop); a few hundred bytes each.
    static void GetVertexSource(int level, char* text, int capacity);
    static void GetFragmentSource(int level, bool keepAlpha, bool convertToSRGB, char* text, int capacity);

private:
    uint32_t m_Program = 0;
    uint32_t m_VertexBuffer = 0;
    uint32_t m_IndexBuffer = 0;
    int32_t m_TextureLocation = -1;
    int32_t m_RectangleLocation = -1;
    const DeviceDepthState* m_DepthState = nullptr;
    const DeviceStencilState* m_StencilState = nullptr;
    const DeviceBlendState* m_BlendState = nullptr;
    const DeviceRasterState* m_RasterState = nullptr;
};
