#include <vector>

#include "runtime/player/PlayerManagerClasses.h"
#include "tests/settings/support/SettingsTestSupport.h"
#include "tests/support/TestMain.h"

// The settings tests start every library the player starts, so that the
// settings are read as the player's libraries read them. The material stand-in
// is supplied again last: the shader library supplies its class too.
std::span<const EngineLibraryStartUp> TestEngineLibraries()
{
    static const std::vector<EngineLibraryStartUp> libraries = []
    {
        std::span<const EngineLibraryStartUp> player = PlayerEngineLibraries();
        std::vector<EngineLibraryStartUp> all(player.begin(), player.end());
        all.push_back(EngineLibraryStartUp{&MaterialStandIn::RegisterClassImplementation, nullptr});
        return all;
    }();
    return libraries;
}
