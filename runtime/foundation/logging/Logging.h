#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>

// Mode bits of a report. The engine passes a few fixed combinations.
enum LogMode : uint32_t
{
    kLogModeError = 1,
    kLogModeAssert = 2,
    kLogModeLog = 4,
    kLogModeAllocatorError = 0x11,
    kLogModeErrorWithPosition = 0x100,
    kLogModeWarningWithPosition = 0x200,
    kLogModeOutOfMemory = 0x8011,
};

// Log type passed to observers.
enum LogType : int
{
    kLogTypeError = 0,
    kLogTypeAssert = 1,
    kLogTypeWarning = 2,
    kLogTypeLog = 3,
    kLogTypeException = 4,
};

enum StackTraceLogType : int
{
    kStackTraceNone = 0,
    kStackTraceScriptOnly = 1,
    kStackTraceFull = 2,
};

// The one function through which engine code reports errors, warnings and
// information. file is an empty text in engine code; instanceID names the
// engine object concerned (0 = none).
void ReportMessage(const char* message, int32_t errorNumber, const char* file, int32_t line, uint32_t mode,
                   int32_t instanceID, int32_t identifier = 0, void* extra = nullptr);

// The second half of ReportMessage: formats the report for the console and
// hands it to the observers and the message callback, without calling the
// preprocessing hook. For callers that bring their own stack traces (managed
// exceptions). consoleStackTrace is the trace the console shows.
void LogDispatch(const char* message, const char* stackTrace, const char* consoleStackTrace,
                 int32_t errorNumber, const char* file, int32_t line, uint32_t mode, int32_t instanceID,
                 int32_t identifier = 0, void* extra = nullptr);

// Reports text unless the same (instance ID, mode, text) was reported once before.
void LogMessageOnce(const char* text, uint32_t mode, int32_t instanceID);
void ClearLogMessageOnceSet();

int LogTypeFromMode(uint32_t mode);
int ConsoleTypeFromMode(uint32_t mode);

// What a report asks of the scripting bridge above the log system before it
// is dispatched: the stack traces of the managed call in progress, and the
// script position in place of the file and line. The bridge installs its
// implementation while its runtime is up; the interface's own supplies
// nothing, leaving both traces empty.
class ILogPreprocessing
{
public:
    virtual ~ILogPreprocessing() = default;

    virtual void Preprocess(const std::string& /*message*/, std::string& /*stackTrace*/,
                            std::string& /*consoleStackTrace*/, int32_t /*errorNumber*/,
                            std::string& /*file*/, int32_t& /*line*/, uint32_t /*mode*/,
                            int32_t /*instanceID*/)
    {
    }
};
// Installs the one preprocessing hook; null restores the interface's own.
// The caller keeps ownership.
void SetLogPreprocessingHook(ILogPreprocessing* hook);

using LogMessageCallback = void (*)(const char* message, int32_t errorNumber, const char* file, int32_t line,
                                    uint32_t mode, int32_t instanceID, int32_t identifier, void* extra);
void SetLogMessageCallback(LogMessageCallback callback);
LogMessageCallback GetLogMessageCallback();

void SetStackTraceLogType(int value);
int GetStackTraceLogType();

// A console output hook returning 0 has handled the text. The shell's
// exported log handler (TavroSetLogHandler) arrives here as a C function, so
// the hook keeps that shape rather than an interface's.
using ConsoleOutputHook = int (*)(int consoleType, const char* format, va_list arguments);
void SetConsoleOutputHook(ConsoleOutputHook hook); // seam-shape: callback
ConsoleOutputHook GetConsoleOutputHook();

void ConsolePrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void ConsoleVPrintf(int consoleType, const char* format, va_list arguments);
void PrintLongTextByLines(const char* text, int maximumLength);

// Reports formatted with printf rules, for engine call sites.
void ReportMessageFormat(uint32_t mode, int32_t instanceID, int32_t line, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

#define ErrorString(message) ReportMessage((message), 0, "", __LINE__, kLogModeError, 0)
#define ErrorStringObject(message, instanceID)                                                               \
    ReportMessage((message), 0, "", __LINE__, kLogModeError, (instanceID))
#define WarningString(message) ReportMessage((message), 0, "", __LINE__, kLogModeWarningWithPosition, 0)
#define WarningStringObject(message, instanceID)                                                             \
    ReportMessage((message), 0, "", __LINE__, kLogModeWarningWithPosition, (instanceID))
#define LogString(message) ReportMessage((message), 0, "", __LINE__, kLogModeLog, 0)
#define ErrorFormat(...) ReportMessageFormat(kLogModeError, 0, __LINE__, __VA_ARGS__)
#define WarningFormat(...) ReportMessageFormat(kLogModeWarningWithPosition, 0, __LINE__, __VA_ARGS__)
#define LogFormat(...) ReportMessageFormat(kLogModeLog, 0, __LINE__, __VA_ARGS__)
