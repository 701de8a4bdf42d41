/*
 * Moves pixels from the current render target into textures or CPU memory. Grabs and read-backs
 * first aim the read framebuffer at the draw framebuffer, then ask CreateResolvedCopy for a
 * temporary, which exists only when NeedsColorResolveGLES calls for one. That temporary replaces
 * the source in the steps that follow and must go to ReleaseResolvedCopy, which also rebinds the
 * draw framebuffer. The format helpers decide which GL path can take the pixels. In the binding
 * calls, index 0 is the draw framebuffer and 1 the read framebuffer.
 */
#include <algorithm>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/gfxdevice/GraphicsCaps.h"
#include "runtime/gfxdevice/gles/FramebufferManagerGLES.h"
#include "runtime/gfxdevice/gles/GfxDeviceGLES.h"
#include "runtime/gfxdevice/gles/RenderTargetCopiesGLES.h"
#include "runtime/graphics/image/Image.h"

// Copies out of the current render target: grabs into render textures,
// multisample resolves and read-backs into CPU images. Each picks the cheapest
// path the formats allow: a resolve, a copy, a framebuffer blit, a draw with
// the blit program, and only then a read into memory.

namespace
{
bool IsDesktopLevel(int level)
{
    // Both ends belong to the range: 6 and 13 are desktop levels, 5 and 14 are not.
    return level >= 6 && level <= 13;
}

// What an image format reads as: its bytes per pixel and the GL format it is
// read directly in (0: never directly).
struct ReadbackFormat
{
    TextureFormat format;
    int bytesPerPixel;
    uint32_t directFormat;
};

// The two ARGB formats put alpha first, an order no GL read format listed here has. Their 0 sends
// them through the converting path of ReadbackImage.
const ReadbackFormat kReadbackFormats[] = {
    {kTexFormatAlpha8, 1, GL_ALPHA},  {kTexFormatRGB24, 3, GL_RGB},       {kTexFormatRGBA32, 4, GL_RGBA},
    {kTexFormatARGB32, 4, 0},         {kTexFormatARGBFloat, 16, 0},       {kTexFormatRGB565, 2, GL_RGB},
    {kTexFormatRGBAHalf, 8, GL_RGBA}, {kTexFormatRGBAFloat, 16, GL_RGBA},
};

const ReadbackFormat* FindReadbackFormat(TextureFormat format)
{
    for (const ReadbackFormat& entry : kReadbackFormats)
        if (entry.format == format)
            return &entry;
    // Null marks an image format that cannot be read back, and ReadbackImage then returns false.
    return nullptr;
}

bool IsHalfOrFloatReadType(uint32_t type)
{
    // GL_HALF_FLOAT_OES and GL_HALF_FLOAT are different values for the same kind of data, so both
    // have to be tested.
    return type == GL_FLOAT || type == GL_HALF_FLOAT_OES || type == GL_HALF_FLOAT;
}
} // namespace

// Tells whether source must go through a resolve before its pixels can be used. A null destination
// is allowed and skips the format comparison.
bool NeedsColorResolveGLES(const RenderSurfaceGLES* source, const RenderSurfaceGLES* destination)
{
    const GraphicsCapabilities& caps = GetGraphicsCapabilities();
    if (!caps.hasMultiSample || caps.hasMultiSampleAutoResolve || source == nullptr)
        return false;
    // A float source with a non-float destination, or the reverse, takes the resolve path even
    // with one sample, because a framebuffer blit converts between the two.
    if (destination != nullptr && caps.gles.hasBlitFramebuffer &&
        IsFloatFormatGLES(GetSurfaceFormatGLES(*source)) !=
            IsFloatFormatGLES(GetSurfaceFormatGLES(*destination)))
        return true;
    // The back buffer's sample count is taken from GL, which answers for the framebuffer bound at
    // that moment. A single-sampled one reports 0, hence the test against 0 and not 1.
    if (source->backBuffer)
        return GetCurrentCallLayerGLES()->GetInteger(GL_SAMPLES) > 0;
    return source->samples > 1;
}

uint32_t GetSurfaceFormatGLES(const RenderSurfaceGLES& surface)
{
    // The format field counts only for surfaces other than the back buffer, whose format is
    // derived from the device capabilities and the surface's sRGB flag.
    if (!surface.backBuffer)
        return surface.format;
    return GetCurrentCallLayerGLES()->Tables().FormatForRenderTextureFormat(
        GetGraphicsCapabilities().gles.backBufferFormat, (surface.flags & kSurfaceSRGB) != 0);
}

// Counts color and alpha channels by the external format: GL_RG gives 2 and 0, GL_RGBA 3 and 1,
// depth formats 0 and 0. On false the outputs are left untouched, so the result must be tested
// before they are used.
bool GetFormatChannelClassGLES(uint32_t format, int* colorChannels, int* alphaChannels)
{
    if (colorChannels == nullptr || alphaChannels == nullptr)
        return false;
    struct ChannelClass
    {
        uint32_t externalFormat;
        int color;
        int alpha;
    };
    static constexpr ChannelClass kClasses[] = {
        {GL_DEPTH_COMPONENT, 0, 0},
        {GL_DEPTH_STENCIL, 0, 0},
        {GL_RED, 1, 0},
        {GL_RED_INTEGER, 1, 0},
        {GL_RG, 2, 0},
        {GL_RG_INTEGER, 2, 0},
        {GL_RGB, 3, 0},
        {GL_RGB_INTEGER, 3, 0},
        {GL_RGBA, 3, 1},
        {GL_RGBA_INTEGER, 3, 1},
        {GL_ALPHA, 0, 1},
    };
    if (format == 0)
        return false;
    const uint32_t external = GetCurrentCallLayerGLES()->Tables().GetFormatDesc(format).externalFormat;
    for (const ChannelClass& entry : kClasses)
    {
        if (entry.externalFormat == external)
        {
            *colorChannels = entry.color;
            *alphaChannels = entry.alpha;
            return true;
        }
    }
    return false;
}

// True when format has at least the channels of other: RGBA with 3 and 1 covers RGB with 3 and 0,
// but not the other way round. Bit depth and number type are not compared, and an unknown format
// on either side gives false.
bool FormatCoversGLES(uint32_t format, uint32_t other)
{
    int color = 0, alpha = 0, otherColor = 0, otherAlpha = 0;
    return GetFormatChannelClassGLES(format, &color, &alpha) &&
           GetFormatChannelClassGLES(other, &otherColor, &otherAlpha) && color >= otherColor &&
           alpha >= otherAlpha;
}

BlitProgramGLES& FramebufferManagerGLES::GetBlitProgram()
{
    m_BlitProgram.Build(m_Device, true, false);
    return m_BlitProgram;
}

void FramebufferManagerGLES::DestroyBlitProgram()
{
    // Tear-down need not know whether a grab ever took the drawing path: an unbuilt program is
    // left alone.
    if (m_BlitProgram.IsBuilt())
        m_BlitProgram.Destroy(m_Device);
}

// Resolves source into the whole of destination. The pixels come from the draw framebuffer bound
// on entry, so source has to be attached there. The store actions of the current targets are
// applied as part of the call.
void FramebufferManagerGLES::ResolveColor(RenderSurfaceGLES* destination, RenderSurfaceGLES* source)
{
    const GraphicsCapabilities& caps = GetGraphicsCapabilities();
    if (!caps.hasMultiSample || caps.hasMultiSampleAutoResolve || destination == nullptr || source == nullptr)
        return;
    // Depth that is to be discarded is invalidated while its framebuffer is still in use. The
    // all-false color list protects the color about to be read, and clearing the action marks the
    // discard as done.
    if (m_Current.depth != nullptr && m_Current.depth->storeAction == kStoreDiscard)
    {
        const bool noColor[8] = {};
        Invalidate(noColor, true);
        m_Current.depth->storeAction = 0;
    }
    // Taken before the destination's framebuffer is looked up, so the source stays the target that
    // was drawn to.
    const uint32_t sourceFramebuffer = m_Layer.GetFramebufferBinding(0);
    int attachment = m_Current.colorCount;
    for (int i = 0; i < m_Current.colorCount && i < RenderTargetSetup::kMaxColorSurfaces; ++i)
    {
        const RenderSurfaceGLES* current = AsGLES(m_Current.color[i]);
        if (current == nullptr)
            continue;
        // Surfaces with a renderbuffer are compared by it. Comparing texture IDs alone would let
        // two surfaces without a texture pass for the same one.
        const bool matches = current->renderbuffer != 0 ? current->renderbuffer == source->renderbuffer
                                                        : current->textureID == source->textureID;
        if (matches)
        {
            attachment = i;
            break;
        }
    }
    const uint32_t destinationFramebuffer = FramebufferForColorSurface(destination);
    // The resolve call used on level 1 takes no arguments: it reads from the read framebuffer and
    // writes to the draw framebuffer. Both are bound for it and put back afterwards.
    if (source->samples > 1 && m_Layer.GetLevel() == 1)
    {
        const uint32_t read = m_Layer.GetFramebufferBinding(1);
        const uint32_t draw = m_Layer.GetFramebufferBinding(0);
        m_Layer.BindFramebuffer(1, sourceFramebuffer);
        m_Layer.BindFramebuffer(0, destinationFramebuffer);
        m_Layer.GL().glResolveMultisampleFramebufferAPPLE();
        m_Layer.BindFramebuffer(1, read);
        m_Layer.BindFramebuffer(0, draw);
    }
    else
        m_Layer.BlitFramebufferSimple(sourceFramebuffer, 3 + attachment, destinationFramebuffer,
                                      destination->width, destination->height, 0);
    // Store actions may drop contents, so they have to wait until the color has been copied.
    ApplyStoreActions();
}

// Returns null when no resolve is needed, and the caller then reads source itself. Otherwise the
// caller owns the result, which has the size of source, so source coordinates remain valid in it.
RenderSurfaceGLES* FramebufferManagerGLES::CreateResolvedCopy(RenderSurfaceGLES* source,
                                                              RenderSurfaceGLES* formatSurface)
{
    if (source == nullptr || !NeedsColorResolveGLES(source, formatSurface))
        return nullptr;
    // With a format surface the temporary takes its format, so the resolve does the conversion and
    // a later copy into that surface finds equal formats.
    const uint32_t format = formatSurface != nullptr ? GetSurfaceFormatGLES(*formatSurface) : source->format;
    RenderSurfaceGLES* temporary = AsGLES(m_Device.AllocRenderSurface(true));
    temporary->textureID = m_Device.CreateTextureID();
    temporary->width = source->width;
    temporary->height = source->height;
    temporary->depth = 1;
    temporary->samples = 1;
    temporary->flags = 0;
    temporary->dim = kTexDim2D;
    temporary->backBuffer = false;
    m_Device.PrepareColorSurface(*temporary, format);
    ResolveColor(temporary, source);
    // glReadPixels and glCopyTexSubImage2D read from the read framebuffer, so the temporary has to
    // be bound there for the caller.
    m_Layer.BindFramebuffer(1, FramebufferForColorSurface(temporary));
    return temporary;
}

void FramebufferManagerGLES::ReleaseResolvedCopy(uint32_t drawFramebuffer, RenderSurfaceGLES* temporary)
{
    if (temporary == nullptr)
        return;
    // The draw framebuffer is rebound before the temporary is destroyed, so drawing does not stay
    // aimed at a surface that is going away. A null temporary leaves the bindings as they are.
    m_Layer.BindFramebuffer(0, drawFramebuffer);
    m_Device.DestroyRenderSurfacePlatform(temporary);
    m_Device.DeallocRenderSurface(temporary);
}

// Copies a rectangle of color target 0 to the destination's origin. Both surfaces must exist, as
// neither is tested for null.
void FramebufferManagerGLES::GrabIntoRenderTexture(RenderSurfaceGLES* destination, int x, int y, int width,
                                                   int height)
{
    const GraphicsCapabilities& caps = GetGraphicsCapabilities();
    TextureRecordGLES* record = m_Device.FindTextureRecord(destination->textureID);
    const uint64_t writeGeneration = record != nullptr ? record->writeGeneration : 0;
    RenderSurfaceGLES* source = AsGLES(m_Current.color[0]);
    const uint32_t draw = m_Layer.GetFramebufferBinding(0);
    const uint32_t read = m_Layer.GetFramebufferBinding(1);
    m_Layer.BindFramebuffer(1, draw);

    RenderSurfaceGLES* temporary = nullptr;
    if (NeedsColorResolveGLES(source, destination))
    {
        m_Device.Barriers().IssueNow(m_Layer, kBarrierFramebuffer, writeGeneration);
        // ResolveColor takes no source rectangle, so only a grab of the full target can use it
        // directly. With a 1920 by 1080 source, a grab of 960 by 540 goes through the temporary
        // instead.
        if (x == 0 && y == 0 && width == source->width && height == source->height)
        {
            const uint32_t from = GetSurfaceFormatGLES(*source);
            const uint32_t to = GetSurfaceFormatGLES(*destination);
            if (from == to || FormatCoversGLES(from, to))
            {
                // The whole target in a compatible format: one resolve does it.
                ResolveColor(destination, source);
                m_Layer.BindFramebuffer(0, draw);
                return;
            }
        }
        temporary = CreateResolvedCopy(source, destination);
    }

    // glCopyTexSubImage2D writes to the texture that is bound, so the destination is bound first.
    const TextureBinding binding{0, 0, destination->textureID};
    m_Device.SetTextures(kShaderStageFragment, 1, &binding);
    m_Device.Barriers().IssueNow(m_Layer, kBarrierTextureUpdate, writeGeneration);

    RenderSurfaceGLES* from = temporary != nullptr ? temporary : source;
    const uint32_t fs = GetSurfaceFormatGLES(*from);
    const uint32_t fd = GetSurfaceFormatGLES(*destination);
    // A surface without a texture cannot be sampled, and an integer texture needs a sampler type
    // of its own, so neither is drawn with the blit program.
    if (from->textureID == 0 || IsIntegerFormatGLES(fs))
    {
        const bool integersAgree = IsIntegerFormatGLES(fs) == IsIntegerFormatGLES(fd);
        int fromColor = 0, fromAlpha = 0, toColor = 0, toAlpha = 0;
        const bool classes = GetFormatChannelClassGLES(fs, &fromColor, &fromAlpha) &&
                             GetFormatChannelClassGLES(fd, &toColor, &toAlpha);
        // Channels may be dropped but not added: RGBA into RGB passes, RGB into RGBA fails on
        // alpha, 0 against 1. The tests against 0 keep depth formats out.
        const bool copyable = !IsFloatFormatGLES(fs) && !IsFloatFormatGLES(fd) && classes &&
                              (fromColor != 0 || fromAlpha != 0) && (toColor != 0 || toAlpha != 0) &&
                              fromColor >= toColor && fromAlpha >= toAlpha;
        if (fs == fd || (integersAgree && (IsDesktopLevel(m_Layer.GetLevel()) || copyable)))
            m_Layer.GL().glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, width, height);
        else if (caps.gles.hasBlitFramebuffer && integersAgree)
        {
            // The blit names its framebuffers itself and does not rely on the read binding, so a
            // resolved temporary has to be passed explicitly.
            const uint32_t sourceFramebuffer =
                temporary != nullptr ? FramebufferForColorSurface(temporary) : m_CurrentFramebuffer;
            m_Layer.BlitFramebuffer(sourceFramebuffer, 3, FramebufferForColorSurface(destination), 0,
                                    RectInt{x, y, width, height}, RectInt{0, 0, width, height}, 0);
        }
        else
        {
            m_Device.Barriers().IssueNow(m_Layer, kBarrierPixelBuffer, writeGeneration);
            if (fd == 3 && record != nullptr && width > 0 && height > 0)
            {
                // Four bytes per pixel: a 256 by 128 grab takes 131072 bytes. Such rows are
                // multiples of 4, so GL's default pack alignment adds no padding.
                uint8_t* pixels =
                    static_cast<uint8_t*>(TAVRO_MALLOC(kMemTempAlloc, size_t(width) * size_t(height) * 4));
                m_Layer.GL().glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
                m_Layer.UploadTexture(record->name, kTexDim2D, -1, 3, 0, width, height, 1, 0, pixels);
                TAVRO_FREE(kMemTempAlloc, pixels);
            }
            else if (fd != 3)
            {
                ErrorFormat("Unsupported render texture format :%d", int(fd));
            }
        }
    }
    else
    {
        const uint32_t framebuffer = FramebufferForColorSurface(destination);
        // Sampling a texture that is attached to the bound draw framebuffer gives undefined
        // results, so the destination is bound before the source is drawn.
        m_Layer.BindFramebuffer(0, framebuffer);
        m_Layer.BindFramebuffer(1, framebuffer);
        GetBlitProgram().DrawRect(m_Device, from->width, from->height, from->textureID, x, y, width, height,
                                  RectInt{0, 0, width, height});
        m_Layer.BindFramebuffer(0, draw);
    }
    m_Layer.BindFramebuffer(1, read);
    ReleaseResolvedCopy(draw, temporary);
}

// Reads a rectangle of the render target into image at destX, destY. True also covers a rectangle
// that misses the image entirely; false means an unlisted format or an image without pixel memory.
bool FramebufferManagerGLES::ReadbackImage(ImageReference& image, int left, int bottom, int width, int height,
                                           int destX, int destY)
{
    const GraphicsCapabilities& caps = GetGraphicsCapabilities();
    const uint32_t draw = m_Layer.GetFramebufferBinding(0);
    const uint32_t read = m_Layer.GetFramebufferBinding(1);
    m_Layer.BindFramebuffer(1, draw);
    RenderSurfaceGLES* pending = AsGLES(m_Pending.color[0]);
    if (pending != nullptr && pending->format == 0)
        pending->format = 3;

    const TextureFormat format = image.GetFormat();
    const ReadbackFormat* entry = FindReadbackFormat(format);
    uint8_t* destination = nullptr;
    if (entry != nullptr && image.GetImageData() != nullptr)
    {
        // Only the part of the rectangle that lands inside the image is read.
        if (destX < 0)
        {
            // With left 0, width 100 and destX -10, ten columns fall outside the image: left
            // becomes 10, width 90 and destX 0.
            left -= destX;
            width += destX;
            destX = 0;
        }
        if (destY < 0)
        {
            bottom -= destY;
            height += destY;
            destY = 0;
        }
        // An image 64 wide with destX 40 has room for 24 columns. A destX beyond the right edge
        // makes the width negative, which counts as nothing to read below.
        width = std::min(width, image.GetWidth() - destX);
        height = std::min(height, image.GetHeight() - destY);
        // Rows step by the image's own pitch, padding included. For RGBA32 with 256-byte rows,
        // destX 2 and destY 3 give 768 + 8 = 776.
        destination = image.GetImageData() + int64_t(image.GetRowBytes()) * destY +
                      int64_t(entry->bytesPerPixel) * destX;
    }
    if (entry == nullptr || destination == nullptr)
    {
        m_Layer.BindFramebuffer(1, read);
        return false;
    }
    if (width <= 0 || height <= 0)
    {
        m_Layer.BindFramebuffer(1, read);
        return true;
    }

    RenderSurfaceGLES* temporary = CreateResolvedCopy(pending, AsGLES(m_Current.color[0]));
    const int level = m_Layer.GetLevel();
    uint32_t external = 0, type = 0;
    if (format != kTexFormatARGB32)
    {
        const FormatDescGLES& desc =
            m_Layer.Tables().GetFormatDesc(m_Layer.Tables().FormatForTextureFormat(format, false));
        external = desc.externalFormat;
        type = desc.type;
    }
    const bool floatImage =
        format == kTexFormatARGBFloat || format == kTexFormatRGBAHalf || format == kTexFormatRGBAFloat;
    uint32_t readType = GL_UNSIGNED_BYTE;
    if (floatImage)
        readType = level == 1 ? GL_HALF_FLOAT_OES : GL_HALF_FLOAT;
    uint32_t readFormat = GL_RGBA;
    // GL's answer depends on the framebuffer bound for reading, so it is asked only after a
    // resolved copy, if any, has been bound.
    if (caps.gles.hasImplementationColorRead)
    {
        readFormat = uint32_t(m_Layer.GetInteger(GL_IMPLEMENTATION_COLOR_READ_FORMAT));
        readType = uint32_t(m_Layer.GetInteger(GL_IMPLEMENTATION_COLOR_READ_TYPE));
    }

    // A direct read needs the image's format and type to be the pair GL reads in, over the full
    // image width. The other two cases let GL convert between half and full floats.
    bool direct =
        (type == readType && external == readFormat && readFormat == entry->directFormat &&
         width == image.GetWidth()) ||
        (format == kTexFormatRGBAFloat && (readType == GL_HALF_FLOAT_OES || readType == GL_HALF_FLOAT)) ||
        (format == kTexFormatRGBAHalf && !(level >= 1 && level <= 4) && readType == GL_FLOAT);
    // GL packs rows at its own pitch: a direct read must land on the image's
    // rows exactly, through the pack row length where the level has one.
    const int64_t packedRow = int64_t(width) * entry->bytesPerPixel;
    // GL's default pack alignment pads rows to 4 bytes. RGB24 at width 10 has 30-byte rows that GL
    // would write 32 apart, so it is not tight; at width 64 the 192 bytes fit.
    const bool tightRows = image.GetRowBytes() == packedRow && packedRow % 4 == 0;
    // The row length is given in pixels, so the pitch must be a whole number of them: 256-byte
    // RGBA32 rows give 64.
    const bool rowLength =
        level != 1 && image.GetRowBytes() % entry->bytesPerPixel == 0 && image.GetRowBytes() % 4 == 0;
    direct = direct && (tightRows || rowLength);
    if (direct)
    {
        if (!tightRows)
            m_Layer.GL().glPixelStorei(GL_PACK_ROW_LENGTH, image.GetRowBytes() / entry->bytesPerPixel);
        m_Layer.GL().glReadPixels(left, bottom, width, height, external, type, destination);
        // The pack row length is context state and would change the layout of later reads if it
        // stayed set.
        if (!tightRows)
            m_Layer.GL().glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    }
    else
    {
        // Floats are read only when both the target and the image hold them; otherwise RGBA bytes
        // are enough. BlitImage then converts to the image's format.
        const TextureFormat rowFormat =
            IsHalfOrFloatReadType(readType) && floatImage ? kTexFormatRGBAFloat : kTexFormatRGBA32;
        const int64_t size = CalculateImageSize(width, height, rowFormat);
        uint8_t* pixels = static_cast<uint8_t*>(TAVRO_MALLOC(kMemTempAlloc, size_t(size)));
        m_Layer.GL().glReadPixels(left, bottom, width, height, GL_RGBA,
                                  rowFormat == kTexFormatRGBAFloat ? GL_FLOAT : GL_UNSIGNED_BYTE, pixels);
        ImageReference buffer(width, height, GetRowBytesFromWidthAndFormat(width, rowFormat), rowFormat,
                              pixels);
        // Describes just the clipped area inside the image but keeps the image's full pitch, so
        // pixels around the area stay untouched.
        ImageReference target(width, height, image.GetRowBytes(), format, destination);
        target.BlitImage(buffer, kBlitCopy);
        TAVRO_FREE(kMemTempAlloc, pixels);
    }
    ReleaseResolvedCopy(draw, temporary);
    // Comes after the release, so the caller's read binding holds whatever freeing the temporary
    // did to it.
    m_Layer.BindFramebuffer(1, read);
    return true;
}

// Copies the current framebuffer's depth into the given surface. Without framebuffer blits nothing
// happens, as there is no other path for depth.
void FramebufferManagerGLES::ResolveDepthIntoTexture(RenderSurfaceGLES* depth)
{
    if (!GetGraphicsCapabilities().gles.hasBlitFramebuffer || depth == nullptr)
        return;
    // Requested targets may not be bound yet. They are applied first, so that m_CurrentFramebuffer
    // is the one the caller means.
    ApplyPendingTargets();
    m_Layer.BlitFramebufferSimple(m_CurrentFramebuffer, 3, FramebufferForDepthSurface(depth), depth->width,
                                  depth->height, 1);
    // The blit works with other framebuffers, so the current targets and the requested viewport
    // are set again for the draws that follow.
    MakeCurrent(m_Current, m_CurrentFramebuffer, m_RequestedViewport);
}
