#pragma once

#include <cstdint>
#include <string>

#include "runtime/foundation/color/ColorRGBAf.h"
#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/math/Matrix4x4f.h"
#include "runtime/foundation/math/Rectf.h"
#include "runtime/scripting/GUIObjectState.h"
#include "runtime/scripting/ScriptingTypes.h"

class GUIState;
struct GUIContent;

// One window a script declared from OnGUI.
struct GUIWindow
{
    GUIWindow();
    ~GUIWindow();
    GUIWindow(const GUIWindow&) = delete;
    GUIWindow& operator=(const GUIWindow&) = delete;

    void ReleaseHandles();

    int32_t id = 0;
    GUIObjectState objectState;
    Rectf rect;
    int32_t depth = -1; // -1: bring to front; renumbered 0..n-1 by each sort
    std::u16string title;
    std::u16string tooltip;
    int32_t titleImage = 0;
    bool shown = false;     // declared during the current layout pass
    bool moved = false;     // MoveWindow changed the rect since the last declaration
    bool forceRect = false; // passed on to the window function
    ScriptingGCHandle function = 0;
    ScriptingGCHandle skin = 0;
    ScriptingGCHandle style = 0;
    ColorRGBAf color;
    ColorRGBAf backgroundColor;
    ColorRGBAf contentColor;
    Matrix4x4f matrix;
    bool enabled = true;
};

// A display's windows; index 0 is the front-most after a sort. The modal
// window is held apart from the array.
class GUIWindowList
{
public:
    GUIWindowList();
    ~GUIWindowList();
    GUIWindowList(const GUIWindowList&) = delete;
    GUIWindowList& operator=(const GUIWindowList&) = delete;

    GUIWindow* Find(int32_t id);   // the array, then the modal window
    GUIWindow* GetFocusedWindow(); // null when none
    void Sort();
    void ReleaseHandles();

    dynamic_array<GUIWindow*> windows;
    int32_t focusedWindow = -1;
    bool needsSort = false;
    GUIWindow* windowBeingCalled = nullptr;
    GUIWindow* modalWindow = nullptr;
};

void DestroyGUIWindowList(GUIWindowList* list);

// Declares (or updates) a window; the rect to use this event comes back.
Rectf DoWindow(GUIState& state, int32_t id, const Rectf& clientRect, ScriptingObjectPtr function,
               const GUIContent& title, ScriptingObjectPtr style, ScriptingObjectPtr skin, bool forceRect,
               bool modal);
// The windows' turn before the scripts, and after them.
void BeginWindows(GUIState& state, bool resetClip, bool noModal);
void EndWindows(GUIState& state, bool noModal);
void DrawModalWindow(GUIState& state);
Rectf GetWindowRect(GUIState& state, int32_t id);
void MoveWindow(GUIState& state, int32_t id, const Rectf& rect);
GUIWindow* WindowUnderMouse(GUIWindowList& list, GUIState& state);
void ReleaseWindowHandles(GUIWindowList* list);
