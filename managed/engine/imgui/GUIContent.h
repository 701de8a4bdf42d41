#pragma once
// TavroEngine.GUIContent: what a control shows, a text, an image and a
// tooltip. The string overloads of the controls fill shared temporaries in
// place instead of allocating; the end of every GUI pass clears them so they
// keep no texts or textures alive between passes.
#include "managed/engine/rendering/Texture.h"
#include "platform/pravik/Array.h"
#include "platform/pravik/Registration.h"

namespace TavroEngine
{

class GUIContent : public pravik::Object
{
    PRAVIK_OBJECT(GUIContent, pravik::Object)
public:
    void Ctor(); // empty text and tooltip, no image
    void Ctor(System::String* text);
    void Ctor(GUIContent* source); // a copy; a null source raises NullReferenceException

    System::String* get_text() { return m_Text; }
    void set_text(System::String* value) { m_Text = value; }
    System::String* get_tooltip() { return m_Tooltip; }

    // The text temporary holding t; valid until the next TempText.
    static GUIContent* TempText(System::String* t);
    static GUIContent* TempImage(Texture* i);
    // New contents, one per text; a null array raises NullReferenceException.
    static pravik::Array<GUIContent*>* TempTexts(pravik::Array<System::String*>* texts);
    static void ClearStaticCache();
    static GUIContent* get_none();

    System::String* m_Text;
    Texture* m_Image;
    System::String* m_Tooltip;

    static GUIContent* s_TextTemp;
    static GUIContent* s_ImageTemp;
    static GUIContent* s_TextImageTemp;
    static GUIContent* none; // controls compare against it by reference
};

} // namespace TavroEngine
