#pragma once

#include "runtime/scripting/bindings/ScriptingBindings.h"

// The natives of the managed TavroEngine.ParticleSystem, ParticleEmitter and
// ParticleAnimator.
ScriptingBindingTable GetParticleSystemBindings();
ScriptingBindingTable GetParticleEmitterBindings();
ScriptingBindingTable GetParticleAnimatorBindings();
void AddParticleBindingTables();
