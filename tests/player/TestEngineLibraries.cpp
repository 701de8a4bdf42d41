#include <vector>

#include "runtime/player/PlayerManagerClasses.h"
#include "tests/player/ManagersTestSupport.h"
#include "tests/player/SceneLoadingSupport.h"
#include "tests/support/TestMain.h"

// The player's tests start every library the player starts. The level tests'
// render settings stand in for a class whose row the shader library also
// supplies (for its built-in textures), so the stand-in, which makes them
// too, is supplied again last, as is the settings tests' material, whose
// class the shader library now supplies.
std::span<const EngineLibraryStartUp> TestEngineLibraries()
{
    static const std::vector<EngineLibraryStartUp> libraries = []
    {
        std::span<const EngineLibraryStartUp> player = PlayerEngineLibraries();
        std::vector<EngineLibraryStartUp> all(player.begin(), player.end());
        all.push_back(EngineLibraryStartUp{&LevelRenderSettings::RegisterClassImplementation, nullptr});
        all.push_back(EngineLibraryStartUp{&MaterialStandIn::RegisterClassImplementation, nullptr});
        return all;
    }();
    return libraries;
}
