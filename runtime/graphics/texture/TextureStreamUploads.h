#pragma once

#include <cstdint>

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/gfxdevice/GfxDeviceTypes.h"
#include "runtime/graphics/image/TextureFormat.h"
#include "runtime/persistence/persistentmanager/AsyncUploadHandle.h"

class Texture2D;
struct AsyncUploadRequest;

// One device-size image a streamed upload converts into.
struct TextureStreamImage
{
    int32_t width = 0;
    int32_t height = 0;
    int64_t size = 0; // bytes of one image with its mips
    int32_t imageCount = 0;
    TextureFormat format = kTexFormatNone;
};

// Bits of TextureStreamRequest::settings above the mip count (bits 0-7).
enum TextureStreamSettings : uint32_t
{
    kStreamAnisoShift = 8,       // 6 bits
    kStreamDimensionShift = 14,  // 4 bits
    kStreamUsageModeShift = 18,  // 4 bits
    kStreamFilterShift = 22,     // 3 bits
    kStreamWrapShift = 25,       // 2 bits
    kStreamColorSpaceShift = 27, // 2 bits
    kStreamResample = 1u << 29,
    kStreamUnscaledCopy = 1u << 30,
    kStreamHasMips = 1u << 31,
};

// What a streamed texture hands the asynchronous uploader: where its pixels
// are stored and how they reach the device.
struct TextureStreamRequest
{
    EngineString path; // absolute
    uint32_t offset = 0;
    uint32_t size = 0;
    EngineString name; // for messages
    Texture2D* texture = nullptr;
    TextureID texture1 = 0; // the main texture
    TextureID texture2 = 0; // the unscaled copy, when kStreamUnscaledCopy
    int32_t width = 0;      // of the stored data
    int32_t height = 0;
    TextureFormat format = kTexFormatNone;
    float mipBias = 0.0f;
    uint32_t uploadFlags = 0;
    uint32_t settings = 0;
    int64_t imageSize = 0;
    int32_t imageCount = 0;
    int32_t mipCount = 0;
    int32_t glWidth = 0;
    int32_t glHeight = 0;
    int32_t uploadUnits = 1;
    // With kStreamResample: [0] in the data's format, [1] in the resampling format.
    TextureStreamImage converted[2];
};

// Where a streamed texture's upload goes: the texture library's start-up
// installs the asynchronous uploader's (TextureStreaming.h), tests install
// their own. Until one is installed there is no uploader: nothing is queued.
class ITextureStreamUploads
{
public:
    virtual ~ITextureStreamUploads() = default;
    // Whether there is an uploader: without one a streamed texture asks for nothing.
    virtual bool CanUpload() { return false; }
    // Queues a streamed texture's upload; false when there is no uploader.
    virtual bool Submit(const TextureStreamRequest&, AsyncUploadHandle&) { return false; }
};

// The installed uploads (the interface's own when none is).
ITextureStreamUploads& GetTextureStreamUploads();
// Installs an implementation; null restores the interface's own. The caller
// keeps ownership.
void SetTextureStreamUploads(ITextureStreamUploads* uploads);
