#pragma once

#include <cstdarg>
#include <cstdint>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/startup/EngineStartUp.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scripting/ScriptingClasses.h"
#include "tests/support/ManagedRuntimeStartUp.h"

// The set-up of the fuzz targets that drive the game's managed classes: the
// console and the log silenced (bad input is logged on every run), then the
// engine started with the managed runtime. False when the engine did not
// start. Called once per process.
inline bool StartQuietManagedEngine()
{
    SetConsoleOutputHook([](int, const char*, va_list) { return 0; });
    SetLogMessageCallback(
        [](const char*, int32_t, const char*, int32_t, uint32_t, int32_t, int32_t, void*) {});
    static const EngineLibraryStartUp libraries[] = {PersistenceStartUp(), SceneStartUp(), ScriptingStartUp(),
                                                     ManagedRuntimeStartUp()};
    EngineStartUpOptions options;
    options.libraries = libraries;
    return StartEngine(options);
}
