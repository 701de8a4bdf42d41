/*
 * Pushes textures through the engine's loading and upload code and compares what OpenGL ES hands
 * back with bytes the test already knows. Each test makes a LiveGLES first, so the device outlives
 * the textures declared after it. Plain 2-D textures are read through the device's own
 * framebuffers, while cube faces and volume slices share ReadAttached. Compressed levels cannot be
 * read from a framebuffer, so SampleCompressedLevel draws them into an RGBA8 texture with raw GL
 * calls. StoredFileOf builds files from fields set by hand, for states such as streamed pixels or
 * a level with too few bytes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "runtime/gfxdevice/AsyncResourceUploader.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gfxdevice/gles/GLESShell.h"
#include "runtime/gfxdevice/gles/GfxDeviceGLES.h"
#include "runtime/graphics/image/ImageEncoding.h"
#include "runtime/graphics/image/TextureDecompression.h"
#include "runtime/graphics/texture/Cubemap.h"
#include "runtime/graphics/texture/ImageLoading.h"
#include "runtime/graphics/texture/RenderTexture.h"
#include "runtime/graphics/texture/RenderTextureTempPool.h"
#include "runtime/graphics/texture/Texture3D.h"
#include "runtime/persistence/files/FileUtilities.h"
#include "tests/graphics/texture/StoredTexture.h"
#include "tests/graphics/texture/TextureTestSupport.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/gfx/LiveDevice.h"
#include "tools/serializedfile/SerializedFileWriter.h"

// Textures on real OpenGL ES (Mesa llvmpipe through headless EGL): read from
// writer-made files in both byte orders or decoded from PNG bytes, uploaded,
// and read back from the device texture.
namespace
{
// The device current, as the texture code expects it, with a reader of
// device textures.
struct LiveGLES : LiveDevice
{
    LiveGLES() : LiveDevice(HeadlessGLES::Options(), true) {}

    // Level 0 of a 2-D device texture, RGBA bytes bottom row first.
    std::vector<uint8_t> ReadTexture(TextureID texture, int width, int height)
    {
        // The framebuffer is looked up by a surface description, so a local one is filled in from
        // the ID and the size the caller gives. The size is not checked against the texture here.
        RenderSurfaceGLES surface = {};
        surface.textureID = texture;
        surface.width = width;
        surface.height = height;
        surface.samples = 1;
        surface.dim = kTexDim2D;
        surface.format = 3;
        surface.colorSurface = true;
        uint32_t framebuffer = device->Framebuffers().FramebufferForColorSurface(&surface);
        CallLayerGLES& layer = device->GetCallLayer();
        layer.BindFramebuffer(1, framebuffer);
        std::vector<uint8_t> read(size_t(width) * height * 4);
        // RGBA bytes make each row a multiple of four, which is GL's default pack alignment, so
        // rows arrive without padding even at odd widths: 5 texels take 20 bytes.
        layer.GL().glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, read.data());
        layer.BindFramebuffer(1, 0);
        return read;
    }

    // Level 0 of one cube face (0..5, +X -X +Y -Y +Z -Z) or of one slice of a
    // volume, through a framebuffer of the test's own.
    std::vector<uint8_t> ReadFace(TextureID texture, int face, int size)
    {
        return ReadAttached(
            size, size,
            [&](const EntryPointsGLES& gl, GLuint name)
            {
                // GL numbers the six face targets in sequence, so face 3 gives
                // GL_TEXTURE_CUBE_MAP_POSITIVE_X + 3, the -Y face. A face outside 0..5 would name
                // some other target.
                gl.glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                          GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face), name, 0);
            },
            texture);
    }
    std::vector<uint8_t> ReadSlice(TextureID texture, int slice, int width, int height)
    {
        return ReadAttached(
            width, height,
            [&](const EntryPointsGLES&, GLuint name)
            {
                // The device never attaches layers itself: the harness's GL gives the call.
                using AttachLayer = void (*)(GLenum, GLenum, GLuint, GLint, GLint);
                auto attachLayer = reinterpret_cast<AttachLayer>(
                    GetGLESShell().GetGLProcAddress("glFramebufferTextureLayer"));
                // A failed ASSERT leaves only this lambda, not the test. ReadAttached then carries
                // on with nothing attached, and its completeness check fails as well.
                ASSERT_NE(attachLayer, nullptr);
                attachLayer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, name, 0, slice);
            },
            texture);
    }

private:
    // Makes a framebuffer, lets the attach callable hang one image of the texture on it, reads
    // that image and deletes the framebuffer again. The callable receives the GL entry points and
    // the native texture name, and is expected to attach to GL_READ_FRAMEBUFFER.
    template <class Attach>
    std::vector<uint8_t> ReadAttached(int width, int height, Attach attach, TextureID texture)
    {
        CallLayerGLES& layer = device->GetCallLayer();
        const EntryPointsGLES& gl = layer.GL();
        GLuint framebuffer = 0;
        gl.glGenFramebuffers(1, &framebuffer);
        // Binding must come before attach, because the attach calls act on whatever framebuffer is
        // bound to the read target at that moment.
        layer.BindFramebuffer(1, framebuffer);
        attach(gl, GLuint(device->GetNativeTexturePointer(texture)));
        std::vector<uint8_t> read(size_t(width) * height * 4);
        // Reading from an incomplete framebuffer is a GL error that leaves the buffer at zeros, so
        // this check tells a failed attachment apart from wrong pixels.
        EXPECT_EQ(gl.glCheckFramebufferStatus(GL_READ_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        gl.glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, read.data());
        // Unbinding goes through the call layer before the raw delete, so the layer is not left
        // with the name of a deleted framebuffer as its last binding.
        layer.BindFramebuffer(1, 0);
        gl.glDeleteFramebuffers(1, &framebuffer);
        return read;
    }
};

TEST(TextureLive, NonPowerOfTwoMipmappedTexturesFromBothByteOrdersSampleBackTheirPixels)
{
    LiveGLES live;
    ASSERT_LIVE(live);
    TestObject<Texture2D> stored;
    // Neither 12 nor 6 is a power of two, so a path that scales textures up to such sizes would
    // show in the GL width and in the pixels.
    ASSERT_TRUE(stored->InitTexture(12, 6, kTexFormatRGBA32, kTextureCreateMipMaps, 1, -1, 0));
    FillPattern(*stored, 9);
    for (bool bigEndian : {false, true})
    {
        // A fresh object for each byte order, so pixels left from the first pass cannot make the
        // second one succeed.
        TestObject<Texture2D> texture;
        ASSERT_TRUE(ReadObjectFromFile(FileWithObject(*stored, bigEndian), *texture));
        texture->OnLoaded(kAwakeFromLoadFromFile);
        ASSERT_TRUE(texture->IsUploaded());
        ASSERT_EQ(texture->GetGLWidth(), 12) << "ES 3 uses the texture at its own size";
        const std::vector<uint8_t> pixels = PixelBytes(*stored);
        // The stored bytes go on with the smaller mips, so only the first 12 * 6 * 4 = 288 are
        // compared with level 0.
        const std::vector<uint8_t> expected(pixels.begin(), pixels.begin() + 12 * 6 * 4);
        EXPECT_EQ(live.ReadTexture(texture->GetTextureID(), 12, 6), expected)
            << (bigEndian ? "big-endian" : "native");
    }
}

TEST(TextureLive, CubemapsFromBothByteOrdersReadBackEveryFace)
{
    LiveGLES live;
    ASSERT_LIVE(live);
    TestObject<Cubemap> stored;
    ASSERT_TRUE(stored->InitTexture(8, 8, kTexFormatRGBA32, kTextureCreateMipMaps, 6, -1, 0));
    FillPattern(*stored, 5);
    const std::vector<uint8_t> pixels = PixelBytes(*stored);
    // The division relies on all six faces having equal size. A tightly packed chain of 8, 4, 2
    // and 1 texels a side has 85 texels, or 340 bytes a face, which puts face 2 at byte 680.
    const size_t faceBytes = pixels.size() / 6; // each face with its mips
    for (bool bigEndian : {false, true})
    {
        TestObject<Cubemap> cube;
        ASSERT_TRUE(ReadObjectFromFile(FileWithObject(*stored, bigEndian), *cube));
        cube->UploadTexture(false);
        for (int face = 0; face < 6; ++face)
        {
            // Steps over whole faces with their mips, but compares just the 8 * 8 * 4 = 256 bytes
            // of the face's top level.
            const auto begin = pixels.begin() + std::ptrdiff_t(face * faceBytes);
            EXPECT_EQ(live.ReadFace(cube->GetTextureID(), face, 8),
                      std::vector<uint8_t>(begin, begin + 8 * 8 * 4))
                << (bigEndian ? "big-endian" : "native") << " face " << face;
        }
    }
}

TEST(TextureLive, VolumesFromBothByteOrdersReadBackEverySlice)
{
    LiveGLES live;
    ASSERT_LIVE(live);
    ASSERT_TRUE(GetGraphicsCapabilities().has3DTextures);
    TestObject<Texture3D> stored;
    ASSERT_TRUE(stored->InitTexture(4, 2, 4, kTexFormatRGBA32, false));
    // The step of 5 shares no factor with 256, so the values repeat only after 256 bytes. The 4 x
    // 2 x 4 RGBA volume has 128 bytes, all different, and swapped slices, rows or channels cannot
    // go unnoticed.
    for (uint32_t i = 0; i < stored->GetDataSize(); ++i)
        stored->GetData()[i] = uint8_t(i * 5 + 1);
    const uint8_t* data = stored->GetData();
    for (bool bigEndian : {false, true})
    {
        TestObject<Texture3D> volume;
        ASSERT_TRUE(ReadObjectFromFile(FileWithObject(*stored, bigEndian), *volume));
        ASSERT_NE(volume->GetData(), nullptr);
        volume->UploadTexture(true);
        ASSERT_TRUE(volume->IsUploaded());
        // A slice is 4 * 2 * 4 = 32 bytes. Slice 2 therefore starts at byte 64, whose pattern
        // value is 64 * 5 + 1 = 321, stored as 65.
        for (int slice = 0; slice < 4; ++slice)
            EXPECT_EQ(live.ReadSlice(volume->GetTextureID(), slice, 4, 2),
                      std::vector<uint8_t>(data + slice * 32, data + slice * 32 + 32))
                << (bigEndian ? "big-endian" : "native") << " slice " << slice;
    }
}

TEST(TextureLive, EncodedAndReloadedPixelsSampleBackTheSame)
{
    LiveGLES live;
    ASSERT_LIVE(live);
    TestObject<Texture2D> source;
    // Five RGB texels make a row of 15 bytes, not a multiple of four, so a row-padding mistake in
    // the encoder, decoder or upload would shift the later rows.
    ASSERT_TRUE(source->InitTexture(5, 3, kTexFormatRGB24, 0, 1, -1, 0));
    FillPattern(*source, 4);
    dynamic_array<uint8_t> png(kMemTempAlloc);
    ASSERT_TRUE(source->EncodeToPNG(png));
    TestObject<Texture2D> loaded;
    ASSERT_TRUE(LoadImageIntoTexture(*loaded, png.data(), png.size(), false, false));
    // Copied before the upload, so the channel order checked below is the decoder's own result and
    // not something the upload step left behind.
    std::vector<uint8_t> kept = PixelBytes(*loaded);
    loaded->RebuildMipsAndUpload();
    // The decoded ARGB32 pixels reach the device converted to RGBA32, so the
    // texture samples back the colours it holds.
    ASSERT_EQ(loaded->GetTextureFormat(), kTexFormatARGB32);
    const std::vector<uint8_t> rgb = PixelBytes(*source);
    std::vector<uint8_t> expected;
    // Checks 5 * 3 = 15 texels in two layouts. Texel 1 comes from source bytes 3, 4 and 5: it must
    // be held as 255, r, g, b at bytes 4 to 7, and is expected from the device as r, g, b, 255.
    for (size_t i = 0; i < 15; ++i)
    {
        // The extra parentheses are needed because the preprocessor would otherwise split the
        // macro's arguments at the commas inside the braces and the constructor call.
        ASSERT_EQ((std::vector<uint8_t>(kept.begin() + i * 4, kept.begin() + i * 4 + 4)),
                  (std::vector<uint8_t>{255, rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2]}));
        expected.insert(expected.end(), {rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2], 255});
    }
    EXPECT_EQ(live.ReadTexture(loaded->GetTextureID(), 5, 3), expected);
}
// A compressed level sampled by the GPU: drawn texel for texel (texelFetch)
// into an RGBA8 framebuffer object and read back, row 0 first.
std::vector<uint8_t> SampleCompressedLevel(LiveGLES& live, uint32_t internalFormat, int width, int height,
                                           const std::vector<uint8_t>& blocks)
{
    const EntryPointsGLES& gl = live.device->GetCallLayer().GL();
    // Draws one triangle that covers the whole viewport without a vertex buffer. Vertex IDs 0, 1
    // and 2 give p = (0,0), (2,0) and (0,2), hence clip positions (-1,-1), (3,-1) and (-1,3).
    static const char* kVertex = "#version 300 es\n"
                                 "void main() {\n"
                                 "  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));\n"
                                 "  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);\n"
                                 "}\n";
    // Fragment coordinates lie at pixel centres, so truncation gives the texel index: (5.5, 2.5)
    // fetches texel (5, 2). With the viewport set to the level's size, each pixel shows exactly
    // one texel, unfiltered.
    static const char* kFragment = "#version 300 es\n"
                                   "precision highp float;\n"
                                   "uniform highp sampler2D level;\n"
                                   "out vec4 color;\n"
                                   "void main() { color = texelFetch(level, ivec2(gl_FragCoord.xy), 0); }\n";
    // A failed compile is only recorded and the shader is returned anyway, so the link check
    // further down will report it too.
    auto compile = [&](GLenum kind, const char* text)
    {
        GLuint shader = gl.glCreateShader(kind);
        gl.glShaderSource(shader, 1, &text, nullptr);
        gl.glCompileShader(shader);
        GLint compiled = 0;
        gl.glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
        EXPECT_EQ(compiled, GL_TRUE);
        return shader;
    };
    GLuint vertex = compile(GL_VERTEX_SHADER, kVertex), fragment = compile(GL_FRAGMENT_SHADER, kFragment);
    GLuint program = gl.glCreateProgram();
    gl.glAttachShader(program, vertex);
    gl.glAttachShader(program, fragment);
    gl.glLinkProgram(program);
    GLint linked = 0;
    gl.glGetProgramiv(program, GL_LINK_STATUS, &linked);
    EXPECT_EQ(linked, GL_TRUE);

    GLuint textures[2] = {};
    gl.glGenTextures(2, textures);
    gl.glActiveTexture(GL_TEXTURE0);
    gl.glBindTexture(GL_TEXTURE_2D, textures[0]);
    // The default minifying filter uses mipmaps, and with level 0 alone the texture would then be
    // incomplete and its fetches would not return the block data.
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // GL requires the byte count to be exactly that of the level in this format. Any other size,
    // or an unsupported format, raises an error that the next check picks up.
    gl.glCompressedTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, GLsizei(blocks.size()),
                              blocks.data());
    EXPECT_EQ(gl.glGetError(), GLenum(GL_NO_ERROR)) << "format 0x" << std::hex << internalFormat;

    gl.glBindTexture(GL_TEXTURE_2D, textures[1]);
    // Null data reserves storage only; the draw below fills every pixel.
    gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    GLuint framebuffer = 0, vertexArray = 0;
    gl.glGenFramebuffers(1, &framebuffer);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, textures[1], 0);
    EXPECT_EQ(gl.glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    // A new vertex array has no attributes enabled, so arrays set up earlier by the device play no
    // part in the draw.
    gl.glGenVertexArrays(1, &vertexArray);
    gl.glBindVertexArray(vertexArray);
    // The target texture was bound to unit 0 last. Without this rebind the shader would sample the
    // very image it is drawing into.
    gl.glBindTexture(GL_TEXTURE_2D, textures[0]);
    gl.glUseProgram(program);
    gl.glUniform1i(gl.glGetUniformLocation(program, "level"), 0);
    // These calls bypass the device, so state it left behind is still in force. Any of these could
    // drop or alter fragments, and a partial colour mask would leave channels unwritten.
    for (GLenum state :
         {GL_BLEND, GL_SCISSOR_TEST, GL_DEPTH_TEST, GL_STENCIL_TEST, GL_CULL_FACE, GL_RASTERIZER_DISCARD})
        gl.glDisable(state);
    gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.glViewport(0, 0, width, height);
    gl.glDrawArrays(GL_TRIANGLES, 0, 3);
    std::vector<uint8_t> read(size_t(width) * height * 4);
    gl.glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, read.data());
    EXPECT_EQ(gl.glGetError(), GLenum(GL_NO_ERROR));

    // The framebuffer binding goes back to 0, and deleting the bound vertex array and texture
    // resets those bindings as well. The program is still current, so GL only marks it for
    // deletion until another one is used. The viewport, colour mask and disabled states stay as
    // set above.
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.glDeleteFramebuffers(1, &framebuffer);
    gl.glDeleteVertexArrays(1, &vertexArray);
    gl.glDeleteTextures(2, textures);
    gl.glDeleteProgram(program);
    gl.glDeleteShader(vertex);
    gl.glDeleteShader(fragment);
    return read;
}

// True for an ETC block in differential mode whose second base colour leaves
// the 5-bit range on some channel.
bool DifferentialOverflows(const uint8_t* block)
{
    // Bit 1 of byte 3 selects differential mode. In individual mode both base colours are stored
    // outright, so nothing can overflow.
    if ((block[3] & 2) == 0)
        return false;
    for (int channel = 0; channel < 3; ++channel)
    {
        // The top five bits are the base, the low three a signed step from -4 to 3. Byte 0xFB
        // gives 31 + 3 = 34 and byte 0x07 gives 0 - 1 = -1, both out of range; 0x84 gives 16 - 4 =
        // 12, which is fine.
        const int base = block[channel] >> 3,
                  delta = int(block[channel] & 7) - ((block[channel] & 4) ? 8 : 0);
        if (base + delta < 0 || base + delta > 31)
            return true;
    }
    return false;
}

// The software ETC decoders against the GPU's own: random blocks reach every
// mode (individual, differential and, for ETC2, T, H and planar; EAC's tables
// and multipliers), so each texel must come out byte for byte as llvmpipe
// samples it.
TEST(TextureLive, SoftwareETCDecodesMatchTheGPUTexelForTexel)
{
    LiveGLES live;
    ASSERT_LIVE(live);
    struct Case
    {
        TextureFormat format;
        uint32_t internalFormat;
        int blockBytes;
    };
    const Case cases[] = {
        {kTexFormatETC_RGB4, GL_ETC1_RGB8_OES, 8},
        {kTexFormatETC2_RGB, GL_COMPRESSED_RGB8_ETC2, 8},
        {kTexFormatETC2_RGBA1, GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2, 8},
        {kTexFormatETC2_RGBA8, GL_COMPRESSED_RGBA8_ETC2_EAC, 16},
    };
    constexpr int kSize = 64; // 256 blocks
    // The fixed seed gives the same blocks on every run, so a mismatch can be repeated. The
    // generator runs on from case to case, so changing an early case also changes the blocks of
    // the later ones.
    std::mt19937 random(20261216);
    for (const Case& c : cases)
    {
        // There are 16 * 16 blocks, so 2048 bytes for the 8-byte formats and 4096 for the 16-byte
        // one.
        std::vector<uint8_t> blocks(size_t(kSize / 4) * (kSize / 4) * c.blockBytes);
        for (uint8_t& byte : blocks)
            byte = uint8_t(random());
        // Clearing the mode bit turns an overflowing block into an individual-mode one. Its
        // remaining bits stay random, so the test keeps all 256 blocks.
        if (c.format == kTexFormatETC_RGB4)
            for (size_t b = 0; b < blocks.size(); b += 8)
                if (DifferentialOverflows(&blocks[b]))
                    blocks[b + 3] &= ~2; // ETC1 has no such blocks: ETC2 gave them its extra modes
        std::vector<uint8_t> decoded(size_t(kSize) * kSize * 4);
        ASSERT_TRUE(DecompressTextureImage(c.format, kSize, kSize, 0, blocks.data(), int64_t(blocks.size()),
                                           kSize, kSize, decoded.data()));
        const std::vector<uint8_t> sampled =
            SampleCompressedLevel(live, c.internalFormat, kSize, kSize, blocks);
        int mismatches = 0;
        // Every mismatch is counted but only the first three are printed, so a broken mode does
        // not flood the log. Alpha is compared too: for the formats without it, sampling returns
        // 255. Byte offset 520 is texel 130, reported as (2, 2).
        for (size_t i = 0; i < decoded.size(); i += 4)
            if (std::memcmp(&decoded[i], &sampled[i], 4) != 0 && ++mismatches <= 3)
            {
                ADD_FAILURE() << "format " << c.format << " texel (" << (i / 4) % kSize << ", "
                              << (i / 4) / kSize << "): decoded " << int(decoded[i]) << ","
                              << int(decoded[i + 1]) << "," << int(decoded[i + 2]) << ","
                              << int(decoded[i + 3]) << " sampled " << int(sampled[i]) << ","
                              << int(sampled[i + 1]) << "," << int(sampled[i + 2]) << ","
                              << int(sampled[i + 3]);
            }
        EXPECT_EQ(mismatches, 0) << "format " << c.format;
    }
}
} // namespace

namespace
{
// Writes the stored fields as they stand, without going through a Texture2D, so a test can
// describe a texture that InitTexture would not produce. A failed write is recorded but does not
// stop the caller.
std::vector<uint8_t> StoredFileOf(StoredTexture2D& stored)
{
    SerializedFileWriter writer(SerializedFileWriter::Settings{});
    writer.AddValue(1, Texture2D::kClassID, "Texture2D", stored);
    dynamic_array<uint8_t> bytes(kMemSerialization);
    EXPECT_TRUE(writer.Write(bytes));
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}
} // namespace

// A texture whose pixels stay in a resource file of the data folder: the
// uploader reads them on the read service's thread and uploads them in the
// device's time slices.
// An image loaded to stay compressed: its DXT5 blocks, sampled by llvmpipe,
// give back the image's colours within what block compression loses.
TEST(TextureLive, ImagesKeptCompressedSampleBackCloseToTheirPixels)
{
    LiveGLES live;
    ASSERT_LIVE(live);
    ASSERT_NE(GetGraphicsCapabilities().supportsTextureFormat[kTexFormatDXT5], 0);
    const int width = 16, height = 8;
    Image image(width, height, kTexFormatRGBA32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            uint8_t* p = image.GetRowPtr(y) + x * 4;
            // Runs from 0 at the first texel to 22 * 255 / 22 = 255 at the last. Texel (3, 2) gets
            // t = 57 and so the colour 57, 198, 92 with alpha 205. Red, green and blue all follow
            // t in a straight line, which suits a format that blends each block's colours between
            // two end points.
            const int t = (x + y) * 255 / (width + height - 2);
            p[0] = uint8_t(t), p[1] = uint8_t(255 - t), p[2] = uint8_t(64 + t / 2),
            p[3] = uint8_t(255 - y * 25);
        }
    dynamic_array<uint8_t> png(kMemTempAlloc);
    ASSERT_TRUE(ConvertImageToPNG(image, png));
    TestObject<Texture2D> texture;
    ASSERT_TRUE(LoadImageFromMemory(*texture, png.data(), png.size(), true, false));
    ASSERT_EQ(texture->GetTextureFormat(), kTexFormatDXT5);
    const std::vector<uint8_t> bytes = PixelBytes(*texture);
    // Only the first level is passed on, since GL accepts no surplus bytes: 4 x 2 blocks of 16
    // bytes make 128.
    const std::vector<uint8_t> level0(bytes.begin(),
                                      bytes.begin() + CalculateImageSize(width, height, kTexFormatDXT5));
    const std::vector<uint8_t> sampled =
        SampleCompressedLevel(live, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, width, height, level0);
    // Keeps the worst difference of any single channel, alpha included, so one bad block cannot
    // hide in an average. The inner loop steps over bytes, not texels.
    int largest = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width * 4; ++x)
            largest = std::max(
                largest, std::abs(int(sampled[size_t(y) * width * 4 + x]) - int(image.GetRowPtr(y)[x])));
    EXPECT_LE(largest, 32);
}

TEST(TextureLive, AStreamedTextureArrivesInSlices)
{
    LiveGLES live;
    ASSERT_LIVE(live);
    // The read manager is shared by the whole process. The test creates one only when none exists,
    // and destroys only the one it created.
    const bool ownsReader = GetAsyncReadManager() == nullptr;
    if (ownsReader)
        CreateAsyncReadManager();
    // The data folder may not exist yet, and the temporary folder is placed inside it.
    std::filesystem::create_directories(GetDataPath().c_str());
    TemporaryFolder data(GetDataPath().c_str());
    std::vector<uint8_t> pixels(8 * 4 * 4);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint8_t(i * 5 + 1);
    const std::string resource = data / "streamed.resource";
    {
        // The inner scope closes the file, so all bytes are flushed before the reader opens it.
        std::ofstream file(resource, std::ios::binary);
        // The 40 leading bytes put the pixels at a non-zero offset. 0xEE does not occur in the
        // pixel pattern, so a read that ignored the offset would show up.
        const std::vector<uint8_t> before(40, 0xEE);
        file.write(reinterpret_cast<const char*>(before.data()), std::streamsize(before.size()));
        file.write(reinterpret_cast<const char*>(pixels.data()), std::streamsize(pixels.size()));
    }
    StoredTexture2D stored;
    stored.width = 8;
    stored.height = 4;
    stored.format = kTexFormatRGBA32;
    stored.imageSize = int32_t(pixels.size());
    stored.isReadable = false;
    // The stored object holds no pixels itself; imageSize still states the full 128 bytes, and the
    // stream fields say where to find them.
    stored.pixels.clear();
    stored.stream.path = resource.c_str();
    stored.stream.offset = 40;
    stored.stream.size = uint32_t(pixels.size());
    {
        TestObject<Texture2D> texture;
        ASSERT_TRUE(ReadObjectFromFile(StoredFileOf(stored), *texture));
        texture->OnLoadedThreaded();
        const AsyncUploadHandle handle = texture->GetAsyncUploadHandle();
        ASSERT_TRUE(handle.IsPending());
        int slices = 0;
        // Uploading advances only through the calls made here. The read runs on its own thread, so
        // the number of turns varies from run to run and the check below sets just a lower bound.
        while (!IsAsyncUploadComplete(handle.request, int(handle.seenCompletions)))
        {
            live.device->ProcessAsyncUploads(2, 4);
            ++slices;
        }
        EXPECT_GE(slices, 2) << "one slice starts the read, a later one uploads";
        // Read before OnLoaded, which shows that the pixels reach the device through the time
        // slices alone.
        EXPECT_EQ(live.ReadTexture(texture->GetTextureID(), 8, 4), pixels);
        texture->OnLoaded(kAwakeFromLoadFromFile);
        EXPECT_FALSE(texture->GetAsyncUploadHandle().IsPending());
    }
    if (ownsReader)
        DestroyAsyncReadManager();
}

// A render texture on real GL: created lazily by becoming the target, cleared
// there, read back from its device texture; the back buffer comes back and a
// grab copies the back buffer's pixels into a second texture.
TEST(TextureLive, RenderTexturesAreRenderedIntoAndGrabFromTheActiveTarget)
{
    LiveGLES live;
    ASSERT_LIVE(live);
    TestObject<RenderTexture> target;
    target->SetWidth(16);
    target->SetHeight(8);
    target->OnLoaded(4);
    ASSERT_TRUE(RenderTexture::SetActive(target.Get()));
    ASSERT_TRUE(target->IsCreated());
    EXPECT_EQ(RenderTexture::GetActive(0), target.Get());
    const float red[4] = {1, 0, 0, 1};
    live.device->Clear(kGfxClearColor | kGfxClearDepth, red, 1.0f, 0);
    std::vector<uint8_t> pixels = live.ReadTexture(target->GetTextureID(), 16, 8);
    ASSERT_EQ(pixels.size(), 16u * 8 * 4);
    EXPECT_EQ((std::vector<uint8_t>(pixels.begin(), pixels.begin() + 4)),
              (std::vector<uint8_t>{255, 0, 0, 255}));

    ASSERT_TRUE(RenderTexture::SetActive(nullptr));
    EXPECT_EQ(RenderTexture::GetActive(0), nullptr);
    // A different colour from the first target's, so a grab that still read the old target would
    // return red.
    const float green[4] = {0, 1, 0, 1};
    live.device->Clear(kGfxClearColor, green, 1.0f, 0);
    TestObject<RenderTexture> grab;
    grab->SetWidth(8);
    grab->SetHeight(8);
    grab->SetDepthFormat(0);
    grab->OnLoaded(4);
    // Nothing has made this texture the target or created it explicitly; the grab has to provide
    // its device texture.
    grab->GrabPixels(0, 0, 8, 8);
    std::vector<uint8_t> grabbed = live.ReadTexture(grab->GetTextureID(), 8, 8);
    EXPECT_EQ((std::vector<uint8_t>(grabbed.begin(), grabbed.begin() + 4)),
              (std::vector<uint8_t>{0, 255, 0, 255}));
    target->Release();
    grab->Release();
}

// The pool of temporary render textures with real device textures: a
// released texture lives through the frame limit and goes with its device
// texture on the frame after; after a level load (limit 0) every released
// texture goes at once, while a lent-out one stays.
TEST(TextureLive, ReleasedPoolTexturesAgeOutWithTheirDeviceTextures)
{
    LiveGLES live;
    ASSERT_LIVE(live);
    RenderTextureTempPool* pool = CreateRenderTextureTempPool();
    // Keeps both IDs beside the pointer, because once the pool destroys the texture the pointer
    // must not be followed, while the IDs can still be looked up.
    struct Held
    {
        RenderTexture* texture;
        int32_t instanceID;
        TextureID textureID;
    };
    auto lend = [&](int size)
    {
        RenderTexture* texture = pool->GetTemporary(size, size, 0, kRTFormatDefault, 0, 0, 1);
        EXPECT_NE(texture, nullptr);
        EXPECT_TRUE(texture != nullptr && texture->IsCreated());
        Held held{texture, texture != nullptr ? texture->GetInstanceID() : 0,
                  texture != nullptr ? texture->GetTextureID() : TextureID()};
        EXPECT_NE(TextureIDMapFind(held.textureID), 0);
        return held;
    };
    // Both the object and its device texture must have disappeared; freeing just one of them does
    // not count.
    auto gone = [](const Held& held) {
        return FindLiveObjectByInstanceID(held.instanceID) == nullptr &&
               TextureIDMapFind(held.textureID) == 0;
    };
    const Held aged = lend(16);
    const Held afterLoad = lend(32);
    const Held kept = lend(8);
    // The checks inside lend cannot end the test from within a lambda. Stopping here keeps a null
    // texture from being handed back to the pool.
    if (::testing::Test::HasFailure())
        return;

    pool->ReleaseTemporary(aged.texture);
    // Each CollectUnused call stands for one frame. With a limit of 15 the texture survives 15
    // calls and goes on the sixteenth.
    for (int frame = 0; frame < 15; ++frame)
        pool->CollectUnused(15);
    EXPECT_FALSE(gone(aged));
    pool->CollectUnused(15);
    EXPECT_TRUE(gone(aged));

    // This texture was lent out during all sixteen calls above and did not age; its count starts
    // only now, and with a limit of 0 the first call removes it.
    pool->ReleaseTemporary(afterLoad.texture);
    EXPECT_FALSE(gone(afterLoad));
    pool->CollectUnused(0);
    EXPECT_TRUE(gone(afterLoad));
    EXPECT_FALSE(gone(kept));
    EXPECT_TRUE(pool->GetFreeList().empty());
    EXPECT_EQ(pool->GetLentOut().size(), 1u);

    // Unlike CollectUnused, this also destroys textures that are still lent out, so kept.texture
    // must not be used afterwards.
    pool->DestroyAll();
    EXPECT_TRUE(gone(kept));
    DestroyRenderTextureTempPool();
}

// The stored form sizes ETC levels by the image-size table: a 20 x 12 ETC2
// texture's level 1 (10 x 6) has 30 bytes where OpenGL ES takes 48 (3 x 2
// blocks). Such a texture is refused at load with one error, never uploaded
// short; the same texture without mips holds whole blocks and is uploaded.
TEST(TextureLive, AnETC2TextureWithALevelShortOfWholeBlocksIsRefusedAtLoad)
{
    LiveGLES live;
    ASSERT_LIVE(live);
    ASSERT_NE(GetGraphicsCapabilities().supportsTextureFormat[kTexFormatETC2_RGB], 0);
    const EntryPointsGLES& gl = live.device->GetCallLayer().GL();
    // The first pass has the full mip chain and must be refused. The second has level 0 alone, 5 x
    // 3 blocks or 120 bytes, and must be uploaded.
    for (int mips : {CalculateMipMapCount(20, 12), 1})
    {
        SCOPED_TRACE(mips);
        StoredTexture2D stored;
        stored.width = 20;
        stored.height = 12;
        stored.format = kTexFormatETC2_RGB;
        stored.mipCount = mips;
        stored.imageSize = int32_t(CalculateMipMapsSize(20, 12, kTexFormatETC2_RGB, mips));
        stored.pixels.assign(size_t(stored.imageSize), 0x35);
        // glGetError returns one recorded error per call, so the loop empties them all and the
        // check at the end sees only errors from this pass.
        while (gl.glGetError() != GL_NO_ERROR)
        {
        }
        // Set up before the load, so that whatever is reported during reading or in OnLoaded is
        // counted.
        ReportCapture reports;
        TestObject<Texture2D> texture;
        ReadObjectFromFile(StoredFileOf(stored), *texture);
        texture->OnLoaded(kAwakeFromLoadFromFile);
        const bool refused = mips > 1;
        EXPECT_EQ(reports.Count(), refused ? 1u : 0u) << reports.Console();
        EXPECT_EQ(reports.CountContaining("level 1 (10x6) does not hold whole 4x4 blocks"), refused ? 1 : 0)
            << reports.Console();
        EXPECT_EQ(texture->IsUploaded(), !refused);
        // Handing GL a level with too few bytes would raise an error, so a clean state shows that
        // the refusal came before any such call.
        EXPECT_EQ(gl.glGetError(), GLenum(GL_NO_ERROR));
    }
}
