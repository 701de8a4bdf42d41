#pragma once

#include <span>

// The one start-up of the engine, for the player, the tests and the
// benchmarks alike, so that every program runs the engine the same way.

// What a library above the foundation adds to start-up; the foundation cannot
// name it, so each library hands its steps in. Either step may be null.
struct EngineLibraryStartUp
{
    // The library's one list of its classes (RegisterSceneClasses, ...): it
    // supplies their implementations before the classes are registered.
    void (*supplyClasses)();
    // Runs once every class's initializer has run.
    void (*classesInitialized)();
};

struct EngineStartUpOptions
{
    // The libraries above the foundation that the program links, lowest layer
    // first.
    std::span<const EngineLibraryStartUp> libraries;
    // The program's command line, when it has one.
    int argc = 0;
    char** argv = nullptr;
    // Starts the job queue's worker threads.
    bool startJobQueue = false;
};

// The C library's heap keeps what the program frees, on the main thread's
// heap and on every other thread's, for the program to take again, rather
// than handing the pages back and faulting them in anew: blocks up to
// 32 MiB come from the heap, whose free top is trimmed only above 256 MiB,
// and each growth takes 64 MiB more. A frame on the software GL driver
// takes and frees some 64 KiB per draw, tens of MiB a frame, which the
// library's own thresholds gave back and took again every frame (on the
// render thread's heap most). Done first at start-up; a program whose memory
// matters more than its frames calls nothing else to undo it (glibc only).
void ConfigureProcessHeap();
constexpr int kProcessHeapMapThreshold = 32 << 20;
constexpr int kProcessHeapTrimThreshold = 256 << 20;
constexpr int kProcessHeapTopPad = 64 << 20;

// Starts the engine on the calling thread, which becomes the main thread: the
// process heap's settings, its memory services, the static initializations, the command line, the job
// queue when asked, every class of the class table (each declaration held
// against its row), the class hierarchy, the message handlers, the global
// manager table and the classes' initializers. False, after reporting why,
// when start-up cannot go on; a program then prints and exits 1.
bool StartEngine(const EngineStartUpOptions& options);

// Undoes StartEngine in reverse order. The memory manager stays up for the
// static destructors that still free memory after main returns.
void ShutdownEngine();
