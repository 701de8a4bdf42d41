// Texture2D's and RenderTexture's managed side over recording natives: the
// constructors' defaults, the whole-level SetPixels with its size per mip
// level, the overloads' defaults and the render texture's own size.
#include <gtest/gtest.h>

#include "managed/engine/rendering/RenderTexture.h"
#include "managed/engine/rendering/Texture2D.h"
#include "tests/managed/engine/rendering/RenderingRecordingNatives.h"

namespace TextureTests
{
namespace
{
using namespace TavroEngine;
using managed_tests::LastCall;
using managed_tests::RenderingNatives;

// In the recorded call the third number is the format and the fourth the mip map flag, so the
// short constructor yields 5 and 1 where the long one passes 3 and 0.
TEST(TextureWrappers, ASizeAloneMakesFormatFiveWithMipMaps)
{
    RenderingNatives();
    pravik::New<Texture2D>(2, 3);
    EXPECT_EQ(LastCall(), "Texture2D::Internal_Create(2, 3, 5, 1, 0, 0)");
    pravik::New<Texture2D>(8, 8, TextureFormat::RGB24, false);
    EXPECT_EQ(LastCall(), "Texture2D::Internal_Create(8, 8, 3, 0, 0, 0)");
}

// The shift uses mip & 31. Level 33 shifts by 1, so 16 x 4 becomes 8 x 2. Level 40 shifts by 8,
// which gives 0 for both sides, raised to 1. The native still gets the level as it was passed.
TEST(TextureWrappers, WholeLevelSetPixelsShiftsTheSizeByTheLowFiveBits)
{
    struct Case
    {
        int32_t mip;
        const char* call;
    };
    // A 16 x 4 texture; each side stays at least 1.
    const Case cases[] = {
        {0, "Texture2D::SetPixels(0, 0, 16, 4, 0)"},  {2, "Texture2D::SetPixels(0, 0, 4, 1, 2)"},
        {3, "Texture2D::SetPixels(0, 0, 2, 1, 3)"},   {33, "Texture2D::SetPixels(0, 0, 8, 2, 33)"},
        {40, "Texture2D::SetPixels(0, 0, 1, 1, 40)"},
    };
    for (const Case& c : cases)
    {
        RenderingNatives();
        auto* texture = pravik::New<Texture2D>(16, 4);
        // One colour is far too few for the level, yet the call goes through, so the managed side
        // leaves the array length unchecked.
        texture->SetPixels(pravik::Array<Color>::New(1), c.mip);
        EXPECT_EQ(LastCall(), c.call) << "mip " << c.mip;
    }
}

TEST(TextureWrappers, OverloadsFillInTheirDefaults)
{
    RenderingNatives();
    auto* texture = pravik::New<Texture2D>(4, 4);
    texture->Apply();
    EXPECT_EQ(LastCall(), "Texture2D::Apply(1, 0)");
    texture->LoadImage(pravik::Array<uint8_t>::New(0));
    EXPECT_EQ(LastCall(), "Texture2D::LoadImage(0)");
    texture->EncodeToJPG();
    EXPECT_EQ(LastCall(), "Texture2D::EncodeToJPG(75)");
    texture->ReadPixels(Rect(0, 0, 4, 4), 1, 2);
    EXPECT_EQ(LastCall(), "Texture2D::INTERNAL_CALL_ReadPixels(4, 1, 2, 1)");
    texture->SetPixels(pravik::Array<Color>::New(1));
    // The texture was made 4 x 4 but the call says 16 x 4: the size is asked of the natives at the
    // time of the call and not remembered from the constructor.
    EXPECT_EQ(LastCall(), "Texture2D::SetPixels(0, 0, 16, 4, 0)");
}

TEST(TextureWrappers, RenderTexturesAnswerTheirSizeFromTheirOwnBinding)
{
    RenderingNatives();
    // Allocated without running a constructor, so no creation call is made. Reading through the
    // base pointer then shows that the size query is dispatched to RenderTexture.
    auto* renderTexture =
        static_cast<RenderTexture*>(pravik::AllocateObject(pravik::ClassOf<RenderTexture>()));
    Texture* asTexture = renderTexture;
    EXPECT_EQ(asTexture->get_width(), 640);
    EXPECT_EQ(LastCall(), "RenderTexture::Internal_GetWidth");
}

TEST(TextureWrappers, ShortGetTemporaryAsksForDefaultReadWriteAndNoAntiAliasing)
{
    RenderingNatives();
    RenderTexture::GetTemporary(64, 32, 24, RenderTextureFormat::ARGB32);
    EXPECT_EQ(LastCall(), "RenderTexture::GetTemporary(64, 32, 24, 0, 0, 1)");
}

} // namespace
} // namespace TextureTests
