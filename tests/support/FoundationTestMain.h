#pragma once

// Runs the test program with the foundation up the way start-up brings it up:
// the main thread recorded, its memory services initialized, the static
// initializations run; the static cleanups run after the tests. beforeSetUp,
// when given, runs first (before the memory manager is set up).
int RunTestsWithFoundation(int argc, char** argv, void (*beforeSetUp)() = nullptr);
