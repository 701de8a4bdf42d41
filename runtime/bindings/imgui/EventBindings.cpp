// Natives of the managed TavroEngine.Event, a handle whose first field holds
// the native input event it reads and writes.
#include <cstdint>

#include "runtime/bindings/imgui/IMGUIBindings.h"
#include "runtime/foundation/math/Vector2f.h"
#include "runtime/imgui/GUIState.h"
#include "runtime/player/GUIEventManager.h"
#include "runtime/player/InputEvent.h"
#include "runtime/scripting/HandleReceiver.h"
#include "runtime/scripting/ScriptingApi.h"

namespace
{
InputEvent& Record(ScriptingObjectPtr self)
{
    return GetHandleReceiver<InputEvent>(self);
}

void Event_Init(ScriptingObjectPtr self, int32_t displayIndex)
{
    if (self == nullptr)
        ScriptingRaiseNullException("GetRef");
    *ScriptingHandleFieldAddress(self) = TavroNew<InputEvent>(kMemEditorGui, displayIndex);
}

// The field is cleared after the free, so a second Cleanup frees nothing.
void Event_Cleanup(ScriptingObjectPtr self)
{
    if (self == nullptr)
        return;
    void** field = ScriptingHandleFieldAddress(self);
    TavroDelete(static_cast<InputEvent*>(*field), kMemEditorGui);
    *field = nullptr;
}

int32_t Event_get_rawType(ScriptingObjectPtr self)
{
    return Record(self).type;
}

int32_t Event_get_type(ScriptingObjectPtr self)
{
    const InputEvent& event = Record(self);
    GUIState* state = GetGUIStateForDisplay(event.displayIndex);
    return state != nullptr ? GetEventTypeForScripts(*state, event) : event.type;
}

void Event_set_type(ScriptingObjectPtr self, int32_t type)
{
    Record(self).type = type;
}

int32_t Event_GetTypeForControl(ScriptingObjectPtr self, int32_t controlID)
{
    const InputEvent& event = Record(self);
    GUIState* state = GetGUIStateForDisplay(event.displayIndex);
    return state != nullptr ? GetEventTypeForControl(*state, event, controlID) : event.type;
}

void Event_Internal_GetMousePosition(ScriptingObjectPtr self, Vector2f& position)
{
    const InputEvent& event = Record(self);
    position = Vector2f(event.mousePosition[0], event.mousePosition[1]);
}

void Event_Internal_GetMouseDelta(ScriptingObjectPtr self, Vector2f& delta)
{
    const InputEvent& event = Record(self);
    delta = Vector2f(event.delta[0], event.delta[1]);
}

int32_t Event_get_modifiers(ScriptingObjectPtr self)
{
    return Record(self).modifiers;
}

void Event_set_modifiers(ScriptingObjectPtr self, int32_t modifiers)
{
    Record(self).modifiers = modifiers;
}

int32_t Event_get_clickCount(ScriptingObjectPtr self)
{
    return Record(self).clickCount;
}

uint16_t Event_get_character(ScriptingObjectPtr self)
{
    return Record(self).character;
}

void Event_set_character(ScriptingObjectPtr self, uint16_t character)
{
    Record(self).character = character;
}

ScriptingStringPtr Event_get_commandName(ScriptingObjectPtr self)
{
    const char* name = Record(self).commandName;
    return ScriptingNewString(name != nullptr ? name : "");
}

int32_t Event_get_keyCode(ScriptingObjectPtr self)
{
    return Record(self).keyCode;
}

void Event_set_keyCode(ScriptingObjectPtr self, int32_t keyCode)
{
    Record(self).keyCode = uint16_t(keyCode);
}

void Event_set_displayIndex(ScriptingObjectPtr self, int32_t displayIndex)
{
    Record(self).displayIndex = displayIndex;
}

void Event_Internal_SetNativeEvent(ScriptingObjectPtr, void* nativeEvent)
{
    InputEvent* event = static_cast<InputEvent*>(nativeEvent);
    if (event == nullptr)
        return;
    if (GUIState* state = GetGUIStateForDisplay(event->displayIndex))
        state->SetCurrentEvent(event);
}

void Event_Use(ScriptingObjectPtr self)
{
    Record(self).type = InputEvent::kUsed;
}

int32_t Event_PopEvent(ScriptingObjectPtr event)
{
    return GetGUIEventManager().PopEvent(Record(event)) ? 1 : 0;
}

const ScriptingBindingEntry kEventBindings[] = {
    TAVRO_BINDING(Event, Init),
    TAVRO_BINDING(Event, Cleanup),
    TAVRO_BINDING(Event, get_rawType),
    TAVRO_BINDING(Event, get_type),
    TAVRO_BINDING(Event, set_type),
    TAVRO_BINDING(Event, GetTypeForControl),
    TAVRO_BINDING(Event, Internal_GetMousePosition),
    TAVRO_BINDING(Event, Internal_GetMouseDelta),
    TAVRO_BINDING(Event, get_modifiers),
    TAVRO_BINDING(Event, set_modifiers),
    TAVRO_BINDING(Event, get_clickCount),
    TAVRO_BINDING(Event, get_character),
    TAVRO_BINDING(Event, set_character),
    TAVRO_BINDING(Event, get_commandName),
    TAVRO_BINDING(Event, get_keyCode),
    TAVRO_BINDING(Event, set_keyCode),
    TAVRO_BINDING(Event, set_displayIndex),
    TAVRO_BINDING(Event, Internal_SetNativeEvent),
    TAVRO_BINDING(Event, Use),
    TAVRO_BINDING(Event, PopEvent),
};
} // namespace

ScriptingBindingTable GetEventBindings()
{
    return {kEventBindings, int(sizeof(kEventBindings) / sizeof(kEventBindings[0]))};
}
