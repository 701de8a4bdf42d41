// The software blitter on 2048 x 2048 images against memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/graphics/PeerRatio.h"
#include "bench/support/BenchMain.h"
#include "runtime/graphics/image/Image.h"

namespace
{
constexpr int kSize = 2048;

void FillPattern(Image& image)
{
    uint8_t* p = image.GetImageData();
    for (int64_t i = 0; i < int64_t(image.GetRowBytes()) * image.GetHeight(); ++i)
        p[i] = uint8_t(i * 31 + (i >> 9));
}

// Conversion: every pixel's bytes rotated; the peer copies the same 16 MB.
void ARGB32ToRGBA32AgainstMemcpy(benchmark::State& state)
{
    Image source(kSize, kSize, kTexFormatARGB32);
    FillPattern(source);
    Image destination(kSize, kSize, kTexFormatRGBA32);
    // Touched once before timing, as the peer's vector is: first-touch page
    // faults are not the blitter's work.
    std::memset(destination.GetImageData(), 0, size_t(destination.GetRowBytes()) * kSize);
    std::vector<uint8_t> copy(size_t(kSize) * kSize * 4);
    RunAgainstPeer(
        state, [&] { destination.BlitImage(source, kBlitCopy); },
        [&] { std::memcpy(copy.data(), source.GetImageData(), copy.size()); });
    state.SetBytesProcessed(state.iterations() * int64_t(copy.size()));
}
BENCHMARK(ARGB32ToRGBA32AgainstMemcpy)->UseManualTime()->Unit(benchmark::kMillisecond);

// Bilinear halving to 1024 x 1024; the peer copies the 16 MB source once.
void BilinearHalvingAgainstMemcpy(benchmark::State& state)
{
    Image source(kSize, kSize, kTexFormatRGBA32);
    FillPattern(source);
    Image destination(kSize / 2, kSize / 2, kTexFormatRGBA32);
    std::memset(destination.GetImageData(), 0, size_t(destination.GetRowBytes()) * (kSize / 2));
    std::vector<uint8_t> copy(size_t(kSize) * kSize * 4);
    RunAgainstPeer(
        state, [&] { destination.BlitImage(source, kBlitBilinearScale); },
        [&] { std::memcpy(copy.data(), source.GetImageData(), copy.size()); });
    state.SetBytesProcessed(state.iterations() * int64_t(copy.size()));
}
BENCHMARK(BilinearHalvingAgainstMemcpy)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

namespace
{
const BenchRatio kRatios[] = {
    PeerRatio("ARGB32 to RGBA32 blit of 2048x2048 vs memcpy", "ARGB32ToRGBA32AgainstMemcpy/manual_time", 0),
    PeerRatio("bilinear halving of 2048x2048 vs memcpy of the source",
              "BilinearHalvingAgainstMemcpy/manual_time", 0),
};
} // namespace

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, NoBenchmarkSetUp, NoBenchmarkSetUp)
