/*
 * Copies a message and its stack trace out of managed strings and passes them, with the type, to
 * the system log's print function.
 */
#include "game/plugins/console/ConsoleNative.h"

#include <string>

#include "platform/uikit/UIKitSystemLog.h"

namespace game
{

namespace
{
pravik::MethodInfo kConsoleNativeMethods[] = {
    PRAVIK_METHOD(ConsoleNative, Print, kStaticMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(ConsoleNative,
                    {.image = kGameImage,
                     .name = "ConsoleNative",
                     .flags = pravik::kTypePublic | pravik::kTypeSealed | pravik::kTypeAbstract,
                     .methods = kConsoleNativeMethods});

void ConsoleNative::Print(System::String* message, int32_t type, System::String* stackTrace)
{
    // The copies are named locals so that the pointers from c_str stay valid until the print call
    // returns.
    std::string text = message != nullptr ? message->ToUtf8() : std::string();
    std::string trace = stackTrace != nullptr ? stackTrace->ToUtf8() : std::string();
    UIKitPrintToSystemLog(text.c_str(), type, trace.c_str());
}

} // namespace game
