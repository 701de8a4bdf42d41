// Software decompression: ETC2 RGBA8 against a memcpy of its output, and the
// ASTC adapter against a direct decode by the codec kit.
#include <astcenc.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "bench/graphics/PeerRatio.h"
#include "bench/support/BenchMain.h"
#include "runtime/graphics/image/TextureDecompression.h"

namespace
{
// The block count below divides this by 4 without rounding up, so it must stay a multiple of 4.
constexpr int kSize = 1024;

void ETC2RGBA8DecodeAgainstMemcpy(benchmark::State& state)
{
    // The fixed seed gives the same block bytes on each run, so timings from different runs cover
    // the same input.
    std::mt19937 random(5);
    // Each 4x4 block takes 16 bytes: 256 x 256 blocks make 1,048,576 bytes.
    std::vector<uint8_t> blocks(size_t(kSize / 4) * (kSize / 4) * 16);
    for (uint8_t& b : blocks)
        b = uint8_t(random());
    // Both buffers hold 1024 x 1024 x 4 = 4,194,304 bytes, so the memcpy peer writes exactly as
    // much as the decoder does.
    std::vector<uint8_t> out(size_t(kSize) * kSize * 4), copy(out.size());
    RunAgainstPeer(
        state,
        [&]
        {
            DecompressTextureImage(kTexFormatETC2_RGBA8, kSize, kSize, 0, blocks.data(),
                                   int64_t(blocks.size()), kSize, kSize, out.data());
        },
        [&] { std::memcpy(copy.data(), out.data(), out.size()); });
    // Throughput counts decoded pixels, not the compressed bytes read, which are a quarter as
    // many.
    state.SetBytesProcessed(state.iterations() * int64_t(out.size()));
}
BENCHMARK(ETC2RGBA8DecodeAgainstMemcpy)->UseManualTime()->Unit(benchmark::kMillisecond);

// A smooth test picture encoded by the kit itself, so that the blocks use real modes.
std::vector<uint8_t> EncodeASTC(int size, int edge)
{
    std::vector<uint8_t> pixels(size_t(size) * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            uint8_t* p = &pixels[(size_t(y) * size + x) * 4];
            p[0] = uint8_t(x * 255 / size);
            p[1] = uint8_t(y * 255 / size);
            p[2] = uint8_t((x ^ y) & 255);
            // With a size of 512 the sum x + y reaches 1022, and 1022 / 8 is 127, so alpha runs
            // from 255 down to 128. A size above 1024 or so would make it wrap.
            p[3] = uint8_t(255 - (x + y) / 8);
        }
    astcenc_config config;
    astcenc_config_init(ASTCENC_PRF_LDR, unsigned(edge), unsigned(edge), 1, ASTCENC_PRE_FASTEST, 0, &config);
    astcenc_context* context = nullptr;
    astcenc_context_alloc(&config, 1, &context);
    // The codec takes an array with one pointer for each depth slice. This image has a single
    // slice, so the address of this local serves as the array and the local must outlive the
    // compress call.
    void* slice = pixels.data();
    astcenc_image image{unsigned(size), unsigned(size), 1, ASTCENC_TYPE_U8, &slice};
    astcenc_swizzle swizzle{ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
    // Rounding up keeps a block for a partly covered edge. A size of 512 with edge 4 gives 128 x
    // 128 x 16 = 262,144 bytes.
    std::vector<uint8_t> blocks(size_t((size + edge - 1) / edge) * ((size + edge - 1) / edge) * 16);
    astcenc_compress_image(context, &image, &swizzle, blocks.data(), blocks.size(), 0);
    astcenc_context_free(context);
    return blocks;
}

void ASTCAdapterAgainstDirectKitDecode(benchmark::State& state)
{
    const int size = 512, edge = 4;
    std::vector<uint8_t> blocks = EncodeASTC(size, edge);
    std::vector<uint8_t> out(size_t(size) * size * 4), direct(out.size());
    astcenc_config config;
    // Profile and block size must match those in EncodeASTC, or the blocks would be read wrongly.
    // The flag makes a context that can only decompress.
    astcenc_config_init(ASTCENC_PRF_LDR, edge, edge, 1, ASTCENC_PRE_FASTEST, ASTCENC_FLG_DECOMPRESS_ONLY,
                        &config);
    astcenc_context* context = nullptr;
    astcenc_context_alloc(&config, 1, &context);
    void* slice = direct.data();
    astcenc_image image{unsigned(size), unsigned(size), 1, ASTCENC_TYPE_U8, &slice};
    astcenc_swizzle swizzle{ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
    RunAgainstPeer(
        state,
        [&]
        {
            DecompressTextureImage(kTexFormatASTC_RGBA_4x4, size, size, 0, blocks.data(),
                                   int64_t(blocks.size()), size, size, out.data());
        },
        [&]
        {
            astcenc_decompress_image(context, blocks.data(), blocks.size(), &image, &swizzle, 0);
            // The context tracks its progress through an image, so it is reset before the next
            // iteration decodes into it again.
            astcenc_decompress_reset(context);
        });
    // The check runs after the timed bodies, on what they last wrote. A single differing byte
    // marks the benchmark as failed.
    if (std::memcmp(out.data(), direct.data(), out.size()) != 0)
        state.SkipWithError("the adapter's pixels differ from the kit's");
    astcenc_context_free(context);
    state.SetBytesProcessed(state.iterations() * int64_t(out.size()));
}
BENCHMARK(ASTCAdapterAgainstDirectKitDecode)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

namespace
{
// The names must match the registered benchmarks exactly, including the "/manual_time" suffix that
// UseManualTime adds.
const BenchRatio kRatios[] = {
    PeerRatio("ETC2 RGBA8 decode of 1024x1024 vs memcpy of the output",
              "ETC2RGBA8DecodeAgainstMemcpy/manual_time", 0),
    PeerRatio("ASTC adapter vs a direct codec decode", "ASTCAdapterAgainstDirectKitDecode/manual_time", 0),
};
} // namespace

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, NoBenchmarkSetUp, NoBenchmarkSetUp)
