/*
 * Reads a font file from a fixed system path and makes a material, a texture and a font from it in
 * the caller's `written`. The font embeds the file's bytes and points at the other two objects, so
 * these are made first.
 */
#include "tools/databuilder/BuiltinFont.h"

#include <cstdio>
#include <vector>

#include "runtime/graphics/texture/Texture2D.h"
#include "runtime/shaders/Material.h"
#include "runtime/text/Font.h"

namespace databuilder
{
namespace
{
// The built-in font "Arial.ttf": its material, the font and its atlas texture.
constexpr int64_t kArialMaterialLocal = 10100;
constexpr int64_t kArialFontLocal = 10102;
constexpr int64_t kArialTextureLocal = 10103;
// The file the built-in font embeds: DejaVu Sans from fonts-dejavu-core,
// installed by scripts/setup (content/fonts/Arial.ttf.txt holds its licence).
constexpr const char* kArialFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
} // namespace

// The file is read before any object is made, so a failure returns false with `error` set and
// leaves `written` as it was.
bool BuildBuiltinFont(WrittenObjects& written, std::string& error)
{
    std::FILE* file = std::fopen(kArialFontFile, "rb");
    std::vector<char> bytes;
    if (file != nullptr)
    {
        char buffer[65536];
        // Ends when fread gives 0; each turn appends only the bytes just read, as the last block
        // is usually shorter than the buffer.
        for (size_t read; (read = std::fread(buffer, 1, sizeof(buffer), file)) != 0;)
            bytes.insert(bytes.end(), buffer, buffer + read);
        std::fclose(file);
    }
    // Covers both a file that did not open and one that gave no bytes.
    if (bytes.empty())
    {
        error = std::string("cannot read the built-in font's file ") + kArialFontFile;
        return false;
    }
    Material& material = written.Make<Material>(Reference(0, kArialMaterialLocal));
    material.SetName("Font Material");
    Texture2D& texture = written.Make<Texture2D>(Reference(0, kArialTextureLocal));
    texture.SetName("Font Texture");
    texture.InitTexture(256, 256, kTexFormatAlpha8, 0, 1, -1, 0);
    auto& font = written.Make<TextRenderingPrivate::Font>(Reference(0, kArialFontLocal));
    font.Reset();
    font.SetName("Arial");
    font.m_ConvertCase = TextRenderingPrivate::Font::kDynamicFont;
    font.m_FontSize = 16;
    font.m_FontNames.emplace_back("Arial");
    font.m_FontData.assign(bytes.data(), bytes.data() + bytes.size());
    font.m_DefaultMaterial = &material;
    font.m_Texture = &texture;
    return true;
}
} // namespace databuilder
