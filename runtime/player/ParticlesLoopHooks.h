#pragma once

// Puts the particle library's module object into the particles slot and its
// update sync into the cameras' stand-alone renders.
void InstallParticlesLoopHooks();
