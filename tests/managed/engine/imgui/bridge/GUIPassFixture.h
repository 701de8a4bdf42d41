#pragma once
// A GUI pass on the bridge's natives, run by the test itself: the display's
// GUI state begun for an object of the test's own, the master event made
// current and lent to that state, and one event after another written into it
// as the engine's dispatch would.
#include <gtest/gtest.h>

#include "managed/engine/imgui/Event.h"
#include "managed/engine/imgui/GUI.h"
#include "managed/engine/imgui/GUIStateStore.h"
#include "runtime/imgui/GUIState.h"
#include "runtime/player/InputEvent.h"
#include "runtime/scripting/GUIObjectState.h"

class GUIPassTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The GUI's statics first, so that what a test sets in them stays.
        pravik::EnsureClassConstructed(pravik::ClassOf<TavroEngine::GUI>());
        // Each test starts without the controls' kept state of the others.
        pravik::EnsureClassConstructed(pravik::ClassOf<TavroEngine::GUIStateStore>());
        TavroEngine::GUIStateStore::s_StateCache->Clear();
        TavroEngine::GUI::s_TouchTextFieldId = -1;
        GUIState& state = GetGUIState();
        state.BeginGUI(&m_Object);
        state.keyboardControl = 0;
        state.mouseUsed = 0;
        GetGUISharedState().hotControl = 0;
        TavroEngine::Event::Internal_MakeMasterEventCurrent(0);
    }
    void TearDown() override
    {
        GetGUIState().keyboardControl = 0;
        GetGUISharedState().hotControl = 0;
        GetGUIState().EndGUI();
        GetGUIState().depth = 0;
    }

    // The native record behind the current event.
    static InputEvent& Native()
    {
        return *static_cast<InputEvent*>(TavroEngine::Event::get_current()->m_Ptr.m_value);
    }
    // The next event of the pass: its controls ask for their IDs from the
    // start again, as at each event the engine dispatches.
    void Begin(int32_t type, float x = 0.0f, float y = 0.0f)
    {
        m_Object.Reset();
        InputEvent& e = Native();
        e.type = type;
        e.mousePosition[0] = x;
        e.mousePosition[1] = y;
        e.modifiers = 0;
        e.character = 0;
        e.keyCode = 0;
        e.clickCount = 1;
        e.delta[0] = e.delta[1] = 0.0f;
        GetGUIState().clipState.BeginOnGUI(e);
    }

    GUIObjectState m_Object;
};
