#pragma once

#include <cstdint>

#include "runtime/foundation/color/ColorRGBAf.h"
#include "runtime/foundation/containers/EngineString.h"
#include "runtime/foundation/math/Rectf.h"
#include "runtime/imgui/GUIClipState.h"
#include "runtime/scripting/GUIObjectState.h"

class GUIWindowList;
class Object;
struct GUIContent;
struct GUIStyle;
struct InputEvent;

constexpr int kGUIDisplayCount = 8;

// What every display's GUI shares: the control ID counter and the control
// that captured the mouse.
struct GUISharedState
{
    int32_t nextControlID = 1;
    int32_t hotControl = 0;   // 0: none
    bool hoverAllowed = true; // per window on repaint
};
GUISharedState& GetGUISharedState();

// One display's immediate-mode GUI state, read and written by every GUI
// operation a script reaches while that display's events are dispatched.
class GUIState
{
public:
    explicit GUIState(int32_t displayIndex);
    ~GUIState();
    GUIState(const GUIState&) = delete;
    GUIState& operator=(const GUIState&) = delete;

    // Before a script's (or window's) GUI code: colours white, enabled, depth 1.
    void BeginGUI(GUIObjectState* state);
    void EndGUI();
    InputEvent& GetCurrentEvent() { return *m_CurrentEvent; }
    // Lends the state another event record; one it owned is freed.
    void SetCurrentEvent(InputEvent* event);

    int32_t keyboardControl = 0;
    GUIWindowList* windowList = nullptr; // owned while moved in for a dispatch
    ColorRGBAf color{1.0f, 1.0f, 1.0f, 1.0f};
    ColorRGBAf backgroundColor{1.0f, 1.0f, 1.0f, 1.0f};
    ColorRGBAf contentColor{1.0f, 1.0f, 1.0f, 1.0f};
    int32_t enabled = 1;
    int32_t changed = 0;
    int32_t depth = 0; // 1 at the start of each OnGUI call
    int32_t keyboardFocusActive = 1;
    GUIObjectState* objectState = nullptr; // the running script's or window's
    GUIClipState clipState;
    int32_t mouseUsed = 0;
    GUISharedState* sharedState;
    int32_t nestingDepth = 0;
    float pixelsPerPoint = 1.0f;
    int32_t displayIndex;

private:
    InputEvent* m_CurrentEvent;
    bool m_OwnsEvent = true;
};

// The eight displays' states exist from CreateGUIStates to DestroyGUIStates.
void CreateGUIStates();
void DestroyGUIStates();
bool GUIStatesExist();
// The state of the display on top of the display stack (display 0 when it is
// empty); the states are made on first use when not yet made.
GUIState& GetGUIState();
// Null outside 0..7.
GUIState* GetGUIStateForDisplay(int32_t displayIndex);

// The displays being dispatched, nested; at most 128 deep.
bool PushDisplayIndex(int32_t displayIndex); // false: full, nothing pushed
int32_t PopDisplayIndex();
int32_t GetCurrentDisplayIndex();

// Control IDs stable across events for the same sequence of hints; -1 while
// the event is used; a fresh ID outside GUI code.
int32_t GetControlID(GUIState& state, int32_t hint, int32_t focusType);
int32_t GetControlIDWithRect(GUIState& state, int32_t hint, int32_t focusType, const Rectf& rect);

// The keyboard control Tab moves to among the candidates (front to back); 0
// removes focus.
int32_t NextKeyboardControl(GUIObjectState* const* candidates, int count, bool forward);
void CycleKeyboardFocus(GUIState& state, GUIObjectState* const* candidates, int count, bool forward);

// The event's type as scripts and as one control see it.
int32_t GetEventTypeForScripts(GUIState& state, const InputEvent& event);
int32_t GetEventTypeForControl(GUIState& state, const InputEvent& event, int32_t controlID);

// The controls drawn natively.
void DoLabel(GUIState& state, const Rectf& rect, const GUIContent& content, const GUIStyle& style);
bool DoButton(GUIState& state, const Rectf& rect, const GUIContent& content, const GUIStyle& style);
bool DoToggle(GUIState& state, const Rectf& rect, int32_t controlID, bool value, const GUIContent& content,
              const GUIStyle& style);
void DrawControl(const GUIStyle& style, GUIState& state, const Rectf& rect, const GUIContent& content,
                 int32_t controlID, bool on);

constexpr int32_t kButtonHint = 2001146706;

// The built-in skin (a behaviour asset), loaded once; null when missing.
Object* GetGameSkin();
