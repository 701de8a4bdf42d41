/*
 * Sets up what render-texture tests need: device capabilities, a surface registry, a current
 * camera with its screen, and the bytes of a serialized file that holds one render texture. The
 * two scoped classes do their work on construction and undo it on destruction, so they must
 * outlive the code that relies on them. For loading tests, a StoredRenderTexture is filled in and
 * handed to FileOfStoredRenderTexture, which writes it through the struct's own Transfer.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gfxdevice/GraphicsCaps.h"
#include "runtime/graphics/texture/RenderTexture.h"
#include "runtime/graphics/texture/TextureSettings.h"
#include "tests/support/ScopedSettings.h"
#include "tools/serializedfile/SerializedFileWriter.h"

// Render textures on the test device: render-texture support, formats 0, 2
// and 9 (the defaults), non-power-of-two sizes, a 4096 limit.
inline void EnableRenderTextures(GraphicsCapabilities& caps)
{
    // Only the fields below change; the rest of caps stays as the caller had it, and nothing here
    // puts the old values back.
    caps.hasRenderToTexture = true;
    caps.maxRenderTextureSize = 4096;
    caps.npotRenderTextureSupport = 2;
    caps.supportsRenderTextureFormat[kRTFormatColor] = 1;
    caps.supportsRenderTextureFormat[kRTFormatHalfColor] = 1;
    caps.supportsRenderTextureFormat[kRTFormatDefaultHDR] = 1;
    caps.noRenderTargetFlip = false;
}

// The surface-to-texture map for a test's scope (made by device creation in
// the engine).
class ScopedSurfaceRegistry
{
public:
    ScopedSurfaceRegistry() { CreateRenderSurfaceRegistry(); }
    ~ScopedSurfaceRegistry() { DestroyRenderSurfaceRegistry(); }
};

// A scripted current camera and a 1024 x 768 screen.
class ScopedCameraHooks
{
public:
    ScopedCameraHooks() : m_Saved(&GetRenderTextureCameras())
    {
        SetRenderTextureCameras(&m_Cameras);
        // The state is one static shared by all instances, so a camera set in an earlier test
        // would still be present without this reset.
        State() = {};
    }
    ~ScopedCameraHooks() { SetRenderTextureCameras(m_Saved); }

    void Set(const Rectf& pixelRect, bool rendering, bool hdr = false)
    {
        State().present = true;
        State().camera.pixelRect = pixelRect;
        // The same size moved to the origin: a pixelRect of (100, 50, 640, 480) gives a renderRect
        // of (0, 0, 640, 480).
        State().camera.renderRect = Rectf(0, 0, pixelRect.width, pixelRect.height);
        State().camera.rendering = rendering;
        State().camera.hdr = hdr;
    }
    void Clear() { State().present = false; }

private:
    struct CameraState
    {
        bool present = false;
        IRenderTextureCameras::CurrentCamera camera;
    };
    static CameraState& State()
    {
        static CameraState state;
        return state;
    }
    struct Cameras : IRenderTextureCameras
    {
        bool GetCurrentCamera(CurrentCamera& camera) override
        {
            // Filled in even when no camera is present, so after Clear the last camera's values
            // still arrive and only the return value tells the difference.
            camera = State().camera;
            return State().present;
        }
    };

    Cameras m_Cameras;
    IRenderTextureCameras* m_Saved;
    ScopedTestScreen m_Screen{1024, 768};
};

// A render texture as a file stores it, every field free.
struct StoredRenderTexture
{
    EngineString name = "stored";
    int32_t width = 64;
    int32_t height = 64;
    int32_t antiAliasing = 1;
    int32_t depthFormat = 2;
    int32_t colorFormat = 0;
    bool mipMap = false;
    bool generateMips = true;
    bool sRGB = false;
    GLTextureSettings settings;

    static const char* GetTypeString() { return "RenderTexture"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(width, "m_Width");
        transfer.Transfer(height, "m_Height");
        transfer.Transfer(antiAliasing, "m_AntiAliasing");
        transfer.Transfer(depthFormat, "m_DepthFormat");
        transfer.Transfer(colorFormat, "m_ColorFormat");
        transfer.Transfer(mipMap, "m_MipMap");
        transfer.Transfer(generateMips, "m_GenerateMips");
        transfer.Transfer(sRGB, "m_SRGB");
        // Pads after the run of bools, so the settings start on an aligned offset; the order of
        // these calls is the stored layout.
        transfer.Align();
        transfer.Transfer(settings, "m_TextureSettings");
    }
};

inline std::vector<uint8_t> FileOfStoredRenderTexture(StoredRenderTexture& stored)
{
    SerializedFileWriter writer{SerializedFileWriter::Settings{}};
    // The texture is the file's only object, under id 1, which is the id a test looks it up by.
    writer.AddValue(1, RenderTexture::kClassID, "RenderTexture", stored);
    dynamic_array<uint8_t> bytes(kMemSerialization);
    writer.Write(bytes);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}
