#include <gtest/gtest.h>

#include "runtime/graphics/texture/Texture3D.h"
#include "tests/graphics/texture/TextureTestSupport.h"
#include "tests/support/ReportCapture.h"

namespace
{
TEST(Texture3D, CreationChecksSizesFormatAndTotalSize)
{
    struct Case
    {
        int width, height, depth;
        TextureFormat format;
        const char* message; // null: succeeds
    };
    const Case cases[] = {
        {4, 4, 3, kTexFormatRGBA32, "Texture3D has non-power of two size"},
        {4, 4, 4, kTexFormatDXT1, "Invalid texture format for Texture3D"},
        {4096, 4, 4, kTexFormatAlpha8, "Texture3D has out of range width / height / depth"},
        {2048, 2048, 2048, kTexFormatRGBA32, "Texture3D is too large"},
        {2048, 2048, 64, kTexFormatAlpha8, nullptr},
    };
    for (const Case& c : cases)
    {
        ReportCapture reports;
        TestObject<Texture3D> volume;
        EXPECT_EQ(volume->InitTexture(c.width, c.height, c.depth, c.format, false), c.message == nullptr);
        if (c.message != nullptr)
        {
            EXPECT_TRUE(reports.Contains(c.message)) << c.message;
        }
        else
            EXPECT_EQ(volume->GetDataSize(), 1u << 28);
    }
}

TEST(Texture3D, ANewVolumeHoldsItsChainFilledWithCD)
{
    TestObject<Texture3D> volume;
    ASSERT_TRUE(volume->InitTexture(4, 4, 4, kTexFormatARGB32, true));
    EXPECT_EQ(volume->CountMipmaps(), 3);
    ASSERT_EQ(volume->GetDataSize(), 292u);
    for (uint32_t i = 0; i < volume->GetDataSize(); ++i)
        ASSERT_EQ(volume->GetData()[i], 0xCD) << i;
}

TEST(Texture3D, UploadsOnlyWhereTheDeviceHasVolumes)
{
    TextureTestDevice device;
    TestObject<Texture3D> volume;
    ASSERT_TRUE(volume->InitTexture(4, 4, 4, kTexFormatARGB32, true));
    device.Caps().has3DTextures = false;
    volume->Apply(false);
    EXPECT_EQ(device.Device().CountCalls("UploadTexture3D"), 0);
    device.Caps().has3DTextures = true;
    volume->Apply(true);
    EXPECT_EQ(device.Device().LastArguments("UploadTexture3D"),
              "id=" + std::to_string(volume->GetTextureID()) + " size=292 4x4x4 format=5 mips=3 flags=2");
    volume->Apply(false);
    EXPECT_NE(device.Device().LastArguments("UploadTexture3D").find("flags=0"), std::string::npos);
}

TEST(Texture3D, ReadsBackFromBothByteOrdersAndRefusesAWrongSize)
{
    TestObject<Texture3D> stored;
    ASSERT_TRUE(stored->InitTexture(4, 2, 2, kTexFormatRGB565, true));
    for (uint32_t i = 0; i < stored->GetDataSize(); ++i)
        stored->GetData()[i] = uint8_t(i * 3);
    for (bool bigEndian : {false, true})
    {
        TestObject<Texture3D> read;
        ASSERT_TRUE(ReadObjectFromFile(FileWithObject(*stored, bigEndian), *read));
        ASSERT_EQ(read->GetDataSize(), stored->GetDataSize());
        EXPECT_EQ(0, std::memcmp(read->GetData(), stored->GetData(), stored->GetDataSize()));
        EXPECT_EQ(read->CountMipmaps(), 3);
    }
    std::vector<uint8_t> file = FileWithObject(*stored);
    // The stored data size sits just before the settings; make it claim one byte more.
    const uint32_t size = stored->GetDataSize();
    for (size_t i = 0; i + 4 <= file.size(); ++i)
        if (std::memcmp(&file[i], &size, 4) == 0 && i + 8 <= file.size() &&
            std::memcmp(&file[i + 4], "\x01\0\0\0", 4) == 0)
        {
            uint32_t wrong = size + 1;
            std::memcpy(&file[i], &wrong, 4);
            break;
        }
    ReportCapture reports;
    TestObject<Texture3D> read;
    ReadObjectFromFile(file, *read);
    EXPECT_EQ(read->GetData(), nullptr);
    EXPECT_EQ(reports.CountContaining("is corrupted"), 1);
}
} // namespace
