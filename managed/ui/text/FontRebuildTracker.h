#pragma once
// Which UI texts use which font, so that when the engine rebuilds a dynamic
// font's glyph texture every text on it regenerates its quads. It listens to
// the engine exactly while some font is tracked.
#include "managed/engine/rendering/Font.h"
#include "platform/pravik/collections/Dictionary.h"
#include "platform/pravik/collections/List.h"

namespace TavroEngine::UI
{

class UIText;

class FontRebuildTracker final : public pravik::Object
{
    PRAVIK_OBJECT(FontRebuildTracker, pravik::Object)
public:
    using TextList = System::Collections::Generic::List<UIText*>;
    using TrackedFonts = System::Collections::Generic::Dictionary<Font*, TextList*>;

    // Under the text's current font; a text without one is not tracked.
    static void TrackText(UIText* text);
    // Looks under the text's current font only.
    static void UntrackText(UIText* text);
    // The engine's notice: every text on the font, in the order they came.
    static void RebuildTextsOfFont(Font* font);

    static TrackedFonts* Tracked();

    static inline TrackedFonts* s_Tracked = nullptr;
    static inline Font::TextureRebuiltHandler* s_Handler = nullptr;
};

} // namespace TavroEngine::UI
