#pragma once

#include <cstdint>

#include "runtime/particles/ParticleStorage.h"
#include "runtime/particles/ParticleSystemTypes.h"

class ParticleSystem;

// The simulation of one system over one frame: the main-thread pre-update
// that captures what the job needs, the update (on a job worker, or on the
// main thread for Simulate) with its steps, emission, module work, deaths and
// integration, the procedural path and the bounds.

// The game time systems stamp their stops with (0 without a time manager).
double ParticleClockTime();

// Equal steps of at most 0.03 s, or the fixed time step.
float StepLength(float dt, bool fixedStep);
void PreUpdate(ParticleSystem& system, bool fixedStep, float dt);
void UpdateSystem(ParticleSystem& system, ParticleStorage& particles, bool fixedStep, bool procedural,
                  int64_t raycastBudget, float dt);
// Starts count new particles at system time T; the first spread of them are
// spread over the step, all moved back by backDateSteps steps.
void EmitParticles(ParticleSystem& system, ParticleStorage& particles, uint32_t spread, uint32_t count,
                   float time, float step, float backDateSteps);
// The same at a given emission matrix (the sub-emitters').
void EmitParticlesAt(ParticleSystem& system, ParticleStorage& particles, uint32_t spread, uint32_t count,
                     float time, float step, float backDateSteps, const Matrix4x4f& emission);
// One particle step over [first, count) with step s: modules, ages and
// deaths, integration, birth sub-emitters and collisions.
void RunParticleStep(ParticleSystem& system, ParticleStorage& particles, uint64_t first, float s);
void KillParticle(ParticleSystem& system, ParticleStorage& particles, uint64_t index);
void ComputeBounds(ParticleSystem& system, const ParticleStorage& particles, ParticleUpdateState& state);
void EnsureChannels(ParticleSystem& system);
void AppendStaging(ParticleSystem& system);
// The module work of the particle step over [first, end) with step s.
void RunParticleModules(ParticleSystem& system, ParticleStorage& particles, uint64_t first, uint64_t end,
                        float s);
// The estimate the storage reserves for when a system starts to update.
uint64_t EstimateParticleCapacity(const ParticleSystem& system);
