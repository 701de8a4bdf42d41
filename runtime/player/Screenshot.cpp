/*
 * Turns a recorded request into a PNG in two stages: pixels are gathered on the calling thread,
 * then encoded and written on a separate one. CaptureScreenshot consumes g_Request whether or not
 * the capture succeeds. A super size below 2 reads the back buffer once; a larger one renders the
 * frame n x n times with shifted cameras and interleaves the results. The finished image passes to
 * a WriteJob, which the writer thread deletes together with the image. g_Job stays set until
 * WaitForScreenshotWriter joins that thread, so the join has to come before the next start.
 */
#include "runtime/player/Screenshot.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/math/Matrix4x4f.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/PPtr.h"
#include "runtime/foundation/system/PathUtilities.h"
#include "runtime/foundation/threads/Thread.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/graphics/camera/Camera.h"
#include "runtime/graphics/camera/CameraRegistry.h"
#include "runtime/graphics/image/Image.h"
#include "runtime/graphics/image/ImageEncoding.h"
#include "runtime/graphics/texture/Texture.h"
#include "runtime/graphics/texture/TextureSettings.h"
#include "runtime/persistence/files/FileSystemShell.h"
#include "runtime/persistence/files/FileUtilities.h"
#include "runtime/player/FrameModules.h"
#include "runtime/player/PlayerLoop.h"
#include "runtime/player/PlayerRendering.h"
#include "runtime/settings/ScreenManager.h"

namespace
{
constexpr int32_t kMaxSuperSize = 16;
// A capture bigger than this is refused rather than risked.
constexpr int64_t kMaxCaptureBytes = int64_t(1) << 30;
constexpr int kMaxCameras = 64;

struct ScreenshotRequest
{
    // Owned by the request and allocated under kMemDefault; a non-null pointer is what marks a
    // request as pending.
    char* fileName = nullptr;
    int32_t superSize = 0;
};

// Handed to the writer thread, which owns it from then on and deletes both the image and the job.
struct WriteJob
{
    EngineString path;
    Image* image = nullptr;
};

// The cameras' own answers: the registry's on-screen cameras and each
// camera's viewport, kind, pixel size and projection.
class RegisteredCameras final : public IScreenshotCameras
{
public:
    int OnScreenCameras(int32_t* ids, int capacity) override
    {
        const dynamic_array<int32_t>& onScreen = GetCameraRegistry().GetOnscreenCameras();
        int count = 0;
        // Cameras beyond the capacity, and IDs that no longer resolve, are left out, so the count
        // returned covers just the entries written.
        for (int32_t id : onScreen)
            if (count < capacity && Resolve(id) != nullptr)
                ids[count++] = id;
        return count;
    }

    void GetViewport(int32_t id, float rect[4]) override
    {
        const Rectf viewport =
            Resolve(id) != nullptr ? Resolve(id)->GetNormalizedViewportRect() : Rectf(0, 0, 1, 1);
        rect[0] = viewport.x;
        rect[1] = viewport.y;
        rect[2] = viewport.width;
        rect[3] = viewport.height;
    }

    void SetViewport(int32_t id, const float rect[4]) override
    {
        if (Camera* camera = Resolve(id))
        {
            camera->SetNormalizedViewportRect(Rectf(rect[0], rect[1], rect[2], rect[3]));
            // Drops the explicit matrix set for a sub-pixel render, so the camera derives its
            // projection from its own settings again.
            camera->ResetProjectionMatrix();
        }
    }

    bool IsOrthographic(int32_t id) override
    {
        Camera* camera = Resolve(id);
        return camera != nullptr && camera->GetOrthographic();
    }

    void PixelSize(int32_t id, float* width, float* height) override
    {
        // A camera that is gone leaves the caller's values alone; the capture fills in the screen
        // size beforehand for this case.
        if (Camera* camera = Resolve(id))
        {
            const Rectf pixels = camera->GetPixelRect();
            *width = pixels.width;
            *height = pixels.height;
        }
    }

    void Projection(int32_t id, Matrix4x4f& matrix) override
    {
        if (Camera* camera = Resolve(id))
        {
            // The reset comes first so that each sub-pixel shift starts from the unshifted
            // projection. Without it the shifts of successive renders would add up.
            camera->ResetProjectionMatrix();
            matrix = camera->GetProjectionMatrix();
        }
    }

    void SetProjection(int32_t id, const Matrix4x4f& matrix) override
    {
        if (Camera* camera = Resolve(id))
            camera->SetProjectionMatrix(matrix);
    }

private:
    // Looked up by ID on each call, with null checked by the callers, so no camera pointer is held
    // across the renders of a capture.
    static Camera* Resolve(int32_t id) { return PPtr<Camera>(id).Get(); }
};

ScreenshotRequest g_Request;
Thread g_Writer;
// Serves as the flag that a writer was started and not yet joined. The writer deletes the job
// itself, so the pointer may be stale and must not be dereferenced here.
WriteJob* g_Job = nullptr;

void ClearRequest()
{
    if (g_Request.fileName != nullptr)
        TAVRO_FREE(kMemDefault, g_Request.fileName);
    g_Request.fileName = nullptr;
    g_Request.superSize = 0;
}

// Entry point of the writer thread. A failed allocation, encoding or file write ends in the same
// error message, and the job and its image are released in each case.
void* WriteScreenshot(void* userData)
{
    WriteJob* job = static_cast<WriteJob*>(userData);
    Image rgb(job->image->GetWidth(), job->image->GetHeight(), kTexFormatRGB24);
    bool written = false;
    if (rgb.GetImageData() != nullptr)
    {
        // The capture is RGBA; copying it into an RGB24 image drops the alpha channel, so whatever
        // the frame left there does not make the PNG transparent.
        rgb.BlitImage(*job->image);
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        written =
            ConvertImageToPNG(rgb, bytes) && WriteBytesToFile(bytes.data(), bytes.size(), job->path.c_str());
    }
    if (!written)
        ErrorString("Failed to store screen shot");
    TavroDelete(job->image, kMemDefault);
    TavroDelete(job, kMemDefault);
    return nullptr;
}

// Null when the size cannot be held.
Image* CreateCaptureImage(int width, int height)
{
    // The product is taken in 64 bits so that it cannot wrap before the comparison. A 1920 x 1080
    // screen at super size 11 needs 1,003,622,400 bytes and passes; at 12 it needs 1,194,393,600
    // and is refused.
    if (width <= 0 || height <= 0 || int64_t(width) * int64_t(height) * 4 > kMaxCaptureBytes)
        return nullptr;
    Image* image = TavroNew<Image>(kMemDefault, width, height, kTexFormatRGBA32);
    if (image->GetImageData() == nullptr)
    {
        TavroDelete(image, kMemDefault);
        return nullptr;
    }
    return image;
}

// Fills the whole image from the lower corner coordinates (0, 0) of the capture call. Both callers
// pass RGBA32 images, matching the four bytes per pixel the scatter loop reads.
bool ReadBackBuffer(GfxDevice& device, Image& image)
{
    return device.CaptureScreenshot(0, 0, image.GetWidth(), image.GetHeight(), image.GetImageData());
}

struct TextureBias
{
    Texture* texture;
    float bias;
};

// Repeats the drawing of display 0 for one shifted render: camera canvases are prepared before the
// cameras draw, then the GUI goes on top, then the overlay canvases. Linear-to-sRGB conversion on
// write is off for the GUI alone and put back for the overlays.
void RenderSubPixelFrame(GfxDevice& device)
{
    ICanvasFrame& canvases = GetCanvasFrame();
    canvases.UpdateCameraCanvases();
    canvases.WillRender();
    canvases.PrepareCameraCanvases();
    RenderDisplayCameras(0);
    bool srgb = device.GetSRGBWrite();
    device.SetSRGBWrite(false);
    GetGUIFrame().RepaintDisplay(0);
    device.SetSRGBWrite(srgb);
    canvases.RenderOverlays(0);
}

// n x n renders, each with every camera shifted by a sub-pixel offset,
// scattered so that render (j, i) fills pixel (x n + j, y n + i).
Image* CaptureSuperSized(GfxDevice& device, int width, int height, int n, IScreenshotCameras& cameraAnswers)
{
    Image* result = CreateCaptureImage(width * n, height * n);
    if (result == nullptr)
        return nullptr;
    Image scratch(width, height, kTexFormatRGBA32);
    if (scratch.GetImageData() == nullptr)
    {
        TavroDelete(result, kMemDefault);
        return nullptr;
    }

    bool srgb = device.GetSRGBWrite();
    int32_t cameras[kMaxCameras];
    float viewports[kMaxCameras][4];
    int cameraCount = cameraAnswers.OnScreenCameras(cameras, kMaxCameras);
    // The count comes through an interface that a test may implement, so it is held to the size of
    // the two arrays.
    cameraCount = std::clamp(cameraCount, 0, kMaxCameras);
    for (int c = 0; c < cameraCount; ++c)
        cameraAnswers.GetViewport(cameras[c], viewports[c]);

    // Sharper texture sampling for the finer pixels.
    dynamic_array<Object*> textures(kMemTempAlloc);
    FindObjectsOfType(Texture::GetClassIDStatic(), textures, false);
    dynamic_array<TextureBias> biases(kMemTempAlloc);
    // Each step of -1 selects a mip level twice as fine. The shift is -2 for n = 2 and -3 for n =
    // 4.
    const float biasShift = -1.0f - std::log2(float(n));
    for (Object* object : textures)
    {
        Texture* texture = static_cast<Texture*>(object);
        // The bias is recorded for each texture, including those left unchanged, so the restore
        // loop can treat them alike.
        biases.push_back(TextureBias{texture, texture->GetSettings().m_MipBias});
        if (texture->CountMipmaps() > 1 && texture->GetDimension() == kTexDim2D)
            texture->GetSettings().m_MipBias += biasShift;
        texture->ApplySettings();
    }
    int anisoMin = 0, anisoMax = 0;
    GetGlobalAnisoLimits(anisoMin, anisoMax);
    SetGlobalAnisoLimits(16, 16);

    // A failed read ends both loops but does not return, because the texture, anisotropy and
    // camera state below still has to be restored.
    bool readAll = true;
    for (int i = 0; i < n && readAll; ++i)
    {
        for (int j = 0; j < n && readAll; ++j)
        {
            for (int c = 0; c < cameraCount; ++c)
            {
                Matrix4x4f projection = Matrix4x4f::identity;
                cameraAnswers.Projection(cameras[c], projection);
                float pixelWidth = float(width), pixelHeight = float(height);
                cameraAnswers.PixelSize(cameras[c], &pixelWidth, &pixelHeight);
                const bool orthographic = cameraAnswers.IsOrthographic(cameras[c]);
                ShiftProjectionForSubPixel(projection, orthographic, j, i, n, pixelWidth, pixelHeight);
                cameraAnswers.SetProjection(cameras[c], projection);
            }
            RenderSubPixelFrame(device);
            readAll = ReadBackBuffer(device, scratch);
            const uint32_t* source = reinterpret_cast<const uint32_t*>(scratch.GetImageData());
            uint8_t* destination = result->GetImageData();
            const int resultRowBytes = result->GetRowBytes();
            for (int y = 0; y < height && readAll; ++y)
            {
                // For n = 2, render j = 0, i = 1 puts source pixel (3, 5) at column 3 * 2 + 0 = 6
                // of row 5 * 2 + 1 = 11. The n x n renders together cover each result pixel
                // exactly once.
                uint32_t* row =
                    reinterpret_cast<uint32_t*>(destination + int64_t(y * n + i) * resultRowBytes);
                for (int x = 0; x < width; ++x)
                    row[x * n + j] = source[int64_t(y) * width + x];
            }
        }
    }

    SetGlobalAnisoLimits(anisoMin, anisoMax);
    for (const TextureBias& entry : biases)
    {
        entry.texture->GetSettings().m_MipBias = entry.bias;
        entry.texture->ApplySettings();
    }
    // The viewports themselves were not changed here; setting them back is what releases the
    // shifted projections.
    for (int c = 0; c < cameraCount; ++c)
        cameraAnswers.SetViewport(cameras[c], viewports[c]);
    device.SetSRGBWrite(srgb);
    if (!readAll)
    {
        TavroDelete(result, kMemDefault);
        return nullptr;
    }
    return result;
}
} // namespace

void RequestScreenshot(const char* fileName, int32_t superSize)
{
    const char* documents = nullptr;
    GetFileSystemShell().DocumentsFolder(documents);
    EngineString path =
        PathAppend(documents != nullptr ? documents : "", fileName != nullptr ? fileName : "");
    RequestScreenshotAtPath(path.c_str(), superSize);
}

void RequestScreenshotAtPath(const char* path, int32_t superSize)
{
    ClearRequest();
    size_t length = std::strlen(path);
    g_Request.fileName = static_cast<char*>(TAVRO_MALLOC(kMemDefault, length + 1));
    std::memcpy(g_Request.fileName, path, length + 1);
    // Out-of-range sizes are clamped rather than refused: -3 becomes 0 and 40 becomes 16.
    g_Request.superSize = std::clamp(superSize, 0, kMaxSuperSize);
}

bool IsScreenshotPending()
{
    return g_Request.fileName != nullptr;
}

const char* GetPendingScreenshotPath()
{
    return g_Request.fileName;
}

int32_t GetPendingScreenshotSuperSize()
{
    return g_Request.superSize;
}

void CaptureScreenshot()
{
    RegisteredCameras cameras;
    CaptureScreenshot(cameras);
}

void CaptureScreenshot(IScreenshotCameras& cameras)
{
    if (!IsScreenshotPending())
        return;
    ScreenManager* screen = GetScreenManager();
    GfxDevice* device = GfxDeviceExists() ? &GetGfxDevice() : nullptr;
    Image* image = nullptr;
    if (screen != nullptr && device != nullptr)
    {
        const int width = int(std::lround(float(screen->GetWidth())));
        const int height = int(std::lround(float(screen->GetHeight())));
        const int n = g_Request.superSize;
        // Sizes 0 and 1 both mean the plain screen size, so the frame already in the back buffer
        // is used without rendering again.
        if (n < 2)
        {
            image = CreateCaptureImage(width, height);
            if (image != nullptr && !ReadBackBuffer(*device, *image))
            {
                TavroDelete(image, kMemDefault);
                image = nullptr;
            }
        }
        else
            image = CaptureSuperSized(*device, width, height, n, cameras);
    }
    if (image != nullptr)
    {
        // Blocks until the previous file is finished, since g_Writer and g_Job serve one write at
        // a time.
        WaitForScreenshotWriter();
        g_Job = TavroNew<WriteJob>(kMemDefault);
        // The job keeps the path in its own string, because ClearRequest below frees the request's
        // buffer while the writer may still be running.
        g_Job->path = g_Request.fileName;
        g_Job->image = image;
        g_Writer.SetName("ScreenshotWriter");
        g_Writer.Run(&WriteScreenshot, g_Job);
    }
    else
        ErrorString("Failed to capture screen shot");
    // Also reached after a failure, so a request that cannot be met is reported once and not tried
    // again on each frame.
    ClearRequest();
}

void WaitForScreenshotWriter()
{
    if (g_Job == nullptr)
        return;
    g_Writer.WaitForExit(1);
    g_Job = nullptr;
}

void ShiftProjectionForSubPixel(Matrix4x4f& projection, bool orthographic, int column, int row, int n,
                                float pixelWidth, float pixelHeight)
{
    // One pixel spans 2 / pixelWidth in normalized device coordinates, so this is an offset of
    // column / n - 0.5 pixels. With n = 2 and a width of 1920, column 0 gives -0.5 / 960, about
    // -0.00052, and column 1 gives 0.
    const float dx = (float(column) / float(n) - 0.5f) / (pixelWidth * 0.5f);
    const float dy = (float(row) / float(n) - 0.5f) / (pixelHeight * 0.5f);
    if (orthographic)
    {
        projection.Get(0, 3) -= dx;
        projection.Get(1, 3) -= dy;
    }
    else
    {
        // These terms are multiplied by view-space z and then divided by -z, which flips their
        // sign. Adding here therefore moves the picture the same way as subtracting from the
        // orthographic translation.
        projection.Get(0, 2) += dx;
        projection.Get(1, 2) += dy;
    }
}
