#pragma once
// The text graphic: a string and its font settings, laid out by the engine's
// UI text generator and turned into one quad per laid-out character. It
// reports its preferred size to layout and re-meshes when its dynamic
// font's glyph texture is rebuilt.
#include <cstdint>

#include "managed/engine/rendering/TextGenerator.h"
#include "managed/engine/rendering/UIVertex.h"
#include "managed/ui/layout/LayoutInterfaces.h"
#include "managed/ui/masking/ClippableGraphic.h"
#include "managed/ui/text/FontSettings.h"
#include "platform/pravik/Array.h"

namespace TavroEngine::UI
{

class UIText : public ClippableGraphic, public ILayoutSizeSource
{
    PRAVIK_OBJECT(UIText, ClippableGraphic)
public:
    void Ctor();

    // Made on first use, sized for the text.
    TextGenerator* get_textGenerator();
    // For size queries, so that they do not spoil the drawn result.
    TextGenerator* get_layoutGenerator();
    Texture* get_primaryTexture() override;
    // From the font tracker.
    void FontTextureRebuilt();

    Font* get_font() { return m_FontSettings->get_font(); }
    void set_font(Font* value);
    virtual System::String* get_text() { return m_Text; }
    virtual void set_text(System::String* value);

    bool get_richText() { return m_FontSettings->get_richText(); }
    void set_richText(bool value);
    bool get_autoSize() { return m_FontSettings->get_autoSize(); }
    void set_autoSize(bool value);
    int32_t get_autoSizeMin() { return m_FontSettings->get_autoSizeMin(); }
    void set_autoSizeMin(int32_t value);
    int32_t get_autoSizeMax() { return m_FontSettings->get_autoSizeMax(); }
    void set_autoSizeMax(int32_t value);
    TextAnchor get_alignment() { return m_FontSettings->get_alignment(); }
    void set_alignment(TextAnchor value);
    bool get_alignToGlyphBounds() { return m_FontSettings->get_alignToGlyphBounds(); }
    void set_alignToGlyphBounds(bool value);
    int32_t get_fontSize() { return m_FontSettings->get_fontSize(); }
    void set_fontSize(int32_t value);
    TextOverflow get_horizontalWrap() { return m_FontSettings->get_horizontalWrap(); }
    void set_horizontalWrap(TextOverflow value);
    TextOverflow get_verticalClip() { return m_FontSettings->get_verticalClip(); }
    void set_verticalClip(TextOverflow value);
    float get_lineSpacingScale() { return m_FontSettings->get_lineSpacingScale(); }
    void set_lineSpacingScale(float value);
    FontStyle get_fontStyle() { return m_FontSettings->get_fontStyle(); }
    void set_fontStyle(FontStyle value);

    // Generator units per canvas unit.
    float get_pixelsPerUnit();
    TextGenerationSettings BuildGenerationSettings(Vector2 extents);
    // The point of the rect the alignment anchors to, as fractions.
    static Vector2 AnchorPivot(TextAnchor anchor);

    void MeasureHorizontalInput() override {}
    void MeasureVerticalInput() override {}
    float MinimumWidth() override { return 0.0f; }
    float PreferredWidth() override;
    float FlexibleWidth() override { return -1.0f; }
    float MinimumHeight() override { return 0.0f; }
    // At the rect's current width.
    float PreferredHeight() override;
    float FlexibleHeight() override { return -1.0f; }
    int32_t LayoutPriority() override { return 0; }

    // Without a font the renderer keeps the mesh it had.
    void ApplyGeometry() override;
    void PopulateGeometry(VertexHelper* vertices) override;
    void OnEnable() override;
    void OnDisable() override;

    FontSettings* m_FontSettings;
    System::String* m_Text;
    TextGenerator* m_TextGenerator;         // may be null until first used
    TextGenerator* m_LayoutGenerator;       // may be null until first used
    bool m_SuppressTextureCallback;         // set while this text populates its own mesh
    pravik::Array<UIVertex>* m_QuadScratch; // 4 vertices, reused for every quad

    static constexpr int32_t kDefaultGeneratorCapacity = 50;

private:
    // Stores the value and marks geometry (and layout) when it differs.
    template <typename T>
    void SetSetting(T (FontSettings::*getter)(), void (FontSettings::*setter)(T), T value, bool marksLayout);
};

} // namespace TavroEngine::UI
