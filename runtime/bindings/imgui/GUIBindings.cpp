// Natives of the managed TavroEngine.GUI, GUILayoutUtility, GUISettings,
// GUIUtility and GUIClip: all act on the GUI state of the display being
// dispatched.
#include <cstdint>
#include <iterator>

#include "runtime/bindings/imgui/IMGUIBindings.h"
#include "runtime/foundation/math/Rectf.h"
#include "runtime/foundation/math/Vector2f.h"
#include "runtime/foundation/system/SystemCopyBuffer.h"
#include "runtime/imgui/GUIContent.h"
#include "runtime/imgui/GUIState.h"
#include "runtime/imgui/GUIWindows.h"
#include "runtime/player/InputEvent.h"
#include "runtime/scripting/GUIStyle.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/scripting/ScriptingWrappers.h"
#include "runtime/settings/InputManager.h"

namespace
{
GUIState& State()
{
    return GetGUIState();
}

// GUI -----------------------------------------------------------------------

void GUI_set_changed(int32_t changed)
{
    State().changed = changed != 0 ? 1 : 0;
}

int32_t GUI_get_enabled()
{
    return State().enabled != 0 ? 1 : 0;
}

// Tooltips have no display on this platform.
void GUI_Internal_SetTooltip(ScriptingStringPtr) {}

void GUI_INTERNAL_CALL_DoLabel(const Rectf& rect, ScriptingObjectPtr content, const GUIStyle* style)
{
    if (style != nullptr)
        DoLabel(State(), rect, ConvertGUIContent(content), *style);
}

int32_t GUI_INTERNAL_CALL_DoButton(const Rectf& rect, ScriptingObjectPtr content, const GUIStyle* style)
{
    if (style == nullptr)
        return 0;
    return DoButton(State(), rect, ConvertGUIContent(content), *style) ? 1 : 0;
}

int32_t GUI_INTERNAL_CALL_DoToggle(const Rectf& rect, int32_t controlID, int32_t value,
                                   ScriptingObjectPtr content, const GUIStyle* style)
{
    if (style == nullptr)
        return value;
    return DoToggle(State(), rect, controlID, value != 0, ConvertGUIContent(content), *style) ? 1 : 0;
}

int32_t GUI_get_usePageScrollbars()
{
    return 1;
}

void GUI_InternalRepaintEditorWindow() {}

void GUI_INTERNAL_CALL_DoWindow(int32_t id, const Rectf& clientRect, ScriptingObjectPtr function,
                                ScriptingObjectPtr title, ScriptingObjectPtr style, ScriptingObjectPtr skin,
                                int32_t forceRectOnLayout, Rectf& result)
{
    result = DoWindow(State(), id, clientRect, function, ConvertGUIContent(title), style, skin,
                      forceRectOnLayout != 0, false);
}

// GUILayoutUtility, GUISettings --------------------------------------------

void GUILayoutUtility_INTERNAL_CALL_Internal_GetWindowRect(int32_t windowID, Rectf& rect)
{
    rect = GetWindowRect(State(), windowID);
}

void GUILayoutUtility_INTERNAL_CALL_Internal_MoveWindow(int32_t windowID, const Rectf& rect)
{
    MoveWindow(State(), windowID, rect);
}

float GUISettings_Internal_GetCursorFlashSpeed()
{
    return 2.0f;
}

// GUIUtility ----------------------------------------------------------------

float GUIUtility_Internal_GetPixelsPerPoint()
{
    return State().pixelsPerPoint;
}

int32_t GUIUtility_GetControlID(int32_t hint, int32_t focusType)
{
    return GetControlID(State(), hint, focusType);
}

int32_t GUIUtility_INTERNAL_CALL_Internal_GetNextControlID2(int32_t hint, int32_t focusType,
                                                            const Rectf& rect)
{
    return GetControlIDWithRect(State(), hint, focusType, rect);
}

int32_t GUIUtility_Internal_GetHotControl()
{
    return GetGUISharedState().hotControl;
}

void GUIUtility_Internal_SetHotControl(int32_t control)
{
    GetGUISharedState().hotControl = control;
}

int32_t GUIUtility_get_keyboardControl()
{
    return State().keyboardControl;
}

void GUIUtility_set_keyboardControl(int32_t control)
{
    State().keyboardControl = control;
}

ScriptingStringPtr GUIUtility_get_systemCopyBuffer()
{
    return ScriptingNewString(GetSystemCopyBuffer().c_str());
}

void GUIUtility_set_systemCopyBuffer(ScriptingStringPtr text)
{
    SetSystemCopyBuffer(ScriptingStringToStdString(text));
}

ScriptingObjectPtr GUIUtility_Internal_GetDefaultSkin(int32_t)
{
    Object* skin = GetGameSkin();
    return skin != nullptr ? ScriptingWrapperForObject(skin) : nullptr;
}

// Leaving the GUI is the managed side's exception; nothing to do natively.
void GUIUtility_Internal_ExitGUI() {}

int32_t GUIUtility_Internal_GetGUIDepth()
{
    return State().nestingDepth;
}

int32_t GUIUtility_get_mouseUsed()
{
    return State().mouseUsed != 0 ? 1 : 0;
}

void GUIUtility_set_mouseUsed(int32_t used)
{
    State().mouseUsed = used != 0 ? 1 : 0;
}

void GUIUtility_set_textFieldInput(int32_t input)
{
    if (InputManager* manager = GetInputManagerPtr())
        manager->SetTextFieldInput(input != 0);
}

// GUIClip -------------------------------------------------------------------

// The scroll offset goes in as a copy: what the parent cuts off is not handed
// back to the script.
void GUIClip_INTERNAL_CALL_Push(const Rectf& screenRect, const Vector2f& scrollOffset,
                                const Vector2f& renderOffset, int32_t resetOffset)
{
    GUIState& state = State();
    Vector2f scroll = scrollOffset;
    state.clipState.Push(state.GetCurrentEvent(), screenRect, scroll, renderOffset, resetOffset != 0);
}

void GUIClip_Pop()
{
    GUIState& state = State();
    state.clipState.Pop(state.GetCurrentEvent());
}

const ScriptingBindingEntry kGUIBindings[] = {
    TAVRO_BINDING(GUI, set_changed),
    TAVRO_BINDING(GUI, get_enabled),
    TAVRO_BINDING(GUI, Internal_SetTooltip),
    TAVRO_BINDING(GUI, INTERNAL_CALL_DoLabel),
    TAVRO_BINDING(GUI, INTERNAL_CALL_DoButton),
    TAVRO_BINDING(GUI, INTERNAL_CALL_DoToggle),
    TAVRO_BINDING(GUI, get_usePageScrollbars),
    TAVRO_BINDING(GUI, InternalRepaintEditorWindow),
    TAVRO_BINDING(GUI, INTERNAL_CALL_DoWindow),
};
const ScriptingBindingEntry kGUILayoutUtilityBindings[] = {
    TAVRO_BINDING(GUILayoutUtility, INTERNAL_CALL_Internal_GetWindowRect),
    TAVRO_BINDING(GUILayoutUtility, INTERNAL_CALL_Internal_MoveWindow),
};
const ScriptingBindingEntry kGUISettingsBindings[] = {
    TAVRO_BINDING(GUISettings, Internal_GetCursorFlashSpeed),
};
const ScriptingBindingEntry kGUIUtilityBindings[] = {
    TAVRO_BINDING(GUIUtility, Internal_GetPixelsPerPoint),
    TAVRO_BINDING(GUIUtility, GetControlID),
    TAVRO_BINDING(GUIUtility, INTERNAL_CALL_Internal_GetNextControlID2),
    TAVRO_BINDING(GUIUtility, Internal_GetHotControl),
    TAVRO_BINDING(GUIUtility, Internal_SetHotControl),
    TAVRO_BINDING(GUIUtility, get_keyboardControl),
    TAVRO_BINDING(GUIUtility, set_keyboardControl),
    TAVRO_BINDING(GUIUtility, get_systemCopyBuffer),
    TAVRO_BINDING(GUIUtility, set_systemCopyBuffer),
    TAVRO_BINDING(GUIUtility, Internal_GetDefaultSkin),
    TAVRO_BINDING(GUIUtility, Internal_ExitGUI),
    TAVRO_BINDING(GUIUtility, Internal_GetGUIDepth),
    TAVRO_BINDING(GUIUtility, get_mouseUsed),
    TAVRO_BINDING(GUIUtility, set_mouseUsed),
    TAVRO_BINDING(GUIUtility, set_textFieldInput),
};
const ScriptingBindingEntry kGUIClipBindings[] = {
    TAVRO_BINDING(GUIClip, INTERNAL_CALL_Push),
    TAVRO_BINDING(GUIClip, Pop),
};

template <size_t N> ScriptingBindingTable Table(const ScriptingBindingEntry (&entries)[N])
{
    return {entries, int(N)};
}

// clang-format off
const ScriptingBindingTableGetter kBindingTables[] = {
    &GetEventBindings,
    &GetGUIBindings,
    &GetGUILayoutUtilityBindings,
    &GetGUISettingsBindings,
    &GetGUIStyleStateBindings,
    &GetGUIStyleBindings,
    &GetGUIUtilityBindings,
    &GetGUIClipBindings,
};
// clang-format on
} // namespace

ScriptingBindingTable GetGUIBindings()
{
    return Table(kGUIBindings);
}

ScriptingBindingTable GetGUILayoutUtilityBindings()
{
    return Table(kGUILayoutUtilityBindings);
}

ScriptingBindingTable GetGUISettingsBindings()
{
    return Table(kGUISettingsBindings);
}

ScriptingBindingTable GetGUIUtilityBindings()
{
    return Table(kGUIUtilityBindings);
}

ScriptingBindingTable GetGUIClipBindings()
{
    return Table(kGUIClipBindings);
}

void AddIMGUIBindingTables()
{
    static bool s_Added = false;
    if (s_Added)
        return;
    s_Added = true;
    AddScriptingBindingTables(kBindingTables, static_cast<int>(std::size(kBindingTables)));
}

EngineLibraryStartUp IMGUIBindingsStartUp()
{
    return EngineLibraryStartUp{EngineLibrary::kIMGUIBindings, nullptr, &AddIMGUIBindingTables};
}
