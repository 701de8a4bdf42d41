/*
 * Brings the engine up in a fixed sequence and takes it down again. StartEngine prepares the
 * process-wide services, checks the order of the library rows, lets them supply classes, registers
 * and initializes those classes, and then runs the rows' final steps. The rows and the job queue
 * flag are remembered in file-level state, from which ShutdownEngine knows what to undo.
 */
#include "runtime/foundation/startup/EngineStartUp.h"

#include <pthread.h>

#include <iterator>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "runtime/foundation/jobs/JobQueue.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/MessageHandler.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/foundation/statics/StaticInitialization.h"
#include "runtime/foundation/system/CommandLine.h"
#include "runtime/foundation/threads/MainThread.h"

namespace
{
bool g_JobQueueStarted = false;
// The rows started, for their shutdown steps.
std::span<const EngineLibraryStartUp> g_StartedLibraries;

// Indexed by the enum's value: names and enumerators expand from the same list, and "Shell" comes
// last in both.
const char* const kEngineLibraryNames[] = {
#define TAVRO_ENGINE_LIBRARY_NAME(name) #name,
    TAVRO_ENGINE_LIBRARIES(TAVRO_ENGINE_LIBRARY_NAME)
#undef TAVRO_ENGINE_LIBRARY_NAME
        "Shell",
};

// The listed rows stand in the one order, each once; unlisted steps go
// anywhere.
bool InTheOneOrder(std::span<const EngineLibraryStartUp> libraries)
{
    const EngineLibraryStartUp* last = nullptr;
    for (const EngineLibraryStartUp& library : libraries)
    {
        if (library.library == EngineLibrary::kUnlisted)
            continue;
        // Equality is refused too, which catches a row listed twice. Persistence (0), an unlisted
        // step, Scene (2) passes; Scene followed by Settings (1) fails, as the unlisted step never
        // becomes last.
        if (last != nullptr && library.library <= last->library)
        {
            ErrorFormat(
                "Start-up failed: the row %s is listed after %s, against the engine's one start-up order",
                GetEngineLibraryName(library.library), GetEngineLibraryName(last->library));
            return false;
        }
        last = &library;
    }
    return true;
}
} // namespace

const char* GetEngineLibraryName(EngineLibrary library)
{
    const int row = int(library);
    // kUnlisted is -1 and falls outside the range, giving the empty name.
    return row >= 0 && row < int(std::size(kEngineLibraryNames)) ? kEngineLibraryNames[row] : "";
}

void ConfigureProcessHeap()
{
#if defined(__GLIBC__)
    // Setting the trim threshold also fixes the map threshold, which would
    // otherwise rise on its own as large blocks come and go: it is set too.
    mallopt(M_MMAP_THRESHOLD, kProcessHeapMapThreshold);
    mallopt(M_TRIM_THRESHOLD, kProcessHeapTrimThreshold);
    // A thread's heap that empties is kept only while the pad asks for it.
    mallopt(M_TOP_PAD, kProcessHeapTopPad);
#endif
}

bool StartEngine(const EngineStartUpOptions& options)
{
    ConfigureProcessHeap();
    SetMainThreadID(pthread_self());
    GetMemoryManager().ThreadInitialize(0);
    ExecuteStaticInitializations();
    if (options.argv != nullptr)
        SetupCommandLine(options.argc, options.argv);
    if (options.startJobQueue)
    {
        CreateJobQueue();
        g_JobQueueStarted = true;
    }

    // A refused list is not remembered, so none of its steps run, not even at shutdown. The job
    // queue may already be running by now; ShutdownEngine still stops it through its flag.
    if (!InTheOneOrder(options.libraries))
        return false;
    // The span does not own the rows: the array must live until ShutdownEngine has walked it.
    g_StartedLibraries = options.libraries;
    // Every row supplies its classes before any registration, because RegisterAllClasses handles
    // the whole table in one go.
    for (const EngineLibraryStartUp& library : options.libraries)
        if (library.supplyClasses != nullptr)
            library.supplyClasses();
    // After a failure here the rows stay remembered, so a following ShutdownEngine calls their
    // shutDown steps although classesInitialized never ran.
    if (!RegisterAllClasses())
    {
        ErrorString("Start-up failed: the engine's class declarations do not match the class table (see the "
                    "errors above)");
        return false;
    }
    GetObjectRegistry().BuildClassHierarchy();
    CreateMessageHandlerRegistry();
    InitializeGlobalManagerTable();
    GetObjectRegistry().InitializeAllClasses();
    for (const EngineLibraryStartUp& library : options.libraries)
        if (library.classesInitialized != nullptr)
            library.classesInitialized();
    return true;
}

void ShutdownEngine()
{
    for (auto library = g_StartedLibraries.rbegin(); library != g_StartedLibraries.rend(); ++library)
        if (library->shutDown != nullptr)
            library->shutDown();
    // Cleared so that a second shutdown does not run the rows' steps again.
    g_StartedLibraries = {};
    if (g_JobQueueStarted)
    {
        DestroyJobQueue();
        g_JobQueueStarted = false;
    }
    ExecuteStaticCleanup();
    ForgetClassRegistration();
    GetMemoryManager().FrameMaintenance(true);
}
