#pragma once
// TavroEngine.GUISkin and GUISettings: a skin bundles the immediate-mode
// GUI's styles (twenty standard ones and any custom ones) with the text
// editing settings, and indexes them by name ignoring case. One skin at a
// time is current.
#include <cstdint>

#include "managed/engine/core/ScriptableObject.h"
#include "managed/engine/imgui/GUIStyle.h"
#include "platform/pravik/Delegate.h"
#include "platform/pravik/collections/Dictionary.h"

namespace TavroEngine
{

class GUISettings final : public pravik::Object
{
    PRAVIK_OBJECT(GUISettings, pravik::Object)
public:
    void Ctor();
    bool get_wordSelectOnDoubleClick() { return wordSelectOnDoubleClick; }
    bool get_lineSelectOnTripleClick() { return lineSelectOnTripleClick; }
    Color get_cursorColor() { return cursorColor; }
    // The stored speed when it is 0 or more, else the platform's.
    float get_cursorFlashSpeed();
    Color get_selectionColor() { return selectionColor; }
    static float Internal_GetCursorFlashSpeed();

    bool wordSelectOnDoubleClick;
    bool lineSelectOnTripleClick;
    Color cursorColor;
    float cursorFlashSpeed; // negative: the platform's
    Color selectionColor;
};

// A style named in the current skin; without a live current skin an error
// and the skin's error style. (The managed conversion from a string.)
GUIStyle* GUIStyleFromName(System::String* name);

class GUISkin : public ScriptableObject
{
    PRAVIK_OBJECT(GUISkin, ScriptableObject)
public:
    class SkinChangedDelegate final : public pravik::DelegateOf<void()>
    {
        PRAVIK_OBJECT(SkinChangedDelegate, pravik::DelegateOf<void()>)
    };

    static constexpr int32_t kStandardStyleCount = 20;

    void Ctor();
    void OnEnable(); // the engine's enable message: rebuilds the index

    // Standard style i (0 box .. 19 scrollView, in field order), and its key.
    GUIStyle*& StandardStyle(int32_t i);
    static const char* StandardStyleKey(int32_t i);
    Object* get_font() { return font; }
    // Also the styles' default font when this skin is current.
    void set_font(Object* value);
    GUIStyle* get_box() { return box; }
    void set_box(GUIStyle* v) { SetStandard(box, v); }
    GUIStyle* get_button() { return button; }
    void set_button(GUIStyle* v) { SetStandard(button, v); }
    GUIStyle* get_toggle() { return toggle; }
    void set_toggle(GUIStyle* v) { SetStandard(toggle, v); }
    GUIStyle* get_label() { return label; }
    void set_label(GUIStyle* v) { SetStandard(label, v); }
    GUIStyle* get_textField() { return textField; }
    void set_textField(GUIStyle* v) { SetStandard(textField, v); }
    GUIStyle* get_textArea() { return textArea; }
    void set_textArea(GUIStyle* v) { SetStandard(textArea, v); }
    GUIStyle* get_window() { return window; }
    void set_window(GUIStyle* v) { SetStandard(window, v); }
    GUIStyle* get_horizontalSlider() { return horizontalSlider; }
    GUIStyle* get_horizontalSliderThumb() { return horizontalSliderThumb; }
    GUIStyle* get_verticalSlider() { return verticalSlider; }
    GUIStyle* get_verticalSliderThumb() { return verticalSliderThumb; }
    GUIStyle* get_horizontalScrollbar() { return horizontalScrollbar; }
    void set_horizontalScrollbar(GUIStyle* v) { SetStandard(horizontalScrollbar, v); }
    GUIStyle* get_horizontalScrollbarThumb() { return horizontalScrollbarThumb; }
    GUIStyle* get_horizontalScrollbarLeftButton() { return horizontalScrollbarLeftButton; }
    GUIStyle* get_horizontalScrollbarRightButton() { return horizontalScrollbarRightButton; }
    GUIStyle* get_verticalScrollbar() { return verticalScrollbar; }
    void set_verticalScrollbar(GUIStyle* v) { SetStandard(verticalScrollbar, v); }
    GUIStyle* get_verticalScrollbarThumb() { return verticalScrollbarThumb; }
    GUIStyle* get_verticalScrollbarUpButton() { return verticalScrollbarUpButton; }
    GUIStyle* get_verticalScrollbarDownButton() { return verticalScrollbarDownButton; }
    GUIStyle* get_scrollView() { return scrollView; }
    void set_scrollView(GUIStyle* v) { SetStandard(scrollView, v); }
    pravik::Array<GUIStyle*>* get_customStyles() { return m_CustomStyles; }
    void set_customStyles(pravik::Array<GUIStyle*>* value);
    GUISettings* get_settings() { return settings; }
    static GUIStyle* get_error();

    void Apply();
    // Makes missing standard styles, then indexes the standard styles under
    // their keys and the custom ones under their own names (a later one
    // replaces an earlier or a standard style of that name). A custom style
    // without a name is left out, with an error.
    void BuildStyleCache();
    GUIStyle* FindStyle(System::String* styleName); // null when none has the name
    GUIStyle* GetStyle(System::String* styleName);  // the error style, with a warning, when none has it
    void MakeCurrent();
    // Every indexed style, in the order the index was built.
    pravik::Array<GUIStyle*>* Styles();
    // The same styles one by one. The walk sees the index as it was when it
    // began: a rebuild makes a new index and leaves the old one as it is.
    System::Collections::IEnumerator* GetEnumerator();

    class StyleEnumerator final : public pravik::Object, public System::Collections::IEnumerator
    {
        PRAVIK_OBJECT(StyleEnumerator, pravik::Object)
    public:
        void Ctor(pravik::Array<GUIStyle*>* indexed);
        bool MoveNext() override;
        // Before the first MoveNext and after the last one an
        // InvalidOperationException.
        pravik::Object* get_Current() override;
        void Reset() override { position = -1; }

        pravik::Array<GUIStyle*>* styles;
        int32_t position;
    };

    Object* font; // the skin's default font, null allowed
    GUIStyle* box;
    GUIStyle* button;
    GUIStyle* toggle;
    GUIStyle* label;
    GUIStyle* textField;
    GUIStyle* textArea;
    GUIStyle* window;
    GUIStyle* horizontalSlider;
    GUIStyle* horizontalSliderThumb;
    GUIStyle* verticalSlider;
    GUIStyle* verticalSliderThumb;
    GUIStyle* horizontalScrollbar;
    GUIStyle* horizontalScrollbarThumb;
    GUIStyle* horizontalScrollbarLeftButton;
    GUIStyle* horizontalScrollbarRightButton;
    GUIStyle* verticalScrollbar;
    GUIStyle* verticalScrollbarThumb;
    GUIStyle* verticalScrollbarUpButton;
    GUIStyle* verticalScrollbarDownButton;
    GUIStyle* scrollView;
    pravik::Array<GUIStyle*>* m_CustomStyles;
    GUISettings* settings;
    // Keyed by the lower-cased name: lookups ignore case.
    System::Collections::Generic::Dictionary<System::String*, GUIStyle*>* m_Styles;

    static GUIStyle* ms_Error;
    static SkinChangedDelegate* m_SkinChanged;
    static GUISkin* current;

private:
    void SetStandard(GUIStyle*& field, GUIStyle* value);
};

} // namespace TavroEngine
