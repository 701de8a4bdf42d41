/*
 * Keeps one GUI state per display and one shared state with the hot control and the ID counter,
 * and builds control IDs, keyboard focus, event filtering and the button logic on them. A stack of
 * display indices tells GetGUIState which display is meant. A button first takes an ID, which also
 * records it for the tab search, then asks GetEventTypeForControl what the event means to it, and
 * then reacts or draws. A script has to request its controls in the same order for each event to
 * get the same IDs again.
 */
#include "runtime/imgui/GUIState.h"

#include <new>

#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/imgui/GUIContent.h"
#include "runtime/imgui/GUIStyleDrawing.h"
#include "runtime/imgui/GUIWindows.h"
#include "runtime/persistence/persistentmanager/BuiltinResourceManager.h"
#include "runtime/player/InputEvent.h"
#include "runtime/scripting/GUIStyle.h"

namespace
{
constexpr int kDisplayStackSize = 128;

GUISharedState* g_SharedState = nullptr;
GUIState* g_States[kGUIDisplayCount] = {};

struct DisplayStack
{
    int32_t entries[kDisplayStackSize];
    int32_t top = -1;
} g_DisplayStack;

bool IsFocusable(int32_t focusType)
{
    // Lets through 1 and everything above 2, but not 0 or 2: 2 has its lowest bit clear and is not
    // greater than 2.
    return (focusType & 1) != 0 || focusType > 2;
}

bool MouseIn(const Rectf& rect, const InputEvent& event)
{
    return rect.Contains(event.mousePosition[0], event.mousePosition[1]);
}
} // namespace

GUISharedState& GetGUISharedState()
{
    if (g_SharedState == nullptr)
        g_SharedState = TavroNew<GUISharedState>(kMemEditorGui);
    return *g_SharedState;
}

GUIState::GUIState(int32_t display)
    : sharedState(&GetGUISharedState()), displayIndex(display),
      m_CurrentEvent(TavroNew<InputEvent>(kMemEditorGui, display))
{
}

GUIState::~GUIState()
{
    if (m_OwnsEvent)
        TavroDelete(m_CurrentEvent, kMemEditorGui);
    DestroyGUIWindowList(windowList);
}

// Resets what a script may have changed, so that its colours, depth or disabled state do not reach
// the next script. The object state may be null; controls then get running numbers that are not
// recorded. Each call needs one EndGUI to bring nestingDepth back.
void GUIState::BeginGUI(GUIObjectState* state)
{
    objectState = state;
    color = backgroundColor = contentColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    enabled = 1;
    changed = 0;
    depth = 1;
    if (state != nullptr)
        state->Reset();
    ++nestingDepth;
}

// Leaves depth as the script set it, because DoGUIEvent reads it after the call to sort the
// scripts.
void GUIState::EndGUI()
{
    objectState = nullptr;
    --nestingDepth;
}

// The state does not own the event passed in, so the caller has to keep it alive while it is
// current. The first replacement deletes the event made by the constructor. Passing the current
// event again is ignored, which keeps it from being deleted and then used.
void GUIState::SetCurrentEvent(InputEvent* event)
{
    if (event == nullptr || event == m_CurrentEvent)
        return;
    if (m_OwnsEvent)
        TavroDelete(m_CurrentEvent, kMemEditorGui);
    m_OwnsEvent = false;
    m_CurrentEvent = event;
}

void CreateGUIStates()
{
    for (int i = 0; i < kGUIDisplayCount; ++i)
        if (g_States[i] == nullptr)
            g_States[i] = TavroNew<GUIState>(kMemEditorGui, i);
}

void DestroyGUIStates()
{
    for (GUIState*& state : g_States)
    {
        TavroDelete(state, kMemEditorGui);
        state = nullptr;
    }
    // Deleted after the states, since each of them holds a pointer to it.
    TavroDelete(g_SharedState, kMemEditorGui);
    g_SharedState = nullptr;
    g_DisplayStack.top = -1;
}

bool GUIStatesExist()
{
    // The states are created and destroyed together, so the first one stands for all of them.
    return g_States[0] != nullptr;
}

GUIState& GetGUIState()
{
    if (g_States[0] == nullptr)
        CreateGUIStates();
    return *g_States[GetCurrentDisplayIndex()];
}

GUIState* GetGUIStateForDisplay(int32_t displayIndex)
{
    if (displayIndex < 0 || displayIndex >= kGUIDisplayCount)
        return nullptr;
    if (g_States[0] == nullptr)
        CreateGUIStates();
    return g_States[displayIndex];
}

bool PushDisplayIndex(int32_t displayIndex)
{
    // top is the index of the last entry. With top at 126 the 128th entry still fits; with top at
    // 127 the push fails and leaves the stack as it was.
    if (g_DisplayStack.top + 1 >= kDisplayStackSize)
        return false;
    g_DisplayStack.entries[++g_DisplayStack.top] = displayIndex;
    return true;
}

int32_t PopDisplayIndex()
{
    // An empty stack gives display 0 and stays at -1, the same default that GetCurrentDisplayIndex
    // uses.
    if (g_DisplayStack.top < 0)
        return 0;
    return g_DisplayStack.entries[g_DisplayStack.top--];
}

int32_t GetCurrentDisplayIndex()
{
    return g_DisplayStack.top < 0 ? 0 : g_DisplayStack.entries[g_DisplayStack.top];
}

namespace
{
// Matches a control to its earlier ID by searching for its hint from listPosition on. With
// recorded hints 5, 7 and 9 and position 0, a request for 7 returns the second ID and moves the
// position to 2. A request for 5 then finds nothing, appends a new entry with a new ID and moves
// the position to the end.
int32_t NextControlID(GUIState& state, int32_t hint, int32_t focusType, const Rectf* rect)
{
    GUIObjectState* object = state.objectState;
    if (object == nullptr)
        return state.sharedState->nextControlID++;
    const InputEvent& event = state.GetCurrentEvent();
    // Once the event is used, controls get -1, and neither the list nor the position changes.
    if (event.type == InputEvent::kUsed)
        return -1;
    const bool focusable = IsFocusable(focusType);

    dynamic_array<ControlIDEntry>& list = object->controlIDs;
    int32_t found = -1;
    for (int32_t i = object->listPosition; i < int32_t(list.size()); ++i)
        if (list[size_t(i)].hint == hint)
        {
            found = i;
            break;
        }
    int32_t id;
    if (found >= 0 && list[size_t(found)].controlID != 0)
    {
        object->listPosition = found + 1;
        id = list[size_t(found)].controlID;
    }
    else
    {
        id = state.sharedState->nextControlID++;
        ControlIDEntry entry;
        entry.hint = hint;
        entry.controlID = id;
        entry.focusable = focusable;
        list.push_back(entry);
        found = int32_t(list.size()) - 1;
        object->listPosition = int32_t(list.size());
    }

    // Collects what NextKeyboardControl needs when tab is pressed. With focusable IDs 11, 12 and
    // 13 and focus on 12, a fresh scan ends with first 11, before 11, after 13 and last 13.
    // Disabled controls are left out, so tab skips them.
    if (event.type == InputEvent::kKeyDown && state.enabled == 1 && focusable)
    {
        if (object->scanState == GUIObjectState::kCurrentFound)
        {
            object->afterCurrent = id;
            object->scanState = GUIObjectState::kNextFound;
        }
        else if (object->scanState == GUIObjectState::kLookingForCurrent)
        {
            if (object->firstFocusable == -1)
                object->firstFocusable = id;
            if (id == state.keyboardControl)
            {
                object->scanState = GUIObjectState::kCurrentFound;
                object->currentFound = true;
            }
            else
                object->beforeCurrent = id;
        }
        object->lastFocusable = id;
    }
    // Rectangles are not final during layout, so only later events record them. Both branches
    // above leave found at a valid entry.
    if (rect != nullptr && event.type != InputEvent::kLayout && event.type != InputEvent::kUsed && focusable)
        list[size_t(found)].rect = *rect;
    return id;
}
} // namespace

int32_t GetControlID(GUIState& state, int32_t hint, int32_t focusType)
{
    return NextControlID(state, hint, focusType, nullptr);
}

int32_t GetControlIDWithRect(GUIState& state, int32_t hint, int32_t focusType, const Rectf& rect)
{
    return NextControlID(state, hint, focusType, &rect);
}

int32_t NextKeyboardControl(GUIObjectState* const* candidates, int count, bool forward)
{
    if (count <= 0)
        return 0;
    int current = -1;
    for (int i = 0; i < count; ++i)
        if (candidates[i]->currentFound)
        {
            current = i;
            break;
        }
    if (forward)
    {
        if (current >= 0 && candidates[current]->afterCurrent != -1)
            return candidates[current]->afterCurrent;
        // The search starts at the next object and ends with the current one. If one object holds
        // 11 and 12, the next 21 and 22, tab from 12 gives 21 and tab from 22 wraps to 11. A lone
        // object wraps to its own first control.
        int start = current >= 0 ? (current + 1) % count : 0;
        for (int step = 0; step < count; ++step)
        {
            int32_t first = candidates[(start + step) % count]->firstFocusable;
            if (first != -1)
                return first;
        }
        return 0;
    }
    if (current >= 0 && candidates[current]->beforeCurrent != -1)
        return candidates[current]->beforeCurrent;
    // From the one before the current object backwards, cyclically, up to and
    // including the current one (index 0 without one).
    int k = current >= 0 ? current : count;
    // With three objects and the current one at index 1, the order is 0, 2, 1; with no current one
    // it is 2, 1, 0.
    int stop = current >= 0 ? current : 0;
    int index = k;
    for (int step = 0; step < count; ++step)
    {
        index = index == 0 ? count - 1 : index - 1;
        int32_t last = candidates[index]->lastFocusable;
        if (last != -1)
            return last;
        if (index == stop)
            break;
    }
    return 0;
}

void CycleKeyboardFocus(GUIState& state, GUIObjectState* const* candidates, int count, bool forward)
{
    // The result is 0 when no candidate has a focusable control, which takes keyboard focus away.
    state.keyboardControl = NextKeyboardControl(candidates, count, forward);
}

int32_t GetEventTypeForScripts(GUIState& state, const InputEvent& event)
{
    const int32_t type = event.type;
    // While the GUI is enabled, only the types listed below are hidden, and only when the mouse is
    // outside the clip area. While it is disabled, only repaint, layout and used events get
    // through.
    if (state.enabled != 0)
    {
        if (!state.clipState.GetMouseInside() &&
            (type == 0 || type == 1 || type == 9 || type == 10 || type == 16))
            return InputEvent::kIgnore;
        return type;
    }
    if (type == InputEvent::kRepaint || type == InputEvent::kLayout || type == InputEvent::kUsed)
        return type;
    return InputEvent::kIgnore;
}

int32_t GetEventTypeForControl(GUIState& state, const InputEvent& event, int32_t controlID)
{
    const int32_t hot = state.sharedState->hotControl;
    if (hot == 0)
        return GetEventTypeForScripts(state, event);
    const int32_t type = event.type;
    // Depends on the numeric order of the event types: repaint and every type numbered above it
    // pass unfiltered, even when the GUI is disabled.
    if (type >= InputEvent::kRepaint)
        return type;
    if (state.enabled == 0)
        return InputEvent::kIgnore;
    // Inside the clip area other controls also see the event while one is hot, so ButtonStep has
    // to compare hotControl with its own ID on release and drag.
    if (state.clipState.GetMouseInside())
        return type;
    // The hot control still gets events from outside the clip area; otherwise a release there
    // would leave it hot.
    if (controlID == hot)
        return type;
    if (type >= InputEvent::kKeyDown && controlID == state.keyboardControl)
        return type;
    return InputEvent::kIgnore;
}

void DrawControl(const GUIStyle& style, GUIState& state, const Rectf& rect, const GUIContent& content,
                 int32_t controlID, bool on)
{
    const InputEvent& event = state.GetCurrentEvent();
    const bool inside = MouseIn(rect, event);
    bool hover = false;
    if (inside && state.clipState.GetMouseInside())
    {
        // DoGUIEvent reads this after the repaint and keeps it as the sign that the mouse is over
        // the GUI.
        state.mouseUsed = 1;
        // While another control is held, this one does not light up under the mouse.
        hover = controlID == state.sharedState->hotControl || state.sharedState->hotControl == 0;
    }
    const bool focus =
        controlID == state.keyboardControl && state.enabled != 0 && state.keyboardFocusActive != 0;
    // Needs the mouse inside, so a held button looks released while the mouse is away from it.
    const bool active = controlID == state.sharedState->hotControl && inside && state.enabled != 0;
    DrawGUIStyle(style, state, rect, content, hover, active, on, focus);
}

// Takes no control ID, so a label may appear or vanish without shifting the IDs of the controls
// after it.
void DoLabel(GUIState& state, const Rectf& rect, const GUIContent& content, const GUIStyle& style)
{
    if (state.GetCurrentEvent().type == InputEvent::kRepaint)
        DrawGUIStyle(style, state, rect, content, false, false, false, false);
}

namespace
{
// The button's state machine; true when clicked.
bool ButtonStep(GUIState& state, const Rectf& rect, int32_t id, bool on, const GUIContent& content,
                const GUIStyle& style)
{
    InputEvent& event = state.GetCurrentEvent();
    GUISharedState& shared = *state.sharedState;
    switch (GetEventTypeForControl(state, event, id))
    {
    case InputEvent::kMouseDown:
        // A press only makes the button hot; the click counts on release.
        if (MouseIn(rect, event))
        {
            shared.hotControl = id;
            event.type = InputEvent::kUsed;
        }
        return false;
    case InputEvent::kMouseUp:
        if (shared.hotControl != id)
            return false;
        // Let go before the position is tested, so that a release outside the rectangle cancels
        // the click and does not leave the button held.
        shared.hotControl = 0;
        event.type = InputEvent::kUsed;
        if (!MouseIn(rect, event))
            return false;
        state.changed = 1;
        return true;
    case InputEvent::kMouseDrag:
        if (shared.hotControl == id)
            event.type = InputEvent::kUsed;
        return false;
    case InputEvent::kKeyDown:
        // The space key clicks at once on key down, but only for the control with keyboard focus,
        // and never makes it hot.
        if (event.character == ' ' && id == state.keyboardControl)
        {
            event.type = InputEvent::kUsed;
            state.changed = 1;
            return true;
        }
        return false;
    case InputEvent::kRepaint:
        DrawControl(style, state, rect, content, id, on);
        return false;
    default:
        return false;
    }
}
} // namespace

bool DoButton(GUIState& state, const Rectf& rect, const GUIContent& content, const GUIStyle& style)
{
    // IsFocusable rejects focus type 0, so the tab search does not record these buttons.
    int32_t id = GetControlIDWithRect(state, kButtonHint, 0, rect);
    return ButtonStep(state, rect, id, false, content, style);
}

bool DoToggle(GUIState& state, const Rectf& rect, int32_t controlID, bool value, const GUIContent& content,
              const GUIStyle& style)
{
    // Keeps no value of its own, so the caller has to store the result: a click on a toggle that
    // is true returns false, and without a click the value comes back unchanged.
    return ButtonStep(state, rect, controlID, value, content, style) ? !value : value;
}

namespace
{
int32_t g_GameSkin = 0;
} // namespace

Object* GetGameSkin()
{
    // Kept by ID, so a destroyed skin resolves to null and is requested again. A failed request
    // leaves 0, and the next call tries once more.
    Object* skin = g_GameSkin != 0 ? InstanceIDToObject(g_GameSkin) : nullptr;
    if (skin == nullptr)
    {
        skin =
            GetBuiltinResourceManager().GetResource(ClassID::kPravikBehaviour, "GameSkin/GameSkin.guiskin");
        g_GameSkin = skin != nullptr ? skin->GetInstanceID() : 0;
    }
    return skin;
}
