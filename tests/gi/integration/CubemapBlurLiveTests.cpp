#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/gfxdevice/GfxDeviceTypes.h"
#include "runtime/gi/CubemapBlur.h"
#include "runtime/graphics/texture/RenderTexture.h"
#include "tests/gi/CubeShaders.h"
#include "tests/support/gfx/LiveDevice.h"
#include "tests/support/gfx/RenderTextureTestSupport.h"

// The cube-map utilities with the built-in shaders on real OpenGL ES (Mesa
// llvmpipe through headless EGL), each level and face read back.
namespace
{
constexpr int kSize = 16;

class CubemapBlurLive : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Live = std::make_unique<LiveDevice>(SquareBackBuffer(kSize), true);
        ASSERT_LIVE(*m_Live);
        m_Shaders = static_cast<ScriptMapper*>(CreateObjectOfClass(ScriptMapper::kClassID));
        AddCubeShaders(*m_Shaders);
        for (const auto& entry : m_Shaders->GetObjectToName())
            ASSERT_TRUE(entry.first->IsSupported()) << entry.second.c_str();
        SetManagerPtrInTable(kManagerScriptMapper, m_Shaders);
    }

    void TearDown() override
    {
        RenderTexture::SetActive(nullptr);
        for (RenderTexture* texture : m_Textures)
        {
            texture->Release();
            DestroyObjectUnchecked(texture);
        }
        SetManagerPtrInTable(kManagerScriptMapper, nullptr);
        if (m_Shaders != nullptr)
        {
            for (const auto& entry : m_Shaders->GetObjectToName())
                DestroyObjectUnchecked(entry.first.Get());
            DestroyObjectUnchecked(m_Shaders);
        }
        m_Live.reset();
    }

    RenderTexture* MakeCube() { return m_Textures.emplace_back(MakeCubeRenderTexture(kSize)); }

    GfxDevice& Device() { return *m_Live->device; }

    // Every level of the faces in the mask cleared to the colour.
    void Fill(RenderTexture& texture, uint32_t faceMask, const float (&color)[4], int levels = 5)
    {
        for (int level = 0; level < levels; ++level)
            for (int face = 0; face < 6; ++face)
                if ((faceMask & (1u << face)) != 0)
                {
                    ASSERT_TRUE(RenderTexture::SetActive(&texture, level, face));
                    Device().Clear(kGfxClearColor, color, 1.0f, 0);
                }
    }

    // The RGBA bytes of one level of one face.
    std::vector<uint8_t> Read(RenderTexture& texture, int level, int face)
    {
        const int size = kSize >> level;
        std::vector<uint8_t> pixels(size_t(size) * size * 4);
        EXPECT_TRUE(RenderTexture::SetActive(&texture, level, face));
        EXPECT_TRUE(Device().CaptureScreenshot(0, 0, size, size, pixels.data()));
        return pixels;
    }

    static int SumOfRed(const std::vector<uint8_t>& pixels)
    {
        int sum = 0;
        for (size_t i = 0; i < pixels.size(); i += 4)
            sum += pixels[i];
        return sum;
    }

    std::unique_ptr<LiveDevice> m_Live;
    ScopedSurfaceRegistry m_Registry;
    ScriptMapper* m_Shaders = nullptr;
    std::vector<RenderTexture*> m_Textures;
};
} // namespace

TEST_F(CubemapBlurLive, BlendMixesTheTwoMapsAtEveryLevelAndFace)
{
    RenderTexture* a = MakeCube();
    RenderTexture* b = MakeCube();
    RenderTexture* target = MakeCube();
    const float red[4] = {1, 0, 0, 1};
    const float blue[4] = {0, 0, 1, 1};
    Fill(*a, 0x3F, red);
    Fill(*b, 0x3F, blue);
    ASSERT_EQ(CubemapBlend(a, b, target, 0.25f), 1);

    // 0.75 red + 0.25 blue.
    const uint8_t expected[4] = {191, 0, 64, 255};
    for (int level = 0; level < 5; ++level)
        for (int face = 0; face < 6; ++face)
        {
            const std::vector<uint8_t> pixels = Read(*target, level, face);
            int wrong = 0;
            for (size_t i = 0; i < pixels.size(); ++i)
                wrong += std::abs(int(pixels[i]) - int(expected[i % 4])) > 1 ? 1 : 0;
            EXPECT_EQ(wrong, 0) << "level " << level << " face " << face;
        }
}

// A white +X face on black: the blurred chain keeps +X's middle near white
// at the first level (its widest taps reach past the face's edges), spreads some of it onto the neighbouring
// faces, never onto the opposite one; the 1×1 levels still tell +X from -X.
TEST_F(CubemapBlurLive, TheBlurredChainSpreadsAFaceOntoItsNeighboursOnly)
{
    RenderTexture* a = MakeCube();
    RenderTexture* b = MakeCube();
    const float black[4] = {0, 0, 0, 1};
    const float white[4] = {1, 1, 1, 1};
    Fill(*a, 0x3F, black);
    Fill(*b, 0x3F, black);
    Fill(*a, 0x01, white, 1);
    ASSERT_EQ(CubemapBlurMips(a, b, 0, 0x3F, 1, 8, false), 1);

    const std::vector<uint8_t> positiveX = Read(*a, 1, 0);
    const int middle = (4 * 8 + 4) * 4;
    EXPECT_GT(positiveX[size_t(middle)], 200);
    EXPECT_EQ(SumOfRed(Read(*a, 1, 1)), 0);
    for (int neighbour : {2, 3, 4, 5})
    {
        const int spread = SumOfRed(Read(*a, 1, neighbour));
        EXPECT_GT(spread, 0) << neighbour;
        EXPECT_LT(spread, SumOfRed(positiveX)) << neighbour;
    }
    EXPECT_GT(SumOfRed(Read(*a, 4, 0)), SumOfRed(Read(*a, 4, 1)));
}
