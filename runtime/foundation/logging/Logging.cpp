/*
 * Turns a report into output for three receivers: the global log callbacks, the console and one
 * installable message callback. ReportMessage lets the preprocessing hook work on the traces and
 * file name, then LogDispatch derives the log and console types from the mode bits and serves the
 * receivers in that order. Console text passes through ConsoleVPrintf, where a hook can take it
 * over before stdout. ConsolePrintf and PrintLongTextByLines enter there directly, so they reach
 * neither callback.
 */
#include "runtime/foundation/logging/Logging.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <tuple>

#include "runtime/foundation/callbacks/GlobalCallbacks.h"
#include "runtime/foundation/memory/LabelAllocator.h"
#include "runtime/foundation/statics/RuntimeStatic.h"
#include "runtime/foundation/threads/MainThread.h"
#include "runtime/foundation/threads/Mutex.h"

namespace
{
// Reports come from every thread while a hook may be installed or taken back
// (a test's capture): each hook is read once per use, with acquire order.
ILogPreprocessing g_NoPreprocessing;
// Holds the do-nothing object instead of null, so ReportMessage can call through it unchecked.
std::atomic<ILogPreprocessing*> g_PreprocessingHook{&g_NoPreprocessing};
std::atomic<LogMessageCallback> g_LogMessageCallback{nullptr};
std::atomic<ConsoleOutputHook> g_ConsoleOutputHook{nullptr};
std::atomic<int> g_StackTraceLogType{kStackTraceScriptOnly};
// Set while this thread is inside LogDispatch. Being per thread, it doesn't hold back reports from
// other threads.
thread_local bool t_Reporting = false;

struct LogOnceEntry
{
    // An owned copy, so the entry stays valid after the caller's buffer is gone.
    std::string text;
    uint32_t mode;
    int32_t instanceID;

    bool operator<(const LogOnceEntry& other) const
    {
        if (instanceID != other.instanceID)
            return instanceID < other.instanceID;
        if (mode != other.mode)
            return mode < other.mode;
        return text < other.text; // bytes of the common length, then the shorter first
    }
};
// The set and the mutex that lets several threads report once at the same time.
struct LogOnceSet
{
    std::set<LogOnceEntry, std::less<LogOnceEntry>, LabelAllocator<LogOnceEntry, kMemUtility>> entries;
    Mutex mutex;
};
RuntimeStatic<LogOnceSet> g_LogOnceSet("LogMessages", "", kMemUtility, kRuntimeStaticCreateOnInit);
} // namespace

// The order of the tests decides when several bits are set. Mode 0x300 has 0x100 from the error
// mask and 0x200 from the warning mask, and yields an error.
int LogTypeFromMode(uint32_t mode)
{
    if (mode & 0x20000)
        return kLogTypeException;
    if (mode & 0x102951)
        return kLogTypeError;
    if (mode & 0x200002)
        return kLogTypeAssert;
    if (mode & 0x1280)
        return kLogTypeWarning;
    return kLogTypeLog;
}

// Uses masks of its own, so the result can't be derived from the log type: 0x300 is a log type
// error but console type 2, and 0x4 is a plain log but console type 3.
int ConsoleTypeFromMode(uint32_t mode)
{
    if (mode & 0x404)
        return 3;
    if (mode & 0x280)
        return 2;
    if (mode & 0x200002)
        return 1;
    return 0;
}

// The hook isn't owned, and replacing it doesn't wait for threads already inside it, so the old
// object must outlive their calls.
void SetLogPreprocessingHook(ILogPreprocessing* hook)
{
    g_PreprocessingHook.store(hook != nullptr ? hook : &g_NoPreprocessing, std::memory_order_release);
}

void SetLogMessageCallback(LogMessageCallback callback)
{
    g_LogMessageCallback.store(callback, std::memory_order_release);
}

LogMessageCallback GetLogMessageCallback()
{
    return g_LogMessageCallback.load(std::memory_order_acquire);
}

void SetStackTraceLogType(int value)
{
    // Relaxed is enough because the value stands alone and publishes no other data.
    g_StackTraceLogType.store(value, std::memory_order_relaxed);
}

int GetStackTraceLogType()
{
    return g_StackTraceLogType.load(std::memory_order_relaxed);
}

void SetConsoleOutputHook(ConsoleOutputHook hook)
{
    g_ConsoleOutputHook.store(hook, std::memory_order_release);
}

ConsoleOutputHook GetConsoleOutputHook()
{
    return g_ConsoleOutputHook.load(std::memory_order_acquire);
}

void ConsoleVPrintf(int consoleType, const char* format, va_list arguments)
{
    if (ConsoleOutputHook hook = g_ConsoleOutputHook.load(std::memory_order_acquire))
    {
        // The hook may consume the argument list, and vfprintf below still needs it unread, so the
        // hook gets a copy.
        va_list copy;
        va_copy(copy, arguments);
        int handled = hook(consoleType, format, copy);
        va_end(copy);
        // Zero from the hook means it dealt with the text; other values let it go on to stdout as
        // well.
        if (handled == 0)
            return;
    }
    if (stdout == nullptr)
        return;
    vfprintf(stdout, format, arguments);
    fflush(stdout);
}

void ConsolePrintf(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    // Type 5 lies outside the 0 to 3 that ConsoleTypeFromMode returns, so a hook can tell direct
    // prints from reports.
    ConsoleVPrintf(5, format, arguments);
    va_end(arguments);
}

namespace
{
void ConsoleTypedPrintf(int consoleType, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    ConsoleVPrintf(consoleType, format, arguments);
    va_end(arguments);
}
} // namespace

void ReportMessage(const char* message, int32_t errorNumber, const char* file, int32_t line, uint32_t mode,
                   int32_t instanceID, int32_t identifier, void* extra)
{
    if (message == nullptr)
        message = "";
    if (file == nullptr)
        file = "";

    std::string stackTrace;
    std::string consoleStackTrace;
    std::string fileText = file;
    g_PreprocessingHook.load(std::memory_order_acquire)
        ->Preprocess(message, stackTrace, consoleStackTrace, errorNumber, fileText, line, mode, instanceID);
    // Cleared only after the hook ran, so traces it filled in are dropped too.
    if (g_StackTraceLogType == kStackTraceNone)
    {
        stackTrace.clear();
        consoleStackTrace.clear();
    }
    LogDispatch(message, stackTrace.c_str(), consoleStackTrace.c_str(), errorNumber, fileText.c_str(), line,
                mode, instanceID, identifier, extra);
}

void LogDispatch(const char* message, const char* stackTrace, const char* consoleStackTrace,
                 int32_t errorNumber, const char* file, int32_t line, uint32_t mode, int32_t instanceID,
                 int32_t identifier, void* extra)
{
    if (message == nullptr)
        message = "";
    if (stackTrace == nullptr)
        stackTrace = "";
    if (consoleStackTrace == nullptr)
        consoleStackTrace = "";
    if (file == nullptr)
        file = "";

    int logType = LogTypeFromMode(mode);
    int consoleType = ConsoleTypeFromMode(mode);

    // A callback or hook that reports again on this thread would recurse without end; its nested
    // message is dropped.
    if (t_Reporting)
        return;
    t_Reporting = true;

    GlobalCallbacks::Get().logMessage.Invoke(message, stackTrace, logType, CurrentThreadIsMainThread());

    std::string consoleText = message;
    consoleText += '\n';
    consoleText += consoleStackTrace;

    // An error number or mode bit 0x100 or 0x200 keeps the file and line even with stack traces
    // off. The last form prints the bare message, without the console trace.
    if (errorNumber != 0)
        ConsoleTypedPrintf(consoleType, "%s \n(Error: %i Filename: %s Line: %i)\n\n", consoleText.c_str(),
                           errorNumber, file, line);
    else if (g_StackTraceLogType != kStackTraceNone || (mode & (0x100 | 0x200)) != 0)
        ConsoleTypedPrintf(consoleType, "%s \n(Filename: %s Line: %i)\n\n", consoleText.c_str(), file, line);
    else
        ConsoleTypedPrintf(consoleType, "%s\n", message);

    if (LogMessageCallback callback = g_LogMessageCallback.load(std::memory_order_acquire))
    {
        // This receiver gets the full trace, not the console one. The joined text lives only until
        // the callback returns, so a callback that keeps it must copy it.
        std::string withTrace = message;
        withTrace += '\n';
        withTrace += stackTrace;
        callback(withTrace.c_str(), errorNumber, file, line, mode, instanceID, identifier, extra);
    }
    t_Reporting = false;
}

void ReportMessageFormat(uint32_t mode, int32_t instanceID, int32_t line, const char* format, ...)
{
    char buffer[10240];
    va_list arguments;
    va_start(arguments, format);
    // Longer results are cut to 10239 characters plus the terminator.
    vsnprintf(buffer, sizeof(buffer), format, arguments);
    va_end(arguments);
    ReportMessage(buffer, 0, "", line, mode, instanceID, 0, nullptr);
}

// Text, mode and instance ID together decide what counts as a repeat: the same text for another
// instance is reported again.
void LogMessageOnce(const char* text, uint32_t mode, int32_t instanceID)
{
    if (text == nullptr)
        text = "";
    if (LogOnceSet* set = g_LogOnceSet.Get())
    {
        // The lock ends with this block, before ReportMessage, so hooks and callbacks don't run
        // under the mutex.
        AutoLock lock(set->mutex);
        if (!set->entries.insert(LogOnceEntry{text, mode, instanceID}).second)
            return;
    }
    ReportMessage(text, 0, "", 0, mode, instanceID, 0, nullptr);
}

void ClearLogMessageOnceSet()
{
    if (LogOnceSet* set = g_LogOnceSet.Get())
    {
        AutoLock lock(set->mutex);
        set->entries.clear();
    }
}

// Prints one console line per piece, ending a piece at a line break or at the limit; blank lines
// vanish. With limit 4, "abcdef\n\ngh" prints as "abcd", "ef" and "gh".
void PrintLongTextByLines(const char* text, int maximumLength)
{
    if (text == nullptr)
        return;
    size_t limit = maximumLength == -1 ? 1023 : size_t(maximumLength);
    const char* p = text;
    while (*p == '\r' || *p == '\n')
        ++p;
    std::string piece;
    while (*p != '\0')
    {
        piece.clear();
        while (*p != '\0' && *p != '\n' && *p != '\r' && piece.size() < limit)
            piece += *p++;
        ConsolePrintf("%s\n", piece.c_str());
        // A piece cut by the limit in mid-line skips nothing here, so the next one continues at
        // the following character.
        if (*p == '\n' || *p == '\r')
            while (*p == '\r' || *p == '\n')
                ++p;
    }
}
