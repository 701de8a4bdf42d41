/*
 * Checks how the Metal device turns engine draws, texture uploads, read-backs and grabs into Metal
 * calls. The fixture opens a frame and binds shaders before each test, so a test body can draw at
 * once, and it closes the frame afterwards. Results are read from two logs, one of draw records
 * and one of call strings, and from the bytes held by the test textures. Engine rows count from
 * the bottom while texture rows count from the top, which decides the values expected of
 * read-backs. The last test covers the reuse of bound state between consecutive draws.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "runtime/gfxdevice/metal/GfxDeviceMetalInternal.h"
#include "runtime/graphics/image/Image.h"
#include "tests/gfxdevice/metal/MetalTestDevice.h"
#include "tests/support/ReportCapture.h"

namespace
{
// Each test gets a new device with a frame already open, so the draw log starts without draws of
// its own and tests can expect absolute sizes.
class MetalDrawsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        t = std::make_unique<MetalTestDevice>();
        t->StartFrame();
        // Built on the device and after StartFrame, since SetShaders and the draws that follow
        // belong to the open frame.
        draw = std::make_unique<MetalTestDraw>(*t->device);
        draw->SetShaders();
    }
    void TearDown() override
    {
        // The draw was made from the device, so it goes first; the frame is then ended while the
        // device still exists.
        draw.reset();
        t->EndFrame();
        t.reset();
    }
    GfxDeviceMetal& Device() { return *t->device; }

    // A colour render texture of the device, filled row by row: row r holds
    // the value r in every byte.
    RenderSurface* FilledTarget(int width, int height, RenderTextureFormat format = kRTFormatColor)
    {
        RenderSurface* surface = Device().CreateRenderColorSurface(Device().CreateTextureID(), width, height,
                                                                   1, 1, kTexDim2D, format, 0);
        MetalTexture* texture = AsMetalSurface(surface)->texture;
        // Taking the texel size from the texture's real pixel format keeps the fill right for any
        // uncompressed format a test passes.
        const uint32_t bytes = MetalPixelFormatBytes(texture->descriptor.pixelFormat);
        std::vector<uint8_t> row(size_t(width) * bytes);
        for (int y = 0; y < height; ++y)
        {
            // The row number is cut to a byte, so rows are told apart only up to a height of 256;
            // the tallest target here has 100.
            std::fill(row.begin(), row.end(), uint8_t(y));
            MetalTextureReplaceRegion(texture, MetalRegion{0, uint32_t(y), 0, uint32_t(width), 1, 1}, 0, 0,
                                      row.data(), 0, 0);
        }
        // The caller owns the surface and has to destroy it before the fixture drops the device.
        return surface;
    }

    // Declared before draw, so even default destruction, which runs in reverse order, would
    // release draw first.
    std::unique_ptr<MetalTestDevice> t;
    std::unique_ptr<MetalTestDraw> draw;
};
} // namespace

TEST_F(MetalDrawsTest, StreamsAreReboundOnlyWhenTheBaseVertexMoves)
{
    // Ranges a, b and c differ in one field each: b starts one vertex later, c has its base vertex
    // moved by one.
    const DrawRange a{kPrimitiveTriangles, 0, 0, 0, 0, 3, 1};
    DrawRange b = a;
    b.firstVertex = 1;
    DrawRange c = a;
    c.baseVertex = 1;
    // Drops the calls logged during set-up, so the counts below cover only these draws.
    MetalClearCallLog();
    draw->Draw({a, b, c});
    // Ranges a and b share this one binding, because firstVertex travels in the draw call as
    // vertexStart and leaves the stream offset alone.
    EXPECT_EQ(MetalCountCalls("setVertexBuffer offset 0 index 1"), 1);
    // A base vertex of 1 times the stride of 12 bytes gives offset 12.
    EXPECT_EQ(MetalCountCalls("setVertexBuffer offset 12 index 1"), 1);
    ASSERT_EQ(MetalGetDrawLog().size(), 3u);
    EXPECT_EQ(MetalGetDrawLog()[1].vertexStart, 1u);
    // The next draw call with the same stream and base keeps the binding.
    draw->Draw({c});
    // The log was not cleared in between, so a count that is still 1 proves that the second draw
    // did not bind the stream again.
    EXPECT_EQ(MetalCountCalls("setVertexBuffer offset 12 index 1"), 1);
}

TEST_F(MetalDrawsTest, TopologiesMapToPrimitivesAndCountTheirPrimitives)
{
    struct Case
    {
        GfxPrimitiveType topology;
        uint32_t count;
        uint32_t primitive;
        int primitives;
    };
    // Left-over vertices make no primitive: 7 / 3 gives 2 triangles and 2 / 3 gives 0. A strip of
    // 5 gives 5 - 2 = 3, a line strip of 4 gives 4 - 1 = 3, and 8 quad vertices are two quads of
    // two triangles each, so 4. The count of 300001 does not fit in 16 bits, so a narrowed counter
    // would show.
    const Case cases[] = {
        {kPrimitiveTriangles, 6, kMTLPrimitiveTypeTriangle, 2},
        {kPrimitiveTriangles, 7, kMTLPrimitiveTypeTriangle, 2},
        {kPrimitiveTriangles, 2, kMTLPrimitiveTypeTriangle, 0},
        {kPrimitiveTriangles, 300001, kMTLPrimitiveTypeTriangle, 100000},
        {kPrimitiveTriangleStrip, 5, kMTLPrimitiveTypeTriangleStrip, 3},
        {kPrimitiveQuads, 8, kMTLPrimitiveTypeTriangle, 4},
        {kPrimitiveLines, 6, kMTLPrimitiveTypeLine, 3},
        {kPrimitiveLineStrip, 4, kMTLPrimitiveTypeLineStrip, 3},
        {kPrimitivePoints, 4, kMTLPrimitiveTypePoint, 4},
    };
    for (const Case& c : cases)
    {
        // Starts each case from zero, which lets the expectations be absolute numbers.
        Device().ResetFrameStats();
        draw->Draw({DrawRange{c.topology, 0, 0, 0, 0, c.count, 1}});
        EXPECT_EQ(MetalGetDrawLog().back().primitive, c.primitive);
        // A reference to the live counters: the checks after the second draw read new values
        // without fetching them again.
        const GfxDeviceStats::DrawCounters& counters = Device().GetFrameStats().GetCounters();
        EXPECT_EQ(counters.primitives, c.primitives) << c.topology;
        EXPECT_EQ(counters.primitivesAgain, c.primitives);
        EXPECT_EQ(counters.drawCalls, 1);
        EXPECT_EQ(counters.drawRanges, 1);
        // Vertices are counted as submitted, left-over ones included: 7 for the case that makes
        // only 2 triangles.
        EXPECT_EQ(counters.vertices, int(c.count));
        // The next draw of the same object counts as much again.
        draw->Draw({DrawRange{c.topology, 0, 0, 0, 0, c.count, 1}});
        // Each draw is counted by itself. Two strips of 5 give 3 + 3 = 6 primitives, where one
        // strip of 10 would give 8.
        EXPECT_EQ(counters.primitives, 2 * c.primitives) << c.topology;
        EXPECT_EQ(counters.primitivesAgain, 2 * c.primitives);
        EXPECT_EQ(counters.drawCalls, 2);
        EXPECT_EQ(counters.drawRanges, 2);
        EXPECT_EQ(counters.vertices, 2 * int(c.count));
    }
}

TEST_F(MetalDrawsTest, IndexedDrawsReadSixteenBitIndicesFromTheIndexBuffer)
{
    IndexBuffer* indices = Device().CreateIndexBuffer();
    const uint16_t quad[6] = {0, 1, 2, 2, 3, 0};
    Device().UpdateBuffer(indices, 0, 0, sizeof(quad), quad);
    VertexStream stream{draw->vertices, 12};
    // The range starts at byte 2, which is the second 16-bit index, and takes 4 indices: 1, 2, 2,
    // 3.
    const DrawRange range{kPrimitiveTriangles, 2, 4, 0, 0, 4, 1};
    Device().DrawBuffers(indices, &stream, 1, &range, 1, draw->declaration, 1);
    const MetalDrawRecord& record = MetalGetDrawLog().back();
    EXPECT_TRUE(record.indexed);
    EXPECT_EQ(record.indexType, uint32_t(kMTLIndexTypeUInt16));
    // The offset reaches Metal in bytes, unchanged from the range.
    EXPECT_EQ(record.indexOffset, 2u);
    EXPECT_EQ(record.count, 4u);
    // Compared with the buffer's current store, because the engine buffer is only a wrapper around
    // it.
    EXPECT_EQ(record.indexBuffer, CurrentMetalBuffer(indices));
    // Primitives by the indices drawn, vertices by the range's; the next
    // draw of the same object draws and counts the same.
    const GfxDeviceStats::DrawCounters& counters = Device().GetFrameStats().GetCounters();
    // Plain copies, as counters refers to values that the next draw changes.
    const int drawCalls = counters.drawCalls, primitives = counters.primitives, vertices = counters.vertices;
    Device().DrawBuffers(indices, &stream, 1, &range, 1, draw->declaration, 1);
    ASSERT_EQ(MetalGetDrawLog().size(), 2u);
    EXPECT_TRUE(MetalGetDrawLog().back().indexed);
    EXPECT_EQ(MetalGetDrawLog().back().indexBuffer, CurrentMetalBuffer(indices));
    EXPECT_EQ(MetalGetDrawLog().back().count, 4u);
    EXPECT_EQ(counters.drawCalls, drawCalls + 1);
    // Four indices hold one whole triangle; the fourth index is left over.
    EXPECT_EQ(counters.primitives, primitives + 1);
    EXPECT_EQ(counters.vertices, vertices + 4);
    // Without a declaration nothing is drawn.
    Device().DrawBuffers(indices, &stream, 1, &range, 1, nullptr, 1);
    // Still the two earlier records, so the call without a declaration returned before reaching
    // the encoder.
    EXPECT_EQ(MetalGetDrawLog().size(), 2u);
    Device().DeleteBuffer(indices);
}

TEST_F(MetalDrawsTest, AnRGB24UploadBecomesRGBA8)
{
    const TextureID texture = Device().CreateTextureID();
    // Two texels of three bytes each, in a 2 x 1 image.
    const uint8_t rgb[2 * 3] = {10, 20, 30, 40, 50, 60};
    Device().UploadTexture2D(texture, kTexDim2D, rgb, sizeof(rgb), 2, 1, kTexFormatRGB24, 1, 0, 0,
                             ColorSpace::kGamma);
    const MetalTexture* metal =
        reinterpret_cast<const MetalTexture*>(Device().GetNativeTexturePointer(texture));
    ASSERT_NE(metal, nullptr);
    EXPECT_EQ(metal->descriptor.pixelFormat, uint32_t(kMTLPixelFormatRGBA8Unorm));
    // Each texel gains an alpha of 255 and keeps its channel order.
    const std::vector<uint8_t> expected = {10, 20, 30, 255, 40, 50, 60, 255};
    EXPECT_EQ(metal->images[0], expected);
    // The linear colour space takes the sRGB format.
    Device().UploadTexture2D(texture, kTexDim2D, rgb, sizeof(rgb), 2, 1, kTexFormatRGB24, 1, 0, 0,
                             ColorSpace::kLinear);
    // The pointer is fetched again because the pixel format has changed, and the earlier texture
    // may have been replaced.
    metal = reinterpret_cast<const MetalTexture*>(Device().GetNativeTexturePointer(texture));
    EXPECT_EQ(metal->descriptor.pixelFormat, uint32_t(kMTLPixelFormatRGBA8Unorm_sRGB));
    Device().DeleteTexture(texture);
    // A deleted id must no longer resolve to a texture.
    EXPECT_EQ(Device().GetNativeTexturePointer(texture), 0);
}

TEST_F(MetalDrawsTest, AnUnsupportedCompressedUploadIsDecompressedWithAWarning)
{
    // DXT1, DXT3 and DXT5 levels of 4 x 4 and 2 x 2: red over blue, each row
    // indices 0-3; DXT3 with alphas 0..15, DXT5 with alphas 255 over 0 at
    // indices 0 and 1 (its colour indices are 0 throughout).
    const uint8_t dxt1[16] = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0xE4, 0xE4, 0xE4,
                              0x00, 0xF8, 0x1F, 0x00, 0x55, 0x55, 0x00, 0x00};
    // A DXT3 block is 8 bytes of alpha followed by 8 bytes of colour, so the colour halves can be
    // taken from the two DXT1 blocks.
    std::vector<uint8_t> dxt3 = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE};
    dxt3.insert(dxt3.end(), dxt1, dxt1 + 8);
    // Full alpha for the second level, which is why its expected texel ends in 255.
    dxt3.insert(dxt3.end(), 8, 0xFF);
    dxt3.insert(dxt3.end(), dxt1 + 8, dxt1 + 16);
    const std::vector<uint8_t> dxt5 = {255, 0, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF8, 0x1F,
                                       0,   0, 0,    0,    0,    255,  0,    0,    0,    0,    0,
                                       0,   0, 0x00, 0xF8, 0x1F, 0,    0,    0,    0,    0};
    // One entry per format, with the expected texels worked out by hand. Blended colours are
    // thirds: two parts red to one part blue gives 170, 0, 85. DXT3's 4-bit alphas are multiplied
    // by 17, so alpha 1 becomes 17 and alpha 5 becomes 85.
    const struct
    {
        TextureFormat format;
        std::vector<uint8_t> data;
        uint8_t firstRow[16]; // level 0, row 0
        // Texel 5 is the second texel of the second row, which shows that alpha is also right
        // beyond the first row.
        uint8_t alphaOfTexel5;
    } cases[] = {
        {kTexFormatDXT1,
         std::vector<uint8_t>(dxt1, dxt1 + 16),
         {255, 0, 0, 255, 0, 0, 255, 255, 170, 0, 85, 255, 85, 0, 170, 255},
         255},
        {kTexFormatDXT3, dxt3, {255, 0, 0, 0, 0, 0, 255, 17, 170, 0, 85, 34, 85, 0, 170, 51}, 85},
        {kTexFormatDXT5, dxt5, {255, 0, 0, 255, 255, 0, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255}, 255},
    };
    for (const auto& c : cases)
    {
        // A new capture for each format, so that the warning is counted per upload and not over
        // the whole loop.
        ReportCapture capture;
        const TextureID texture = Device().CreateTextureID();
        Device().UploadTexture2D(texture, kTexDim2D, c.data.data(), int(c.data.size()), 4, 4, c.format, 2, 0,
                                 0, ColorSpace::kLinear);
        const MetalTexture* metal =
            reinterpret_cast<const MetalTexture*>(Device().GetNativeTexturePointer(texture));
        ASSERT_NE(metal, nullptr);
        // The plain format is expected although the upload asks for the linear colour space,
        // unlike the RGB24 upload, which becomes sRGB there.
        EXPECT_EQ(metal->descriptor.pixelFormat, uint32_t(kMTLPixelFormatRGBA8Unorm));
        // Fatal, like the size checks after it, because images[1] and fixed byte ranges are read
        // further down.
        ASSERT_EQ(metal->descriptor.mipmapLevelCount, 2u);
        ASSERT_EQ(metal->images.size(), 2u);
        // 4 x 4 texels of 4 bytes each.
        ASSERT_EQ(metal->images[0].size(), 64u);
        EXPECT_EQ(std::vector<uint8_t>(metal->images[0].begin(), metal->images[0].begin() + 16),
                  std::vector<uint8_t>(c.firstRow, c.firstRow + 16))
            << c.format;
        // Four bytes per texel with alpha last puts this value at byte 23.
        EXPECT_EQ(metal->images[0][5 * 4 + 3], c.alphaOfTexel5) << c.format;
        // The 2 x 2 level: its own block, clipped (blue for DXT1 and DXT3,
        // red for DXT5).
        ASSERT_EQ(metal->images[1].size(), 16u);
        // Bytes 12 to 15 are the last of the four texels, at (1, 1), so a block clipped with the
        // wrong row length would show here.
        const std::vector<uint8_t> second(metal->images[1].begin() + 12, metal->images[1].end());
        EXPECT_EQ(second, c.format == kTexFormatDXT5 ? (std::vector<uint8_t>{255, 0, 0, 255})
                                                     : (std::vector<uint8_t>{0, 0, 255, 255}))
            << c.format;
        const std::string console = capture.Console();
        const std::string warning = "WARNING: DXT texture format is not supported, decompressing texture\n";
        // The first and the last match being the same rules out a second warning. It also holds
        // when there is no match at all, so the next check is needed.
        EXPECT_EQ(console.find(warning), console.rfind(warning));
        EXPECT_NE(console.find(warning), std::string::npos);
        Device().DeleteTexture(texture);
    }
}

TEST_F(MetalDrawsTest, APVRTCCubeDropsTheLevelsBelowSixteen)
{
    const TextureID texture = Device().CreateTextureID();
    // The size of one face with its whole chain of seven levels, from 64 down to 1.
    const int faceBytes = int(CalculateMipMapsSize(64, 64, kTexFormatPVRTC_RGB4, 7));
    // The six faces lie one after another, each with its full chain, so dropping small levels must
    // not change the step from face to face.
    std::vector<uint8_t> data(size_t(faceBytes) * 6, 0x11);
    Device().UploadTextureCube(texture, data.data(), int(data.size()), faceBytes, 64, kTexFormatPVRTC_RGB4, 7,
                               0, ColorSpace::kGamma);
    const MetalTexture* metal =
        reinterpret_cast<const MetalTexture*>(Device().GetNativeTexturePointer(texture));
    ASSERT_NE(metal, nullptr);
    EXPECT_EQ(metal->descriptor.textureType, uint32_t(kMTLTextureTypeCube));
    EXPECT_EQ(metal->descriptor.pixelFormat, uint32_t(kMTLPixelFormatPVRTC_RGB_4BPP));
    EXPECT_EQ(metal->descriptor.mipmapLevelCount, 3u); // 64, 32, 16
    // Level 2 of the last face is the last level kept. Finding it uploaded once shows that the
    // loop got through all six faces.
    EXPECT_EQ(MetalCountCalls("replaceRegion {0, 0, 0; 16, 16, 1} level 2 slice 5"), 1);
    Device().DeleteTexture(texture);
}

TEST_F(MetalDrawsTest, AReuploadOfAnotherSizeMakesANewTexture)
{
    const TextureID texture = Device().CreateTextureID();
    // 64 bytes of value 1 and 256 bytes of value 2, so both the size and the contents tell the
    // uploads apart.
    const std::vector<uint8_t> small(4 * 4 * 4, 1), large(8 * 8 * 4, 2);
    Device().UploadTexture2D(texture, kTexDim2D, small.data(), int(small.size()), 4, 4, kTexFormatRGBA32, 1,
                             0, 0, ColorSpace::kGamma);
    // The same texture id with other dimensions: a Metal texture cannot be resized, so the id has
    // to point to a new one.
    Device().UploadTexture2D(texture, kTexDim2D, large.data(), int(large.size()), 8, 8, kTexFormatRGBA32, 1,
                             0, 0, ColorSpace::kGamma);
    const MetalTexture* metal =
        reinterpret_cast<const MetalTexture*>(Device().GetNativeTexturePointer(texture));
    EXPECT_EQ(metal->descriptor.width, 8u);
    EXPECT_EQ(metal->images[0], large);
    Device().UploadTexture2D(texture, kTexDim2D, large.data(), int(large.size()), 8, 8, kTexFormatRGBA32, 1,
                             0, 0, ColorSpace::kGamma);
    // With size and format unchanged the existing texture is filled again, so pointers to it stay
    // valid.
    EXPECT_EQ(reinterpret_cast<const MetalTexture*>(Device().GetNativeTexturePointer(texture)), metal);
    Device().DeleteTexture(texture);
}

TEST_F(MetalDrawsTest, ReadbackRowsCountFromTheBottom)
{
    RenderSurface* target = FilledTarget(4, 100, RenderTextureFormat(7));
    RenderTargetSetup setup;
    setup.color[0] = target;
    setup.colorCount = 1;
    // ReadbackImage takes no surface and reads the current target, so the target has to be set
    // first.
    Device().SetRenderTargets(setup);
    Image image(1, 1, kTexFormatRGBA32);
    ASSERT_TRUE(Device().ReadbackImage(image, 0, 0, 1, 1, 0, 0));
    // Engine row 0 is the bottom row, which is texture row 100 - 1 - 0 = 99, and every byte of
    // that row holds 99.
    EXPECT_EQ(image.GetImageData()[0], 99);
    Device().DestroyRenderSurface(target);
}

TEST_F(MetalDrawsTest, ReadbackStaysInsideTheImageAndTheTarget)
{
    RenderSurface* target = FilledTarget(8, 8, RenderTextureFormat(7));
    RenderTargetSetup setup;
    setup.color[0] = target;
    setup.colorCount = 1;
    Device().SetRenderTargets(setup);
    // A 4 x 4 image with a guard row after it; the read asks for more than
    // either holds.
    std::vector<uint8_t> memory(4 * 4 * 4 + 16, 0xEE);
    // Refers to the memory without owning it; the stride of 16 bytes is exactly 4 texels, so the
    // guard begins at byte 64.
    ImageReference image(4, 4, 16, kTexFormatRGBA32, memory.data());
    // From (6, 6) the 8 x 8 target has 2 x 2 texels left, and from (2, 2) the 4 x 4 image has room
    // for 2 x 2. The request for 8 x 8 is clipped to that and still succeeds.
    ASSERT_TRUE(Device().ReadbackImage(image, 6, 6, 8, 8, 2, 2));
    for (size_t i = 4 * 4 * 4; i < memory.size(); ++i)
        ASSERT_EQ(memory[i], 0xEE) << i;
    // (6, 6)-(7, 7) of the target lands at (2, 2)-(3, 3) of the image:
    // engine rows 6 and 7 are texture rows 1 and 0.
    EXPECT_EQ(memory[2 * 16 + 2 * 4], 1);
    // Image row 3 takes engine row 7, which is texture row 8 - 1 - 7 = 0.
    EXPECT_EQ(memory[3 * 16 + 3 * 4], 0);
    // Texels outside the copied area keep what they held.
    EXPECT_EQ(memory[0], 0xEE);
    ImageReference none;
    // An image without memory is refused with false and not treated as an empty success.
    EXPECT_FALSE(Device().ReadbackImage(none, 0, 0, 1, 1, 0, 0));
    Device().DestroyRenderSurface(target);
}

TEST_F(MetalDrawsTest, GrabsCopyOnTheGpuOrGoThroughAHalfFloatImage)
{
    RenderSurface* source = FilledTarget(4, 4, RenderTextureFormat(7));
    // Shares the source's format and size, which is what allows a direct GPU copy.
    RenderSurface* same = Device().CreateRenderColorSurface(Device().CreateTextureID(), 4, 4, 1, 1, kTexDim2D,
                                                            RenderTextureFormat(7), 0);
    // Another pixel format, which a texture copy cannot convert, so this one takes the route
    // through the image.
    RenderSurface* half = Device().CreateRenderColorSurface(Device().CreateTextureID(), 4, 4, 1, 1, kTexDim2D,
                                                            kRTFormatHalfColor, 0);
    RenderTargetSetup setup;
    setup.color[0] = source;
    setup.colorCount = 1;
    for (RenderSurface* destination : {same, half})
    {
        Device().SetRenderTargets(setup);
        // Opens a pass on purpose: a copy cannot be encoded while a render pass is open, so the
        // grab has to end it.
        Device().EnsureRenderPassMetal();
        Device().GrabIntoRenderTexture(destination, nullptr, 0, 0, 4, 4);
        EXPECT_FALSE(Device().IsRenderPassOpen());
    }
    // One copy for two grabs: only the destination of the same format was copied on the GPU.
    EXPECT_EQ(MetalCountCalls("copyFromTexture {0, 0; 4, 4} to (0, 0)"), 1);
    EXPECT_EQ(AsMetalSurface(same)->texture->images[0], AsMetalSurface(source)->texture->images[0]);
    // Texture row 3 of the source (value 3 / 255) as a half float.
    uint16_t value = 0;
    // Three rows of four 8-byte texels are skipped, and memcpy avoids reading a 16-bit value
    // through a byte pointer. Row 3 is chosen because source row 0 is all zero: an upside-down
    // result would leave 0 here and fail the check.
    std::memcpy(&value, AsMetalSurface(half)->texture->images[0].data() + 3 * 4 * 8, 2);
    EXPECT_NE(value, 0);
    for (RenderSurface* surface : {source, same, half})
        Device().DestroyRenderSurface(surface);
}

// Draws of one object in a row take what the last one bound as it stands;
// a change between two of them reaches the second all the same.
TEST_F(MetalDrawsTest, AChangeBetweenDrawsOfOneObjectReachesTheNextDraw)
{
    const DrawRange triangle{kPrimitiveTriangles, 0, 0, 0, 0, 3, 1};
    // Prepared parameters: their stages are planned, as a game's are.
    draw->vertexParameters.PrepareForUse();
    draw->fragmentParameters.PrepareForUse();
    GpuProgramCreateOutput output;
    // Made from the same source as the bound fragment program, so only the identity of the program
    // can make the device switch pipelines.
    GpuProgram* otherFragment = Device().CreateGpuProgram(
        kGpuProgramTypeMetalFragment, reinterpret_cast<const uint8_t*>(MetalTestDraw::kFragmentSource),
        std::strlen(MetalTestDraw::kFragmentSource), output);
    BlendStateDesc additive;
    additive.dstColorFactor = 1; // One, One: blending on
    RasterStateDesc cullFront;
    cullFront.cullMode = 1;
    // One kind of change: change runs between two draws of the same object, and reached decides
    // from the records on either side whether the later draw saw it.
    struct Case
    {
        const char* name;
        // Returns nothing, which the ASSERT macro in the read-back case relies on; a failure there
        // leaves only the lambda.
        std::function<void()> change;
        std::function<bool(const MetalDrawRecord& before, const MetalDrawRecord& after)> reached;
    };
    // The cases share one device and run in this order. Shaders, blend and raster state are reset
    // before each, but depth, stencil, winding, cull override and wireframe carry over to the
    // cases that follow. That is why the winding cases compare with the record before, and why the
    // raster case has to come ahead of the cull override, which would already give front culling.
    const Case cases[] = {
        {"blend", [&] { Device().SetBlendState(Device().CreateBlendState(additive)); },
         [](const MetalDrawRecord&, const MetalDrawRecord& after)
         { return after.pipeline->descriptor.colorAttachments[0].blendingEnabled; }},
        {"raster", [&] { Device().SetRasterState(Device().CreateRasterState(cullFront)); },
         [](const MetalDrawRecord&, const MetalDrawRecord& after)
         { return after.cullMode == uint32_t(kMTLCullModeFront); }},
        {"fragment program",
         [&]
         {
             // Indexed by shader stage: 0 stays empty, 1 is the vertex stage and 2 the fragment
             // stage. Parameters and values are the ones already bound, so the program is the only
             // difference.
             GpuProgram* programs[kShaderStageCount] = {nullptr, draw->vertex, otherFragment};
             const GpuProgramParameters* parameters[kShaderStageCount] = {nullptr, &draw->vertexParameters,
                                                                          &draw->fragmentParameters};
             const uint8_t* values[kShaderStageCount] = {nullptr, draw->vertexValues, draw->fragmentValues};
             Device().SetShaders(programs, parameters, values);
         },
         [&](const MetalDrawRecord& before, const MetalDrawRecord& after)
         {
             // A different pipeline alone could have another cause, so the function inside it is
             // checked as well.
             return after.pipeline != before.pipeline &&
                    after.pipeline->descriptor.fragmentFunction ==
                        static_cast<GpuProgramMetal*>(otherFragment)->GetFunction();
         }},
        {"depth",
         [&]
         {
             // Differs from the default in its compare function, which is enough to need another
             // depth-stencil object.
             DepthStateDesc always;
             always.depthFunc = 8;
             Device().SetDepthState(Device().CreateDepthState(always));
         },
         [](const MetalDrawRecord& before, const MetalDrawRecord& after)
         { return after.depthStencil != before.depthStencil; }},
        {"stencil reference",
         [&] { Device().SetStencilState(Device().CreateStencilState(StencilStateDesc()), 7); },
         [](const MetalDrawRecord&, const MetalDrawRecord& after) { return after.stencilReference == 7u; }},
        // Each flip of the winding, with back faces culled.
        {"inverted projection", [&] { Device().SetInvertProjection(!Device().GetInvertProjection()); },
         [](const MetalDrawRecord& before, const MetalDrawRecord& after)
         { return after.winding != before.winding; }},
        {"front-face flip", [&] { Device().SetUserFrontFaceFlip(true); },
         [](const MetalDrawRecord& before, const MetalDrawRecord& after)
         { return after.winding != before.winding; }},
        {"negative scale", [&] { Device().SetNegativeScaleWinding(true); },
         [](const MetalDrawRecord& before, const MetalDrawRecord& after)
         { return after.winding != before.winding; }},
        {"cull override", [&] { Device().SetCullModeOverride(1); },
         [](const MetalDrawRecord&, const MetalDrawRecord& after)
         { return after.cullMode == uint32_t(kMTLCullModeFront); }},
        {"wireframe", [&] { Device().SetWireframe(true); },
         [](const MetalDrawRecord&, const MetalDrawRecord& after)
         { return after.fillMode == uint32_t(kMTLTriangleFillModeLines); }},
        // A read-back ends the pass: the next draw opens one of its own.
        {"read-back",
         [&]
         {
             // One texel is enough, since ending the pass does not depend on the size of the read.
             Image image(1, 1, kTexFormatRGBA32);
             ASSERT_TRUE(Device().ReadbackImage(image, 0, 0, 1, 1, 0, 0));
         },
         [](const MetalDrawRecord&, const MetalDrawRecord&)
         { return MetalCountCalls("drawPrimitives refused") == 0; }},
    };
    for (const Case& c : cases)
    {
        // Also puts the original fragment program back after the case that replaced it.
        draw->SetShaders();
        Device().SetBlendState(Device().CreateBlendState(BlendStateDesc()));
        Device().SetRasterState(Device().CreateRasterState(RasterStateDesc()));
        // Two equal draws: the first binds everything and the second takes the path that reuses
        // it, so the change meets a device that is already skipping work.
        draw->Draw({triangle});
        draw->Draw({triangle});
        const size_t drawn = MetalGetDrawLog().size();
        // A copy, so that it keeps its values when the next draw adds to the log.
        const MetalDrawRecord before = MetalGetDrawLog().back();
        c.change();
        draw->Draw({triangle});
        // Without a new record, back() would still be the draw before the change, and the
        // comparison would say nothing.
        ASSERT_EQ(MetalGetDrawLog().size(), drawn + 1) << c.name;
        EXPECT_TRUE(c.reached(before, MetalGetDrawLog().back())) << c.name;
    }
    // Safe to destroy only after the loop, once the later cases have bound the original program
    // again.
    Device().DestroyGpuProgram(otherFragment);
}
