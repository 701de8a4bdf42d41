#pragma once

#include <span>

// The one start-up of the engine, for the player, the tests and the
// benchmarks alike, so that every program runs the engine the same way.

// The one order of start-up, lowest layer first: a row for every library
// above the foundation that supplies classes or installs implementations, and
// last the program's shell. The application's list (EngineLibraries(),
// runtime/launch/EngineLibraries.h) is every row of it in this order; a test
// or benchmark that links only some of the libraries lists their rows, and
// start-up refuses a list whose rows stand in another order. The foundation
// only names the rows: each library defines its own <Row>StartUp().
#define TAVRO_ENGINE_LIBRARIES(ROW)                                                                          \
    ROW(Persistence)                                                                                         \
    ROW(Settings)                                                                                            \
    ROW(Scene)                                                                                               \
    ROW(Scripting)                                                                                           \
    ROW(ScriptingBindings)                                                                                   \
    ROW(SceneBindings)                                                                                       \
    ROW(Animation)                                                                                           \
    ROW(AnimationBindings)                                                                                   \
    ROW(GfxDevice)                                                                                           \
    ROW(GfxDeviceGLES)                                                                                       \
    ROW(GfxDeviceMetal)                                                                                      \
    ROW(Texture)                                                                                             \
    ROW(Mesh)                                                                                                \
    ROW(Shaders)                                                                                             \
    ROW(Renderers)                                                                                           \
    ROW(Sprites)                                                                                             \
    ROW(Camera)                                                                                              \
    ROW(Effects)                                                                                             \
    ROW(GI)                                                                                                  \
    ROW(Audio)                                                                                               \
    ROW(AudioBindings)                                                                                       \
    ROW(RenderingBindings)                                                                                   \
    /* The 3-D physics' message hooks keep the 2-D ones installed before them. */                            \
    ROW(Physics2D)                                                                                           \
    ROW(Physics2DBindings)                                                                                   \
    ROW(Physics)                                                                                             \
    ROW(PhysicsBindings)                                                                                     \
    ROW(NetworkWeb)                                                                                          \
    ROW(WebBindings)                                                                                         \
    ROW(NetworkMultiplayer)                                                                                  \
    ROW(Particles)                                                                                           \
    ROW(ParticleBindings)                                                                                    \
    ROW(Player)                                                                                              \
    ROW(Text)                                                                                                \
    ROW(TextBindings)                                                                                        \
    ROW(UI)                                                                                                  \
    ROW(CanvasBindings)                                                                                      \
    ROW(NetworkBindings)                                                                                     \
    ROW(IMGUI)                                                                                               \
    ROW(IMGUIBindings)

enum class EngineLibrary : int
{
    // A program's own step (a test's stand-in classes or recorders): it runs
    // where the program lists it, outside the order.
    kUnlisted = -1,
#define TAVRO_ENGINE_LIBRARY_ENUMERATOR(name) k##name,
    TAVRO_ENGINE_LIBRARIES(TAVRO_ENGINE_LIBRARY_ENUMERATOR)
#undef TAVRO_ENGINE_LIBRARY_ENUMERATOR
    // The program's shell, above every library: it installs the platform's
    // implementations last.
    kShell,
};

// The row's name in the order ("Persistence", ...); "" for an unlisted step.
const char* GetEngineLibraryName(EngineLibrary library);

// What a row adds to start-up; the foundation cannot name the libraries' code,
// so each library hands its steps in. Any step may be null.
struct EngineLibraryStartUp
{
    constexpr EngineLibraryStartUp() = default;
    // A library's row of the order.
    constexpr EngineLibraryStartUp(EngineLibrary row, void (*supply)(), void (*initialized)(),
                                   void (*shutdown)() = nullptr)
        : library(row), supplyClasses(supply), classesInitialized(initialized), shutDown(shutdown)
    {
    }
    // A program's own step, outside the order.
    constexpr EngineLibraryStartUp(void (*supply)(), void (*initialized)())
        : supplyClasses(supply), classesInitialized(initialized)
    {
    }

    EngineLibrary library = EngineLibrary::kUnlisted;
    // The library's one list of its classes (RegisterSceneClasses, ...): it
    // supplies their implementations before the classes are registered.
    void (*supplyClasses)() = nullptr;
    // Runs once every class's initializer has run.
    void (*classesInitialized)() = nullptr;
    // Undoes what the other two made, when the engine shuts down (last row
    // first), so that a second start in the same process builds it anew.
    void (*shutDown)() = nullptr;
};

struct EngineStartUpOptions
{
    // The rows of the libraries above the foundation that the program links,
    // in the order of TAVRO_ENGINE_LIBRARIES.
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
// when start-up cannot go on (a list out of the one order, a class table that
// does not match); a program then prints and exits 1.
bool StartEngine(const EngineStartUpOptions& options);

// Undoes StartEngine in reverse order, the rows' shutdown steps first, and
// lets a later start in the same process run the static initializations and
// supply and register the classes again. The memory manager stays up for the
// static destructors that still free memory after main returns.
void ShutdownEngine();
