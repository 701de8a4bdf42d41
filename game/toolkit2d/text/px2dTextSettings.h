#pragma once
// px2dTextSettings: the text of one text mesh and how it is drawn.
#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/text/px2dFontData.h"
#include "managed/engine/math/Color.h"

namespace game
{

class px2dTextSettings final : public pravik::Object
{
    PRAVIK_OBJECT(px2dTextSettings, pravik::Object)
public:
    // White, anchored at the lower left, unit scale, room for 16 characters.
    void Ctor();

    int32_t settingsVersion; // 1 once the legacy fields were moved in
    px2dFontData* fontData;
    System::String* content;
    TavroEngine::Color firstColor;  // vertices 0 and 1
    TavroEngine::Color secondColor; // vertices 2 and 3 with useSecondColor
    bool useSecondColor;
    int32_t gradientRow;
    int32_t anchor; // 0..8: row = anchor / 3 from the top, column = anchor % 3
    int32_t sortingOrder;
    TavroEngine::Vector3 glyphScale;
    bool applyKerning;
    int32_t characterLimit; // quads in the mesh
    bool inlineCodes;
    bool wrapEnabled;
    int32_t wrapWidth; // target pixels
    float letterGap;
    float lineGap;
};

} // namespace game
