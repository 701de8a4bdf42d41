/*
 * Keeps a list of texts for each font and passes the engine's notice of a rebuilt font texture on
 * to them. The dictionary and the event subscription move together: the handler is added just
 * before the first font goes in and removed once the last has gone. Tracking and untracking both
 * look under the font the text has at that moment, so a text must be untracked before its font
 * changes.
 */
#include "managed/ui/text/FontRebuildTracker.h"

#include "managed/ui/UiMetadata.h"
#include "managed/ui/text/UIText.h"
#include "managed/ui/utility/SharedListPool.h"

namespace TavroEngine::UI
{

namespace
{
pravik::FieldInfo kTrackerFields[] = {
    PRAVIK_STATIC_FIELD(FontRebuildTracker, s_Tracked, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(FontRebuildTracker, s_Handler, pravik::kFieldPrivate),
};
pravik::MethodInfo kTrackerMethods[] = {
    PRAVIK_METHOD(FontRebuildTracker, TrackText, kUiStaticMethod),
    PRAVIK_METHOD(FontRebuildTracker, UntrackText, kUiStaticMethod),
    PRAVIK_METHOD(FontRebuildTracker, RebuildTextsOfFont, pravik::kMethodPrivate | pravik::kMethodStatic),
};

// The delegate is made once and kept, so adding and removing the handler use the same object.
Font::TextureRebuiltHandler* Handler()
{
    if (FontRebuildTracker::s_Handler == nullptr)
        FontRebuildTracker::s_Handler =
            pravik::NewDelegate<Font::TextureRebuiltHandler, &FontRebuildTracker::RebuildTextsOfFont>();
    return FontRebuildTracker::s_Handler;
}
} // namespace

PRAVIK_DEFINE_CLASS(FontRebuildTracker,
                    {.image = kUiImage,
                     .nameSpace = "TavroEngine.UI",
                     .name = "FontRebuildTracker",
                     .flags = pravik::kTypePublic | pravik::kTypeAbstract | pravik::kTypeSealed,
                     .fields = kTrackerFields,
                     .methods = kTrackerMethods});

FontRebuildTracker::TrackedFonts* FontRebuildTracker::Tracked()
{
    if (s_Tracked == nullptr)
        s_Tracked = pravik::New<TrackedFonts>();
    return s_Tracked;
}

void FontRebuildTracker::TrackText(UIText* text)
{
    Font* font = text->get_font();
    if (!TavroEngine::Object::op_Implicit(font))
        return;
    TextList* texts = nullptr;
    if (!Tracked()->TryGetValue(font, &texts))
    {
        // Tested before the Add below: a count of 0 means this is the first font. A second font
        // finds 1 and adds no second handler.
        if (Tracked()->get_Count() == 0)
            Font::add_textureRebuilt(Handler());
        texts = pravik::New<TextList>();
        Tracked()->Add(font, texts);
    }
    // A text is listed once however often it is tracked, so one UntrackText is enough to take it
    // out.
    if (!texts->Contains(text))
        texts->Add(text);
}

void FontRebuildTracker::UntrackText(UIText* text)
{
    Font* font = text->get_font();
    TextList* texts = nullptr;
    if (!TavroEngine::Object::op_Implicit(font) || !Tracked()->TryGetValue(font, &texts))
        return;
    texts->Remove(text);
    if (texts->get_Count() > 0)
        return;
    // A font with no texts left must go, or the count would never fall to 0 and the handler would
    // stay.
    Tracked()->Remove(font);
    if (Tracked()->get_Count() == 0)
        Font::remove_textureRebuilt(Handler());
}

// A text told of the rebuild may untrack itself (a destroyed one does), so
// the walk goes over a copy of the list.
void FontRebuildTracker::RebuildTextsOfFont(Font* font)
{
    TextList* texts = nullptr;
    if (font == nullptr || !Tracked()->TryGetValue(font, &texts))
        return;
    // On the live list, if the text at index 0 left, the next one would slide to 0 and the step to
    // index 1 would miss it.
    PooledList<UIText*> copy;
    for (int32_t i = 0; i < texts->get_Count(); ++i)
        copy->Add(texts->get_Item(i));
    for (int32_t i = 0; i < copy->get_Count(); ++i)
        copy->get_Item(i)->FontTextureRebuilt();
}

} // namespace TavroEngine::UI
