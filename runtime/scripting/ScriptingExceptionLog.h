#pragma once

#include <cstdint>
#include <string>

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/scripting/ScriptingTypes.h"

// Managed exceptions and managed stack traces in the engine log.

// The mode managed exceptions are logged with; the file and line they carry.
constexpr uint32_t kScriptingExceptionLogMode = 0x20104;
constexpr const char* kScriptingExceptionFile = "currently not available on pravik";
constexpr int32_t kScriptingExceptionLine = -1;

struct ScriptingExceptionInfo
{
    EngineString message;
    EngineString stackTrace;    // post-processed
    EngineString rawStackTrace; // as the managed side produced it
    int32_t errorNumber = 0;
    EngineString file;
    int32_t line = 0;
};

// Logs the exception against the object (0 for none), with the prefix put in
// front of its message, past the preprocessing hook.
void LogScriptingException(ScriptingExceptionPtr exception, int32_t instanceID, const char* prefix = "");
// Message and stack traces through the engine assembly's StackTraceUtility;
// an empty record when that throws (reported).
ScriptingExceptionInfo ScriptingExtractExceptionInfo(ScriptingExceptionPtr exception);
// Through StackTraceUtility.PostprocessStacktrace when the assembly has it;
// otherwise, and when it throws, the text unchanged.
EngineString ScriptingPostprocessStackTrace(const char* text);

// The log hook that gives ordinary log messages the managed stack trace of
// the logging thread. Messages logged from inside it get none.
void ScriptingLogPreprocessHook(const std::string& message, std::string& stackTrace,
                                std::string& rawStackTrace, int32_t errorNumber, std::string& file,
                                int32_t& line, uint32_t mode, int32_t instanceID);
void InstallScriptingLogPreprocessHook();
void RemoveScriptingLogPreprocessHook();
