#pragma once

#include <cstdarg>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "runtime/bindings/scene/SceneBindings.h"
#include "runtime/bindings/scripting/ScriptingBindings.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/startup/EngineStartUp.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scripting/ScriptingClasses.h"
#include "tests/support/ManagedRuntimeStartUp.h"

// The set-up of the fuzz targets that drive the game's managed classes: the
// console and the log silenced (bad input is logged on every run), then the
// engine started with the managed runtime. A target's own libraries (natives
// the managed classes call) start after the scripting layer and before the
// managed runtime, which binds them. False when the engine did not start.
// Called once per process.
inline bool StartQuietManagedEngine(std::initializer_list<EngineLibraryStartUp> own = {})
{
    SetConsoleOutputHook([](int, const char*, va_list) { return 0; });
    SetLogMessageCallback(
        [](const char*, int32_t, const char*, int32_t, uint32_t, int32_t, int32_t, void*) {});
    std::vector<EngineLibraryStartUp> libraries = {PersistenceStartUp(), SceneStartUp(), ScriptingStartUp(),
                                                   ScriptingBindingsStartUp(), SceneBindingsStartUp()};
    libraries.insert(libraries.end(), own);
    libraries.push_back(ManagedRuntimeStartUp());
    EngineStartUpOptions options;
    options.libraries = libraries;
    return StartEngine(options);
}
