#include "tests/player/ManagersTestSupport.h"
#include "tests/player/SceneLoadingSupport.h"
#include "tests/support/PlayerLoopRows.h"
#include "tests/support/TestMain.h"

// The player's tests start every row of the start-up order up to the
// player's own (the libraries the loop links). The level tests' render
// settings stand in for a class whose row the shader library also supplies
// (for its built-in textures), so the stand-in, which makes them too, is
// supplied again last, as is the settings tests' material, whose class the
// shader library now supplies.
TAVRO_TEST_ENGINE_LIBRARIES(TAVRO_PLAYER_LOOP_ROWS,
                            EngineLibraryStartUp{&LevelRenderSettings::RegisterClassImplementation, nullptr},
                            EngineLibraryStartUp{&MaterialStandIn::RegisterClassImplementation, nullptr})
