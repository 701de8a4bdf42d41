// Feeds arbitrary text to the markup parser and to the text generator. The
// first two bytes pick the layout (markup on or off, wrapping, overflow,
// anchor, best fit, size); the rest are the text, read once as UTF-16 units
// for the parser and once as UTF-8 for the generator, which lays it out on a
// dynamic font whose glyphs come from a fixed bitmap.

#include <cstdint>
#include <vector>

#include "fuzz/support/QuietRecordingDevice.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/foundation/startup/EngineStartUp.h"
#include "runtime/gfxdevice/GfxDeviceLibrary.h"
#include "runtime/graphics/mesh/MeshLibrary.h"
#include "runtime/graphics/texture/Texture2D.h"
#include "runtime/graphics/texture/TextureLibrary.h"
#include "runtime/settings/SettingsLibrary.h"
#include "runtime/shaders/ShadersLibrary.h"
#include "runtime/text/Font.h"
#include "runtime/text/FontEngine.h"
#include "runtime/text/NativeTextGenerator.h"
#include "runtime/text/RichText.h"
#include "runtime/text/TextLibrary.h"

using TextRenderingPrivate::Font;

namespace
{
Font* g_Font = nullptr;
uint8_t g_Pixels[6 * 9];

// Every code has a 6 x 9 glyph, advance 7; a space has only its advance.
bool Rasterize(Font&, uint32_t code, int32_t, float, uint32_t, RenderedGlyph& glyph)
{
    glyph.advance = 7.0f;
    if (code == ' ')
        return true;
    glyph.pixels = g_Pixels;
    glyph.width = 6;
    glyph.rows = 9;
    glyph.pitch = 6;
    glyph.rect = Rectf(0.0f, 9.0f, 6.0f, -9.0f);
    return true;
}

bool StartOnce()
{
    InstallQuietRecordingDevice();
    GetGraphicsCapabilities().npotSupport = 2;
    GetGraphicsCapabilities().maxTextureSize = 2048;
    static const EngineLibraryStartUp libraries[] = {SettingsStartUp(), GfxDeviceStartUp(), TextureStartUp(),
                                                     MeshStartUp(),     ShadersStartUp(),   TextStartUp()};
    EngineStartUpOptions options;
    options.libraries = libraries;
    if (!StartEngine(options))
        return false;
    for (uint8_t& pixel : g_Pixels)
        pixel = 255;
    FontEngine::SetGlyphRasterizer(&Rasterize);
    Texture2D* atlas = static_cast<Texture2D*>(CreateObjectOfClass(Texture2D::kClassID));
    g_Font = static_cast<Font*>(CreateObjectOfClass(Font::kClassID));
    g_Font->Reset();
    g_Font->m_ConvertCase = Font::kDynamicFont;
    g_Font->m_FontSize = 16;
    g_Font->m_Ascent = 12.0f;
    g_Font->m_LineSpacing = 16.0f;
    g_Font->m_FontNames.emplace_back("Fixed");
    g_Font->m_Texture = atlas;
    g_Font->OnLoaded(kAwakeFromLoadFromFile);
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = StartOnce();
    if (!started || size < 2 || size > 4096)
        return 0;
    const uint8_t layout = data[0], sizes = data[1];
    data += 2;
    size -= 2;

    std::vector<uint16_t> units(size / 2);
    for (size_t i = 0; i < units.size(); ++i)
        units[i] = uint16_t(data[2 * i] | (data[2 * i + 1] << 8));
    RichTextTags tags;
    if (ParseRichTextTags(units.data(), int32_t(units.size()), tags))
        RichTextTagsBalanced(tags);

    TextGenerationSettings settings;
    settings.font = g_Font;
    settings.richText = (layout & 1) != 0;
    settings.horizontalOverflow = (layout >> 1) & 1;
    settings.verticalOverflow = (layout >> 2) & 1;
    settings.resizeTextForBestFit = (layout & 8) != 0;
    settings.resizeTextMinSize = sizes % 8;
    settings.resizeTextMaxSize = sizes % 64;
    settings.alignByGeometry = (layout & 16) != 0;
    settings.textAnchor = (layout >> 5) % 9;
    settings.fontSize = (sizes >> 3) % 32;
    settings.lineSpacing = (sizes & 4) != 0 ? -1.0f : 1.5f;
    settings.generationExtents = Vector2f(float(sizes), float(layout));
    settings.pivot = Vector2f(0.5f, 0.5f);
    NativeTextGenerator generator;
    generator.Populate(EngineString(reinterpret_cast<const char*>(data), size), settings);
    return 0;
}
