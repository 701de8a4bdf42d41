/*
 * Connects streamed textures and the asynchronous uploader in both directions. On the way in, a
 * stream request is copied into an upload request taken from the uploader, and the caller's handle
 * is tied to it before submission. On the way back, the uploader calls an adapter that forwards
 * pixels to the texture upload functions or starts and looks up a texture object's own upload.
 * InstallTextureStreaming registers both adapters as raw pointers, which works because they are
 * file-level objects.
 */
#include "runtime/graphics/texture/TextureStreaming.h"

#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/gfxdevice/AsyncResourceUploader.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/graphics/texture/Texture2D.h"
#include "runtime/graphics/texture/TextureUpload.h"

namespace
{
// The uploader's paths into the textures.
class UploadTextures final : public IAsyncUploadTextures
{
public:
    bool UploadTexture2D(TextureID texture, const uint8_t* data, int64_t size, int width, int height,
                         int mipCount, TextureFormat format, uint32_t uploadFlags, int usageClass,
                         int colorSpace) override
    {
        // False means no device was there to take the data; the upload function itself returns
        // true even when it sends a placeholder.
        if (GetRealGfxDevice() == nullptr)
            return false;
        return UploadTexture2DToDevice(texture, data, size, width, height, mipCount, format, uploadFlags,
                                       usageClass, colorSpace, Texture::GetMasterTextureLimit(),
                                       GetGfxDevice());
    }
    bool UploadCubemap(TextureID texture, const uint8_t* data, int64_t size, int64_t faceSize, int width,
                       int mipCount, TextureFormat format, uint32_t uploadFlags, int colorSpace) override
    {
        if (GetRealGfxDevice() == nullptr)
            return false;
        return UploadCubemapToDevice(texture, data, size, faceSize, width, mipCount, format, uploadFlags,
                                     colorSpace, GetGfxDevice());
    }
    bool BeginUploadOfObject(Object& object) override
    {
        if (!IsDerivedFrom(object.GetClassID(), Texture2D::kClassID))
            return false;
        Texture2D* texture = static_cast<Texture2D*>(&object);
        texture->RequestAsyncUpload();
        // RequestAsyncUpload's outcome is read from the handle, so a request that left nothing
        // pending reports false.
        return texture->GetAsyncUploadHandle().IsPending();
    }
    AsyncUploadHandle PendingUploadOfObject(Object& object) override
    {
        // The class test must come before the static_cast; other objects get a default handle.
        if (!IsDerivedFrom(object.GetClassID(), Texture2D::kClassID))
            return AsyncUploadHandle();
        return static_cast<Texture2D&>(object).GetAsyncUploadHandle();
    }
};

UploadTextures g_UploadTextures;
} // namespace

bool SubmitTextureStreamUpload(const TextureStreamRequest& stream, AsyncUploadHandle& handle)
{
    AsyncUploadRequest* request = AcquireAsyncUploadRequest();
    request->texture = stream.texture1;
    request->secondTexture = stream.texture2;
    request->width = stream.width;
    request->height = stream.height;
    request->imageSize = stream.imageSize;
    request->imageCount = stream.imageCount;
    // An explicit count wins. With mipCount 0, the masked low bits of settings decide: if they
    // hold 5, the request gets 5 mips.
    request->mipCount =
        stream.mipCount > 0 ? stream.mipCount : int32_t(stream.settings & kAsyncUploadMipMask);
    request->format = stream.format;
    // The stream settings are laid out as the uploader reads them.
    request->settings = stream.settings;
    request->uploadFlags = stream.uploadFlags;
    request->mipBias = stream.mipBias;
    for (int i = 0; i < 2; ++i)
    {
        request->converted[i].width = stream.converted[i].width;
        request->converted[i].height = stream.converted[i].height;
        request->converted[i].size = stream.converted[i].size;
        request->converted[i].format = stream.converted[i].format;
    }
    request->path = stream.path;
    request->offset = stream.offset;
    request->size = stream.size;
    request->name = stream.name;
    handle.request = request;
    // Read before submitting, because the upload may finish at once on another thread; a later
    // reading could already include this completion, and the handle couldn't tell it had happened.
    handle.seenCompletions = GetAsyncUploadCompletions(request);
    SubmitAsyncUpload(request);
    return true;
}

namespace
{
// Streamed textures through the asynchronous uploader.
class StreamUploads final : public ITextureStreamUploads
{
public:
    bool CanUpload() override { return true; }
    bool Submit(const TextureStreamRequest& request, AsyncUploadHandle& handle) override
    {
        return SubmitTextureStreamUpload(request, handle);
    }
};

StreamUploads g_StreamUploads;
} // namespace

void InstallTextureStreaming()
{
    // The uploader's paths are set on each call, whereas the stream uploads are replaced only if
    // the current ones can't upload.
    SetAsyncUploadTextures(&g_UploadTextures);
    // A test's uploads stay installed.
    if (!GetTextureStreamUploads().CanUpload())
        SetTextureStreamUploads(&g_StreamUploads);
}
