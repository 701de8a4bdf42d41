/*
 * Keeps script-declared GUI windows alive between events and routes each event to the right one.
 * DoWindow records a declaration in the list held by GUIState, BeginWindows gives a window its
 * turn before the scripts run, and EndWindows paints, lays out and deletes windows afterwards.
 * Script objects are held through GC handles that survive the layout pass, so a later BeginWindows
 * can still call the functions, and are freed after other events. The layout pass also decides
 * lifetime: a window not declared again during it is deleted.
 */
#include "runtime/imgui/GUIWindows.h"

#include <algorithm>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/imgui/GUIContent.h"
#include "runtime/imgui/GUIState.h"
#include "runtime/imgui/GUIStyleDrawing.h"
#include "runtime/imgui/IMGUIScriptingCache.h"
#include "runtime/player/InputEvent.h"
#include "runtime/scripting/GUIStyle.h"
#include "runtime/scripting/HandleReceiver.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/scripting/ScriptingExceptionLog.h"
#include "runtime/scripting/ScriptingInvocation.h"

namespace
{
// What a windows' turn saves of the GUI state and puts back.
struct SavedGUIState
{
    explicit SavedGUIState(GUIState& state)
        : matrix(state.clipState.GetMatrix()), color(state.color), backgroundColor(state.backgroundColor),
          contentColor(state.contentColor), enabled(state.enabled)
    {
    }
    void Restore(GUIState& state) const
    {
        state.clipState.SetMatrix(state.GetCurrentEvent(), matrix);
        state.color = color;
        state.backgroundColor = backgroundColor;
        state.contentColor = contentColor;
        state.enabled = enabled;
    }

    Matrix4x4f matrix;
    ColorRGBAf color;
    ColorRGBAf backgroundColor;
    ColorRGBAf contentColor;
    int32_t enabled;
};

// Windows are allocated with TavroNew under kMemEditorGui, so they must be freed under the same
// label.
void DeleteWindow(GUIWindow* window)
{
    TavroDelete(window, kMemEditorGui);
}

bool MouseInRect(const InputEvent& event, const Rectf& rect)
{
    return rect.Contains(event.mousePosition[0], event.mousePosition[1]);
}

// Runs one window's script function inside its own colours, matrix, clip and object state.
// Colours, enabled and the matrix stay changed on return; BeginWindows and EndWindows put them
// back through SavedGUIState.
void CallWindowFunction(GUIState& state, GUIWindowList& list, GUIWindow& window)
{
    InputEvent& event = state.GetCurrentEvent();
    state.color = window.color;
    state.backgroundColor = window.backgroundColor;
    state.contentColor = window.contentColor;
    state.enabled = window.enabled ? 1 : 0;
    state.clipState.SetMatrix(event, window.matrix);
    // While this is set DoWindow refuses to declare windows, so the array that EndWindows is
    // walking cannot grow or reorder under it.
    list.windowBeingCalled = &window;

    const bool repaint = event.type == InputEvent::kRepaint;
    // Tested after SetMatrix, so the mouse position and the rect are compared under the window's
    // own matrix.
    const bool inside = MouseInRect(event, window.rect);
    if (repaint && inside)
        state.mouseUsed = 1;
    const int32_t focusActive = state.keyboardFocusActive;
    const bool focused = list.focusedWindow == window.id;
    // The frame and title are drawn before the clip is pushed, because window.rect is in the outer
    // coordinates. The focused window is drawn with the style's "on" state.
    if (repaint)
        if (ScriptingObjectPtr style = ScriptingGCHandleGetTarget(window.style))
            if (GUIStyle* native = static_cast<GUIStyle*>(*ScriptingHandleFieldAddress(style)))
            {
                GUIContent title;
                title.text = window.title;
                title.tooltip = window.tooltip;
                title.image = window.titleImage;
                DrawGUIStyle(*native, state, window.rect, title, inside, false, focused, false);
            }

    Vector2f scroll(0.0f, 0.0f);
    state.clipState.Push(event, window.rect, scroll, Vector2f(0.0f, 0.0f), false);
    // BeginGUI switches to the window's own object state. The outer pointer and the keyboard focus
    // flag are kept so the surrounding GUI continues unchanged after the call.
    GUIObjectState* outer = state.objectState;
    state.BeginGUI(&window.objectState);
    state.keyboardFocusActive = focused ? 1 : 0;

    const IMGUIScriptingCache& cache = GetIMGUIScriptingCache();
    if (cache.callWindowDelegate)
    {
        // The arguments are positional and must keep the order the managed delegate expects.
        ScriptingInvocation invocation(cache.callWindowDelegate);
        invocation.AddObject(ScriptingGCHandleGetTarget(window.function));
        invocation.AddInt(window.id);
        invocation.AddObject(ScriptingGCHandleGetTarget(window.skin));
        invocation.AddInt(window.forceRect ? 1 : 0);
        invocation.AddFloat(window.rect.width);
        invocation.AddFloat(window.rect.height);
        invocation.AddObject(ScriptingGCHandleGetTarget(window.style));
        // The exception is handed back here instead, so that one EndGUIFromException accepts is
        // not logged. Either way execution goes on to the EndGUI and Pop below, which keeps both
        // balanced.
        invocation.SetLogException(false);
        ScriptingExceptionPtr exception = nullptr;
        invocation.Invoke(&exception);
        if (exception != nullptr && !EndGUIFromException(exception))
            LogScriptingException(exception, 0);
    }

    state.EndGUI();
    state.objectState = outer;
    state.clipState.Pop(event);
    list.windowBeingCalled = nullptr;
    state.keyboardFocusActive = focusActive;
}

// A function handle of 0 means the window has not been declared since its handles were last
// released, so there is nothing to call.
void CallIfDeclared(GUIState& state, GUIWindowList& list, GUIWindow* window)
{
    if (window != nullptr && window->function != 0)
        CallWindowFunction(state, list, *window);
}
} // namespace

GUIWindow::GUIWindow()
{
    matrix.SetIdentity();
}

GUIWindow::~GUIWindow()
{
    ReleaseHandles();
}

// Zeroing matters as much as freeing: CallIfDeclared reads function as the "declared" mark, and
// the destructor calls this again.
void GUIWindow::ReleaseHandles()
{
    ScriptingGCHandleFree(function);
    ScriptingGCHandleFree(skin);
    ScriptingGCHandleFree(style);
    function = skin = style = 0;
}

GUIWindowList::GUIWindowList() : windows(kMemEditorGui) {}

GUIWindowList::~GUIWindowList()
{
    for (GUIWindow* window : windows)
        DeleteWindow(window);
    DeleteWindow(modalWindow);
}

// Returns a pointer the list still owns; it dies when EndWindows deletes the window in a layout
// pass.
GUIWindow* GUIWindowList::Find(int32_t id)
{
    for (GUIWindow* window : windows)
        if (window->id == id)
            return window;
    if (modalWindow != nullptr && modalWindow->id == id)
        return modalWindow;
    return nullptr;
}

GUIWindow* GUIWindowList::GetFocusedWindow()
{
    return focusedWindow == -1 ? nullptr : Find(focusedWindow);
}

// The sort is stable, so windows of equal depth, such as several new ones at -1, keep their order.
// Example: A, B, C at 0, 1, 2 and C clicked, so set to -1, gives C, A, B, renumbered 0, 1, 2.
void GUIWindowList::Sort()
{
    std::stable_sort(windows.begin(), windows.end(),
                     [](const GUIWindow* a, const GUIWindow* b) { return a->depth < b->depth; });
    for (size_t i = 0; i < windows.size(); ++i)
        windows[i]->depth = int32_t(i);
    needsSort = false;
}

void GUIWindowList::ReleaseHandles()
{
    for (GUIWindow* window : windows)
        window->ReleaseHandles();
    if (modalWindow != nullptr)
        modalWindow->ReleaseHandles();
}

void DestroyGUIWindowList(GUIWindowList* list)
{
    TavroDelete(list, kMemEditorGui);
}

void ReleaseWindowHandles(GUIWindowList* list)
{
    if (list != nullptr)
        list->ReleaseHandles();
}

// Matches the declaration to an existing window by id, so position in the order, object state and
// focus carry over from event to event. Only state is recorded here; the function itself runs in
// BeginWindows, EndWindows or DrawModalWindow.
Rectf DoWindow(GUIState& state, int32_t id, const Rectf& clientRect, ScriptingObjectPtr function,
               const GUIContent& title, ScriptingObjectPtr style, ScriptingObjectPtr skin, bool forceRect,
               bool modal)
{
    if (state.windowList == nullptr)
        state.windowList = TavroNew<GUIWindowList>(kMemEditorGui);
    GUIWindowList& list = *state.windowList;
    if (list.windowBeingCalled != nullptr)
    {
        ErrorString(
            "GUI Error: You called GUI.Window inside a another window's function. Ensure to call it in a "
            "OnGUI code path.");
        return Rectf();
    }
    GUIWindow* window = nullptr;
    for (GUIWindow* candidate : list.windows)
        if (candidate->id == id)
            window = candidate;
    // The array is searched first, so the modal window is considered only when no ordinary window
    // has this id.
    const bool isModal = window == nullptr && list.modalWindow != nullptr && list.modalWindow->id == id;
    if (isModal)
        window = list.modalWindow;
    if (window == nullptr)
    {
        if (modal && list.modalWindow != nullptr)
        {
            ErrorString("You cannot show two modal windows at once");
            return clientRect;
        }
        window = TavroNew<GUIWindow>(kMemEditorGui);
        window->id = id;
        if (modal)
            list.modalWindow = window;
        else
        {
            list.windows.push_back(window);
            list.needsSort = true;
        }
    }
    else if (modal && !isModal)
    {
        // With another modal window present, this one stays in the array and is still updated as
        // an ordinary window.
        if (list.modalWindow != nullptr)
            ErrorString("Attempting to show modal windows at once; the newer windows will not be modal");
        else
        {
            // Ownership moves from the array to modalWindow. The window must sit in just one of
            // them, since the list's destructor deletes both.
            list.windows.erase(std::find(list.windows.begin(), list.windows.end(), window));
            list.modalWindow = window;
            list.needsSort = true;
        }
    }

    // A rect set by MoveWindow wins over the script's rect for one declaration. Example: moved to
    // x = 50 while the script still passes x = 10, this call returns 50; if the script ignores
    // that and passes 10 again, the next call returns 10.
    if (window->moved)
        window->moved = false;
    else
        window->rect = clientRect;
    window->title = title.text;
    window->tooltip = title.tooltip;
    window->titleImage = title.image;
    // The same window is declared again on later events, so the old handles are freed before new
    // ones replace them; otherwise each declaration would leak up to three.
    window->ReleaseHandles();
    window->function = function != nullptr ? ScriptingGCHandleNew(function) : 0;
    window->skin = skin != nullptr ? ScriptingGCHandleNew(skin) : 0;
    window->style = style != nullptr ? ScriptingGCHandleNew(style) : 0;
    window->shown = true;
    window->enabled = state.enabled != 0;
    window->color = state.color;
    window->backgroundColor = state.backgroundColor;
    window->contentColor = state.contentColor;
    // Colours, enabled and matrix are captured at declaration because the function runs later,
    // when the script may have changed them.
    window->matrix = state.clipState.GetMatrix();
    window->forceRect = forceRect;
    return window->rect;
}

// Walks from index 0, the front-most, so the first hit is the visible one where windows overlap.
// The order is only right after a sort.
GUIWindow* WindowUnderMouse(GUIWindowList& list, GUIState& state)
{
    // SetMatrix is given a copy, which leaves the current event alone. The clip state itself keeps
    // the matrix of the last window tested, so callers must set or restore it.
    InputEvent copy(state.GetCurrentEvent());
    if (list.modalWindow != nullptr && MouseInRect(copy, list.modalWindow->rect))
        return list.modalWindow;
    for (GUIWindow* window : list.windows)
    {
        state.clipState.SetMatrix(copy, window->matrix);
        if (MouseInRect(copy, window->rect))
            return window;
    }
    return nullptr;
}

// Runs before the scripts declare anything for this event, so the windows called are those whose
// handles were kept from an earlier declaration.
void BeginWindows(GUIState& state, bool resetClip, bool noModal)
{
    if (state.windowList == nullptr)
        return;
    GUIWindowList& list = *state.windowList;
    const SavedGUIState saved(state);
    InputEvent& event = state.GetCurrentEvent();
    if (resetClip)
        state.clipState.BeginOnGUI(event);
    if (list.needsSort)
        list.Sort();
    // With noModal set, events are routed as if no modal window existed.
    GUIWindow* modal = !noModal ? list.modalWindow : nullptr;
    const bool hot = state.sharedState->hotControl != 0;
    GUIWindow* target = nullptr;
    bool call = true;
    switch (event.type)
    {
    case InputEvent::kMouseDown:
        // Focus is dropped first, so a click outside the windows leaves none focused. A hit window
        // gets depth -1 and the sort brings it to the front at once, before its function runs.
        list.focusedWindow = -1;
        target = modal != nullptr ? modal : WindowUnderMouse(list, state);
        if (target != nullptr)
        {
            target->depth = -1;
            list.focusedWindow = target->id;
            list.Sort();
        }
        break;
    case InputEvent::kMouseUp:
    case InputEvent::kMouseMove:
    case InputEvent::kMouseDrag:
        // While a control is hot, the focused window keeps receiving the mouse even when the
        // pointer has left its rect, so a drag is not lost to another window.
        target = modal != nullptr ? modal : hot ? list.GetFocusedWindow() : WindowUnderMouse(list, state);
        break;
    case InputEvent::kScrollWheel:
    case 9:
    case 10:
    case 15:
        target = modal != nullptr ? modal : WindowUnderMouse(list, state);
        break;
    case InputEvent::kRepaint:
        // Scripts may show hover only where no window covers the mouse. The windows themselves are
        // painted in EndWindows, on top of what the scripts draw.
        state.sharedState->hoverAllowed = modal != nullptr ? false : WindowUnderMouse(list, state) == nullptr;
        return;
    case InputEvent::kLayout:
        // Cleared here, set again by DoWindow as the scripts run, and checked in EndWindows, which
        // deletes the windows still unmarked.
        for (GUIWindow* window : list.windows)
            window->shown = false;
        if (modal != nullptr)
            modal->shown = false;
        call = false;
        break;
    default:
        target = modal != nullptr ? modal : list.GetFocusedWindow();
        break;
    }
    if (call)
    {
        // Saved beforehand because the window function can change event.type, for example to
        // kUsed.
        const int32_t type = event.type;
        CallIfDeclared(state, list, target);
        if (modal != nullptr)
        {
            const bool reached =
                (type == InputEvent::kMouseDown || type == InputEvent::kScrollWheel) && target == modal;
            // The range test relies on kMouseUp, kMouseMove and kMouseDrag being consecutive. With
            // a hot control these events stay visible to the scripts, so a control there can
            // finish its drag.
            const bool mouse = type >= InputEvent::kMouseUp && type <= InputEvent::kMouseDrag && !hot;
            // A modal window blocks what lies behind it: an event it did not use is turned into
            // kIgnore before the scripts see it.
            if ((reached || mouse) && event.type != InputEvent::kUsed)
                event.type = InputEvent::kIgnore;
        }
    }
    saved.Restore(state);
    if (resetClip)
        state.clipState.EndOnGUI(event);
}

// Runs after the scripts, when declarations are up to date. Only repaint and layout call window
// functions here; other events were delivered in BeginWindows.
void EndWindows(GUIState& state, bool noModal)
{
    if (state.windowList == nullptr)
        return;
    GUIWindowList& list = *state.windowList;
    const SavedGUIState saved(state);
    InputEvent& event = state.GetCurrentEvent();
    GUIWindow* modal = !noModal ? list.modalWindow : nullptr;
    if (event.type == InputEvent::kRepaint)
    {
        GUIWindow* hoverTarget =
            list.modalWindow != nullptr ? list.modalWindow : WindowUnderMouse(list, state);
        // Painted back to front, so index 0 is drawn last and ends up on top. With three windows i
        // runs 2, 1, 0; with none the body is skipped.
        for (size_t i = list.windows.size(); i-- > 0;)
        {
            GUIWindow* window = list.windows[i];
            state.sharedState->hoverAllowed = window == hoverTarget && list.modalWindow == nullptr;
            CallIfDeclared(state, list, window);
        }
        state.sharedState->hoverAllowed = noModal || list.modalWindow == nullptr;
    }
    else if (event.type == InputEvent::kLayout)
    {
        // Going backwards keeps the indices still to be visited valid after an erase.
        for (size_t i = list.windows.size(); i-- > 0;)
            if (!list.windows[i]->shown)
            {
                DeleteWindow(list.windows[i]);
                list.windows.erase(list.windows.begin() + i);
                list.needsSort = true;
            }
        if (list.focusedWindow != -1 && list.Find(list.focusedWindow) == nullptr)
            list.focusedWindow = -1;
        if (modal != nullptr && !modal->shown)
        {
            // The focus check above still finds the modal window through Find, so its focus has to
            // be cleared separately before it is deleted.
            if (list.focusedWindow == modal->id)
                list.focusedWindow = -1;
            DeleteWindow(modal);
            list.modalWindow = modal = nullptr;
        }
        // Deletions and new declarations leave gaps or -1 depths; sorting now gives the following
        // events a correct front-to-back order.
        if (list.needsSort)
            list.Sort();
        CallIfDeclared(state, list, modal);
        for (size_t i = 0; i < list.windows.size(); ++i)
            CallIfDeclared(state, list, list.windows[i]);
    }
    saved.Restore(state);
    // Layout keeps the handles for the next event's BeginWindows. With a modal window pending they
    // are also kept, since DrawModalWindow still needs its function and releases them itself.
    if (event.type != InputEvent::kLayout && (noModal || list.modalWindow == nullptr))
        list.ReleaseHandles();
}

// Meant to follow EndWindows, so the modal window is painted over all others. Hover is allowed
// again first, because EndWindows turned it off while a modal window exists.
void DrawModalWindow(GUIState& state)
{
    if (state.windowList == nullptr)
        return;
    GUIWindowList& list = *state.windowList;
    InputEvent& event = state.GetCurrentEvent();
    if (event.type == InputEvent::kRepaint)
        state.sharedState->hoverAllowed = true;
    CallIfDeclared(state, list, list.modalWindow);
    if (event.type != InputEvent::kLayout)
        list.ReleaseHandles();
}

Rectf GetWindowRect(GUIState& state, int32_t id)
{
    GUIWindow* window = state.windowList != nullptr ? state.windowList->Find(id) : nullptr;
    return window != nullptr ? window->rect : Rectf();
}

// An equal rect leaves the moved mark alone, so the next declaration still takes the script's
// rect. An unknown id is ignored.
void MoveWindow(GUIState& state, int32_t id, const Rectf& rect)
{
    GUIWindow* window = state.windowList != nullptr ? state.windowList->Find(id) : nullptr;
    if (window != nullptr && window->rect != rect)
    {
        window->rect = rect;
        window->moved = true;
    }
}
