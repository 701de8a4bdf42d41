/*
 * Follows a render texture through its life: a description is set or read from a file, OnLoaded
 * brings it into range, Create turns it into device surfaces, SetActive binds them and Release
 * gives them up. Tests shape the device by changing its capabilities before Create, since that is
 * where size, format and sample count are settled. Effects are read from the texture's getters,
 * from the surface registry and from the calls the recording device kept. The last group covers
 * the active target, which is shared state: binding one texture can resolve the one bound before
 * it.
 */
#include <gtest/gtest.h>

#include <random>

#include "runtime/gfxdevice/GfxDeviceResources.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gfxdevice/GfxDeviceTextures.h"
#include "runtime/graphics/texture/RenderTexture.h"
#include "tests/graphics/texture/TextureTestSupport.h"
#include "tests/support/CorruptedFiles.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/gfx/RenderTextureTestSupport.h"

namespace
{
// GoogleTest builds a new fixture for each test. Render textures are enabled first, so a test body
// only has to state the capabilities in which its device differs.
class RenderTextureTest : public ::testing::Test
{
protected:
    RenderTextureTest() { EnableRenderTextures(m_Device.Caps()); }

    TextureTestDevice m_Device;
    ScopedSurfaceRegistry m_Registry;
    ScopedCameraHooks m_Camera;
};

// Prepares a description but creates no surfaces; that is left to Create or to the first
// SetActive. Other properties a test needs are set before this call or between it and Create,
// because the setters refuse changes once the surfaces exist.
RenderTexture* Make(TestObject<RenderTexture>& texture, int width, int height)
{
    texture->SetWidth(width);
    texture->SetHeight(height);
    texture->OnLoaded(4);
    return texture.Get();
}
} // namespace

TEST_F(RenderTextureTest, ADescriptionStartsWithTheDocumentedDefaults)
{
    TestObject<RenderTexture> texture;
    EXPECT_EQ(texture->GetWidth(), 256);
    EXPECT_EQ(texture->GetHeight(), 256);
    EXPECT_EQ(texture->GetAntiAliasing(), 1);
    EXPECT_EQ(texture->GetDepthFormat(), 2);
    EXPECT_EQ(texture->GetDimension(), kTexDim2D);
    EXPECT_TRUE(texture->GetGenerateMips());
    EXPECT_EQ(texture->GetSettings().m_WrapMode, kTexWrapClamp);
    EXPECT_FALSE(texture->IsCreated());
}

TEST_F(RenderTextureTest, CreateMakesColourAndDepthSurfacesAndEntersThemInTheRegistry)
{
    TestObject<RenderTexture> texture;
    Make(texture, 64, 32);
    ASSERT_TRUE(texture->Create());
    EXPECT_TRUE(texture->IsCreated());
    EXPECT_EQ(FindRenderTextureForSurface(texture->GetColorSurface()), texture.Get());
    EXPECT_EQ(FindRenderTextureForSurface(texture->GetDepthSurface()), texture.Get());
    // Without multisampling the colour surface is itself the sampled texture and carries its ID; a
    // multisampled one passes that role to the resolve surface.
    EXPECT_EQ(texture->GetColorSurface()->textureID, texture->GetTextureID());
    EXPECT_EQ(FindTextureByID(texture->GetTextureID()), texture.Get());
    EXPECT_FLOAT_EQ(texture->GetTexelSizeX(), 1.0f / 64.0f);
    EXPECT_TRUE(texture->Create()); // already created
    texture->Release();
    EXPECT_FALSE(texture->IsCreated());
    // Zero entries means that Release took out both the colour and the depth surface.
    EXPECT_EQ(RenderSurfaceRegistrySize(), 0u);
}

// The device asks the texture code for a render texture's format by texture ID
// (random writes refuse the formats it cannot bind); other IDs answer -1.
TEST_F(RenderTextureTest, TheDeviceFindsTheColourFormatOfARenderTexturesIDs)
{
    auto formatOf = [](int32_t texture)
    { return GetGfxDeviceTextures().RenderTextureFormatOfTexture(texture); };
    TestObject<RenderTexture> texture;
    // Format 2 differs from the 0 of a new description, so an answer that ignored the texture
    // would not match.
    texture->SetColorFormat(2);
    Make(texture, 16, 16);
    ASSERT_TRUE(texture->Create());
    const TextureID color = texture->GetTextureID();
    EXPECT_EQ(formatOf(color), texture->GetColorFormat());
    EXPECT_EQ(formatOf(0), -1);
    EXPECT_EQ(formatOf(color + 1000), -1);
    texture->Release();
}

// Each row breaks one rule, and its message shows which check refused it. OnLoaded is left out on
// purpose of the sequence here: it raises a width of 0 to 1, and the first row would then no
// longer reach Create with a zero size.
TEST_F(RenderTextureTest, CreateRefusesDescriptionsTheDeviceCannotMake)
{
    struct Case
    {
        int width, height, dimension, format;
        const char* message;
    };
    const Case cases[] = {
        {0, 16, kTexDim2D, 0, "RenderTexture.Create failed: width & height must be larger than 0"},
        {256, 128, kTexDimCube, 0,
         "RenderTexture.Create failed: cube maps must be power of two and width must match height"},
        {1000, 600, kTexDim2D, 0, "RenderTexture.Create failed: requested size is too large."},
        {64, 64, kTexDim2D, 5, "RenderTexture.Create failed: format unsupported."},
        {64, 64, kTexDim3D, 0, "RenderTexture.Create failed: volume texture not supported."},
    };
    // With this limit 1000x600 is too large, and not being a power of two it is refused instead of
    // halved. The 256x128 cube fits the limit, so the cube rule is what stops it.
    m_Device.Caps().maxRenderTextureSize = 512;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        ReportCapture reports;
        TestObject<RenderTexture> texture;
        texture->SetWidth(c.width);
        texture->SetHeight(c.height);
        texture->SetDimension(c.dimension);
        texture->SetColorFormat(c.format);
        EXPECT_FALSE(texture->Create());
        EXPECT_TRUE(reports.Contains(c.message));
        EXPECT_FALSE(texture->IsCreated());
    }
}

// One halving takes 4096 to 2048. The description is rewritten along with the surface, so callers
// that ask for the size afterwards get the real one.
TEST_F(RenderTextureTest, APowerOfTwoTooLargeForTheDeviceIsHalvedToTheLimit)
{
    m_Device.Caps().maxRenderTextureSize = 2048;
    TestObject<RenderTexture> texture;
    Make(texture, 4096, 4096);
    ASSERT_TRUE(texture->Create());
    EXPECT_EQ(texture->GetWidth(), 2048);
    EXPECT_EQ(texture->GetHeight(), 2048);
    EXPECT_EQ(texture->GetColorSurface()->width, 2048);
}

TEST_F(RenderTextureTest, SamplesDropToWhatBothMasksAllow)
{
    GraphicsCapabilities& caps = m_Device.Caps();
    caps.hasMultiSample = true;
    // Without automatic resolve the texture needs a second, single-sample surface to be sampled
    // from, which the checks below look for.
    caps.hasMultiSampleAutoResolve = false;
    // Bit n stands for n samples. Bits 1, 2 and 4 are set and bit 8 is not, so the requested 8
    // samples drop to 4.
    caps.renderTextureFormatInfo[0] = (1 << 1) | (1 << 2) | (1 << 4); // linear format 0: up to 4
    TestObject<RenderTexture> texture;
    texture->SetAntiAliasing(8);
    Make(texture, 64, 64);
    ASSERT_TRUE(texture->Create());
    EXPECT_EQ(texture->GetColorSurface()->samples, 4);
    ASSERT_NE(texture->GetResolveSurface(), nullptr);
    EXPECT_EQ(texture->GetResolveSurface()->samples, 1);
    EXPECT_EQ(texture->GetResolveSurface()->flags & 0x200, 0x200);
    // The multisampled surface is drawn to but not sampled, so it has no texture ID; the resolve
    // surface carries the texture's ID instead.
    EXPECT_EQ(texture->GetColorSurface()->textureID, 0);
    EXPECT_EQ(texture->GetResolveSurface()->textureID, texture->GetTextureID());
}

// The setter turns 3 into 1 at once and reports it, but a value read from a file does not pass
// through the setter. Create therefore has to settle the sample count again.
TEST_F(RenderTextureTest, AStoredSampleCountOfThreeBecomesOneUnlessBothMasksHaveIt)
{
    m_Device.Caps().hasMultiSample = true;
    {
        ReportCapture reports;
        TestObject<RenderTexture> texture;
        texture->SetAntiAliasing(3);
        EXPECT_TRUE(reports.Contains("Invalid antiAliasing value (must be 1, 2, 4 or 8)"));
        EXPECT_EQ(texture->GetAntiAliasing(), 1);
    }
    // This mask offers 2 samples but not 3. The stored 3 still ends at 1, not at the nearest count
    // the mask has.
    m_Device.Caps().renderTextureFormatInfo[0] = 1 << 2;
    StoredRenderTexture stored;
    stored.antiAliasing = 3;
    std::vector<uint8_t> file = FileOfStoredRenderTexture(stored);
    TestObject<RenderTexture> loaded;
    ASSERT_TRUE(ReadObjectFromFile(file, *loaded));
    loaded->OnLoaded(0);
    ASSERT_TRUE(loaded->Create());
    EXPECT_EQ(loaded->GetColorSurface()->samples, 1);
}

TEST_F(RenderTextureTest, ADepthTextureWithoutDepthBufferGetsSixteenBitsAfterAWarning)
{
    m_Device.Caps().hasNativeDepthTexture = true;
    m_Device.Caps().supportsRenderTextureFormat[kRTFormatDepth] = 1;
    ReportCapture reports;
    TestObject<RenderTexture> texture;
    texture->SetColorFormat(kRTFormatDepth);
    // A depth texture needs a depth surface, so Create raises this 0 to 1 and warns instead of
    // failing.
    texture->SetDepthFormat(0);
    Make(texture, 32, 32);
    ASSERT_TRUE(texture->Create());
    EXPECT_TRUE(reports.Contains("Depth|ShadowMap RenderTexture requested without a depth buffer"));
    EXPECT_EQ(texture->GetDepthFormat(), 1);
    // What gets sampled is the depth, so the depth surface carries the texture ID. A colour
    // surface still exists beside it.
    EXPECT_EQ(texture->GetDepthSurface()->textureID, texture->GetTextureID());
    EXPECT_EQ(texture->GetColorSurface()->flags & 0x40, 0x40);
}

TEST_F(RenderTextureTest, SettersAreRefusedOnceCreatedButShadowSamplingStillChanges)
{
    struct Setter
    {
        // The lambdas in the table capture nothing, so they convert to plain function pointers and
        // each setter can be a row.
        void (*apply)(RenderTexture&);
        const char* message;
    };
    const Setter setters[] = {
        {[](RenderTexture& t) { t.SetWidth(8); }, "Setting width of already created render texture"},
        {[](RenderTexture& t) { t.SetHeight(8); }, "Setting height of already created render texture"},
        {[](RenderTexture& t) { t.SetAntiAliasing(2); }, "Setting anti-aliasing of already created"},
        {[](RenderTexture& t) { t.SetDepthFormat(0); }, "Setting depth format of already created"},
        {[](RenderTexture& t) { t.SetColorFormat(3); }, "Setting color format of already created"},
        {[](RenderTexture& t) { t.SetDimension(4); }, "Setting dimension of already created"},
        {[](RenderTexture& t) { t.SetMipMap(true); }, "Setting mipmap mode of already created"},
        {[](RenderTexture& t) { t.SetAutoGenerateMips(false); },
         "Setting mipmap generation of already created"},
        {[](RenderTexture& t) { t.SetSRGBReadWrite(true); }, "Setting sRGB mode of already created"},
    };
    // Create refuses formats the device does not list, so the shadow map format has to be enabled
    // first.
    m_Device.Caps().supportsRenderTextureFormat[kRTFormatShadowMap] = 1;
    TestObject<RenderTexture> texture;
    texture->SetColorFormat(kRTFormatShadowMap);
    Make(texture, 64, 64);
    ASSERT_TRUE(texture->Create());
    for (const Setter& setter : setters)
    {
        SCOPED_TRACE(setter.message);
        // A new capture per row keeps a message from an earlier setter from satisfying this check.
        ReportCapture reports;
        setter.apply(*texture);
        EXPECT_TRUE(reports.Contains(setter.message));
    }
    // The refused calls asked for width 8 and format 3; the values from before Create are still
    // there.
    EXPECT_EQ(texture->GetWidth(), 64);
    EXPECT_EQ(texture->GetColorFormat(), kRTFormatShadowMap);
    texture->SetShadowSamplingMode(1);
    EXPECT_EQ(texture->GetShadowSamplingMode(), 1);
}

// The plain default is already replaced by the device's own format when it is read back, while the
// HDR default keeps its symbolic value at this stage.
TEST_F(RenderTextureTest, TheDefaultFormatsResolveAtTheirOwnTimes)
{
    TestObject<RenderTexture> texture;
    texture->SetColorFormat(kRTFormatDefault);
    EXPECT_EQ(texture->GetColorFormat(), m_Device.Device().GetDefaultRenderTextureFormat());
    texture->SetColorFormat(kRTFormatDefaultHDR);
    EXPECT_EQ(texture->GetColorFormat(), kRTFormatDefaultHDR);
    ReportCapture reports;
    // 22 is the first value past the colour formats, which run from 0 to 21, and 3 is the first
    // past the depth formats 0 to 2.
    texture->SetColorFormat(22);
    texture->SetDepthFormat(3);
    EXPECT_TRUE(reports.Contains("Invalid RenderTextureFormat!"));
    EXPECT_TRUE(reports.Contains("Invalid DepthBufferFormat!"));
}

TEST_F(RenderTextureTest, OnLoadedRepairsWhatAFileCannotBeTrustedWith)
{
    TestObject<RenderTexture> source;
    source->SetWidth(0);
    source->SetDimension(kTexDimCube);
    std::vector<uint8_t> file = FileWithObject(*source);
    TestObject<RenderTexture> loaded;
    ASSERT_TRUE(ReadObjectFromFile(file, *loaded));
    // The dimension has to be in place before OnLoaded, whose cube rule copies the width to the
    // height. The width is raised from 0 to 1 first, so the height ends at 1 and not at the
    // default 256.
    loaded->SetDimension(kTexDimCube);
    loaded->OnLoaded(0);
    EXPECT_EQ(loaded->GetWidth(), 1);
    EXPECT_EQ(loaded->GetHeight(), 1); // a cube takes its width
    // The source never went through OnLoaded, so finding the loaded texture at the head of the
    // list shows that OnLoaded enters it.
    EXPECT_EQ(RenderTexture::GetFirst(), loaded.Get());
}

// The chosen values all differ from the defaults of a new description, so a field lost in the file
// would show up as its default. OnLoaded is not called, which leaves the values exactly as they
// were read.
TEST_F(RenderTextureTest, TheSerializedFormRoundTripsTheDescription)
{
    TestObject<RenderTexture> source;
    source->SetWidth(320);
    source->SetHeight(200);
    source->SetAntiAliasing(4);
    source->SetDepthFormat(1);
    source->SetColorFormat(2);
    std::vector<uint8_t> file = FileWithObject(*source);
    TestObject<RenderTexture> loaded;
    ASSERT_TRUE(ReadObjectFromFile(file, *loaded));
    EXPECT_EQ(loaded->GetWidth(), 320);
    EXPECT_EQ(loaded->GetHeight(), 200);
    EXPECT_EQ(loaded->GetAntiAliasing(), 4);
    EXPECT_EQ(loaded->GetDepthFormat(), 1);
    EXPECT_EQ(loaded->GetColorFormat(), 2);
}

// The setters refuse such values, so the file is built from raw fields. OnLoaded then has to bring
// the formats into range itself, and it reports them with the same texts the setters use.
TEST_F(RenderTextureTest, StoredFormatsOutsideTheTablesAreRepairedWithTheSettersTexts)
{
    StoredRenderTexture stored;
    stored.colorFormat = 40;
    stored.depthFormat = 7;
    stored.antiAliasing = 3;
    std::vector<uint8_t> file = FileOfStoredRenderTexture(stored);
    TestObject<RenderTexture> loaded;
    ASSERT_TRUE(ReadObjectFromFile(file, *loaded));
    // Capturing starts after the read, so the messages checked below come from OnLoaded.
    ReportCapture reports;
    loaded->OnLoaded(0);
    EXPECT_TRUE(reports.Contains("Invalid RenderTextureFormat!"));
    EXPECT_TRUE(reports.Contains("Invalid DepthBufferFormat!"));
    EXPECT_LT(loaded->GetColorFormat(), 22);
    EXPECT_LE(loaded->GetDepthFormat(), 2);
    EXPECT_EQ(loaded->GetAntiAliasing(), 3); // only clamped to 1..8
}

TEST_F(RenderTextureTest, MemorySizeCountsSamplesMipsAndDepth)
{
    m_Device.Caps().supportsMipmappedRenderTextures = true;
    // Colour and depth take 4 bytes per pixel each: 16384 + 16384 = 32768 bytes.
    EXPECT_EQ(RenderTexture::CalculateRenderTextureMemorySize(64, 64, 1, 0, 2, kTexDim2D, false),
              64 * 64 * 4 + 64 * 64 * 4);
    // Depth format 0 adds nothing, so a cube is six colour faces: 6 * 16384 = 98304 bytes.
    EXPECT_EQ(RenderTexture::CalculateRenderTextureMemorySize(64, 64, 1, 0, 0, kTexDimCube, false),
              64 * 64 * 4 * 6);
    // Mips are counted as a third on top with integer division: 16384 + 5461 = 21845, one byte
    // more than the exact chain of 21844.
    EXPECT_EQ(RenderTexture::CalculateRenderTextureMemorySize(64, 64, 1, 0, 0, kTexDim2D, true),
              64 * 64 * 4 + 64 * 64 * 4 / 3);
}

// --- the active render target ---

TEST_F(RenderTextureTest, SetActiveBindsTheTextureWithItsViewportAndGetActiveAnswersIt)
{
    TestObject<RenderTexture> texture;
    Make(texture, 64, 32);
    // The texture has no surfaces yet; SetActive creates them before binding.
    EXPECT_TRUE(RenderTexture::SetActive(texture.Get()));
    EXPECT_EQ(RenderTexture::GetActive(0), texture.Get());
    EXPECT_EQ(m_Device.Device().LastArguments("SetViewport"), "0,0,64,32");
    EXPECT_EQ(m_Device.Device().LastArguments("SetInvertProjection"), "1");
    RenderTexture::SetActive(nullptr);
    EXPECT_EQ(RenderTexture::GetActive(0), nullptr);
}

TEST_F(RenderTextureTest, TheBackBufferViewportIsTheRenderingCamerasOrTheScreen)
{
    m_Camera.Set(Rectf(10, 20, 300, 200), true);
    RenderTexture::SetActive(nullptr);
    EXPECT_EQ(m_Device.Device().LastArguments("SetViewport"), "10,20,300,200");
    // The same rectangle, but with a camera that is not rendering: it is ignored and the viewport
    // falls back to the whole 1024x768 screen.
    m_Camera.Set(Rectf(10, 20, 300, 200), false);
    RenderTexture::SetActive(nullptr);
    EXPECT_EQ(m_Device.Device().LastArguments("SetViewport"), "0,0,1024,768");
}

TEST_F(RenderTextureTest, AMipLevelBindsOnlyOnMipmappedTextures)
{
    m_Device.Caps().supportsMipmappedRenderTextures = true;
    TestObject<RenderTexture> mipped;
    mipped->SetMipMap(true);
    Make(mipped, 64, 64);
    RenderTexture::SetActive(mipped.Get(), 5);
    EXPECT_EQ(m_Device.Device().GetRenderTargetSetup().mipLevel, 5);
    // Level 5 of a 64-pixel side is 64 >> 5 = 2, and the viewport shrinks with it.
    EXPECT_EQ(m_Device.Device().LastArguments("SetViewport"), "0,0,2,2");
    TestObject<RenderTexture> plain;
    Make(plain, 64, 64);
    // A texture without mips has level 0 alone, so the requested 5 is dropped and the bind still
    // goes ahead.
    RenderTexture::SetActive(plain.Get(), 5);
    EXPECT_EQ(m_Device.Device().GetRenderTargetSetup().mipLevel, 0);
}

TEST_F(RenderTextureTest, AMultisampledTextureResolvesWhenItStopsBeingTheTarget)
{
    GraphicsCapabilities& caps = m_Device.Caps();
    caps.hasMultiSample = true;
    caps.hasMultiSampleAutoResolve = false;
    TestObject<RenderTexture> texture;
    texture->SetAntiAliasing(4);
    Make(texture, 64, 64);
    RenderTexture::SetActive(texture.Get());
    // Binding the same texture in the same way changes nothing, so no resolve is due yet.
    RenderTexture::SetActive(texture.Get());
    EXPECT_EQ(m_Device.Device().CountCalls("ResolveColorSurface"), 0);
    // Only the load flag differs, but that already makes it another target setup, and the samples
    // are resolved before the switch. Leaving for the back buffer below adds the second resolve.
    RenderTexture::SetActive(texture.Get(), 0, -1, RenderTargetFlags::kDontLoadDepth);
    EXPECT_EQ(m_Device.Device().CountCalls("ResolveColorSurface"), 1);
    RenderTexture::SetActive(nullptr);
    EXPECT_EQ(m_Device.Device().CountCalls("ResolveColorSurface"), 2);
}

TEST_F(RenderTextureTest, ATextureThatCannotBeCreatedBindsTheBackBuffer)
{
    ReportCapture reports;
    TestObject<RenderTexture> texture;
    Make(texture, 64, 64);
    // Set after Make, because OnLoaded would have raised the width to 1. Create then fails inside
    // SetActive, which answers true all the same since the back buffer was bound.
    texture->SetWidth(-5);
    EXPECT_TRUE(RenderTexture::SetActive(texture.Get()));
    EXPECT_EQ(RenderTexture::GetActive(0), nullptr);
}

TEST_F(RenderTextureTest, AVolumeTextureIsRefusedAsTargetOnce)
{
    // Lets the device accept volume textures, so the refusal comes from SetActive and not from a
    // failed Create.
    m_Device.Caps().hasRenderTo3DTexture = true;
    TestObject<RenderTexture> texture;
    texture->SetDimension(kTexDim3D);
    Make(texture, 16, 16);
    ReportCapture reports;
    EXPECT_FALSE(RenderTexture::SetActive(texture.Get()));
    // Refused again, but without a second message, so a target set every frame does not flood the
    // log.
    EXPECT_FALSE(RenderTexture::SetActive(texture.Get()));
    EXPECT_EQ(reports.CountContaining("3D RenderTexture cannot be set as active render target"), 1);
}

TEST_F(RenderTextureTest, ReleasingTheActiveTextureReportsAndLeavesTheBackBufferActive)
{
    TestObject<RenderTexture> texture;
    Make(texture, 32, 32);
    RenderTexture::SetActive(texture.Get());
    ReportCapture reports;
    // Besides reporting, Release has to unbind the texture, or the active target would keep
    // pointing at surfaces that are gone.
    texture->Release();
    EXPECT_TRUE(reports.Contains("Releasing render texture that is set to be RenderTexture.active!"));
    EXPECT_EQ(RenderTexture::GetActive(0), nullptr);
}

TEST_F(RenderTextureTest, GrabPixelsClipsTheRectangleToTheTexture)
{
    TestObject<RenderTexture> texture;
    Make(texture, 64, 64);
    // The request covers x from -10 to 90 and y from 0 to 50. Cut to the 64x64 texture this leaves
    // x 0 to 64 and y 0 to 50.
    texture->GrabPixels(-10, 0, 100, 50);
    const std::string arguments = m_Device.Device().LastArguments("GrabIntoRenderTexture");
    EXPECT_NE(arguments.find(" 0,0,64,50"), std::string::npos) << arguments;
}

TEST_F(RenderTextureTest, DiscardsCoverColourResolveAndDepth)
{
    TestObject<RenderTexture> texture;
    Make(texture, 32, 32);
    texture->DiscardAllContents(); // not created: nothing
    EXPECT_EQ(m_Device.Device().CountCalls("DiscardContents"), 0);
    texture->Create();
    texture->DiscardAllContents();
    // Two calls, for colour and depth; a texture with one sample has no resolve surface to add a
    // third.
    EXPECT_EQ(m_Device.Device().CountCalls("DiscardContents"), 2);
}

// A negative texel height tells whoever samples the texture that its rows run the other way. On a
// device that does not flip render targets there is nothing to signal, so the sign stays positive
// whichever way the texture was filled.
TEST_F(RenderTextureTest, TheTexelHeightSignFollowsHowTheTextureWasFilled)
{
    TestObject<RenderTexture> texture;
    Make(texture, 32, 32);
    texture->CorrectVerticalTexelSize(false);
    EXPECT_LT(texture->GetTexelSizeY(), 0.0f);
    texture->CorrectVerticalTexelSize(true);
    EXPECT_GT(texture->GetTexelSizeY(), 0.0f);
    m_Device.Caps().noRenderTargetFlip = true;
    texture->CorrectVerticalTexelSize(false);
    EXPECT_GT(texture->GetTexelSizeY(), 0.0f);
}

TEST_F(RenderTextureTest, DamagedRenderTextureFilesLoadIntoDescriptionsThatHoldTogether)
{
    StoredRenderTexture stored;
    stored.antiAliasing = 4;
    std::vector<uint8_t> written = FileOfStoredRenderTexture(stored);
    dynamic_array<uint8_t> file(kMemTempAlloc);
    file.assign(written.data(), written.data() + written.size());
    ReportCapture reports;
    // Called for each damaged copy of the file. OnLoaded runs even when the read failed, because a
    // partly filled description must end within its ranges too. The read's result goes back to the
    // helper that made the copy.
    auto open = [](const uint8_t* bytes, uint64_t size)
    {
        TestObject<RenderTexture> read;
        const bool clean = ReadObjectFromFile(bytes, size, *read);
        read->OnLoaded(0);
        EXPECT_GE(read->GetWidth(), 1);
        EXPECT_GE(read->GetHeight(), 1);
        EXPECT_TRUE(read->GetAntiAliasing() >= 1 && read->GetAntiAliasing() <= 8);
        EXPECT_TRUE(read->GetColorFormat() >= 0 && read->GetColorFormat() < 22);
        EXPECT_TRUE(read->GetDepthFormat() >= 0 && read->GetDepthFormat() <= 2);
        return clean;
    };
    OpenEveryTruncation(file, open, "RenderTexture");
    // A constant seed makes the generator produce the same sequence on every run, so a failing
    // copy can be produced again.
    std::mt19937 random(5);
    OpenBitFlippedCopies(file, open, random, 300);
}
