/*
 * Forwards font queries to the engine and passes on its notice that a font's texture was rebuilt.
 * Listeners for all fonts are chained into one static delegate by the add and remove methods,
 * while a single font can also hold its own callback. InvokeTextureRebuilt_Internal is where the
 * two meet: it calls the shared delegate with the font as argument, then the font's callback
 * without one.
 */
#include "managed/engine/rendering/Font.h"

#include "managed/engine/core/Binding.h"
#include "managed/engine/core/EngineMetadata.h"
#include "managed/engine/rendering/Material.h"
#include "platform/pravik/Cast.h"

namespace TavroEngine
{

Font::TextureRebuiltHandler* Font::textureRebuilt;

namespace
{
Binding<Material*(Font*)> s_FontGetMaterial("TavroEngine.Font::get_material()");
Binding<bool(Font*, char16_t)> s_FontHasCharacter("TavroEngine.Font::HasCharacter(System.Char)");
Binding<bool(Font*)> s_FontGetDynamic("TavroEngine.Font::get_dynamic()");
Binding<int32_t(Font*)> s_FontGetFontSize("TavroEngine.Font::get_fontSize()");

constexpr uint16_t kFontAccessor = pravik::kMethodPublic | pravik::kMethodSpecialName;
constexpr uint16_t kFontStaticAccessor =
    pravik::kMethodPublic | pravik::kMethodStatic | pravik::kMethodSpecialName;

pravik::FieldInfo kFontFields[] = {
    PRAVIK_FIELD(Font, m_RebuildCallback, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(Font, textureRebuilt, pravik::kFieldPrivate),
};
pravik::MethodInfo kFontMethods[] = {
    PRAVIK_METHOD(Font, add_textureRebuilt, kFontStaticAccessor),
    PRAVIK_METHOD(Font, remove_textureRebuilt, kFontStaticAccessor),
    PRAVIK_METHOD(Font, InvokeTextureRebuilt_Internal, pravik::kMethodPrivate | pravik::kMethodStatic),
    PRAVIK_METHOD(Font, get_material, kFontAccessor),
    PRAVIK_METHOD(Font, HasCharacter, pravik::kMethodPublic),
    PRAVIK_METHOD(Font, get_dynamic, kFontAccessor),
    PRAVIK_METHOD(Font, get_fontSize, kFontAccessor),
};
pravik::MethodInfo kFontRebuildCallbackMethods[] = {
    PRAVIK_DELEGATE_METHODS(pravik::kMethodPublic | pravik::kMethodVirtual, pravik::DelegateOf<void()>),
};
} // namespace

PRAVIK_DEFINE_CLASS(Font, {.image = kEngineImage,
                           .nameSpace = "TavroEngine",
                           .name = "Font",
                           .flags = pravik::kTypePublic | pravik::kTypeSealed,
                           .fields = kFontFields,
                           .methods = kFontMethods});
// The method table is built from the DelegateOf<void()> base, which this type derives from.
PRAVIK_DEFINE_CLASS(Font::FontRebuildCallback, {.image = kEngineImage,
                                                .nameSpace = "",
                                                .name = "FontRebuildCallback",
                                                .declaringType = &pravik::ClassOf<Font>,
                                                .flags = pravik::kTypeNestedPublic | pravik::kTypeSealed,
                                                .methods = kFontRebuildCallbackMethods});

// Combine accepts null on either side, so the first listener needs no special case. It yields a
// combined delegate instead of changing the old one, hence the store back. A handler added twice
// is called twice. The cast is needed because Combine returns the base delegate type.
void Font::add_textureRebuilt(TextureRebuiltHandler* value)
{
    textureRebuilt = pravik::Cast<TextureRebuiltHandler>(System::Delegate::Combine(textureRebuilt, value));
}

// Remove takes out the last matching entry and leaves the chain as it was when nothing matches.
// Removing the final listener gives null, which is the state the invoke method tests for.
void Font::remove_textureRebuilt(TextureRebuiltHandler* value)
{
    textureRebuilt = pravik::Cast<TextureRebuiltHandler>(System::Delegate::Remove(textureRebuilt, value));
}

void Font::InvokeTextureRebuilt_Internal(Font* font)
{
    if (textureRebuilt != nullptr)
        textureRebuilt->Invoke(font);
    // The font is checked only here, so a null one reaches the listeners before it raises. The
    // callback is read after they have run, so one that a listener has just set or cleared takes
    // effect in this same call.
    if (pravik::NotNull(font)->m_RebuildCallback != nullptr)
        font->m_RebuildCallback->Invoke();
}

Material* Font::get_material()
{
    return s_FontGetMaterial(this);
}

// Takes one UTF-16 code unit, so a character beyond U+FFFF cannot be asked about in a single call.
bool Font::HasCharacter(char16_t c)
{
    return s_FontHasCharacter(this, c);
}

bool Font::get_dynamic()
{
    return s_FontGetDynamic(this);
}

int32_t Font::get_fontSize()
{
    return s_FontGetFontSize(this);
}

} // namespace TavroEngine
