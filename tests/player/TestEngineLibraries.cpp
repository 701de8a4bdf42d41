#include "runtime/player/PlayerManagerClasses.h"
#include "tests/support/TestMain.h"

// The player's tests start every library the player starts.
std::span<const EngineLibraryStartUp> TestEngineLibraries()
{
    return PlayerEngineLibraries();
}
