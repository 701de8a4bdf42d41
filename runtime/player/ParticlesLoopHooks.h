#pragma once

// Puts the particle library's frame work into the player loop's particle
// hooks, its module object into the particles slot and its update sync into
// the cameras' stand-alone renders.
void InstallParticlesLoopHooks();
