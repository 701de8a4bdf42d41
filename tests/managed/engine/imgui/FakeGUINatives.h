#pragma once
// What the GUI tests of the managed engine share: a binding resolves once
// per program, so each native is registered by one test file only and the
// others reach its records through here.
#include <cstdint>
#include <string>
#include <vector>

#include "managed/engine/imgui/Event.h"

namespace managed_tests
{

// The native record the fake event natives keep behind an event's m_Ptr.
struct FakeEvent
{
    int32_t type = 0;
    int32_t modifiers = 0;
    int32_t keyCode = 0;
    char16_t character = 0;
    int32_t displayIndex = 0;
    TavroEngine::Vector2 mousePosition{0.0f, 0.0f};
};

// Registers the event and GUI-utility natives (first call) and clears what
// they recorded; the calls they record, in order.
void RegisterFakeEventNatives();
std::vector<std::string>& FakeEventCalls();
FakeEvent& FakeEventOf(TavroEngine::Event* event);
int32_t& FakeGUIDepth();

} // namespace managed_tests
