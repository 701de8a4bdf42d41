/*
 * Exercises the rules a cube texture adds to the texture code: which face sizes it accepts, how
 * its faces survive storage in both byte orders, and when an upload goes ahead. Upload results are
 * read from a recording device that keeps the arguments of the calls made to it. Reported messages
 * are caught by a capture object, which has to exist before the call that reports.
 */
#include <gtest/gtest.h>

#include "runtime/graphics/texture/Cubemap.h"
#include "tests/graphics/texture/TextureTestSupport.h"
#include "tests/support/ReportCapture.h"

namespace
{
TEST(Cubemap, FacesMustBeSquarePowersOfTwo)
{
    ReportCapture reports;
    TestObject<Cubemap> cube;
    EXPECT_EQ(cube->GetSourceTextures().size(), 6u);
    for (const PPtr<Texture2D>& source : cube->GetSourceTextures())
        EXPECT_TRUE(source.IsNull());
    EXPECT_FALSE(cube->InitTexture(64, 32, kTexFormatRGBA32, 0, 1, -1, 0));
    EXPECT_TRUE(reports.Contains("Cubemap faces must be square"));
    // 48 is square, so this request passes the first check and fails on the power-of-two rule
    // instead.
    EXPECT_FALSE(cube->InitTexture(48, 48, kTexFormatRGBA32, 0, 1, -1, 0));
    EXPECT_TRUE(reports.Contains("Texture has non-power of two size"));
    ASSERT_TRUE(cube->InitTexture(16, 16, kTexFormatRGBA32, kTextureCreateMipMaps, 1, -1, 0));
    EXPECT_EQ(cube->GetImageCount(), 6);
    EXPECT_EQ(cube->GetDimension(), kTexDimCube);
}

TEST(Cubemap, UploadsSixFacesClampedAndReadsBackFromBothByteOrders)
{
    TextureTestDevice device;
    TestObject<Cubemap> stored;
    ASSERT_TRUE(stored->InitTexture(8, 8, kTexFormatRGBA32, kTextureCreateMipMaps, 6, -1, 0));
    FillPattern(*stored);
    // Three entries instead of the six a new cube starts with, so the reader must take the count
    // from the file.
    stored->GetSourceTextures().resize_initialized(3);
    for (bool bigEndian : {false, true})
    {
        TestObject<Cubemap> read;
        ASSERT_TRUE(ReadObjectFromFile(FileWithObject(*stored, bigEndian), *read));
        EXPECT_EQ(read->GetSourceTextures().size(), 3u);
        EXPECT_EQ(PixelBytes(*read), PixelBytes(*stored));
        EXPECT_EQ(read->GetSettings().m_WrapMode, 0);
        device.Device().ClearCalls();
        // Reading leaves the wrap mode at 0 and the upload changes it to 1, so the mode is checked
        // on both sides of this call.
        read->UploadTexture(false);
        EXPECT_EQ(read->GetSettings().m_WrapMode, 1);
        // One face holds 64 + 16 + 4 + 1 = 85 pixels over its four mips, 340 bytes at 4 bytes
        // each, and six faces make 2040.
        EXPECT_NE(device.Device()
                      .LastArguments("UploadTextureCube")
                      .find("size=2040 faceData=340 face=8 format=4 mips=4 flags=3"),
                  std::string::npos)
            << device.Device().LastArguments("UploadTextureCube");
        EXPECT_NE(device.Device().LastArguments("SetTextureParams").find("dim=4 filter=1 wrap=1"),
                  std::string::npos);
    }
}

TEST(Cubemap, FewerThanSixFacesAreNotUploaded)
{
    TextureTestDevice device;
    ReportCapture reports;
    TestObject<Texture2D> flat;
    ASSERT_TRUE(flat->InitTexture(8, 8, kTexFormatRGBA32, 0, 5, -1, 0));
    TestObject<Cubemap> cube;
    // A cube's stored image count must be six: a five-image header leaves no data.
    ReadObjectFromFile(FileWithObject(*flat), *cube);
    cube->UploadTexture(false);
    EXPECT_TRUE(reports.Contains("GetGLWidth() != GetGLHeight() || GetImageCount() != 6"));
    EXPECT_EQ(device.Device().CountCalls("UploadTextureCube"), 0);
}
} // namespace
