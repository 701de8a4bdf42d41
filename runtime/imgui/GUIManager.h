#pragma once

#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/imgui/GUIState.h"
#include "runtime/player/InputEvent.h"
#include "runtime/scene/IntrusiveList.h"
#include "runtime/scripting/ScriptingTypes.h"

class PravikBehaviour;
class GUIWindowList;

// What the module hands a behaviour's DoGUI and gets back in RunOnGUI.
struct GUIDispatchArguments
{
    int32_t displayIndex = 0;
    int32_t layoutType = 0;
    int32_t skinMode = 0;
};

// One OnGUI script as the layout pass ordered it.
struct GUIObjectEntry
{
    int32_t depth = 0;
    int32_t instanceID = 0; // the behaviour, resolved at each call
};

// A display's GUI state between its events.
struct DisplayGUIRecord
{
    int32_t keyboardControl = 0;
    int32_t keyboardFocusActive = 1;
    GUIWindowList* windowList = nullptr; // owned
};

// Runs the scripts' OnGUI for the queued GUI events and repaints each display.
class GUIManager
{
public:
    GUIManager();
    ~GUIManager();
    GUIManager(const GUIManager&) = delete;
    GUIManager& operator=(const GUIManager&) = delete;

    void AddGUIBehaviour(ListNode<PravikBehaviour>& node) { m_Behaviours.push_back(node); }
    // Once a frame: every queued event but mouse moves; used ones leave the queue.
    void ProcessQueuedEvents();
    void Repaint(int32_t displayIndex);
    // Dispatches one event to every OnGUI script of its display; the caller's
    // event comes back with type 12 when it was used.
    void DoGUIEvent(InputEvent& event, bool processing);

    // The newest queued event of a display: the template of its repaint.
    void SetLastEvent(int32_t displayIndex, const InputEvent& event);
    void RecordInputTime(const InputEvent& event);
    float GetLastInputTime(int32_t displayIndex) const;
    bool GetMouseUsed() const { return m_MouseUsed != 0; }
    const DisplayGUIRecord& GetDisplayRecord(int32_t displayIndex) const { return m_Records[displayIndex]; }
    const dynamic_array<GUIObjectEntry>& GetObjectEntries() const { return m_Entries; }

private:
    bool CallBehaviour(const GUIObjectEntry& entry, int32_t displayIndex, int32_t layoutType);
    void MoveRecordIn(int32_t displayIndex, GUIState& state);
    void MoveRecordOut(int32_t displayIndex, GUIState& state);

    List<PravikBehaviour> m_Behaviours;
    uint8_t m_MouseUsed = 0;
    float m_LastInputTime[kGUIDisplayCount] = {};
    InputEvent m_LastEvents[kGUIDisplayCount];
    dynamic_array<GUIObjectEntry> m_Entries;
    DisplayGUIRecord m_Records[kGUIDisplayCount];
};

// Null outside the module's lifetime.
GUIManager* GetGUIManagerPtr();

// One behaviour's OnGUI for the dispatched event, on the behaviour's live
// managed instance (the caller resolved it: no second lookup by ID); true
// when the event ended as used.
bool DoBehaviourOnGUI(int32_t displayIndex, GUIObjectState& objectState, int32_t layoutType, int32_t skinMode,
                      ScriptingMethodHandle onGUIMethod, ScriptingObjectPtr instance, int32_t instanceID);
// Makes the display's master event current on the managed side and copies the
// event into the state's current event.
void MakeMasterEventCurrent(GUIState& state, const InputEvent& event);

// Module life: the states, the manager and the frame-loop hooks.
void InitializeIMGUI();
void CleanupIMGUI();
