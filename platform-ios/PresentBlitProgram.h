#pragma once

class BlitProgramGLES;

// The shell's own blit program, which presents the engine's back-buffer
// texture on the display surface: built (opaque, no sRGB conversion) on first
// use on the current OpenGL ES device; null without one.
BlitProgramGLES* TavroGetPresentBlitProgram();
// Destroys it; the OpenGL ES device calls it as it goes (through its shell
// interface), and the next use builds it again.
void TavroDestroyPresentBlitProgram();
