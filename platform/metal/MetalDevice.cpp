/*
 * Emulates a Metal device in plain memory: buffers and texture levels are byte vectors, shader
 * source is checked and scanned but not compiled, and calls leave log lines that can be read or
 * counted afterwards. Availability comes first: MetalSetSystemAvailability says what exists,
 * MetalBundleLoad must then succeed, and only after that does MetalCreateSystemDefaultDevice
 * return a device to make other objects from. g_State holds the availability flags, sample-count
 * support, injected errors, live count and logs for the whole process, so settings carry over from
 * one use to the next. Objects are reference counted through MetalRetain and MetalRelease. Texture
 * sizes, region copies and clears rest on one format table, kFormats.
 */
#include "platform/metal/MetalDevice.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/metal/MetalInternal.h"

namespace
{
// MetalBundleLoad compares against this byte for byte, so even a trailing slash makes the load
// fail.
const char* const kFrameworkPath = "/System/Library/Frameworks/Metal.framework";

// The classes the framework bundle offers by name.
const MetalClass kClasses[] = {
    {"MTLDepthStencilDescriptor"},
    {"MTLStencilDescriptor"},
    {"MTLRenderPipelineDescriptor"},
    {"MTLRenderPipelineColorAttachmentDescriptor"},
    {"MTLRenderPassDescriptor"},
    {"MTLRenderPassAttachmentDescriptor"},
    {"MTLRenderPassColorAttachmentDescriptor"},
    {"MTLRenderPassDepthAttachmentDescriptor"},
    {"MTLRenderPassStencilAttachmentDescriptor"},
    {"MTLSamplerDescriptor"},
    {"MTLVertexDescriptor"},
    {"MTLVertexAttributeDescriptor"},
    {"MTLVertexBufferLayoutDescriptor"},
    {"MTLTextureDescriptor"},
    {"MTLCompileOptions"},
};

// Texel or block layout of a pixel format.
struct FormatInfo
{
    uint32_t format;
    uint32_t bytes;      // per texel, or per block
    uint32_t blockWidth; // 1 for uncompressed formats
    uint32_t blockHeight;
    uint32_t minBlocks; // a level has at least this many blocks across and down
};

// A format without a row here cannot be used for a texture, because Valid refuses what FindFormat
// does not know. Only the PVRTC rows ask for two blocks as a minimum. A new format needs nothing
// else for sizes and copies, but FillClear must also learn it if it is to clear to something other
// than zero.
const FormatInfo kFormats[] = {
    {kMTLPixelFormatA8Unorm, 1, 1, 1, 1},           {kMTLPixelFormatR8Unorm, 1, 1, 1, 1},
    {kMTLPixelFormatR8Unorm_sRGB, 1, 1, 1, 1},      {kMTLPixelFormatR16Unorm, 2, 1, 1, 1},
    {kMTLPixelFormatR16Float, 2, 1, 1, 1},          {kMTLPixelFormatB5G6R5Unorm, 2, 1, 1, 1},
    {kMTLPixelFormatA1BGR5Unorm, 2, 1, 1, 1},       {kMTLPixelFormatABGR4Unorm, 2, 1, 1, 1},
    {kMTLPixelFormatR32Sint, 4, 1, 1, 1},           {kMTLPixelFormatR32Float, 4, 1, 1, 1},
    {kMTLPixelFormatRG16Float, 4, 1, 1, 1},         {kMTLPixelFormatRGBA8Unorm, 4, 1, 1, 1},
    {kMTLPixelFormatRGBA8Unorm_sRGB, 4, 1, 1, 1},   {kMTLPixelFormatBGRA8Unorm, 4, 1, 1, 1},
    {kMTLPixelFormatBGRA8Unorm_sRGB, 4, 1, 1, 1},   {kMTLPixelFormatRGB10A2Unorm, 4, 1, 1, 1},
    {kMTLPixelFormatRG11B10Float, 4, 1, 1, 1},      {kMTLPixelFormatRG32Sint, 8, 1, 1, 1},
    {kMTLPixelFormatRG32Float, 8, 1, 1, 1},         {kMTLPixelFormatRGBA16Float, 8, 1, 1, 1},
    {kMTLPixelFormatRGBA32Sint, 16, 1, 1, 1},       {kMTLPixelFormatRGBA32Float, 16, 1, 1, 1},
    {kMTLPixelFormatDepth32Float, 4, 1, 1, 1},      {kMTLPixelFormatStencil8, 1, 1, 1, 1},
    {kMTLPixelFormatPVRTC_RGB_2BPP, 8, 8, 4, 2},    {kMTLPixelFormatPVRTC_RGB_2BPP_sRGB, 8, 8, 4, 2},
    {kMTLPixelFormatPVRTC_RGBA_2BPP, 8, 8, 4, 2},   {kMTLPixelFormatPVRTC_RGBA_2BPP_sRGB, 8, 8, 4, 2},
    {kMTLPixelFormatPVRTC_RGB_4BPP, 8, 4, 4, 2},    {kMTLPixelFormatPVRTC_RGB_4BPP_sRGB, 8, 4, 4, 2},
    {kMTLPixelFormatPVRTC_RGBA_4BPP, 8, 4, 4, 2},   {kMTLPixelFormatPVRTC_RGBA_4BPP_sRGB, 8, 4, 4, 2},
    {kMTLPixelFormatEAC_R11Unorm, 8, 4, 4, 1},      {kMTLPixelFormatEAC_R11Snorm, 8, 4, 4, 1},
    {kMTLPixelFormatEAC_RG11Unorm, 16, 4, 4, 1},    {kMTLPixelFormatEAC_RG11Snorm, 16, 4, 4, 1},
    {kMTLPixelFormatEAC_RGBA8, 16, 4, 4, 1},        {kMTLPixelFormatEAC_RGBA8_sRGB, 16, 4, 4, 1},
    {kMTLPixelFormatETC2_RGB8, 8, 4, 4, 1},         {kMTLPixelFormatETC2_RGB8_sRGB, 8, 4, 4, 1},
    {kMTLPixelFormatETC2_RGB8A1, 8, 4, 4, 1},       {kMTLPixelFormatETC2_RGB8A1_sRGB, 8, 4, 4, 1},
    {kMTLPixelFormatASTC_4x4_LDR, 16, 4, 4, 1},     {kMTLPixelFormatASTC_4x4_sRGB, 16, 4, 4, 1},
    {kMTLPixelFormatASTC_5x5_LDR, 16, 5, 5, 1},     {kMTLPixelFormatASTC_5x5_sRGB, 16, 5, 5, 1},
    {kMTLPixelFormatASTC_6x6_LDR, 16, 6, 6, 1},     {kMTLPixelFormatASTC_6x6_sRGB, 16, 6, 6, 1},
    {kMTLPixelFormatASTC_8x8_LDR, 16, 8, 8, 1},     {kMTLPixelFormatASTC_8x8_sRGB, 16, 8, 8, 1},
    {kMTLPixelFormatASTC_10x10_LDR, 16, 10, 10, 1}, {kMTLPixelFormatASTC_10x10_sRGB, 16, 10, 10, 1},
    {kMTLPixelFormatASTC_12x12_LDR, 16, 12, 12, 1}, {kMTLPixelFormatASTC_12x12_sRGB, 16, 12, 12, 1},
};

// Linear search of kFormats. The result points into the static table, so it stays valid and must
// not be freed; null means the format is not supported.
const FormatInfo* FindFormat(uint32_t format)
{
    for (const FormatInfo& info : kFormats)
        if (info.format == format)
            return &info;
    return nullptr;
}

// State shared by the whole process. logLock covers the two logs; the live count is atomic and
// needs no lock.
struct StandInState
{
    bool frameworkPresent = false;
    bool devicePresent = false;
    // Set by a successful MetalBundleLoad. Class lookup and device creation depend on it, not on
    // frameworkPresent directly.
    bool bundleLoaded = false;
    std::string deviceName = "Recording GPU";
    // When false, the sample count query answers false for any count, whatever sampleCountBits
    // holds.
    bool respondsToSampleCount = true;
    // Bit n set means n samples per texel are supported, so the default allows 1, 2, 4 and 8.
    // Valid reads it for multisample textures.
    uint32_t sampleCountBits = (1u << 1) | (1u << 2) | (1u << 4) | (1u << 8);
    // One-shot: the next library creation consumes the flag and fails with compileError.
    // pipelineErrorPending works the same way for pipelines.
    bool compileErrorPending = false;
    MetalError compileError;
    bool pipelineErrorPending = false;
    MetalError pipelineError;
    std::atomic<int> live{0};
    std::mutex logLock;
    std::vector<std::string> log;
    std::vector<MetalDrawRecord> draws;
};
StandInState g_State;

// Length of the mip chain down to 1, halving and rounding down. For 300 the sizes are 300, 150,
// 75, 37, 18, 9, 4, 2, 1, so the result is 9. Zero and 1 both give 1.
uint32_t FullMipCount(uint32_t size)
{
    uint32_t levels = 1;
    while (size > 1)
    {
        size >>= 1;
        ++levels;
    }
    return levels;
}

// Gatekeeper for MetalDeviceNewTexture. Later code relies on what it establishes: a known format,
// nonzero dimensions, at least one level, and no more levels than the largest dimension allows,
// which also keeps the shifts in LevelWidth and its siblings below 32.
bool Valid(const MetalTextureDescriptor& d)
{
    if (FindFormat(d.pixelFormat) == nullptr || d.width == 0 || d.height == 0 || d.depth == 0 ||
        d.arrayLength != 1 || d.mipmapLevelCount == 0)
        return false;
    // Each type has its own limits: only 3D may have depth above 1, only multisample may have more
    // than one sample and then exactly one level, and cube faces must be square.
    switch (d.textureType)
    {
    case kMTLTextureType2D:
        return d.depth == 1 && d.sampleCount == 1 &&
               d.mipmapLevelCount <= FullMipCount(std::max(d.width, d.height));
    case kMTLTextureType2DMultisample:
        // The count is capped at 31 before the shift because shifting a 32-bit value by 32 or more
        // is undefined.
        return d.depth == 1 && d.sampleCount > 1 && d.mipmapLevelCount == 1 &&
               (g_State.sampleCountBits & (1u << std::min(d.sampleCount, 31u))) != 0;
    case kMTLTextureTypeCube:
        return d.depth == 1 && d.sampleCount == 1 && d.width == d.height &&
               d.mipmapLevelCount <= FullMipCount(d.width);
    case kMTLTextureType3D:
        return d.sampleCount == 1 &&
               d.mipmapLevelCount <= FullMipCount(std::max({d.width, d.height, d.depth}));
    default:
        return false;
    }
}

// Number of separate images per mip level: six faces for a cube, otherwise arrayLength, which
// Valid holds to 1. The depth of a 3D texture does not count here; its layers sit together inside
// one image.
uint32_t SliceCount(const MetalTextureDescriptor& d)
{
    return d.textureType == kMTLTextureTypeCube ? 6 : d.arrayLength;
}

// Lets callers pass a null error pointer when they do not want the details.
void CopyError(MetalError* out, const MetalError& error)
{
    if (out != nullptr)
        *out = error;
}

// Converts by moving the bits over: the exponent is rebiased from 127 to 15 and the low 13
// mantissa bits are cut off, not rounded. For 1.0f the exponent field 127 becomes 15, giving
// 0x3C00; 0.5f gives 0x3800.
uint16_t FloatToHalf(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    const uint32_t sign = (bits >> 16) & 0x8000u;
    const int32_t exponent = int32_t((bits >> 23) & 0xFF) - 127 + 15;
    const uint32_t mantissa = bits & 0x7FFFFFu;
    // Values below the smallest normal half become zero with the sign kept; no subnormal halves
    // are produced.
    if (exponent <= 0)
        return uint16_t(sign);
    // Exponent 31 is reserved in a half, so magnitudes from 65536 up become infinity.
    if (exponent >= 31)
        return uint16_t(sign | 0x7C00u);
    return uint16_t(sign | (uint32_t(exponent) << 10) | (mantissa >> 13));
}

// Clamps to 0..1, applies the sRGB curve if asked, then rounds to the nearest step. An input of
// 0.5 gives 128 when linear and 188 when sRGB.
uint8_t Unorm8(double value, bool srgb)
{
    double v = std::clamp(value, 0.0, 1.0);
    if (srgb)
        v = v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055;
    return uint8_t(std::lround(v * 255.0));
}
} // namespace

namespace metal_standin
{
std::atomic<bool> g_Logging{true};

// Formats into a fixed buffer before taking the lock, so the lock is held only for the append.
// Text beyond 511 characters is cut off. The g_Logging switch is not looked at here, while
// RecordDraw does test it.
void LogLine(const char* format, ...)
{
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    std::lock_guard<std::mutex> lock(g_State.logLock);
    g_State.log.push_back(text);
}

void RecordDraw(const MetalDrawRecord& record)
{
    if (!LoggingOn())
        return;
    std::lock_guard<std::mutex> lock(g_State.logLock);
    g_State.draws.push_back(record);
}

// Relaxed order is enough because the counter is only a tally; no other data is published through
// it.
void CountLive(int delta)
{
    g_State.live.fetch_add(delta, std::memory_order_relaxed);
}

// Bytes in one row of blocks, with partial blocks rounded up. ETC2_RGB8 at width 10 needs (10 + 3)
// / 4 = 3 blocks, or 24 bytes. PVRTC 4BPP at width 4 would need one block but is raised to two, or
// 16 bytes. An unknown format gives 0.
size_t RowBytes(uint32_t pixelFormat, uint32_t width)
{
    const FormatInfo* info = FindFormat(pixelFormat);
    if (info == nullptr)
        return 0;
    const uint32_t blocks = std::max((width + info->blockWidth - 1) / info->blockWidth, info->minBlocks);
    return size_t(blocks) * info->bytes;
}

// Rows are rounded up and held to the minimum in the same way as columns in RowBytes, so a 4x4
// PVRTC 4BPP level takes 16 * 2 = 32 bytes. LocateRegion divides this result back into rows and
// relies on both using the same rounding.
size_t LevelBytes(uint32_t pixelFormat, uint32_t width, uint32_t height, uint32_t depth)
{
    const FormatInfo* info = FindFormat(pixelFormat);
    if (info == nullptr)
        return 0;
    const uint32_t rows = std::max((height + info->blockHeight - 1) / info->blockHeight, info->minBlocks);
    return RowBytes(pixelFormat, width) * rows * depth;
}

// Halves once per level and stops at 1, so a width of 5 gives 5, 2, 1 and then stays at 1.
// Non-square textures need the floor, since their shorter side reaches 1 before the chain ends.
uint32_t LevelWidth(const MetalTexture* texture, uint32_t level)
{
    return std::max(texture->descriptor.width >> level, 1u);
}

uint32_t LevelHeight(const MetalTexture* texture, uint32_t level)
{
    return std::max(texture->descriptor.height >> level, 1u);
}

uint32_t LevelDepth(const MetalTexture* texture, uint32_t level)
{
    return std::max(texture->descriptor.depth >> level, 1u);
}

// Finds the bytes of one level of one slice. Images are stored slice by slice with all levels of a
// slice together: with 3 levels, slice 2 level 1 is at 2 * 3 + 1 = 7. Out-of-range arguments give
// null, but the texture itself must not be null. The pointer is into the texture's own storage and
// must not outlive it.
std::vector<uint8_t>* Image(MetalTexture* texture, uint32_t level, uint32_t slice)
{
    const MetalTextureDescriptor& d = texture->descriptor;
    if (level >= d.mipmapLevelCount || slice >= SliceCount(d))
        return nullptr;
    const size_t index = size_t(slice) * d.mipmapLevelCount + level;
    return index < texture->images.size() ? &texture->images[index] : nullptr;
}

// The const_cast only reuses the lookup above, which changes nothing, and the result is const
// again for the caller.
const std::vector<uint8_t>* Image(const MetalTexture* texture, uint32_t level, uint32_t slice)
{
    return Image(const_cast<MetalTexture*>(texture), level, slice);
}

// Builds one texel in the texture's own format and repeats it over the whole image, including all
// depth layers of a 3D level. Colour formats use c, Depth32Float uses depth and Stencil8 uses
// stencil. A level or slice that does not exist is silently ignored.
void FillClear(MetalTexture* texture, uint32_t level, uint32_t slice, const MetalClearColor& c, double depth,
               uint32_t stencil)
{
    std::vector<uint8_t>* image = Image(texture, level, slice);
    if (image == nullptr)
        return;
    const uint32_t format = texture->descriptor.pixelFormat;
    // Large enough for the widest texel, four 32-bit channels. Starting from zero is what makes
    // the default case clear to zero.
    uint8_t texel[16] = {};
    const float floats[4] = {float(c.red), float(c.green), float(c.blue), float(c.alpha)};
    switch (format)
    {
    case kMTLPixelFormatBGRA8Unorm:
    case kMTLPixelFormatBGRA8Unorm_sRGB:
    {
        const bool srgb = format == kMTLPixelFormatBGRA8Unorm_sRGB;
        // Blue comes first in memory for this format. Alpha is passed as linear even for sRGB,
        // because the sRGB curve applies to colour channels only.
        const uint8_t bgra[4] = {Unorm8(c.blue, srgb), Unorm8(c.green, srgb), Unorm8(c.red, srgb),
                                 Unorm8(c.alpha, false)};
        std::memcpy(texel, bgra, 4);
        break;
    }
    case kMTLPixelFormatRGBA8Unorm:
    case kMTLPixelFormatRGBA8Unorm_sRGB:
    {
        const bool srgb = format == kMTLPixelFormatRGBA8Unorm_sRGB;
        const uint8_t rgba[4] = {Unorm8(c.red, srgb), Unorm8(c.green, srgb), Unorm8(c.blue, srgb),
                                 Unorm8(c.alpha, false)};
        std::memcpy(texel, rgba, 4);
        break;
    }
    case kMTLPixelFormatR8Unorm:
    case kMTLPixelFormatR8Unorm_sRGB:
        texel[0] = Unorm8(c.red, format == kMTLPixelFormatR8Unorm_sRGB);
        break;
    // All four channels are written for the one- and two-channel formats too; the copy into the
    // image later takes only the format's own byte count, so the surplus is dropped. The 32-bit
    // float formats below do the same.
    case kMTLPixelFormatRGBA16Float:
    case kMTLPixelFormatRG16Float:
    case kMTLPixelFormatR16Float:
        for (int i = 0; i < 4; ++i)
        {
            const uint16_t half = FloatToHalf(floats[i]);
            std::memcpy(texel + 2 * i, &half, 2);
        }
        break;
    case kMTLPixelFormatRGBA32Float:
    case kMTLPixelFormatRG32Float:
    case kMTLPixelFormatR32Float:
        std::memcpy(texel, floats, sizeof(floats));
        break;
    case kMTLPixelFormatDepth32Float:
    {
        const float value = float(depth);
        std::memcpy(texel, &value, 4);
        break;
    }
    case kMTLPixelFormatStencil8:
        // Keeps only the low eight bits of the stencil value.
        texel[0] = uint8_t(stencil);
        break;
    default:
        break; // other formats clear to zero
    }
    // Zero here means a block-compressed format, for which a single texel cannot be written, so
    // the image is filled with zero bytes instead.
    const uint32_t bytes = MetalPixelFormatBytes(format);
    if (bytes == 0)
    {
        std::fill(image->begin(), image->end(), uint8_t(0));
        return;
    }
    // One texel, then the filled part doubled until the image is full.
    const size_t texels = image->size() / bytes;
    if (texels == 0)
        return;
    uint8_t* out = image->data();
    std::memcpy(out, texel, bytes);
    const size_t total = texels * bytes;
    // With 4-byte texels and a 40-byte image the filled part grows 4, 8, 16, 32, 40. The step
    // never exceeds what is already filled, so source and destination do not overlap, as memcpy
    // requires.
    for (size_t filled = bytes; filled < total;)
    {
        const size_t step = std::min(filled, total - filled);
        std::memcpy(out + filled, out, step);
        filled += step;
    }
}
} // namespace metal_standin

using namespace metal_standin;

// Returns its argument so that a retain can be used inside an expression. Null passes through,
// which lets optional objects such as a missing fragment function be retained without a test.
MetalObject* MetalRetain(MetalObject* object)
{
    // The caller already holds a reference, so the object cannot vanish meanwhile and no ordering
    // is needed.
    if (object != nullptr)
        object->references.fetch_add(1, std::memory_order_relaxed);
    return object;
}

// Drops one reference and deletes the object with the last one; the pointer must not be used
// afterwards unless the caller holds another reference.
void MetalRelease(MetalObject* object)
{
    if (object == nullptr)
        return;
    // fetch_sub returns the count before the subtraction, so 1 means this was the last reference.
    // Acquire-release order makes the other threads' earlier work on the object visible before it
    // is destroyed.
    if (object->references.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        CountLive(-1);
        // The delete goes through a MetalObject pointer, so the destructor of the base has to be
        // virtual for one like ~MetalRenderPipelineState to run.
        delete object;
    }
}

// Stores an empty label for a null one. Unlike MetalTextureSetLabel, this one leaves a line in the
// call log.
void MetalSetLabel(MetalObject* object, const char* label)
{
    if (object == nullptr)
        return;
    object->label = label != nullptr ? label : "";
    METAL_LOG("set label '%s'", object->label.c_str());
}

// Gives back the two references taken in MetalDeviceNewRenderPipelineState. The fragment function
// may be null, which MetalRelease accepts.
MetalRenderPipelineState::~MetalRenderPipelineState()
{
    MetalRelease(descriptor.vertexFunction);
    MetalRelease(descriptor.fragmentFunction);
}

// Taking the framework away also unloads the bundle. Bringing it back does not reload it, so
// MetalBundleLoad has to be called again before a device can be made. Devices already created are
// left alone.
void MetalSetSystemAvailability(bool framework, bool device)
{
    g_State.frameworkPresent = framework;
    g_State.devicePresent = device;
    if (!framework)
        g_State.bundleLoaded = false;
}

// The flag is overwritten on each call, so a failed load, for example with a wrong path, also
// undoes an earlier successful one.
bool MetalBundleLoad(const char* path)
{
    g_State.bundleLoaded =
        g_State.frameworkPresent && path != nullptr && std::strcmp(path, kFrameworkPath) == 0;
    METAL_LOG("bundle load %s: %s", path != nullptr ? path : "(null)",
              g_State.bundleLoaded ? "loaded" : "absent");
    return g_State.bundleLoaded;
}

void MetalBundleUnload()
{
    METAL_LOG("bundle unload");
    g_State.bundleLoaded = false;
}

bool MetalBundleIsLoaded()
{
    return g_State.bundleLoaded;
}

// Finds a class only while the bundle is loaded. The result points into the static table, so the
// caller does not own it. Only a failed lookup is logged.
const MetalClass* MetalClassNamed(const char* name)
{
    if (g_State.bundleLoaded && name != nullptr)
        for (const MetalClass& entry : kClasses)
            if (std::strcmp(entry.name, name) == 0)
                return &entry;
    METAL_LOG("class named %s: none", name != nullptr ? name : "(null)");
    return nullptr;
}

// Affects devices created from now on; an existing device keeps the name it was given at creation.
void MetalSetDeviceName(const char* name)
{
    g_State.deviceName = name != nullptr ? name : "";
}

void MetalSetSampleCountSupport(bool responds, uint32_t countBits)
{
    g_State.respondsToSampleCount = responds;
    // Bit 1 is forced on, so a single sample is supported whatever the caller passes: countBits of
    // 0x10 becomes 0x12, meaning 1 and 4.
    g_State.sampleCountBits = countBits | 2u;
}

// Needs both a loaded bundle and an available device, and returns null otherwise. Each call makes
// a separate object which the caller must release.
MetalDevice* MetalCreateSystemDefaultDevice()
{
    if (!g_State.bundleLoaded || !g_State.devicePresent)
    {
        METAL_LOG("default device: none");
        return nullptr;
    }
    METAL_LOG("default device");
    MetalDevice* device = Make<MetalDevice>();
    device->name = g_State.deviceName;
    return device;
}

void MetalDeviceRelease(MetalDevice* device)
{
    MetalRelease(device);
}

bool MetalDeviceRespondsToSupportsTextureSampleCount(const MetalDevice* device)
{
    return device != nullptr && g_State.respondsToSampleCount;
}

// Callers are expected to ask MetalDeviceRespondsToSupportsTextureSampleCount first; a query made
// when that would say no is logged as refused, so a skipped check shows up in the log.
bool MetalDeviceSupportsTextureSampleCount(const MetalDevice* device, uint32_t count)
{
    if (device == nullptr || !g_State.respondsToSampleCount)
    {
        METAL_LOG("supportsTextureSampleCount refused: not answered");
        return false;
    }
    // The range test comes first because a shift by 32 or more is undefined.
    return count < 32 && (g_State.sampleCountBits & (1u << count)) != 0;
}

MetalCommandQueue* MetalDeviceNewCommandQueue(MetalDevice* device)
{
    if (device == nullptr)
        return nullptr;
    METAL_LOG("new command queue");
    ++device->queues;
    MetalCommandQueue* queue = Make<MetalCommandQueue>();
    // Assigned without MetalRetain, so this function adds no reference to the device on the
    // queue's behalf.
    queue->device = device;
    return queue;
}

void MetalCommandQueueRelease(MetalCommandQueue* queue)
{
    MetalRelease(queue);
}

MetalBuffer* MetalDeviceNewBuffer(MetalDevice* device, size_t length, uint32_t options)
{
    return MetalDeviceNewBufferWithBytes(device, nullptr, length, options);
}

// Creates a buffer of exactly length bytes and copies the data in when bytes is not null, so the
// caller may free its copy afterwards. Zero lengths and any options other than 0 are refused with
// null.
MetalBuffer* MetalDeviceNewBufferWithBytes(MetalDevice* device, const void* bytes, size_t length,
                                           uint32_t options)
{
    if (device == nullptr || length == 0 || options != 0)
    {
        METAL_LOG("new buffer refused: length %zu options %u", length, options);
        return nullptr;
    }
    METAL_LOG("new buffer %zu%s", length, bytes != nullptr ? " with bytes" : "");
    MetalBuffer* buffer = Make<MetalBuffer>();
    buffer->bytes.resize(length); // undefined contents, as the framework's
    if (bytes != nullptr)
        std::memcpy(buffer->bytes.data(), bytes, length);
    return buffer;
}

// Gives direct access to the buffer's storage, so writes through the pointer change the buffer at
// once. It is valid only as long as the buffer lives.
void* MetalBufferContents(MetalBuffer* buffer)
{
    return buffer != nullptr ? buffer->bytes.data() : nullptr;
}

size_t MetalBufferLength(const MetalBuffer* buffer)
{
    return buffer != nullptr ? buffer->bytes.size() : 0;
}

// Bytes per texel, or 0 for both unknown and block-compressed formats, since a compressed texel
// has no size of its own. FillClear uses the 0 to tell them apart.
uint32_t MetalPixelFormatBytes(uint32_t pixelFormat)
{
    const FormatInfo* info = FindFormat(pixelFormat);
    return info != nullptr && info->blockWidth == 1 ? info->bytes : 0;
}

// Allocates every level of every slice up front and fills it with zeros. An 8x8 RGBA8 texture with
// 4 levels gets images of 256, 64, 16 and 4 bytes. Descriptors that Valid rejects give null and a
// log line.
MetalTexture* MetalDeviceNewTexture(MetalDevice* device, const MetalTextureDescriptor& d)
{
    if (device == nullptr || !Valid(d))
    {
        METAL_LOG("new texture refused: type %u format %u %ux%ux%u mips %u samples %u", d.textureType,
                  d.pixelFormat, d.width, d.height, d.depth, d.mipmapLevelCount, d.sampleCount);
        return nullptr;
    }
    METAL_LOG("new texture: type %u format %u %ux%u samples %u", d.textureType, d.pixelFormat, d.width,
              d.height, d.sampleCount);
    MetalTexture* texture = Make<MetalTexture>();
    texture->descriptor = d;
    const uint32_t slices = SliceCount(d);
    // Must come before the loop: Image returns null for an index beyond this vector, and the loop
    // uses its result without a test.
    texture->images.resize(size_t(slices) * d.mipmapLevelCount);
    for (uint32_t slice = 0; slice < slices; ++slice)
        for (uint32_t level = 0; level < d.mipmapLevelCount; ++level)
            Image(texture, level, slice)
                ->assign(LevelBytes(d.pixelFormat, LevelWidth(texture, level), LevelHeight(texture, level),
                                    LevelDepth(texture, level)),
                         0);
    return texture;
}

void MetalTextureSetLabel(MetalTexture* texture, const char* label)
{
    if (texture != nullptr)
        texture->label = label != nullptr ? label : "";
}

// Requires a non-null texture. The reference is to the texture's own string and ends with it.
const std::string& MetalTextureGetLabel(const MetalTexture* texture)
{
    return texture->label;
}

const MetalTextureDescriptor& MetalTextureGetDescriptor(const MetalTexture* texture)
{
    return texture->descriptor;
}

// A texture owned by a drawable is left untouched, so calling this on one neither drops a
// reference nor destroys it.
void MetalTextureRelease(MetalTexture* texture)
{
    if (texture == nullptr || texture->ownedByDrawable)
        return;
    MetalRelease(texture);
}

namespace
{
// Where a region lies in a level, in block rows and bytes; false when it
// reaches outside.
struct RegionSpan
{
    // Rows are counted in blocks, not texels. slicePitch is the distance between two depth layers
    // of the level.
    size_t firstRow, rows, rowOffset, rowBytes, levelRowBytes, slicePitch;
};

// Translates a texel region into byte offsets for both copy directions. It refuses empty regions,
// regions that reach past the level and those that do not start on a block boundary. The span is
// filled in only on success.
bool LocateRegion(const MetalTexture* texture, const MetalRegion& r, uint32_t level, RegionSpan& span)
{
    const FormatInfo* info = FindFormat(texture->descriptor.pixelFormat);
    if (info == nullptr || level >= texture->descriptor.mipmapLevelCount || r.width == 0 || r.height == 0 ||
        r.depth == 0)
        return false;
    // The sums are made in 64 bits because x + width could wrap around in 32 bits and then look as
    // if it were inside the level.
    const uint64_t w = LevelWidth(texture, level), h = LevelHeight(texture, level),
                   d = LevelDepth(texture, level);
    if (uint64_t(r.x) + r.width > w || uint64_t(r.y) + r.height > h || uint64_t(r.z) + r.depth > d)
        return false;
    // Only the start has to be aligned. The end may fall inside a block, as it must at the edge of
    // a 10-texel-wide level with 4-texel blocks.
    if (r.x % info->blockWidth != 0 || r.y % info->blockHeight != 0)
        return false;
    // For a 16x16 ETC2_RGB8 level and a region at x 4, y 8 of 8x8 texels: levelRowBytes is 32,
    // rowOffset 8, rowBytes 16, firstRow 2, levelRows 4, rows 2 and slicePitch 128.
    span.levelRowBytes = RowBytes(info->format, uint32_t(w));
    span.rowOffset = size_t(r.x / info->blockWidth) * info->bytes;
    // RowBytes never goes below the format's minimum, so a one-block PVRTC region counts as two
    // blocks. At x 4 in an 8-texel-wide 4BPP level that is 16 bytes with only 8 left in the row;
    // the cut stops the copy from running into the next row.
    span.rowBytes = std::min(RowBytes(info->format, r.width), span.levelRowBytes - span.rowOffset);
    span.firstRow = r.y / info->blockHeight;
    const size_t levelRows = LevelBytes(info->format, uint32_t(w), uint32_t(h), 1) / span.levelRowBytes;
    span.rows =
        std::min(size_t((r.height + info->blockHeight - 1) / info->blockHeight), levelRows - span.firstRow);
    span.slicePitch = span.levelRowBytes * levelRows;
    return true;
}
} // namespace

// Copies caller data into one level of one slice, row by row. A bytesPerRow of 0 means tightly
// packed rows, and a bytesPerImage of 0 means layers follow each other directly. Nothing is
// written when the call is refused.
bool MetalTextureReplaceRegion(MetalTexture* texture, const MetalRegion& region, uint32_t level,
                               uint32_t slice, const void* bytes, size_t bytesPerRow, size_t bytesPerImage)
{
    RegionSpan span{};
    std::vector<uint8_t>* image = texture != nullptr ? Image(texture, level, slice) : nullptr;
    // LocateRegion has to run before the row pitch is compared, since it is what fills in
    // span.rowBytes.
    if (image == nullptr || bytes == nullptr || !LocateRegion(texture, region, level, span) ||
        (bytesPerRow != 0 && bytesPerRow < span.rowBytes))
    {
        METAL_LOG("replaceRegion refused: {%u, %u, %u; %u, %u, %u} level %u slice %u row bytes %zu", region.x,
                  region.y, region.z, region.width, region.height, region.depth, level, slice, bytesPerRow);
        return false;
    }
    const size_t pitch = bytesPerRow != 0 ? bytesPerRow : span.rowBytes;
    // Counted in block rows. For a 4x4x2 RGBA8 region with both pitches 0, pitch is 16 and
    // imagePitch 64, so the second layer is read from byte 64 of the source.
    const size_t imagePitch = bytesPerImage != 0 ? bytesPerImage : pitch * span.rows;
    const uint8_t* source = static_cast<const uint8_t*>(bytes);
    for (uint32_t z = 0; z < region.depth; ++z)
        for (size_t row = 0; row < span.rows; ++row)
            std::memcpy(image->data() + (region.z + z) * span.slicePitch +
                            (span.firstRow + row) * span.levelRowBytes + span.rowOffset,
                        source + z * imagePitch + row * pitch, span.rowBytes);
    METAL_LOG("replaceRegion {%u, %u, %u; %u, %u, %u} level %u slice %u", region.x, region.y, region.z,
              region.width, region.height, region.depth, level, slice);
    return true;
}

// Reads back from slice 0 only, and one depth layer at a time, chosen by region.z. Unlike in
// MetalTextureReplaceRegion, a bytesPerRow of 0 is refused, because it is smaller than any real
// row.
bool MetalTextureGetBytes(const MetalTexture* texture, void* bytes, size_t bytesPerRow,
                          const MetalRegion& region, uint32_t level)
{
    RegionSpan span{};
    const std::vector<uint8_t>* image = texture != nullptr ? Image(texture, level, 0) : nullptr;
    if (image == nullptr || bytes == nullptr || region.depth != 1 ||
        !LocateRegion(texture, region, level, span) || bytesPerRow < span.rowBytes)
    {
        METAL_LOG("getBytes refused: {%u, %u, %u; %u, %u, %u} level %u row bytes %zu", region.x, region.y,
                  region.z, region.width, region.height, region.depth, level, bytesPerRow);
        return false;
    }
    uint8_t* destination = static_cast<uint8_t*>(bytes);
    for (size_t row = 0; row < span.rows; ++row)
        std::memcpy(destination + row * bytesPerRow,
                    image->data() + region.z * span.slicePitch + (span.firstRow + row) * span.levelRowBytes +
                        span.rowOffset,
                    span.rowBytes);
    METAL_LOG("getBytes {%u, %u; %u, %u} level %u", region.x, region.y, region.width, region.height, level);
    return true;
}

// Makes the next MetalDeviceNewLibraryWithSource call fail with these texts, whatever source it
// gets. A second injection before that call replaces the first.
void MetalInjectCompileError(const char* description, const char* reason)
{
    g_State.compileErrorPending = true;
    g_State.compileError =
        MetalError{description != nullptr ? description : "", reason != nullptr ? reason : ""};
}

void MetalInjectPipelineError(const char* description, const char* reason)
{
    g_State.pipelineErrorPending = true;
    g_State.pipelineError =
        MetalError{description != nullptr ? description : "", reason != nullptr ? reason : ""};
}

namespace
{
// The source's tokens, as far as the finder needs them: identifiers and
// single punctuation characters; comments, strings and numbers dropped.
struct Token
{
    // Points into the source text without copying it, so the text must outlive the tokens.
    const char* begin;
    size_t length;
    bool identifier;
};

bool IsIdentStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool IsIdentChar(char c)
{
    return IsIdentStart(c) || (c >= '0' && c <= '9');
}

// A single forward pass. Dropping comments and strings keeps a bracket or the word vertex inside
// them from misleading CheckBrackets and MetalFindFunctions.
std::vector<Token> Tokenize(const char* s, size_t n)
{
    std::vector<Token> tokens;
    size_t i = 0;
    while (i < n)
    {
        const char c = s[i];
        if (c == '/' && i + 1 < n && s[i + 1] == '/')
        {
            while (i < n && s[i] != '\n')
                ++i;
        }
        else if (c == '/' && i + 1 < n && s[i + 1] == '*')
        {
            i += 2;
            while (i + 1 < n && !(s[i] == '*' && s[i + 1] == '/'))
                ++i;
            // Steps over the closing marker. For an unterminated comment the minimum holds the
            // index at the end of the text.
            i = std::min(n, i + 2);
        }
        else if (c == '"' || c == '\'')
        {
            ++i;
            // A backslash takes the next character with it, so an escaped quote does not end the
            // string.
            while (i < n && s[i] != c)
                i += (s[i] == '\\' && i + 1 < n) ? 2 : 1;
            ++i;
        }
        else if (IsIdentStart(c))
        {
            const size_t start = i;
            while (i < n && IsIdentChar(s[i]))
                ++i;
            tokens.push_back({s + start, i - start, true});
        }
        else if (c >= '0' && c <= '9')
        {
            // Takes letters as well, so suffixes and hex digits, as in 0.5f or 0x1F, do not come
            // out as identifiers.
            while (i < n && (IsIdentChar(s[i]) || s[i] == '.'))
                ++i;
        }
        else
        {
            if (c > ' ')
                tokens.push_back({s + i, 1, false});
            ++i;
        }
    }
    return tokens;
}

// Compares lengths first, since tokens are not null-terminated and a prefix must not count as a
// match.
bool Is(const Token& token, const char* text)
{
    return token.length == std::strlen(text) && std::memcmp(token.begin, text, token.length) == 0;
}

// Skips one type name (with namespaces and template arguments) from index i;
// returns the index after it, or npos.
size_t SkipType(const std::vector<Token>& t, size_t i)
{
    constexpr size_t npos = size_t(-1);
    if (i >= t.size() || !t[i].identifier)
        return npos;
    ++i;
    while (true)
    {
        // Punctuation arrives one character at a time, so a scope operator is two colon tokens.
        // The bounds test covers all three tokens before they are read.
        if (i + 2 < t.size() && Is(t[i], ":") && Is(t[i + 1], ":") && t[i + 2].identifier)
        {
            i += 3;
            continue;
        }
        if (i < t.size() && Is(t[i], "<"))
        {
            // Counts nesting, so array<vec<float, 2>, 3> goes 1, 2, 1, 0 and ends at the outer
            // bracket. A closing >> needs no special case because it is two tokens.
            int depth = 0;
            for (; i < t.size(); ++i)
            {
                if (Is(t[i], "<"))
                    ++depth;
                else if (Is(t[i], ">") && --depth == 0)
                    break;
            }
            if (i >= t.size())
                return npos;
            ++i;
            continue;
        }
        return i;
    }
}

// Returns null when brackets match, otherwise a static message that must not be freed. The stack
// makes the order count, so "([)]" fails at the first closing bracket. Angle brackets are ignored
// because they also serve as comparison operators.
const char* CheckBrackets(const char* s, size_t n)
{
    std::vector<char> open;
    for (const Token& token : Tokenize(s, n))
    {
        if (token.identifier)
            continue;
        const char c = *token.begin;
        if (c == '(' || c == '[' || c == '{')
            open.push_back(c);
        else if (c == ')' || c == ']' || c == '}')
        {
            const char expected = c == ')' ? '(' : c == ']' ? '[' : '{';
            if (open.empty() || open.back() != expected)
                return "unbalanced brackets";
            open.pop_back();
        }
    }
    return open.empty() ? nullptr : "expected '}'";
}
} // namespace

// Looks for a vertex, fragment or kernel keyword followed by a type, a name and an opening
// parenthesis. In "vertex VertexOut mainVS(" the type is skipped and mainVS is recorded as a
// vertex function. Other uses of those words fail the pattern and are passed over. Results keep
// source order, duplicates included.
std::vector<MetalFunctionInfo> MetalFindFunctions(const char* source, size_t length)
{
    std::vector<MetalFunctionInfo> functions;
    if (source == nullptr)
        return functions;
    const std::vector<Token> t = Tokenize(source, length);
    for (size_t i = 0; i < t.size(); ++i)
    {
        uint32_t kind = 0;
        if (Is(t[i], "vertex"))
            kind = kMetalFunctionVertex;
        else if (Is(t[i], "fragment"))
            kind = kMetalFunctionFragment;
        else if (Is(t[i], "kernel"))
            kind = kMetalFunctionKernel;
        if (kind == 0)
            continue;
        const size_t name = SkipType(t, i + 1);
        // SkipType may return an index equal to the token count, so the bounds are tested before
        // either token is read.
        if (name == size_t(-1) || name + 1 >= t.size() || !t[name].identifier || !Is(t[name + 1], "("))
            continue;
        functions.push_back(MetalFunctionInfo{std::string(t[name].begin, t[name].length), kind});
        i = name + 1;
    }
    return functions;
}

// Returns null and fills in error if the source is refused. Passing means only that the text is
// non-empty ASCII with matching brackets; the shader code itself is not otherwise checked.
MetalLibrary* MetalDeviceNewLibraryWithSource(MetalDevice* device, const char* source, size_t length,
                                              MetalError* error)
{
    MetalError failure;
    // Tested before the arguments, so an injected error is used up even by a call that would have
    // failed anyway.
    if (g_State.compileErrorPending)
    {
        g_State.compileErrorPending = false;
        failure = g_State.compileError;
    }
    else if (device == nullptr || source == nullptr || length == 0)
        failure = MetalError{"Compilation failed", "empty source"};
    else if (std::any_of(source, source + length,
                         [](char c) { return (static_cast<unsigned char>(c) & 0x80) != 0; }))
        failure = MetalError{"Compilation failed", "source is not ASCII"};
    else if (const char* bracket = CheckBrackets(source, length))
        failure = MetalError{"Compilation failed", bracket};
    if (!failure.localizedDescription.empty() || !failure.localizedFailureReason.empty())
    {
        METAL_LOG("new library refused: %s", failure.localizedFailureReason.c_str());
        CopyError(error, failure);
        return nullptr;
    }
    MetalLibrary* library = Make<MetalLibrary>();
    library->functions = MetalFindFunctions(source, length);
    METAL_LOG("new library: %zu functions", library->functions.size());
    return library;
}

// The first function of that name wins. The info is copied into the new object, so the function
// stays usable after the library is released.
MetalFunction* MetalLibraryNewFunctionWithName(MetalLibrary* library, const char* name)
{
    if (library != nullptr && name != nullptr)
        for (const MetalFunctionInfo& info : library->functions)
            if (info.name == name)
            {
                METAL_LOG("new function %s", name);
                MetalFunction* function = Make<MetalFunction>();
                function->info = info;
                return function;
            }
    METAL_LOG("new function %s: none", name != nullptr ? name : "(null)");
    return nullptr;
}

// Checks run from an injected error to the functions and then the sample count. The null test on
// the vertex function must precede the kind test, which reads through it. The fragment function is
// optional.
MetalRenderPipelineState* MetalDeviceNewRenderPipelineState(MetalDevice* device,
                                                            const MetalRenderPipelineDescriptor& d,
                                                            MetalError* error)
{
    MetalError failure;
    if (g_State.pipelineErrorPending)
    {
        g_State.pipelineErrorPending = false;
        failure = g_State.pipelineError;
    }
    else if (device == nullptr || d.vertexFunction == nullptr)
        failure = MetalError{"Invalid pipeline", "no vertex function"};
    else if (d.vertexFunction->info.kind != kMetalFunctionVertex ||
             (d.fragmentFunction != nullptr && d.fragmentFunction->info.kind != kMetalFunctionFragment))
        failure = MetalError{"Invalid pipeline", "function of the wrong kind"};
    else if (d.sampleCount == 0 || d.sampleCount > 8)
        failure = MetalError{"Invalid pipeline", "sample count"};
    if (!failure.localizedDescription.empty() || !failure.localizedFailureReason.empty())
    {
        METAL_LOG("new pipeline refused: %s", failure.localizedFailureReason.c_str());
        CopyError(error, failure);
        return nullptr;
    }
    METAL_LOG("new pipeline '%s'", d.label.c_str());
    MetalRenderPipelineState* state = Make<MetalRenderPipelineState>();
    state->descriptor = d;
    // The descriptor copy holds plain pointers to the functions, so the state takes its own
    // references; the caller may then release its functions while the pipeline is still in use.
    // The destructor undoes this.
    MetalRetain(d.vertexFunction);
    MetalRetain(d.fragmentFunction);
    return state;
}

MetalDepthStencilState* MetalDeviceNewDepthStencilState(MetalDevice* device,
                                                        const MetalDepthStencilDescriptor& d)
{
    if (device == nullptr)
        return nullptr;
    METAL_LOG("new depth-stencil state '%s'", d.label.c_str());
    MetalDepthStencilState* state = Make<MetalDepthStencilState>();
    state->descriptor = d;
    return state;
}

// Anisotropy must lie between 1 and 16, where 1 means none; a descriptor left at 0 is refused.
MetalSamplerState* MetalDeviceNewSamplerState(MetalDevice* device, const MetalSamplerDescriptor& d)
{
    if (device == nullptr || d.maxAnisotropy == 0 || d.maxAnisotropy > 16)
    {
        METAL_LOG("new sampler refused: anisotropy %u", d.maxAnisotropy);
        return nullptr;
    }
    METAL_LOG("new sampler '%s'", d.label.c_str());
    MetalSamplerState* state = Make<MetalSamplerState>();
    state->descriptor = d;
    return state;
}

// Refers to the live log, not a snapshot: later calls add to it and MetalClearCallLog empties it.
// Copy it to compare before and after.
const std::vector<std::string>& MetalGetCallLog()
{
    return g_State.log;
}

// Empties the draw records along with the call lines; the switches, pending errors and live count
// stay as they are.
void MetalClearCallLog()
{
    std::lock_guard<std::mutex> lock(g_State.logLock);
    g_State.log.clear();
    g_State.draws.clear();
}

// Counts lines that begin with the prefix. "new texture" counts refused textures too, while "new
// texture:" counts only those created. An empty prefix matches each line.
int MetalCountCalls(const char* prefix)
{
    std::lock_guard<std::mutex> lock(g_State.logLock);
    const size_t length = std::strlen(prefix);
    return int(std::count_if(g_State.log.begin(), g_State.log.end(),
                             [&](const std::string& line) { return line.compare(0, length, prefix) == 0; }));
}

const std::vector<MetalDrawRecord>& MetalGetDrawLog()
{
    return g_State.draws;
}

// Turning logging off keeps what is already recorded; use MetalClearCallLog to drop it.
void MetalSetLogging(bool on)
{
    g_Logging.store(on, std::memory_order_relaxed);
}

// Comparing the value before and after a piece of work shows whether it released what it created.
int MetalLiveObjectCount()
{
    return g_State.live.load(std::memory_order_relaxed);
}
