#include <gtest/gtest.h>

#include <random>

#include "runtime/graphics/image/ImageEncoding.h"
#include "runtime/graphics/texture/Cubemap.h"
#include "runtime/graphics/texture/ImageLoading.h"
#include "runtime/graphics/texture/Texture3D.h"
#include "tests/graphics/texture/TextureTestSupport.h"
#include "tests/support/CorruptedFiles.h"
#include "tests/support/ReportCapture.h"

// Textures and images are outside data: cut and bit-flipped copies of
// writer-made texture files (both byte orders) and of PNG and JPEG bytes
// read without crashing, and whatever reads holds together.
namespace
{
dynamic_array<uint8_t> ToArray(const std::vector<uint8_t>& bytes)
{
    dynamic_array<uint8_t> array(kMemTempAlloc);
    array.assign(bytes.data(), bytes.data() + bytes.size());
    return array;
}

// A read texture either has no data or data whose bytes match its header.
void ExpectConsistent(const Texture2D& texture)
{
    SharedTextureData* data = texture.GetTextureData();
    if (data == nullptr)
        return;
    EXPECT_EQ(data->GetImageSize(), CalculateMipMapsSize(data->GetWidth(), data->GetHeight(),
                                                         data->GetFormat(), data->GetMipCount()));
}

template <class T> void ReadDamagedCopies(T& stored, void (*check)(const T&))
{
    ReportCapture reports;
    for (bool bigEndian : {false, true})
    {
        dynamic_array<uint8_t> file = ToArray(FileWithObject(stored, bigEndian));
        auto open = [&](const uint8_t* bytes, uint64_t size)
        {
            TestObject<T> read;
            bool clean = ReadObjectFromFile(bytes, size, *read);
            check(*read);
            return clean;
        };
        OpenEveryTruncation(file, open, T::GetClassStringStatic());
        std::mt19937 random(bigEndian ? 7 : 11);
        OpenBitFlippedCopies(file, open, random, 400);
    }
}

TEST(TextureCorruption, DamagedTextureFilesReadSafely)
{
    TestObject<Texture2D> texture;
    ASSERT_TRUE(texture->InitTexture(8, 4, kTexFormatRGB565, kTextureCreateMipMaps, 1, -1, 0));
    FillPattern(*texture);
    ReadDamagedCopies<Texture2D>(*texture, [](const Texture2D& read) { ExpectConsistent(read); });

    TestObject<Cubemap> cube;
    ASSERT_TRUE(cube->InitTexture(4, 4, kTexFormatRGBA32, 0, 6, -1, 0));
    FillPattern(*cube);
    ReadDamagedCopies<Cubemap>(*cube,
                               [](const Cubemap& read)
                               {
                                   ExpectConsistent(read);
                                   if (read.GetTextureData() != nullptr)
                                   {
                                       EXPECT_EQ(read.GetImageCount(), 6);
                                   }
                               });

    TestObject<Texture3D> volume;
    ASSERT_TRUE(volume->InitTexture(4, 4, 2, kTexFormatARGB32, true));
    ReadDamagedCopies<Texture3D>(
        *volume,
        [](const Texture3D& read)
        {
            if (read.GetData() != nullptr)
            {
                EXPECT_EQ(int64_t(read.GetDataSize()),
                          Texture3D::CalculateTexture3DSize(read.GetDataWidth(), read.GetDataHeight(),
                                                            read.GetDepth(), read.GetFormat(),
                                                            read.CountMipmaps()));
            }
        });
}

TEST(TextureCorruption, DamagedImageBytesLoadAsAPictureOrTheErrorPicture)
{
    Image image(12, 9, kTexFormatRGBA32);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 12 * 4; ++x)
            image.GetRowPtr(y)[x] = uint8_t(x * 5 + y * 17);
    dynamic_array<uint8_t> png(kMemTempAlloc), jpeg(kMemTempAlloc);
    ASSERT_TRUE(ConvertImageToPNG(image, png));
    ASSERT_TRUE(ConvertImageToJPG(image, jpeg, 80));
    ReportCapture reports;
    std::mt19937 random(3);
    for (const dynamic_array<uint8_t>* bytes : {&png, &jpeg})
    {
        auto load = [](const uint8_t* data, size_t size)
        {
            TestObject<Texture2D> texture;
            bool decoded = LoadImageIntoTexture(*texture, data, size, false, false);
            SharedTextureData* pixels = texture->GetTextureData();
            EXPECT_TRUE(pixels != nullptr && pixels->HasBytes());
            if (!decoded)
            {
                EXPECT_EQ(texture->GetDataWidth(), 8);
            }
            return decoded;
        };
        for (size_t size = 0; size < bytes->size(); size += 3)
            load(bytes->data(), size);
        for (int round = 0; round < 300; ++round)
        {
            dynamic_array<uint8_t> flipped = *bytes;
            for (int i = 0; i < 1 + int(random() % 3); ++i)
            {
                uint64_t bit = random() % (flipped.size() * 8);
                flipped[bit / 8] ^= uint8_t(1u << (bit % 8));
            }
            load(flipped.data(), flipped.size());
        }
    }
}
} // namespace
