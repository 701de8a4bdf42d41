/*
 * Builds the contents that controls draw and manages the shared instances behind the string and
 * image overloads. The static constructor creates three temporaries and the none content; methods
 * that touch them go through EnsureContents first. TempText and TempImage overwrite one object in
 * place and return it, so their result holds only until the next call of the same method, while
 * TempTexts allocates. ClearStaticCache later drops the references the temporaries hold.
 */
#include "managed/engine/imgui/GUIContent.h"

#include "managed/engine/core/EngineMetadata.h"
#include "platform/pravik/Cast.h"

namespace TavroEngine
{

namespace
{
// Runs as the class's static constructor, through the staticConstructor entry of the class
// definition below. Until it has run, the four static pointers are null.
void ConstructContents()
{
    GUIContent::s_TextTemp = pravik::New<GUIContent>();
    GUIContent::s_ImageTemp = pravik::New<GUIContent>();
    GUIContent::s_TextImageTemp = pravik::New<GUIContent>();
    GUIContent::none = pravik::New<GUIContent>(System::String::New(""));
}

// A plain C++ read of a static field doesn't start the static constructor, so each method using
// the shared contents calls this before dereferencing them.
void EnsureContents()
{
    pravik::EnsureClassConstructed(pravik::ClassOf<GUIContent>());
}

pravik::FieldInfo kGUIContentFields[] = {
    PRAVIK_FIELD(GUIContent, m_Text, pravik::kFieldPrivate),
    PRAVIK_FIELD(GUIContent, m_Image, pravik::kFieldPrivate),
    PRAVIK_FIELD(GUIContent, m_Tooltip, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(GUIContent, s_TextTemp, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(GUIContent, s_ImageTemp, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(GUIContent, s_TextImageTemp, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(GUIContent, none, pravik::kFieldPublic),
};
// The two later constructors share the name .ctor, and the casts choose which Ctor overload each
// entry points at.
pravik::MethodInfo kGUIContentMethods[] = {
    PRAVIK_CTOR(GUIContent, pravik::kMethodPublic),
    PRAVIK_METHOD_AS(".ctor", static_cast<void (GUIContent::*)(System::String*)>(&GUIContent::Ctor),
                     pravik::kMethodPublic | pravik::kMethodSpecialName | pravik::kMethodRTSpecialName),
    PRAVIK_METHOD_AS(".ctor", static_cast<void (GUIContent::*)(GUIContent*)>(&GUIContent::Ctor),
                     pravik::kMethodPublic | pravik::kMethodSpecialName | pravik::kMethodRTSpecialName),
    PRAVIK_METHOD(GUIContent, get_text, kAccessorMethod),
    PRAVIK_METHOD(GUIContent, set_text, kAccessorMethod),
    PRAVIK_METHOD(GUIContent, get_tooltip, kAccessorMethod),
    PRAVIK_METHOD(GUIContent, TempText, kPrivateStatic),
    PRAVIK_METHOD(GUIContent, TempImage, kPrivateStatic),
    PRAVIK_METHOD(GUIContent, TempTexts, kPrivateStatic),
    PRAVIK_METHOD(GUIContent, ClearStaticCache, kPrivateStatic),
};
} // namespace

PRAVIK_DEFINE_CLASS(GUIContent, {.image = kEngineImage,
                                 .nameSpace = "TavroEngine",
                                 .name = "GUIContent",
                                 .flags = pravik::kTypePublic | pravik::kTypeSequentialLayout,
                                 .fields = kGUIContentFields,
                                 .methods = kGUIContentMethods,
                                 .staticConstructor = &ConstructContents});

GUIContent* GUIContent::s_TextTemp = nullptr;
GUIContent* GUIContent::s_ImageTemp = nullptr;
GUIContent* GUIContent::s_TextImageTemp = nullptr;
GUIContent* GUIContent::none = nullptr;

void GUIContent::Ctor()
{
    pravik::Object::Ctor();
    m_Text = System::String::New("");
    m_Image = nullptr;
    m_Tooltip = System::String::New("");
}

// The default constructor runs first to set the image and tooltip. The text then replaces the
// empty string, so a null argument leaves m_Text null, not empty.
void GUIContent::Ctor(System::String* text)
{
    Ctor();
    m_Text = text;
}

// The copy is shallow: both contents refer to the same strings and texture. The null check comes
// before the first field is read.
void GUIContent::Ctor(GUIContent* source)
{
    pravik::Object::Ctor();
    pravik::NotNull(source);
    m_Text = source->m_Text;
    m_Image = source->m_Image;
    m_Tooltip = source->m_Tooltip;
}

// Calling TempText("A") and then TempText("B") returns the same object twice, and both pointers
// now show "B". The tooltip is reset so that one set for an earlier control can't carry over.
GUIContent* GUIContent::TempText(System::String* t)
{
    EnsureContents();
    s_TextTemp->m_Text = t;
    s_TextTemp->m_Tooltip = System::String::New("");
    return s_TextTemp;
}

GUIContent* GUIContent::TempImage(Texture* i)
{
    EnsureContents();
    s_ImageTemp->m_Image = i;
    s_ImageTemp->m_Tooltip = System::String::New("");
    return s_ImageTemp;
}

// One shared temporary can't hold several texts at once, so each entry gets its own object. An
// empty array gives an empty result, and a null text stays null in its content.
pravik::Array<GUIContent*>* GUIContent::TempTexts(pravik::Array<System::String*>* texts)
{
    pravik::NotNull(texts);
    auto* contents = pravik::Array<GUIContent*>::New(texts->Length());
    for (int32_t i = 0; i < texts->get_Length(); ++i)
        contents->Data()[i] = pravik::New<GUIContent>(texts->Data()[i]);
    return contents;
}

// Texts and images become null here, not empty, so a temporary kept past this call no longer shows
// its text.
void GUIContent::ClearStaticCache()
{
    EnsureContents();
    s_TextTemp->m_Text = nullptr;
    s_TextTemp->m_Tooltip = System::String::New("");
    s_ImageTemp->m_Image = nullptr;
    s_ImageTemp->m_Tooltip = System::String::New("");
    s_TextImageTemp->m_Text = nullptr;
    s_TextImageTemp->m_Image = nullptr;
}

// Returns the same instance on each call, which is what lets callers compare by reference.
GUIContent* GUIContent::get_none()
{
    EnsureContents();
    return none;
}

} // namespace TavroEngine
