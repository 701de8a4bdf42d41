#pragma once
// TavroEngine.TouchScreenKeyboard: the managed handle of the platform's
// on-screen keyboard. Scripts and the GUI text field open it with an initial
// text and options and read back what the user types; the keyboard itself is
// the shell's, behind the engine's keyboard record that m_Ptr holds.
#include <cstdint>

#include "managed/engine/core/Application.h"
#include "platform/pravik/Primitives.h"
#include "platform/pravik/Registration.h"

namespace TavroEngine
{

// The keyboard layout number; 0 is the default layout.
enum class TouchScreenKeyboardType : int32_t
{
    Default = 0,
    ASCIICapable = 1,
    NumbersAndPunctuation = 2,
    URL = 3,
    NumberPad = 4,
    PhonePad = 5,
    NamePhonePad = 6,
    EmailAddress = 7,
};
PRAVIK_ENUM(TouchScreenKeyboardType);

// The options the constructor binding reads by reference (20 bytes); each
// flag is 0 or 1.
struct TouchScreenKeyboard_InternalConstructorHelperArguments
{
    uint32_t keyboardType;
    uint32_t autocorrection;
    uint32_t multiline;
    uint32_t secure;
    uint32_t alert;
};
PRAVIK_VALUE_TYPE(TouchScreenKeyboard_InternalConstructorHelperArguments);
static_assert(sizeof(TouchScreenKeyboard_InternalConstructorHelperArguments) == 20);

class TouchScreenKeyboard final : public pravik::Object
{
    PRAVIK_OBJECT(TouchScreenKeyboard, pravik::Object)
public:
    void Ctor(System::String* text, TouchScreenKeyboardType keyboardType, bool autocorrection, bool multiline,
              bool secure, bool alert, System::String* textPlaceholder);
    // The release is queued to the main thread by the engine when the
    // collector finalises off it.
    void Finalize() override;

    static TouchScreenKeyboard* Open(System::String* text, TouchScreenKeyboardType t, bool autocorrection,
                                     bool multiline, bool secure, bool alert,
                                     System::String* textPlaceholder);
    static TouchScreenKeyboard* Open(System::String* text, TouchScreenKeyboardType t, bool autocorrection,
                                     bool multiline, bool secure, bool alert);
    static TouchScreenKeyboard* Open(System::String* text, TouchScreenKeyboardType t, bool autocorrection,
                                     bool multiline, bool secure);
    static TouchScreenKeyboard* Open(System::String* text, TouchScreenKeyboardType t, bool autocorrection,
                                     bool multiline);

    void
    TouchScreenKeyboard_InternalConstructorHelper(TouchScreenKeyboard_InternalConstructorHelperArguments& a,
                                                  System::String* text, System::String* textPlaceholder);
    // Releases the engine's keyboard record; nothing when already released.
    void Destroy();

    // After Destroy: "" and false, and the setters do nothing.
    System::String* get_text();
    void set_text(System::String* value);
    bool get_active();
    void set_active(bool value);
    bool get_done();
    bool get_wasCanceled();
    // Hides the text line above every keyboard.
    static void set_hideInput(bool value);

    static bool get_isSupported();
    // Whether the keyboard exists on the platform of that code.
    static bool IsSupportedOn(RuntimePlatform platform);

    pravik::IntPtr m_Ptr; // the engine's keyboard record; zero once released
};

} // namespace TavroEngine
