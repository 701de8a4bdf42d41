#pragma once

#include "runtime/foundation/startup/EngineStartUp.h"
#include "runtime/scripting/ScriptingBindingTable.h"

// The natives of the managed TavroEngine.ParticleSystem, ParticleEmitter and
// ParticleAnimator. They sit above the particle module they call, so they are
// a library of their own; its start-up adds their tables before the managed
// runtime registers every binding.
EngineLibraryStartUp ParticleBindingsStartUp();
ScriptingBindingTable GetParticleSystemBindings();
ScriptingBindingTable GetParticleEmitterBindings();
ScriptingBindingTable GetParticleAnimatorBindings();
void AddParticleBindingTables();
