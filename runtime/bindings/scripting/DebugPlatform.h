#pragma once
// What the logging bindings need from above the scripting bridge: the build
// settings' development flag and the shell's fatal-error path. The player
// installs them at start-up; until then the flag reads false and the fatal
// path prints and ends the process.
class IDebugPlatform
{
public:
    virtual ~IDebugPlatform() = default;
    virtual bool IsDebugBuild() = 0;
    // Ends the application (does not return).
    [[noreturn]] virtual void EndOnUnhandledException() = 0;
};

// Null restores the defaults.
void SetDebugPlatform(IDebugPlatform* implementation);
IDebugPlatform& GetDebugPlatform();
