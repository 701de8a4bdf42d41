// Laying out a 10,000-character page with the UI text generator, every glyph
// already in the font's atlas, against FreeType's own advance loop over the
// same text (the glyph index of each character, its glyph loaded, the pen
// moved by its advance) on a face of the same font at the same size, the two
// timed beside each other. The ratio is printed after the runs.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "bench/support/BenchMain.h"
#include "bench/support/TimedBeside.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/gfxdevice/GfxDeviceLibrary.h"
#include "runtime/graphics/mesh/MeshLibrary.h"
#include "runtime/graphics/texture/Texture2D.h"
#include "runtime/graphics/texture/TextureLibrary.h"
#include "runtime/settings/SettingsLibrary.h"
#include "runtime/shaders/ShadersLibrary.h"
#include "runtime/text/Font.h"
#include "runtime/text/NativeTextGenerator.h"
#include "runtime/text/TextLibrary.h"
#include "tests/support/gfx/RecordingGfxDevice.h"

using TextRenderingPrivate::Font;

namespace
{
constexpr size_t kCharacters = 10000;
// Used for the font, the generator's settings and the FreeType face alike; the comparison only
// holds while all three agree.
constexpr int32_t kFontSize = 16;
constexpr const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct PageFixture
{
    // FreeType reads a memory face straight from these bytes without copying them, so they must
    // stay unchanged and in place until FT_Done_Face.
    std::vector<char> fontData;
    EngineString text;
    ScopedGraphicsCaps* caps = nullptr;
    RecordingGfxDevice* device = nullptr;
    ScopedCurrentGfxDevice* current = nullptr;
    Texture2D* texture = nullptr;
    Font* font = nullptr;
    NativeTextGenerator* generator = nullptr;
    TextGenerationSettings settings;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

PageFixture g_Page;

// Sentences of ordinary prose, a paragraph break now and then, cut to length.
EngineString MakePage()
{
    static const char* const kWords[] = {"the",   "dungeon",  "holds", "seven",   "waves", "of",      "quick",
                                         "units", "marching", "past",  "traps",   "built", "with",    "gold,",
                                         "and",   "every",    "cell",  "counts.", "Keep",  "watch",   "over",
                                         "the",   "board;",   "spend", "wisely",  "and",   "upgrade!"};
    EngineString page;
    size_t word = 0, sentence = 0;
    // The 27 words repeat in order, and a break replaces the space after every 41st word. Since 41
    // % 27 = 14, the second line starts at the fifteenth word, "and", so successive lines differ.
    // Breaks 3, 6, 9 and so on are double.
    while (page.size() < kCharacters)
    {
        page += kWords[word % std::size(kWords)];
        ++word;
        if (word % 41 == 0)
        {
            page += (++sentence % 3 == 0) ? "\n\n" : "\n";
            continue;
        }
        page += ' ';
    }
    // The loop can run past the limit by part of a word or its separator. The cut gives exactly
    // 10,000 bytes, and as the words are plain ASCII, that is also 10,000 characters.
    page.resize(kCharacters);
    return page;
}

void SetUp()
{
    std::ifstream in(kFontFile, std::ios::binary);
    // A file that cannot be opened leaves the vector empty too, so the one check below covers both
    // a missing and an empty file.
    g_Page.fontData.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (g_Page.fontData.empty())
    {
        std::fprintf(stderr, "The font %s could not be read.\n", kFontFile);
        std::exit(1);
    }
    g_Page.text = MakePage();

    // The limits are set before the device, texture and font exist, so all of them are created
    // under the same capabilities.
    g_Page.caps = new ScopedGraphicsCaps();
    g_Page.caps->Get().npotSupport = 2;
    g_Page.caps->Get().maxTextureSize = 4096;
    g_Page.device = new RecordingGfxDevice();
    g_Page.current = new ScopedCurrentGfxDevice(g_Page.device);

    g_Page.texture = static_cast<Texture2D*>(CreateObjectOfClass(Texture2D::kClassID));
    g_Page.font = static_cast<Font*>(CreateObjectOfClass(Font::kClassID));
    g_Page.font->Reset();
    g_Page.font->m_ConvertCase = Font::kDynamicFont;
    g_Page.font->m_FontSize = kFontSize;
    g_Page.font->m_FontNames.emplace_back("DejaVu Sans");
    g_Page.font->m_FontData.assign(g_Page.fontData.data(), g_Page.fontData.data() + g_Page.fontData.size());
    g_Page.font->m_Texture = g_Page.texture;
    // Called by hand in place of a load from file, and last, so that the size, names, font bytes
    // and texture are already set when it runs.
    g_Page.font->OnLoaded(kAwakeFromLoadFromFile);

    g_Page.settings.font = g_Page.font;
    g_Page.settings.fontSize = kFontSize;
    g_Page.settings.verticalOverflow = 1;
    g_Page.settings.horizontalOverflow = 0;
    g_Page.settings.generationExtents = Vector2f(800.0f, 600.0f);
    g_Page.generator = new NativeTextGenerator();
    // The first layout fills the atlas; the timed ones find every glyph there.
    g_Page.generator->Populate(g_Page.text, g_Page.settings);
    // An empty layout would be very quick and give a meaningless ratio, so the run stops here
    // instead.
    if (!g_Page.generator->IsPopulated() || g_Page.generator->GetVertices().empty())
    {
        std::fputs("The page was not laid out.\n", stderr);
        std::exit(1);
    }

    // Each call needs the one before it, and the || chain stops at the first nonzero result. A
    // width of 0 tells FreeType to use the height, giving 16 by 16 pixels; without a size set,
    // glyphs of this scalable font could not be loaded at the wanted scale.
    if (FT_Init_FreeType(&g_Page.library) != 0 ||
        FT_New_Memory_Face(g_Page.library, reinterpret_cast<const FT_Byte*>(g_Page.fontData.data()),
                           FT_Long(g_Page.fontData.size()), 0, &g_Page.face) != 0 ||
        FT_Set_Pixel_Sizes(g_Page.face, 0, kFontSize) != 0)
    {
        std::fputs("FreeType could not open the font.\n", stderr);
        std::exit(1);
    }
}

void TearDown()
{
    // The face goes before the library that owns it. Then the generator goes before the font it
    // laid out with, and the font before the texture it points to.
    FT_Done_Face(g_Page.face);
    FT_Done_FreeType(g_Page.library);
    delete g_Page.generator;
    DeleteObjectLocked(g_Page.font);
    DeleteObjectLocked(g_Page.texture);
    delete g_Page.current;
    delete g_Page.device;
    delete g_Page.caps;
}

// Lays out the same text with the same settings on each call. The vertex count is returned so that
// the caller has a result to keep alive.
size_t LayOutPage()
{
    g_Page.generator->Populate(g_Page.text, g_Page.settings);
    return g_Page.generator->GetVertices().size();
}

// Sums the advances in FreeType's 26.6 fixed point, where 64 units are one pixel: an advance of
// 640 moves the pen ten pixels. Line breaks are looked up like any other character, and one
// without a glyph gets index 0, whose advance counts as well. There is no kerning, wrapping or
// vertex output.
long AdvanceLoop()
{
    long pen = 0;
    for (char c : g_Page.text)
    {
        // Going through unsigned char keeps a byte above 127 from turning negative and then into a
        // huge character code where char is signed.
        FT_UInt index = FT_Get_Char_Index(g_Page.face, FT_ULong(static_cast<unsigned char>(c)));
        if (FT_Load_Glyph(g_Page.face, index, FT_LOAD_DEFAULT) == 0)
            pen += g_Page.face->glyph->advance.x;
    }
    return pen;
}

void BM_PageLayoutBesideFreeTypeAdvances(benchmark::State& state)
{
    RunBeside(
        state, 1, 1, "freetype_ns", [] { benchmark::DoNotOptimize(LayOutPage()); },
        [] { benchmark::DoNotOptimize(AdvanceLoop()); });
    state.SetItemsProcessed(state.iterations() * int64_t(kCharacters));
}

// The limit of 2.0 lets the layout take up to 6 ms when the advance loop takes 3 ms. Both strings
// must match the registered benchmark, with its manual time suffix, and the counter named in
// RunBeside.
const BenchRatio kRatios[] = {
    {"Laying out a 10,000-character page (warm atlas) vs FreeType's own advance loop over it",
     "BM_PageLayoutBesideFreeTypeAdvances/manual_time", "freetype_ns", 2.0, BenchGoal::kAtMost,
     BenchTime::kReal, true},
};
} // namespace

BENCHMARK(BM_PageLayoutBesideFreeTypeAdvances)->UseManualTime();

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, SetUp, TearDown, SettingsStartUp(), GfxDeviceStartUp(),
                                 TextureStartUp(), MeshStartUp(), ShadersStartUp(), TextStartUp())
