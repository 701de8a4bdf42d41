#pragma once
// px2dRuntimeFontBuilder: a bitmap font made at run time from an atlas and
// its font description (px2dFontDescription), on a game object of its own
// as a font asset's prefab holds it: glyph quads of whole pixels on the
// baseline, the line advance, pixel snapping and wrapping by the pixel size,
// drawn with the sprite shader over the atlas.
#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/text/px2dFontData.h"
#include "managed/engine/rendering/Texture2D.h"

namespace game
{

class px2dRuntimeFontBuilder final : public pravik::Object
{
    PRAVIK_OBJECT(px2dRuntimeFontBuilder, pravik::Object)
public:
    // Null, with the fault logged, for a description that does not read or
    // without the sprite shader to draw with.
    static px2dFontData* BuildFromDescription(System::String* description, TavroEngine::Texture* texture,
                                              float unitsPerPixel);

    static constexpr const char* kHolderName = "font";
    // Fonts of codes up to this index a table; larger ones a dictionary.
    static constexpr int32_t kLargestTableCode = 511;
};

} // namespace game
