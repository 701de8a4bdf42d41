#pragma once

// Puts the particle library's frame work into the player loop's particle
// hooks and its module object into the particles slot.
void InstallParticlesLoopHooks();
