/*
 * Gives input events value semantics over an owned C string: copies duplicate the name, while
 * assignment, renaming and destruction free the old one under the same memory label.
 */
#include "runtime/player/InputEvent.h"

#include <cstring>

#include "runtime/foundation/memory/MemoryManager.h"

namespace
{
char* DuplicateName(const char* name)
{
    if (name == nullptr)
        return nullptr;
    size_t length = std::strlen(name);
    // The extra byte holds the terminator: a four-letter name takes 5 bytes.
    char* copy = static_cast<char*>(TAVRO_MALLOC(kMemInput, length + 1));
    std::memcpy(copy, name, length + 1);
    return copy;
}

void FreeName(char*& name)
{
    if (name != nullptr)
        TAVRO_FREE(kMemInput, name);
    name = nullptr;
}
} // namespace

// Leaves commandName to the callers, so two events never share one pointer. A new plain field must
// be added here, or copies lose it.
void InputEvent::CopyFields(const InputEvent& other)
{
    type = other.type;
    mousePosition[0] = other.mousePosition[0];
    mousePosition[1] = other.mousePosition[1];
    delta[0] = other.delta[0];
    delta[1] = other.delta[1];
    button = other.button;
    modifiers = other.modifiers;
    pressure = other.pressure;
    clickCount = other.clickCount;
    character = other.character;
    keyCode = other.keyCode;
    displayIndex = other.displayIndex;
}

InputEvent::InputEvent(const InputEvent& other)
{
    CopyFields(other);
    commandName = DuplicateName(other.commandName);
}

InputEvent& InputEvent::operator=(const InputEvent& other)
{
    // Without this test, self-assignment would free the string it is about to duplicate.
    if (this == &other)
        return *this;
    CopyFields(other);
    FreeName(commandName);
    commandName = DuplicateName(other.commandName);
    return *this;
}

InputEvent::~InputEvent()
{
    FreeName(commandName);
}

void InputEvent::SetCommandName(const char* name)
{
    FreeName(commandName);
    commandName = DuplicateName(name);
}
