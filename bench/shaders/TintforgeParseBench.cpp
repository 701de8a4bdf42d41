// Parsing a generated 1 MB Tintforge shader into its parse tree, against the
// floor of any reader of that text: a memchr scan over the same bytes for a
// byte that is not in it. Prints parse time / scan time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string>

#include "bench/support/BenchMain.h"
#include "runtime/shaders/tintforge/ParseDriver.h"
#include "runtime/shaders/tintforge/ShaderErrors.h"
#include "runtime/shaders/tintforge/ShaderPlatforms.h"

namespace
{
constexpr size_t kShaderSize = 1u << 20;

std::string MakeShader()
{
    std::string text = "Shader \"Bench/Generated\" {\nProperties {\n";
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
        parse += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (tree == nullptr)
        {
            state.SkipWithError("the generated shader did not parse");
            break;
        }
        Tintforge::DestroyParserShader(tree);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    if (state.iterations() > 0)
        state.counters["parse_over_memchr"] = (parse / double(state.iterations())) / scan;
}
BENCHMARK(ParseGenerated1MBShader)->Unit(benchmark::kMillisecond);

void SetUp()
{
    Tintforge::RegisterShaderPlatformName("glcore ");
}
void TearDown()
{
    Tintforge::ClearShaderPlatformNames();
}
} // namespace

TAVRO_BENCHMARK_MAIN(SetUp, TearDown)
