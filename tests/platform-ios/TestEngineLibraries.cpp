#include "runtime/launch/EngineLibraries.h"
#include "tests/support/TestMain.h"

// The shell's layer sits above the player: its tests start what the player starts.
std::span<const EngineLibraryStartUp> TestEngineLibraries()
{
    return EngineLibraries();
}
