/*
 * Turns a skin's twenty style fields and its custom style array into one index by lower-cased
 * name, and answers lookups and enumeration from it. The setters store their value and then run
 * Apply, which rebuilds the index; a lookup or a walk that finds no index builds it first. A
 * failed lookup yields one error style shared by all skins rather than null. The current skin and
 * its change delegate are static too, and MakeCurrent sets the skin before it tells the listeners.
 * The tables at the top describe these types to the runtime's reflection and serialization.
 */
#include "managed/engine/imgui/GUISkin.h"

#include <cmath>

#include "managed/engine/core/Attributes.h"
#include "managed/engine/core/Binding.h"
#include "managed/engine/core/Debug.h"
#include "managed/engine/core/EngineMetadata.h"
#include "managed/engine/imgui/Event.h"
#include "platform/pravik/Throw.h"

namespace TavroEngine
{

namespace
{
Binding<float()> s_GetCursorFlashSpeed("TavroEngine.GUISettings::Internal_GetCursorFlashSpeed()");

// The index keys, by standard style in field order.
constexpr const char* kStandardKeys[GUISkin::kStandardStyleCount] = {
    "box",
    "button",
    "toggle",
    "label",
    "textfield",
    "textarea",
    "window",
    "horizontalslider",
    "horizontalsliderthumb",
    "verticalslider",
    "verticalsliderthumb",
    "horizontalscrollbar",
    "horizontalscrollbarthumb",
    "horizontalscrollbarleftbutton",
    "horizontalscrollbarrightbutton",
    "verticalscrollbar",
    "verticalscrollbarthumb",
    "verticalscrollbarupbutton",
    "verticalscrollbardownbutton",
    "scrollview",
};
// The order the index is built in (so the order it is walked in): box,
// button, toggle, label, window, then the rest in field order.
constexpr int32_t kIndexOrder[GUISkin::kStandardStyleCount] = {0,  1,  2,  3,  6,  4,  5,  7,  8,  9,
                                                               10, 11, 12, 13, 14, 15, 16, 17, 18, 19};

// Custom names and looked-up names both pass through here, so "MyButton" and "mybutton" meet in
// one entry. The standard keys skip it because they are written in lower case already. The name
// must not be null; both callers test it first.
System::String* Key(System::String* name)
{
    return name->ToLower();
}

// A skin is an asset: its private fields are stored with it.
const pravik::AttributeDecl kSkinStored[] = {{&pravik::ClassOf<SerializeField>}};

pravik::FieldInfo kSettingsFields[] = {
    PRAVIK_FIELD_ATTR(GUISettings, wordSelectOnDoubleClick, pravik::kFieldPrivate, kSkinStored),
    PRAVIK_FIELD_ATTR(GUISettings, lineSelectOnTripleClick, pravik::kFieldPrivate, kSkinStored),
    PRAVIK_FIELD_ATTR(GUISettings, cursorColor, pravik::kFieldPrivate, kSkinStored),
    PRAVIK_FIELD_ATTR(GUISettings, cursorFlashSpeed, pravik::kFieldPrivate, kSkinStored),
    PRAVIK_FIELD_ATTR(GUISettings, selectionColor, pravik::kFieldPrivate, kSkinStored),
};
pravik::MethodInfo kSettingsMethods[] = {
    PRAVIK_CTOR(GUISettings, pravik::kMethodPublic),
    PRAVIK_METHOD(GUISettings, get_wordSelectOnDoubleClick, kAccessorMethod),
    PRAVIK_METHOD(GUISettings, get_lineSelectOnTripleClick, kAccessorMethod),
    PRAVIK_METHOD(GUISettings, get_cursorColor, kAccessorMethod),
    PRAVIK_METHOD(GUISettings, get_cursorFlashSpeed, kAccessorMethod),
    PRAVIK_METHOD(GUISettings, get_selectionColor, kAccessorMethod),
    PRAVIK_METHOD(GUISettings, Internal_GetCursorFlashSpeed, kPrivateStatic),
};

#define TAVRO_SKIN_STYLE_FIELD(name) PRAVIK_FIELD_ATTR(GUISkin, name, pravik::kFieldPrivate, kSkinStored)
// The fields marked with kSkinStored are the skin's saved state. m_Styles is flagged as not
// serialized because BuildStyleCache can remake it from them, so the index may be null while the
// styles are there.
pravik::FieldInfo kSkinFields[] = {
    PRAVIK_FIELD_ATTR(GUISkin, font, pravik::kFieldPrivate, kSkinStored),
    TAVRO_SKIN_STYLE_FIELD(box),
    TAVRO_SKIN_STYLE_FIELD(button),
    TAVRO_SKIN_STYLE_FIELD(toggle),
    TAVRO_SKIN_STYLE_FIELD(label),
    TAVRO_SKIN_STYLE_FIELD(textField),
    TAVRO_SKIN_STYLE_FIELD(textArea),
    TAVRO_SKIN_STYLE_FIELD(window),
    TAVRO_SKIN_STYLE_FIELD(horizontalSlider),
    TAVRO_SKIN_STYLE_FIELD(horizontalSliderThumb),
    TAVRO_SKIN_STYLE_FIELD(verticalSlider),
    TAVRO_SKIN_STYLE_FIELD(verticalSliderThumb),
    TAVRO_SKIN_STYLE_FIELD(horizontalScrollbar),
    TAVRO_SKIN_STYLE_FIELD(horizontalScrollbarThumb),
    TAVRO_SKIN_STYLE_FIELD(horizontalScrollbarLeftButton),
    TAVRO_SKIN_STYLE_FIELD(horizontalScrollbarRightButton),
    TAVRO_SKIN_STYLE_FIELD(verticalScrollbar),
    TAVRO_SKIN_STYLE_FIELD(verticalScrollbarThumb),
    TAVRO_SKIN_STYLE_FIELD(verticalScrollbarUpButton),
    TAVRO_SKIN_STYLE_FIELD(verticalScrollbarDownButton),
    TAVRO_SKIN_STYLE_FIELD(scrollView),
    PRAVIK_FIELD_ATTR(GUISkin, m_CustomStyles, pravik::kFieldAssembly, kSkinStored),
    PRAVIK_FIELD_ATTR(GUISkin, settings, pravik::kFieldPrivate, kSkinStored),
    PRAVIK_FIELD(GUISkin, m_Styles, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_STATIC_FIELD(GUISkin, ms_Error, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(GUISkin, m_SkinChanged, pravik::kFieldAssembly),
    PRAVIK_STATIC_FIELD(GUISkin, current, pravik::kFieldAssembly),
};
#undef TAVRO_SKIN_STYLE_FIELD
pravik::MethodInfo kSkinMethods[] = {
    PRAVIK_CTOR(GUISkin, pravik::kMethodPublic),
    PRAVIK_METHOD(GUISkin, OnEnable, pravik::kMethodPrivate),
    PRAVIK_METHOD(GUISkin, get_font, kAccessorMethod),
    PRAVIK_METHOD(GUISkin, set_font, kAccessorMethod),
    PRAVIK_METHOD(GUISkin, get_box, kAccessorMethod),
    PRAVIK_METHOD(GUISkin, get_button, kAccessorMethod),
    PRAVIK_METHOD(GUISkin, get_label, kAccessorMethod),
    PRAVIK_METHOD(GUISkin, get_window, kAccessorMethod),
    PRAVIK_METHOD(GUISkin, get_customStyles, kAccessorMethod),
    PRAVIK_METHOD(GUISkin, set_customStyles, kAccessorMethod),
    PRAVIK_METHOD(GUISkin, get_settings, kAccessorMethod),
    PRAVIK_METHOD(GUISkin, get_error, kStaticAccessor),
    PRAVIK_METHOD(GUISkin, Apply, pravik::kMethodAssembly),
    PRAVIK_METHOD(GUISkin, BuildStyleCache, pravik::kMethodPrivate),
    PRAVIK_METHOD(GUISkin, FindStyle, kPublicMethod),
    PRAVIK_METHOD(GUISkin, GetStyle, kPublicMethod),
    PRAVIK_METHOD(GUISkin, MakeCurrent, pravik::kMethodAssembly),
    PRAVIK_METHOD(GUISkin, GetEnumerator, kPublicMethod),
};
pravik::FieldInfo kStyleEnumeratorFields[] = {
    PRAVIK_FIELD(GUISkin::StyleEnumerator, styles, pravik::kFieldPrivate),
    PRAVIK_FIELD(GUISkin::StyleEnumerator, position, pravik::kFieldPrivate),
};
pravik::MethodInfo kStyleEnumeratorMethods[] = {
    PRAVIK_METHOD(GUISkin::StyleEnumerator, get_Current, kVirtualMethod | pravik::kMethodSpecialName),
    PRAVIK_METHOD(GUISkin::StyleEnumerator, MoveNext, kVirtualMethod),
    PRAVIK_METHOD(GUISkin::StyleEnumerator, Reset, kVirtualMethod),
};
// Lists the interface for the runtime, since GetEnumerator hands the object out only as an
// IEnumerator.
const pravik::ClassGetter kStyleEnumeratorInterfaces[] = {&pravik::ClassOf<System::Collections::IEnumerator>};
pravik::MethodInfo kSkinChangedMethods[] = {
    PRAVIK_DELEGATE_METHODS(kVirtualMethod, GUISkin::SkinChangedDelegate),
};
} // namespace

PRAVIK_DEFINE_CLASS(GUISettings,
                    {.image = kEngineImage,
                     .nameSpace = "TavroEngine",
                     .name = "GUISettings",
                     .flags = pravik::kTypePublic | pravik::kTypeSealed | pravik::kTypeSerializable,
                     .fields = kSettingsFields,
                     .methods = kSettingsMethods});
PRAVIK_DEFINE_CLASS(GUISkin, {.image = kEngineImage,
                              .nameSpace = "TavroEngine",
                              .name = "GUISkin",
                              .flags = pravik::kTypePublic | pravik::kTypeSerializable,
                              .fields = kSkinFields,
                              .methods = kSkinMethods});
PRAVIK_DEFINE_CLASS(GUISkin::SkinChangedDelegate, {.image = kEngineImage,
                                                   .nameSpace = "",
                                                   .name = "SkinChangedDelegate",
                                                   .declaringType = &pravik::ClassOf<GUISkin>,
                                                   .flags = pravik::kTypeNestedAssembly | pravik::kTypeSealed,
                                                   .methods = kSkinChangedMethods});
PRAVIK_DEFINE_CLASS(GUISkin::StyleEnumerator, {.image = kEngineImage,
                                               .nameSpace = "",
                                               .name = "StyleEnumerator",
                                               .declaringType = &pravik::ClassOf<GUISkin>,
                                               .flags = pravik::kTypeNestedPrivate | pravik::kTypeSealed,
                                               .interfaces = kStyleEnumeratorInterfaces,
                                               .fields = kStyleEnumeratorFields,
                                               .methods = kStyleEnumeratorMethods});

// Shared by all skins and made at the first get_error call.
GUIStyle* GUISkin::ms_Error = nullptr;
GUISkin::SkinChangedDelegate* GUISkin::m_SkinChanged = nullptr;
// Null until the first MakeCurrent. A destroyed skin can remain here, so users test it with the
// engine's own conversion to bool and not just against null.
GUISkin* GUISkin::current = nullptr;

// --- GUISettings ---

void GUISettings::Ctor()
{
    // The defaults are set before the base constructor runs, the order in which C# runs field
    // initializers.
    wordSelectOnDoubleClick = true;
    lineSelectOnTripleClick = true;
    cursorColor = Color(1.0f, 1.0f, 1.0f, 1.0f);
    // A negative value means that no speed is stored: with -1 get_cursorFlashSpeed asks the
    // platform, while a stored 0 is returned as it is.
    cursorFlashSpeed = -1.0f;
    selectionColor = Color(0.5f, 0.5f, 1.0f, 1.0f);
    pravik::Object::Ctor();
}

float GUISettings::get_cursorFlashSpeed()
{
    // A NaN fails the test too and falls back to the platform's speed.
    if (cursorFlashSpeed >= 0.0f)
        return cursorFlashSpeed;
    return Internal_GetCursorFlashSpeed();
}

float GUISettings::Internal_GetCursorFlashSpeed()
{
    return s_GetCursorFlashSpeed();
}

// --- GUISkin ---

void GUISkin::Ctor()
{
    settings = pravik::New<GUISettings>();
    ScriptableObject::Ctor();
    // One empty slot rather than a null array, so Apply has nothing to log for a new skin;
    // BuildStyleCache passes over the slot.
    m_CustomStyles = pravik::Array<GUIStyle*>::New(1);
}

void GUISkin::OnEnable()
{
    Apply();
}

// Returns a reference to the field itself, so BuildStyleCache can fill a missing style through it.
// The list must keep the order of kStandardKeys, since both are read with the same index: 4 is
// textField here and "textfield" there. The index is not checked and must lie in 0 to 19.
GUIStyle*& GUISkin::StandardStyle(int32_t i)
{
    GUIStyle** fields[kStandardStyleCount] = {&box,
                                              &button,
                                              &toggle,
                                              &label,
                                              &textField,
                                              &textArea,
                                              &window,
                                              &horizontalSlider,
                                              &horizontalSliderThumb,
                                              &verticalSlider,
                                              &verticalSliderThumb,
                                              &horizontalScrollbar,
                                              &horizontalScrollbarThumb,
                                              &horizontalScrollbarLeftButton,
                                              &horizontalScrollbarRightButton,
                                              &verticalScrollbar,
                                              &verticalScrollbarThumb,
                                              &verticalScrollbarUpButton,
                                              &verticalScrollbarDownButton,
                                              &scrollView};
    return *fields[i];
}

const char* GUISkin::StandardStyleKey(int32_t i)
{
    return kStandardKeys[i];
}

// field refers to a member of this skin, so the new style is in place when Apply rebuilds the
// index. A null value does not last: the rebuild puts a new style in the field. A style given here
// also has its name overwritten with the field's key.
void GUISkin::SetStandard(GUIStyle*& field, GUIStyle* value)
{
    field = value;
    Apply();
}

void GUISkin::set_font(Object* value)
{
    font = value;
    // Only the current skin passes its font on at once. Any other skin just stores it, and
    // MakeCurrent hands it over later.
    if (Object::op_Equality(current, this))
        GUIStyle::SetDefaultFont(value);
    Apply();
}

// Null is accepted: Apply logs it, and the index then holds the standard styles alone.
void GUISkin::set_customStyles(pravik::Array<GUIStyle*>* value)
{
    m_CustomStyles = value;
    Apply();
}

// Creates the style but does not dress it; the red text and the height stretching come from
// BuildStyleCache.
GUIStyle* GUISkin::get_error()
{
    if (ms_Error == nullptr)
        ms_Error = pravik::New<GUIStyle>();
    return ms_Error;
}

void GUISkin::Apply()
{
    // The message does not stop the work, because BuildStyleCache copes with a missing array.
    if (m_CustomStyles == nullptr)
        Debug::Log(System::String::New("The skin has no custom style array."));
    BuildStyleCache();
}

void GUISkin::BuildStyleCache()
{
    // Must come before the indexing loop, which calls set_name on each standard style and would
    // meet a null otherwise.
    for (int32_t i = 0; i < kStandardStyleCount; ++i)
        if (StandardStyle(i) == nullptr)
            StandardStyle(i) = pravik::New<GUIStyle>();

    m_Styles = pravik::New<System::Collections::Generic::Dictionary<System::String*, GUIStyle*>>();
    for (int32_t i : kIndexOrder)
    {
        System::String* key = System::String::New(kStandardKeys[i]);
        m_Styles->set_Item(key, StandardStyle(i));
        // Renames the style object itself. If one object serves as both button and toggle, both
        // keys find it, but its name ends as "toggle", the later of the two in kIndexOrder.
        StandardStyle(i)->set_name(key);
    }
    if (m_CustomStyles != nullptr)
    {
        // Runs after the standard styles so that a custom style wins a shared name. With a custom
        // style named "Box", FindStyle("BOX") gives the custom one, while get_box still returns
        // the field.
        for (uint32_t i = 0; i < m_CustomStyles->Length(); ++i)
        {
            GUIStyle* style = m_CustomStyles->Data()[i];
            if (style == nullptr)
                continue;
            System::String* name = style->get_name();
            // A style without a name cannot be looked up; the rest of the skin
            // stays usable.
            if (name == nullptr)
            {
                Debug::LogError(
                    System::String::New("A custom style of the skin has no name; it is left out."));
                continue;
            }
            m_Styles->set_Item(Key(name), style);
        }
    }
    // Set again at each rebuild of any skin, so changes made elsewhere to these two properties of
    // the shared style last only until the next one.
    GUIStyle* error = get_error();
    error->set_stretchHeight(true);
    error->get_normal()->set_textColor(Color(1.0f, 0.0f, 0.0f, 1.0f));
}

GUIStyle* GUISkin::FindStyle(System::String* styleName)
{
    // An engine object can be destroyed while its managed part is still reachable; the conversion
    // to bool tells the two apart, which a pointer test cannot.
    if (!Object::op_Implicit(this))
    {
        Debug::LogError(System::String::New("The skin was destroyed; it has no styles."));
        return nullptr;
    }
    if (m_Styles == nullptr)
        BuildStyleCache();
    GUIStyle* style = nullptr;
    // Key calls a method on the name, so a null name skips the lookup and ends as not found.
    if (styleName != nullptr)
        m_Styles->TryGetValue(Key(styleName), &style);
    return style;
}

// Never returns null, so callers can use the result directly. The warning is written at each
// failed call, not once per name.
GUIStyle* GUISkin::GetStyle(System::String* styleName)
{
    if (GUIStyle* style = FindStyle(styleName))
        return style;
    // Outside event handling there may be no current event, and the message then says "none".
    Event* event = Event::get_current();
    System::String* eventType =
        event != nullptr ? pravik::Box(event->get_type())->ToString() : System::String::New("none");
    Debug::LogWarning(System::String::Format("Unable to find style '{0}' in skin '{1}' {2}", styleName,
                                             get_name(), eventType));
    return get_error();
}

GUIStyle* GUIStyleFromName(System::String* name)
{
    // The conversion to bool covers both a skin that was never set and one that was destroyed.
    if (Object::op_Implicit(GUISkin::current))
        return GUISkin::current->GetStyle(name);
    Debug::LogError(System::String::New("There is no current GUI skin to look the style up in."));
    return GUISkin::get_error();
}

// The order matters to listeners: when the delegate runs, current and the default font already
// belong to this skin. The font is passed on even when null. Listeners are called even if this
// skin was current before, and the index is not rebuilt here.
void GUISkin::MakeCurrent()
{
    current = this;
    GUIStyle::SetDefaultFont(font);
    if (m_SkinChanged != nullptr)
        m_SkinChanged->Invoke();
}

pravik::Array<GUIStyle*>* GUISkin::Styles()
{
    if (m_Styles == nullptr)
        BuildStyleCache();
    // Sized by keys, not by distinct styles. Two custom styles with new names make 22 entries; if
    // one of them is named "Box" it replaces a standard entry and there are 21. A style indexed
    // under two keys appears twice.
    auto* styles = pravik::Array<GUIStyle*>::New(static_cast<uint32_t>(m_Styles->get_Count()));
    uint32_t i = 0;
    for (auto pair : *m_Styles)
        styles->Data()[i++] = pair.value;
    return styles;
}

// The array is filled here, at the call, and not at the first MoveNext.
System::Collections::IEnumerator* GUISkin::GetEnumerator()
{
    return pravik::New<StyleEnumerator>(Styles());
}

void GUISkin::StyleEnumerator::Ctor(pravik::Array<GUIStyle*>* indexed)
{
    pravik::Object::Ctor();
    styles = indexed;
    // One before the first element, so MoveNext has to be called before get_Current.
    position = -1;
}

bool GUISkin::StyleEnumerator::MoveNext()
{
    // The position stops at the length, so further calls after the end keep returning false. With
    // two styles it goes from -1 to 0, 1 and 2, giving true, true, false. The length is cast to
    // signed because in an unsigned comparison -1 would become the largest value and the walk
    // would end before it began.
    if (position < static_cast<int32_t>(styles->Length()))
        ++position;
    return position < static_cast<int32_t>(styles->Length());
}

pravik::Object* GUISkin::StyleEnumerator::get_Current()
{
    // Rejects both resting places, -1 before the start and the length after the end, before the
    // array is read.
    if (position < 0 || position >= static_cast<int32_t>(styles->Length()))
        pravik::ThrowInvalidOperation("Enumeration has either not started or has already finished.");
    return styles->Data()[position];
}

} // namespace TavroEngine
