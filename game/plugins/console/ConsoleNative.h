#pragma once
// ConsoleNative: the debug console's way out to the device's system log,
// through the native-plugin package's print (one record, message and stack
// trace).
#include "game/plugins/GameMetadata.h"
#include "platform/pravik/String.h"

namespace game
{

class ConsoleNative final : public pravik::Object
{
    PRAVIK_OBJECT(ConsoleNative, pravik::Object)
public:
    // The texts cross as UTF-8 copies (a null one as empty); the type is not
    // printed.
    static void Print(System::String* message, int32_t type, System::String* stackTrace);
};

} // namespace game
