/*
 * Runs a GfxDeviceGLES over a GLRecorder and judges each operation by the names, counts and
 * arguments of the GL calls it left behind. A test builds a RecordedDevice, shapes the driver
 * record or the global capabilities, makes its surfaces, clears the recorder and only then
 * performs the operation, so that setup calls stay out of the counts. Grabs take their source from
 * the device's current render target, which is why a source surface is made current first. Uploads
 * and read-backs are also checked through handlers that look at the pixel pointer while the GL
 * call is running, and refusals through the text caught by ReportCapture.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "runtime/gfxdevice/GraphicsCaps.h"
#include "runtime/gfxdevice/gles/RenderTargetCopiesGLES.h"
#include "runtime/gfxdevice/gles/TextureUploadsGLES.h"
#include "runtime/graphics/image/Image.h"
#include "tests/gfxdevice/gles/RecordedDevice.h"
#include "tests/support/ReportCapture.h"

// Render-target copies, read-backs and texture uploads of the OpenGL ES device
// over the recorded driver: which GL path each case takes.

namespace
{
// The format-table index of a GL internal format (0 when none has it).
uint32_t FormatIndex(const TranslationTablesGLES& tables, uint32_t internalFormat)
{
    // The scan starts at 1, so a match can never be mistaken for the 0 that means no match. If
    // several entries share an internal format, the lowest index wins.
    for (uint32_t i = 1; i < uint32_t(kFormatCountGLES); ++i)
        if (tables.GetFormatDesc(i).internalFormat == internalFormat)
            return i;
    return 0;
}

// A colour surface record of the test's own over a format-table entry; with a
// texture it gets a GL texture name, without one a render buffer.
struct SurfaceRecord
{
    // The surface is filled in by hand instead of through the device's create calls, so a test can
    // choose any internal format and sample count. A format missing from the table leaves format
    // at 0.
    SurfaceRecord(GfxDeviceGLES& owner, uint32_t internalFormat, int width, int height, int samples,
                  bool texture)
        : device(owner)
    {
        surface = static_cast<RenderSurfaceGLES*>(device.AllocRenderSurface(true));
        surface->width = width;
        surface->height = height;
        surface->depth = 1;
        surface->samples = samples;
        surface->dim = kTexDim2D;
        surface->format = FormatIndex(device.GetCallLayer().Tables(), internalFormat);
        // The render buffer name is invented and never generated through GL. GL_RGBA8 is 0x8058,
        // for example, so its surface gets 900 + 0x58 = 988, which is non-zero.
        if (texture)
        {
            surface->textureID = device.CreateTextureID();
            device.FindOrCreateTextureRecord(surface->textureID, kTexDim2D, true);
        }
        else
            surface->renderbuffer = 900 + uint32_t(internalFormat & 0xFF);
    }
    // Destruction goes through the device, so a SurfaceRecord must be declared after the
    // RecordedDevice it uses; locals are destroyed in reverse order, which keeps the device alive
    // until here.
    ~SurfaceRecord()
    {
        RenderSurface* record = surface;
        device.DestroyRenderSurface(record);
    }
    // Setting the targets leaves the change pending. Applying it at once gets the framebuffer work
    // done before the caller clears the recorder; otherwise those calls would be counted with the
    // operation under test.
    void MakeCurrent()
    {
        RenderTargetSetup setup;
        setup.color[0] = surface;
        setup.colorCount = 1;
        device.SetRenderTargets(setup);
        device.Framebuffers().ApplyPendingTargets();
    }

    GfxDeviceGLES& device;
    RenderSurfaceGLES* surface = nullptr;
};

// Starts from the ES 3 driver and replaces only the answers to the two implementation read
// queries, the format and type pair a driver offers for glReadPixels besides the standard ones.
GLRecorder::Driver ReadDriver(uint32_t format, uint32_t type)
{
    GLRecorder::Driver driver = GLRecorder::ES3Driver();
    driver.integers[GL_IMPLEMENTATION_COLOR_READ_FORMAT] = int32_t(format);
    driver.integers[GL_IMPLEMENTATION_COLOR_READ_TYPE] = int32_t(type);
    return driver;
}
} // namespace

// Checks how formats are sorted by the channels they carry: the number of colour channels and
// whether there is alpha. Depth formats do have a class, with 0 and 0, whereas a compressed format
// has none.
TEST(RenderTargetCopiesGLES, FormatFacts)
{
    RecordedDevice recorded;
    const TranslationTablesGLES& tables = recorded.device->GetCallLayer().Tables();
    struct Case
    {
        uint32_t internalFormat;
        bool hasClass;
        int color, alpha;
    };
    const Case cases[] = {{GL_RGBA8, true, 3, 1},
                          {GL_RGB8, true, 3, 0},
                          {GL_RG16F, true, 2, 0},
                          {GL_R8, true, 1, 0},
                          {GL_R32I, true, 1, 0},
                          {GL_DEPTH24_STENCIL8, true, 0, 0},
                          {GL_COMPRESSED_RGBA8_ETC2_EAC, false, 0, 0}};
    for (const Case& c : cases)
    {
        // Both start at -1 so that the depth row proves something: its expected 0 and 0 would also
        // pass if the function returned true without writing its outputs.
        int color = -1, alpha = -1;
        EXPECT_EQ(GetFormatChannelClassGLES(FormatIndex(tables, c.internalFormat), &color, &alpha),
                  c.hasClass)
            << std::hex << c.internalFormat;
        // Without a class the outputs are not looked at, so the zeros in the compressed row are
        // only fillers.
        if (c.hasClass)
        {
            EXPECT_EQ(std::make_pair(color, alpha), std::make_pair(c.color, c.alpha))
                << std::hex << c.internalFormat;
        }
    }
    int color = 0;
    EXPECT_FALSE(GetFormatChannelClassGLES(3, &color, nullptr));
    // Coverage has a direction: the first format must carry at least the channels of the second.
    // RGB8 has three colour channels and R8 needs one, so it covers. An index without a channel
    // class is not covered.
    EXPECT_TRUE(FormatCoversGLES(FormatIndex(tables, GL_RGB8), FormatIndex(tables, GL_R8)));
    EXPECT_FALSE(FormatCoversGLES(FormatIndex(tables, GL_RGB8), 3));
}

// When the rectangle is the whole target and the sizes match, the grab can resolve straight into
// the destination texture: one blit, with neither a texture copy nor a draw.
TEST(RenderTargetCopiesGLES, WholeMultisampledTargetGrabIsOneResolve)
{
    RecordedDevice recorded;
    GfxDeviceGLES& device = *recorded.device;
    // These two capabilities select the explicit resolve. With automatic resolve the case would
    // not be the one this test means to cover, so the test stops here if the recorded driver
    // changes.
    ASSERT_TRUE(GetGraphicsCapabilities().hasMultiSample);
    ASSERT_FALSE(GetGraphicsCapabilities().hasMultiSampleAutoResolve);
    SurfaceRecord source(device, GL_RGBA8, 32, 16, 4, false);
    SurfaceRecord destination(device, GL_RGBA8, 32, 16, 1, true);
    source.MakeCurrent();
    // The grab has to bind other framebuffers for its blit. The draw binding is noted beforehand
    // and compared afterwards, because later draws must still land in the target that was current.
    const uint32_t draw = device.GetCallLayer().GetFramebufferBinding(0);
    recorded.recorder.Clear();
    device.GrabIntoRenderTexture(destination.surface, nullptr, 0, 0, 32, 16);
    EXPECT_EQ(recorded.recorder.Count("glBlitFramebuffer"), 1u);
    EXPECT_EQ(recorded.recorder.Count("glCopyTexSubImage2D"), 0u);
    EXPECT_EQ(recorded.recorder.Count("glDrawElements"), 0u);
    EXPECT_EQ(device.GetCallLayer().GetFramebufferBinding(0), draw);
}

TEST(RenderTargetCopiesGLES, WholeMultisampledTargetGrabOnES2IsTheAppleResolve)
{
    GLRecorder::Driver driver = GLRecorder::ES2Driver();
    // The extension string and the entry point are both arranged, since a driver that names an
    // extension but lacks its function cannot perform the resolve. The assignment replaces the
    // driver's whole extension list.
    driver.extensions = {"GL_APPLE_framebuffer_multisample"};
    driver.missing.erase("glResolveMultisampleFramebufferAPPLE");
    RecordedDevice recorded(driver, kGfxRendererOpenGLES20);
    GfxDeviceGLES& device = *recorded.device;
    // The ES 2 renderer gives API level 1. Core ES 2 has no glBlitFramebuffer, so the resolve has
    // to come from the extension.
    ASSERT_EQ(device.GetApiLevel(), 1);
    ASSERT_TRUE(GetGraphicsCapabilities().hasMultiSample);
    SurfaceRecord source(device, GL_RGBA8, 16, 16, 4, false);
    SurfaceRecord destination(device, GL_RGBA8, 16, 16, 1, true);
    source.MakeCurrent();
    recorded.recorder.Clear();
    device.GrabIntoRenderTexture(destination.surface, nullptr, 0, 0, 16, 16);
    EXPECT_EQ(recorded.recorder.Count("glResolveMultisampleFramebufferAPPLE"), 1u);
    EXPECT_EQ(recorded.recorder.Count("glCopyTexSubImage2D"), 0u);
}

// ES 3 requires equal source and destination rectangles when a multisampled framebuffer is
// blitted, and here an 8 x 8 part at (4, 4) moves to (0, 0). Two steps do it: a resolve of the
// whole 32 x 16 target, then one draw that picks out the part.
TEST(RenderTargetCopiesGLES, PartialMultisampledGrabResolvesIntoATemporaryAndDrawsThePart)
{
    RecordedDevice recorded;
    GfxDeviceGLES& device = *recorded.device;
    SurfaceRecord source(device, GL_RGBA8, 32, 16, 4, false);
    SurfaceRecord destination(device, GL_RGBA8, 8, 8, 1, true);
    source.MakeCurrent();
    // Taken after the source is current, so its framebuffer is already in the count and the
    // difference at the end comes from the grab alone.
    const size_t framebuffers = device.Framebuffers().GetFramebufferCount();
    recorded.recorder.Clear();
    device.GrabIntoRenderTexture(destination.surface, nullptr, 4, 4, 8, 8);
    // Arguments 2 and 3 of glBlitFramebuffer are the far corner of the source rectangle, which
    // equals the size here because the rectangle starts at the origin.
    const std::vector<GLRecorder::Call> blits = recorded.recorder.Calls("glBlitFramebuffer");
    ASSERT_EQ(blits.size(), 1u);
    EXPECT_EQ(blits[0].Int(2), 32) << "the temporary has the target's size";
    EXPECT_EQ(blits[0].Int(3), 16);
    EXPECT_EQ(recorded.recorder.Count("glDrawElements"), 1u);
    EXPECT_EQ(recorded.recorder.Count("glCopyTexSubImage2D"), 0u);
    // The temporary, its texture and its framebuffer are gone; the
    // destination's framebuffer stays in the cache.
    EXPECT_EQ(recorded.recorder.Count("glDeleteTextures"), 1u);
    EXPECT_EQ(recorded.recorder.Count("glDeleteFramebuffers"), 1u);
    EXPECT_EQ(device.Framebuffers().GetFramebufferCount(), framebuffers + 1);
}

TEST(RenderTargetCopiesGLES, GrabPathsBySourceAndDestinationFormat)
{
    struct Case
    {
        const char* name;
        bool es2;
        uint32_t source; // 0: the back buffer
        uint32_t destination;
        const char* call; // the GL call that copies, or null for the error
    };
    // The second and third rows mirror each other. RGB8 has the one colour channel R8 needs, so a
    // plain copy will do; R8 lacks two colour channels and the alpha of RGBA8, so the copy is
    // replaced by a blit. The last row expects a report and no copying at all.
    const Case cases[] = {
        {"back buffer into RGBA8", false, 0, GL_RGBA8, "glCopyTexSubImage2D"},
        {"RGB into red counts as covered", false, GL_RGB8, GL_R8, "glCopyTexSubImage2D"},
        {"red into RGBA is not covered: a blit", false, GL_R8, GL_RGBA8, "glBlitFramebuffer"},
        {"RGBA8 back buffer into RG16F on ES 2", true, 0, GL_RG16F, nullptr},
    };
    for (const Case& c : cases)
    {
        // Constructed ahead of the device, so the zero reports expected of the successful rows
        // also take in device creation.
        ReportCapture capture;
        RecordedDevice recorded(c.es2 ? GLRecorder::ES2Driver() : GLRecorder::ES3Driver(),
                                c.es2 ? kGfxRendererOpenGLES20 : kGfxRendererOpenGLES3x);
        GfxDeviceGLES& device = *recorded.device;
        // Held by pointer because the back buffer rows have no source surface. It is declared
        // after the device, so it is released first.
        std::unique_ptr<SurfaceRecord> source;
        // With no surface made current the device stays on its back buffer. Its pending targets
        // are applied all the same, to keep that binding out of the calls counted after the clear.
        if (c.source != 0)
        {
            source = std::make_unique<SurfaceRecord>(device, c.source, 16, 16, 1, false);
            source->MakeCurrent();
        }
        else
            device.Framebuffers().ApplyPendingTargets();
        SurfaceRecord destination(device, c.destination, 16, 16, 1, true);
        recorded.recorder.Clear();
        device.GrabIntoRenderTexture(destination.surface, nullptr, 0, 0, 16, 16);
        if (c.call != nullptr)
        {
            EXPECT_EQ(recorded.recorder.Count(c.call), 1u) << c.name;
            EXPECT_EQ(capture.Count(), 0u) << c.name;
        }
        else
        {
            // The number in the message is the format-table index held by the surface, not the GL
            // enum from the case table.
            EXPECT_TRUE(capture.Contains("Unsupported render texture format :" +
                                         std::to_string(destination.surface->format)))
                << c.name;
            // The counts are unsigned, so a sum of zero means that none of the three copying calls
            // was made.
            EXPECT_EQ(recorded.recorder.Count("glCopyTexSubImage2D") +
                          recorded.recorder.Count("glReadPixels") +
                          recorded.recorder.Count("glBlitFramebuffer"),
                      0u)
                << c.name;
        }
    }
}

TEST(RenderTargetCopiesGLES, ReadbackReadsDirectlyOrConvertsAndRefusesOtherFormats)
{
    RecordedDevice recorded(ReadDriver(GL_RGBA, GL_UNSIGNED_BYTE));
    GfxDeviceGLES& device = *recorded.device;
    // Stands in for the driver by writing the same pixel over the whole rectangle: 4 x 2 gives 8
    // pixels, or 32 bytes. It packs rows tightly at four bytes a pixel, so it suits only RGBA byte
    // reads whose rows have no gaps.
    recorded.recorder.SetHandler("glReadPixels",
                                 [](const GLRecorder::Call& call)
                                 {
                                     uint8_t* out = reinterpret_cast<uint8_t*>(call.Int(6));
                                     const int count = int(call.Int(2) * call.Int(3));
                                     for (int i = 0; i < count; ++i)
                                     {
                                         const uint8_t rgba[4] = {10, 20, 30, 40};
                                         std::memcpy(out + i * 4, rgba, 4);
                                     }
                                     return int64_t(0);
                                 });
    Image rgba(4, 2, kTexFormatRGBA32);
    ASSERT_TRUE(device.ReadbackImage(rgba, 0, 0, 4, 2, 0, 0));
    std::vector<GLRecorder::Call> reads = recorded.recorder.Calls("glReadPixels");
    ASSERT_EQ(reads.size(), 1u);
    // Argument 6 is the destination pointer. The rectangle starts at the image's origin, so a
    // direct read passes the image's own data address with no offset.
    EXPECT_EQ(reads[0].Int(6), reinterpret_cast<int64_t>(rgba.GetImageData())) << "straight into the image";
    EXPECT_EQ(reads[0].Int(4), GL_RGBA);
    EXPECT_EQ(reads[0].Int(5), GL_UNSIGNED_BYTE);

    Image argb(4, 2, kTexFormatARGB32);
    recorded.recorder.Clear();
    ASSERT_TRUE(device.ReadbackImage(argb, 0, 0, 4, 2, 0, 0));
    reads = recorded.recorder.Calls("glReadPixels");
    ASSERT_EQ(reads.size(), 1u);
    // A different pointer shows that GL wrote to an intermediate buffer, as GL has no read format
    // with alpha first. The bytes 10, 20, 30, 40 then reach the image as 40, 10, 20, 30.
    EXPECT_NE(reads[0].Int(6), reinterpret_cast<int64_t>(argb.GetImageData())) << "read, then converted";
    const uint8_t* p = argb.GetImageData();
    EXPECT_EQ((std::vector<uint8_t>{p[0], p[1], p[2], p[3]}), (std::vector<uint8_t>{40, 10, 20, 30}));

    // A format that is neither read directly nor converted is turned down before any GL call. So
    // is an image reference without pixel data; its 16 is the row size, 4 pixels of 4 bytes.
    Image other(4, 2, kTexFormatARGB4444);
    recorded.recorder.Clear();
    EXPECT_FALSE(device.ReadbackImage(other, 0, 0, 4, 2, 0, 0));
    ImageReference empty(4, 2, 16, kTexFormatRGBA32, nullptr);
    EXPECT_FALSE(device.ReadbackImage(empty, 0, 0, 4, 2, 0, 0));
    EXPECT_EQ(recorded.recorder.Count("glReadPixels"), 0u);
}

// Asks for 8 x 8 pixels placed at (2, 1) in a 4 x 3 image. Only 4 - 2 = 2 columns and 3 - 1 = 2
// rows fit, and the GL read itself must shrink to that, since a full read into the image would run
// past its end.
TEST(RenderTargetCopiesGLES, ReadbackClipsToTheImage)
{
    for (TextureFormat format : {kTexFormatRGBA32, kTexFormatRGBAFloat})
    {
        // The driver prefers half floats, which match neither image format; both loop turns have
        // to cope with that preference.
        RecordedDevice recorded(ReadDriver(GL_RGBA, GL_HALF_FLOAT));
        GfxDeviceGLES& device = *recorded.device;
        Image image(4, 3, format);
        // A known fill makes stray writes visible in the check that ends the loop body.
        std::memset(image.GetImageData(), 0x33, size_t(image.GetRowBytes()) * 3);
        ASSERT_TRUE(device.ReadbackImage(image, 5, 6, 8, 8, 2, 1));
        const std::vector<GLRecorder::Call> reads = recorded.recorder.Calls("glReadPixels");
        ASSERT_EQ(reads.size(), 1u) << format;
        EXPECT_EQ(reads[0].Int(2), 2) << "only what lands inside the image";
        EXPECT_EQ(reads[0].Int(3), 2);
        // A float pixel takes 16 bytes, so the read starts one row down and 2 x 16 = 32 bytes in.
        if (format == kTexFormatRGBAFloat)
        {
            // Float images read directly at the image's own row pitch.
            EXPECT_EQ(reads[0].Int(6),
                      reinterpret_cast<int64_t>(image.GetImageData() + image.GetRowBytes() + 32));
            // The rectangle is 2 pixels wide but the image's rows are 4, so the pack row length
            // must be 4 for the second row to land correctly. It goes back to 0 afterwards, or
            // later reads would inherit the pitch.
            const std::vector<GLRecorder::Call> stores = recorded.recorder.Calls("glPixelStorei");
            ASSERT_EQ(stores.size(), 2u);
            EXPECT_EQ(stores[0].Int(0), GL_PACK_ROW_LENGTH);
            EXPECT_EQ(stores[0].Int(1), 4);
            EXPECT_EQ(stores[1].Int(1), 0);
        }
        EXPECT_EQ(image.GetImageData()[0], 0x33) << "nothing outside the rectangle changes";
    }
}

TEST(TextureUploadsGLES, UploadFormatTable)
{
    RecordedDevice recorded;
    // This is the global record, held by reference, so the edits act at once on the lookups below.
    // Constructing a RecordedDevice resets it, which keeps the changes from reaching later tests
    // that build one.
    GraphicsCapabilities& caps = GetGraphicsCapabilities();
    caps.supportsTextureFormat[kTexFormatBGRA32] = 1;
    caps.supportsTextureFormat[kTexFormatARGBFloat] = 0;
    caps.supportsTextureFormat[kTexFormatRGBAFloat] = 1;
    caps.supportsTextureFormat[kTexFormatETC_RGB4] = 0;
    caps.supportsTextureFormat[kTexFormatDXT5] = 1;
    caps.gles.isES = true;
    // Formats the device takes stay as they are, such as DXT5. Compressed ones it lacks become
    // RGBA32, and layouts GL has no match for turn into the one with the same channels in GL's
    // order, such as ARGB4444 into RGBA4444.
    const std::pair<TextureFormat, TextureFormat> table[] = {
        {kTexFormatETC_RGB4, kTexFormatRGBA32}, {kTexFormatDXT5, kTexFormatDXT5},
        {kTexFormatAlpha8, kTexFormatAlpha8},   {kTexFormatARGB4444, kTexFormatRGBA4444},
        {kTexFormatARGB32, kTexFormatRGBA32},   {kTexFormatARGBFloat, kTexFormatRGBAFloat},
        {kTexFormatBGR24, kTexFormatRGB24},     {kTexFormatBGRA32, kTexFormatBGRA32},
        {kTexFormatRGB565, kTexFormatRGB565},   {kTexFormatRGBA32, kTexFormatRGBA32},
    };
    for (const auto& [format, upload] : table)
        EXPECT_EQ(GetUploadFormatGLES(format), upload) << format;
    // The choice follows the capabilities at the time of the call. ARGBFloat first wants
    // RGBAFloat; with that gone as well it drops to RGBA32 and so loses its float precision.
    caps.supportsTextureFormat[kTexFormatBGRA32] = 0;
    caps.supportsTextureFormat[kTexFormatRGBAFloat] = 0;
    EXPECT_EQ(GetUploadFormatGLES(kTexFormatBGRA32), kTexFormatRGBA32);
    EXPECT_EQ(GetUploadFormatGLES(kTexFormatARGBFloat), kTexFormatRGBA32);
    caps.gles.isES = false;
    caps.gles.textureSwizzleSupport = 1;
    EXPECT_EQ(GetUploadFormatGLES(kTexFormatAlpha8), kTexFormatRGBA32) << "desktop without swizzles";
}

TEST(TextureUploadsGLES, CubeUploadsAreFaceMajorAndCountTheUploadFormat)
{
    RecordedDevice recorded;
    GfxDeviceGLES& device = *recorded.device;
    // One face holds both of its mips: 4 x 4 x 4 = 64 bytes plus 2 x 2 x 4 = 16, so 80, and the
    // six faces take 480. This is also the stride from one face to the next in the source data.
    const int64_t face = CalculateMipMapsSize(4, 4, kTexFormatARGB32, 2);
    std::vector<uint8_t> data(size_t(face) * 6, 7);
    const TextureRecordGLES* record =
        device.FindOrCreateTextureRecord(device.CreateTextureID(), kTexDimCube, true);
    recorded.recorder.Clear();
    const int64_t total =
        UploadTextureImagesGLES(device, record->name, kTexDimCube, kTexFormatARGB32, data.data(),
                                int64_t(data.size()), face, 4, 4, 1, 2, ColorSpace::kGamma);
    // The returned total is measured in the format sent to GL, not the source format. Both take
    // four bytes a pixel here, so the two sizes happen to agree.
    EXPECT_EQ(total, 6 * CalculateMipMapsSize(4, 4, kTexFormatRGBA32, 2));
    std::vector<GLRecorder::Call> uploads = recorded.recorder.Calls("glTexSubImage2D");
    // Whether the images go through glTexSubImage2D or glTexImage2D depends on how the texture's
    // storage is made. Either is accepted, as the test is about order.
    if (uploads.empty())
        uploads = recorded.recorder.Calls("glTexImage2D");
    ASSERT_EQ(uploads.size(), 12u);
    for (size_t i = 0; i < uploads.size(); ++i)
    {
        // All mips of a face come before the next face. Upload 5, for instance, is face 5 / 2 = 2
        // at mip 5 % 2 = 1.
        EXPECT_EQ(uploads[i].Int(0), GL_TEXTURE_CUBE_MAP_POSITIVE_X + int64_t(i / 2)) << i;
        EXPECT_EQ(uploads[i].Int(1), int64_t(i % 2)) << i;
    }
}

TEST(TextureUploadsGLES, ConvertedUploadsSendTheUploadFormatsPixels)
{
    RecordedDevice recorded;
    GfxDeviceGLES& device = *recorded.device;
    // Set after the device exists, because creating the device starts from a fresh capability
    // record.
    GetGraphicsCapabilities().supportsTextureFormat[kTexFormatBGRA32] = 1;
    std::vector<uint8_t> sent;
    int64_t sentPointer = 0;
    // One handler serves both calls because the pixel pointer is the last argument of each. It
    // copies the bytes during the call, since a conversion buffer need not outlive it, and it
    // needs at least four readable bytes, which a 1 x 1 upload of these formats has.
    auto capture = [&](const GLRecorder::Call& call)
    {
        const size_t last = call.ints.size() - 1;
        sentPointer = call.Int(last);
        const uint8_t* pixels = reinterpret_cast<const uint8_t*>(sentPointer);
        sent.assign(pixels, pixels + 4);
        return int64_t(0);
    };
    recorded.recorder.SetHandler("glTexSubImage2D", capture);
    recorded.recorder.SetHandler("glTexImage2D", capture);
    const uint8_t argb[4] = {1, 2, 3, 4};
    const TextureID texture = device.CreateTextureID();
    device.UploadTexture2D(texture, kTexDim2D, argb, 4, 1, 1, kTexFormatARGB32, 1, 0, 0, ColorSpace::kGamma);
    // The source bytes are alpha 1, then red 2, green 3 and blue 4; moving alpha to the end gives
    // 2, 3, 4, 1.
    EXPECT_EQ(sent, (std::vector<uint8_t>{2, 3, 4, 1})) << "ARGB32 goes to GL as RGBA32";
    const uint8_t bgra[4] = {5, 6, 7, 8};
    device.UploadTexture2D(texture, kTexDim2D, bgra, 4, 1, 1, kTexFormatBGRA32, 1, 0, 0, ColorSpace::kGamma);
    // An identical pointer proves that the caller's pixels were passed on without an intermediate
    // copy.
    EXPECT_EQ(sentPointer, reinterpret_cast<int64_t>(bgra)) << "BGRA32 as it is where the device takes it";
}

TEST(TextureUploadsGLES, UploadsReadNothingPastTheirData)
{
    ReportCapture capture;
    RecordedDevice recorded;
    GfxDeviceGLES& device = *recorded.device;
    std::vector<uint8_t> data(size_t(CalculateImageSize(8, 8, kTexFormatRGBA32)), 1);
    const TextureID texture = device.CreateTextureID();
    recorded.recorder.Clear();
    // The data holds 8 x 8 x 4 = 256 bytes, exactly mip 0, while four mips would need 256 + 64 +
    // 16 + 4 = 340. The upload keeps the level that fits and stops at the first that does not,
    // with a single report.
    device.UploadTexture2D(texture, kTexDim2D, data.data(), int(data.size()), 8, 8, kTexFormatRGBA32, 4, 0, 0,
                           ColorSpace::kGamma);
    EXPECT_EQ(recorded.recorder.Count("glTexSubImage2D") + recorded.recorder.Count("glTexImage2D"), 1u)
        << "mip 0 fits, mip 1 would read past the data";
    EXPECT_EQ(capture.CountContaining("do not hold mip 1"), 1);
    // The limit is the size passed in, not the buffer behind the pointer: 16 bytes are declared,
    // while an 8 x 8 rectangle of RGBA32 needs 256.
    device.UploadTextureSubData2D(texture, data.data(), 16, 0, 0, 0, 8, 8, kTexFormatRGBA32,
                                  ColorSpace::kGamma);
    EXPECT_EQ(capture.CountContaining("do not hold a 8x8 rectangle"), 1);
}

TEST(TextureUploadsGLES, UndecodableFormatsDecompressWithOneWarningPerUpload)
{
    ReportCapture capture;
    RecordedDevice recorded;
    GfxDeviceGLES& device = *recorded.device;
    GetGraphicsCapabilities().supportsTextureFormat[kTexFormatETC_RGB4] = 0;
    // ETC_RGB4 stores each 4 x 4 block in 8 bytes, so 8 x 8 takes 32 bytes and the 4 x 4 mip
    // another 8.
    const int64_t size = CalculateMipMapsSize(8, 8, kTexFormatETC_RGB4, 2);
    std::vector<uint8_t> data(size_t(size), 0);
    const TextureID texture = device.CreateTextureID();
    recorded.recorder.Clear();
    device.UploadTexture2D(texture, kTexDim2D, data.data(), int(size), 8, 8, kTexFormatETC_RGB4, 2, 0, 0,
                           ColorSpace::kGamma);
    EXPECT_EQ(recorded.recorder.Count("glCompressedTexImage2D") +
                  recorded.recorder.Count("glCompressedTexSubImage2D"),
              0u);
    // Both mips are still sent, one call each, but as decompressed pixels.
    EXPECT_EQ(recorded.recorder.Count("glTexSubImage2D") + recorded.recorder.Count("glTexImage2D"), 2u);
    const std::string console = capture.Console();
    size_t warnings = 0;
    // Resuming one character past each hit lets the search move on and end. With two mips decoded,
    // a count of 1 shows that the warning belongs to the upload and not to the level.
    for (size_t at = console.find("WARNING"); at != std::string::npos; at = console.find("WARNING", at + 1))
        ++warnings;
    EXPECT_EQ(warnings, 1u) << console;
}

TEST(TextureUploadsGLES, AFormatWithoutASoftwareDecoderIsReportedAndNothingIsSent)
{
    // Each format gets its own capture and device, so neither the reports nor the calls of the
    // first can satisfy the checks of the second.
    for (TextureFormat format : {kTexFormatEAC_R, kTexFormatEAC_RG_Signed})
    {
        SCOPED_TRACE(int(format));
        ReportCapture capture;
        RecordedDevice recorded;
        GfxDeviceGLES& device = *recorded.device;
        GetGraphicsCapabilities().supportsTextureFormat[format] = 0;
        const int64_t size = CalculateMipMapsSize(8, 8, format, 2);
        std::vector<uint8_t> data(size_t(size), 0x5A);
        const TextureID texture = device.CreateTextureID();
        recorded.recorder.Clear();
        device.UploadTexture2D(texture, kTexDim2D, data.data(), int(size), 8, 8, format, 2, 0, 0,
                               ColorSpace::kGamma);
        EXPECT_EQ(recorded.recorder.Count("glTexSubImage2D") + recorded.recorder.Count("glTexImage2D") +
                      recorded.recorder.Count("glCompressedTexImage2D") +
                      recorded.recorder.Count("glCompressedTexSubImage2D"),
                  0u);
        // Two mips are asked for, yet the refusal is reported once for the whole upload.
        EXPECT_EQ(capture.CountContaining("cannot be decompressed: the texture is not uploaded"), 1)
            << capture.Console();
    }
}
