/*
 * Keeps a copy of the program's arguments and answers questions about its switches.
 * SetupCommandLine fills the one shared state and then uses the ordinary lookups on it to derive
 * the flags, which later calls read without searching again. Before that call the list is empty
 * and the flags are false. Nothing here locks, so set-up must not overlap with readers.
 */
#include "runtime/foundation/system/CommandLine.h"

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/strings/StringUtilities.h"

namespace
{
struct CommandLineState
{
    EngineStringList arguments;
    bool batchMode = false;
    bool automated = false;
    bool runNativeTests = false;
};

CommandLineState& State()
{
    static CommandLineState state;
    return state;
}

// Values of the stack-trace switch, in log-type order.
struct StackTraceTypeRow
{
    const char* value;
    int type;
};
const StackTraceTypeRow kStackTraceLogTypes[] = {
    {"None", kStackTraceNone},
    {"ScriptOnly", kStackTraceScriptOnly},
    {"Full", kStackTraceFull},
};

bool IsSwitch(const EngineString& argument, std::string_view name)
{
    // The length test also rejects an empty argument before its first character is read.
    // "-BatchMode" has 10 characters and matches "batchmode", which has 9.
    if (argument.size() != name.size() + 1 || argument[0] != '-')
        return false;
    for (size_t i = 0; i < name.size(); ++i)
        if (ToLowerASCII(argument[i + 1]) != ToLowerASCII(name[i]))
            return false;
    return true;
}
} // namespace

void SetupCommandLine(int argc, const char* const* argv)
{
    CommandLineState& state = State();
    state.arguments.clear();
    // A null element is stored as an empty string, so the indexes still agree with argv.
    for (int i = 0; i < argc; ++i)
        state.arguments.emplace_back(argv[i] != nullptr ? argv[i] : "");

    // These lookups search the stored list, so they must come after the loop above.
    state.batchMode = HasCommandLineArgument("batchmode");
    state.automated = HasCommandLineArgument("automated");
    state.runNativeTests = HasCommandLineArgument("runNativeTests");

    // A missing or unknown value matches no row and leaves the current log type alone.
    EngineString stackTrace = GetCommandLineArgumentValue("stackTraceLogType");
    for (const StackTraceTypeRow& row : kStackTraceLogTypes)
        if (stackTrace == row.value)
            SetStackTraceLogType(row.type);
}

int GetCommandLineArgumentCount()
{
    return int(State().arguments.size());
}

// The pointer refers to the stored string, so another SetupCommandLine call invalidates it.
const char* GetCommandLineArgument(int index)
{
    const EngineStringList& arguments = State().arguments;
    if (index < 0 || size_t(index) >= arguments.size())
        return nullptr;
    return arguments[size_t(index)].c_str();
}

bool HasCommandLineArgument(std::string_view name)
{
    for (const EngineString& argument : State().arguments)
        if (IsSwitch(argument, name))
            return true;
    return false;
}

EngineStringList GetCommandLineArgumentValues(std::string_view name)
{
    EngineStringList values;
    const EngineStringList& arguments = State().arguments;
    for (size_t i = 0; i < arguments.size(); ++i)
    {
        if (!IsSwitch(arguments[i], name))
            continue;
        // For "-a x y -b" the values of "a" are "x" and "y". A value that itself begins with "-",
        // such as "-5", ends the list.
        for (size_t j = i + 1; j < arguments.size() && !(arguments[j].size() > 0 && arguments[j][0] == '-');
             ++j)
            values.push_back(arguments[j]);
        // Only the first occurrence of a switch supplies values; a repeated one is ignored.
        break;
    }
    return values;
}

EngineString GetCommandLineArgumentValue(std::string_view name)
{
    EngineStringList values = GetCommandLineArgumentValues(name);
    return values.empty() ? EngineString() : values.front();
}

bool IsBatchMode()
{
    return State().batchMode;
}

bool IsAutomated()
{
    return State().automated;
}

bool IsInteractiveSession()
{
    return !State().batchMode && !State().automated;
}

bool IsRunNativeTests()
{
    return State().runNativeTests;
}
