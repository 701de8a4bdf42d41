#pragma once
// TavroEngine.Font: the managed face of an engine font asset. Besides its
// binding wrappers it carries the notice the engine sends when it has
// rebuilt a font's texture: one event for every font, then the font's own
// callback, both from the one entry point the engine calls by name.
#include "managed/engine/core/Object.h"
#include "platform/pravik/Delegate.h"

namespace TavroEngine
{

class Material;

class Font final : public Object
{
    PRAVIK_OBJECT(Font, Object)
public:
    class FontRebuildCallback final : public pravik::DelegateOf<void()>
    {
        PRAVIK_OBJECT(FontRebuildCallback, pravik::DelegateOf<void()>)
    };
    using TextureRebuiltHandler = System::ActionOf<Font*>;

    static void add_textureRebuilt(TextureRebuiltHandler* value);
    static void remove_textureRebuilt(TextureRebuiltHandler* value);
    // Called by the engine by this name: the event first (a null font
    // included), then the font's own callback; a handler's exception ends it.
    static void InvokeTextureRebuilt_Internal(Font* font);

    Material* get_material();
    bool HasCharacter(char16_t c);
    bool get_dynamic();
    int32_t get_fontSize();

    FontRebuildCallback* m_RebuildCallback; // may be null

    static TextureRebuiltHandler* textureRebuilt; // null when nobody listens
};

} // namespace TavroEngine
