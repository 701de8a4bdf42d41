// The texture registry, render surfaces, texture uploads and read-back.
#include <algorithm>
#include <vector>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gfxdevice/GraphicsCaps.h"
#include "runtime/gfxdevice/metal/GfxDeviceMetalInternal.h"
#include "runtime/graphics/image/Image.h"
#include "runtime/graphics/image/TextureDecompression.h"

namespace
{
// Registry entries come from blocks of 255, free entries chained through
// their first byte.
struct EntryBlock
{
    // Entries sit inside the block and blocks are never moved, so a MetalTextureEntry pointer
    // stays valid until the entry is released or the pool is destroyed.
    MetalTextureEntry entries[255];
    EntryBlock* next;
    // Index of the first free entry. Once all 255 are taken it holds 255, which is no valid index,
    // so freeCount must be tested before head is used.
    uint8_t head;
    // Goes from 0 to 255, which just fits a byte; 0 marks a full block.
    uint8_t freeCount;
};

// Hands out the records whose addresses the texture ID map stores as integers. Blocks are added
// when the others are full and are kept until the pool is destroyed, so emptied blocks get reused.
// Nothing here locks, so callers must not allocate and release at the same time.
struct MetalTextureEntryPool
{
    // Head of the list that owns the blocks; the two pointers below are shortcuts into that list
    // and own nothing.
    EntryBlock* first = nullptr;
    EntryBlock* lastAllocated = nullptr;
    // Tried first on release, so a run of releases from one block needs no walk over the list.
    EntryBlock* lastReleased = nullptr;

    static EntryBlock* NewBlock()
    {
        EntryBlock* block = static_cast<EntryBlock*>(TAVRO_MALLOC(kMemGfxDevice, sizeof(EntryBlock)));
        std::memset(static_cast<void*>(block), 0, sizeof(EntryBlock));
        // Entry i points at entry i + 1: entry 0 holds 1, entry 1 holds 2, and entry 254 holds
        // 255, the end of the chain. The link lies in the entry's own first byte, so it exists
        // only while the entry is free.
        for (int i = 0; i < 255; ++i)
            reinterpret_cast<uint8_t*>(&block->entries[i])[0] = uint8_t(i + 1);
        block->head = 0;
        block->freeCount = 255;
        return block;
    }

    // Takes the head of a block's free chain and returns the entry zeroed. The block used last is
    // tried first, then the list from its start, and a new block is made when none has room.
    MetalTextureEntry* Allocate()
    {
        EntryBlock* block =
            lastAllocated != nullptr && lastAllocated->freeCount > 0 ? lastAllocated : nullptr;
        for (EntryBlock* b = first; block == nullptr && b != nullptr; b = b->next)
            if (b->freeCount > 0)
                block = b;
        if (block == nullptr)
        {
            block = NewBlock();
            // Walks to the null link at the end of the list, which is first itself when the list
            // is empty, so the first block needs no special case.
            EntryBlock** tail = &first;
            while (*tail != nullptr)
                tail = &(*tail)->next;
            *tail = block;
        }
        lastAllocated = block;
        MetalTextureEntry* entry = &block->entries[block->head];
        // The link must be read before the entry is cleared, because clearing wipes it. In a fresh
        // block the first call returns entry 0 and moves head from 0 to 1.
        block->head = reinterpret_cast<uint8_t*>(entry)[0];
        --block->freeCount;
        std::memset(static_cast<void*>(entry), 0, sizeof(*entry));
        return entry;
    }

    // Puts the entry at the front of its block's chain, so it is the next one that block hands
    // out. The texture it refers to is not released here; callers do that first. Release an entry
    // once: a second call would link it to itself and count it twice.
    void Release(MetalTextureEntry* entry)
    {
        // An entry doesn't record its block, so the owner is found by testing whether the address
        // falls within a block's array.
        auto holds = [entry](const EntryBlock* b)
        { return b != nullptr && entry >= b->entries && entry < b->entries + 255; };
        EntryBlock* block = holds(lastReleased) ? lastReleased : nullptr;
        for (EntryBlock* b = first; block == nullptr && b != nullptr; b = b->next)
            if (holds(b))
                block = b;
        // A pointer that belongs to no block is ignored.
        if (block == nullptr)
            return;
        lastReleased = block;
        reinterpret_cast<uint8_t*>(entry)[0] = block->head;
        // The difference of the two pointers is the entry's index, 0 to 254, so it fits the byte.
        block->head = uint8_t(entry - block->entries);
        ++block->freeCount;
    }

    ~MetalTextureEntryPool()
    {
        // Frees the blocks alone. Textures still held by entries are not released here;
        // ReleaseAllTexturesMetal does that.
        while (first != nullptr)
        {
            // The link lives inside the block, so it has to be read before the block is freed.
            EntryBlock* next = first->next;
            TAVRO_FREE(kMemGfxDevice, first);
            first = next;
        }
    }
};
MetalTextureEntryPool g_Pool;

// Texture format -> (upload format, linear pixel format, sRGB pixel format).
struct UploadFormat
{
    // The key, which occurs once in the table.
    int format;
    // When this names another format, UploadTextureMetal converts the pixels on the CPU before
    // they go to the texture. Format 3 with upload 4 is converted; format 4 with upload 4 is
    // passed on as it is.
    int upload; // -1: unchanged
    uint32_t linear;
    // Chosen when the upload's colour space is 1. Formats with no sRGB variant in the table repeat
    // the linear one, so the choice makes no difference for them.
    uint32_t srgb;
};
// clang-format off
const UploadFormat kUploadFormats[] = {
    {1, 1, kMTLPixelFormatA8Unorm, kMTLPixelFormatA8Unorm},
    {2, 13, kMTLPixelFormatABGR4Unorm, kMTLPixelFormatABGR4Unorm},
    {13, 13, kMTLPixelFormatABGR4Unorm, kMTLPixelFormatABGR4Unorm},
    {3, 4, kMTLPixelFormatRGBA8Unorm, kMTLPixelFormatRGBA8Unorm_sRGB},
    {5, 4, kMTLPixelFormatRGBA8Unorm, kMTLPixelFormatRGBA8Unorm_sRGB},
    {8, 4, kMTLPixelFormatRGBA8Unorm, kMTLPixelFormatRGBA8Unorm_sRGB},
    {4, 4, kMTLPixelFormatRGBA8Unorm, kMTLPixelFormatRGBA8Unorm_sRGB},
    {6, -1, kMTLPixelFormatRGBA32Float, kMTLPixelFormatRGBA32Float},
    {20, -1, kMTLPixelFormatRGBA32Float, kMTLPixelFormatRGBA32Float},
    {7, 7, kMTLPixelFormatB5G6R5Unorm, kMTLPixelFormatB5G6R5Unorm},
    {9, 9, kMTLPixelFormatR16Unorm, kMTLPixelFormatR16Unorm},
    {14, 14, kMTLPixelFormatBGRA8Unorm, kMTLPixelFormatBGRA8Unorm_sRGB},
    {15, -1, kMTLPixelFormatR16Float, kMTLPixelFormatR16Float},
    {16, -1, kMTLPixelFormatRG16Float, kMTLPixelFormatRG16Float},
    {17, -1, kMTLPixelFormatRGBA16Float, kMTLPixelFormatRGBA16Float},
    {18, -1, kMTLPixelFormatR32Float, kMTLPixelFormatR32Float},
    {19, -1, kMTLPixelFormatRG32Float, kMTLPixelFormatRG32Float},
    {30, -1, kMTLPixelFormatPVRTC_RGB_2BPP, kMTLPixelFormatPVRTC_RGB_2BPP_sRGB},
    {31, -1, kMTLPixelFormatPVRTC_RGBA_2BPP, kMTLPixelFormatPVRTC_RGBA_2BPP_sRGB},
    {32, -1, kMTLPixelFormatPVRTC_RGB_4BPP, kMTLPixelFormatPVRTC_RGB_4BPP_sRGB},
    {33, -1, kMTLPixelFormatPVRTC_RGBA_4BPP, kMTLPixelFormatPVRTC_RGBA_4BPP_sRGB},
    {41, -1, kMTLPixelFormatEAC_R11Unorm, kMTLPixelFormatEAC_R11Unorm},
    {42, -1, kMTLPixelFormatEAC_R11Snorm, kMTLPixelFormatEAC_R11Snorm},
    {43, -1, kMTLPixelFormatEAC_RG11Unorm, kMTLPixelFormatEAC_RG11Unorm},
    {44, -1, kMTLPixelFormatEAC_RG11Snorm, kMTLPixelFormatEAC_RG11Snorm},
    {45, -1, kMTLPixelFormatETC2_RGB8, kMTLPixelFormatETC2_RGB8_sRGB},
    {46, -1, kMTLPixelFormatETC2_RGB8A1, kMTLPixelFormatETC2_RGB8A1_sRGB},
    {47, -1, kMTLPixelFormatEAC_RGBA8, kMTLPixelFormatEAC_RGBA8_sRGB},
    {48, -1, kMTLPixelFormatASTC_4x4_LDR, kMTLPixelFormatASTC_4x4_sRGB},
    {54, -1, kMTLPixelFormatASTC_4x4_LDR, kMTLPixelFormatASTC_4x4_sRGB},
    {49, -1, kMTLPixelFormatASTC_5x5_LDR, kMTLPixelFormatASTC_5x5_sRGB},
    {55, -1, kMTLPixelFormatASTC_5x5_LDR, kMTLPixelFormatASTC_5x5_sRGB},
    {50, -1, kMTLPixelFormatASTC_6x6_LDR, kMTLPixelFormatASTC_6x6_sRGB},
    {56, -1, kMTLPixelFormatASTC_6x6_LDR, kMTLPixelFormatASTC_6x6_sRGB},
    {51, -1, kMTLPixelFormatASTC_8x8_LDR, kMTLPixelFormatASTC_8x8_sRGB},
    {57, -1, kMTLPixelFormatASTC_8x8_LDR, kMTLPixelFormatASTC_8x8_sRGB},
    {52, -1, kMTLPixelFormatASTC_10x10_LDR, kMTLPixelFormatASTC_10x10_sRGB},
    {58, -1, kMTLPixelFormatASTC_10x10_LDR, kMTLPixelFormatASTC_10x10_sRGB},
    {53, -1, kMTLPixelFormatASTC_12x12_LDR, kMTLPixelFormatASTC_12x12_sRGB},
    {59, -1, kMTLPixelFormatASTC_12x12_LDR, kMTLPixelFormatASTC_12x12_sRGB},
};

// Render-texture format -> (linear, sRGB) colour pixel format.
const uint32_t kColorFormats[][2] = {
    {kMTLPixelFormatBGRA8Unorm, kMTLPixelFormatBGRA8Unorm_sRGB},   // 0
    {kMTLPixelFormatInvalid, kMTLPixelFormatInvalid},              // 1
    {kMTLPixelFormatRGBA16Float, kMTLPixelFormatRGBA16Float},      // 2
    {kMTLPixelFormatInvalid, kMTLPixelFormatInvalid},              // 3
    {kMTLPixelFormatB5G6R5Unorm, kMTLPixelFormatB5G6R5Unorm},      // 4
    {kMTLPixelFormatABGR4Unorm, kMTLPixelFormatABGR4Unorm},        // 5
    {kMTLPixelFormatA1BGR5Unorm, kMTLPixelFormatA1BGR5Unorm},      // 6
    {kMTLPixelFormatRGBA8Unorm, kMTLPixelFormatRGBA8Unorm_sRGB},   // 7
    {kMTLPixelFormatRGB10A2Unorm, kMTLPixelFormatRGB10A2Unorm},    // 8
    {kMTLPixelFormatRG11B10Float, kMTLPixelFormatRG11B10Float},    // 9
    {kMTLPixelFormatInvalid, kMTLPixelFormatInvalid},              // 10
    {kMTLPixelFormatRGBA32Float, kMTLPixelFormatRGBA32Float},      // 11
    {kMTLPixelFormatRG32Float, kMTLPixelFormatRG32Float},          // 12
    {kMTLPixelFormatRG16Float, kMTLPixelFormatRG16Float},          // 13
    {kMTLPixelFormatR32Float, kMTLPixelFormatR32Float},            // 14
    {kMTLPixelFormatR16Float, kMTLPixelFormatR16Float},            // 15
    {kMTLPixelFormatR8Unorm, kMTLPixelFormatR8Unorm_sRGB},         // 16
    {kMTLPixelFormatRGBA32Sint, kMTLPixelFormatRGBA32Sint},        // 17
    {kMTLPixelFormatRG32Sint, kMTLPixelFormatRG32Sint},            // 18
    {kMTLPixelFormatR32Sint, kMTLPixelFormatR32Sint},              // 19
    {kMTLPixelFormatBGRA8Unorm, kMTLPixelFormatBGRA8Unorm_sRGB},   // 20
    {kMTLPixelFormatInvalid, kMTLPixelFormatInvalid},              // 21
};
// clang-format on

bool IsBlockCompressed(int format)
{
    // Both ends of each range count: 12 and 28 are block formats, 13 and 27 are not.
    // UploadTextureMetal uses this to choose between a block decoder and a plain pixel blit.
    return (format >= 10 && format <= 12) || (format >= 28 && format <= 36) || (format >= 41 && format <= 59);
}

// Metal's block formats of the DXT family, which Metal's stand-in decodes.
uint32_t BlockPixelFormat(int format)
{
    // An invalid result tells the caller that there is no second decoder to try for this format.
    switch (format)
    {
    case kTexFormatDXT1:
        return kMTLPixelFormatBC1_RGBA;
    case kTexFormatDXT3:
        return kMTLPixelFormatBC2_RGBA;
    case kTexFormatDXT5:
        return kMTLPixelFormatBC3_RGBA;
    default:
        return kMTLPixelFormatInvalid;
    }
}

// Takes the upload format, not the source format: PVRTC data that was decompressed to RGBA32 has
// ordinary rows and must not match.
bool IsPVRTCUpload(int format)
{
    return format >= 30 && format <= 33;
}

// Picks the image format whose pixel layout matches the bytes Metal returns. Linear and sRGB
// variants share a result because the bytes are copied as stored, with no colour conversion.
TextureFormat ReadFormatFor(uint32_t pixelFormat)
{
    switch (pixelFormat)
    {
    case kMTLPixelFormatRGBA8Unorm:
    case kMTLPixelFormatRGBA8Unorm_sRGB:
        return kTexFormatRGBA32;
    case kMTLPixelFormatRGBA16Float:
        return kTexFormatRGBAHalf;
    case kMTLPixelFormatRGBA32Float:
        return kTexFormatRGBAFloat;
    default:
        return kTexFormatBGRA32;
    }
}

// Builds a texture from the surface's size, shape and flags. The caller receives the creation
// reference and must release it.
MetalTexture* NewSurfaceTexture(const RenderSurface& surface, uint32_t pixelFormat, int samples)
{
    MetalTextureDescriptor d;
    d.textureType = surface.dim == kTexDimCube ? kMTLTextureTypeCube
                    : samples < 2              ? kMTLTextureType2D
                                               : kMTLTextureType2DMultisample;
    d.pixelFormat = pixelFormat;
    // A zero or negative size becomes 1, since Metal rejects textures with an empty side.
    d.width = uint32_t(std::max(surface.width, 1));
    d.height = uint32_t(std::max(surface.height, 1));
    d.depth = 1;
    d.mipmapLevelCount = (surface.flags & kSurfaceHasMipMaps) != 0
                             ? uint32_t(CalculateMipMapCount(surface.width, surface.height, 1))
                             : 1;
    // Keeps the count between 1 and 4: a request for 0 gives 1 and a request for 8 gives 4.
    d.sampleCount = uint32_t(std::clamp(samples, 1, 4));
    return MetalDeviceNewTexture(CurrentMetalDevice(), d);
}

// Makes a new, empty texture with the same size as the given one but one sample per pixel. Only
// the description is copied, no pixels. CreateColorSurfacePlatform uses it as the resolved
// counterpart of a multisampled texture, and a null input gives null.
MetalTexture* SingleSampleCopy(const MetalTexture* texture, uint32_t pixelFormat)
{
    if (texture == nullptr)
        return nullptr;
    MetalTextureDescriptor d = texture->descriptor;
    d.sampleCount = 1;
    d.textureType = kMTLTextureType2D;
    d.pixelFormat = pixelFormat;
    return MetalDeviceNewTexture(CurrentMetalDevice(), d);
}

// Callback for the walk over the ID map. It leaves the map's record in place, so the map must be
// cleared right after the walk, before anything looks up an entry that is already back in the
// pool.
void ReleaseEntryTexture(TextureID, intptr_t record)
{
    MetalTextureEntry* entry = reinterpret_cast<MetalTextureEntry*>(record);
    MetalRelease(entry->texture);
    g_Pool.Release(entry);
}
} // namespace

void ReleaseAllTexturesMetal()
{
    if (!TextureIDMapExists())
        return;
    TextureIDMapForEach(&ReleaseEntryTexture);
    TextureIDMapClear();
}

// ---- the registry ----

MetalTextureEntry* GfxDeviceMetal::FindTextureEntry(TextureID texture) const
{
    // ID 0 stands for no texture. The existence test lets lookups made before the map is created,
    // or after it is gone, end in null.
    if (texture == 0 || !TextureIDMapExists())
        return nullptr;
    return reinterpret_cast<MetalTextureEntry*>(TextureIDMapFind(texture));
}

// Binds an ID to a texture and takes a reference of its own; the caller keeps the one it came
// with. An ID already known keeps its entry, and with it the sampler state, and just gets the new
// texture. markExternal takes effect only when the entry is new.
void GfxDeviceMetal::RegisterTexture(TextureID texture, MetalTexture* metalTexture, bool markExternal)
{
    if (texture == 0 || !TextureIDMapExists())
        return;
    MetalTextureEntry* entry = FindTextureEntry(texture);
    // Retaining before the old texture is released matters when both are the same object: the
    // other order could drop the last reference and then store a dead pointer.
    MetalRetain(metalTexture);
    if (entry != nullptr)
    {
        MetalRelease(entry->texture);
        entry->texture = metalTexture;
        return;
    }
    entry = g_Pool.Allocate();
    entry->texture = metalTexture;
    if (markExternal)
        entry->sampler.flags = 2;
    TextureIDMapInsert(texture, reinterpret_cast<intptr_t>(entry));
}

// Drops the registry's reference and forgets the ID. The texture itself lives on while something
// else, such as a render surface, still holds it.
void GfxDeviceMetal::UnregisterTexture(TextureID texture)
{
    MetalTextureEntry* entry = FindTextureEntry(texture);
    if (entry != nullptr)
    {
        MetalRelease(entry->texture);
        // The pool overwrites the entry's first byte here, so the entry must not be read after
        // this call.
        g_Pool.Release(entry);
    }
    if (TextureIDMapExists())
        TextureIDMapErase(texture);
}

// The native handle is taken as a Metal texture pointer and retained, so the code that supplied it
// may drop its own reference afterwards.
void GfxDeviceMetal::RegisterNativeTexture(TextureID texture, intptr_t nativeTexture, TextureDimension)
{
    RegisterTexture(texture, reinterpret_cast<MetalTexture*>(nativeTexture), false);
}

void GfxDeviceMetal::UnregisterNativeTexture(TextureID texture)
{
    UnregisterTexture(texture);
}

void GfxDeviceMetal::DeleteTexture(TextureID texture)
{
    UnregisterTexture(texture);
}

// The pointer is lent, not retained: it is good while the ID stays registered with the same
// texture. An unknown ID gives 0.
intptr_t GfxDeviceMetal::GetNativeTexturePointer(TextureID texture)
{
    const MetalTextureEntry* entry = FindTextureEntry(texture);
    return entry != nullptr ? reinterpret_cast<intptr_t>(entry->texture) : 0;
}

void GfxDeviceMetal::SetTextureName(TextureID texture, const char* name)
{
    if (const MetalTextureEntry* entry = FindTextureEntry(texture))
        MetalSetLabel(entry->texture, name);
}

// ---- render surfaces ----

bool GfxDeviceMetal::CreateColorSurfacePlatform(RenderSurface* surface, RenderTextureFormat format)
{
    RenderSurfaceMetal* s = AsMetalSurface(surface);
    // The old values are overwritten, not released, so the surface must hold no textures when it
    // gets here; DestroyRenderSurfacePlatform leaves both null.
    s->texture = s->secondTexture = nullptr;
    // Called by the functions here that change a surface's textures, so nothing remembered from
    // the former ones is reused.
    ForgetPipelineInputs();
    // Surfaces flagged this way, such as those from InitDisplaySurfaceMetal, get no texture here,
    // and that counts as success.
    if ((s->flags & kSurfaceNoStorage) != 0)
        return true;
    const bool srgb = (s->flags & kSurfaceSRGB) != 0;
    // The range test comes first because format indexes the table directly; the flag picks the
    // column, 0 for linear and 1 for sRGB. Format 7 with the flag set gives RGBA8Unorm_sRGB.
    const uint32_t pixelFormat =
        format >= 0 && size_t(format) < sizeof(kColorFormats) / sizeof(kColorFormats[0])
            ? kColorFormats[format][srgb]
            : kMTLPixelFormatInvalid;
    s->texture = NewSurfaceTexture(*s, pixelFormat, s->samples);
    // The texture now has two owners, the surface and the registry, and each drops its own
    // reference when the surface is destroyed.
    if (s->texture != nullptr && s->textureID != 0)
        RegisterTexture(s->textureID, s->texture, false);
    // With 4 samples, texture holds the multisampled pixels and secondTexture the single-sample
    // version. Reads and resolves use the second, because Metal can't copy a multisampled texture
    // to CPU memory.
    if (s->samples > 1)
        s->secondTexture = SingleSampleCopy(s->texture, pixelFormat);
    return true;
}

bool GfxDeviceMetal::CreateDepthSurfacePlatform(RenderSurface* surface, DepthBufferFormat format)
{
    RenderSurfaceMetal* s = AsMetalSurface(surface);
    s->texture = s->secondTexture = nullptr;
    ForgetPipelineInputs();
    if ((s->flags & kSurfaceNoStorage) != 0 || format == kDepthFormatNone)
        return true;
    // Depth is stored as 32-bit float whichever depth format was asked for; the format decides
    // only whether a depth texture is made and whether stencil is added.
    s->texture = NewSurfaceTexture(*s, kMTLPixelFormatDepth32Float, s->samples);
    if (s->texture != nullptr && s->textureID != 0)
        RegisterTexture(s->textureID, s->texture, false);
    // Stencil lives in its own texture with the depth texture's size and sample count. On a depth
    // surface secondTexture therefore means stencil, not a resolved copy as on a colour surface.
    if (format == kDepthFormat24 && s->texture != nullptr)
    {
        MetalTextureDescriptor d = s->texture->descriptor;
        d.pixelFormat = kMTLPixelFormatStencil8;
        s->secondTexture = MetalDeviceNewTexture(CurrentMetalDevice(), d);
    }
    return true;
}

// Removes the surface's textures from the registry and from the current target setup, then drops
// the surface's own references. The record itself is not freed here.
void GfxDeviceMetal::DestroyRenderSurfacePlatform(RenderSurface* surface)
{
    RenderSurfaceMetal* s = AsMetalSurface(surface);
    if (s->textureID != 0)
        UnregisterTexture(s->textureID);
    // The setup keeps plain pointers, so a destroyed surface has to be taken out of every slot or
    // later passes and reads would still reach it.
    for (int i = 0; i < RenderTargetSetup::kMaxColorSurfaces; ++i)
        if (m_Setup.color[i] == surface)
            m_Setup.color[i] = nullptr;
    if (m_Setup.depth == surface)
        m_Setup.depth = nullptr;
    MetalRelease(s->texture);
    MetalRelease(s->secondTexture);
    s->texture = s->secondTexture = nullptr;
    ForgetPipelineInputs();
}

// Makes the destination a full duplicate that shares the source's textures, texture ID included.
// No pixels are copied.
void GfxDeviceMetal::CopyRenderSurfaceRecord(RenderSurface* destination, const RenderSurface* source)
{
    RenderSurfaceMetal* d = AsMetalSurface(destination);
    const RenderSurfaceMetal* s = static_cast<const RenderSurfaceMetal*>(source);
    // A self-copy has nothing to do, and memcpy must not be given overlapping memory.
    if (d == s)
        return;
    // The source's textures are retained first because the destination may already share them;
    // releasing first could destroy what is about to be copied. These two references belong to the
    // pointers that the memcpy brings in.
    MetalRetain(s->texture);
    MetalRetain(s->secondTexture);
    MetalRelease(d->texture);
    MetalRelease(d->secondTexture);
    std::memcpy(static_cast<void*>(d), s, sizeof(RenderSurfaceMetal));
    ForgetPipelineInputs();
}

// Resolves without copying: the destination takes over a reference to the source's single-sample
// texture. Both surfaces then share it, so later rendering into that texture shows through the
// destination too.
void GfxDeviceMetal::ResolveColorSurface(RenderSurface* source, RenderSurface* destination)
{
    RenderSurfaceMetal* s = AsMetalSurface(source);
    RenderSurfaceMetal* d = AsMetalSurface(destination);
    if (s == nullptr || d == nullptr)
        return;
    MetalRetain(s->secondTexture);
    MetalRelease(d->texture);
    d->texture = s->secondTexture;
    ForgetPipelineInputs();
    // The registry still holds the destination's former texture, so its ID must be pointed at the
    // new one for sampling to see the result.
    if (d->textureID != 0)
        RegisterTexture(d->textureID, d->texture, false);
}

// Just marks the surface and leaves its texture untouched. ResetLoadActionsForRead sets the mark
// back to 0 on colour target 0 and on the depth target before a read.
void GfxDeviceMetal::DiscardContents(RenderSurface*& surface)
{
    if (surface != nullptr)
        surface->loadAction = 2;
}

void GfxDeviceMetal::SetRenderSurfaceName(RenderSurface* surface, const char* name)
{
    RenderSurfaceMetal* s = AsMetalSurface(surface);
    if (s == nullptr || (s->flags & kSurfaceNoStorage) != 0)
        return;
    MetalSetLabel(s->texture, name);
    MetalSetLabel(s->secondTexture, name);
}

// Makes a record that describes a display surface and owns no texture: the no-storage flag makes
// CreateColorSurfacePlatform and CreateDepthSurfacePlatform return early.
RenderSurface* InitDisplaySurfaceMetal(bool color, int width, int height, bool backBuffer)
{
    GfxDevice* device = CurrentGfxDevice();
    if (device == nullptr)
        return nullptr;
    RenderSurface* surface = device->AllocRenderSurface(color);
    surface->samples = 1;
    surface->colorSurface = color;
    surface->width = width;
    surface->height = height;
    surface->backBuffer = backBuffer;
    surface->flags = kSurfaceNoStorage;
    surface->dim = kTexDim2D;
    return surface;
}

// Wraps an existing texture in a surface record, either the one passed in or a new one from the
// device. The surface takes its own reference. The ID is only noted in the record;
// RegisterSurfaceTextureMetal does the registering.
RenderSurface* InitSurfaceFromTextureMetal(RenderSurface* record, bool color, TextureDimension dimension,
                                           TextureID texture, MetalTexture* metalTexture, int32_t flags,
                                           int width, int height, int samples, bool backBuffer)
{
    GfxDevice* device = CurrentGfxDevice();
    if (record == nullptr && device != nullptr)
        record = device->AllocRenderSurface(color);
    if (record == nullptr)
        return nullptr;
    RenderSurfaceMetal* s = AsMetalSurface(record);
    // The new texture is retained before the old one is released, since a record may be set up
    // again with the texture it already has.
    MetalRetain(metalTexture);
    MetalRelease(s->texture);
    s->texture = metalTexture;
    // The renderer is checked because the cast to the Metal device holds only when that device is
    // the current one.
    if (device != nullptr && device->GetRenderer() == kGfxRendererMetal)
        static_cast<GfxDeviceMetal*>(device)->ForgetPipelineInputs();
    s->colorSurface = color;
    s->width = width;
    s->height = height;
    s->backBuffer = backBuffer;
    // A surface without storage is forced to a plain 2D, single-sample record with no texture ID,
    // whatever the caller passed.
    s->dim = (flags & kSurfaceNoStorage) != 0 ? kTexDim2D : dimension;
    s->flags = flags;
    s->samples = (flags & kSurfaceNoStorage) != 0 ? 1 : std::clamp(samples, 1, 4);
    s->textureID = (flags & kSurfaceNoStorage) != 0 ? 0 : texture;
    return record;
}

// Registers the texture under the surface's ID and returns that ID. A surface without one gets a
// new ID, but not for a null texture: then the ID stays 0, RegisterTexture ignores the call and 0
// is returned.
TextureID RegisterSurfaceTextureMetal(RenderSurface* surface, MetalTexture* texture)
{
    GfxDeviceMetal* device = static_cast<GfxDeviceMetal*>(CurrentGfxDevice());
    if (surface == nullptr || device == nullptr)
        return 0;
    if (surface->textureID == 0 && texture != nullptr)
        surface->textureID = device->CreateTextureID();
    device->RegisterTexture(surface->textureID, texture, false);
    return surface->textureID;
}

void RegisterTextureMetal(TextureID texture, MetalTexture* metalTexture)
{
    if (GfxDeviceMetal* device = static_cast<GfxDeviceMetal*>(CurrentGfxDevice()))
        device->RegisterTexture(texture, metalTexture, false);
}

// ---- uploads ----

void GfxDeviceMetal::UploadTexture2D(TextureID texture, TextureDimension dimension, const uint8_t* data, int,
                                     int width, int height, TextureFormat format, int mipCount, uint32_t, int,
                                     ColorSpace colorSpace)
{
    // The shared upload routine takes 2 for 2D, 3 for 3D and 4 for cube. A 3D dimension arriving
    // here makes a volume of depth 1, and the face stride is 0 because there is one face.
    UploadTextureMetal(texture, dimension == kTexDim3D ? 3 : 2, format, data, 0, width, height, 1, mipCount,
                       int(colorSpace));
}

void GfxDeviceMetal::UploadTextureCube(TextureID texture, const uint8_t* data, int, int faceDataSize,
                                       int faceSize, TextureFormat format, int mipCount, uint32_t,
                                       ColorSpace colorSpace)
{
    // faceDataSize is the distance in bytes from the start of one face to the next, mip levels
    // included.
    UploadTextureMetal(texture, 4, format, data, faceDataSize, faceSize, faceSize, 1, mipCount,
                       int(colorSpace));
}

void GfxDeviceMetal::UploadTexture3D(TextureID texture, const uint8_t* data, int, int width, int height,
                                     int depth, TextureFormat format, int mipCount, uint32_t)
{
    // Colour space 0 selects the linear pixel format for volumes.
    UploadTextureMetal(texture, 3, format, data, 0, width, height, depth, mipCount, 0);
}

// Writes a rectangle of mip level 0 into a texture that already exists. The bytes go in as given,
// without the conversion UploadTextureMetal does; format serves only to work out the length of a
// tightly packed row.
void GfxDeviceMetal::UploadTextureSubData2D(TextureID texture, const uint8_t* data, int, int, int x, int y,
                                            int width, int height, TextureFormat format, ColorSpace)
{
    const MetalTextureEntry* entry = FindTextureEntry(texture);
    if (entry == nullptr || data == nullptr || x < 0 || y < 0 || width <= 0 || height <= 0)
        return;
    MetalRegion region{uint32_t(x), uint32_t(y), 0, uint32_t(width), uint32_t(height), 1};
    MetalTextureReplaceRegion(entry->texture, region, 0, 0, data,
                              size_t(GetRowBytesFromWidthAndFormat(width, format)), 0);
}

// Chooses the stored format, reuses or creates the texture, then walks faces, levels and depth
// slices in the order the data is packed, converting each slice where the stored format differs
// from the source.
void GfxDeviceMetal::UploadTextureMetal(TextureID texture, int dimension, TextureFormat format,
                                        const uint8_t* data, int faceBytes, int width, int height, int depth,
                                        int mipCount, int colorSpace)
{
    if (data == nullptr || width <= 0 || height <= 0 || depth <= 0)
        return;
    const GraphicsCapabilities& caps = GetGraphicsCapabilities();
    int upload = format;
    uint32_t pixelFormat = kMTLPixelFormatInvalid;
    // Block formats the GPU lacks are unpacked to RGBA32. The slot count test must precede the
    // array access, as format is the index.
    const bool decompress = IsBlockCompressed(format) && format < kTextureFormatSlotCount &&
                            caps.supportsTextureFormat[format] == 0;
    if (decompress)
    {
        PrintDecompressionWarning(format);
        upload = kTexFormatRGBA32;
        pixelFormat = kMTLPixelFormatRGBA8Unorm;
    }
    else
        for (const UploadFormat& row : kUploadFormats)
            if (row.format == format)
            {
                upload = row.upload < 0 ? format : row.upload;
                pixelFormat = colorSpace == 1 ? row.srgb : row.linear;
            }
    const TextureFormat uploadFormat = TextureFormat(upload);
    // PVRTC 4-bit cube maps are held to a larger smallest level, 16, than the usual lookup gives.
    // The test uses the upload format, so cubes that were decompressed are not affected.
    const int minimum =
        dimension == 4 && (upload == 32 || upload == 33) ? 16 : GetMinimumTextureDimension(uploadFormat);
    // Levels below the minimum are left out. With a minimum of 16 the chain 16, 8, 4, 2, 1 has 5
    // levels, so 4 are dropped: a 256 by 256 texture with 9 levels keeps 5, from 256 down to 16.
    // At least one level is kept.
    const int dropped = CalculateMipMapCount(minimum, minimum, 1) - 1;
    const int levels = std::max(mipCount - dropped, 1);

    // Another size, format or level count needs another texture: the old
    // one's levels would not hold the new data.
    MetalTextureEntry* entry = FindTextureEntry(texture);
    if (entry != nullptr && entry->texture != nullptr)
    {
        const MetalTextureDescriptor& d = entry->texture->descriptor;
        if (d.width != uint32_t(width) || d.height != uint32_t(height) || d.depth != uint32_t(depth) ||
            d.pixelFormat != pixelFormat || d.mipmapLevelCount != uint32_t(levels))
            entry = nullptr;
    }
    // Also reached when the check above cleared the pointer. The ID may still be registered then,
    // and RegisterTexture swaps the texture in the existing entry, so its sampler state survives.
    if (entry == nullptr || entry->texture == nullptr)
    {
        MetalTextureDescriptor d;
        d.textureType = dimension == 3   ? kMTLTextureType3D
                        : dimension == 4 ? kMTLTextureTypeCube
                                         : kMTLTextureType2D;
        d.pixelFormat = pixelFormat;
        d.width = uint32_t(width);
        d.height = uint32_t(height);
        d.depth = uint32_t(depth);
        d.mipmapLevelCount = uint32_t(levels);
        MetalTexture* created = MetalDeviceNewTexture(CurrentMetalDevice(), d);
        if (created == nullptr)
        {
            // Without this the ID would go on showing the old texture, whose size or format no
            // longer fits.
            UnregisterTexture(texture);
            return;
        }
        RegisterTexture(texture, created, false);
        // The registry has its own reference by now, so the one from creation is given up.
        MetalRelease(created);
        entry = FindTextureEntry(texture);
        // The registry refuses ID 0 and calls made while there is no ID map; the new texture is
        // then already gone.
        if (entry == nullptr)
            return;
    }

    const int faces = dimension == 4 ? 6 : 1;
    const bool convert = upload != format;
    std::vector<uint8_t> converted;
    // One buffer, sized for a single slice of the largest level, serves all slices and levels,
    // since later ones are never bigger.
    if (convert)
        converted.resize(size_t(std::max<int64_t>(CalculateImageSize(width, height, uploadFormat), 0)));
    for (int face = 0; face < faces; ++face)
    {
        // Each face starts from its own offset instead of where the last one ended, so the small
        // levels that were dropped are skipped. The product is taken in 64 bits to avoid overflow.
        const uint8_t* source = data + int64_t(face) * faceBytes;
        for (int level = 0; level < levels; ++level)
        {
            // Sides halve separately and stop at 1: a 256 by 64 texture at level 7 is 2 by 1,
            // because 64 >> 7 is 0.
            const int w = std::max(width >> level, 1), h = std::max(height >> level, 1),
                      d = std::max(depth >> level, 1);
            // The size of a strip one pixel high. For block formats Metal expects the length of a
            // row of blocks here, not of a row of pixels.
            const size_t rowBytes = size_t(CalculateImageSize(w, 1, uploadFormat));
            const size_t imageBytes = size_t(CalculateImageSize(w, h, uploadFormat));
            // Measured in the source format, unlike the two sizes above, because it moves the read
            // position through the caller's data.
            const size_t sourceBytes = size_t(CalculateImageSize(w, h, format));
            for (int z = 0; z < d; ++z)
            {
                const uint8_t* bytes = source;
                if (convert)
                {
                    if (IsBlockCompressed(format))
                    {
                        // The engine's decompressor has no DXT decoder: Metal's does those blocks.
                        // A format neither decodes uploads black rather than the level before.
                        const uint32_t blocks = BlockPixelFormat(format);
                        // The decoders are tried in order by short-circuit: the engine's first,
                        // then Metal's if the format has a block equivalent, and the fill runs
                        // only when both have failed.
                        if (!DecompressTextureImage(format, w, h, level, source, int64_t(sourceBytes), w, h,
                                                    converted.data()) &&
                            (blocks == kMTLPixelFormatInvalid ||
                             !MetalDecodeBlockImage(blocks, uint32_t(w), uint32_t(h), source, sourceBytes,
                                                    converted.data(), rowBytes)))
                            std::fill(converted.begin(), converted.end(), uint8_t(0));
                    }
                    else
                    {
                        // Both references wrap memory they don't own. The cast is there because
                        // the constructor takes a writable pointer; the source is only read by the
                        // blit.
                        ImageReference from(w, h, GetRowBytesFromWidthAndFormat(w, format), format,
                                            const_cast<uint8_t*>(source));
                        ImageReference to(w, h, int(rowBytes), uploadFormat, converted.data());
                        to.BlitImage(from, kBlitCopy);
                    }
                    bytes = converted.data();
                }
                const bool pvrtc = IsPVRTCUpload(upload);
                // One slice is written at a time, at depth z. Textures with depth 1 go through
                // this loop once per level, with z at 0.
                MetalRegion region{0, 0, uint32_t(z), uint32_t(w), uint32_t(h), 1};
                // Metal requires both strides to be 0 for PVRTC, whose blocks aren't laid out in
                // rows.
                MetalTextureReplaceRegion(entry->texture, region, uint32_t(level), uint32_t(face), bytes,
                                          pvrtc ? 0 : rowBytes, pvrtc ? 0 : imageBytes);
                source += sourceBytes;
            }
        }
    }
}

// ---- read-back ----

void GfxDeviceMetal::ResetLoadActionsForRead()
{
    if (m_Setup.color[0] != nullptr)
        m_Setup.color[0]->loadAction = 0;
    if (m_Setup.depth != nullptr)
        m_Setup.depth->loadAction = 0;
    m_Setup.colorLoadAction[0] = 0;
    m_Setup.depthLoadAction = 0;
}

// Copies a rectangle of a surface to CPU memory after waiting for the GPU. y counts from the
// bottom, but the rows in out run from the top down, so callers that want bottom-up rows flip the
// image. The rectangle must lie inside the surface.
bool GfxDeviceMetal::ReadSurfaceMetal(RenderSurface* surface, int x, int y, int width, int height, Image& out)
{
    ResetLoadActionsForRead();
    // An open encoder has to be ended before its command buffer can be committed.
    CloseMetalEncoderForRead();
    RenderSurfaceMetal* s = AsMetalSurface(surface);
    // The single-sample texture is preferred where there is one, as it holds the resolved pixels.
    MetalTexture* texture = s == nullptr                  ? nullptr
                            : s->secondTexture != nullptr ? s->secondTexture
                                                          : s->texture;
    MetalCommandBuffer* buffer = CurrentMetalCommandBufferForDevice();
    if (buffer != nullptr)
    {
        // The bytes are valid only once the GPU has finished the work recorded so far, so this
        // call blocks until then.
        MetalCommandBufferCommit(buffer);
        MetalCommandBufferWaitUntilCompleted(buffer);
    }
    // A committed buffer can't take more commands, so a new one is started even if the read is
    // about to be refused.
    StartNewCommandBuffer();
    if (texture == nullptr || width <= 0 || height <= 0)
        return false;
    const TextureFormat format = ReadFormatFor(texture->descriptor.pixelFormat);
    out.SetImage(width, height, format, true);
    const int surfaceHeight = int(std::max(texture->descriptor.height, 1u));
    // Metal counts rows from the top. In a surface 100 high, y = 10 with height 20 starts at row
    // 100 - 10 - 20 = 70. A negative result would wrap around in uint32_t, which is why
    // ReadbackImage clips beforehand.
    MetalRegion region{
        uint32_t(x), uint32_t(surfaceHeight - y - height), 0, uint32_t(width), uint32_t(height), 1};
    return MetalTextureGetBytes(texture, out.GetImageData(), size_t(out.GetRowBytes()), region, 0);
}

namespace
{
// The part of (x, y, width, height) inside a surface of w x h.
bool ClipToSurface(int w, int h, int& x, int& y, int& width, int& height, int& shiftX, int& shiftY)
{
    // Works on half-open ranges. For a surface 100 wide, x = -10 with width 50 gives x0 = 0 and x1
    // = 40: x becomes 0, width 40 and shiftX 10. The shift tells the caller how far to move the
    // matching rectangle on the other side.
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    // The sums are made in 64 bits, so a large x plus width can't overflow before it is limited.
    const int x1 = std::min<int64_t>(int64_t(x) + width, w), y1 = std::min<int64_t>(int64_t(y) + height, h);
    // Nothing overlaps. The arguments are left as they were.
    if (x1 <= x0 || y1 <= y0)
        return false;
    shiftX = x0 - x;
    shiftY = y0 - y;
    x = x0;
    y = y0;
    width = x1 - x0;
    height = y1 - y0;
    return true;
}
} // namespace

// Reads the back buffer into the caller's memory, which must hold width * height * 4 bytes with no
// padding between rows.
bool GfxDeviceMetal::CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32)
{
    if (rgba32 == nullptr || width <= 0 || height <= 0)
        return false;
    Image read;
    if (!ReadSurfaceMetal(&MetalBackBufferColor(), left, bottom, width, height, read))
        return false;
    // Turns the top-down rows from the read into bottom-up ones. The blit that follows also
    // converts to RGBA32 when the surface is stored in another channel order.
    read.FlipImageY();
    ImageReference destination(width, height, width * 4, kTexFormatRGBA32, rgba32);
    destination.BlitImage(read, kBlitCopy);
    return true;
}

bool GfxDeviceMetal::ReadbackImage(ImageReference& image, int left, int bottom, int width, int height,
                                   int destX, int destY)
{
    // The read stays inside the target and the destination image: the
    // rectangle is clipped to both before anything is written.
    RenderSurfaceMetal* surface = AsMetalSurface(m_Setup.color[0]);
    if (image.GetImageData() == nullptr || surface == nullptr || surface->texture == nullptr)
        return false;
    // The same choice of texture as in ReadSurfaceMetal, so the clipping uses the size of what
    // will really be read.
    const MetalTexture* texture =
        surface->secondTexture != nullptr ? surface->secondTexture : surface->texture;
    int shiftX = 0, shiftY = 0;
    if (!ClipToSurface(int(texture->descriptor.width), int(texture->descriptor.height), left, bottom, width,
                       height, shiftX, shiftY))
        return false;
    // What was cut off the left and bottom of the source must also be skipped in the destination,
    // or the pixels would land too far left and down.
    destX += shiftX;
    destY += shiftY;
    int clipX = 0, clipY = 0;
    int dx = destX, dy = destY;
    // Clips again, now against the image. With a 100 wide target, a 64 wide image, left = -10,
    // width = 50 and destX = 30, the first clip gives left 0, width 40 and destX 40; this one cuts
    // the width to 24, for columns 40 to 63.
    if (!ClipToSurface(image.GetWidth(), image.GetHeight(), dx, dy, width, height, clipX, clipY))
        return false;
    // The reverse correction: columns and rows lost at the destination's low edges are skipped in
    // the source as well.
    left += clipX;
    bottom += clipY;
    Image read;
    const bool ok = ReadSurfaceMetal(surface, left, bottom, width, height, read);
    // Done before the result is tested, because the read has ended the encoder and replaced the
    // command buffer even when it fails.
    InvalidateState();
    if (!ok)
        return false;
    read.FlipImageY();
    // A window onto the destination that begins at pixel (dx, dy) but keeps the full image's row
    // length, so the blit steps from row to row correctly and leaves pixels outside the rectangle
    // alone.
    ImageReference view(width, height, image.GetRowBytes(), image.GetFormat(),
                        image.GetImageData() + int64_t(dy) * image.GetRowBytes() +
                            CalculateImageSize(dx, 1, image.GetFormat()));
    view.BlitImage(read, kBlitCopy);
    return true;
}

// Copies part of colour target 0 into the target's texture, starting at its corner. Equal pixel
// formats allow a copy on the GPU; otherwise the pixels go through CPU memory, which means waiting
// for the GPU.
void GfxDeviceMetal::GrabIntoRenderTexture(RenderSurface* target, RenderSurface*, int x, int y, int width,
                                           int height)
{
    if (!IsRenderPassOpen() || target == nullptr)
        return;
    RenderSurfaceMetal* color = AsMetalSurface(m_Setup.color[0]);
    MetalTexture* source = color == nullptr                  ? nullptr
                           : color->secondTexture != nullptr ? color->secondTexture
                                                             : color->texture;
    MetalTexture* destination = AsMetalSurface(target)->texture;
    ResetLoadActionsForRead();
    if (source != nullptr && destination != nullptr &&
        source->descriptor.pixelFormat == destination->descriptor.pixelFormat)
    {
        // A Metal command buffer can have one encoder open at a time, so rendering must end before
        // the blit encoder is made. The copy then runs after the draws already recorded, with no
        // wait on the CPU.
        CloseMetalEncoderForRead();
        MetalBlitCommandEncoder* blit =
            MetalCommandBufferBlitCommandEncoder(CurrentMetalCommandBufferForDevice());
        MetalBlitEncoderCopyTexture(
            blit, source, 0, 0,
            MetalRegion{uint32_t(x), uint32_t(y), 0, uint32_t(width), uint32_t(height), 1}, destination, 0, 0,
            0, 0, 0);
        // Encoding has to end before the encoder is released or another one is opened on the same
        // buffer.
        MetalBlitEncoderEndEncoding(blit);
        MetalRelease(blit);
    }
    else if (color != nullptr && destination != nullptr)
    {
        Image read;
        if (ReadSurfaceMetal(color, x, y, width, height, read))
        {
            // The blit converts whatever format was read into half floats, and the row and image
            // sizes passed on are those of the converted image.
            Image half(width, height, kTexFormatRGBAHalf);
            half.BlitImage(read, kBlitCopy);
            MetalTextureReplaceRegion(destination, MetalRegion{0, 0, 0, uint32_t(width), uint32_t(height), 1},
                                      0, 0, half.GetImageData(), size_t(half.GetRowBytes()),
                                      size_t(half.GetRowBytes()) * size_t(height));
        }
    }
    // Reached by both paths and also when nothing was copied. Bindings belong to an encoder in
    // Metal, so after the old one is closed the cached state has to be dropped and set again for
    // the next draw.
    CloseMetalEncoderForRead();
    InvalidateState();
}
