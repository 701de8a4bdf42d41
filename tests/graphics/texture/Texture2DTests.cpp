#include <gtest/gtest.h>

#include <cstring>

#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/gfxdevice/AsyncResourceUploader.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/graphics/texture/Texture2D.h"
#include "runtime/graphics/texture/TextureUpload.h"
#include "runtime/settings/QualitySettings.h"
#include "tests/graphics/texture/StoredTexture.h"
#include "tests/graphics/texture/TextureTestSupport.h"
#include "tests/support/ReportCapture.h"

// 2-D textures: creation, device sizes, uploads (scaled, padded, limited),
// the serialized form and streamed uploads.
namespace
{
std::vector<uint8_t> FileOf(StoredTexture2D& stored, bool bigEndian = false)
{
    SerializedFileWriter::Settings settings;
    settings.bigEndian = bigEndian;
    SerializedFileWriter writer(settings);
    writer.AddValue(1, Texture2D::kClassID, "Texture2D", stored);
    dynamic_array<uint8_t> bytes(kMemSerialization);
    EXPECT_TRUE(writer.Write(bytes));
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

bool Contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

TEST(Texture2D, CreationChecksSizeFormatAndOverflow)
{
    ReportCapture reports;
    TestObject<Texture2D> texture;
    EXPECT_FALSE(texture->InitTexture(16385, 1, kTexFormatRGBA32, 0, 1, -1, 0));
    EXPECT_TRUE(reports.Contains("Texture has out of range width / height"));
    EXPECT_TRUE(texture->InitTexture(16384, 16384, kTexFormatRGBA32, kTextureCreateNoCPUData, 1, -1, 0));
    EXPECT_FALSE(texture->InitTexture(4, 4, TextureFormat(28), 0, 1, -1, 0));
    EXPECT_TRUE(reports.Contains("TextureFormat is invalid!"));
    reports.Clear();
    EXPECT_FALSE(texture->InitTexture(16384, 16384, kTexFormatRGBAFloat, kTextureCreateMipMaps, 6, -1, 0));
    EXPECT_EQ(reports.Count(), 0u);
}

TEST(Texture2D, GLSizeFollowsBlocksAndNonPowerOfTwoSupport)
{
    TextureTestDevice device;
    struct Case
    {
        int npot;
        int size;
        bool mips;
        TextureFormat format;
        int expected;
    };
    const Case cases[] = {
        {1, 30, false, kTexFormatARGB32, 30},     {2, 30, false, kTexFormatARGB32, 30},
        {0, 30, false, kTexFormatARGB32, 32},     {1, 30, true, kTexFormatARGB32, 32},
        {2, 30, true, kTexFormatARGB32, 30},      {2, 6, false, kTexFormatDXT1, 8},
        {2, 6, false, kTexFormatASTC_RGB_6x6, 6},
    };
    for (const Case& c : cases)
    {
        device.Caps().npotSupport = c.npot;
        EXPECT_EQ(GetGLTextureSize(c.size, c.mips, c.format), c.expected) << c.npot << " " << c.size;
    }
}

TEST(Texture2D, NonPowerOfTwoMipmappedUploadsScaledAndPadded)
{
    TextureTestDevice device;
    device.Caps().npotSupport = 1;
    TestObject<Texture2D> texture;
    ASSERT_TRUE(texture->InitTexture(100, 60, kTexFormatARGB32, kTextureCreateMipMaps, 1, -1, 0));
    EXPECT_EQ(texture->GetGLWidth(), 128);
    EXPECT_EQ(texture->GetGLHeight(), 64);
    FillPattern(*texture);
    texture->UploadTexture(false);

    std::vector<std::string> uploads = device.Arguments("UploadTexture2D");
    ASSERT_EQ(uploads.size(), 2u);
    const std::string main = "id=" + std::to_string(texture->GetMainTextureID()) + " ";
    const std::string unscaled = "id=" + std::to_string(texture->GetUnscaledTextureID()) + " ";
    EXPECT_TRUE(Contains(uploads[0], main.c_str())) << uploads[0];
    EXPECT_TRUE(Contains(uploads[0], "128x64 format=5 mips=8 flags=19")) << uploads[0];
    EXPECT_TRUE(Contains(uploads[1], unscaled.c_str())) << uploads[1];
    EXPECT_TRUE(Contains(uploads[1], "128x64 format=5 mips=8 flags=3")) << uploads[1];
    EXPECT_EQ(texture->GetTextureID(), texture->GetUnscaledTextureID());
    EXPECT_EQ(FindTextureByID(texture->GetUnscaledTextureID()), texture.Get());
}

TEST(Texture2D, BlockMisalignedCompressedUploadsRGBA32AndPaddedBlocks)
{
    TextureTestDevice device;
    TestObject<Texture2D> texture;
    ASSERT_TRUE(texture->InitTexture(6, 6, kTexFormatDXT1, 0, 1, -1, 0));
    EXPECT_EQ(texture->GetGLWidth(), 8);
    texture->UploadTexture(false);
    std::vector<std::string> uploads = device.Arguments("UploadTexture2D");
    ASSERT_EQ(uploads.size(), 2u);
    EXPECT_TRUE(Contains(uploads[0], "size=256 8x8 format=4 mips=1")) << uploads[0];
    EXPECT_TRUE(Contains(uploads[1], "size=32 8x8 format=10 mips=1")) << uploads[1];
}

TEST(Texture2D, MasterLimitNeverLeavesATopLevelBelowEightPixels)
{
    struct Case
    {
        int size;
        bool mips;
        const char* upload;
    };
    const Case cases[] = {
        {32, true, " 8x8 format=4 mips=4 "},
        {16, true, " 8x8 format=4 mips=4 "},
        {32, false, " 32x32 format=4 mips=1 "},
    };
    TextureTestDevice device;
    for (const Case& c : cases)
    {
        TestObject<Texture2D> texture;
        ASSERT_TRUE(texture->InitTexture(c.size, c.size, kTexFormatRGBA32,
                                         c.mips ? kTextureCreateMipMaps : 0u, 1, -1, 0));
        device.Device().ClearCalls();
        Texture::SetMasterTextureLimit(2, false);
        texture->UploadTexture(false);
        Texture::SetMasterTextureLimit(0, false);
        EXPECT_TRUE(Contains(device.Device().LastArguments("UploadTexture2D"), c.upload))
            << c.size << ": " << device.Device().LastArguments("UploadTexture2D");
    }
}

TEST(Texture2D, TexturesAboveTheDeviceMaximumDropLevelsOrBecomeAPlaceholder)
{
    TextureTestDevice device;
    device.Caps().maxTextureSize = 64;
    TestObject<Texture2D> mipmapped;
    ASSERT_TRUE(mipmapped->InitTexture(256, 256, kTexFormatRGBA32, kTextureCreateMipMaps, 1, -1, 0));
    mipmapped->UploadTexture(false);
    EXPECT_TRUE(Contains(device.Device().LastArguments("UploadTexture2D"), " 64x64 format=4 mips=7 "));
    TestObject<Texture2D> single;
    ASSERT_TRUE(single->InitTexture(256, 256, kTexFormatRGBA32, 0, 1, -1, 0));
    single->UploadTexture(false);
    EXPECT_TRUE(Contains(device.Device().LastArguments("UploadTexture2D"), "size=4 1x1 format=5 mips=1 "));
}

TEST(Texture2D, UnreadableTexturesDropTheirPixelsAfterUpload)
{
    TextureTestDevice device;
    TestObject<Texture2D> texture;
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, -1, 0));
    texture->SetIsReadable(false);
    texture->UploadTexture(false);
    EXPECT_EQ(texture->GetTextureData(), nullptr);
    EXPECT_TRUE(Contains(device.Device().LastArguments("UploadTexture2D"), "flags=3 "));
    ReportCapture reports;
    texture->UploadTexture(false);
    EXPECT_TRUE(reports.Contains("No texture data available to upload"));
}

TEST(Texture2D, WritesGoToAPrivateCopyWhileAnUploadHoldsTheData)
{
    TestObject<Texture2D> texture;
    ASSERT_TRUE(texture->InitTexture(2, 2, kTexFormatRGBA32, 0, 1, -1, 0));
    SharedTextureData* pending = texture->GetTextureData();
    pending->AddRef();
    const ColorRGBA red[4] = {{255, 0, 0}, {255, 0, 0}, {255, 0, 0}, {255, 0, 0}};
    ASSERT_TRUE(texture->SetPixels32(0, red, 4));
    EXPECT_NE(texture->GetTextureData(), pending);
    EXPECT_EQ(pending->GetData()[0], 0);
    EXPECT_EQ(texture->GetTextureData()->GetData()[0], 255);
    SharedTextureData::Release(pending);
}

TEST(Texture2D, EveryReaderRestoresTheTexture)
{
    TestObject<Texture2D> stored;
    ASSERT_TRUE(stored->InitTexture(8, 4, kTexFormatRGBA32, kTextureCreateMipMaps, 1, -1, 0));
    FillPattern(*stored);
    stored->SetName("pattern");
    stored->GetSettings().m_FilterMode = 2;
    stored->GetSettings().m_WrapMode = 1;
    stored->SetUsageMode(3);
    stored->SetStoredColorSpaceNoApply(1);
    for (bool bigEndian : {false, true})
    {
        TestObject<Texture2D> read;
        ASSERT_TRUE(ReadObjectFromFile(FileWithObject(*stored, bigEndian), *read));
        EXPECT_STREQ(read->GetName(), "pattern");
        EXPECT_EQ(read->GetDataWidth(), 8);
        EXPECT_EQ(read->GetDataHeight(), 4);
        EXPECT_EQ(read->CountMipmaps(), 4);
        EXPECT_EQ(read->GetTextureFormat(), kTexFormatRGBA32);
        EXPECT_EQ(read->GetSettings().m_FilterMode, 2);
        EXPECT_EQ(read->GetSettings().m_WrapMode, 1);
        EXPECT_EQ(read->GetUsageMode(), 3);
        EXPECT_EQ(read->GetStoredColorSpace(), 1);
        EXPECT_EQ(PixelBytes(*read), PixelBytes(*stored)) << (bigEndian ? "big-endian" : "native");
    }
}

TEST(Texture2D, TheByteSwappedReaderSwapsSixteenAndThirtyTwoBitPixels)
{
    struct Case
    {
        TextureFormat format;
        int word;
    };
    const Case cases[] = {{kTexFormatARGB4444, 2},
                          {kTexFormatRGB565, 2},
                          {kTexFormatRGBA4444, 2},
                          {kTexFormatARGBFloat, 4},
                          {kTexFormatRGBA32, 1}};
    for (const Case& c : cases)
    {
        TestObject<Texture2D> stored;
        ASSERT_TRUE(stored->InitTexture(2, 2, c.format, 0, 1, -1, 0));
        FillPattern(*stored);
        TestObject<Texture2D> read;
        ASSERT_TRUE(ReadObjectFromFile(FileWithObject(*stored, true), *read));
        std::vector<uint8_t> expected = PixelBytes(*stored);
        for (size_t i = 0; i + c.word <= expected.size(); i += c.word)
            std::reverse(expected.begin() + i, expected.begin() + i + c.word);
        EXPECT_EQ(PixelBytes(*read), expected) << "format " << int(c.format);
    }
}

TEST(Texture2D, VersionOneMipMapFlagBecomesTheFullCount)
{
    StoredTexture2D stored;
    stored.version = 1;
    stored.width = 256;
    stored.height = 128;
    stored.mipMap = true;
    stored.imageSize = int32_t(CalculateMipMapsSize(256, 128, kTexFormatRGBA32, 9));
    stored.pixels.assign(size_t(stored.imageSize), 7);
    TestObject<Texture2D> read;
    ASSERT_TRUE(ReadObjectFromFile(FileOf(stored), *read));
    EXPECT_EQ(read->CountMipmaps(), 9);
    EXPECT_EQ(PixelBytes(*read), stored.pixels);
}

TEST(Texture2D, HeadersThatDoNotHoldTogetherLeaveNoData)
{
    struct Case
    {
        const char* what;
        void (*damage)(StoredTexture2D&);
    };
    const Case cases[] = {
        {"zero width", [](StoredTexture2D& s) { s.width = 0; }},
        {"too wide", [](StoredTexture2D& s) { s.width = 16385; }},
        {"negative height", [](StoredTexture2D& s) { s.height = -4; }},
        {"invalid format", [](StoredTexture2D& s) { s.format = 28; }},
        {"too many mips", [](StoredTexture2D& s) { s.mipCount = 4; }},
        {"no mips", [](StoredTexture2D& s) { s.mipCount = 0; }},
        {"two images", [](StoredTexture2D& s) { s.imageCount = 2; }},
        {"image size too small", [](StoredTexture2D& s) { s.imageSize = 16; }},
        {"image size too large", [](StoredTexture2D& s) { s.imageSize = 0x7FFFFFF0; }},
        {"pixels short of the size", [](StoredTexture2D& s) { s.pixels.resize(60); }},
    };
    for (const Case& c : cases)
    {
        StoredTexture2D stored;
        c.damage(stored);
        ReportCapture reports;
        TestObject<Texture2D> read;
        ReadObjectFromFile(FileOf(stored), *read);
        EXPECT_EQ(read->GetTextureData(), nullptr) << c.what;
        EXPECT_EQ(reports.CountContaining("is corrupted"), 1) << c.what;
    }
}

TEST(Texture2D, AnEmptyTextureAndAStreamedHeaderReadWithoutComplaint)
{
    ReportCapture reports;
    TestObject<Texture2D> empty;
    TestObject<Texture2D> read;
    ASSERT_TRUE(ReadObjectFromFile(FileWithObject(*empty), *read));
    EXPECT_EQ(read->GetTextureData(), nullptr);

    StoredTexture2D streamed;
    streamed.isReadable = false;
    streamed.pixels.clear();
    streamed.stream.path = "sharedassets0.resource";
    streamed.stream.size = 64;
    TestObject<Texture2D> header;
    ASSERT_TRUE(ReadObjectFromFile(FileOf(streamed), *header));
    ASSERT_NE(header->GetTextureData(), nullptr);
    EXPECT_FALSE(header->GetTextureData()->HasBytes());
    EXPECT_EQ(header->GetStreamData().size, 64u);
    EXPECT_EQ(reports.Count(), 0u);
}

// A stand-in for the asynchronous uploader: it keeps the request and, through
// the recording device, counts one completion per time slice.
struct FakeUploader
{
    static inline TextureStreamRequest request;
    static inline AsyncUploadRequest upload;
    static inline int submitted = 0;
    static inline int slices = 0;

    FakeUploader()
    {
        request = TextureStreamRequest();
        upload.completions = 0;
        submitted = slices = 0;
        SetTextureStreamUploads(&m_Uploads);
        m_Quality.Reset();
        m_Quality.m_QualitySettings[size_t(m_Quality.m_CurrentQuality)].asyncUploadBufferSize = 16;
        SetManagerPtrInTable(kManagerQualitySettings, &m_Quality);
        static_cast<RecordingGfxDevice&>(GetGfxDevice())
            .SetAsyncUploadSlice(
                [](int, int bufferSize)
                {
                    ++slices;
                    upload.completions += bufferSize == 16 ? 1 : 0;
                });
    }
    ~FakeUploader()
    {
        static_cast<RecordingGfxDevice&>(GetGfxDevice()).SetAsyncUploadSlice(nullptr);
        SetManagerPtrInTable(kManagerQualitySettings, nullptr);
        SetTextureStreamUploads(nullptr);
    }
    // The current quality level's upload buffer is the one the uploader counts.
    QualitySettings m_Quality{kMemBaseObject, kCreateObjectFromNonMainThread};

    struct Uploads : ITextureStreamUploads
    {
        bool CanUpload() override { return true; }
        bool Submit(const TextureStreamRequest& r, AsyncUploadHandle& handle) override
        {
            request = r;
            ++submitted;
            handle.request = &upload;
            handle.seenCompletions = upload.completions.load();
            return true;
        }
    } m_Uploads;
};

TEST(Texture2D, StreamedTexturesAskTheUploaderAndWaitForIt)
{
    TextureTestDevice device;
    device.Caps().npotSupport = 1;
    FakeUploader uploader;
    StoredTexture2D stored;
    stored.width = 100;
    stored.height = 60;
    stored.format = kTexFormatARGB32;
    stored.mipCount = 7;
    stored.imageSize = int32_t(CalculateMipMapsSize(100, 60, kTexFormatARGB32, 7));
    stored.isReadable = false;
    stored.pixels.clear();
    stored.settings.m_FilterMode = 2;
    stored.stream.path = "/data/sharedassets0.resource";
    stored.stream.offset = 128;
    stored.stream.size = 24000;
    TestObject<Texture2D> texture;
    ASSERT_TRUE(ReadObjectFromFile(FileOf(stored), *texture));
    texture->OnLoadedThreaded();

    ASSERT_EQ(FakeUploader::submitted, 1);
    const TextureStreamRequest& request = FakeUploader::request;
    EXPECT_EQ(request.path, "/data/sharedassets0.resource");
    EXPECT_EQ(request.offset, 128u);
    EXPECT_EQ(request.size, 24000u);
    EXPECT_EQ(request.texture1, texture->GetMainTextureID());
    EXPECT_EQ(request.texture2, texture->GetUnscaledTextureID());
    EXPECT_EQ(request.uploadFlags, 3u);
    EXPECT_NE(request.settings & kStreamResample, 0u);
    EXPECT_NE(request.settings & kStreamUnscaledCopy, 0u);
    EXPECT_EQ((request.settings >> kStreamFilterShift) & 7u, 2u);
    EXPECT_EQ(request.settings & 0xFFu, 8u); // the device size's full chain
    EXPECT_EQ(request.converted[0].width, 128);
    EXPECT_EQ(request.converted[0].height, 64);
    EXPECT_TRUE(texture->IsUploaded());

    texture->OnLoaded(kAwakeFromLoadFromFile);
    EXPECT_EQ(FakeUploader::slices, 1);
    EXPECT_FALSE(texture->GetAsyncUploadHandle().IsPending());
    EXPECT_EQ(texture->GetTextureData(), nullptr);
    EXPECT_EQ(FindTextureByID(texture->GetMainTextureID()), texture.Get());
    EXPECT_EQ(FindTextureByID(texture->GetUnscaledTextureID()), texture.Get());
}
} // namespace
