#pragma once
// TavroEngine.GUIUtility: the managed hub of the immediate-mode GUI. The
// engine calls BeginGUI before each GUI pass, EndGUI after it and
// EndGUIFromException when the pass was left by an exception; inside a pass
// controls get their IDs and the hot and keyboard control here. The state
// itself is the engine's, behind bindings.
#include <cstdint>

#include "managed/engine/math/Rect.h"
#include "managed/engine/math/Vector2.h"
#include "platform/pravik/Exception.h"
#include "platform/pravik/Reflection.h"

namespace TavroEngine
{

class GUISkin;

// Whether a control may take keyboard focus: Automatic also enters it in
// the engine's focus order, Passive never takes it.
enum class FocusType : int32_t
{
    Automatic = 0,
    Keyboard = 1,
    Passive = 2,
};
PRAVIK_ENUM(FocusType);

// Thrown by a script to leave a GUI pass at once; the pass then ends without
// an error report.
class GUIExitException : public System::Exception
{
    PRAVIK_OBJECT(GUIExitException, System::Exception)
public:
    void Ctor() { System::Exception::Ctor(); }
};

// Marks a GUI method with the displays it draws on.
class GUITargetAttribute : public System::Attribute
{
    PRAVIK_OBJECT(GUITargetAttribute, System::Attribute)
public:
    void Ctor() { Ctor(-1); }
    void Ctor(int32_t displayMask)
    {
        System::Attribute::Ctor();
        m_DisplayMask = displayMask;
    }
    // The mask of the attribute on klass's instance method methodName; -1
    // for a missing method or one without the attribute. The engine calls it
    // by name.
    static int32_t GetGUITargetAttrValue(System::Type* klass, System::String* methodName);

    int32_t m_DisplayMask;
};

class GUIUtility final : public pravik::Object
{
    PRAVIK_OBJECT(GUIUtility, pravik::Object)
public:
    static int32_t GetControlID(FocusType focus); // hint 0
    static int32_t GetControlID(int32_t hint, FocusType focus);
    static int32_t GetControlID(int32_t hint, FocusType focus, Rect position);
    static int32_t INTERNAL_CALL_Internal_GetNextControlID2(int32_t hint, FocusType focus, Rect& position);
    static int32_t get_hotControl();
    static void set_hotControl(int32_t value);
    static int32_t Internal_GetHotControl();
    static void Internal_SetHotControl(int32_t value);
    static int32_t get_keyboardControl();
    static void set_keyboardControl(int32_t value);
    static bool get_mouseUsed();
    static void set_mouseUsed(bool value);
    static void set_textFieldInput(bool value);
    static System::String* get_systemCopyBuffer();
    static void set_systemCopyBuffer(System::String* value);
    static float get_pixelsPerPoint();
    static float Internal_GetPixelsPerPoint();
    static int32_t Internal_GetGUIDepth();
    // The engine's built-in skin for the pass's skin mode.
    static GUISkin* GetDefaultSkin();
    static GUISkin* Internal_GetDefaultSkin(int32_t skinMode);
    // Raises ArgumentException unless a GUI pass is running.
    static void RequireGUICallback();

    // The engine's entries around a pass.
    static void BeginGUI(int32_t skinMode, int32_t instanceID, int32_t useGUILayout);
    static void EndGUI(int32_t layoutType);
    // True (and the pass ends quietly) for the exit exception, by exact
    // class, itself or as the inner exception.
    static bool EndGUIFromException(System::Exception* exception);
    static void Internal_ExitGUI();

    static int32_t s_SkinMode;
    static int32_t s_PassInstanceID;
    static Vector2 s_ScreenPointOffset;
    static bool s_KeyboardFocusFlag;
};

} // namespace TavroEngine
