#pragma once

#include "runtime/foundation/callbacks/CallbackArray.h"

using ModuleCallback = void (*)();

// The engine modules' start-up and shutdown hooks: four arrays of up to 64
// callbacks. Engine initialization runs the first (module creation), engine
// cleanup the third (module destruction); the second receives each module's
// do-nothing callback and is never run; the fourth runs once, on the first
// RunStaticModuleCallbacks.
struct StaticModuleCallbacks
{
    CallbackArray<ModuleCallback> create;
    CallbackArray<ModuleCallback> unused;
    CallbackArray<ModuleCallback> destroy;
    CallbackArray<ModuleCallback> once;
    bool done = false;
};

// Made on first use.
StaticModuleCallbacks& GetStaticModuleCallbacks();
// On its first call registers every module (RegisterAllModules), runs the
// fourth array and sets the done flag; later calls do nothing.
void RunStaticModuleCallbacks();

// The engine modules in registration order.
enum EngineModule : int
{
    kModuleAnimation,
    kModuleAudio,
    kModuleParticleSystem,
    kModuleLegacyParticles,
    kModulePhysics,
    kModulePhysics2D,
    kModuleTextRendering,
    kModuleEmpty,
    kModuleIMGUI,
    kEngineModuleCount
};
const char* GetEngineModuleName(int module);

// A module's library supplies the callbacks that create and destroy its
// interface object (null = nothing), before the modules are registered.
bool SetEngineModuleCallbacks(int module, ModuleCallback create, ModuleCallback destroy);

// Appends each module's three callbacks to the first three arrays.
void RegisterAllModules();
