/*
 * Builds a complete font in one call: reads the description, finds the shader, fills a font
 * component on a new game object and resolves its material. Both refusals come before the game
 * object is made, so a null result leaves none behind. Quads are scaled by unitsPerPixel, while
 * texture coordinates are divided by the atlas size given in the description, not the texture's
 * own. A font with large codes is returned with its key and value lists only, so BuildGlyphLookup
 * must run before its glyphs are looked up.
 */
#include "game/toolkit2d/text/px2dRuntimeFontBuilder.h"
#include "platform/pravik/Joined.h"

#include <algorithm>

#include "game/toolkit2d/collections/px2dRuntimeCollectionBuilder.h"
#include "game/toolkit2d/text/px2dFontDescription.h"
#include "managed/engine/core/Debug.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/rendering/Material.h"
#include "managed/engine/rendering/Shader.h"

namespace game
{

namespace
{
using System::String;
using TavroEngine::Vector2;
using TavroEngine::Vector3;

pravik::MethodInfo kRuntimeFontBuilderMethods[] = {
    PRAVIK_METHOD(px2dRuntimeFontBuilder, BuildFromDescription, kStaticMethod),
};
} // namespace

// Sealed and abstract together mark a static class, which is never instantiated.
PRAVIK_DEFINE_CLASS(px2dRuntimeFontBuilder,
                    {.image = kGameImage,
                     .name = "px2dRuntimeFontBuilder",
                     .flags = pravik::kTypePublic | pravik::kTypeSealed | pravik::kTypeAbstract,
                     .methods = kRuntimeFontBuilderMethods});

px2dFontData* px2dRuntimeFontBuilder::BuildFromDescription(String* description, TavroEngine::Texture* texture,
                                                           float unitsPerPixel)
{
    px2dFontDescription reader;
    if (!reader.Read(String::ToUtf8(pravik::NotNull(description))))
    {
        TavroEngine::Debug::LogError(String::New("The font description is refused: " + reader.fault + "."));
        return nullptr;
    }
    TavroEngine::Shader* shader =
        TavroEngine::Shader::Find(String::New(px2dRuntimeCollectionBuilder::kShaderName));
    if (!TavroEngine::Object::op_Implicit(shader))
    {
        TavroEngine::Debug::LogError(
            String::New(pravik::Joined({"The sprite shader \"", px2dRuntimeCollectionBuilder::kShaderName,
                                        "\" is missing: the font cannot be drawn."})));
        return nullptr;
    }
    auto* holder = pravik::New<TavroEngine::GameObject>(String::New(kHolderName));
    px2dFontData* font = holder->AddComponent<px2dFontData>();
    float u = unitsPerPixel;
    float w = float(reader.width);
    float h = float(reader.height);
    int32_t largest = 0;
    for (const px2dDescribedGlyph& described : reader.glyphs)
        largest = std::max(largest, described.code);
    // The largest code decides for the whole font: 511 gives a table of 512 slots, while a single
    // glyph of code 8364 moves all glyphs to the dictionary.
    font->useGlyphLookup = largest > kLargestTableCode;
    auto* lookup = pravik::New<px2dFontData::GlyphLookup>();
    // A dictionary font gets an empty table, not null, so the gap-filling loop below simply finds
    // nothing to do. In a table font slot 0 is sure to be filled, because Read refuses a
    // description without code 0.
    font->glyphTable = pravik::Array<px2dGlyph*>::New(font->useGlyphLookup ? 0u : uint32_t(largest + 1));
    for (const px2dDescribedGlyph& described : reader.glyphs)
    {
        // The glyph's top lies base pixels above the baseline; texture
        // coordinates count up from the atlas's bottom.
        auto* glyph = pravik::New<px2dGlyph>();
        // With a base of 12, a height of 16 and 0.05 units per pixel, the quad runs from y 0.6
        // down to -0.2, so its lowest 4 pixels hang below the baseline.
        glyph->cornerA = Vector3(0, float(reader.base) * u, 0);
        glyph->cornerB = Vector3(float(described.width) * u, float(reader.base - described.height) * u, 0);
        // In a 256 by 128 atlas, a 16 by 16 glyph at (64, 32) gets texA (0.25, 0.75) and texB
        // (0.3125, 0.625).
        glyph->texA = Vector3(float(described.x) / w, 1 - float(described.y) / h, 0);
        glyph->texB = Vector3(float(described.x + described.width) / w,
                              1 - float(described.y + described.height) / h, 0);
        // Independent of the quad's width, so a space can have no width and still move the pen.
        glyph->stepX = float(described.advance) * u;
        if (font->useGlyphLookup)
            lookup->set_Item(described.code, glyph);
        else
            font->glyphTable->Data()[described.code] = glyph;
    }
    // Codes between the described ones draw as code 0.
    for (px2dGlyph*& slot : *font->glyphTable)
        if (slot == nullptr)
            slot = font->glyphTable->Data()[0];
    // Stores the glyphs in the form BuildGlyphLookup reads; the local dictionary is not kept by
    // the font.
    if (font->useGlyphLookup)
        font->StoreGlyphLookup(lookup);
    font->lineAdvance = float(reader.lineAdvance) * u;
    font->pixelUnit = Vector2(u, u);
    // Pixel glyphs: anchored text snaps to whole pixels.
    font->dataVersion = 2;
    auto* material = pravik::New<TavroEngine::Material>(shader);
    material->set_mainTexture(texture);
    font->baseMaterial = material;
    // Must follow the assignment of baseMaterial, from which liveMaterial is taken. The font comes
    // back with its material already prepared.
    font->GetResolved();
    return font;
}

} // namespace game
