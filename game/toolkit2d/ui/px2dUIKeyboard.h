#pragma once
// The platform's on-screen keyboard as the text input sees it: opened with
// the current text, read each frame, closed by deactivating it. The engine's
// scripting interface has no on-screen keyboard class yet, so the service the
// text input asks opens none (the field then takes the frame's typed
// characters alone); the player or a test installs one that does.
#include "game/plugins/GameMetadata.h"

namespace game
{

class px2dUIKeyboard : public pravik::Object
{
    PRAVIK_OBJECT(px2dUIKeyboard, pravik::Object)
public:
    virtual System::String* get_text() { return nullptr; }
    // The user finished.
    virtual bool get_done() { return true; }
    virtual bool get_active() { return false; }
    // False closes it.
    virtual void set_active(bool) {}
};

class px2dUIKeyboardService : public pravik::Object
{
    PRAVIK_OBJECT(px2dUIKeyboardService, pravik::Object)
public:
    // A keyboard showing the text, or null when the platform shows none.
    virtual px2dUIKeyboard* Open(System::String* text, int32_t keyboardType, bool autocorrection,
                                 bool multiline, bool secure, bool alert);
    // Class-wide: whether the keyboard hides its own input line.
    virtual void SetHideInput(bool) {}

    // The installed service (the default one until something installs its own).
    static px2dUIKeyboardService* Current();
    static void Install(px2dUIKeyboardService* service) { s_Current = service; }
    static px2dUIKeyboardService* s_Current;
};

} // namespace game
