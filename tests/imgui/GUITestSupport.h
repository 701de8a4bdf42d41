#pragma once

#include <gtest/gtest.h>

#include "runtime/imgui/GUIState.h"
#include "runtime/player/InputEvent.h"
#include "tests/support/ReportCapture.h"

// Display 0's GUI state made fresh for each test, with the log captured.
class GUIStateTest : public ::testing::Test
{
protected:
    void SetUp() override { CreateGUIStates(); }
    void TearDown() override { DestroyGUIStates(); }

    GUIState& State() { return *GetGUIStateForDisplay(0); }
    InputEvent& Event() { return State().GetCurrentEvent(); }
    // The current event becomes one of the type at an absolute mouse position,
    // and the clip stack is reset for it as before an OnGUI call.
    void Begin(int32_t type, float x = 0.0f, float y = 0.0f)
    {
        InputEvent& event = Event();
        event = InputEvent(0);
        event.type = type;
        event.mousePosition[0] = x;
        event.mousePosition[1] = y;
        State().clipState.BeginOnGUI(event);
    }

    ReportCapture m_Log;
};
