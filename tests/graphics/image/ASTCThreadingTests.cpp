#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "runtime/graphics/image/TextureDecompression.h"

// The device's upload path and the pixel reads may decode ASTC on different
// threads at once: the kit's first set-up and each footprint's decoder are shared.
TEST(ASTCThreading, ConcurrentDecodesAgree)
{
    std::vector<uint8_t> block = {0xFC, 0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                  0xFF, 0xFF, 0x80, 0x80, 0x00, 0x00, 0xFF, 0xFF};
    const TextureFormat kFormats[4] = {kTexFormatASTC_RGB_4x4, kTexFormatASTC_RGBA_4x4,
                                       kTexFormatASTC_RGB_6x6, kTexFormatASTC_RGBA_6x6};
    std::vector<std::vector<uint8_t>> results(8, std::vector<uint8_t>(16, 0));
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back(
            [&, t]
            {
                for (int i = 0; i < 20; ++i)
                    DecompressTextureImage(kFormats[t % 4], 2, 2, 0, block.data(), int64_t(block.size()), 2,
                                           2, results[size_t(t)].data());
            });
    for (std::thread& thread : threads)
        thread.join();
    for (const std::vector<uint8_t>& result : results)
        EXPECT_EQ(result, (std::vector<uint8_t>{255, 128, 0, 255, 255, 128, 0, 255, 255, 128, 0, 255, 255,
                                                128, 0, 255}));
}
