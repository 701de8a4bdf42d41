/*
 * Describes the font settings record to the type system, builds one with usable defaults and
 * repairs its sizes after loading. The setters store whatever they are given; within this class
 * only OnAfterDeserialize enforces the size ranges, so a value set at run time stays unclamped
 * until the record is next loaded.
 */
#include "managed/ui/text/FontSettings.h"

#include "managed/engine/core/Attributes.h"
#include "managed/engine/math/Mathf.h"
#include "managed/ui/UiMetadata.h"

namespace TavroEngine::UI
{

namespace
{
// Each use defines a two-entry attribute list that marks the field as serialized and gives the
// name it was formerly saved under. Data saved with the key "font" thus still finds m_Font;
// changing one of these strings would break that match.
#define TAVRO_FORMER_NAME(name, text)                                                                        \
    const pravik::AttributeDecl name[] = {                                                                   \
        PRAVIK_ATTRIBUTE(SerializeField),                                                                    \
        PRAVIK_ATTRIBUTE(Serialization::FormerlySerializedAsAttribute, System::String::New(text)),           \
    }
TAVRO_FORMER_NAME(kFontAttributes, "font");
TAVRO_FORMER_NAME(kSizeAttributes, "fontSize");
TAVRO_FORMER_NAME(kStyleAttributes, "fontStyle");
TAVRO_FORMER_NAME(kAlignmentAttributes, "alignment");
TAVRO_FORMER_NAME(kRichTextAttributes, "richText");
#undef TAVRO_FORMER_NAME
// Shared by the fields that have no former name to honour.
const pravik::AttributeDecl kSettingSerialized[] = {PRAVIK_ATTRIBUTE(SerializeField)};
const pravik::ClassGetter kSettingsInterfaces[] = {&pravik::ClassOf<ISerializationCallbackReceiver>};
pravik::FieldInfo kSettingsFields[] = {
    PRAVIK_FIELD_ATTR(FontSettings, m_Font, pravik::kFieldPrivate, kFontAttributes),
    PRAVIK_FIELD_ATTR(FontSettings, m_FontSize, pravik::kFieldPrivate, kSizeAttributes),
    PRAVIK_FIELD_ATTR(FontSettings, m_FontStyle, pravik::kFieldPrivate, kStyleAttributes),
    PRAVIK_FIELD_ATTR(FontSettings, m_AutoSize, pravik::kFieldPrivate, kSettingSerialized),
    PRAVIK_FIELD_ATTR(FontSettings, m_AutoSizeMin, pravik::kFieldPrivate, kSettingSerialized),
    PRAVIK_FIELD_ATTR(FontSettings, m_AutoSizeMax, pravik::kFieldPrivate, kSettingSerialized),
    PRAVIK_FIELD_ATTR(FontSettings, m_Alignment, pravik::kFieldPrivate, kAlignmentAttributes),
    PRAVIK_FIELD_ATTR(FontSettings, m_AlignToGlyphBounds, pravik::kFieldPrivate, kSettingSerialized),
    PRAVIK_FIELD_ATTR(FontSettings, m_RichText, pravik::kFieldPrivate, kRichTextAttributes),
    PRAVIK_FIELD_ATTR(FontSettings, m_HorizontalWrap, pravik::kFieldPrivate, kSettingSerialized),
    PRAVIK_FIELD_ATTR(FontSettings, m_VerticalClip, pravik::kFieldPrivate, kSettingSerialized),
    PRAVIK_FIELD_ATTR(FontSettings, m_LineSpacingScale, pravik::kFieldPrivate, kSettingSerialized),
};
// Yields the getter and setter entries together, so a property cannot be listed with only one of
// them.
#define TAVRO_SETTING(getter, setter)                                                                        \
    PRAVIK_METHOD(FontSettings, getter, kUiAccessor), PRAVIK_METHOD(FontSettings, setter, kUiAccessor)
pravik::MethodInfo kSettingsMethods[] = {
    PRAVIK_CTOR(FontSettings, kUiPublicMethod),
    PRAVIK_METHOD(FontSettings, StandardFontSettings, kUiStaticMethod),
    TAVRO_SETTING(get_font, set_font),
    TAVRO_SETTING(get_fontSize, set_fontSize),
    TAVRO_SETTING(get_fontStyle, set_fontStyle),
    TAVRO_SETTING(get_autoSize, set_autoSize),
    TAVRO_SETTING(get_autoSizeMin, set_autoSizeMin),
    TAVRO_SETTING(get_autoSizeMax, set_autoSizeMax),
    TAVRO_SETTING(get_alignment, set_alignment),
    TAVRO_SETTING(get_alignToGlyphBounds, set_alignToGlyphBounds),
    TAVRO_SETTING(get_richText, set_richText),
    TAVRO_SETTING(get_horizontalWrap, set_horizontalWrap),
    TAVRO_SETTING(get_verticalClip, set_verticalClip),
    TAVRO_SETTING(get_lineSpacingScale, set_lineSpacingScale),
    PRAVIK_METHOD(FontSettings, OnBeforeSerialize, kUiVirtualMethod),
    PRAVIK_METHOD(FontSettings, OnAfterDeserialize, kUiVirtualMethod),
};
#undef TAVRO_SETTING
} // namespace

PRAVIK_DEFINE_CLASS(FontSettings,
                    {.image = kUiImage,
                     .nameSpace = "TavroEngine.UI",
                     .name = "FontSettings",
                     .flags = pravik::kTypePublic | pravik::kTypeSealed | pravik::kTypeSerializable,
                     .interfaces = kSettingsInterfaces,
                     .fields = kSettingsFields,
                     .methods = kSettingsMethods});

// Every call makes a new record, so a caller may change it without touching another text's
// settings. The font is not set and stays null until the caller supplies one.
FontSettings* FontSettings::StandardFontSettings()
{
    auto* settings = pravik::New<FontSettings>();
    settings->m_FontSize = 14;
    settings->m_FontStyle = FontStyle::Normal;
    settings->m_AutoSize = false;
    // The defaults already keep the order that loading enforces, 10 <= 14 <= 40 <= 300, so a save
    // and load leaves them unchanged.
    settings->m_AutoSizeMin = 10;
    settings->m_AutoSizeMax = 40;
    settings->m_Alignment = TextAnchor::UpperLeft;
    settings->m_AlignToGlyphBounds = false;
    settings->m_RichText = true;
    settings->m_HorizontalWrap = TextOverflow::Contain;
    settings->m_VerticalClip = TextOverflow::Contain;
    // The constructor leaves this at 0, which would give the lines no height; 1 keeps the font's
    // own line height.
    settings->m_LineSpacingScale = 1.0f;
    return settings;
}

void FontSettings::OnAfterDeserialize()
{
    // The size must be clamped first because it limits both bounds. With a loaded size of 400 left
    // as it is, the upper bound would be clamped to the inverted range 400 to 300.
    m_FontSize = Mathf::Clamp(m_FontSize, 0, kMaximumFontSize);
    // Afterwards 0 <= minimum <= size <= maximum <= 300 holds, whether or not best fit is on. A
    // loaded size of 20 with bounds 30 and 15 ends with both bounds at 20; a size of 400 with
    // bounds 10 and 350 becomes 300 with bounds 10 and 300.
    m_AutoSizeMin = Mathf::Clamp(m_AutoSizeMin, 0, m_FontSize);
    m_AutoSizeMax = Mathf::Clamp(m_AutoSizeMax, m_FontSize, kMaximumFontSize);
}

} // namespace TavroEngine::UI
