#include "ObjectTestSupport.h"

IMPLEMENT_OBJECT_CLASS(TestComponent, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_CLASS(TestTransform, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_CLASS(TestTimeManager, nullptr, nullptr, nullptr)

void EnsureObjectModelStarted()
{
    static const bool started = [] {
        RegisterAllClasses();
        GetObjectRegistry().BuildClassHierarchy();
        InitializeGlobalManagerTable();
        return true;
    }();
    (void)started;
}

LogCapture* LogCapture::s_Active = nullptr;

LogCapture::LogCapture()
{
    s_Active = this;
    SetLogMessageCallback(&LogCapture::OnMessage);
    SetConsoleOutputHook(&LogCapture::SwallowConsole);
}

LogCapture::~LogCapture()
{
    SetLogMessageCallback(nullptr);
    SetConsoleOutputHook(nullptr);
    s_Active = nullptr;
}

int LogCapture::CountContaining(const std::string& text) const
{
    int count = 0;
    for (const Entry& entry : m_Entries)
        if (entry.message.find(text) != std::string::npos)
            ++count;
    return count;
}

void LogCapture::OnMessage(const char* message, int32_t, const char*, int32_t, uint32_t mode, int32_t instanceID,
                           int32_t, void*)
{
    if (s_Active == nullptr)
        return;
    std::string text = message;
    size_t newline = text.find('\n');
    if (newline != std::string::npos)
        text.resize(newline);
    s_Active->m_Entries.push_back({text, mode, instanceID});
}
