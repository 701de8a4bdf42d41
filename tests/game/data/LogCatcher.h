#pragma once
// Catches the messages that reach the engine's log while it lives, so that a
// test can tell that bad input was reported; the previous receiver comes
// back when it goes.
#include <string>
#include <vector>

#include "runtime/foundation/logging/Logging.h"

class LogCatcher
{
public:
    LogCatcher();
    ~LogCatcher();
    LogCatcher(const LogCatcher&) = delete;
    LogCatcher& operator=(const LogCatcher&) = delete;

    // How many caught messages hold the text.
    int Count(const std::string& text) const;

private:
    static void Catch(const char* message, int32_t errorNumber, const char* file, int32_t line, uint32_t mode,
                      int32_t instanceID, int32_t identifier, void* extra);

    LogMessageCallback m_Previous;
    std::vector<std::string> m_Messages;
    static LogCatcher* s_Current;
};
