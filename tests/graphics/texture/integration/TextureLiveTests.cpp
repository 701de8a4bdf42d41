#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "runtime/gfxdevice/AsyncResourceUploader.h"
#include "runtime/gfxdevice/GfxDeviceHooks.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gfxdevice/gles/GfxDeviceGLES.h"
#include "runtime/graphics/image/ImageEncoding.h"
#include "runtime/graphics/texture/ImageLoading.h"
#include "runtime/persistence/files/FileUtilities.h"
#include "tests/graphics/texture/StoredTexture.h"
#include "tests/graphics/texture/TextureTestSupport.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/gfx/HeadlessGLES.h"
#include "tools/serializedfile/SerializedFileWriter.h"

// Textures on real OpenGL ES (Mesa llvmpipe through headless EGL): read from
// writer-made files in both byte orders or decoded from PNG bytes, uploaded,
// and read back from the device texture.
namespace
{
struct LiveGLES
{
    LiveGLES()
    {
        if (!harness.Started())
            return;
        GetGraphicsCapabilities() = GraphicsCapabilities();
        GfxDeviceHooks hooks = GetGfxDeviceHooks();
        hooks.selectedRenderingApi = [] { return 3; };
        SetGfxDeviceHooks(hooks);
        device = static_cast<GfxDeviceGLES*>(CreateGfxDevice(kGfxCreateKeepCurrentDevice));
        CreateTextureIDMap();
        if (device == nullptr)
            return;
        harness.AttachBackBuffer(*device, 32, 32);
        SetCurrentGfxDevice(device);
    }
    ~LiveGLES()
    {
        TavroDelete(device, kMemGfxDevice);
        ResetGfxDeviceSetup();
    }

    // Level 0 of a 2-D device texture, RGBA bytes bottom row first.
    std::vector<uint8_t> ReadTexture(TextureID texture, int width, int height)
    {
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
        layer.GL().glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, read.data());
        layer.BindFramebuffer(1, 0);
        return read;
    }

    HeadlessGLES harness;
    GfxDeviceGLES* device = nullptr;
};

#define ASSERT_LIVE(live)                                                                                    \
    ASSERT_TRUE((live).harness.Started()) << (live).harness.Error();                                         \
    ASSERT_NE((live).device, nullptr)

TEST(TextureLive, NonPowerOfTwoMipmappedTexturesFromBothByteOrdersSampleBackTheirPixels)
{
    LiveGLES live;
    ASSERT_LIVE(live);
    TestObject<Texture2D> stored;
    ASSERT_TRUE(stored->InitTexture(12, 6, kTexFormatRGBA32, kTextureCreateMipMaps, 1, -1, 0));
    FillPattern(*stored, 9);
    for (bool bigEndian : {false, true})
    {
        TestObject<Texture2D> texture;
        ASSERT_TRUE(ReadObjectFromFile(FileWithObject(*stored, bigEndian), *texture));
        texture->OnLoaded(kAwakeFromLoadFromFile);
        ASSERT_TRUE(texture->IsUploaded());
        ASSERT_EQ(texture->GetGLWidth(), 12) << "ES 3 uses the texture at its own size";
        const std::vector<uint8_t> pixels = PixelBytes(*stored);
        const std::vector<uint8_t> expected(pixels.begin(), pixels.begin() + 12 * 6 * 4);
        EXPECT_EQ(live.ReadTexture(texture->GetTextureID(), 12, 6), expected)
            << (bigEndian ? "big-endian" : "native");
    }
}

TEST(TextureLive, EncodedAndReloadedPixelsSampleBackTheSame)
{
    LiveGLES live;
    ASSERT_LIVE(live);
    TestObject<Texture2D> source;
    ASSERT_TRUE(source->InitTexture(5, 3, kTexFormatRGB24, 0, 1, -1, 0));
    FillPattern(*source, 4);
    dynamic_array<uint8_t> png(kMemTempAlloc);
    ASSERT_TRUE(source->EncodeToPNG(png));
    TestObject<Texture2D> loaded;
    ASSERT_TRUE(LoadImageIntoTexture(*loaded, png.data(), png.size(), false, false));
    std::vector<uint8_t> kept = PixelBytes(*loaded);
    loaded->RebuildMipsAndUpload();
    // The decoded ARGB32 pixels reach the device converted to RGBA32, so the
    // texture samples back the colours it holds.
    ASSERT_EQ(loaded->GetTextureFormat(), kTexFormatARGB32);
    const std::vector<uint8_t> rgb = PixelBytes(*source);
    std::vector<uint8_t> expected;
    for (size_t i = 0; i < 15; ++i)
    {
        ASSERT_EQ((std::vector<uint8_t>(kept.begin() + i * 4, kept.begin() + i * 4 + 4)),
                  (std::vector<uint8_t>{255, rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2]}));
        expected.insert(expected.end(), {rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2], 255});
    }
    EXPECT_EQ(live.ReadTexture(loaded->GetTextureID(), 5, 3), expected);
}
} // namespace

namespace
{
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
TEST(TextureLive, AStreamedTextureArrivesInSlices)
{
    LiveGLES live;
    ASSERT_LIVE(live);
    const bool ownsReader = GetAsyncReadManager() == nullptr;
    if (ownsReader)
        CreateAsyncReadManager();
    std::filesystem::create_directories(GetDataPath().c_str());
    TemporaryFolder data(GetDataPath().c_str());
    std::vector<uint8_t> pixels(8 * 4 * 4);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint8_t(i * 5 + 1);
    const std::string resource = data / "streamed.resource";
    {
        std::ofstream file(resource, std::ios::binary);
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
        while (!IsAsyncUploadComplete(handle.request, int(handle.seenCompletions)))
        {
            live.device->ProcessAsyncUploads(2, 4);
            ++slices;
        }
        EXPECT_GE(slices, 2) << "one slice starts the read, a later one uploads";
        EXPECT_EQ(live.ReadTexture(texture->GetTextureID(), 8, 4), pixels);
        texture->OnLoaded(kAwakeFromLoadFromFile);
        EXPECT_FALSE(texture->GetAsyncUploadHandle().IsPending());
    }
    if (ownsReader)
        DestroyAsyncReadManager();
}
