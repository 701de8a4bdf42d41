#include "tests/settings/support/SettingsTestSupport.h"
#include "tests/support/PlayerLoopRows.h"
#include "tests/support/TestMain.h"

// The settings tests start every row of the start-up order up to the
// player's own, so that the settings are read as the player's libraries read
// them. The material stand-in is supplied again last: the shader library
// supplies its class too.
TAVRO_TEST_ENGINE_LIBRARIES(TAVRO_PLAYER_LOOP_ROWS,
                            EngineLibraryStartUp{&MaterialStandIn::RegisterClassImplementation, nullptr})
