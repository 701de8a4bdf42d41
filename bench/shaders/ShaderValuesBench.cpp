// The per-draw side of shader values against the plainest peers: looking up
// 32 vectors and 8 textures through a material and a global sheet against
// reading them from a flat array by index; a 64-property sheet's flat round
// trip (write, then view) against memcpy of the same bytes; its ComputeHash
// against one MurmurHash2A pass over the same byte count.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench/support/BenchMain.h"
#include "bench/support/BenchRatio.h"
#include "runtime/foundation/utility/MurmurHash.h"
#include "runtime/gfxdevice/FastPropertyName.h"
#include "runtime/shaders/ShaderPropertySheet.h"
#include "runtime/shaders/tintforge/PropertyLookup.h"

namespace
{
int32_t Name(const std::string& text)
{
    int32_t id = -1;
    FastPropertyName::Init(id, text.c_str());
    return id;
}

// Half of the values in each sheet, so that every other lookup falls through
// the material sheet to the global one.
struct TwoSheets
{
    ShaderPropertySheet material{kMemShader};
    ShaderPropertySheet global{kMemShader};
    std::vector<int32_t> vectors;
    std::vector<int32_t> textures;

    TwoSheets()
    {
        for (int i = 0; i < 32; ++i)
        {
            vectors.push_back(Name("_BenchVector" + std::to_string(i)));
            (i % 2 == 0 ? material : global).SetVector(vectors.back(), Vector4f(float(i), 1, 2, 3), false);
        }
        for (int i = 0; i < 8; ++i)
        {
            textures.push_back(Name("_BenchTexture" + std::to_string(i)));
            (i % 2 == 0 ? material : global).SetTextureByID(textures.back(), 100 + i, kTexDim2D);
        }
    }
};

TwoSheets& Sheets()
{
    static TwoSheets sheets;
    return sheets;
}

void BM_LookupFromTwoSheets(benchmark::State& state)
{
    TwoSheets& sheets = Sheets();
    Vector4f out[32];
    int32_t bound[8];
    for (auto _ : state)
    {
        Tintforge::PropertySource source;
        for (int i = 0; i < 32; ++i)
            out[i] =
                *Tintforge::LookupVector(&sheets.material, &sheets.global, sheets.vectors[size_t(i)], source);
        for (int i = 0; i < 8; ++i)
            bound[i] = Tintforge::LookupTexture(&sheets.material, &sheets.global, sheets.textures[size_t(i)],
                                                kTexDim2D, source)
                           ->textureID;
        benchmark::DoNotOptimize(out);
        benchmark::DoNotOptimize(bound);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_LookupFromTwoSheets);

// Reference: the same values read from flat arrays by index.
void BM_LookupFromFlatArray(benchmark::State& state)
{
    std::vector<Vector4f> vectors(32);
    std::vector<ShaderTextureSlot> slots(8);
    for (int i = 0; i < 32; ++i)
        vectors[size_t(i)] = Vector4f(float(i), 1, 2, 3);
    for (int i = 0; i < 8; ++i)
        slots[size_t(i)].textureID = 100 + i;
    std::vector<int> indices(40);
    for (int i = 0; i < 40; ++i)
        indices[size_t(i)] = i % (i < 32 ? 32 : 8);
    benchmark::DoNotOptimize(indices.data());
    Vector4f out[32];
    int32_t bound[8];
    for (auto _ : state)
    {
        for (int i = 0; i < 32; ++i)
            out[i] = vectors[size_t(indices[size_t(i)])];
        for (int i = 0; i < 8; ++i)
            bound[i] = slots[size_t(indices[size_t(32 + i)])].textureID;
        benchmark::DoNotOptimize(out);
        benchmark::DoNotOptimize(bound);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_LookupFromFlatArray);

// 16 floats, 32 vectors (colours too), 8 matrices and 8 textures (without companions).
ShaderPropertySheet& Sheet64()
{
    static ShaderPropertySheet* sheet = []
    {
        auto* made = new ShaderPropertySheet(kMemShader);
        for (int i = 0; i < 16; ++i)
            made->SetFloat(Name("_BenchFloat" + std::to_string(i)), false, float(i));
        for (int i = 0; i < 32; ++i)
            made->SetVector(Name("_BenchColor" + std::to_string(i)), Vector4f(1, 0.5f, 0.25f, 1), i % 2 == 0);
        for (int i = 0; i < 8; ++i)
            made->SetMatrix(Name("_BenchMatrix" + std::to_string(i)), Matrix4x4f::identity);
        for (int i = 0; i < 8; ++i)
            made->SetTextureByID(Name("_BenchTexture" + std::to_string(i)), 100 + i, kTexDim2D);
        return made;
    }();
    return *sheet;
}

void BM_FlatRoundTrip64(benchmark::State& state)
{
    ShaderPropertySheet& sheet = Sheet64();
    std::vector<uint32_t> block(sheet.GetSerializedSize() / 4 + 1);
    ShaderPropertySheet view(kMemShader);
    for (auto _ : state)
    {
        sheet.WriteSerializedBuffer(reinterpret_cast<uint8_t*>(block.data()));
        view.AssignFromSerializedBuffer(reinterpret_cast<uint8_t*>(block.data()), sheet.GetSerializedSize());
        benchmark::DoNotOptimize(view.GetValueBuffer());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(sheet.GetSerializedSize()));
}
BENCHMARK(BM_FlatRoundTrip64);

// Reference: one memcpy of the flat form's bytes.
void BM_MemcpyFlatBytes64(benchmark::State& state)
{
    const size_t size = Sheet64().GetSerializedSize();
    std::vector<uint8_t> from(size, 1), to(size);
    for (auto _ : state)
    {
        std::memcpy(to.data(), from.data(), size);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}
BENCHMARK(BM_MemcpyFlatBytes64);

void BM_ComputeHash64(benchmark::State& state)
{
    ShaderPropertySheet& sheet = Sheet64();
    for (auto _ : state)
        benchmark::DoNotOptimize(sheet.ComputeHash());
}
BENCHMARK(BM_ComputeHash64);

// Reference: one MurmurHash2A pass over as many bytes as the four arrays hold.
void BM_MurmurOnePass64(benchmark::State& state)
{
    ShaderPropertySheet& sheet = Sheet64();
    const size_t size = size_t(sheet.GetPropertyCount()) * 9 + sheet.GetValueBufferSize();
    std::vector<uint8_t> bytes(size, 3);
    for (auto _ : state)
        benchmark::DoNotOptimize(MurmurHash2A(bytes.data(), uint32_t(size), kMurmurSeedShaderProperties));
}
BENCHMARK(BM_MurmurOnePass64);

const BenchRatio kRatios[] = {
    {"32 vector and 8 texture lookups from two sheets vs a flat array", "BM_LookupFromTwoSheets",
     "BM_LookupFromFlatArray", 0},
    {"64-property sheet flat round trip vs memcpy of its bytes", "BM_FlatRoundTrip64", "BM_MemcpyFlatBytes64",
     0},
    {"64-property sheet ComputeHash vs one MurmurHash2A pass", "BM_ComputeHash64", "BM_MurmurOnePass64", 0},
};

void NoSetUp() {}
} // namespace

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, NoSetUp, NoSetUp)
