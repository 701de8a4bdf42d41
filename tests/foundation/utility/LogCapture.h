#pragma once

#include <cstdarg>
#include <string>
#include <vector>

#include "runtime/foundation/logging/Logging.h"

namespace utility_tests
{
// Collects the engine's reports for the life of the object and keeps them off the console.
class LogCapture
{
public:
    LogCapture()
    {
        Messages().clear();
        SetLogMessageCallback(&LogCapture::OnMessage);
        SetConsoleOutputHook(&LogCapture::Silence);
    }
    ~LogCapture()
    {
        SetLogMessageCallback(nullptr);
        SetConsoleOutputHook(nullptr);
    }
    const std::vector<std::string>& GetMessages() const { return Messages(); }
    // Reports whose text contains part (other subsystems may report meanwhile).
    size_t CountContaining(const char* part) const
    {
        size_t count = 0;
        for (const std::string& message : Messages())
            if (message.find(part) != std::string::npos)
                ++count;
        return count;
    }

private:
    static std::vector<std::string>& Messages()
    {
        static std::vector<std::string> messages;
        return messages;
    }
    static void OnMessage(const char* message, int32_t, const char*, int32_t, uint32_t, int32_t, int32_t, void*)
    {
        Messages().push_back(message);
    }
    static int Silence(int, const char*, va_list) { return 0; }
};
} // namespace utility_tests
