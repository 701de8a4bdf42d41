#pragma once
// px2dTextLayout: turns a string into glyph quads for a text mesh (positions,
// atlas and gradient coordinates, vertex colours, indices), measures strings,
// aligns lines to the anchor and reads the inline codes that change colour
// and gradient inside a string:
//
//   ^cRGBA          both colours, one hex digit a channel (d x 17)
//   ^CRRGGBBAA      both colours, two digits a channel
//   ^gRGBARGBA      the first (vertices 0, 1) and the second (2, 3) colour
//   ^GRRGGBBAA...   the same with two digits a channel
//   ^0 .. ^9        the gradient row of the font's gradient image
//   ^^              one hat glyph
//
// A malformed colour code sets both colours to magenta and still consumes
// its length. Each drawn character takes four vertices and six indices, and
// buffers always hold characterLimit quads, the undrawn ones collapsed, so
// that text changes never resize the mesh. The builder keeps class-wide state
// (one shared input, the current colours): main thread only.
#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/text/px2dTextSettings.h"
#include "managed/engine/math/Color32.h"

namespace game
{

class px2dTextLayoutInput final : public pravik::Object
{
    PRAVIK_OBJECT(px2dTextLayoutInput, pravik::Object)
public:
    void Ctor() { formattedText = System::String::Empty(); }

    px2dTextSettings* settings;
    px2dFontData* font;
    System::String* formattedText;
};

class px2dTextLayout final : public pravik::Object
{
    PRAVIK_OBJECT(px2dTextLayout, pravik::Object)
public:
    using Vector2 = TavroEngine::Vector2;
    using Vector3 = TavroEngine::Vector3;
    using Color32 = TavroEngine::Color32;

    static px2dTextLayoutInput* Prepare(px2dTextSettings* settings, px2dFontData* font, System::String* text);
    static void QuadBufferSizes(px2dTextLayoutInput* input, int32_t& vertexCount, int32_t& indexCount);
    // Every one of the characterLimit quads gets its indices.
    static void WriteQuadIndices(pravik::Array<int32_t>* indices, int32_t indexOffset, int32_t firstVertex,
                                 px2dTextLayoutInput* input, int32_t characterCount);
    // Width and (negative) height.
    static Vector2 MeasureString(System::String* text, px2dTextLayoutInput* input);
    static float VerticalAnchorOffset(px2dTextLayoutInput* input, float height);
    static float HorizontalAnchorOffset(px2dTextLayoutInput* input, float width);
    static void ShiftLine(pravik::Array<Vector3>* positions, int32_t vertexOffset, int32_t firstQuad,
                          int32_t endQuad, float dx);
    // The number of quads drawn.
    static int32_t BuildGlyphQuads(pravik::Array<Vector3>* positions, pravik::Array<Vector2>* texCoords,
                                   pravik::Array<Vector2>* gradientCoords, pravik::Array<Color32>* colours,
                                   int32_t vertexOffset, px2dTextLayoutInput* input);
    // The characters a code after a hat consumes (from `start` of `text`).
    static int32_t ApplyInlineCode(System::String* text, int32_t start);
    // The characters after the hat a code letter takes: 5, 9, 9 or 17, else 0.
    static int32_t InlineCodeLength(char16_t letter);
    // The code the font draws a character as: its own, or 0 when it lacks it.
    static int32_t EffectiveCode(px2dFontData* font, char16_t character);
    static float LineStep(px2dTextLayoutInput* input);
    // Untinted quad colours times the settings' tint (the first colour on
    // vertices 0 and 1 of each quad, the second on 2 and 3), byte by byte,
    // integer and truncating; premultiplied fonts then scale r, g and b by
    // alpha. Source and target may be one array.
    static void TintQuadColours(pravik::Array<Color32>* untinted, pravik::Array<Color32>* target,
                                int32_t offset, int32_t count, px2dTextSettings* settings,
                                bool premultiplied);

    static px2dTextLayoutInput* s_Input;
    static pravik::Array<Color32>* s_ChannelColours;
    static Color32 s_FirstColour;
    static Color32 s_SecondColour;
    static float s_GradientOffset;
    static int32_t s_GradientRows;
    static constexpr Color32 kErrorColour = Color32(255, 0, 255, 255);
};

} // namespace game
