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

// What the texture code asks of the code that follows it: the streaming
// uploads (installed by the texture library's start-up, replaced by tests),
// the procedural materials (the shader library's start-up) and the sprites
// (the sprites' start-up), which follow texture reloads. A missing function
// answers neutrally.
struct TextureHooks
{
    // Queues a streamed texture's upload; false when there is no uploader.
    bool (*submitStreamUpload)(const TextureStreamRequest& request, AsyncUploadHandle& handle) = nullptr;
    // Every texture was unloaded and/or uploaded again (both after a change of
    // the master texture limit): the procedural materials unload and reload
    // their textures, then every sprite rebuilds its texture-dependent data.
    void (*reloadProceduralMaterials)(bool unload, bool reload) = nullptr;
    void (*texturesReloaded)(bool unload, bool reload) = nullptr;
};

void SetTextureHooks(const TextureHooks& hooks);
const TextureHooks& GetTextureHooks();
