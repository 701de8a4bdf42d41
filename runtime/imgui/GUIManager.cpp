/*
 * Takes a GUI event through a layout pass, which calls the scripts to learn their depths, and then
 * through a second pass in depth order that either handles the event or draws. DoGUIEvent is the
 * centre: it lends the display's saved focus and window list to the GUIState, runs both passes and
 * takes them back. DoBehaviourOnGUI is the bracket around one managed OnGUI call, with the clip
 * state and the GUI state opened before it and closed after it. The frame hooks do nothing until
 * InitializeIMGUI has made the manager.
 */
#include "runtime/imgui/GUIManager.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/utility/UserAuthorization.h"
#include "runtime/imgui/GUIMaterials.h"
#include "runtime/imgui/GUIWindows.h"
#include "runtime/imgui/IMGUIScriptingCache.h"
#include "runtime/player/FrameModules.h"
#include "runtime/player/GUIEventDelivery.h"
#include "runtime/scene/UserAuthorizationDialog.h"
#include "runtime/scripting/EngineScriptingClassTable.h"
#include "runtime/scripting/PravikBehaviour.h"
#include "runtime/scripting/ScriptingExceptionLog.h"
#include "runtime/scripting/ScriptingInvocation.h"
#include "runtime/settings/InputManager.h"
#include "runtime/settings/ScreenManager.h"
#include "runtime/settings/TimeManager.h"

namespace
{
GUIManager* g_Manager = nullptr;

constexpr int32_t kTabCharacter = 9;
constexpr int32_t kBackTabCharacter = 25;
constexpr int32_t kShiftModifier = 1;
// Far off any screen, so that hit tests against visible rectangles fail while the cursor is
// locked.
constexpr float kLockedMousePosition = -10000.0f;

// Looked up again at each use, because a script may destroy another behaviour between two calls;
// the result is then null.
PravikBehaviour* ResolveBehaviour(int32_t instanceID)
{
    return dynamic_object_cast<PravikBehaviour>(InstanceIDToObject(instanceID));
}

// Int arguments of a managed call, each in a slot of its own whose unused
// bytes are zero, and null pointers after them up to the most a call takes,
// as an argument block lays them out (a method of an unexpected signature
// reads nulls, never past the array).
template <size_t N> struct IntArguments
{
    template <typename... Values> explicit IntArguments(Values... values)
    {
        // The values are copied as raw four-byte integers, so another argument type has to fail
        // here at compile time.
        static_assert(sizeof...(Values) == N && N <= ManagedCallArguments::kMaxArguments &&
                      (std::is_same_v<Values, int32_t> && ...));
        size_t i = 0;
        ((std::memcpy(&slots[i], &values, sizeof(int32_t)), pointers[i] = &slots[i], ++i), ...);
    }
    // A copy's pointers would still lead into the source's slots.
    IntArguments(const IntArguments&) = delete;
    IntArguments& operator=(const IntArguments&) = delete;
    // C++ has no zero-length arrays, so the form without arguments keeps one spare slot.
    uint64_t slots[N > 0 ? N : 1] = {};
    void* pointers[ManagedCallArguments::kMaxArguments] = {};
};

bool IsValidDisplay(int32_t displayIndex)
{
    return displayIndex >= 0 && displayIndex < kGUIDisplayCount;
}

// Links event delivery to the manager. SetCurrentEvent only stores the template for later
// repaints; DispatchEvent runs the scripts, which may change the type of the event passed in.
class QueueDispatcher : public GUIEventDispatcher
{
public:
    explicit QueueDispatcher(GUIManager& manager) : m_Manager(manager) {}
    void SetCurrentEvent(int32_t displayIndex, const InputEvent& event) override
    {
        m_Manager.SetLastEvent(displayIndex, event);
    }
    void DispatchEvent(InputEvent& event) override
    {
        // Has to come before the dispatch: a script may turn the type into used, and
        // RecordInputTime would then no longer recognise a press or a key.
        m_Manager.RecordInputTime(event);
        m_Manager.DoGUIEvent(event, true);
    }

private:
    GUIManager& m_Manager;
};

// The GUI's steps of the frame.
class GUIFrame final : public IGUIFrame
{
public:
    void ProcessEvents() override
    {
        if (g_Manager != nullptr)
            g_Manager->ProcessQueuedEvents();
    }
    void RepaintDisplay(int displayIndex) override
    {
        if (g_Manager != nullptr)
            g_Manager->Repaint(displayIndex);
    }
};

GUIFrame g_GUIFrame;
} // namespace

GUIManager::GUIManager() : m_Entries(kMemEditorGui)
{
    for (int32_t i = 0; i < kGUIDisplayCount; ++i)
        m_LastEvents[i] = InputEvent(0);
}

GUIManager::~GUIManager()
{
    // Between events the records own the window lists, so the lists parked here are destroyed with
    // the manager.
    for (DisplayGUIRecord& record : m_Records)
    {
        DestroyGUIWindowList(record.windowList);
        record.windowList = nullptr;
    }
    m_Behaviours.clear();
}

void GUIManager::SetLastEvent(int32_t displayIndex, const InputEvent& event)
{
    if (IsValidDisplay(displayIndex))
        m_LastEvents[displayIndex] = event;
}

void GUIManager::RecordInputTime(const InputEvent& event)
{
    if (!IsValidDisplay(event.displayIndex))
        return;
    // Only these three types count as input; mouse moves, drags and key releases leave the
    // recorded time as it was.
    if (event.type == InputEvent::kMouseDown || event.type == InputEvent::kMouseUp ||
        event.type == InputEvent::kKeyDown)
    {
        TimeManager* time = GetTimeManagerPtr();
        m_LastInputTime[event.displayIndex] = time != nullptr ? float(time->GetRealtimeSinceStartup()) : 0.0f;
    }
}

float GUIManager::GetLastInputTime(int32_t displayIndex) const
{
    return IsValidDisplay(displayIndex) ? m_LastInputTime[displayIndex] : 0.0f;
}

void GUIManager::ProcessQueuedEvents()
{
    QueueDispatcher dispatcher(*this);
    DeliverQueuedEventsToGUI(GetGUIEventManager(), dispatcher);
}

void GUIManager::Repaint(int32_t displayIndex)
{
    if (!IsValidDisplay(displayIndex))
        return;
    if (InputManager* input = GetInputManagerPtr())
        input->SetTextFieldInput(false);
    // A copy, because the type is changed here and written again by DoGUIEvent, while the stored
    // template has to keep the event as it arrived.
    InputEvent event(m_LastEvents[displayIndex]);
    event.type = InputEvent::kRepaint;
    // Until SetLastEvent has stored an event for this display, the template is the constructor's
    // InputEvent(0), so the index is set here and not taken from it.
    event.displayIndex = displayIndex;
    DoGUIEvent(event, false);
}

// Ownership of the window list moves to the state. The record's pointer is nulled because both the
// GUIState destructor and the manager's destructor destroy the list they hold.
void GUIManager::MoveRecordIn(int32_t displayIndex, GUIState& state)
{
    DisplayGUIRecord& record = m_Records[displayIndex];
    state.keyboardControl = record.keyboardControl;
    state.keyboardFocusActive = record.keyboardFocusActive;
    state.windowList = record.windowList;
    record.windowList = nullptr;
}

// The counterpart of MoveRecordIn. Each return from DoGUIEvent after the record was moved in has
// to pass through here, or the display loses its windows and focus.
void GUIManager::MoveRecordOut(int32_t displayIndex, GUIState& state)
{
    DisplayGUIRecord& record = m_Records[displayIndex];
    record.keyboardControl = state.keyboardControl;
    record.keyboardFocusActive = state.keyboardFocusActive;
    record.windowList = state.windowList;
    state.windowList = nullptr;
    ReleaseWindowHandles(record.windowList);
}

// Returns true when the behaviour reports the event as used. One destroyed since the call list was
// built counts as not having used it, and the pass goes on.
bool GUIManager::CallBehaviour(const GUIObjectEntry& entry, int32_t displayIndex, int32_t layoutType)
{
    PravikBehaviour* behaviour = ResolveBehaviour(entry.instanceID);
    if (behaviour == nullptr)
        return false;
    GUIDispatchArguments arguments{displayIndex, layoutType, 0};
    return behaviour->DoGUI(&arguments) != 0;
}

// With processing set, the second pass runs from the lowest depth up and stops at the first script
// that uses the event. Without it, the pass runs from the highest depth down and calls every
// script, so that low depths are painted last and lie on top.
void GUIManager::DoGUIEvent(InputEvent& callerEvent, bool processing)
{
    const int32_t d = callerEvent.displayIndex;
    // The platform's display index is outside input: only the eight displays
    // have a GUI state.
    if (!IsValidDisplay(d))
        return;
    GUIState& state = *GetGUIStateForDisplay(d);
    MakeMasterEventCurrent(state, callerEvent);
    InputEvent& ev = state.GetCurrentEvent();
    // A failed push adds no entry, so this exit must not pop. It also comes before MoveRecordIn,
    // so the window list is still with its record.
    if (!PushDisplayIndex(d))
    {
        ErrorString("GUI events nested too deeply: the event is not dispatched");
        return;
    }
    MoveRecordIn(d, state);
    state.pixelsPerPoint = 1.0f;

    // A pending user-authorization request has its dialog take every event.
    Component* dialog = UpdateUserAuthorizationDialog(GetUserAuthorizationState());
    // With nothing to call, the window list still has to go back to its record and the display
    // index off the stack.
    if (dialog == nullptr && m_Behaviours.empty())
    {
        MoveRecordOut(d, state);
        m_MouseUsed = 0;
        PopDisplayIndex();
        return;
    }
    if (ScreenManager* screen = GetScreenManager())
        if (screen->GetCursorLockMode() == 1)
        {
            ev.mousePosition[0] = kLockedMousePosition;
            ev.mousePosition[1] = kLockedMousePosition;
        }

    // Kept because the layout pass overwrites ev.type and a script that uses the event overwrites
    // it again, while the mouse rules below need the type that arrived.
    const int32_t incomingType = ev.type;
    int tabDirection = 0;
    // Decided before the scripts run but applied only at the end, if none of them used the key.
    // Shift alone picks the direction, whichever of the two characters came.
    if (incomingType == InputEvent::kKeyDown &&
        (ev.character == kTabCharacter || ev.character == kBackTabCharacter))
        tabDirection = (ev.modifiers & kShiftModifier) != 0 ? -1 : 1;

    // The call list; scripts without GUI layout are called at once.
    dynamic_array<int32_t> layoutScripts(kMemTempAlloc);
    bool used = false;
    if (dialog != nullptr)
        layoutScripts.push_back(dialog->GetInstanceID());
    else
    {
        // The whole list moves to pending, and each node goes back to m_Behaviours before its
        // script runs. A behaviour added by a script therefore lands in m_Behaviours and is not
        // visited for this event, so the loop ends.
        List<PravikBehaviour> pending;
        pending.splice_back(m_Behaviours);
        while (ListNode<PravikBehaviour>* node = pending.first())
        {
            m_Behaviours.push_back(*node); // back into the list before the call, so it may leave it
            PravikBehaviour* behaviour = node->GetData();
            // Bit d stands for display d. For display 2 the test value is 1 << 2 = 4, so a mask of
            // 5 takes part and a mask of 2 is skipped.
            if ((behaviour->GetGUITargetDisplayMask() & (1 << d)) == 0)
                continue;
            if (behaviour->GetUseGUILayout())
                layoutScripts.push_back(behaviour->GetInstanceID());
            else if (!used)
            {
                // Layout type 0 marks a call without layout; the two passes below send 1. These
                // scripts run in list order and never enter m_Entries, so their depth is ignored
                // and tab does not visit them.
                GUIDispatchArguments arguments{d, 0, 0};
                used = behaviour->DoGUI(&arguments) != 0;
            }
        }
    }

    // Read once before the passes, so that the BeginWindows and EndWindows calls below agree even
    // if a script opens or closes a modal window in between.
    const bool modal = state.windowList != nullptr && state.windowList->modalWindow != nullptr;
    const bool noModal = !modal;
    m_Entries.clear();

    if (!layoutScripts.empty())
    {
        ev.type = InputEvent::kLayout;
        BeginWindows(state, true, noModal);
        for (int32_t instanceID : layoutScripts)
        {
            CallBehaviour(GUIObjectEntry{0, instanceID}, d, 1);
            // BeginGUI puts depth back to 1 for each script, so the value found after the call is
            // the one this script chose, or 1 if it chose none.
            m_Entries.push_back(GUIObjectEntry{state.depth, instanceID});
        }
        state.clipState.BeginOnGUI(ev);
        EndWindows(state, noModal);
        state.clipState.EndOnGUI(ev);
        // Stable, so scripts of equal depth keep their list order: A, B and C with depths 1, 0 and
        // 1 become B, A, C.
        std::stable_sort(m_Entries.begin(), m_Entries.end(),
                         [](const GUIObjectEntry& a, const GUIObjectEntry& b) { return a.depth < b.depth; });
        // Without this the second pass would run as another layout pass.
        ev.type = incomingType;
    }

    const int count = int(m_Entries.size());
    if (processing)
    {
        // Starts from the flag the previous dispatch left. When the last repaint found the mouse
        // over a control, a press now counts as taken by the GUI even if no script uses it.
        state.mouseUsed = m_MouseUsed;
        bool windowsDone = false;
        for (int i = 1; i <= count && !used; ++i)
        {
            const GUIObjectEntry entry = m_Entries[size_t(i - 1)];
            bool windowsNow = false;
            // The window calls bracket the first script of depth 1 or more, so scripts of lower
            // depth get the event earlier. With depths 0, 1 and 5 that is the second script. If
            // all depths are below 1 it is the last script, and with a modal window the first.
            if (!windowsDone && ((modal || i == count) || entry.depth >= 1))
            {
                BeginWindows(state, true, noModal);
                windowsDone = windowsNow = true;
            }
            used = CallBehaviour(entry, d, 1);
            if (windowsNow)
                EndWindows(state, noModal);
        }
        // A press that no script used landed outside the controls, so keyboard focus is dropped.
        if (incomingType == InputEvent::kMouseDown && !used)
            state.keyboardControl = 0;
        if (incomingType == InputEvent::kMouseDown || incomingType == InputEvent::kMouseUp)
            state.mouseUsed = (state.mouseUsed != 0 || used) ? 1 : 0;
    }
    else
    {
        // A repaint works the flag out afresh: DrawControl sets it when the mouse is over a
        // control.
        state.mouseUsed = 0;
        m_MouseUsed = 0;
        BeginWindows(state, true, noModal);
        bool windowsDrawn = false;
        for (int i = 1; i <= count; ++i)
        {
            const int index = count - i;
            bool drawAfter = false;
            // Windows are drawn after the last script of depth 1 or more. With depths 0, 1 and 5
            // the order is 5, 1, windows, 0. The test for i == count comes first so that index - 1
            // is never read at index 0.
            if (!windowsDrawn)
                drawAfter = i == count || m_Entries[size_t(index - 1)].depth < 1;
            CallBehaviour(m_Entries[size_t(index)], d, 1);
            if (drawAfter)
            {
                windowsDrawn = true;
                state.clipState.BeginOnGUI(ev);
                EndWindows(state, noModal);
                state.clipState.EndOnGUI(ev);
            }
        }
        // Drawn after all the scripts and the other windows, so that it lies on top of them.
        if (modal)
        {
            state.clipState.BeginOnGUI(ev);
            DrawModalWindow(state);
            state.clipState.EndOnGUI(ev);
        }
    }

    if (tabDirection != 0 && !used && count > 0)
    {
        dynamic_array<GUIObjectState*> candidates(kMemTempAlloc);
        // A focused window keeps tab to itself, as its controls become the only candidates.
        // Without one, focus moves through the layout scripts in depth order, and behaviours that
        // no longer resolve are passed over.
        GUIWindow* focused = state.windowList != nullptr ? state.windowList->GetFocusedWindow() : nullptr;
        if (focused != nullptr)
            candidates.push_back(&focused->objectState);
        else
            for (const GUIObjectEntry& entry : m_Entries)
                if (PravikBehaviour* behaviour = ResolveBehaviour(entry.instanceID))
                    if (GUIObjectState* object = behaviour->GetGUIObjectState())
                        candidates.push_back(object);
        CycleKeyboardFocus(state, candidates.data(), int(candidates.size()), tabDirection > 0);
    }

    MoveRecordOut(d, state);
    m_MouseUsed = state.mouseUsed != 0 ? 1 : 0;
    if (m_MouseUsed != 0 && HasEngineScriptingClassTable())
    {
        ScriptingInvocation invocation(GetEngineScriptingClassTable().sendMouseEventsSetMouseMoved);
        invocation.SetLogException(false);
        ScriptingExceptionPtr exception = nullptr;
        invocation.Invoke(&exception);
    }
    // Only the type goes back to the caller. The mouse position replaced for a locked cursor stays
    // in the state's copy.
    callerEvent.type = ev.type;
    PopDisplayIndex();
}

void MakeMasterEventCurrent(GUIState& state, const InputEvent& event)
{
    const IMGUIScriptingCache& cache = GetIMGUIScriptingCache();
    if (cache.makeMasterEventCurrent)
    {
        ScriptingInvocation invocation(cache.makeMasterEventCurrent);
        invocation.AddInt(event.displayIndex);
        invocation.SetLogException(false);
        ScriptingExceptionPtr exception = nullptr;
        invocation.Invoke(&exception);
    }
    // Copied by value after the managed call, so the event object that is current by then receives
    // the data. An exception from that call is ignored and does not prevent the copy.
    state.GetCurrentEvent() = event;
}

bool DoBehaviourOnGUI(int32_t displayIndex, GUIObjectState& objectState, int32_t layoutType, int32_t skinMode,
                      ScriptingMethodHandle onGUIMethod, ScriptingObjectPtr instance, int32_t instanceID)
{
    GUIState* found = GetGUIStateForDisplay(displayIndex);
    if (instance == nullptr || found == nullptr)
        return false;
    GUIState& state = *found;
    InputEvent& event = state.GetCurrentEvent();
    // The clip state opens first and closes last, around BeginGUI and EndGUI. A return before this
    // point leaves nothing open.
    state.clipState.BeginOnGUI(event);
    state.BeginGUI(&objectState);

    // The brackets' exceptions are not the script's: dropped unlogged. The
    // arguments sit in the frame, not in an argument block: this runs for
    // every behaviour in every pass.
    const IMGUIScriptingCache& cache = GetIMGUIScriptingCache();
    if (cache.beginGUI)
    {
        IntArguments<3> begin{skinMode, instanceID, layoutType};
        ScriptingExceptionPtr ignored = nullptr;
        ScriptingMethodInvokeWith(cache.beginGUI.method, nullptr, begin.pointers, &ignored);
    }

    ScriptingExceptionPtr exception = nullptr;
    if (onGUIMethod)
    {
        IntArguments<0> none{};
        ScriptingMethodInvokeWith(onGUIMethod.method, instance, none.pointers, &exception);
    }
    if (exception != nullptr)
    {
        // True means the script only asked to leave the GUI early, which ends it quietly; any
        // other exception is logged under the behaviour's ID.
        const bool exitGUI = EndGUIFromException(exception);
        // The script may have thrown between opening and closing a clip, so the clip state is
        // emptied instead of going through EndOnGUI, and the managed endGUI is skipped.
        state.clipState.Empty();
        state.EndGUI();
        if (!exitGUI)
            LogScriptingException(exception, instanceID);
        return false;
    }
    if (cache.endGUI)
    {
        IntArguments<1> end{layoutType};
        ScriptingExceptionPtr ignored = nullptr;
        ScriptingMethodInvokeWith(cache.endGUI.method, nullptr, end.pointers, &ignored);
    }
    state.EndGUI();
    state.clipState.EndOnGUI(event);
    // Controls use an event by changing its type in the state, so the answer is read from there
    // once the script has finished.
    return event.type == InputEvent::kUsed;
}

GUIManager* GetGUIManagerPtr()
{
    return g_Manager;
}

// Can be called again without harm to existing objects: the manager and the states are created
// only where they are missing.
void InitializeIMGUI()
{
    SetGUIFrame(&g_GUIFrame);
    if (g_Manager == nullptr)
        g_Manager = TavroNew<GUIManager>(kMemEditorGui);
    CreateGUIStates();
}

// The frame hook stays registered; with g_Manager null its two steps do nothing.
void CleanupIMGUI()
{
    DestroyGUIStates();
    TavroDelete(g_Manager, kMemEditorGui);
    g_Manager = nullptr;
    ReleaseGUIMaterials();
}
