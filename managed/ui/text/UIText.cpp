#include "managed/ui/text/UIText.h"

#include "managed/engine/core/Attributes.h"
#include "managed/engine/core/RectTransform.h"
#include "managed/engine/math/Mathf.h"
#include "managed/engine/rendering/Canvas.h"
#include "managed/engine/rendering/Material.h"
#include "managed/engine/rendering/Texture.h"
#include "managed/ui/UiMetadata.h"
#include "managed/ui/graphics/VertexHelper.h"
#include "managed/ui/rebuild/CanvasRebuildRegistry.h"
#include "managed/ui/text/FontRebuildTracker.h"
#include "platform/pravik/collections/Equality.h"

namespace TavroEngine::UI
{

namespace
{
const pravik::AttributeDecl kSettingsAttributes[] = {PRAVIK_ATTRIBUTE(SerializeField)};
const pravik::AttributeDecl kTextAttributes[] = {
    PRAVIK_ATTRIBUTE(SerializeField),
    PRAVIK_ATTRIBUTE(TextAreaAttribute, 3, 10),
};
const pravik::AttributeDecl kUITextAttributes[] = {
    PRAVIK_ATTRIBUTE(ComponentMenuPath, System::String::New("UI/Text"), 10),
};
const pravik::ClassGetter kUITextInterfaces[] = {&pravik::ClassOf<ILayoutSizeSource>};
constexpr uint16_t kNotSerialized = pravik::kFieldPrivate | pravik::kFieldNotSerialized;
pravik::FieldInfo kUITextFields[] = {
    PRAVIK_FIELD_ATTR(UIText, m_FontSettings, pravik::kFieldPrivate, kSettingsAttributes),
    PRAVIK_FIELD_ATTR(UIText, m_Text, pravik::kFieldFamily, kTextAttributes),
    PRAVIK_FIELD(UIText, m_TextGenerator, kNotSerialized),
    PRAVIK_FIELD(UIText, m_LayoutGenerator, kNotSerialized),
    PRAVIK_FIELD(UIText, m_SuppressTextureCallback, pravik::kFieldFamily | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(UIText, m_QuadScratch, kNotSerialized),
};
#define TAVRO_TEXT_SETTING(name)                                                                             \
    PRAVIK_METHOD(UIText, get_##name, kUiAccessor), PRAVIK_METHOD(UIText, set_##name, kUiAccessor)
pravik::MethodInfo kUITextMethods[] = {
    PRAVIK_CTOR(UIText, pravik::kMethodFamily),
    PRAVIK_METHOD(UIText, get_textGenerator, kUiAccessor),
    PRAVIK_METHOD(UIText, get_layoutGenerator, kUiAccessor),
    PRAVIK_METHOD(UIText, get_primaryTexture, kUiVirtualMethod | pravik::kMethodSpecialName),
    PRAVIK_METHOD(UIText, FontTextureRebuilt, kUiPublicMethod),
    TAVRO_TEXT_SETTING(font),
    PRAVIK_METHOD(UIText, get_text, kUiVirtualMethod | pravik::kMethodSpecialName),
    PRAVIK_METHOD(UIText, set_text, kUiVirtualMethod | pravik::kMethodSpecialName),
    TAVRO_TEXT_SETTING(richText),
    TAVRO_TEXT_SETTING(autoSize),
    TAVRO_TEXT_SETTING(autoSizeMin),
    TAVRO_TEXT_SETTING(autoSizeMax),
    TAVRO_TEXT_SETTING(alignment),
    TAVRO_TEXT_SETTING(alignToGlyphBounds),
    TAVRO_TEXT_SETTING(fontSize),
    TAVRO_TEXT_SETTING(horizontalWrap),
    TAVRO_TEXT_SETTING(verticalClip),
    TAVRO_TEXT_SETTING(lineSpacingScale),
    TAVRO_TEXT_SETTING(fontStyle),
    PRAVIK_METHOD(UIText, get_pixelsPerUnit, kUiAccessor),
    PRAVIK_METHOD(UIText, BuildGenerationSettings, kUiPublicMethod),
    PRAVIK_METHOD(UIText, AnchorPivot, kUiStaticMethod),
    PRAVIK_METHOD(UIText, MeasureHorizontalInput, kUiVirtualMethod),
    PRAVIK_METHOD(UIText, MeasureVerticalInput, kUiVirtualMethod),
    PRAVIK_METHOD(UIText, MinimumWidth, kUiVirtualMethod),
    PRAVIK_METHOD(UIText, PreferredWidth, kUiVirtualMethod),
    PRAVIK_METHOD(UIText, FlexibleWidth, kUiVirtualMethod),
    PRAVIK_METHOD(UIText, MinimumHeight, kUiVirtualMethod),
    PRAVIK_METHOD(UIText, PreferredHeight, kUiVirtualMethod),
    PRAVIK_METHOD(UIText, FlexibleHeight, kUiVirtualMethod),
    PRAVIK_METHOD(UIText, LayoutPriority, kUiVirtualMethod),
    PRAVIK_METHOD(UIText, ApplyGeometry, kUiHookMethod),
    PRAVIK_METHOD(UIText, PopulateGeometry, kUiHookMethod),
    PRAVIK_METHOD(UIText, OnEnable, kUiHookMethod),
    PRAVIK_METHOD(UIText, OnDisable, kUiHookMethod),
};
#undef TAVRO_TEXT_SETTING

bool IsNullOrEmpty(System::String* text)
{
    return text == nullptr || text->get_Length() == 0;
}

// The anchor points of the nine alignments, row by row from the top left.
const Vector2 kAnchorPivots[] = {
    {0.0f, 1.0f}, {0.5f, 1.0f}, {1.0f, 1.0f}, {0.0f, 0.5f}, {0.5f, 0.5f},
    {1.0f, 0.5f}, {0.0f, 0.0f}, {0.5f, 0.0f}, {1.0f, 0.0f},
};
} // namespace

PRAVIK_DEFINE_CLASS(UIText, {.image = kUiImage,
                             .nameSpace = "TavroEngine.UI",
                             .name = "UIText",
                             .interfaces = kUITextInterfaces,
                             .fields = kUITextFields,
                             .methods = kUITextMethods,
                             .attributes = kUITextAttributes});

void UIText::Ctor()
{
    m_FontSettings = FontSettings::StandardFontSettings();
    m_Text = System::String::New("");
    m_QuadScratch = pravik::Array<UIVertex>::New(4);
    ClippableGraphic::Ctor();
    set_legacyMeshPath(false);
}

TextGenerator* UIText::get_textGenerator()
{
    if (m_TextGenerator == nullptr)
    {
        m_TextGenerator = pravik::New<TextGenerator>(IsNullOrEmpty(m_Text) ? kDefaultGeneratorCapacity
                                                                           : m_Text->get_Length());
    }
    return m_TextGenerator;
}

TextGenerator* UIText::get_layoutGenerator()
{
    if (m_LayoutGenerator == nullptr)
        m_LayoutGenerator = pravik::New<TextGenerator>(kDefaultGeneratorCapacity);
    return m_LayoutGenerator;
}

Texture* UIText::get_primaryTexture()
{
    Font* font = get_font();
    if (TavroEngine::Object::op_Implicit(font))
    {
        Material* material = font->get_material();
        if (TavroEngine::Object::op_Implicit(material) &&
            TavroEngine::Object::op_Implicit(material->get_mainTexture()))
            return material->get_mainTexture();
    }
    if (TavroEngine::Object::op_Implicit(m_MaterialOverride))
        return m_MaterialOverride->get_mainTexture();
    return ClippableGraphic::get_primaryTexture();
}

// A rebuild that arrives during the registry's own stages is drawn in the
// same frame; at any other time it waits for the next one.
void UIText::FontTextureRebuilt()
{
    if (HasBeenDestroyed())
    {
        FontRebuildTracker::UntrackText(this);
        return;
    }
    if (m_SuppressTextureCallback)
        return;
    get_textGenerator()->Invalidate();
    if (!IsActiveAndEnabled())
        return;
    if (CanvasRebuildRegistry::IsRebuildingLayout() || CanvasRebuildRegistry::IsRebuildingGraphics())
        ApplyGeometry();
    else
        MarkAllDirty();
}

void UIText::set_font(Font* value)
{
    if (TavroEngine::Object::op_Equality(get_font(), value))
        return;
    FontRebuildTracker::UntrackText(this);
    m_FontSettings->set_font(value);
    FontRebuildTracker::TrackText(this);
    MarkAllDirty();
}

// An emptied text changes its preferred size as much as any other edit, so
// it marks layout as well as geometry.
void UIText::set_text(System::String* value)
{
    if (IsNullOrEmpty(value))
    {
        if (IsNullOrEmpty(m_Text))
            return;
        m_Text = System::String::New("");
        MarkGeometryDirty();
        MarkLayoutDirty();
        return;
    }
    if (System::String::Equals(m_Text, value))
        return;
    m_Text = value;
    MarkGeometryDirty();
    MarkLayoutDirty();
}

template <typename T>
void UIText::SetSetting(T (FontSettings::*getter)(), void (FontSettings::*setter)(T), T value,
                        bool marksLayout)
{
    if (pravik::DefaultEquals((m_FontSettings->*getter)(), value))
        return;
    (m_FontSettings->*setter)(value);
    MarkGeometryDirty();
    if (marksLayout)
        MarkLayoutDirty();
}

void UIText::set_richText(bool value)
{
    SetSetting(&FontSettings::get_richText, &FontSettings::set_richText, value, true);
}
void UIText::set_autoSize(bool value)
{
    SetSetting(&FontSettings::get_autoSize, &FontSettings::set_autoSize, value, true);
}
void UIText::set_autoSizeMin(int32_t value)
{
    SetSetting(&FontSettings::get_autoSizeMin, &FontSettings::set_autoSizeMin, value, true);
}
void UIText::set_autoSizeMax(int32_t value)
{
    SetSetting(&FontSettings::get_autoSizeMax, &FontSettings::set_autoSizeMax, value, true);
}
void UIText::set_alignment(TextAnchor value)
{
    SetSetting(&FontSettings::get_alignment, &FontSettings::set_alignment, value, true);
}
// Glyph bounds move the quads inside the same box: no new size.
void UIText::set_alignToGlyphBounds(bool value)
{
    SetSetting(&FontSettings::get_alignToGlyphBounds, &FontSettings::set_alignToGlyphBounds, value, false);
}
void UIText::set_fontSize(int32_t value)
{
    SetSetting(&FontSettings::get_fontSize, &FontSettings::set_fontSize, value, true);
}
void UIText::set_horizontalWrap(TextOverflow value)
{
    SetSetting(&FontSettings::get_horizontalWrap, &FontSettings::set_horizontalWrap, value, true);
}
void UIText::set_verticalClip(TextOverflow value)
{
    SetSetting(&FontSettings::get_verticalClip, &FontSettings::set_verticalClip, value, true);
}
void UIText::set_lineSpacingScale(float value)
{
    SetSetting(&FontSettings::get_lineSpacingScale, &FontSettings::set_lineSpacingScale, value, true);
}
void UIText::set_fontStyle(FontStyle value)
{
    SetSetting(&FontSettings::get_fontStyle, &FontSettings::set_fontStyle, value, true);
}

// A fixed-size font was made at one size: asked for another, its quads are
// scaled by the ratio of the two.
float UIText::get_pixelsPerUnit()
{
    Canvas* canvas = get_canvas();
    if (!TavroEngine::Object::op_Implicit(canvas))
        return 1.0f;
    Font* font = get_font();
    if (!TavroEngine::Object::op_Implicit(font) || font->get_dynamic())
        return canvas->get_scaleFactor();
    const int32_t requested = m_FontSettings->get_fontSize();
    const int32_t native = font->get_fontSize();
    if (requested <= 0 || native <= 0)
        return 1.0f;
    return static_cast<float>(native) / static_cast<float>(requested);
}

TextGenerationSettings UIText::BuildGenerationSettings(Vector2 extents)
{
    TextGenerationSettings settings{};
    settings.generationExtents = extents;
    Font* font = get_font();
    if (TavroEngine::Object::op_Implicit(font) && font->get_dynamic())
    {
        settings.fontSize = m_FontSettings->get_fontSize();
        settings.resizeTextMinSize = m_FontSettings->get_autoSizeMin();
        settings.resizeTextMaxSize = m_FontSettings->get_autoSizeMax();
    }
    settings.textAnchor = m_FontSettings->get_alignment();
    settings.layoutFlagB = m_FontSettings->get_alignToGlyphBounds();
    settings.scaleFactor = get_pixelsPerUnit();
    settings.color = get_baseColor();
    settings.font = font;
    settings.pivot = get_rectTransform()->get_pivot();
    settings.richText = m_FontSettings->get_richText();
    settings.lineSpacing = m_FontSettings->get_lineSpacingScale();
    settings.fontStyle = m_FontSettings->get_fontStyle();
    settings.resizeTextForBestFit = m_FontSettings->get_autoSize();
    settings.updateBounds = false;
    settings.horizontalOverflow = m_FontSettings->get_horizontalWrap();
    settings.verticalOverflow = m_FontSettings->get_verticalClip();
    return settings;
}

Vector2 UIText::AnchorPivot(TextAnchor anchor)
{
    const auto index = static_cast<int32_t>(anchor);
    if (index < 0 || index > 8)
        return Vector2(0.0f, 0.0f);
    return kAnchorPivots[index];
}

float UIText::PreferredWidth()
{
    const TextGenerationSettings settings = BuildGenerationSettings(Vector2(0.0f, 0.0f));
    return get_layoutGenerator()->GetPreferredWidth(get_text(), settings) / get_pixelsPerUnit();
}

float UIText::PreferredHeight()
{
    const TextGenerationSettings settings =
        BuildGenerationSettings(Vector2(get_rectTransform()->get_rect().get_width(), 0.0f));
    return get_layoutGenerator()->GetPreferredHeight(get_text(), settings) / get_pixelsPerUnit();
}

void UIText::ApplyGeometry()
{
    if (!TavroEngine::Object::op_Implicit(get_font()))
        return;
    ClippableGraphic::ApplyGeometry();
}

// The generator's last four vertices close the text and are never drawn.
void UIText::PopulateGeometry(VertexHelper* vertices)
{
    if (!TavroEngine::Object::op_Implicit(get_font()))
        return;
    m_SuppressTextureCallback = true;
    RectTransform* rect = get_rectTransform();
    const Rect box = rect->get_rect();
    get_textGenerator()->Populate(get_text(), BuildGenerationSettings(box.get_size()));

    const Vector2 pivot = AnchorPivot(m_FontSettings->get_alignment());
    const Vector2 reference(Mathf::Lerp(box.get_xMin(), box.get_xMax(), pivot.x),
                            Mathf::Lerp(box.get_yMin(), box.get_yMax(), pivot.y));
    const Vector2 snapped = PixelSnapPoint(reference);
    const Vector2 offset(snapped.x - reference.x, snapped.y - reference.y);
    const bool shifted = offset.x != 0.0f || offset.y != 0.0f;

    auto* verts = get_textGenerator()->get_verts();
    const float unitsPerPixel = 1.0f / get_pixelsPerUnit();
    const int32_t count = verts->get_Count() - 4;
    vertices->Clear();
    UIVertex* quad = m_QuadScratch->Data();
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t slot = i & 3;
        quad[slot] = verts->get_Item(i);
        quad[slot].position.x *= unitsPerPixel;
        quad[slot].position.y *= unitsPerPixel;
        quad[slot].position.z *= unitsPerPixel;
        if (shifted)
        {
            quad[slot].position.x += offset.x;
            quad[slot].position.y += offset.y;
        }
        if (slot == 3)
            vertices->AppendQuad(m_QuadScratch);
    }
    m_SuppressTextureCallback = false;
}

void UIText::OnEnable()
{
    ClippableGraphic::OnEnable();
    get_textGenerator()->Invalidate();
    FontRebuildTracker::TrackText(this);
}

void UIText::OnDisable()
{
    FontRebuildTracker::UntrackText(this);
    ClippableGraphic::OnDisable();
}

} // namespace TavroEngine::UI
