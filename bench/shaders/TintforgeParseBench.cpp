// Parsing a generated 1 MB Tintforge shader into its parse tree, and
// converting it into the runtime shader, against the floor of any reader of
// that text: a memchr scan over the same bytes for a byte that is not in it.
// Prints parse (or conversion) time / scan time. And a cached variant choice
// against an unordered_map lookup of its 128-bit keyword key.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string>
#include <unordered_map>

#include "bench/support/BenchMain.h"
#include "bench/support/BenchRatio.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/shaders/tintforge/ParseDriver.h"
#include "runtime/shaders/tintforge/ParsedShader.h"
#include "runtime/shaders/tintforge/Program.h"
#include "runtime/shaders/tintforge/ShaderConversion.h"
#include "runtime/shaders/tintforge/ShaderErrors.h"
#include "runtime/shaders/tintforge/ShaderPlatforms.h"

namespace
{
// A lower bound: MakeShader appends whole SubShaders until the text holds at least 1048576 bytes,
// so the shader ends up slightly larger and is not cut inside a block.
constexpr size_t kShaderSize = 1u << 20;

std::string MakeShader()
{
    std::string text = "Shader \"Bench/Generated\" {\nProperties {\n";
    // Declares _Color0 to _Color63, the names the passes below refer to through i % 64; i = 70,
    // for example, uses _Color6.
    for (int i = 0; i < 64; ++i)
        text += "    _Color" + std::to_string(i) + " (\"Colour " + std::to_string(i) +
                "\", Color) = (1, 0.5, 0.25, 1)\n";
    text += "    _MainTex (\"Base\", 2D) = \"white\" {}\n}\n";
    for (int i = 0; text.size() < kShaderSize; ++i)
    {
        text += "SubShader {\n    Tags { \"Queue\" = \"Transparent\" \"RenderType\" = \"Kind" +
                std::to_string(i % 7) + "\" }\n    LOD " + std::to_string(100 + i % 300) + "\n";
        text += "    Pass {\n        Name \"P" + std::to_string(i) +
                "\"\n        Tags { \"LightMode\" = \"ForwardBase\" }\n"
                "        Blend SrcAlpha OneMinusSrcAlpha\n        ZWrite Off ZTest [_ZTest] Cull Back\n"
                "        Stencil { Ref [_Ref] Comp Always Pass Replace }\n";
        // The trailing space in "glcore " is part of the platform name and matches the string
        // SetUp registers, so the two have to change together.
        text += "        Program \"vp\" {\n            SubProgram \"glcore \" {\n"
                "                Keywords { \"DIRECTIONAL\" \"SHADOWS_OFF\" }\n"
                "                Bind \"vertex\" Vertex\n                Matrix 0 [glstate_matrix_mvp]\n"
                "                Vector 4 [_Color" +
                std::to_string(i % 64) +
                "]\n"
                "                \"#version 150\\nin vec4 v;\\nuniform mat4 m;\\nvoid main() { gl_Position = "
                "m * v; }\\n\"\n"
                "            }\n            SubProgram \"gles \" { GpuProgramIndex " +
                std::to_string(i) + " }\n        }\n";
        text += "        Program \"fp\" {\n            SubProgram \"glcore \" {\n"
                "                SetTexture 0 [_MainTex] 2D 0\n                Vector 0 [_Color" +
                std::to_string(i % 64) +
                "]\n                \"#version 150\\nout vec4 c;\\nvoid main() { c = vec4(1.0); }\\n\"\n"
                "            }\n        }\n    }\n}\n";
    }
    return text + "Fallback \"Diffuse\"\n}\n";
}

const std::string& Shader()
{
    // Built on first use and then shared by both shader benchmarks and their repetitions, so each
    // works on identical bytes.
    static const std::string text = MakeShader();
    return text;
}

// The fastest of several batches, so that a busy machine slows the floor least.
double SecondsPerMemchrScan(const std::string& text)
{
    const int rounds = 500;
    double best = 1e9;
    for (int batch = 0; batch < 8; ++batch)
    {
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < rounds; ++i)
        {
            // memchr has no side effects, so the compiler could otherwise run it once for all
            // rounds; using the result and clobbering memory forces a scan in each round.
            const void* found = std::memchr(text.data(), 0x01, text.size());
            benchmark::DoNotOptimize(found);
            benchmark::ClobberMemory();
        }
        double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / rounds;
        best = seconds < best ? seconds : best;
    }
    return best;
}

void ParseGenerated1MBShader(benchmark::State& state)
{
    const std::string& text = Shader();
    double scan = SecondsPerMemchrScan(text);
    double parse = 0;
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        ShaderErrors errors;
        Tintforge::ParserShader* tree =
            Tintforge::ParseShaderText(text.data(), text.size(), Tintforge::kRendererOpenGLCore, errors);
        // The clock stops before the tree is destroyed, so the counter holds parsing alone,
        // whereas the time in the table also includes the destruction.
        parse += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (tree == nullptr)
        {
            state.SkipWithError("the generated shader did not parse");
            break;
        }
        Tintforge::DestroyParserShader(tree);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    // Mean parse time over the time of one scan: 10 iterations taking 0.5 s in total, against a
    // scan of 25 microseconds, give 0.05 / 0.000025 = 2000. The guard avoids a division by zero.
    if (state.iterations() > 0)
        state.counters["parse_over_memchr"] = (parse / double(state.iterations())) / scan;
}
BENCHMARK(ParseGenerated1MBShader)->Unit(benchmark::kMillisecond);

// Drops its message. It is installed around the conversion loop only, so that console writes do
// not add to the conversion time.
int Quiet(int, const char*, va_list)
{
    return 0;
}

void ConvertGenerated1MBShader(benchmark::State& state)
{
    const std::string& text = Shader();
    double scan = SecondsPerMemchrScan(text);
    double convert = 0;
    ConsoleOutputHook previous = GetConsoleOutputHook();
    SetConsoleOutputHook(Quiet);
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        ShaderErrors errors;
        Tintforge::ParserShader* tree = nullptr;
        Tintforge::ParsedShader* shader = Tintforge::ParseAndBuildShader(
            text.data(), text.size(), nullptr, false, tree, errors, Tintforge::kRendererOpenGLCore, nullptr);
        TavroDelete(shader, kMemShader);
        Tintforge::DestroyParserShader(tree);
        // Unlike in the parse benchmark, freeing the shader and the tree falls inside this timed
        // stretch, so the two counters differ by more than the conversion step.
        convert += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (shader == nullptr)
        {
            state.SkipWithError("the generated shader did not convert");
            break;
        }
    }
    // The break above leaves only the loop, so the previous hook comes back after a failed
    // conversion too.
    SetConsoleOutputHook(previous);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    if (state.iterations() > 0)
        state.counters["convert_over_memchr"] = (convert / double(state.iterations())) / scan;
}
BENCHMARK(ConvertGenerated1MBShader)->Unit(benchmark::kMillisecond);

struct KeyHash
{
    // The request sets keep their second word at 3 or less, below the factor 31, so no two of them
    // share a hash: request 1 is {0x9B1, 1} and hashes to 2481 * 31 + 1 = 76912.
    size_t operator()(const ShaderKeywordSet& set) const { return size_t(set.words[0] * 31 + set.words[1]); }
};

// 64 variants over 12 keywords; requests cycle through 256 keyword sets that
// are all cached after the first round.
constexpr int kVariants = 64;
// Must stay a power of two, as both lookup loops wrap with i & (kRequests - 1): after 255 comes
// 256 & 255 = 0.
constexpr int kRequests = 256;

ShaderKeywordSet RequestSet(int i)
{
    ShaderKeywordSet set;
    // The product is taken before the mask. The multiplier is odd, so the low 12 bits of the
    // product differ for each i below 4096 and the 256 requests are distinct keys; i = 2 gives
    // 0x362.
    set.words[0] = uint64_t(i) * 0x9E3779B1u & 0xFFF;
    set.words[1] = uint64_t(i & 3);
    return set;
}

void CachedGetSubProgram(benchmark::State& state)
{
    Tintforge::Program* program = TavroNew<Tintforge::Program>(kMemShader, kVariants, 1);
    for (int i = 0; i < kVariants; ++i)
    {
        Tintforge::SubProgram* sub = TavroNew<Tintforge::SubProgram>(kMemShader, 0, nullptr, 0, nullptr);
        sub->keywords.words[0] = uint64_t(i) * 0x45D9F3Bu & 0xFFF;
        program->AddSubProgram(sub);
    }
    ShaderKeywordSet used;
    int status = 0;
    // An untimed pass over every request, so that the timed loop measures repeated choices and not
    // first ones.
    for (int i = 0; i < kRequests; ++i)
        program->GetSubProgram(RequestSet(i), used, status);
    int i = 0;
    for (auto _ : state)
    {
        // Building the request set is timed here and in the map benchmark alike, so it weighs on
        // both sides of the ratio and pulls it towards 1.
        benchmark::DoNotOptimize(program->GetSubProgram(RequestSet(i), used, status));
        i = (i + 1) & (kRequests - 1);
    }
    Tintforge::Program::Release(program);
}
BENCHMARK(CachedGetSubProgram);

void UnorderedMapKeyLookup(benchmark::State& state)
{
    std::unordered_map<ShaderKeywordSet, int, KeyHash> map;
    for (int i = 0; i < kRequests; ++i)
        map.emplace(RequestSet(i), i);
    int i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(map.find(RequestSet(i)));
        i = (i + 1) & (kRequests - 1);
    }
}
BENCHMARK(UnorderedMapKeyLookup);

void SetUp()
{
    // Runs after the engine has started and before the first benchmark, so the name is registered
    // by the time the generated text is parsed.
    Tintforge::RegisterShaderPlatformName("glcore ");
}
void TearDown()
{
    Tintforge::ClearShaderPlatformNames();
}

const BenchRatio kRatios[] = {
    {"cached GetSubProgram / unordered_map lookup of the 128-bit key", "CachedGetSubProgram",
     "UnorderedMapKeyLookup", 0},
};
} // namespace

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, SetUp, TearDown)
