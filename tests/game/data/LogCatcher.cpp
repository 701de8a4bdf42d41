/*
 * Puts a static callback into the engine's log hook that stores each message in the current
 * catcher and then passes it to the callback found at construction, which the destructor installs
 * again.
 */
#include "tests/game/data/LogCatcher.h"

LogCatcher* LogCatcher::s_Current = nullptr;

LogCatcher::LogCatcher() : m_Previous(GetLogMessageCallback())
{
    s_Current = this;
    SetLogMessageCallback(&Catch);
}

LogCatcher::~LogCatcher()
{
    SetLogMessageCallback(m_Previous);
    s_Current = nullptr;
}

int LogCatcher::Count(const std::string& text) const
{
    int count = 0;
    // A message that holds the text twice still counts once.
    for (const std::string& message : m_Messages)
        count += message.find(text) != std::string::npos ? 1 : 0;
    return count;
}

void LogCatcher::Catch(const char* message, int32_t errorNumber, const char* file, int32_t line,
                       uint32_t mode, int32_t instanceID, int32_t identifier, void* extra)
{
    if (s_Current == nullptr)
        return;
    // A null message is kept as an empty string.
    s_Current->m_Messages.push_back(message ? message : "");
    if (s_Current->m_Previous)
        s_Current->m_Previous(message, errorNumber, file, line, mode, instanceID, identifier, extra);
}
